#include "calendars/shift_calendar.h"

#include "calendars/day_marks_delegate.h"
#include "data/program_log.h"
#include "data/active_employees.h"
#include "ui/active_employee_lookups.h"
#include "ui/cached_cell_delegate.h"
#include "ui/cell_text_layout.h"
#include "ui/all_employees_pick.h"
#include "ui/employee_name_box.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace divez {

namespace {

constexpr int kTwipsPerPx = 15;
const QString kAllEmployees = QStringLiteral("すべての従業員");
const QString kUndecidedText = QStringLiteral("未定のシフト");
const QColor kTodayBack(255, 232, 232);   // BGR E8E8FF
const QColor kChosenText(255, 128, 128);  // BGR 8080FF

constexpr int kHeadingRowTwips = 400;

QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A cell's lines end in CR LF, as its prints take them; the grid shows
// them with LF alone (a CR alone stays) and without the last ones, and
// `lines` (when asked) is given the lines shown. A busy day's few thousand
// characters are passed over once: each is copied and its line break
// counted in the same step.
QString ForGrid(const QString& text, int* lines = nullptr)
{
    const qsizetype size = text.size();
    QString shown(size, Qt::Uninitialized);
    const QChar* const in = text.constData();
    QChar* const out = shown.data();
    qsizetype written = 0;
    int breaks = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = in[i];
        if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n')
            continue;
        breaks += c == u'\n';
        out[written++] = c;
    }
    while (written > 0 && out[written - 1] == u'\n') {
        --written;
        --breaks;
    }
    shown.truncate(written);
    if (lines)
        *lines = breaks + 1;
    return shown;
}

// Room under a cell's last line: the grid line and the cell's own edge.
constexpr int kCellSparePx = 3;

// One height for every row of the grid, in pixels: the twips of the row rule
// are written for 12-pixel lines, so where the grid's font spaces its lines
// wider the busiest cell's `lines` set the height and none of them is cut.
int RowPixelsFor(const QTableWidget* grid, int twips, int lines)
{
    const QFontMetrics metrics(grid->font());
    return qMax(twips / kTwipsPerPx, qMax(1, lines) * metrics.lineSpacing() + kCellSparePx);
}

// The same with the lines counted in the grid's cells.
int RowPixels(const QTableWidget* grid, int twips)
{
    int lines = 1;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid->item(r, c))
                lines = qMax(lines, int(item->text().count(QLatin1Char('\n'))) + 1);
    return RowPixelsFor(grid, twips, lines);
}

// Gives the grid's columns `headings`, leaving them be where they already
// read so.
void SetHeadings(QTableWidget* grid, const QStringList& headings)
{
    for (int c = 0; c < headings.size(); ++c) {
        const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        if (!item || item->text() != headings.at(c)) {
            grid->setHorizontalHeaderLabels(headings);
            return;
        }
    }
}

// Makes a cell current without scrolling the grid to it: the view opens at
// its top whatever cell the build leaves current.
void SetCurrentInPlace(QTableWidget* grid, int row, int column)
{
    const bool scrolls = grid->hasAutoScroll();
    grid->setAutoScroll(false);
    grid->setCurrentCell(row, column);
    grid->setAutoScroll(scrolls);
}

// The stored options the calendar opens with that change which rows its
// month reads.
bool OpensWithMidnightDates(const SettingsStore& store, const SessionState& session)
{
    return store.Read(keys::CalenCheck5) == CheckBox::Ticked && AllowsMidnightDateDisplay(session.AxisChoice);
}

bool OpensWithNicknames(const SettingsStore& store)
{
    return store.Read(keys::CalenNickName) == OnOff::On;
}

// Which shifts a calendar lists: of the duty chosen in the main window; the
// undecided alone, one employee's or everyone's; the stored names unless
// the ledger's nicknames are shown. The people off are taken off by key, so
// a row without a stored name counts, and are named from the ledger.
CalendarShiftFilter ShiftsListed(int dutyId, bool peopleOff, bool undecidedOnly, std::optional<int> employee,
                                 bool nicknames)
{
    CalendarShiftFilter f;
    f.dutyId = dutyId;
    f.unassignedOnly = !peopleOff && undecidedOnly;
    f.employeeId = employee;
    f.employeeNeedsName = !peopleOff;
    f.storedNames = !peopleOff && !nicknames;
    return f;
}

// The first day a view from `start` reads: with the dates shown by the base
// hour, the day before too (a shift stored on it may show on `start`).
QDate FirstDayRead(const QDate& start, bool midnightDates)
{
    return midnightDates ? start.addDays(-1) : start;
}

}  // namespace

bool ShiftCalendar::ReadFirstMonthAhead(const QSqlDatabase& db, const SessionState& session, int days)
{
    // As the calendar reads its first month (BuildMonth) once opened with
    // everyone listed and neither the undecided nor the people off shown.
    // With the stored names unless the nicknames are stored on: a calendar
    // too narrow for the names turns its nicknames on as it opens, and the
    // rows read with names serve it too.
    const SettingsStore store;
    const MonthFrame frame = MonthFrameFor(QDate::currentDate(), session.WeekStartsMonday);
    return ReadCalendarShiftsAhead(
        db, FirstDayRead(frame.start, OpensWithMidnightDates(store, session)), frame.end,
        ShiftsListed(session.Duty.DutyId, false, false, std::nullopt, OpensWithNicknames(store)), days);
}

ShiftCalendar::ShiftCalendar(const ScreenContext& context, const DayScheduleRequest& request, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    setObjectName(QStringLiteral("frmCalendarA"));
    BuildControls();
    const SettingsStore store;
    outlook_->setChecked(store.Read(keys::mailCheck) == CheckBox::Ticked);
    schedule_->setChecked(store.Read(keys::CalenCheck3) == CheckBox::Ticked);
    reservations_->setChecked(store.Read(keys::CalenCheck4) == CheckBox::Ticked);
    midnight_->setChecked(OpensWithMidnightDates(store, *session_));
    nickname_->setChecked(OpensWithNicknames(store));
    weekPreferred_->setChecked(store.Read(keys::mnuCheckWeek) == OnOff::On);
    weekMonday_->setChecked(session_->WeekStartsMonday);
    chosen_ = request.date.isValid() ? request.date : QDate::currentDate();
    {
        const QSignalBlocker block(month_);
        month_->setDate(chosen_);
    }
    ShowEveryEmployee();
    RunEmployeeFilter();
    UpdateCaption();
    // The design size, then the main window's state and, when that is
    // normal, its size: the column rule and the nicknames follow the width
    // the calendar really has.
    resize(15255 / kTwipsPerPx, 10800 / kTwipsPerPx);
    TakeMainWindowGeometry(this, context.session);
}

void ShiftCalendar::BuildControls()
{
    auto* menus = new QMenuBar(this);
    const auto action = [&](QMenu* menu, const QString& name, const QString& caption, auto slot) {
        QAction* a = menu ? menu->addAction(caption) : menus->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(nullptr, QStringLiteral("mnuPrint"), QStringLiteral("　　印刷(&P)　　　"), [this] { HandOffPrint(); });
    mail_ = action(nullptr, QStringLiteral("mnuMail"), QStringLiteral("　　メール送信(&M)　　"), [this] { HandOffMail(); });
    QMenu* view = menus->addMenu(QStringLiteral("　　　表示(&V)　　"));
    view->setObjectName(QStringLiteral("option1"));
    nickname_ = action(view, QStringLiteral("mnuNickName"), QStringLiteral("氏名を愛称で表示する(&C)"), [this] { Rebuild(); });
    nickname_->setCheckable(true);
    view->addSeparator();
    const auto twin = [&](const QString& name, const QString& caption, const QString& box) {
        QAction* a = action(view, name, caption, [this, box](bool on) { SetOption(box, on); });
        a->setCheckable(true);
        return a;
    };
    QAction* mitei = twin(QStringLiteral("mnuMitei"), QStringLiteral("未定のシフトを表示する(&Z)"), QStringLiteral("Check1"));
    view->addSeparator();
    QAction* oyasumi = twin(QStringLiteral("mnuOyasumi"), QStringLiteral("休日者を表示する(&H)"), QStringLiteral("Check6"));
    QAction* calen = twin(QStringLiteral("mnuCalen"), QStringLiteral("予定表を表示する(&D)"), QStringLiteral("Check3"));
    QAction* calen2 = twin(QStringLiteral("mnuCalen2"), QStringLiteral("予約表を表示する(&A)"), QStringLiteral("Check4"));
    view->addSeparator();
    weekMonday_ = action(view, QStringLiteral("mnuWeek"), QStringLiteral("週の始りを月曜日から表示する(&M)"), [this](bool on) {
        session_->WeekStartsMonday = on;
        // A shown week starts again from the chosen day's new first weekday.
        if (mode_ == ViewMode::Week) {
            mode_ = ViewMode::MonthToWeek;
            BuildWeek();
        } else {
            BuildMonth();
        }
    });
    weekMonday_->setCheckable(true);
    weekPreferred_ = action(view, QStringLiteral("mnuCheckWeek"), QStringLiteral("１週間単位で表示する(&W)"),
                            [this] { SwitchPreferredView(); });
    weekPreferred_->setCheckable(true);
    view->addSeparator();
    QAction* edate = twin(QStringLiteral("mnuEdate"), QStringLiteral("出勤日を基準時刻（既定値午前０時）で表示する(&Q)"),
                          QStringLiteral("Check5"));
    edate->setEnabled(AllowsMidnightDateDisplay(session_->AxisChoice));
    action(nullptr, QStringLiteral("mnuWeek2"), QStringLiteral("　　表示切替(&W)　　"), [this] { ToggleView(); });
    action(nullptr, QStringLiteral("mnuSyukei"), QStringLiteral("　　勤務時間集計(&T)　"), [this] { HandOffHoursSummary(); });
    action(nullptr, QStringLiteral("mnuShifts"), QStringLiteral("　　シフト状況(&S)　　"), [this] { OpenDayEditor(); });
    change_ = action(nullptr, QStringLiteral("mnuChange"), QStringLiteral("　　シフト一括変更(&C)　"), [this] { HandOffBulkChange(); });
    change_->setEnabled(false);

    auto* band = new QHBoxLayout;
    dutyCaption_ = new ClickLabel(QStringLiteral("勤務担当"), this);
    dutyCaption_->setObjectName(QStringLiteral("lblTantou"));
    QPalette navy = dutyCaption_->palette();
    navy.setColor(QPalette::WindowText, FromBgr(0x800000));
    dutyCaption_->setPalette(navy);
    connect(dutyCaption_, &ClickLabel::clicked, this, &ShiftCalendar::ChooseDuty);
    auto* monthLabel = new QLabel(QStringLiteral("年/月(&D)"), this);
    monthLabel->setObjectName(QStringLiteral("Label2"));
    month_ = new QDateEdit(this);
    month_->setObjectName(QStringLiteral("DTPicker1"));
    month_->setDisplayFormat(QStringLiteral("yyyy年 M月"));
    month_->setCalendarPopup(true);
    month_->installEventFilter(this);
    monthLabel->setBuddy(month_);
    connect(month_, &QDateEdit::dateChanged, this, [this](const QDate& d) { ShowMonthOf(d); });
    auto* back = new QPushButton(QStringLiteral("<"), this);
    back->setObjectName(QStringLiteral("Command1"));
    back->setFixedWidth(24);
    connect(back, &QPushButton::clicked, this, &ShiftCalendar::StepBack);
    auto* forward = new QPushButton(QStringLiteral(">"), this);
    forward->setObjectName(QStringLiteral("Command2"));
    forward->setFixedWidth(24);
    // Enter in the band's boxes must never step the calendar.
    back->setAutoDefault(false);
    forward->setAutoDefault(false);
    connect(forward, &QPushButton::clicked, this, &ShiftCalendar::StepForward);
    employees_ = new EmployeeNameBox(this);
    employees_->setObjectName(QStringLiteral("dbcName"));
    employees_->SetEveryoneText(kAllEmployees);
    LookUpActiveEmployeesIn(employees_, context_.db, {kUndecidedText});
    employees_->setMinimumWidth(2340 / kTwipsPerPx);
    AllEmployeesPick::Install(employees_);
    connect(employees_, &EmployeeNameBox::nameChanged, this, [this] { RunEmployeeFilter(); });
    connect(employees_, &EmployeeNameBox::left, this, [this] { RunEmployeeFilter(true); });
    const auto box = [&](const QString& name, const QString& caption, const QString& tip, QAction* twinAction) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        connect(b, &QCheckBox::clicked, this, [this, name](bool on) { SetOption(name, on); });
        if (twinAction)
            connect(b, &QCheckBox::toggled, twinAction, &QAction::setChecked);
        return b;
    };
    undecided_ = box(QStringLiteral("Check1"), QStringLiteral("未定のシフト(&Z)"), QStringLiteral("未定のシフトを表示する"), mitei);
    peopleOff_ = box(QStringLiteral("Check6"), QStringLiteral("休日予定者(&H)"), QStringLiteral("休日予定者を表示する"), oyasumi);
    schedule_ = box(QStringLiteral("Check3"), QStringLiteral("予定表(&D)"), QString(), calen);
    reservations_ = box(QStringLiteral("Check4"), QStringLiteral("予約表(&A)"), QString(), calen2);
    midnight_ = box(QStringLiteral("Check5"), QStringLiteral("既定値"), QString(), edate);
    midnight_->hide();
    outlook_ = new QCheckBox(QStringLiteral("ﾒｰﾙ送信　Microsoft Outllook"), this);
    outlook_->setObjectName(QStringLiteral("Check2"));
    outlook_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{dutyCaption_, monthLabel, month_, back, forward, employees_,
                                                      undecided_, peopleOff_, schedule_, reservations_})
        band->addWidget(w);
    band->addStretch();

    warning_ = new QFrame(this);
    warning_->setObjectName(QStringLiteral("Frame1"));
    warning_->setAutoFillBackground(true);
    QPalette pink = warning_->palette();
    pink.setColor(QPalette::Window, FromBgr(0xE8E8FF));
    warning_->setPalette(pink);
    auto* warnLayout = new QGridLayout(warning_);
    auto* warnLabel = new QLabel(QStringLiteral("台帳から削除された従業員が登録されています。"), warning_);
    warnLabel->setObjectName(QStringLiteral("Label3"));
    warningText_ = new QPlainTextEdit(warning_);
    warningText_->setObjectName(QStringLiteral("Text2"));
    warningText_->setReadOnly(true);
    warningText_->setMaximumHeight(735 / kTwipsPerPx + 20);
    auto* hide = new QPushButton(QStringLiteral("×"), warning_);
    hide->setObjectName(QStringLiteral("Command3"));
    hide->setFixedWidth(32);
    hide->setAutoDefault(false);
    connect(hide, &QPushButton::clicked, warning_, &QWidget::hide);
    warnLayout->addWidget(warnLabel, 0, 0);
    warnLayout->addWidget(hide, 0, 1);
    warnLayout->addWidget(warningText_, 1, 0, 1, 2);
    warning_->hide();

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->setFont(ShiftCellFont());
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    // A month cell holds a line per shift of the day; only the lines that
    // show are laid out, and the drawing is kept between repaints.
    // The day marks (today's back colour, the chosen day's text) stay visible.
    grid_->setItemDelegate(new DayMarksDelegate<CachedCellDelegate>(grid_));
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    // A busy month's rows are taller than the window: the grid scrolls by
    // pixels, so every line of a cell can be brought into view.
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A wheel step or an arrow moves by lines of text, not by the view's
    // guess of an average row: rows of a busy month are hundreds of pixels
    // high, and two steps would pass over a whole busy day.
    grid_->verticalScrollBar()->setSingleStep(grid_->fontMetrics().lineSpacing());
    // The heading row: 400 twips high, its texts at the top left as the
    // cells' own.
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->horizontalHeader()->setFixedHeight(qRound(kHeadingRowTwips / double(kTwipsPerPx)));
    connect(grid_, &QTableWidget::cellClicked, this, &ShiftCalendar::ClickCell);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    // The band may be cut at the right edge rather than hold the calendar
    // wider than the main window it opens at.
    auto* bandRow = new QWidget(this);
    bandRow->setLayout(band);
    band->setContentsMargins(0, 0, 0, 0);
    bandRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(bandRow);
    layout->addWidget(warning_);
    layout->addWidget(grid_, 1);
}

bool ShiftCalendar::Narrow() const { return ShownWidth(this) * kTwipsPerPx < 19000; }
bool ShiftCalendar::MondayFirst() const { return weekMonday_->isChecked(); }

void ShiftCalendar::UpdateCaption()
{
    const bool week = weekPreferred_->isChecked();
    setWindowTitle(week ? QStringLiteral("今週のシフト勤務予定表") : QStringLiteral("今月のシフト勤務予定表"));
    findChild<QPushButton*>(QStringLiteral("Command1"))->setToolTip(week ? QStringLiteral("前週へ移動") : QStringLiteral("前月へ移動"));
    findChild<QPushButton*>(QStringLiteral("Command2"))->setToolTip(week ? QStringLiteral("翌週へ移動") : QStringLiteral("翌月へ移動"));
}

CalendarOptions ShiftCalendar::Options() const
{
    CalendarOptions o;
    o.unassignedOnly = undecided_->isChecked();
    o.nicknames = nickname_->isChecked();
    o.midnightNextDay = midnight_->isChecked();
    o.schedule = schedule_->isChecked();
    o.reservations = reservations_->isChecked();
    const MonthColumns columns = MonthColumnLayout(width() * kTwipsPerPx, grid_->viewport()->width() * kTwipsPerPx);
    o.cellLineChars = columns.cellLineChars;
    o.reservationNameChars = columns.reservationNameChars;
    return o;
}

CalendarShiftFilter ShiftCalendar::ShiftFilter(bool peopleOff) const
{
    return ShiftsListed(session_->Duty.DutyId, peopleOff, undecided_->isChecked(), chosenEmployee_,
                        nickname_->isChecked());
}

QList<CalendarCandidate> ShiftCalendar::Candidates() const
{
    QList<CalendarCandidate> candidates;
    const auto active = ReadActiveEmployees(context_.db);
    if (!active)
        return candidates;
    for (const ActiveEmployee& e : *active)
        if (!chosenEmployee_ || *chosenEmployee_ == e.id)
            candidates.append({e.id, e.name, e.nickname});
    return candidates;
}

void ShiftCalendar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Activate();
}

void ShiftCalendar::Activate()
{
    if (Narrow())
        nickname_->setChecked(true);  // a narrow calendar has room for nicknames only
    mail_->setEnabled(session_->MailAllowed);
    ShowPreferredView();
    ShowDutyCaption();
    grid_->setFocus();
}

void ShiftCalendar::ShowDutyCaption()
{
    if (!session_->PerDutyMode) {
        dutyCaption_->hide();
        return;
    }
    dutyCaption_->show();
    if (session_->Duty.DutyId != 0) {
        dutyCaption_->setText(DutyCaptionText(session_->Duty));
        // The people off are offered for all duties only.
        if (peopleOff_->isChecked())
            SetOption(QStringLiteral("Check6"), false);
        peopleOff_->setEnabled(false);
    } else {
        dutyCaption_->setText(DutyCaptionText(session_->Duty));
        peopleOff_->setEnabled(true);
    }
}

void ShiftCalendar::ShowPreferredView()
{
    if (weekPreferred_->isChecked() && mode_ == ViewMode::Month) {
        BuildMonth();
        mode_ = ViewMode::MonthToWeek;
        BuildWeek();
    } else {
        Rebuild();
    }
}

void ShiftCalendar::Rebuild()
{
    if (mode_ == ViewMode::Week)
        BuildWeek();
    else
        BuildMonth();
    change_->setEnabled(context_.rights.CanEdit() && (undecided_->isChecked() || chosenEmployee_.has_value()));
}

void ShiftCalendar::BuildMonth()
{
    // How long a month takes to be read and set into the grid, before its
    // paint (the runs by hand set it beside SQLite's own read of the month).
    const double cpuBefore = TimingLogged() ? ThreadCpuMs() : 0;
    frame_ = MonthFrameFor(month_->date(), MondayFirst());
    {
        const QSignalBlocker block(month_);
        month_->setDate(frame_.start);
    }
    const CalendarOptions o = Options();
    const bool off = peopleOff_->isChecked();
    const QDate from = FirstDayRead(frame_.start, o.midnightNextDay);
    auto shifts = LoadCalendarShifts(context_.db, from, frame_.end, ShiftFilter(off), std::move(spareRows_));
    const auto entries = o.schedule ? LoadBookEntries(context_.db, from, frame_.end)
                                    : Result<QList<BookEntry>>::Ok({});
    const auto reservations = o.reservations ? LoadReservationEntries(context_.db, from, frame_.end)
                                             : Result<QList<ReservationEntry>>::Ok({});
    if (!shifts || !entries || !reservations) {
        Caution(this, QStringLiteral("シフトを読み込めませんでした。\n")
                          + (!shifts ? shifts.error : !entries ? entries.error : reservations.error));
        return;
    }
    const MonthCells cells = off ? BuildMonthOffDutyCells(frame_, *shifts, Candidates(), *entries, *reservations, o)
                                 : BuildMonthShiftCells(frame_, *shifts, *entries, *reservations, o);
    spareRows_ = std::move(shifts.value);
    grid_->setUpdatesEnabled(false);
    // The headings stay while they read the same (a month after a month):
    // made again, they are measured again for the heading row.
    grid_->clearContents();
    grid_->setColumnCount(7);
    SetHeadings(grid_, MonthHeadings(MondayFirst()));
    grid_->setRowCount(frame_.weekRows);
    int busiest = 1;
    for (int k = 1; k <= frame_.weekRows * 7; ++k) {
        int lines = 1;
        auto* item = new QTableWidgetItem(ForGrid(cells.text[k], &lines));
        busiest = qMax(busiest, lines);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid_->setItem((k - 1) / 7, (k - 1) % 7, item);
    }
    SizeMonthColumns();
    rowHeightTwips_ = MonthRowHeightTwips(frame_.weekRows, cells.counts.Total());
    const int rowPixels = RowPixelsFor(grid_, rowHeightTwips_, busiest);
    for (int r = 0; r < frame_.weekRows; ++r)
        grid_->setRowHeight(r, rowPixels);
    const QDate today = QDate::currentDate();
    if (today >= frame_.start && today <= frame_.end) {
        const auto [row, column] = CellOfDay(frame_, today.day());
        grid_->item(row - 1, column)->setBackground(kTodayBack);
    }
    if (chosen_ >= frame_.start && chosen_ <= frame_.end) {
        const auto [row, column] = CellOfDay(frame_, chosen_.day());
        grid_->item(row - 1, column)->setForeground(kChosenText);
        grid_->setCurrentCell(row - 1, column);
    }
    grid_->setUpdatesEnabled(true);

    if (!off) {
        // Emptying an empty note still lays its document out again.
        if (!warningText_->document()->isEmpty())
            warningText_->clear();
        warning_->hide();
        const auto gaps = LedgerGaps(frame_.start, frame_.end);
        if (gaps && !gaps->isEmpty()) {
            QString text;
            for (const LedgerGap& g : *gaps)
                text += GapDateText(g.date) + QStringLiteral("　　") + g.name + QStringLiteral("\n");
            warningText_->setPlainText(text);
            warning_->show();
        }
    }
    if (TimingLogged())
        LogTiming(QStringLiteral("月の組み立て %1: CPU %2 ms（%3 件）")
                      .arg(frame_.start.toString(QStringLiteral("yyyy/MM")))
                      .arg(ThreadCpuMs() - cpuBefore, 0, 'f', 2)
                      .arg(spareRows_.size()));
}

void ShiftCalendar::BuildWeek()
{
    if (mode_ != ViewMode::Week)
        weekStart_ = WeekStartOf(chosen_, MondayFirst());
    mode_ = ViewMode::Week;
    const QDate weekEnd = weekStart_.addDays(6);
    const CalendarOptions o = Options();
    const bool off = peopleOff_->isChecked();
    const QDate from = FirstDayRead(weekStart_, o.midnightNextDay);
    const auto shifts = LoadCalendarShifts(context_.db, from, weekEnd, ShiftFilter(off));
    const auto entries = o.schedule ? LoadBookEntries(context_.db, from, weekEnd) : Result<QList<BookEntry>>::Ok({});
    const auto reservations = o.reservations ? LoadReservationEntries(context_.db, from, weekEnd)
                                             : Result<QList<ReservationEntry>>::Ok({});
    const auto gaps = off ? Result<QList<LedgerGap>>::Ok({})
                          : LedgerGaps(weekStart_, weekEnd);
    if (!shifts || !entries || !reservations || !gaps) {
        Caution(this, QStringLiteral("シフトを読み込めませんでした。"));
        return;
    }
    const WeekCells cells =
        BuildWeekCells(weekStart_, *shifts, *entries, *reservations, *gaps, o, off, off ? Candidates() : QList<CalendarCandidate>{});
    warning_->hide();
    grid_->setUpdatesEnabled(false);
    grid_->clear();
    grid_->setColumnCount(2);
    grid_->setHorizontalHeaderLabels({QStringLiteral("　"), QStringLiteral("　")});
    grid_->setRowCount(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(ForGrid(cells.text[2 * r + c]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid_->setItem(r, c, item);
        }
    const int half = grid_->viewport()->width() / 2;
    grid_->setColumnWidth(0, half);
    grid_->setColumnWidth(1, half);
    rowHeightTwips_ = WeekRowHeightTwips(cells.counts.Total());
    // The navigation row is as high as the day rows.
    const int rowPixels = RowPixels(grid_, rowHeightTwips_);
    for (int r = 0; r < 5; ++r)
        grid_->setRowHeight(r, rowPixels);
    const QDate today = QDate::currentDate();
    if (today >= weekStart_ && today <= weekEnd) {
        const int p = static_cast<int>(weekStart_.daysTo(today));
        grid_->item(p / 2, p % 2)->setBackground(kTodayBack);
    }
    if (chosen_ < weekStart_ || chosen_ > weekEnd)
        chosen_ = weekStart_;
    const int p = static_cast<int>(weekStart_.daysTo(chosen_));
    grid_->item(p / 2, p % 2)->setForeground(kChosenText);
    grid_->item(3, 1)->setForeground(kChosenText);
    // The spare cell is current, but the week is seen from its first day.
    SetCurrentInPlace(grid_, 3, 1);
    grid_->scrollToTop();
    grid_->setUpdatesEnabled(true);
}

void ShiftCalendar::ToggleView()
{
    warning_->hide();
    const bool toMonth = mode_ == ViewMode::Week;
    // The switch also becomes the preference that the next opening starts with.
    weekPreferred_->setChecked(!toMonth);
    SwitchTo(toMonth ? std::optional(chosen_) : std::nullopt);
}

void ShiftCalendar::SwitchPreferredView()
{
    warning_->hide();
    // The month of the week's first day, where 表示切替 shows the chosen day's.
    SwitchTo(mode_ == ViewMode::Week ? std::optional(weekStart_) : std::nullopt);
}

void ShiftCalendar::SwitchTo(const std::optional<QDate>& monthOf)
{
    mode_ = ViewMode::MonthToWeek;
    UpdateCaption();
    if (monthOf) {
        {
            const QSignalBlocker block(month_);
            month_->setDate(*monthOf);
        }
        BuildMonth();
    } else {
        BuildWeek();
    }
    ApplyScrollBars();
}

void ShiftCalendar::ApplyScrollBars()
{
    // A narrow grid scrolls both ways; the week's two columns always fit the
    // width.
    const bool sideways = grid_->width() * kTwipsPerPx < 14000 && !weekPreferred_->isChecked();
    grid_->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The month was built before the grid had its size, so making the chosen
    // day current could not scroll to it: on a screen too narrow for the
    // seven columns a Saturday would open out of sight.
    if (mode_ == ViewMode::Month && grid_->currentIndex().isValid())
        grid_->scrollTo(grid_->currentIndex());
}

void ShiftCalendar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyScrollBars();
    if (mode_ == ViewMode::Week && grid_->columnCount() == 2) {
        const int half = grid_->viewport()->width() / 2;
        grid_->setColumnWidth(0, half);
        grid_->setColumnWidth(1, half);
    } else if (mode_ != ViewMode::Week && grid_->columnCount() == 7) {
        SizeMonthColumns();
    }
}

void ShiftCalendar::SizeMonthColumns()
{
    const MonthColumns columns = MonthColumnLayout(width() * kTwipsPerPx, grid_->viewport()->width() * kTwipsPerPx);
    for (int c = 0; c < 7; ++c)
        grid_->setColumnWidth(c, columns.widths.at(c) / kTwipsPerPx);
}

bool ShiftCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == month_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            employees_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShiftCalendar::StepBack()
{
    if (mode_ == ViewMode::Week)
        return StepWeek(-7);
    mode_ = ViewMode::Month;
    ShowMonthOf(month_->date().addMonths(-1));
}

void ShiftCalendar::StepForward()
{
    if (mode_ == ViewMode::Week)
        return StepWeek(7);
    mode_ = ViewMode::Month;
    ShowMonthOf(month_->date().addMonths(1));
}

void ShiftCalendar::StepWeek(int days)
{
    weekStart_ = weekStart_.addDays(days);
    BuildWeek();
    // The month picker follows a week that starts in another month; its day
    // stays where it was, cut to the new month's length.
    const QDate shown = month_->date();
    if (shown.month() == weekStart_.month() && shown.year() == weekStart_.year())
        return;
    const QDate first(weekStart_.year(), weekStart_.month(), 1);
    const QSignalBlocker block(month_);
    month_->setDate(first.addDays(qMin(shown.day(), first.daysInMonth()) - 1));
}

void ShiftCalendar::ShowMonthOf(const QDate& day)
{
    {
        const QSignalBlocker block(month_);
        month_->setDate(day);
    }
    chosen_ = day;
    if (mode_ == ViewMode::Week) {
        mode_ = ViewMode::MonthToWeek;
        BuildWeek();
    } else {
        BuildMonth();
    }
}

QDate ShiftCalendar::ShownMonth() const { return month_->date(); }

void ShiftCalendar::RunEmployeeFilter(bool leaving)
{
    // The box has looked the text up and tells who is chosen; leaving it
    // changes something only when it settled on another person (the exact
    // name among longer ones, or nobody of several).
    if (!employees_->LookupError().isEmpty())
        return;
    if (leaving && employees_->ChosenId() == chosenEmployee_)
        return;
    const QString text = employees_->currentText();
    const bool all = text == kAllEmployees || text == kUndecidedText;
    chosenEmployee_ = employees_->ChosenId();
    if (chosenEmployee_) {
        undecided_->setChecked(false);
    } else if (!employees_->Matches().isEmpty()) {
        // Several employees match: there is nobody to change in bulk.
        change_->setEnabled(false);
    }
    if (shown_ && (chosenEmployee_ || text.isEmpty() || all))
        Rebuild();
}

void ShiftCalendar::SetEmployeeText(const QString& text)
{
    // Taken as if typed and left: a whole name is that person, also beside
    // a longer name that holds it.
    employees_->PickName(text);
    RunEmployeeFilter(true);
}

void ShiftCalendar::ShowEveryEmployee()
{
    employees_->ShowChoices({}, kAllEmployees);
    employees_->Relist();
}

void ShiftCalendar::SetOption(const QString& name, bool on)
{
    if (auto* box = findChild<QCheckBox*>(name))
        box->setChecked(on);
    if (name == QStringLiteral("Check6"))
        undecided_->setEnabled(!on);
    if (name == QStringLiteral("Check1")) {
        // Undecided shifts belong to nobody: the filter goes back to all
        // employees and stays closed while they are shown.
        ShowEveryEmployee();
        chosenEmployee_.reset();
        employees_->setEnabled(!on);
    }
    if (name == QStringLiteral("Check5")) {
        session_->MidnightDateDisplay = on;
        return ShowPreferredView();
    }
    Rebuild();
}

void ShiftCalendar::ClickCell(int row, int column)
{
    const QString text = CellText(row, column);
    if (mode_ == ViewMode::Week) {
        if (text.startsWith(QStringLiteral("  前週")))
            return StepBack();
        if (text.startsWith(QStringLiteral("  翌週")))
            return StepForward();
        if (row == 3 && column == 1)
            return;  // the spare cell
        chosen_ = weekStart_.addDays(2 * row + column);
        return OpenDayEditor();
    }
    const int day = DayOfCellText(text);
    if (day == 0 || text.contains(QStringLiteral("台帳から削除された従業員が登録")))
        return;
    chosen_ = frame_.start.addDays(day - 1);
    OpenDayEditor();
}

int ShiftCalendar::OpenThrough(const QString& form, const ScreenRequest& request)
{
    if (!context_.opener)
        return 0;
    ScreenRequest withRights = request;
    withRights.WithRights(context_.rights);
    return context_.opener->Open(form, withRights, this);
}

void ShiftCalendar::OpenDayEditor()
{
    OpenThrough(QStringLiteral("frmCalenSplashX"), DayEditorRequest{chosen_, !context_.rights.CanEdit()});
    Activate();
}

std::pair<QDate, QDate> ShiftCalendar::ShownRange() const
{
    if (mode_ == ViewMode::Week)
        return {weekStart_, weekStart_.addDays(6)};
    return {frame_.start, frame_.end};
}

void ShiftCalendar::HandOffPrint()
{
    const std::optional<QString> employee =
        chosenEmployee_ ? std::optional(employees_->currentText()) : std::nullopt;
    if (mode_ == ViewMode::Week) {
        ShiftListPrintRequest r;
        r.from = weekStart_;
        r.to = weekStart_.addDays(6);
        r.undecidedOnly = undecided_->isChecked();
        r.schedule = schedule_->isChecked();
        r.reservations = reservations_->isChecked();
        r.employeeName = employee;
        r.perEmployee = employee.has_value();
        OpenThrough(QStringLiteral("DialogPrintS1"), r);
    } else {
        OpenThrough(QStringLiteral("DialogPrintS11"),
                    CalendarPrintRequest{frame_.start, schedule_->isChecked(), reservations_->isChecked(),
                                         peopleOff_->isChecked(), employee, undecided_->isChecked(),
                                         midnight_->isChecked()});
        mode_ = ViewMode::Month;
    }
    Activate();
}

void ShiftCalendar::HandOffMail()
{
    if (!session_->MailAllowed)
        return;
    const auto [from, to] = ShownRange();
    if (outlook_->isChecked()) {
        ShiftListPrintRequest r;
        r.from = from;
        r.to = to;
        r.undecidedOnly = undecided_->isChecked();
        r.allShifts = !undecided_->isChecked();
        r.employeeName = employees_->currentText();
        OpenThrough(QStringLiteral("DialogPrintS5"), r);
    } else {
        if (mode_ != ViewMode::Week)
            mode_ = ViewMode::Month;
        OpenThrough(QStringLiteral("frmMailAll"),
                    ShiftMailRequest{from, to, true, false, employees_->currentText(), undecided_->isChecked()});
    }
    // The calendar closes once the mail window has closed.
    closingAfterMail_ = true;
    reject();
}

void ShiftCalendar::HandOffHoursSummary()
{
    const auto [from, to] = ShownRange();
    OpenThrough(QStringLiteral("DialogSyuukei"), HoursSummaryRequest{from, to});
    Activate();
}

void ShiftCalendar::HandOffBulkChange()
{
    if (!context_.rights.CanEdit())
        return;
    const auto [from, to] = ShownRange();
    OpenThrough(QStringLiteral("frmSplashName"),
                ShiftReassignScreenRequest{chosenEmployee_.value_or(0), from, to, employees_->currentText(), undecided_->isChecked()});
    Activate();
}

void ShiftCalendar::ChooseDuty()
{
    if (!session_->PerDutyMode || !context_.opener)
        return;
    context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_->Duty.DutyId}, this);
    Activate();
}

QString ShiftCalendar::CellText(int row, int column) const
{
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

int ShiftCalendar::RowCount() const { return grid_->rowCount(); }
bool ShiftCalendar::GapWarningShown() const { return !warning_->isHidden(); }
QString ShiftCalendar::GapText() const { return warningText_->toPlainText(); }


Result<QList<LedgerGap>> ShiftCalendar::LedgerGaps(const QDate& from, const QDate& to)
{
    if (const auto any = AnyShiftOfDeletedEmployeesKept(context_.db); any && !*any)
        return Result<QList<LedgerGap>>::Ok({});
    return FindShiftsOfDeletedEmployees(context_.db, from, to, session_->Duty.DutyId);
}

void ShiftCalendar::done(int result)
{
    // The boxes reach the file in one write, and only when one of them is
    // not stored as it stands: closing an unchanged calendar writes nothing.
    SettingsStore store;
    store.HoldWrites(true);
    bool changed = false;
    auto keep = [&store, &changed](const auto& setting, const auto& value) {
        if (store.Contains(setting.key) && store.TryRead(setting) == value)
            return;
        store.Write(setting, value);
        changed = true;
    };
    keep(keys::mailCheck, outlook_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    keep(keys::CalenCheck3, schedule_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    keep(keys::CalenCheck4, reservations_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    keep(keys::CalenCheck5, midnight_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    keep(keys::CalenNickName, nickname_->isChecked() ? OnOff::On : OnOff::Off);
    keep(keys::mnuCheckWeek, weekPreferred_->isChecked() ? OnOff::On : OnOff::Off);
    if (changed)
        store.Sync();
    QDialog::done(result);
}

}  // namespace divez
