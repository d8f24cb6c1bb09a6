/*
 * Runs the pay calculation for a period, shows the stored result in three grids that act as one
 * table, and starts the prints, the export and the detail view from it. A change of the period
 * reloads the rows through ShowHistory, which fills both models alike. Calculations and edits
 * write to the database first and then reload, so the grids follow what is stored. Calculations of
 * tax pass through EnsureTaxTable beforehand. The print methods first recompute stored pay, then
 * ask print_ to confirm, and only then open a canvas. The flag syncing_ keeps the grids from
 * answering each other's signals.
 */
#include "payroll/payroll_run_window.h"

#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "core/payroll/exact_money.h"
#include "core/payroll/pay_slip_print.h"
#include "core/payroll/payroll_list_print.h"
#include "payroll/pay_detail_view.h"
#include "payroll/pay_export.h"
#include "payroll/pay_rows_model.h"
#include "payroll/slip_widgets.h"
#include "core/printing/print_canvas.h"
#include "printing/print_job.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QUrl>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QFont>
#include <QMenuBar>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {

namespace {

// The layout numbers in this window are twips, 1440 to the inch, which makes 15 to a pixel at 96
// dots per inch.
constexpr int kTwipsPerPixel = 15;
// The lower limit of both date boxes; SetPeriod lifts earlier dates to it.
const QDate kEarliestDate(2001, 1, 1);

// Each value is divided on its own and the remainder dropped: a width of 1695 gives 113 pixels, a
// top of 10 gives 0.
QRect Px(const QRect& twips)
{
    return QRect(twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel, twips.width() / kTwipsPerPixel,
                 twips.height() / kTwipsPerPixel);
}

QString Bgr(const char* rgb)
{
    return QStringLiteral("background-color: %1;").arg(QLatin1String(rgb));
}

// The value given for a column decides: 0 hides it, a positive number shows it at that width in
// twips (1200 gives 80 pixels), and a negative number shows it with its width untouched. A column
// that is not listed at all stays visible, so one that must not be seen has to be listed with 0.
void HideAllBut(QTableView* grid, const PayRowsModel* model, const QHash<QString, int>& widths)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString& name = model->Columns().at(c);
        const auto it = widths.constFind(name);
        grid->setColumnHidden(c, it != widths.constEnd() && *it == 0);
        if (it != widths.constEnd() && *it > 0)
            grid->setColumnWidth(c, *it / kTwipsPerPixel);
    }
}

void SetUpGrid(QTableView* grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // 345.26 / 15 is 23.02, which rounds to 23 pixels. All three grids need the same row height,
    // or their rows would not line up beside each other.
    grid->verticalHeader()->setDefaultSectionSize(int(345.26 / kTwipsPerPixel + 0.5));
    grid->verticalHeader()->setVisible(false);
}

}  // namespace

// Works out the places in twips from the client width and the form height, without touching a
// widget. For 11880 by 8025 the grids are 5460 high, the history grid is 4920 wide and the
// adjustment grid starts at 6950. Neighbouring grids overlap slightly: the name grid ends at 2055
// and the history grid starts at 2040.
PayrollWindowLayout PayrollWindowLayoutFor(int w, int h)
{
    PayrollWindowLayout l;
    const int gridHeight = std::max(0, h - 2565);
    l.topBar = QRect(0, 10, w, 630);
    l.nameGrid = QRect(240, 1200, 1815, gridHeight);
    // Only this grid takes up a change of width; the other two keep theirs. Below 6960 twips it
    // shrinks to nothing instead of getting a negative width.
    l.historyGrid = QRect(2040, 1200, std::max(0, w - 6960), gridHeight);
    l.adjustmentGrid = QRect(w - 4930, 1200, 4575, gridHeight);
    l.headingStrip = QRect(240, 960, l.nameGrid.width() + l.historyGrid.width() + l.adjustmentGrid.width() - 30, 255);
    return l;
}

PayrollRunWindow::PayrollRunWindow(const QSqlDatabase& db, SessionState* session, EditRights rights,
                                   ScreenOpener* opener, const QString& taxTableFolder, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), rights_(rights), opener_(opener), taxTableFolder_(taxTableFolder)
{
    setObjectName(QStringLiteral("DialogPrintAA"));
    fileOpener_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    setWindowTitle(QStringLiteral("給料明細"));
    BuildUi();

    // Opening: the main window's period, the active staff, the tax table.
    const QDate today = QDate::currentDate();
    // Each end falls back to today by itself, so a session with only one valid date still
    // contributes that one.
    QDate from = session_ && session_->Period.From.isValid() ? session_->Period.From : today;
    QDate to = session_ && session_->Period.To.isValid() ? session_->Period.To : today;
    SetPeriod(from, to);
    // The main window's state, and its size when it is a normal window.
    if (session_) {
        const MainGeometry& g = session_->Geometry;
        // In any other state, or with a size that is not positive, the window keeps the size
        // BuildUi gave it.
        if (g.State == WindowState::Maximised)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (g.State == WindowState::Normal && g.Width > 0 && g.Height > 0)
            resize(g.Width / kTwipsPerPixel, g.Height / kTwipsPerPixel);
    }
    // A failed load is not reported here, since looking at stored pay needs no tax table.
    // EnsureTaxTable tries again, and reports it, when a calculation needs the table.
    tableLoad_ = LoadMonthlyTaxTable(taxTableFolder_, table_);
    ShowPeriodHistory();
}

PayrollRunWindow::~PayrollRunWindow() = default;

// Creates the widgets and connects them. The order counts in two places: the models come before
// the grids that show them, and the row signals are connected after setModel, because that call
// gives a grid its selection model. The constructor sets the period afterwards, when the date
// boxes exist.
void PayrollRunWindow::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* menu = new QMenuBar(this);
    menu_ = menu;
    outer->setMenuBar(menu);
    client_ = new QWidget(this);
    outer->addWidget(client_);

    topBar_ = new QFrame(client_);
    topBar_->setStyleSheet(Bgr("#F4ECEC"));
    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), topBar_);
    periodLabel->move(240 / kTwipsPerPixel, 180 / kTwipsPerPixel);
    fromEdit_ = new QDateEdit(topBar_);
    fromEdit_->setObjectName(QStringLiteral("DTPicker1"));
    toEdit_ = new QDateEdit(topBar_);
    toEdit_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* e : {fromEdit_, toEdit_}) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
        e->setMinimumDate(kEarliestDate);
        e->setInputMethodHints(Qt::ImhPreferNumbers);
    }
    periodLabel->setBuddy(fromEdit_);
    fromEdit_->setGeometry(Px(QRect(1080, 120, 2535, 315)));
    auto* tilde = new QLabel(QStringLiteral(" ～"), topBar_);
    tilde->move(3600 / kTwipsPerPixel, 240 / kTwipsPerPixel);
    toEdit_->setGeometry(Px(QRect(3960, 120, 2535, 315)));
    runButton_ = new QPushButton(QStringLiteral("給料計算(&S)"), topBar_);
    runButton_->setObjectName(QStringLiteral("Command8"));
    runButton_->setToolTip(QStringLiteral("勤続中従業員全員の給料計算をします。"));
    runButton_->setGeometry(Px(QRect(6720, 80, 1695, 375)));
    runButton_->setEnabled(rights_.CanEdit());
    passCheck_ = new QCheckBox(QStringLiteral("定期代を支給する(&W)"), topBar_);
    passCheck_->setObjectName(QStringLiteral("Check1"));
    passCheck_->setChecked(true);
    passCheck_->setGeometry(Px(QRect(8640, 140, 2600, 300)));

    headingStrip_ = new QFrame(client_);
    headingStrip_->setStyleSheet(Bgr("#F4ECEC"));

    // The name and history grids share this model and differ only in the columns they show. The
    // adjustment grid has its own model, as it alone can be edited; ShowHistory gives both the
    // same rows, so a row number means the same pay row in all three.
    historyModel_ = new PayRowsModel(PayHistoryColumns(), false, this);
    adjustmentModel_ = new PayRowsModel(
        {QStringLiteral("ID"), QStringLiteral("氏名ID"), QStringLiteral("氏名"), QStringLiteral("特別手当"),
         QStringLiteral("通勤手当"), QStringLiteral("従業員販売"), QStringLiteral("調整"), QStringLiteral("調整額")},
        rights_.CanEdit(), this);
    nameGrid_ = new QTableView(client_);
    nameGrid_->setObjectName(QStringLiteral("DataGrid3"));
    historyGrid_ = new QTableView(client_);
    historyGrid_->setObjectName(QStringLiteral("DataGrid1"));
    adjustmentGrid_ = new QTableView(client_);
    adjustmentGrid_->setObjectName(QStringLiteral("DataGrid2"));
    for (QTableView* g : {nameGrid_, historyGrid_, adjustmentGrid_})
        SetUpGrid(g);
    nameGrid_->setModel(historyModel_);
    historyGrid_->setModel(historyModel_);
    adjustmentGrid_->setModel(adjustmentModel_);
    nameGrid_->setStyleSheet(QStringLiteral("QTableView { background-color: #FFE8E8; }"));
    adjustmentGrid_->setStyleSheet(QStringLiteral("QTableView { background-color: #F4ECEC; }"));
    // The name grid shows no bar of its own and is moved by the scroll signals of the other grids
    // connected below.
    nameGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nameGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!rights_.CanEdit())
        adjustmentGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Starts with every column at 0, that is hidden, and then opens two: 氏名 keeps its width (-1)
    // and 調整 gets 2000 twips, 133 pixels.
    QHash<QString, int> nameWidths;
    for (const QString& c : PayHistoryColumns())
        nameWidths.insert(c, 0);
    nameWidths.insert(QStringLiteral("氏名"), -1);
    nameWidths.insert(QStringLiteral("調整"), 2000);
    HideAllBut(nameGrid_, historyModel_, nameWidths);
    HideAllBut(historyGrid_, historyModel_,
               {{QStringLiteral("ID"), 0}, {QStringLiteral("氏名ID"), 0}, {QStringLiteral("氏名"), 0},
                {QStringLiteral("期間1"), 1200}, {QStringLiteral("期間2"), 1200}, {QStringLiteral("勤務日数"), 850},
                {QStringLiteral("勤務時間"), 1000}, {QStringLiteral("残業時間"), 1000},
                {QStringLiteral("早朝時間"), 1000}, {QStringLiteral("深夜時間"), 1000},
                {QStringLiteral("厚生年金"), 1000}, {QStringLiteral("社会保険等"), 1000},
                {QStringLiteral("所得税"), 1000}, {QStringLiteral("調整"), 2000}});
    HideAllBut(adjustmentGrid_, adjustmentModel_,
               {{QStringLiteral("ID"), 0}, {QStringLiteral("氏名ID"), 0}, {QStringLiteral("氏名"), 0},
                {QStringLiteral("特別手当"), 1000}, {QStringLiteral("通勤手当"), 1000},
                {QStringLiteral("従業員販売"), 1000}, {QStringLiteral("調整"), 1280}, {QStringLiteral("調整額"), 1280}});

    // The notice lies over the grids at a fixed place and takes no part in ApplyLayout. It stays
    // hidden until ListOrphanAttendance finds something to show.
    orphanFrame_ = new QFrame(client_);
    orphanFrame_->setObjectName(QStringLiteral("Frame2"));
    orphanFrame_->setGeometry(Px(QRect(2400, 1600, 4095, 2055)));
    orphanFrame_->setStyleSheet(QStringLiteral("QFrame#Frame2 { background-color: #FFE8E8; }"));
    orphanFrame_->setFrameShape(QFrame::Box);
    auto* orphanLabel = new QLabel(QStringLiteral("出勤簿に退社もしくは削除された従業員が登録されています。"), orphanFrame_);
    orphanLabel->setObjectName(QStringLiteral("Label15"));
    orphanLabel->setWordWrap(true);
    orphanLabel->setGeometry(8, 4, orphanFrame_->width() - 40, 34);
    orphanText_ = new QPlainTextEdit(orphanFrame_);
    orphanText_->setObjectName(QStringLiteral("Text35"));
    orphanText_->setReadOnly(true);
    TakeNoInputWhileReadOnly(orphanText_);
    orphanText_->setStyleSheet(Bgr("#FFC0C0"));
    orphanText_->setGeometry(8, 40, orphanFrame_->width() - 16, orphanFrame_->height() - 48);
    auto* orphanClose = new QPushButton(QStringLiteral("×"), orphanFrame_);
    orphanClose->setObjectName(QStringLiteral("Command10"));
    orphanClose->setStyleSheet(QStringLiteral("background-color: #FF8080; font-weight: bold;"));
    orphanClose->setGeometry(orphanFrame_->width() - 28, 4, 24, 22);
    connect(orphanClose, &QPushButton::clicked, orphanFrame_, &QWidget::hide);
    orphanFrame_->hide();

    // The menu bar carries the window's commands (their buttons are not shown).
    auto addMenu = [&](const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    addMenu("mnuPrint1", QStringLiteral("　　給料明細印刷(&P)　　"), [this] { PrintPeriodPaySlips(); });
    addMenu("mnePrint2", QStringLiteral("　　一覧表印刷(&A)　　"), [this] { PrintPayrollList(); });
    addMenu("mnuPrint3", QStringLiteral("　　個別給料明細印刷(&R)　　"), [this] { PrintSelectedPaySlip(); });
    addMenu("mnuPrint4", QStringLiteral("　　給料袋印刷(&F)　　"), [this] { HandOffPayEnvelopes(); });
    addMenu("mnuExcel", QStringLiteral("　　Excel(&E)　　　"), [this] { ExportPayToExcel(); });
    addMenu("mnuPrintCrt", QStringLiteral("　　個別明細(&D)　　"), [this] { OpenPayDetailView(); });

    connect(runButton_, &QPushButton::clicked, this, &PayrollRunWindow::RunPayroll);
    // The picker moved keeps its date; the other follows it when the period
    // would run backwards, as on the other screens with a period.
    connect(fromEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
        ShowPeriodHistory();
    });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, false);
        ShowPeriodHistory();
    });
    MoveFocusOnEnter(fromEdit_, toEdit_);
    MoveFocusOnEnter(toEdit_, runButton_);
    // Queued, so that the edit is finished in the grid before StoreAdjustment runs. That method
    // reloads the rows, and a direct call would replace the model's rows while the grid is still
    // handing over the value.
    connect(adjustmentModel_, &PayRowsModel::edited, this, &PayrollRunWindow::StoreAdjustment,
            Qt::QueuedConnection);

    // The three grids act as one table: one current row, one scroll position.
    for (QTableView* g : {nameGrid_, historyGrid_, adjustmentGrid_}) {
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, g] { SyncRows(g); });
        connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, g](int value) {
            if (syncing_)
                return;
            // Setting the other bars raises their own valueChanged; with the flag up those calls
            // return at once. SyncRows uses the same flag, so a scroll caused by a change of row
            // is not passed on either.
            syncing_ = true;
            for (QTableView* other : {nameGrid_, historyGrid_, adjustmentGrid_}) {
                if (other != g)
                    other->verticalScrollBar()->setValue(value);
            }
            syncing_ = false;
        });
    }
    // Double-click opens the details from the two read-only grids only; in the adjustment grid it
    // is left to cell editing.
    connect(historyGrid_, &QTableView::doubleClicked, this, &PayrollRunWindow::OpenPayDetailView);
    connect(nameGrid_, &QTableView::doubleClicked, this, &PayrollRunWindow::OpenPayDetailView);

    // The size is meant for the area below the menu, 792 by 535 pixels, so the height of the bar
    // is added.
    resize(11880 / kTwipsPerPixel, 8025 / kTwipsPerPixel + menu->sizeHint().height());
}

// Translates the client area to twips, has the places worked out and translates them back. A
// client height of 535 pixels gives 8025 + 630 = 8655, and so grids 6090 twips high.
void PayrollRunWindow::ApplyLayout()
{
    const int w = client_->width() * kTwipsPerPixel;
    const int h = client_->height() * kTwipsPerPixel + 630;  // the form height the formulas are written for
    const PayrollWindowLayout l = PayrollWindowLayoutFor(w, h);
    topBar_->setGeometry(Px(l.topBar));
    headingStrip_->setGeometry(Px(l.headingStrip));
    nameGrid_->setGeometry(Px(l.nameGrid));
    historyGrid_->setGeometry(Px(l.historyGrid));
    adjustmentGrid_->setGeometry(Px(l.adjustmentGrid));
    // Keeps the notice in front of the grids it overlaps.
    orphanFrame_->raise();
}

void PayrollRunWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyLayout();
    FitMenuToWidth();
}

void PayrollRunWindow::FitMenuToWidth()
{
    // The window's commands live only on the menu bar, and their captions
    // are wide: on a narrow window (800 pixels) the last ones would go behind
    // the bar's overflow button. The text gets smaller instead, so that
    // every command stays on the bar, down to a size that is still legible.
    constexpr double kSmallestPoints = 6.0;
    constexpr int kSmallestPixels = 8;
    QFont font = this->font();
    // Each call starts again from the window's own font, so the text grows back when the window is
    // widened.
    menu_->setFont(font);
    const QList<QAction*> actions = menu_->actions();
    // Across only (the bar takes the height of its text afterwards), inside
    // the bar's margins, where the bar keeps an entry out of its overflow.
    const int margin = menu_->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, menu_) +
                       menu_->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, menu_);
    const auto allShown = [&] {
        for (QAction* a : actions) {
            const QRect place = menu_->actionGeometry(a);
            if (!place.isValid() || place.left() < 0 || place.right() >= menu_->width() - margin)
                return false;
        }
        return true;
    };
    while (!allShown()) {
        // A font set in pixels reports a point size of -1, so it is reduced by its pixel size
        // instead. Both branches stop before going under their limit: from 9 points the text can
        // shrink in six steps to 6, and the loop then ends even if some entries still do not fit.
        if (font.pointSizeF() > 0) {
            if (font.pointSizeF() - 0.5 < kSmallestPoints)
                break;
            font.setPointSizeF(font.pointSizeF() - 0.5);
        } else {
            if (font.pixelSize() - 1 < kSmallestPixels)
                break;
            font.setPixelSize(font.pixelSize() - 1);
        }
        menu_->setFont(font);
    }
}

// QDialog sends accept, reject and closing through here, so the period reaches the session
// whichever way the window is left.
void PayrollRunWindow::done(int result)
{
    // The period goes back to the main window.
    if (session_)
        session_->Period = SharedPeriod{fromEdit_->date(), toEdit_->date()};
    QDialog::done(result);
}

PayPeriod PayrollRunWindow::Period() const
{
    return {fromEdit_->date(), toEdit_->date()};
}

// The blockers hold back the date signals, as each of them would reload the rows, the first with
// only one end of the period changed. One reload at the end takes their place. Dates before the
// limit are lifted to it: 1999/12/31 becomes 2001/01/01.
void PayrollRunWindow::SetPeriod(const QDate& from, const QDate& to)
{
    {
        const QSignalBlocker blockFrom(fromEdit_);
        const QSignalBlocker blockTo(toEdit_);
        fromEdit_->setDate(from < kEarliestDate ? kEarliestDate : from);
        toEdit_->setDate(to < kEarliestDate ? kEarliestDate : to);
    }
    KeepPeriodInOrder(fromEdit_, toEdit_, false);
    ShowPeriodHistory();
}

bool PayrollRunWindow::PayCommuterPass() const
{
    return passCheck_->isChecked();
}

// Refers to the list inside the model, so its contents change with each reload. Whoever needs a
// row for longer has to copy it.
const QList<PayHistoryRow>& PayrollRunWindow::ShownRows() const
{
    return historyModel_->Rows();
}

// The history grid speaks for all three, as SyncRows keeps their current rows equal. -1 means that
// no row is current.
int PayrollRunWindow::CurrentRowIndex() const
{
    return historyGrid_->currentIndex().isValid() ? historyGrid_->currentIndex().row() : -1;
}

// Points into the model's list and is valid only until the rows are replaced; null when no row is
// current.
const PayHistoryRow* PayrollRunWindow::CurrentRow() const
{
    const int row = CurrentRowIndex();
    return row >= 0 && row < ShownRows().size() ? &ShownRows().at(row) : nullptr;
}

// A row out of range is ignored, including the -1 of CurrentRowIndex, so a remembered row can be
// handed back unchecked after a reload. The column 期間1 is one that the history grid shows. The
// other grids follow through SyncRows.
void PayrollRunWindow::SetCurrentRowIndex(int row)
{
    if (row >= 0 && row < historyModel_->rowCount())
        historyGrid_->setCurrentIndex(historyModel_->index(row, historyModel_->ColumnOf(QStringLiteral("期間1"))));
}

QString PayrollRunWindow::OrphanText() const
{
    return orphanText_->toPlainText();
}

bool PayrollRunWindow::OrphanNoticeShown() const
{
    // Asks whether the notice itself was hidden. isVisible would also be false while the window
    // around it is not on screen.
    return !orphanFrame_->isHidden();
}

// Carries the current row of one grid to the other two. Setting it there raises the same signal
// again, which syncing_ stops.
void PayrollRunWindow::SyncRows(QTableView* from)
{
    if (syncing_)
        return;
    syncing_ = true;
    const int row = from->currentIndex().row();
    for (QTableView* g : {nameGrid_, historyGrid_, adjustmentGrid_}) {
        if (g == from || row < 0)
            continue;
        // Each grid keeps its own current column. A hidden one cannot serve, so the search goes
        // right to the next visible column: in an adjustment grid without a current cell it starts
        // at 0, passes ID, 氏名ID and 氏名 and ends at 特別手当. If none is visible, the last column is
        // taken.
        const int column = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
        int visible = column;
        while (visible < g->model()->columnCount() && g->isColumnHidden(visible))
            ++visible;
        g->setCurrentIndex(g->model()->index(row, std::min(visible, g->model()->columnCount() - 1)));
    }
    syncing_ = false;
}

// The one place where rows come from the database into the grids. Both models always get the same
// list, which the joint row numbers rely on. After a load the first row is current, so a caller
// that wants to keep the selection has to restore it.
void PayrollRunWindow::ShowHistory(PeriodMatch match)
{
    QList<PayHistoryRow> rows;
    if (const DbResult r = ReadPayRows(db_, Period(), match, rows); !r) {
        // Emptied on failure, so that the rows of another period are not left standing under the
        // new dates.
        historyModel_->SetRows({});
        adjustmentModel_->SetRows({});
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(r.error));
        return;
    }
    historyModel_->SetRows(rows);
    adjustmentModel_->SetRows(rows);
    if (!rows.isEmpty())
        SetCurrentRowIndex(0);
}

void PayrollRunWindow::ShowPeriodHistory()
{
    ShowHistory(PeriodMatch::Exact);
}

// Used by RunPayroll to find pay already stored within the period under other dates. The other
// callers go through ShowPeriodHistory and its exact match.
void PayrollRunWindow::ShowOverlappingHistory()
{
    ShowHistory(PeriodMatch::Inside);
}

// Has to come before any tax calculation. The file is read again only while the last attempt has
// failed; a table once loaded stays in use for as long as the window lives. On false the user has
// already been told.
bool PayrollRunWindow::EnsureTaxTable()
{
    if (!tableLoad_) {
        // Read again: the file may have been put in place since the window opened.
        tableLoad_ = LoadMonthlyTaxTable(taxTableFolder_, table_);
        if (!tableLoad_) {
            Caution(this, tableLoad_.error + QStringLiteral("\n所得税を計算できないため、給料計算を行いません。"));
            return false;
        }
    }
    return true;
}

qint64 PayrollRunWindow::SecondaryRateMicros() const
{
    return session_ ? MicrosOf(session_->Payroll.SecondaryColumnTaxRate) : 0;
}

// Collects the rules afresh for each run, so a changed check box or session setting takes effect
// without reopening the window. Without a session the grace rounding and the special allowance
// keep the defaults of PayRunRules, and the secondary rate is 0.
PayRunRules PayrollRunWindow::RunRules() const
{
    PayRunRules rules;
    rules.payCommuterPass = passCheck_->isChecked();
    if (session_) {
        rules.graceRounding = session_->GraceRounding;
        rules.specialAllowanceAmount = session_->Payroll.SpecialAllowanceAmount;
    }
    rules.secondaryRatePercentMicros = SecondaryRateMicros();
    return rules;
}

// Asks up to three questions, makes sure of the tax table, calculates and shows the result.
// Nothing is written before the last question has been answered with yes, so until then the user
// can back out with the stored pay untouched.
void PayrollRunWindow::RunPayroll()
{
    if (!rights_.CanEdit())
        return;
    const PayPeriod period = Period();
    if (!period.IsValid()) {
        Inform(this, QStringLiteral("期間に誤りがあります。"));
        return;
    }
    if (!AskYesNo(this,
                  ToShownDate(period.from) + QStringLiteral("～ ") + ToShownDate(period.to) +
                      QStringLiteral(" までの期間の給料計算を行います。よろしいですか？"),
                  QStringLiteral("Question"), QMessageBox::Yes))
        return;
    auto caution = [this](const QString& text) {
        MessageRequest request;
        request.icon = QMessageBox::Warning;
        request.title = QStringLiteral("Caution");
        request.text = text;
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.defaultButton = QMessageBox::Yes;
        return ShowMessage(this, request) == QMessageBox::Yes;
    };
    // The grids normally hold the rows of exactly this period, so the first warning can go by what
    // is shown. The second needs the wider match loaded before it, which also finds pay stored for
    // other dates inside the period.
    if (!ShownRows().isEmpty() && !caution(QStringLiteral(" 同じ期間の給料明細履歴があります。再計算しますか？")))
        return;
    ShowOverlappingHistory();
    if (!ShownRows().isEmpty() && !caution(QStringLiteral(" この期間の給料明細履歴があります。再計算しますか？")))
        return;
    if (!EnsureTaxTable()) {
        // The grids still hold the rows of the wider match, so the exact ones are brought back
        // before leaving.
        ShowPeriodHistory();
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The qualified name picks the free function; without it the member of the same name would be
    // found.
    const PayrollRunOutcome out = divez::RunPayroll(db_, period, RunRules(), table_);
    // Reloaded whether or not the run succeeded, because the grids were filled with the wider
    // match above. The cursor is restored before the messages, so they do not appear under a wait
    // cursor.
    ShowPeriodHistory();
    ListOrphanAttendance();
    QApplication::restoreOverrideCursor();
    if (!out.result) {
        Caution(this, QStringLiteral("給料計算ができませんでした。給料明細履歴は変更していません。\n") + out.result.error);
        return;
    }
    if (!out.notices.isEmpty())
        Caution(this, out.notices.join(QLatin1Char('\n')));
}

// Brings the stored rows of the period up to date before they are printed, and after an
// adjustment. True means that the caller may go on, which includes having no rows or no valid
// period; false means that the user has been told of a failure.
bool PayrollRunWindow::RecomputeStoredPay()
{
    const PayPeriod period = Period();
    if (!period.IsValid() || ShownRows().isEmpty())
        return true;
    if (!rights_.CanEdit())
        return true;  // a window without rights shows the rows as stored
    if (!EnsureTaxTable())
        return false;
    // The reload makes the first row current, so the row is remembered here and set again
    // afterwards. Otherwise the selection would jump to the top after each edited adjustment.
    const int current = CurrentRowIndex();
    const RecomputeOutcome out = divez::RecomputeStoredPay(db_, period, SecondaryRateMicros(), table_);
    ShowPeriodHistory();
    SetCurrentRowIndex(current);
    if (!out.result) {
        Caution(this, QStringLiteral("給料明細を再計算できませんでした。\n") + out.result.error);
        return false;
    }
    if (!out.notices.isEmpty())
        Caution(this, out.notices.join(QLatin1Char('\n')));
    return true;
}

// The smaller counterpart for a single slip: only the net pay of the current row, and no tax table
// needed. The grids are not reloaded, but the slip does not depend on them, as PrintSlipOf reads
// the row from the database again.
bool PayrollRunWindow::RecomputeNetPay()
{
    const PayHistoryRow* row = CurrentRow();
    if (!Period().IsValid() || !row || !rights_.CanEdit())
        return true;
    if (const DbResult r = divez::RecomputeNetPay(db_, row->id); !r) {
        Caution(this, QStringLiteral("支給額を再計算できませんでした。\n") + r.error);
        return false;
    }
    return true;
}

// Called when a cell of the adjustment grid was edited. It stores the one field and then
// recomputes the period, which also reloads the grids with the new amounts.
void PayrollRunWindow::StoreAdjustment(qint64 rowId, PayAdjustmentField field, const QVariant& value)
{
    if (!rights_.CanEdit())
        return;
    // Without a tax table an edit could not be followed by its tax, so it is
    // refused rather than stored with a stale net pay.
    if (!EnsureTaxTable()) {
        // Puts the stored value back into the cell in place of the refused one.
        ShowPeriodHistory();
        return;
    }
    if (const DbResult r = UpdatePayAdjustment(db_, rowId, field, value); !r) {
        Inform(this, r.error);
        return;
    }
    RecomputeStoredPay();
}

bool PayrollRunWindow::PrintService::Confirm(QWidget& parent) const
{
    // The opening callback is tested here too, because the print methods call it without a further
    // check. They all have to pass through Confirm first.
    if (!confirm || !open) {
        Inform(&parent, QStringLiteral("この画面からは印刷できません。"));
        return false;
    }
    return confirm(parent);
}

// Prints the same document several times as one job. The first copy that fails ends the loop, and
// its message is the one returned. With 0 copies the print function is not called, but the run is
// still begun and ended.
Result<> PayrollRunWindow::PrintService::PrintCopies(const QString& documentName, int copies,
                                                     const std::function<Result<>(PrintCanvas& canvas)>& print,
                                                     int& pages) const
{
    pages = 0;
    QString error;
    std::unique_ptr<PrintCanvas> canvas = open(documentName, &error);
    if (!canvas)
        return Result<>::Fail(error);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The copies are documents of one job: a PDF file opened per copy would
    // keep only the last one.
    canvas->BeginRun();
    bool ok = true;
    for (int copy = 0; copy < copies && ok; ++copy) {
        if (const Result<> printed = print(*canvas); !printed) {
            canvas->KillDoc();
            ok = false;
            error = printed.error;
        }
    }
    // Runs after success and failure alike, so each begun run is ended. It also has the last word:
    // a job whose copies all went well can still fail at the end. The page count is taken after
    // it, while the canvas still exists.
    ok = canvas->EndRunAfter(ok, &error);
    pages = canvas->PagesPrinted();
    QApplication::restoreOverrideCursor();
    return ok ? Result<>::Ok() : Result<>::Fail(error);
}

void PayrollRunWindow::PrintService::TellWritten(QWidget& parent, int pagesPrinted) const
{
    TellPrintDone(&parent, pagesPrinted, pdfFile ? pdfFile() : QString());
}

// Prints one employee's slip on a canvas that the caller has opened. Row and attendance are read
// from the database, not from the grids, so an employee who is not shown can be asked for as well.
bool PayrollRunWindow::PrintSlipOf(PrintCanvas& canvas, int employeeId, QString* error)
{
    PayHistoryRow row;
    bool found = false;
    if (const DbResult r = ReadPeriodPayRowOf(db_, Period(), employeeId, row, found); !r) {
        *error = r.error;
        return false;
    }
    // Counts as success, so that in a run over all staff an employee without pay for the period
    // does not stop the rest.
    if (!found)
        return true;  // nothing stored for exactly this period: no slip
    QList<SlipAttendanceRow> attendance;
    // The range is that of the stored row, so the attendance listed matches the pay printed with
    // it.
    if (const DbResult r = ReadSlipAttendance(db_, employeeId, row.from, row.to, attendance); !r) {
        *error = r.error;
        return false;
    }
    PaySlipStyle style;
    style.companyName = session_ ? session_->CompanyName : QString();
    style.fontName = session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック");
    const Result<> printed = PrintPaySlip(canvas, row, attendance, style);
    if (!printed) {
        // Drops only the document that failed; ending the run is left to PrintSlipsOf, which owns
        // the canvas.
        canvas.KillDoc();
        *error = printed.error;
    }
    return printed.ok;
}

// Shared by the print of all slips and of the selected one. It stops at the first slip that fails,
// and the page count is then 0, whatever had been printed before. The caller must have had print_
// confirmed.
bool PayrollRunWindow::PrintSlipsOf(const QList<int>& employeeIds, QString* error, int& pages)
{
    pages = 0;
    std::unique_ptr<PrintCanvas> canvas = print_.open(QStringLiteral("給料明細"), error);
    if (!canvas)
        return false;
    // The slips of a run are documents of one job (one PDF file).
    canvas->BeginRun();
    bool ok = true;
    for (int id : employeeIds) {
        if (!PrintSlipOf(*canvas, id, error)) {
            ok = false;
            break;
        }
    }
    ok = canvas->EndRunAfter(ok, error);
    pages = ok ? canvas->PagesPrinted() : 0;
    return ok;
}

// Goes from the cheap checks to the costly ones: period, rows, recalculation, question, print
// dialog, and only then the employees and the job itself.
void PayrollRunWindow::PrintPeriodPaySlips()
{
    if (!Period().IsValid())
        return;
    // The grids may still hold rows of the wider match or from some time ago, so the check for an
    // empty period works on fresh ones.
    ShowPeriodHistory();
    if (ShownRows().isEmpty()) {
        Inform(this, QStringLiteral("該当する給料明細がありません。"));
        return;
    }
    if (!RecomputeStoredPay())
        return;
    if (!AskYesNo(this, QStringLiteral(" 該当するすべての従業員の給料明細を印刷します。よろしいですか？"),
                  QStringLiteral("Question"), QMessageBox::Yes))
        return;
    if (!print_.Confirm(*this))
        return;
    QList<PayrollEmployee> employees;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    int pages = 0;
    if (const DbResult r = ReadPayrollEmployees(db_, employees); !r) {
        ok = false;
        error = r.error;
    }
    // One slip per employee, in key order; retired staff get none here.
    if (ok) {
        QList<int> ids;
        for (const PayrollEmployee& e : std::as_const(employees))
            ids << e.id;
        ok = PrintSlipsOf(ids, &error, pages);
    }
    SetCurrentRowIndex(0);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Caution(this, QStringLiteral("給料明細を印刷できませんでした。\n") + error);
    else
        print_.TellWritten(*this, pages);
}

// Prints the slip of the current row. The net pay is recomputed before the question, so a failure
// there ends the command before the print dialog opens.
void PayrollRunWindow::PrintSelectedPaySlip()
{
    if (!Period().IsValid())
        return;
    if (ShownRows().isEmpty()) {
        Inform(this, QStringLiteral("該当する給料明細がありません。"));
        return;
    }
    if (!RecomputeNetPay())
        return;
    const PayHistoryRow* current = CurrentRow();
    if (!current)
        return;
    // Copied because the pointer leads into the model. The question and the print dialog run their
    // own event loops, in which a reload could replace the rows.
    const PayHistoryRow row = *current;
    if (!AskYesNo(this, row.name + QStringLiteral(" の給料明細を印刷します。よろしいですか？"),
                  QStringLiteral("Question"), QMessageBox::Yes))
        return;
    if (!print_.Confirm(*this))
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int pages = 0;
    const bool ok = PrintSlipsOf({row.employeeId}, &error, pages);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Caution(this, QStringLiteral("給料明細を印刷できませんでした。\n") + error);
    else
        print_.TellWritten(*this, pages);
}

void PayrollRunWindow::PrintPayrollList()
{
    if (!Period().IsValid())
        return;
    // Returns true for an empty period, so the message about missing rows below is still reached.
    if (!RecomputeStoredPay())
        return;
    if (ShownRows().isEmpty()) {
        Inform(this, QStringLiteral("該当する給料明細がありません。"));
        return;
    }
    if (!print_.Confirm(*this))
        return;
    QList<PayrollListRow> rows;
    // Read only after the recalculation and the print dialog, so the list contains the recomputed
    // amounts. Each step up to the open canvas returns with its own message, before the wait
    // cursor is set.
    if (const DbResult r = ReadPayrollListRows(db_, Period(), rows); !r) {
        Caution(this, QStringLiteral("給料支払明細を読み込めませんでした。\n") + r.error);
        return;
    }
    QString error;
    std::unique_ptr<PrintCanvas> canvas = print_.open(QStringLiteral("給料支払明細"), &error);
    if (!canvas) {
        Caution(this, error);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<> printed = divez::PrintPayrollList(*canvas, Period(), rows,
                                                     session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック"));
    QApplication::restoreOverrideCursor();
    if (!printed)
        Caution(this, QStringLiteral("印刷できませんでした。\n") + printed.error);
    else
        print_.TellWritten(*this, canvas->PagesPrinted());
}

// Without a current row the view gets an empty row and false, so it still opens. The row is passed
// from the model before the view starts its own event loop.
void PayrollRunWindow::OpenPayDetailView()
{
    PayDetailView view(CurrentRow() ? *CurrentRow() : PayHistoryRow{}, CurrentRow() != nullptr, this);
    view.exec();
    ReloadWhenEmpty();
}

// Passes the dates of the pickers to the screen for pay envelopes; without an opener the command
// does nothing. The rows are looked up again afterwards only if none were shown.
void PayrollRunWindow::HandOffPayEnvelopes()
{
    if (!opener_)
        return;
    PayEnvelopeRequest request;
    request.from = fromEdit_->date();
    request.to = toEdit_->date();
    request.payEnvelopes = true;
    opener_->Open(QStringLiteral("DialogPrintD"), request, this);
    ReloadWhenEmpty();
}

void PayrollRunWindow::ExportPayToExcel()
{
    ExportPeriodPay(*this, db_, session_ ? session_->DatabasePath : QString(), Period(), ShownRows().isEmpty(),
                    fileOpener_);
}

void PayrollRunWindow::ReloadWhenEmpty()
{
    // Back from another screen with nothing shown: rows may have been stored
    // meanwhile (by another screen or program), so look again.
    if (ShownRows().isEmpty())
        ShowPeriodHistory();
}

// Called after a pay run to name the attendance entries of people who are no longer on the staff.
// The notice is cleared and hidden first, so the names from an earlier period cannot stay on
// screen when this one has none.
void PayrollRunWindow::ListOrphanAttendance()
{
    orphanText_->clear();
    orphanFrame_->hide();
    QList<OrphanAttendance> rows;
    if (!ReadOrphanAttendance(db_, Period(), rows) || rows.isEmpty())
        return;
    QString text;
    // One line for each attendance entry, so a person with several days in the period appears
    // several times.
    for (const OrphanAttendance& r : std::as_const(rows))
        text += ToShownDate(r.date) + QStringLiteral("　") + r.name + QStringLiteral("　　\n");
    orphanText_->setPlainText(text);
    orphanFrame_->show();
    orphanFrame_->raise();
}

}  // namespace divez
