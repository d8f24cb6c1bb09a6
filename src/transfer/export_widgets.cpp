#include "transfer/export_widgets.h"

#include "core/transfer/table_file.h"
#include "data/query_rows.h"
#include "data/storage_failure.h"
#include "ui/data_grid.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "workplace/workplace_messages.h"

#include <QDateEdit>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QAbstractTableModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>

#include <utility>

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

// The grid's rows as shown: each row's texts in one string, with where each
// column's text ends, so a read row costs its text and little more.
class ExportGrid::RowsModel : public QAbstractTableModel {
public:
    RowsModel(const QStringList& columns, std::function<void(const QString&)> failed, QObject* parent)
        : QAbstractTableModel(parent), columns_(columns), failed_(std::move(failed))
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(texts_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= texts_.size())
            return {};
        const qsizetype at = qsizetype(index.row()) * columns_.size() + index.column();
        const qsizetype begin = index.column() == 0 ? 0 : ends_.at(at - 1);
        return texts_.at(index.row()).mid(begin, ends_.at(at) - begin);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
            return columns_.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        return !parent.isValid() && paged_ && !atEnd_;
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (canFetchMore(parent))
            ReadPage();
    }

    void ShowList(const RecordList& rows)
    {
        beginResetModel();
        Clear();
        for (const QSqlRecord& r : rows) {
            QList<int> at;
            for (const QString& c : columns_)
                at << r.indexOf(c);
            Append([&r](int i) { return r.value(i); }, at, texts_, ends_);
        }
        endResetModel();
    }

    void ShowPaged(const QSqlDatabase& db, const PagedExportRead& read)
    {
        beginResetModel();
        Clear();
        db_ = db;
        read_ = read;
        paged_ = true;
        atEnd_ = false;
        endResetModel();
        ReadPage();
    }

    bool Paged() const { return paged_; }
    // The read's rows in all. Counted only when asked before the last page
    // was read: counting a period of years takes as long as reading it, and
    // the grid shows the rows it has read, so opening and widening the
    // period never wait for it.
    int Count() const
    {
        if (!paged_ || atEnd_)
            return int(texts_.size());
        if (!count_) {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (const DbResult ran = RunBoundQuery(q, read_.count.sql, read_.count.values); !ran || !q.next()) {
                Fail(ran ? StorageFailureText(q) : ran.error);
                return int(texts_.size());
            }
            count_ = q.value(0).toInt();
        }
        return *count_;
    }
    RecordList ReadAll() const
    {
        const auto rows = QueryRecords(db_, read_.all.sql, read_.all.values);
        return rows ? *rows : RecordList{};
    }

private:
    // Rows shown at a time are few; a page is a few screens of them.
    static constexpr int kPageRows = 200;

    void Clear()
    {
        texts_.clear();
        texts_.squeeze();
        ends_.clear();
        ends_.squeeze();
        paged_ = false;
        atEnd_ = true;
        count_.reset();
        lastDate_ = QVariant();
        sameDate_ = 0;
    }

    // One row's texts onto `texts`/`ends`; `at` gives each column's place
    // in the read (-1: not in it).
    template <typename Value>
    void Append(const Value& value, const QList<int>& at, QList<QString>& texts, QList<int>& ends) const
    {
        QString text;
        for (qsizetype c = 0; c < at.size(); ++c) {
            text += TableFieldText(columns_.at(c), at.at(c) >= 0 ? value(at.at(c)) : QVariant());
            ends << int(text.size());
        }
        texts << text;
    }

    void ReadPage()
    {
        const ExportQuery page = read_.page(lastDate_, sameDate_, kPageRows);
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (const DbResult ran = RunBoundQuery(q, page.sql, page.values); !ran) {
            atEnd_ = true;
            Fail(ran.error);
            return;
        }
        const QSqlRecord shape = q.record();
        QList<int> at;
        for (const QString& c : columns_)
            at << shape.indexOf(c);
        const int dateAt = shape.indexOf(read_.dateColumn);
        // Read aside, then handed in as one insertion.
        QList<QString> texts;
        QList<int> ends;
        texts.reserve(kPageRows);
        ends.reserve(qsizetype(kPageRows) * columns_.size());
        int read = 0;
        while (q.next()) {
            Append([&q](int i) { return q.value(i); }, at, texts, ends);
            const QVariant date = q.value(dateAt);
            if (lastDate_.isValid() && date == lastDate_) {
                ++sameDate_;
            } else {
                lastDate_ = date;
                sameDate_ = 1;
            }
            ++read;
        }
        if (q.lastError().isValid()) {
            atEnd_ = true;
            Fail(StorageFailureText(q));
        }
        if (read < kPageRows)
            atEnd_ = true;
        if (read == 0)
            return;
        const int first = int(texts_.size());
        beginInsertRows({}, first, first + read - 1);
        texts_ += texts;
        ends_ += ends;
        endInsertRows();
    }

    void Fail(const QString& why) const
    {
        if (failed_)
            failed_(u"データを読み込めませんでした。\n"_s + why);
    }

    QStringList columns_;
    std::function<void(const QString&)> failed_;
    QList<QString> texts_;
    QList<int> ends_;  // per row and column: where the column's text ends
    bool paged_ = false;
    bool atEnd_ = true;
    mutable std::optional<int> count_;  // the count asked for, once per read
    QSqlDatabase db_;
    PagedExportRead read_;
    QVariant lastDate_;  // the date of the last row read
    int sameDate_ = 0;   // how many rows of that date were read

public:
    // A read waiting for the typing to rest.
    struct Pending {
        QSqlDatabase db;
        PagedExportRead read;
    };
    std::optional<Pending> pending;
};

ExportGrid::ExportGrid(const QStringList& columns, const QList<int>& widthsTwips, QWidget* parent)
    : QTableView(parent), columns_(columns), widths_(widthsTwips)
{
    // A failed read is told once the grid's own step is over, never from
    // inside a scroll or a paint.
    model_ = new RowsModel(columns_, [this](const QString& why) {
        QTimer::singleShot(0, this, [this, why] { Caution(window(), why); });
    }, this);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    // Long enough for the next digit of a date being typed.
    pause_->setInterval(250);
    connect(pause_, &QTimer::timeout, this, [this] { RunPendingRead(); });
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->setDefaultSectionSize(Px(345));
    verticalHeader()->setVisible(false);
    for (int c = 0; c < columns_.size() && c < widths_.size(); ++c) {
        if (widths_.at(c) == 0)
            setColumnHidden(c, true);
        else if (widths_.at(c) > 0)
            setColumnWidth(c, Px(widths_.at(c)));
    }
    FitColumnsToCaptions(this);
}

ExportGrid::~ExportGrid() = default;

void ExportGrid::SetRows(const RecordList& rows)
{
    pause_->stop();
    model_->pending.reset();
    rows_ = rows;
    model_->ShowList(rows);
}

void ExportGrid::SetPagedRead(const QSqlDatabase& db, const PagedExportRead& read, bool afterPause)
{
    rows_.clear();
    model_->pending = RowsModel::Pending{db, read};
    if (afterPause)
        pause_->start();
    else
        RunPendingRead();
}

void ExportGrid::RunPendingRead() const
{
    pause_->stop();
    if (!model_->pending)
        return;
    const auto pending = std::move(*model_->pending);
    model_->pending.reset();
    model_->ShowPaged(pending.db, pending.read);
}

RecordList ExportGrid::Rows() const
{
    RunPendingRead();
    return model_->Paged() ? model_->ReadAll() : rows_;
}

int ExportGrid::RowCount() const
{
    RunPendingRead();
    return model_->Count();
}

int ExportGrid::LoadedRowCount() const
{
    RunPendingRead();
    return model_->rowCount();
}

namespace {

// While a date is being typed the box keeps quiet until the typing ends
// (Enter, Tab, a click), so that the other end of the period never follows
// a date on the way. What the box shows still reaches the screen: after
// each key, input-method commit, click or focus change the box's date is
// compared with the last one the screen was told, and a new one is told
// as typed (the grids read it once the typing rests; an arrow step or a
// wheel turn is told by the box's own change at once). So a whole year typed and left
// there is read without another key, and a typing that ends refused takes
// the grids back to the date the box returns to. The other end is moved
// only by the box's own change, when the typing has ended.
class ShownDateFollower final : public QObject {
public:
    ShownDateFollower(QDateEdit* box, std::function<void(bool typed)> changed)
        : QObject(box), box_(box), changed_(std::move(changed)), told_(box->date())
    {
        setObjectName(kName);
        box->installEventFilter(this);
        if (QLineEdit* line = box->findChild<QLineEdit*>())
            line->installEventFilter(this);
    }

    static constexpr const char* kName = "divezShownDateFollower";

    // The box's change was told through its own signal (or needs no telling).
    void Told() { told_ = box_->date(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            typing_ = typing_ || event->type() == QEvent::InputMethod ||
                      !static_cast<const QKeyEvent*>(event)->text().trimmed().isEmpty();
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (!checkPending_) {
                checkPending_ = true;
                QTimer::singleShot(0, this, [this] { Check(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Check()
    {
        checkPending_ = false;
        const bool typed = std::exchange(typing_, false);
        const QDate shown = box_->date();
        if (shown == told_)
            return;
        told_ = shown;
        changed_(typed);
    }

    QDateEdit* box_;
    std::function<void(bool typed)> changed_;
    QDate told_;
    bool checkPending_ = false;
    bool typing_ = false;  // a character typed since the last check
};

}  // namespace

void SetUpPeriodPickers(QDateEdit* from, QDateEdit* to, const std::function<void(bool typed)>& changed)
{
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(u"yyyy/MM/dd"_s);
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(2001, 1, 1));
        d->setInputMethodHints(Qt::ImhPreferNumbers);
    }
    ShownDateFollower* fromShown = changed ? new ShownDateFollower(from, changed) : nullptr;
    ShownDateFollower* toShown = changed ? new ShownDateFollower(to, changed) : nullptr;
    const auto told = [fromShown, toShown] {
        if (fromShown)
            fromShown->Told();
        if (toShown)
            toShown->Told();
    };
    QObject::connect(from, &QDateEdit::dateChanged, from, [from, to, changed, told] {
        KeepPeriodInOrder(from, to, true);
        told();
        if (changed)
            changed(false);
    });
    QObject::connect(to, &QDateEdit::dateChanged, to, [from, to, changed, told] {
        KeepPeriodInOrder(from, to, false);
        told();
        if (changed)
            changed(false);
    });
}

void SetPeriodQuietly(QDateEdit* from, QDateEdit* to, const QDate& fromDate, const QDate& toDate)
{
    const QSignalBlocker a(from);
    const QSignalBlocker b(to);
    from->setDate(fromDate);
    to->setDate(toDate < fromDate ? fromDate : toDate);
    // The followers take the period as told, so a later focus change does
    // not read it again as if the user had moved it.
    for (QDateEdit* box : {from, to}) {
        for (QObject* child : box->children()) {
            if (child->objectName() == QLatin1StringView(ShownDateFollower::kName))
                static_cast<ShownDateFollower*>(child)->Told();
        }
    }
}

QString NoViewerText(const QString& path)
{
    return u"このファイルを開くプログラムが設定されていないため、ファイルを表示できませんでした。\n"_s +
           QDir::toNativeSeparators(path) +
           u"\n\nファイルは保存されています。ファイルの種類に合うプログラムから開いてください。"_s;
}

void OpenWrittenFile(QWidget* screen, const QString& path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Inform(screen, NoViewerText(path));
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString ProposalIn(const QString& folder, const QString& name)
{
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name);
}

std::optional<ExportTarget> AskExportTarget(QWidget* screen, const QString& proposal,
                                            const QList<ExportFileKind>& kinds, int chosen,
                                            const QString& overwriteQuestion, bool anyFile)
{
    chosen = qBound(0, chosen, int(kinds.size()) - 1);
    QStringList filters;
    filters << kinds.at(chosen).filter;
    for (int k = 0; k < kinds.size(); ++k) {
        if (k != chosen)
            filters << kinds.at(k).filter;
    }
    if (anyFile)
        filters << u"すべてのファイル (*.*)"_s;
    QString leftOn = kinds.at(chosen).filter;
    QString path = AskFileName(screen, FileRequest{FileDialogMode::Save, kTitleSaveAs, proposal,
                                                   filters.join(u";;"_s), &leftOn});
    if (path.isEmpty())
        return std::nullopt;
    if (QFileInfo(path).isDir()) {
        Caution(screen, u"「"_s + path + u"」はフォルダです。ファイル名を指定してください。"_s);
        return std::nullopt;
    }
    ExportTarget target{path, -1};
    const QString ending = QFileInfo(path).suffix();
    for (int k = 0; k < kinds.size() && target.kind < 0 && !ending.isEmpty(); ++k) {
        if (kinds.at(k).ending.compare(ending, Qt::CaseInsensitive) == 0)
            target.kind = k;
    }
    if (target.kind < 0) {
        // The kind of the filter the dialog was left on; "all files" or no
        // answer leaves the screen's own choice.
        target.kind = chosen;
        for (int k = 0; k < kinds.size(); ++k) {
            if (kinds.at(k).filter == leftOn)
                target.kind = k;
        }
        if (target.path.endsWith(u'.'))
            target.path.chop(1);
        target.path += u'.' + kinds.at(target.kind).ending;
    }
    if (!overwriteQuestion.isEmpty() && QFileInfo::exists(target.path) &&
        !AskYesNo(screen, overwriteQuestion, u"Question"_s, QMessageBox::No))
        return std::nullopt;
    return target;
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
