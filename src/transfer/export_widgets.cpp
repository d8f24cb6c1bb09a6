#include "transfer/export_widgets.h"

#include "core/transfer/table_file.h"
#include "ui/data_grid.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"

#include <QDateEdit>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlRecord>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace divez {

ExportEmployeePicker::ExportEmployeePicker(const QSqlDatabase& db, QWidget* parent) : QComboBox(parent), db_(db)
{
    setObjectName(u"dbcName"_s);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Search(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            SetText(itemText(index));
    });
}

void ExportEmployeePicker::SetText(const QString& text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    Search();
}

QString ExportEmployeePicker::Text() const { return lineEdit()->text(); }

QString ExportEmployeePicker::NamePart() const { return rows_.size() == 1 ? spaceless_ : QString(); }

void ExportEmployeePicker::Search()
{
    if (searching_)
        return;
    searching_ = true;
    const QString text = Text();
    const int cursor = lineEdit()->cursorPosition();
    auto found = QueryPickerEmployees(db_, text, excludeRetired_);
    rows_ = found ? *found : QList<PickerEmployee>{};
    {
        const QSignalBlocker block(this);
        clear();
        for (const PickerEmployee& e : rows_)
            addItem(e.name, e.id);
        setCurrentIndex(-1);
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(qMin(cursor, int(text.size())));
    }
    if (rows_.size() == 1) {
        const QSignalBlocker block(this);
        lineEdit()->setText(rows_.front().name);
        spaceless_ = SpacelessEmployeeName(rows_.front().name);
    }
    searching_ = false;
    emit ChoiceChanged();
}

bool ExportEmployeePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && Text() == ExportAllEmployeesText())
        SetText(QString());
    return QComboBox::eventFilter(watched, event);
}

void ExportEmployeePicker::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (Text().isEmpty() && event->reason() != Qt::PopupFocusReason)
        SetText(ExportAllEmployeesText());
}

ExportGrid::ExportGrid(const QStringList& columns, const QList<int>& widthsTwips, QWidget* parent)
    : QTableView(parent), columns_(columns), widths_(widthsTwips)
{
    setModel(&model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setDefaultSectionSize(Px(345));
    verticalHeader()->setVisible(false);
    model_.setHorizontalHeaderLabels(columns_);
    for (int c = 0; c < columns_.size() && c < widths_.size(); ++c) {
        if (widths_.at(c) == 0)
            setColumnHidden(c, true);
        else if (widths_.at(c) > 0)
            setColumnWidth(c, Px(widths_.at(c)));
    }
    FitColumnsToCaptions(this);
}

void ExportGrid::SetRows(const RecordList& rows)
{
    rows_ = rows;
    model_.setRowCount(0);
    for (const QSqlRecord& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& c : columns_)
            items << new QStandardItem(TableFieldText(c, r.value(c)));
        model_.appendRow(items);
    }
}

void SetUpPeriodPickers(QDateEdit* from, QDateEdit* to, const std::function<void()>& changed)
{
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(u"yyyy/MM/dd"_s);
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(2001, 1, 1));
        d->setInputMethodHints(Qt::ImhPreferNumbers);
    }
    QObject::connect(from, &QDateEdit::dateChanged, from, [from, to, changed] {
        KeepPeriodInOrder(from, to, true);
        if (changed)
            changed();
    });
    QObject::connect(to, &QDateEdit::dateChanged, to, [from, to, changed] {
        KeepPeriodInOrder(from, to, false);
        if (changed)
            changed();
    });
}

void OpenWrittenFile(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString ProposalIn(const QString& folder, const QString& name)
{
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name);
}

QString NotWrittenText(const QString& error)
{
    static const QString heading = u"ファイルを作成できませんでした。\n"_s;
    return error.startsWith(heading) ? error : heading + error;
}

void CautionNotWritten(QWidget* screen, const QString& error) { Caution(screen, NotWrittenText(error)); }

}  // namespace divez
