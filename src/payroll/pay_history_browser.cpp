/*
 * Shows the stored pay history of a period, for one employee or everybody, in a read-only grid,
 * and deletes, exports or prints what the grid shows. A change of date or name leads to
 * QueryHistory, which turns the pickers into a scope, reads the records and hands them to
 * ShowRows. The commands then work on shown_ and shownScope_, the result of the last successful
 * read, and not on the pickers. Row n of the grid is element n of shown_, so both must change
 * together.
 */
#include "payroll/pay_history_browser.h"

#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "payroll/pay_export.h"
#include "payroll/slip_widgets.h"
#include "core/printing/print_canvas.h"
#include "ui/all_employees_pick.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace divez {

namespace {

std::optional<qint64> Amount(const QVariant& v)
{
    // A missing amount stays empty instead of becoming 0, so the printed list receives the two as
    // different values.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

const QStringList& NarrowColumns()
{
    static const QStringList columns{QStringLiteral("勤務日数"), QStringLiteral("勤務時間"), QStringLiteral("残業時間"),
                                     QStringLiteral("早朝時間"), QStringLiteral("深夜時間")};
    return columns;
}

// Dates take the same shown form as in the delete question, and a null value gives an empty cell.
QString CellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return ToShownDate(v.toDate());
    return v.toString();
}

}  // namespace

// Values are fetched by column name, so the mapping does not depend on the order of the grid's
// columns. The result keeps the order of the input rows.
QList<PayrollListRow> HistoryListRows(const QList<HistoryRecord>& rows)
{
    QList<PayrollListRow> out;
    for (const HistoryRecord& r : rows) {
        PayrollListRow l;
        l.name = r.Value(QStringLiteral("氏名")).toString();
        l.basePay = Amount(r.Value(QStringLiteral("基本給")));
        l.overtimePay = Amount(r.Value(QStringLiteral("残業手当")));
        l.earlyPay = Amount(r.Value(QStringLiteral("早朝手当")));
        l.nightPay = Amount(r.Value(QStringLiteral("深夜手当")));
        l.specialAllowance = Amount(r.Value(QStringLiteral("特別手当")));
        l.commuting = Amount(r.Value(QStringLiteral("通勤手当")));
        l.pension = Amount(r.Value(QStringLiteral("厚生年金")));
        l.socialInsurance = Amount(r.Value(QStringLiteral("社会保険等")));
        l.incomeTax = Amount(r.Value(QStringLiteral("所得税")));
        l.residentTax = Amount(r.Value(QStringLiteral("住民税")));
        l.adjustment = Amount(r.Value(QStringLiteral("調整額")));
        l.staffPurchases = Amount(r.Value(QStringLiteral("従業員販売")));
        l.net = Amount(r.Value(QStringLiteral("支給額")));
        l.periodFrom = r.Value(QStringLiteral("期間1")).toDate();
        l.periodTo = r.Value(QStringLiteral("期間2")).toDate();
        out.append(l);
    }
    return out;
}

PayHistoryBrowser::PayHistoryBrowser(const QSqlDatabase& db, SessionState* session, EditRights rights,
                                     QWidget* parent)
    : QDialog(parent), db_(db), session_(session), rights_(rights)
{
    setObjectName(QStringLiteral("frmRireki1"));
    setWindowTitle(QStringLiteral("給料、賞与明細履歴"));
    // The default opener hands the workbook to the desktop's program for that file type.
    // ExportHistoryToExcel skips the opening when the function is empty.
    fileOpener_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    BuildUi();
    // The default size comes first and stays when the session gives nothing usable, such as a
    // minimised state or a normal one with width 0.
    resize(12000 / kSlipTwipsPerPixel, 8000 / kSlipTwipsPerPixel);
    if (session_) {
        const MainGeometry& g = session_->Geometry;
        if (g.State == WindowState::Maximised)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (g.State == WindowState::Normal && g.Width > 0 && g.Height > 0)
            resize(g.Width / kSlipTwipsPerPixel, g.Height / kSlipTwipsPerPixel);
    }
    const QDate today = QDate::currentDate();
    {
        // BuildUi has already connected the date signals. Without the blockers each setDate could
        // start a query while the dialog is still being set up.
        const QSignalBlocker a(fromEdit_), b(toEdit_);
        fromEdit_->setDate(session_ && session_->Period.From.isValid() ? session_->Period.From : today);
        toEdit_->setDate(session_ && session_->Period.To.isValid() ? session_->Period.To : today);
        // The blocked handlers would have put the dates in order, so it is done by hand here.
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
    }
    // The opening list: everybody but the undecided placeholder, retired
    // staff included; the picker shows "すべての従業員".
    if (!nameBox_->LookupError().isEmpty())
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(nameBox_->LookupError()));
    nameBox_->ShowChoices(nameBox_->Matches(), AllEmployeesPick::AllText());
    // The first query comes last because it reads both dates and the picker set up above.
    QueryHistory();
}

PayHistoryBrowser::~PayHistoryBrowser() = default;

void PayHistoryBrowser::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), this);
    periodLabel->setObjectName(QStringLiteral("Text1"));
    bar->addWidget(periodLabel);
    fromEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker1"), this);
    periodLabel->setBuddy(fromEdit_);
    bar->addWidget(fromEdit_);
    bar->addWidget(new QLabel(QStringLiteral("～"), this));
    toEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker2"), this);
    bar->addWidget(toEdit_);
    nameBox_ = MakeNamePicker(QStringLiteral("dbcName"), QRect(), db_, PickScope::AllButUnknown, this);
    nameBox_->SetEveryoneText(AllEmployeesPick::AllText());
    nameBox_->setMinimumWidth(2535 / kSlipTwipsPerPixel);
    AllEmployeesPick::Install(nameBox_);
    bar->addWidget(nameBox_);
    MoveFocusOnEnter(fromEdit_, toEdit_);
    MoveFocusOnEnter(toEdit_, nameBox_);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* save = toolbar->addAction(QStringLiteral("  Excel(&E)  "), this, &PayHistoryBrowser::ExportHistoryToExcel);
    save->setObjectName(QStringLiteral("保存"));
    save->setToolTip(QStringLiteral("エクセル形式で保存"));
    deleteAction_ = toolbar->addAction(QStringLiteral("  削除(&K)  "), this, &PayHistoryBrowser::DeleteHistoryRow);
    deleteAction_->setObjectName(QStringLiteral("削除"));
    deleteAllAction_ =
        toolbar->addAction(QStringLiteral("すべて削除 (&A)"), this, &PayHistoryBrowser::DeleteShownHistory);
    deleteAllAction_->setObjectName(QStringLiteral("すべて削除"));
    QAction* print = toolbar->addAction(QStringLiteral("  印刷(&P)  "), this, &PayHistoryBrowser::PrintHistoryList);
    print->setObjectName(QStringLiteral("印刷"));
    // The rights are applied to the buttons once, here. The two delete methods test them again
    // because they can also be called without a button.
    deleteAction_->setEnabled(rights_.CanEdit());
    deleteAllAction_->setEnabled(rights_.CanEdit());
    bar->addWidget(toolbar);
    bar->addStretch();

    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels(PayHistoryColumns());
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DataGrid1"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(int(345.26 / kSlipTwipsPerPixel + 0.5));
    grid_->verticalHeader()->setVisible(false);
    // Column 0 is hidden from the user but stays in the model, so column numbers elsewhere still
    // count it.
    grid_->setColumnHidden(0, true);
    // The narrow columns are found by heading text, so these names must match entries of
    // PayHistoryColumns exactly.
    for (const QString& c : NarrowColumns())
        grid_->setColumnWidth(PayHistoryColumns().indexOf(c), 1000 / kSlipTwipsPerPixel);
    outer->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    // The period is put in order before the query reads it. The flag tells the helper which edit
    // was changed: true here, false in the handler of toEdit_.
    connect(fromEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
        QueryHistory();
    });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, false);
        QueryHistory();
    });
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &PayHistoryBrowser::QueryHistory);
    connect(nameBox_, &EmployeeNameBox::left, this, &PayHistoryBrowser::QueryHistory);
}

// Setting both dates under blockers gives one query for the finished period instead of one for a
// half-changed pair. The inner block ends before the query so that the signals work again by then.
void PayHistoryBrowser::SetPeriod(const QDate& from, const QDate& to)
{
    {
        const QSignalBlocker a(fromEdit_), b(toEdit_);
        fromEdit_->setDate(from);
        toEdit_->setDate(to);
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
    }
    QueryHistory();
}

void PayHistoryBrowser::FilterEmployeePick(const QString& text)
{
    // As if typed and left.
    nameBox_->PickName(text);
    QueryHistory();
}

std::optional<HistoryScope> PayHistoryBrowser::PickedScope() const
{
    // A text that fits nobody (or a list that cannot be read) has no scope.
    if (nameBox_->Matches().isEmpty())
        return std::nullopt;
    HistoryScope scope;
    scope.period = {fromEdit_->date(), toEdit_->date()};
    // One employee when the box has chosen one; else everybody it lists.
    if (const std::optional<int> id = nameBox_->ChosenId())
        scope.employeeId = *id;
    return scope;
}

void PayHistoryBrowser::QueryHistory()
{
    // A picker text that fits nobody leaves the grid as it is.
    const std::optional<HistoryScope> scope = PickedScope();
    if (!scope)
        return;
    QList<HistoryRecord> rows;
    if (const DbResult r = ReadHistory(db_, *scope, rows); !r) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(r.error));
        return;
    }
    // Stored only after a successful read, together with the rows, so scope and grid belong
    // together. If the dates move from March to April while the name fits nobody, the grid keeps
    // March and a print still gets the March period.
    shownScope_ = *scope;
    ShowRows(rows);
}

// Replaces shown_ and the grid's rows in one go, which keeps their indexes equal. An empty list
// simply empties the grid.
void PayHistoryBrowser::ShowRows(const QList<HistoryRecord>& rows)
{
    shown_ = rows;
    // Removing the rows, rather than clearing the model, keeps the headings and with them the
    // hidden column and the set widths.
    model_->removeRows(0, model_->rowCount());
    for (const HistoryRecord& r : std::as_const(shown_)) {
        QList<QStandardItem*> items;
        for (const QVariant& v : r.values) {
            auto* item = new QStandardItem(CellText(v));
            // The cell holds text by now, so the alignment is decided from the type of the stored
            // value.
            const int type = v.typeId();
            if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items.append(item);
        }
        // The model takes ownership of the items.
        model_->appendRow(items);
    }
    // Choosing the first row gives the delete command a target straight after a query.
    if (!shown_.isEmpty())
        SetCurrentRow(0);
}

void PayHistoryBrowser::SetCurrentRow(int row)
{
    // Column 2 is used because the current cell should lie in a visible column, and column 0 is
    // hidden. A row out of range is ignored.
    if (row >= 0 && row < model_->rowCount())
        grid_->setCurrentIndex(model_->index(row, 2));
}

// Returns true at once when rows are shown. With none, a yes lets the caller go on with an empty
// list: the export then writes a workbook without records, while the print stops at its own test.
bool PayHistoryBrowser::AskToGoOnWhenEmpty()
{
    return !shown_.isEmpty() || AskYesNo(this, QStringLiteral("この期間に該当する履歴はありません。続けますか？"));
}

void PayHistoryBrowser::DeleteHistoryRow()
{
    if (!rights_.CanEdit() || shown_.isEmpty())
        return;
    // The grid row serves directly as the index into shown_. No current cell gives -1, which the
    // next test turns away.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    if (row < 0 || row >= shown_.size())
        return;
    // The question and the delete both use this one copied record, so the row the user confirms is
    // the row whose id is sent.
    const HistoryRecord record = shown_.at(row);
    const QString question = ToShownDate(record.Value(QStringLiteral("期間1")).toDate()) + QLatin1Char(' ') +
                             record.Value(QStringLiteral("氏名")).toString() +
                             QStringLiteral("の履歴を削除します。よろしいですか？");
    if (!AskYesNo(this, question))
        return;
    if (const DbResult r = DeleteHistoryRows(db_, {record.Id()}); !r) {
        Caution(this, QStringLiteral("履歴を削除できませんでした。\n") + r.error);
        return;
    }
    // The row leaves both lists at the same index, without a new read. After row 2 of five is
    // removed, the former row 3 is row 2 in both. On a failed delete neither list is touched.
    shown_.removeAt(row);
    model_->removeRow(row);
}

// Deletes the records behind the grid, after two confirmations and one more question when the grid
// is empty.
void PayHistoryBrowser::DeleteShownHistory()
{
    if (!rights_.CanEdit())
        return;
    if (!AskToGoOnWhenEmpty())
        return;
    if (!AskYesNo(this, QStringLiteral(" 表示中の給料明細履歴を削除します。よろしいですか？")))
        return;
    if (!AskYesNo(this, QStringLiteral("よろしいですか？"), QStringLiteral("再確認")))
        return;
    // Exactly the rows shown: a row another program added since stays.
    QList<qint64> ids;
    for (const HistoryRecord& r : std::as_const(shown_))
        ids.append(r.Id());
    // The message tells the user that nothing was changed, so it relies on DeleteHistoryRows being
    // all or nothing.
    if (const DbResult r = DeleteHistoryRows(db_, ids); !r) {
        Caution(this, QStringLiteral("履歴を削除できませんでした。履歴は変更していません。\n") + r.error);
        return;
    }
    QList<HistoryRecord> rows;
    // Reads again with the scope of the deleted rows, since the pickers may have no valid scope
    // now. Rows that others added to that scope in the meantime appear here.
    if (const DbResult r = ReadHistory(db_, shownScope_, rows); !r) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(r.error));
        // The delete has succeeded even though the read failed, so the grid is emptied rather than
        // left showing deleted records.
        ShowRows({});
        return;
    }
    ShowRows(rows);
}

void PayHistoryBrowser::ExportHistoryToExcel()
{
    if (!AskToGoOnWhenEmpty())
        return;
    // Passes a folder without a file name, or an empty text when there is no session.
    const QString path = AskWorkbookPath(*this, session_ ? session_->DatabaseFolder : QString());
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Writes the rows held in shown_ without reading the database again, so the workbook matches
    // the grid.
    const Result<> written = WriteWorkbook(path, HistoryExportColumns(), HistoryExportRows(shown_));
    // The wait cursor is taken back before any message box opens, on success and on failure alike.
    QApplication::restoreOverrideCursor();
    if (!written) {
        Caution(this, QStringLiteral("Excelファイルに書き出せませんでした。\n") + written.error);
        return;
    }
    if (fileOpener_)
        fileOpener_(path);
}

void PayHistoryBrowser::PrintHistoryList()
{
    if (!AskToGoOnWhenEmpty())
        return;
    // A user who chose to go on with an empty list still sees the print confirmation, but no print
    // job is opened.
    if (!print_.Confirm(*this) || shown_.isEmpty())
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<PrintCanvas> canvas = print_.open(QStringLiteral("給料支払明細"), &error);
    // A job that does not open leaves the canvas null, and the message below then shows the text
    // put into error by the open call.
    bool ok = canvas != nullptr;
    if (canvas) {
        const QString font = session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック");
        // The period is that of the rows shown, even when the date pickers have moved on without a
        // successful query.
        const Result<> printed = PrintPayHistoryList(*canvas, shownScope_.period, HistoryListRows(shown_), font);
        ok = printed.ok;
        if (!ok)
            error = printed.error;
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
    else
        print_.TellWritten(*this, canvas ? canvas->PagesPrinted() : 0);
}

}  // namespace divez
