#include "attendance/work_record_table.h"

#include "core/attendance/attendance_store.h"
#include "core/attendance/work_record_print.h"
#include "attendance/form_widgets.h"
#include "chart/shift_chart.h"
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "data/storage_failure.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/all_employees_pick.h"
#include "ui/employee_name_box.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {

using namespace attendance_form;

namespace {

QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

// Where the controls of each layout stand on the form, in twips.
struct FormPlaces {
    QSize client;
    QRect from, to, name, threshold, refresh, print, caption, link, grid, scroll, count, next, legendPanel,
        close, progress;
    QRect legendActual, legendNoShift, legendLine, legendText;
};

FormPlaces PlacesFor(const LayoutProfile& p)
{
    FormPlaces f;
    const QRect fr = p.frameRect;
    if (p.pageSize == kNarrowWorkRecordPageSize) {
        f.client = QSize(11880, 8010);
        f.from = {840, 360, 1815, 315};
        f.to = {2880, 360, 1935, 315};
        f.name = {4920, 360, 2340, 315};
        f.threshold = {7440, 360, 2415, 300};
        f.refresh = {10080, 360, 1695, 375};
        f.print = {10080, 720, 1695, 375};
        f.caption = {480, 960, 5655, 255};
        f.grid = {fr.x(), fr.y(), 3975, fr.height()};
        f.scroll = {fr.x() + 3960, fr.y() + 5880, 7530, 255};
        f.count = {1080, 7020, 855, 270};
        f.next = {2400, 7020, 1575, 275};
        f.progress = {720, 7560, 3375, 135};
        f.legendActual = {4200, 7560, 2160, 270};
        f.legendLine = {6480, 7665, 2160, 30};
        f.legendText = {6780, 7560, 1560, 255};
        f.close = {10200, 7440, 1455, 375};
        return f;
    }
    const bool wide = !p.pictureScroll.present;
    const int panelWidth = wide ? 16770 : 14375;
    f.client = QSize(fr.right() + 600, 10320);
    f.from = {1080, 160, 1900, 330};
    f.to = {3240, 160, 1900, 330};
    f.name = {5280, 160, 2400, 330};
    f.threshold = {7920, 160, 1900, 330};
    f.refresh = {9960, 100, 1455, 400};
    f.print = {11520, 100, 1455, 400};
    f.caption = {520, 1080, 7000, 285};
    f.link = {wide ? 14400 : 11400, 1080, 2800, 285};
    f.grid = {520, fr.y(), 4160, fr.height()};
    f.scroll = {fr.x() + 3960, fr.y() + 7680, 10170, 255};
    f.count = {1300, 9080, 1000, 270};
    f.next = {2500, 9040, 2100, 300};
    f.legendPanel = {525, 9420, panelWidth, 735};
    f.progress = {700, 9600, 3375, 180};
    f.legendActual = {4800, 9560, 1800, 270};
    f.legendNoShift = {6800, 9560, 2600, 270};
    f.legendLine = {9700, 9680, 1400, 30};
    f.legendText = {11150, 9560, 1800, 270};
    f.close = {panelWidth - 1500, 9520, 1455, 400};
    return f;
}

QString AllText() { return AllEmployeesPick::AllText(); }

// Rows read at once when a comparison starts, at least, before its first
// page is shown; the rest is read afterwards, a run of days at a time of
// about kRowsPerRun rows each, the window going on in between. A period
// that holds no more than kRowsAtOnce rows is read at once in full, as a
// month of a large workplace is. The first page is shown at the latest
// once kMostAtOnce rows are read, as many of its rows as are found by then.
constexpr qsizetype kRowsAtOnce = 4096;
constexpr qsizetype kRowsPerRun = 12288;
constexpr qsizetype kMostAtOnce = 32768;
// A run over which another program wrote is made again from its start,
// so the list is of one state of the file, this many times at most.
constexpr int kMostRestarts = 2;

}  // namespace

WorkRecordTable::WorkRecordTable(const QSqlDatabase& db, SessionState& session, const LayoutProfile& profile,
                                 ScreenOpener* opener, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), profile_(profile), opener_(opener)
{
    setObjectName(profile_.formName);
    setWindowTitle(u"勤務実績表"_s);
    BuildControls();
    LoadFromSession();
    // Between two runs of days the window's loop waits a moment, so that
    // the page it painted reaches the screen before the next run begins.
    runTimer_ = new QTimer(this);
    runTimer_->setInterval(1);
    connect(runTimer_, &QTimer::timeout, this, &WorkRecordTable::StepRun);
}

WorkRecordTable::~WorkRecordTable() = default;

void WorkRecordTable::SetPrinter(CurrentPrinter* printer, PrinterCatalog* catalog)
{
    printer_ = printer;
    catalog_ = catalog;
}

void WorkRecordTable::BuildControls()
{
    const FormPlaces f = PlacesFor(profile_);
    const bool narrow = Narrow();
    const QColor band(230, 230, 242);

    topBand_ = Make<QWidget>(this, "Picture2");
    topBand_->setAutoFillBackground(true);
    topBand_->setStyleSheet(u"background-color: %1;"_s.arg(Css(band)));
    topBand_->setGeometry(0, 0, Px(f.client.width()), Px(narrow ? 255 : 980));
    if (narrow) {
        auto* strip = Make<QLabel>(this, "Label6");
        strip->setGeometry(PxRect({0, 360, 7695, 315}));
        strip->setStyleSheet(u"background-color: %1;"_s.arg(Css(band)));
        auto* periodLabel = Make<QLabel>(this, "Label2");
        periodLabel->setText(u"期間(&T)"_s);
        periodLabel->setGeometry(PxRect({90, 400, 750, 255}));
        periodLabel_ = periodLabel;
        auto* tilde = Make<QLabel>(this, "Label7");
        tilde->setText(u"～"_s);
        tilde->setGeometry(PxRect({2660, 400, 220, 255}));
    } else {
        auto* periodLabel = Make<QLabel>(topBand_, "Label2");
        periodLabel->setText(u"期間(&T)"_s);
        periodLabel->setGeometry(PxRect({240, 200, 820, 255}));
        periodLabel_ = periodLabel;
        auto* tilde = Make<QLabel>(topBand_, "Label7");
        tilde->setText(u"～"_s);
        tilde->setGeometry(PxRect({3000, 200, 220, 255}));
    }
    QWidget* top = narrow ? static_cast<QWidget*>(this) : topBand_;

    const auto picker = [top](const char* name, const QRect& place) {
        auto* p = MakePicker(top, name);
        p->setGeometry(PxRect(place));
        return p;
    };
    fromPicker_ = picker("DTPicker1", f.from);
    periodLabel_->setBuddy(fromPicker_);
    toPicker_ = picker("DTPicker2", f.to);
    dayPicker_ = picker("DTPicker3", {});
    dayPicker_->setVisible(false);

    nameBox_ = Make<EmployeeNameBox>(top, "dbcName");
    nameBox_->setGeometry(PxRect(f.name));
    nameBox_->SetEveryoneText(AllText());
    LookUpActiveEmployees(nameBox_, db_);
    AllEmployeesPick::Install(nameBox_);
    employeeIdBox_ = Make<QLineEdit>(this, "Text16");
    employeeIdBox_->setVisible(false);
    allEmployees_ = Make<QCheckBox>(this, "Check2");
    allEmployees_->setVisible(false);
    allEmployees_->setChecked(true);

    threshold_ = Make<QComboBox>(top, "Combo2");
    threshold_->setEditable(true);
    threshold_->setInsertPolicy(QComboBox::NoInsert);
    threshold_->addItems(WorkRecordThresholdChoices());
    threshold_->setGeometry(PxRect(f.threshold));

    refreshButton_ = MakeButton(top, "Command1", u"更新(&U)"_s);
    refreshButton_->setGeometry(PxRect(f.refresh));
    printButton_ = MakeButton(top, "Command3", u"印刷(&P)"_s);
    printButton_->setGeometry(PxRect(f.print));

    thresholdCaption_ = Make<QLabel>(this, "label4");
    thresholdCaption_->setGeometry(PxRect(f.caption));
    if (narrow)
        thresholdCaption_->setStyleSheet(u"color: #808080;"_s);
    if (!narrow) {
        dayLink_ = Make<ClickLabel>(this, "Label9");
        dayLink_->setText(u"シフト状況"_s);
        QFont linkFont(u"IPAPGothic"_s);
        linkFont.setPointSizeF(9);
        linkFont.setUnderline(true);
        dayLink_->setFont(linkFont);
        dayLink_->setStyleSheet(u"color: #0000c0;"_s);
        dayLink_->setCursor(Qt::PointingHandCursor);
        dayLink_->setGeometry(PxRect(f.link));
        dayLink_->setEnabled(false);
    }

    // The chart lies in a frame right of the grid and moves whole inside it.
    const QRect fr = profile_.frameRect;
    frame_ = Make<QWidget>(this, "Picture3");
    frame_->setGeometry(PxRect({fr.x() + profile_.pictureLeft, fr.y(), fr.width() - profile_.pictureLeft, fr.height()}));
    chart_ = new ShiftChart(profile_, frame_);
    chart_->setObjectName(u"Picture1"_s);
    chart_->setBaseHour(session_.BaseHour);
    chart_->setGeometry(0, 0, Px(profile_.chartRect.width()), Px(profile_.chartRect.height()));
    chart_->setVisible(false);

    grid_ = Make<QTableWidget>(this, "MSFlexGrid1");
    grid_->setGeometry(PxRect(f.grid));
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({u"  "_s, u"日付"_s, u"氏名"_s, u"出勤時刻"_s, u"退勤時刻"_s});
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setMinimumSectionSize(Px(300));
    grid_->verticalHeader()->setDefaultSectionSize(Px(360));
    grid_->horizontalHeader()->setFixedHeight(Px(370));
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setMinimumSectionSize(Px(150));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The time columns are at least as wide as their headings in the font
    // here; the name column gives up the difference, so the grid keeps its width.
    // Nine points, as the list has always been set, so five columns fit.
    QFont gridFont = grid_->font();
    gridFont.setPointSizeF(9);
    grid_->setFont(gridFont);
    grid_->horizontalHeader()->setFont(gridFont);
    const QFontMetrics metrics(gridFont);
    const int timePx = std::max(Px(820), metrics.horizontalAdvance(u"退勤時刻"_s) + Px(120));
    const int fixedPx = Px(200) + Px(narrow ? 820 : 1020) + 2 * timePx;
    const int namePx = std::max(Px(900), grid_->width() - 2 * grid_->frameWidth() - fixedPx);
    grid_->setColumnWidth(0, Px(200));
    grid_->setColumnWidth(1, Px(narrow ? 820 : 1020));
    grid_->setColumnWidth(2, namePx);
    grid_->setColumnWidth(3, timePx);
    grid_->setColumnWidth(4, timePx);
    grid_->setVisible(false);
    grid_->raise();  // it covers the chart frame's left edge
    grid_->viewport()->installEventFilter(this);

    if (profile_.pictureScroll.present) {
        scroll_ = Make<QScrollBar>(this, "FlatScrollBar2");
        scroll_->setOrientation(Qt::Horizontal);
        scroll_->setRange(profile_.pictureScroll.minimum, profile_.pictureScroll.maximum);
        scroll_->setSingleStep(profile_.pictureScroll.singleStep);
        scroll_->setPageStep(profile_.pictureScroll.pageStep);
        scroll_->setValue(profile_.pictureScroll.initial);
        scroll_->setGeometry(PxRect(f.scroll));
        connect(scroll_, &QScrollBar::valueChanged, this, [this] { PlaceChart(); });
    }

    countBox_ = Make<QLineEdit>(this, "Text1");
    countBox_->setReadOnly(true);
    countBox_->setAlignment(Qt::AlignRight);
    countPlace_ = PxRect(f.count);
    countBox_->setGeometry(countPlace_);
    nextButton_ = MakeButton(this, "Command2", u"次の "_s);
    nextButton_->setGeometry(PxRect(f.next));
    if (narrow)
        nextButton_->setStyleSheet(u"background-color: #e6e6f2;"_s);
    nextButton_->setVisible(false);

    if (!narrow) {
        legend_ = Make<QWidget>(this, "Picture5");
        legend_->setGeometry(PxRect(f.legendPanel));
        legend_->lower();
    }
    progress_ = Make<QProgressBar>(this, "ProgressBar1");
    progress_->setTextVisible(false);
    progress_->setGeometry(PxRect(f.progress));
    progress_->setVisible(false);

    const auto legendBox = [this](const char* name, const QString& text, const QColor& colour, const QRect& place) {
        auto* l = Make<QLabel>(this, name);
        l->setText(text);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(u"background-color: %1; border: 1px solid #a0a0a0;"_s.arg(Css(colour)));
        l->setGeometry(PxRect(place));
        return l;
    };
    legendBox("Text2_20", u"勤務実績"_s, chart_colours::kActualWithShift, f.legendActual);
    if (!narrow)
        legendBox("Text2_21", u"勤務実績（シフトなし）"_s, chart_colours::kActualWithoutShift, f.legendNoShift);
    auto* line = Make<QFrame>(this, "Line2_20");
    line->setStyleSheet(u"background-color: %1;"_s.arg(Css(chart_colours::kPlannedLine)));
    line->setGeometry(PxRect(f.legendLine));
    auto* lineText = Make<QLabel>(this, "Label3");
    // The narrow layout's caption starts without the blank of the others.
    lineText->setText(narrow ? u"シフト勤務予定"_s : u" シフト勤務予定"_s);
    lineText->setGeometry(PxRect(f.legendText));
    if (narrow) {
        // The caption lies across the middle of the sample line.
        lineText->setAlignment(Qt::AlignCenter);
        lineText->setAutoFillBackground(true);
        lineText->raise();
    }

    closeButton_ = MakeButton(this, "cmdClose", u"Close"_s);
    closeButton_->setGeometry(PxRect(f.close));

    connect(refreshButton_, &QPushButton::clicked, this, &WorkRecordTable::Refresh);
    connect(nextButton_, &QPushButton::clicked, this, &WorkRecordTable::NextPage);
    connect(printButton_, &QPushButton::clicked, this, &WorkRecordTable::RequestPrint);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(fromPicker_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromPicker_, toPicker_, true); });
    connect(toPicker_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromPicker_, toPicker_, false); });
    connect(threshold_, &QComboBox::editTextChanged, this, [this] { ShowThresholdCaption(); });
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &WorkRecordTable::FilterEmployees);
    connect(nameBox_, &EmployeeNameBox::left, this, &WorkRecordTable::FilterEmployees);
    if (!narrow) {
        connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { ChooseListedDay(row, false); });
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseListedDay(row, true); });
        connect(dayLink_, &ClickLabel::clicked, this, &WorkRecordTable::OpenDayStatus);
    }
    for (QWidget* w : {static_cast<QWidget*>(fromPicker_), static_cast<QWidget*>(toPicker_),
                       static_cast<QWidget*>(nameBox_), static_cast<QWidget*>(threshold_)})
        w->installEventFilter(this);
    if (nameBox_->lineEdit())
        nameBox_->lineEdit()->installEventFilter(this);
    if (threshold_->lineEdit())
        threshold_->lineEdit()->installEventFilter(this);
    setTabOrder(fromPicker_, toPicker_);
    setTabOrder(toPicker_, nameBox_);
    setTabOrder(nameBox_, threshold_);
    setTabOrder(threshold_, refreshButton_);
    setTabOrder(refreshButton_, printButton_);
}

void WorkRecordTable::LoadFromSession()
{
    TakeSharedPeriod(session_.Period, fromPicker_, toPicker_, {dayPicker_});
    dayPicker_->setDate(QDate::currentDate());

    const FormPlaces f = PlacesFor(profile_);
    const MainGeometry& g = session_.Geometry;
    resize(Px(std::max(f.client.width(), StoredWindowSize(g.Width, 12000))),
           Px(std::max(f.client.height(), StoredWindowSize(g.Height, 8520) - 600)));
    if (g.State == WindowState::Maximised)
        setWindowState(Qt::WindowMaximized);

    // The narrow layout has always opened on one hour, the others on all rows.
    const SettingsStore settings;
    const QString fallback = Narrow() ? u"１時間"_s : AllWorkRecordsChoice();
    threshold_->setEditText(settings.Contains(keys::shiftcomb2.key) ? settings.Read(keys::shiftcomb2) : fallback);
    ShowThresholdCaption();

    QList<AttendanceEmployee> employees;
    if (const DbResult r = AttendanceStore(db_).ActiveEmployees(employees); !r)
        Inform(this, u"従業員の一覧を読み取れませんでした。\n"_s + ShownFailure(r.error));
    QList<NameBoxEmployee> choices;
    for (const AttendanceEmployee& e : employees)
        choices.append({e.id, e.name});
    nameBox_->ShowChoices(choices, AllText());
    employeeIdBox_->setText(employees.isEmpty() ? QString() : QString::number(employees.first().id));
    PlaceChart();
}

// ---- Activation, paging and the list ---------------------------------------------------

void WorkRecordTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Built when first shown. The screen's own modal children (the day view,
    // the print dialog) leave the list as it was when they close, so this
    // is the only rebuild that is not asked for.
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

void WorkRecordTable::Activate()
{
    PlaceChart();
    Refresh();
    grid_->setVisible(true);
    chart_->setVisible(true);
}

void WorkRecordTable::Refresh()
{
    pageStart_ = 0;
    RunComparison(false);
}

void WorkRecordTable::NextPage()
{
    pageStart_ += profile_.pageSize;
    RunComparison(true);
}

std::optional<int> WorkRecordTable::ChosenEmployeeId() const
{
    bool ok = false;
    const int id = employeeIdBox_->text().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

WorkRecordQuery WorkRecordTable::QueryOfInputs(bool& listed)
{
    {
        const QSignalBlocker block(nameBox_);
        if (nameBox_->currentText().isEmpty())
            nameBox_->setEditText(AllText());
    }
    if (nameBox_->currentText() == AllText())
        allEmployees_->setChecked(true);
    WorkRecordQuery query;
    query.from = fromPicker_->date();
    query.to = toPicker_->date();
    query.thresholdMinutes = WorkRecordThresholdMinutes(threshold_->currentText());
    query.baseHour = session_.BaseHour;
    if (!allEmployees_->isChecked())
        query.employeeId = ChosenEmployeeId();
    listed = allEmployees_->isChecked() || query.employeeId.has_value();
    return query;
}

bool WorkRecordTable::ComparedHolds(const WorkRecordQuery& query, bool listed,
                                    const std::optional<ContentMark>& mark) const
{
    return compared_ && mark && compared_->query == query && compared_->listed == listed && compared_->mark == *mark;
}

void WorkRecordTable::RunComparison(bool keepCompared)
{
    if (!Narrow())
        countBox_->clear();
    nextButton_->setText(u"次の "_s);
    nextButton_->setVisible(false);
    bool listed = true;
    const WorkRecordQuery query = QueryOfInputs(listed);
    dayPicker_->setDate(fromPicker_->date());

    // A page on while the period is still being read: the rest first.
    if (keepCompared && run_ && listed && run_->Query() == query) {
        FinishRun();
        return;
    }
    // Taken before the read: a write that lands during it moves the mark,
    // so the next page reads again rather than miss it.
    const std::optional<ContentMark> mark = ReadContentMark(db_);
    if (keepCompared && ComparedHolds(query, listed, mark)) {
        if (!compared_->everyDayAttended)
            DisableDayLink();
        ShowPage(WorkRecordPageOf(entries_, pageStart_, profile_.pageSize));
        return;
    }
    StopRun();
    entries_ = WorkRecordList();
    compared_.reset();
    const int days = int(fromPicker_->date().daysTo(toPicker_->date())) + 1;
    progress_->setRange(0, std::max(1, days));
    progress_->setValue(0);
    progress_->setVisible(true);
    if (!listed) {
        readFailed_ = false;
        if (mark)
            compared_ = Compared{query, listed, *mark, false};
        EndProgress();
        DisableDayLink();
        ShowPage(WorkRecordPageOf(entries_, pageStart_, profile_.pageSize));
        return;
    }
    StartRun(query, mark);
}

void WorkRecordTable::StartRun(const WorkRecordQuery& query, const std::optional<ContentMark>& mark)
{
    run_ = std::make_unique<WorkRecordRun>(query);
    runMark_ = mark;
    runSteps_ = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qsizetype pageEnd = qsizetype(pageStart_) + profile_.pageSize;
    DbResult read = DbResult::Ok();
    while (read && !run_->Done() && run_->RowsRead() < kMostAtOnce &&
           (run_->RowsRead() < kRowsAtOnce || run_->List().size() < pageEnd)) {
        read = run_->Step(db_, kRowsAtOnce);
        ++runSteps_;
    }
    QApplication::restoreOverrideCursor();
    if (!read) {
        FailRun(read);
        return;
    }
    if (run_->Done() && EndRun())
        return;
    ShowPageSoFar();
    setCursor(Qt::BusyCursor);
    // A screen just opened shows its first page before it reads on: its
    // window's first paint comes once the window system has shown it.
    if (gridPainted_)
        runTimer_->start();
    else
        runAfterPaint_ = true;
}

void WorkRecordTable::StepRun()
{
    if (!run_) {
        runTimer_->stop();
        return;
    }
    const qsizetype shownBefore = entries_.size();
    const DbResult read = run_->Step(db_, kRowsPerRun);
    ++runSteps_;
    if (!read) {
        FailRun(read);
        return;
    }
    progress_->setValue(run_->DaysDone());
    if (run_->Done() && EndRun())
        return;
    // A page not yet full takes the entries read since.
    if (shownBefore < qsizetype(pageStart_) + profile_.pageSize)
        ShowPageSoFar();
}

void WorkRecordTable::FinishRun()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (run_) {
        if (!run_->Done()) {
            const DbResult read = run_->Step(db_, WorkRecordRun::kRest);
            ++runSteps_;
            if (!read) {
                QApplication::restoreOverrideCursor();
                FailRun(read);
                return;
            }
        }
        if (EndRun())
            break;
    }
    QApplication::restoreOverrideCursor();
}

bool WorkRecordTable::EndRun()
{
    // Read a few days at a time, the period may have been written to in
    // between: a shift moved from one day to another would be met twice
    // or not at all. Such a run is made again from its start.
    if (runSteps_ > 1 && runRestarts_ < kMostRestarts) {
        const std::optional<ContentMark> now = ReadContentMark(db_);
        if (!runMark_ || !now || !(*runMark_ == *now)) {
            ++runRestarts_;
            run_ = std::make_unique<WorkRecordRun>(run_->Query());
            runMark_ = now;
            runSteps_ = 0;
            progress_->setValue(0);
            if (!runTimer_->isActive()) {
                setCursor(Qt::BusyCursor);
                runTimer_->start();
            }
            return false;
        }
    }
    runTimer_->stop();
    unsetCursor();
    readFailed_ = false;
    const bool everyDayAttended = run_->EveryDayAttended();
    entries_ = run_->List();
    if (runMark_)
        compared_ = Compared{run_->Query(), true, *runMark_, everyDayAttended};
    run_.reset();
    runRestarts_ = 0;
    EndProgress();
    if (!everyDayAttended)
        DisableDayLink();
    ShowPage(WorkRecordPageOf(entries_, pageStart_, profile_.pageSize));
    return true;
}

void WorkRecordTable::FailRun(const DbResult& failed)
{
    StopRun();
    entries_ = WorkRecordList();
    compared_.reset();
    EndProgress();
    ShowPage(WorkRecordPageOf(entries_, pageStart_, profile_.pageSize));
    // Not a period without rows: the count says the period is unread.
    readFailed_ = true;
    countBox_->setText(u"読み取れませんでした"_s);
    FitCountBox();
    nextButton_->setVisible(false);
    Inform(this, u"勤務実績を読み取れませんでした。\n"_s + ShownFailure(failed.error));
}

void WorkRecordTable::StopRun()
{
    runTimer_->stop();
    runAfterPaint_ = false;
    run_.reset();
    runRestarts_ = 0;
    unsetCursor();
}

void WorkRecordTable::EndProgress()
{
    // The narrow layout keeps its full bar in view.
    progress_->setValue(progress_->maximum());
    if (!Narrow())
        progress_->setVisible(false);
}

// The day link as a period shows it that has a day without attendance (or
// lists nothing at all): no day to open.
void WorkRecordTable::DisableDayLink()
{
    if (!dayLink_)
        return;
    dayLink_->setText(u"シフト状況　"_s);
    dayLink_->setEnabled(false);
}

void WorkRecordTable::ShowPageSoFar()
{
    entries_ = run_->List();
    progress_->setValue(run_->DaysDone());
    ShowPage(WorkRecordPageOf(entries_, pageStart_, profile_.pageSize));
    countBox_->clear();
    nextButton_->setText(u"次の "_s);
    nextButton_->setVisible(false);
}

void WorkRecordTable::ShowPage(const WorkRecordPage& page)
{
    const bool narrow = Narrow();
    grid_->clearContents();
    grid_->setRowCount(profile_.pageSize);
    QList<BarItem> bars;
    for (int k = 0; k < page.rows.size(); ++k) {
        const WorkRecordEntry& e = page.rows.at(k);
        const WorkRecordRow& r = e.row;
        const QString start = WorkRecordShownStart(r.start);
        const QString trail = narrow ? QString() : u" "_s;
        const QStringList cells{QString(), narrow ? WorkRecordNarrowDate(r.date) : WorkRecordListDate(r.date),
                                r.name, start + trail, r.end + trail};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 1)
                item->setData(Qt::UserRole, r.date);
            if (e.kind == WorkRecordKind::PlannedOnly && (c == 3 || c == 4))
                item->setForeground(chart_colours::kPlannedLine);
            grid_->setItem(k, c, item);
        }
        BarItem b;
        b.slot = k;
        b.row = k;
        b.label = r.name;
        b.start = r.start;
        b.end = r.end;
        if (e.kind == WorkRecordKind::PlannedOnly) {
            b.boxHidden = true;
            b.plannedStart = r.start;
            b.plannedEnd = r.end;
        } else if (e.planned) {
            b.fill = chart_colours::kActualWithShift;
            b.plannedStart = e.planned->start;
            b.plannedEnd = e.planned->end;
        } else {
            b.fill = chart_colours::kActualWithoutShift;
        }
        bars.append(b);
    }
    for (int k = int(page.rows.size()); k < profile_.pageSize; ++k) {
        for (int c = 0; c < 5; ++c)
            grid_->setItem(k, c, new QTableWidgetItem(QString()));
    }
    chart_->setBars(bars, profile_.rows.slotCount);
    countBox_->setText(page.countText);
    FitCountBox();
    nextButton_->setText(page.nextCaption);
    nextButton_->setVisible(page.hasNext);
}

// The form's box holds six digits and the word: a longer count widens it
// to the left, its right edge where the form has it, so that every digit
// shows rather than the first ones scrolled out of sight.
void WorkRecordTable::FitCountBox()
{
    QStyleOptionFrame option;
    option.initFrom(countBox_);
    option.rect = countBox_->rect();
    option.lineWidth = countBox_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, countBox_);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = countBox_->textMargins();
    // The line edit's own room beside its text: two pixels each side, the
    // cursor's width, and what the font's glyphs may reach past their
    // advance on either side (it scrolls a text that leaves no room for it).
    constexpr int kSideRoom = 2 * 2 + 1;
    const QFontMetrics metrics = countBox_->fontMetrics();
    const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    const int text =
        metrics.horizontalAdvance(countBox_->text()) + bearings + margins.left() + margins.right() + kSideRoom;
    const int needed =
        countBox_->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, countPlace_.height()), countBox_)
            .width();
    QRect place = countPlace_;
    if (needed > place.width())
        place.setLeft(std::max(0, place.right() + 1 - needed));
    if (countBox_->geometry() != place)
        countBox_->setGeometry(place);
    countBox_->setCursorPosition(0);
}

void WorkRecordTable::PlaceChart()
{
    const int v = scroll_ ? scroll_->value() : 0;
    chart_->move(-Px(double(v) * profile_.axis.pitch), 0);
}

// ---- Pickers --------------------------------------------------------------------------

void WorkRecordTable::FilterEmployees()
{
    // The box has looked the text up and, with one match, completed it; the
    // hidden key box holds the chosen employee, else the first one listed.
    const QString text = nameBox_->currentText();
    std::optional<int> id = nameBox_->ChosenId();
    if (!id && !nameBox_->Matches().isEmpty())
        id = nameBox_->Matches().first().id;
    employeeIdBox_->setText(id ? QString::number(*id) : QString());
    if (nameBox_->ChosenId())
        allEmployees_->setChecked(false);
    if (text.isEmpty())
        allEmployees_->setChecked(true);
}

void WorkRecordTable::ShowThresholdCaption()
{
    thresholdCaption_->setText(WorkRecordThresholdCaption(threshold_->currentText(), Narrow()));
}

void WorkRecordTable::ChooseListedDay(int row, bool openView)
{
    const QTableWidgetItem* item = grid_->item(row, 1);
    if (!item || item->text().isEmpty())
        return;
    // The row keeps the day it stands for, so a period over New Year (or a
    // 29 February) opens the listed day itself.
    const QDate day = item->data(Qt::UserRole).toDate();
    if (!day.isValid())
        return;
    dayPicker_->setDate(day);
    if (openView) {
        OpenDayStatus();
        return;
    }
    dayLink_->setText(item->text() + u"のシフト状況　"_s);
    dayLink_->setEnabled(true);
}

void WorkRecordTable::OpenDayStatus()
{
    if (Narrow() || !opener_)
        return;
    opener_->Open(u"frmCalenSplashZ"_s, DayStatusRequest{dayPicker_->date(), QColor(Qt::white)}, this);
}

// ---- Printing -------------------------------------------------------------------------

void WorkRecordTable::RequestPrint()
{
    if (run_)
        FinishRun();
    // A list that could not be read is no period without rows: it is read
    // again for the print, and a read that fails again prints nothing.
    if (readFailed_) {
        RunComparison(false);
        if (run_)
            FinishRun();
        if (readFailed_)
            return;
    }
    if (entries_.isEmpty()) {
        Inform(this, u"該当する勤務実績表が見つかりません。"_s);
        return;
    }
    bool confirmed = false;
    if (confirmPrint_) {
        confirmed = confirmPrint_(this);
    } else if (printer_ && catalog_) {
        PrintDialog dialog(session_, *printer_, *catalog_, this);
        dialog.ProposePdfName(PdfFileProposal(u"勤務実績表"_s, fromPicker_->date(), toPicker_->date()));
        dialog.exec();
        confirmed = session_.PrintConfirmed;
    }
    if (confirmed)
        PrintTable();
}

void WorkRecordTable::PrintTable()
{
    // The print reads the inputs as they stand and covers the whole period;
    // the list on the screen serves when it was compared from the same.
    bool listed = true;
    const WorkRecordQuery query = QueryOfInputs(listed);
    const std::optional<ContentMark> mark = ReadContentMark(db_);
    QList<WorkRecordEntry> entries;
    if (ComparedHolds(query, listed, mark)) {
        entries = entries_.Entries();
    } else if (listed) {
        if (const DbResult r = RunWorkRecordComparison(db_, query, entries); !r) {
            Inform(this, u"勤務実績を読み取れませんでした。\n"_s + ShownFailure(r.error));
            return;
        }
    }
    const WorkRecordPrintHead head{query.from, query.to, session_.BaseHour, session_.PrintFontName,
                                   QDateTime::currentDateTime()};
    const QString document = u"勤務実績表"_s;
    const auto draw = [&entries, &head](PrintCanvas& canvas) { DrawWorkRecordTable(canvas, entries, head); };
    if (runPrint_)
        runPrint_(document, draw);
    else if (printer_ && catalog_)
        RunPrintJob(this, *printer_, *catalog_, document, draw);
}

// ---- Keyboard, layout and closing -------------------------------------------------------

bool WorkRecordTable::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == grid_->viewport()) {
        gridPainted_ = true;
        if (runAfterPaint_) {
            runAfterPaint_ = false;
            if (run_)
                runTimer_->start();
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WorkRecordTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WorkRecordTable::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    topBand_->resize(width(), topBand_->height());
}

void WorkRecordTable::done(int result)
{
    StopRun();
    session_.Period = SharedPeriod{fromPicker_->date(), toPicker_->date()};
    SettingsStore settings;
    if (!settings.Write(keys::shiftcomb2, threshold_->currentText()))
        Inform(this, u"設定を保存できませんでした。"_s);
    QDialog::done(result);
}

}  // namespace divez
