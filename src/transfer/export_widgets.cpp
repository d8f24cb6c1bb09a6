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

ExportEmployeePicker::ExportEmployeePicker(const QSqlDatabase& db, QWidget* parent)
    : EmployeeNameBox(parent), db_(db)
{
    setObjectName(u"dbcName"_s);
    setMaxVisibleItems(20);
    SetEveryoneText(ExportAllEmployeesText());
    SetLookup([this](const QString& text) { return Find(text); });
    lineEdit()->installEventFilter(this);
    connect(this, &EmployeeNameBox::nameChanged, this, &ExportEmployeePicker::ChoiceChanged);
    connect(this, &EmployeeNameBox::left, this, &ExportEmployeePicker::ChoiceChanged);
}

Result<QList<NameBoxEmployee>> ExportEmployeePicker::Find(const QString& text) const
{
    const auto found = QueryPickerEmployees(db_, text, excludeRetired_);
    if (!found)
        return Result<QList<NameBoxEmployee>>::FailFrom(found);
    QList<NameBoxEmployee> out;
    for (const PickerEmployee& e : *found)
        out << NameBoxEmployee{e.id, e.name};
    return Result<QList<NameBoxEmployee>>::Ok(out);
}

void ExportEmployeePicker::SetText(const QString& text)
{
    if (Text() == text || signalsBlocked()) {
        // No text change to look up (or the screen has the box's signals
        // blocked while it sets up): looked up here.
        if (Text() != text)
            lineEdit()->setText(text);
        Search();
        return;
    }
    lineEdit()->setText(text);  // looked up as the text changes
}

QString ExportEmployeePicker::Text() const { return lineEdit()->text(); }

void ExportEmployeePicker::Search()
{
    Relist();
    emit ChoiceChanged();
}

int ExportEmployeePicker::EmployeeId() const
{
    if (const std::optional<NameBoxEmployee> chosen = Chosen())
        return chosen->id;
    // "すべての従業員" over a list of one: that one employee.
    return Matches().size() == 1 ? Matches().front().id : 0;
}

QString ExportEmployeePicker::NamePart() const
{
    const std::optional<NameBoxEmployee> chosen = Chosen();
    return chosen ? SpacelessEmployeeName(chosen->name) : QString();
}

bool ExportEmployeePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && Text() == ExportAllEmployeesText())
        SetText(QString());
    return EmployeeNameBox::eventFilter(watched, event);
}

void ExportEmployeePicker::focusOutEvent(QFocusEvent* event)
{
    EmployeeNameBox::focusOutEvent(event);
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

std::optional<TextEncoding> AskTextEncoding(QWidget* screen, const QList<UnwritableLine>& lines)
{
    if (lines.isEmpty())
        return TextEncoding::Cp932;
    const QMessageBox::StandardButton answer =
        ShowMessage(screen, MessageRequest{QMessageBox::Warning, QStringLiteral("Question"), UnwritableQuestionText(lines),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                           QMessageBox::Yes});
    if (answer == QMessageBox::Yes)
        return TextEncoding::Utf8WithBom;
    if (answer == QMessageBox::No)
        return TextEncoding::Cp932;
    return std::nullopt;
}

}  // namespace divez
