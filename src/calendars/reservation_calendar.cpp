#include "calendars/reservation_calendar.h"

#include "calendars/calendar_cells.h"
#include "calendars/day_marks_delegate.h"
#include "calendars/reservation_calendar_print.h"
#include "calendars/reservation_entry_dialog.h"
#include "data/reservation_store.h"
#include "calendars/reservation_week_print.h"
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/messages.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace divez {

namespace {

constexpr int kTwipsPerPx = 15;
const QColor kTodayBack(255, 232, 232);
const QColor kChosenText(255, 128, 128);
constexpr int kDefaultColorBgr = 15918822;  // RGB 230, 230, 242

const Setting<int> kColorKey{"Settings/Calender3Color", kDefaultColorBgr};

// The month picker: Up and Down on the month go on over the year's end
// (12月 + 1 is 1月 of the next year), as the < and > buttons do.
class MonthStepEdit final : public QDateEdit {
public:
    using QDateEdit::QDateEdit;
    void stepBy(int steps) override
    {
        if (currentSection() != QDateTimeEdit::MonthSection) {
            QDateEdit::stepBy(steps);
            return;
        }
        const QDate next = date().addMonths(steps);
        if (next >= minimumDate() && next <= maximumDate())
            setDate(next);
    }

protected:
    StepEnabled stepEnabled() const override
    {
        if (currentSection() != QDateTimeEdit::MonthSection)
            return QDateEdit::stepEnabled();
        StepEnabled enabled = StepNone;
        if (date().addMonths(1) <= maximumDate())
            enabled |= StepUpEnabled;
        if (date().addMonths(-1) >= minimumDate())
            enabled |= StepDownEnabled;
        return enabled;
    }
};
const Setting<OnOff> kWeekViewKey{"Settings/mnuCheckWeekC", OnOff::Off};

QColor FromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
int ToBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QString WithoutLastBreak(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

}  // namespace

ReservationCalendar::ReservationCalendar(const ScreenContext& context, const DayScheduleRequest& request,
                                         QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    setObjectName(QStringLiteral("frmCalendarC"));
    BuildControls();
    // The screen opens in the main window's state and, when that is normal,
    // at its size.
    resize(15255 / kTwipsPerPx, 10800 / kTwipsPerPx);
    TakeMainWindowGeometry(this, context.session);
    const SettingsStore store;
    // Start and name texts of a single U+0000 (older files) are the old form
    // of a missing value and read as empty, whoever opens the book; only a
    // file opened for reading is left as it is.
    if (!session_->FileReadOnly)
        ClearNullCharReservationFields(context_.db).Ignore();
    ApplyColor(FromBgr(store.Read(kColorKey)));
    midnight_->setChecked(store.Read(keys::CalenCheck5) == CheckBox::Ticked);
    if (!AllowsMidnightDateDisplay(session_->AxisChoice)) {
        midnight_->setChecked(false);
        midnight_->hide();
    }
    weekView_ = store.Read(kWeekViewKey) == OnOff::On;
    // The month picker opens on the main window's day; the chosen day is
    // today, so the week view opens on this week (a caller that names a day
    // has the month view open on it).
    const QDate today = QDate::currentDate();
    QDate shown = request.date.isValid() ? request.date : session_->TodayPanelDate;
    if (!shown.isValid())
        shown = today;
    chosen_ = weekView_ || !request.date.isValid() ? today : request.date;
    {
        const QSignalBlocker block(month_);
        month_->setDate(shown);
    }
    weekStart_ = WeekStartOf(chosen_, MondayFirst());
    Rebuild();
}

bool ReservationCalendar::CanEdit() const
{
    return context_.rights.CanEdit() || session_->Logout.ReservationBook != 0;
}

bool ReservationCalendar::MondayFirst() const { return session_->WeekStartsMonday; }

void ReservationCalendar::BuildControls()
{
    auto* band = new QHBoxLayout;
    auto* monthLabel = new QLabel(QStringLiteral("年/月(&D)"), this);
    month_ = new MonthStepEdit(this);
    month_->setObjectName(QStringLiteral("DTPicker1"));
    month_->setDisplayFormat(QStringLiteral("yyyy年 M月"));
    month_->setMinimumDate(QDate(2001, 1, 1));
    // Digits only: the input method stays with Latin input here.
    month_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    monthLabel->setBuddy(month_);
    // A drop-down calendar to pick a day of any month; Up on 12月 goes on
    // to 1月 of the next year (MonthStepEdit).
    month_->setCalendarPopup(true);
    month_->calendarWidget()->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // A picked month takes the chosen day with it, so 予約の追加 opens on a
    // day of the month shown.
    connect(month_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        chosen_ = d;
        if (weekView_)
            weekStart_ = WeekStartOf(chosen_, MondayFirst());
        Rebuild();
    });
    auto button = [this, band](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        band->addWidget(b);
        return b;
    };
    band->addWidget(monthLabel);
    band->addWidget(month_);
    previous_ = button("Command1", QStringLiteral("<"), QStringLiteral("前月へ移動"));
    next_ = button("Command2", QStringLiteral(">"), QStringLiteral("翌月へ移動"));
    previous_->setFixedWidth(28);
    next_->setFixedWidth(28);
    connect(previous_, &QPushButton::clicked, this, &ReservationCalendar::ShowPrevious);
    connect(next_, &QPushButton::clicked, this, &ReservationCalendar::ShowNext);
    connect(button("Command9", QStringLiteral("予約の追加(&E)"), {}), &QPushButton::clicked, this,
            &ReservationCalendar::OpenCurrentEntry);
    connect(button("Command8", QStringLiteral("シフト状況(&S)"), {}), &QPushButton::clicked, this,
            &ReservationCalendar::ShowShiftStatus);
    connect(button("Command7", QStringLiteral("表示切替(&W)"), {}), &QPushButton::clicked, this,
            &ReservationCalendar::ToggleView);
    print_ = button("Command3", QStringLiteral("印刷(&P)"), {});
    connect(print_, &QPushButton::clicked, this, &ReservationCalendar::PrintShown);
    connect(button("Command5", QStringLiteral("Color"), QStringLiteral("フォーム背景色の変更")),
            &QPushButton::clicked, this, &ReservationCalendar::ChooseColor);
    QPushButton* reset = button("Command6", QStringLiteral("<"), QStringLiteral("規定値に戻す"));
    reset->setFixedWidth(28);
    connect(reset, &QPushButton::clicked, this, [this] {
        ApplyColor(FromBgr(kDefaultColorBgr));
        SettingsStore().Write(kColorKey, kDefaultColorBgr);
    });
    midnight_ = new QCheckBox(QStringLiteral("日付を既定値で表示(&Q)"), this);
    midnight_->setObjectName(QStringLiteral("Check5"));
    midnight_->setToolTip(QStringLiteral("日付を基準時刻（　既定値午前０時　）で表示します"));
    connect(midnight_, &QCheckBox::clicked, this, [this] {
        if (weekView_)
            weekStart_ = WeekStartOf(chosen_, MondayFirst());
        Rebuild();
    });
    band->addWidget(midnight_);
    band->addStretch(1);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current cell shows by its focus frame only: a selection fill would
    // paint over today's background and the chosen day's red text.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setItemDelegate(new DayMarksDelegate<QStyledItemDelegate>(grid_));
    // The columns follow the grid's own width, which the layout settles only
    // after the window has been sized (and again on every resize).
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QTableWidget::cellClicked, this, &ReservationCalendar::ClickCell);

    // The coloured panel under the band of controls, with a rule along its
    // top edge; the grid keeps a margin inside it, wider on the right.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Picture1"));
    panel_->setAutoFillBackground(true);
    grid_->setParent(panel_);
    auto* rule = new QFrame(panel_);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setFixedHeight(1);
    auto* inside = new QVBoxLayout(panel_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    inside->addWidget(rule);
    auto* around = new QHBoxLayout;
    // Twips 360 left, 240 top (the rule's pixel included), 1115 right and
    // 315 below, as the grid lies in the panel.
    around->setContentsMargins(360 / kTwipsPerPx, 240 / kTwipsPerPx - 1, 1115 / kTwipsPerPx, 315 / kTwipsPerPx);
    around->addWidget(grid_);
    inside->addLayout(around, 1);

    band->setContentsMargins(480 / kTwipsPerPx, 120 / kTwipsPerPx, 120 / kTwipsPerPx, 120 / kTwipsPerPx);
    band->setSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(band);
    layout->addWidget(panel_, 1);
}

void ReservationCalendar::UpdateCaption()
{
    setWindowTitle(weekView_ ? QStringLiteral("今週の予約表") : QStringLiteral("今月の予約表"));
    previous_->setToolTip(weekView_ ? QStringLiteral("前週へ移動") : QStringLiteral("前月へ移動"));
    next_->setToolTip(weekView_ ? QStringLiteral("翌週へ移動") : QStringLiteral("翌月へ移動"));
}

void ReservationCalendar::ApplyColor(const QColor& color)
{
    color_ = color;
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, color);
    panel_->setPalette(p);
    grid_->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; }")
                                                 .arg(color.name()));
    // The title band of the month picker's drop-down calendar too.
    if (QCalendarWidget* calendar = month_ ? month_->calendarWidget() : nullptr) {
        if (auto* title = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
            // The band is painted in its highlight colour, its month and year
            // in the highlighted text colour.
            QPalette tp = title->palette();
            tp.setColor(QPalette::Highlight, color);
            tp.setColor(QPalette::HighlightedText, color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
            title->setPalette(tp);
        }
    }
}

void ReservationCalendar::ChooseColor()
{
    const QColor picked = QColorDialog::getColor(QColor(0, 0, 255), this);
    if (!picked.isValid())
        return;
    ApplyColor(picked);
    if (!SettingsStore().Write(kColorKey, ToBgr(picked)))
        Caution(this, QStringLiteral("背景色を設定に保存できませんでした。"));
}

void ReservationCalendar::Rebuild()
{
    UpdateCaption();
    if (weekView_)
        BuildWeek();
    else
        BuildMonth();
}

void ReservationCalendar::BuildMonth()
{
    frame_ = MonthFrameFor(month_->date(), MondayFirst());
    const bool midnight = midnight_->isChecked();
    builtNameChars_ = NameChars();
    auto rows = LoadReservationRows(context_.db, midnight ? frame_.start.addDays(-1) : frame_.start, frame_.end);
    if (!rows)
        Caution(this, QStringLiteral("予約表を読めませんでした。\n") + rows.error);
    const ReservationMonthCells cells =
        BuildReservationMonthCells(frame_, rows.ValueOr({}), midnight, builtNameChars_);

    grid_->clear();
    grid_->setColumnCount(7);
    grid_->setRowCount(frame_.weekRows);
    grid_->setHorizontalHeaderLabels(MonthHeadings(MondayFirst()));
    FitColumns();
    for (int p = 1; p <= frame_.weekRows * 7; ++p) {
        auto* item = new QTableWidgetItem(WithoutLastBreak(cells.text[p]).replace(QStringLiteral("\r\n"),
                                                                                 QStringLiteral("\n")));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid_->setItem((p - 1) / 7, (p - 1) % 7, item);
    }
    const int height = MonthRowHeightTwips(frame_.weekRows, cells.largestLines) / kTwipsPerPx;
    const int lineHeight = grid_->fontMetrics().lineSpacing();
    for (int r = 0; r < frame_.weekRows; ++r)
        grid_->setRowHeight(r, std::max(height, lineHeight * cells.largestLines + 6));
    const QDate today = QDate::currentDate();
    if (today >= frame_.start && today <= frame_.end) {
        const auto [row, column] = CellOfDay(frame_, today.day());
        grid_->item(row - 1, column)->setBackground(kTodayBack);
        grid_->setCurrentCell(row - 1, column);
    }
    if (chosen_ >= frame_.start && chosen_ <= frame_.end) {
        const auto [row, column] = CellOfDay(frame_, chosen_.day());
        grid_->item(row - 1, column)->setForeground(kChosenText);
        grid_->setCurrentCell(row - 1, column);
    }
}

void ReservationCalendar::BuildWeek()
{
    const QDate weekEnd = weekStart_.addDays(6);
    const bool midnight = midnight_->isChecked();
    auto rows = LoadReservationRows(context_.db, midnight ? weekStart_.addDays(-1) : weekStart_, weekEnd);
    if (!rows)
        Caution(this, QStringLiteral("予約表を読めませんでした。\n") + rows.error);
    const ReservationWeekCells cells = BuildReservationWeekCells(weekStart_, rows.ValueOr({}), midnight);

    grid_->clear();
    grid_->setColumnCount(2);
    grid_->setRowCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("　"), QStringLiteral("　")});
    FitColumns();
    for (int k = 0; k < 10; ++k) {
        auto* item = new QTableWidgetItem(WithoutLastBreak(cells.text[k]).replace(QStringLiteral("\r\n"),
                                                                                 QStringLiteral("\n")));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid_->setItem(k / 2, k % 2, item);
    }
    const int height = ReservationWeekRowHeightTwips(cells.largestLines) / kTwipsPerPx;
    const int lineHeight = grid_->fontMetrics().lineSpacing();
    // Every row, the step row too, takes the busiest day's height.
    for (int r = 0; r < 5; ++r)
        grid_->setRowHeight(r, std::max(height, lineHeight * (cells.largestLines + 1) + 6));
    const QDate today = QDate::currentDate();
    if (today >= weekStart_ && today <= weekEnd) {
        const int k = static_cast<int>(weekStart_.daysTo(today));
        grid_->item(k / 2, k % 2)->setBackground(kTodayBack);
        grid_->setCurrentCell(k / 2, k % 2);
    }
    if (chosen_ < weekStart_ || chosen_ > weekEnd)
        chosen_ = weekStart_;
    const int k = static_cast<int>(weekStart_.daysTo(chosen_));
    grid_->item(k / 2, k % 2)->setForeground(kChosenText);
    grid_->setCurrentCell(k / 2, k % 2);
}

void ReservationCalendar::FitColumns()
{
    // A narrow grid scrolls sideways to its last column; a wide one (and
    // the week view, whose two columns always fit) scrolls only downwards.
    const bool sideways = !weekView_ && grid_->width() * kTwipsPerPx < 14000;
    grid_->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int available = grid_->viewport()->width();
    if (weekView_) {
        if (grid_->columnCount() == 2) {
            grid_->setColumnWidth(0, available / 2);
            grid_->setColumnWidth(1, available / 2);
        }
        return;
    }
    if (grid_->columnCount() != 7)
        return;
    const MonthColumns columns = MonthColumnLayout(width() * kTwipsPerPx, available * kTwipsPerPx);
    for (int c = 0; c < 7; ++c)
        grid_->setColumnWidth(c, columns.widths.value(c, 1990) / kTwipsPerPx);
}

int ReservationCalendar::NameChars() const
{
    // A grid not laid out yet can be narrower than any name.
    return std::max(0, MonthColumnLayout(width() * kTwipsPerPx, grid_->viewport()->width() * kTwipsPerPx)
                           .reservationNameChars);
}

bool ReservationCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize) {
        FitColumns();
        // The month's names are cut to the width of a column: a grid that
        // has become wider or narrower shows them cut again.
        if (!weekView_ && !rebuilding_ && NameChars() != builtNameChars_) {
            rebuilding_ = true;
            Rebuild();
            rebuilding_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReservationCalendar::StepWeek(int days)
{
    weekStart_ = weekStart_.addDays(days);
    Rebuild();
    // The month picker follows the week into another month. It keeps the
    // day last picked where the new month has it, else the month's last day.
    const QDate shown = month_->date();
    if (weekStart_.month() == shown.month() && weekStart_.year() == shown.year())
        return;
    const QSignalBlocker block(month_);
    month_->setDate(QDate(weekStart_.year(), weekStart_.month(), std::min(shown.day(), weekStart_.daysInMonth())));
}

void ReservationCalendar::StepMonth(int months)
{
    // A month step chooses the new month's first day.
    {
        const QSignalBlocker block(month_);
        month_->setDate(frame_.start.addMonths(months));
    }
    chosen_ = month_->date();  // the picker keeps to its earliest month
    Rebuild();
}

void ReservationCalendar::ShowPrevious()
{
    if (weekView_)
        StepWeek(-7);
    else
        StepMonth(-1);
}

void ReservationCalendar::ShowNext()
{
    if (weekView_)
        StepWeek(7);
    else
        StepMonth(1);
}

void ReservationCalendar::ToggleView()
{
    weekView_ = !weekView_;
    if (weekView_) {
        weekStart_ = WeekStartOf(chosen_, MondayFirst());
    } else {
        const QSignalBlocker block(month_);
        month_->setDate(chosen_);
    }
    Rebuild();
}

std::optional<QDate> ReservationCalendar::DayOfCell(int row, int column) const
{
    if (weekView_) {
        const int k = row * 2 + column;
        if (k < 7)
            return weekStart_.addDays(k);
        return std::nullopt;
    }
    const QTableWidgetItem* item = grid_->item(row, column);
    const int day = item ? DayOfCellText(item->text()) : 0;
    if (day <= 0)
        return std::nullopt;
    return frame_.start.addDays(day - 1);
}

void ReservationCalendar::ClickCell(int row, int column)
{
    if (weekView_ && row == 4) {
        if (column == 0)
            ShowPrevious();
        else
            ShowNext();
        return;
    }
    const auto day = DayOfCell(row, column);
    if (!day)
        return;
    chosen_ = *day;
    OpenEntry(*day);
}

void ReservationCalendar::OpenCurrentEntry()
{
    // The day of the grid's current cell (the chosen day after every build,
    // wherever the arrow keys have moved it since); an empty cell or a week
    // step cell stands for the chosen day.
    const QModelIndex current = grid_->currentIndex();
    std::optional<QDate> day;
    if (current.isValid())
        day = DayOfCell(current.row(), current.column());
    OpenEntry(day.value_or(chosen_));
}

void ReservationCalendar::OpenEntry(const QDate& day)
{
    if (!day.isValid())
        return;
    chosen_ = day;
    ReservationEntryDialog dialog(context_.db, day, CanEdit(), session_, color_, this);
    dialog.SetListPrinter([this](QWidget* parent, const QList<ReservationRow>& rows, const QDate& from,
                                 const QDate& to) { PrintList(parent, rows, from, to); });
    dialog.exec();
    Rebuild();
}

void ReservationCalendar::ShowShiftStatus()
{
    if (!context_.opener)
        return;
    context_.opener->Open(QStringLiteral("frmCalenSplashZ"), DayStatusRequest{chosen_, color_}, this);
    Rebuild();
}

Result<ReservationCalendarPage> ReservationCalendar::MonthPage() const
{
    const MonthFrame frame = MonthFrameFor(month_->date(), MondayFirst());
    const bool midnight = midnight_->isChecked();
    auto rows = LoadReservationRows(context_.db, midnight ? frame.start.addDays(-1) : frame.start, frame.end);
    if (!rows)
        return Result<ReservationCalendarPage>::FailFrom(rows);
    ReservationCalendarPage page = BuildReservationCalendarPage(frame, *rows, midnight);
    page.mondayFirst = MondayFirst();
    page.fontName = session_->PrintFontName;
    page.dateLine = QStringLiteral("DATE : ") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    return Result<ReservationCalendarPage>::Ok(std::move(page));
}

Result<ReservationWeekList> ReservationCalendar::WeekList() const
{
    ReservationWeekList list;
    list.weekStart = weekStart_;
    list.midnightNextDay = midnight_->isChecked();
    list.fontName = session_->PrintFontName;
    list.dateLine = PrintDateLine();
    auto rows = LoadReservationRows(context_.db, weekStart_.addDays(-1), weekStart_.addDays(6));
    if (!rows)
        return Result<ReservationWeekList>::FailFrom(rows);
    list.rows = *rows;
    return Result<ReservationWeekList>::Ok(std::move(list));
}

void ReservationCalendar::PrintShown()
{
    if (!context_.printer || !context_.printers)
        return;
    session_->PrintConfirmed = false;
    PrintDialog dialog(*session_, *context_.printer, *context_.printers, this);
    // The printed period: the week of the list, or the whole month.
    const QDate monthFirst(month_->date().year(), month_->date().month(), 1);
    dialog.ProposePdfName(weekView_ ? PdfFileProposal(QStringLiteral("予約表"), weekStart_, weekStart_.addDays(6))
                                    : PdfFileProposal(QStringLiteral("予約表"), monthFirst,
                                                      monthFirst.addMonths(1).addDays(-1)));
    dialog.exec();
    if (!session_->PrintConfirmed)
        return;
    const auto page = MonthPage();
    const auto week = WeekList();
    if (!page || !week) {
        Caution(this, QStringLiteral("予約表を読めませんでした。\n") + (page ? week.error : page.error));
        return;
    }
    const bool weekView = weekView_;
    if (!RunPrintJob(this, *context_.printer, *context_.printers, QStringLiteral("予約表"),
                     [&](PrintCanvas& canvas) {
                         if (weekView)
                             DrawReservationWeekList(canvas, *week);
                         else
                             DrawReservationCalendar(canvas, *page);
                     }))
        return;
    Rebuild();
}

void ReservationCalendar::PrintList(QWidget* parent, const QList<ReservationRow>& rows, const QDate& from,
                                    const QDate& to)
{
    // Landscape carries all ten columns; portrait the first seven.
    bool landscape = true;
    if (!AskYesNo(parent, QStringLiteral("横書きで印刷します。よろしいですか？　縦書きの場合は「いいえ」を選択してください。"))) {
        if (!AskYesNo(parent, QStringLiteral("縦書きで印刷します。よろしいですか？")))
            return;
        landscape = false;
    }
    if (!context_.printer || !context_.printers)
        return;
    session_->PrintConfirmed = false;
    PrintDialog dialog(*session_, *context_.printer, *context_.printers, parent);
    dialog.ProposePdfName(PdfFileProposal(QStringLiteral("予約表一覧"), from, to));
    dialog.exec();
    if (!session_->PrintConfirmed)
        return;
    ReservationListPrint list;
    list.from = from;
    list.to = to;
    list.fontName = session_->PrintFontName;
    list.dateLine = PrintDateLine();
    list.rows = rows;
    list.landscape = landscape;
    RunPrintJob(parent, *context_.printer, *context_.printers, QStringLiteral("予約表"),
                [&list](PrintCanvas& canvas) { DrawReservationList(canvas, list); });
}

void ReservationCalendar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The narrow-window rule of the month's columns reads the window's width.
    if (grid_)
        FitColumns();
}

void ReservationCalendar::done(int result)
{
    SettingsStore().Write(kWeekViewKey, weekView_ ? OnOff::On : OnOff::Off);
    QDialog::done(result);
}

}  // namespace divez
