/*
 * Shows the schedule book as a month grid or a two-column week and rereads its entries at each
 * build. The constructor only restores settings and lays out widgets; the first build waits for
 * the show event, when the grid has its real size. Navigation changes month_, weekFirst_ or
 * selected_, then rebuilds through Source, which reads the storage, and the cell builders, which
 * turn the result into texts. Clicks run the other way: the cell's text and position give a date,
 * which opens the entry dialog, and closing that dialog rebuilds. A failed read is kept in
 * readFailure_, which the builds report and printing checks before it puts anything on paper.
 */
#include "calendars/schedule_book_calendar.h"

#include "calendars/month_frame.h"
#include "calendars/schedule_entry_dialog.h"
#include "calendars/schedule_print.h"
#include "data/storage_failure.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>
#include <utility>

namespace divez {

namespace {

// Positions and sizes here are written in twips and go through Px, while Qt's width() and height()
// are pixels; mixing the two is off by a factor of 15.
constexpr int kTwipsPerPixel = 15;
constexpr int kResetColour = 15527156;  // &HECECF4&

// Stored colours keep red in the lowest byte, the reverse of QRgb. kResetColour, hex ECECF4, gives
// red F4, green EC and blue EC.
QColor FromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// Rounds to the nearest pixel instead of truncating: 400 twips are 26.67 and give 27.
int Px(int twips) { return int(std::lround(twips / double(kTwipsPerPixel))); }

// Turns CRLF into the single line feed the grid draws and drops one final break, which would
// otherwise add an empty last line. Further trailing breaks stay.
QString Shown(const QString& cell)
{
    QString text = cell;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The rectangle is in twips and each edge is rounded on its own. The parent owns the button.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height()));
    // Push buttons in a QDialog are auto-default, so without this Enter in the month picker could
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Members are set from the settings before any widget reads them. Nothing here loads calendar
// entries, and built_ stays false, so signals and size changes during construction cannot start a
// build.
ScheduleBookCalendar::ScheduleBookCalendar(const ScreenContext& context, const QDate& shownDate, bool selectDate,
                                           bool editable, QWidget* parent)
    : QDialog(parent), context_(context), editable_(editable)
{
    setObjectName(QStringLiteral("frmCalendarB"));
    setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    SettingsStore settings;
    colour_ = settings.Read(keys::Calender2Color);
    showWeekly_ = settings.Read(keys::CalenCheck1) == CheckBox::Ticked;
    view_ = settings.Read(keys::mnuCheckWeekB) == OnOff::On ? View::Week : View::Month;
    const QDate today = QDate::currentDate();
    const QDate shown = shownDate.isValid() ? shownDate : today;
    // month_ is kept on the first of its month: day arithmetic in BuildMonth and DateOfCell counts
    // from it, and the picker's handler compares against it.
    month_ = QDate(shown.year(), shown.month(), 1);
    // The marked day can lie outside the shown month: with selectDate off, a shownDate in another
    // month opens that month while today stays selected.
    selected_ = selectDate && shownDate.isValid() ? shownDate : today;
    weekFirst_ = FirstDayOfWeek(selected_, context_.session && context_.session->WeekStartsMonday);

    // Entries once written by an older grid may hold a lone NUL character.
    if (editable_)
        ClearNulTexts(context_.db).Ignore();

    // Tall enough for the header and five weeks of 1800 twips (or six of
    // 1500) without scrolling.
    resize(Px(15500), Px(11400));
    auto* label = new QLabel(QStringLiteral("年/月(&D)"), this);
    label->setObjectName(QStringLiteral("Label2"));
    label->setGeometry(Px(360), Px(195), Px(855), Px(255));
    monthPicker_ = new QDateEdit(month_, this);
    monthPicker_->setObjectName(QStringLiteral("DTPicker1"));
    monthPicker_->setDisplayFormat(QStringLiteral("yyyy年 M月"));
    monthPicker_->setCalendarPopup(true);
    monthPicker_->setGeometry(Px(1440), Px(120), Px(2535), Px(315));
    label->setBuddy(monthPicker_);
    back_ = Button(this, "Command1", QStringLiteral("<"), {3960, 120, 255, 315});
    forward_ = Button(this, "Command2", QStringLiteral(">"), {4200, 120, 255, 315});
    auto* add = Button(this, "Command10", QStringLiteral("予定の追加(&E)"), {4680, 120, 1575, 375});
    auto* status = Button(this, "Command8", QStringLiteral("シフト状況(&S)"), {6240, 120, 1575, 375});
    auto* toggle = Button(this, "Command7", QStringLiteral("表示切替(&W)"), {7800, 120, 1575, 375});
    auto* print = Button(this, "Command3", QStringLiteral("印刷(&P)"), {9360, 120, 1575, 375});
    auto* colour = Button(this, "Command5", QStringLiteral("Color"), {10920, 120, 615, 375});
    colour->setToolTip(QStringLiteral("フォーム背景色の変更"));
    auto* reset = Button(this, "Command6", QStringLiteral("<"), {11520, 120, 255, 375});
    reset->setToolTip(QStringLiteral("規定値に戻す"));
    nextDay_ = new QCheckBox(QStringLiteral("日付を既定値で表示(&Q)"), this);
    nextDay_->setObjectName(QStringLiteral("Check5"));
    nextDay_->setToolTip(QStringLiteral("日付を基準時刻（　既定値午前０時　）で表示します"));
    nextDay_->setGeometry(Px(12360), Px(240), Px(2415), Px(255));
    nextDay_->setChecked(settings.Read(keys::CalenCheck5) == CheckBox::Ticked);
    // A business day that starts at midnight has no after-midnight entries.
    if (!context_.session || !AllowsMidnightDateDisplay(context_.session->AxisChoice)) {
        // Unticked as well as hidden, because Source reads the box's state whether or not it is
        // visible.
        nextDay_->setChecked(false);
        nextDay_->hide();
    }
    close_ = new QPushButton(QStringLiteral("Close"), this);
    auto* close = close_;
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    // The window's cancel button answers Esc; shown in the top band it would
    // lie over Check5, so it stays out of sight as the panel keeps it.
    close->hide();
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Picture1"));
    panel_->setAutoFillBackground(true);
    grid_ = new QTableWidget(panel_);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A selection highlight would cover the background of today and the text colour of the marked
    // day. The current cell still moves and is what the add button reads.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    close->resize(Px(1455), Px(375));

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(back_, &QPushButton::clicked, this, &ScheduleBookCalendar::StepBack);
    connect(forward_, &QPushButton::clicked, this, &ScheduleBookCalendar::StepForward);
    connect(toggle, &QPushButton::clicked, this, &ScheduleBookCalendar::SwitchView);
    // clicked comes from the user alone, so the setChecked calls above never trigger a rebuild.
    connect(nextDay_, &QCheckBox::clicked, this, [this] { Rebuild(); });
    // Ignores changes before the first build and a date equal to month_, which is what the
    // calendar itself puts into the picker.
    connect(monthPicker_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!built_ || d == month_)
            return;
        PickMonth(d);
    });
    connect(colour, &QPushButton::clicked, this, &ScheduleBookCalendar::ChooseColour);
    connect(reset, &QPushButton::clicked, this, &ScheduleBookCalendar::ResetColour);
    // Takes the day of the grid's current cell. An empty or navigation cell has no date, and then
    // the marked day is used.
    connect(add, &QPushButton::clicked, this, [this] {
        const QDate day = DateOfCell(grid_->currentRow(), grid_->currentColumn());
        OpenEntryDialog(day.isValid() ? day : selected_);
    });
    connect(status, &QPushButton::clicked, this, [this] {
        if (context_.opener)
            context_.opener->Open(QStringLiteral("frmCalenSplashZ"), DayStatusRequest{selected_, FromBgr(colour_)},
                                  this);
        Rebuild();
    });
    connect(print, &QPushButton::clicked, this, &ScheduleBookCalendar::PrintShown);
    connect(grid_, &QTableWidget::cellClicked, this, &ScheduleBookCalendar::ClickCell);
    // Needs panel_ and grid_, so it comes after both are created.
    ApplyColour(colour_);
    setWindowTitle(view_ == View::Week ? QStringLiteral("今週の予定表") : QStringLiteral("今月の予定表"));
}

// A position outside the grid, such as -1 when there is no current cell, has no item and gives an
// empty text, so callers may pass it unchecked.
QString ScheduleBookCalendar::CellText(int row, int column) const
{
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

// Gathers what the cell builders and the print need for the days from..to, both included. Although
// const, it resets and refills readFailure_, so that member describes the latest call only.
CalendarSource ScheduleBookCalendar::Source(const QDate& from, const QDate& to) const
{
    CalendarSource source;
    source.showWeekly = showWeekly_;
    source.nextDayForMarked = nextDay_->isChecked();
    source.weekStartsMonday = context_.session && context_.session->WeekStartsMonday;
    source.today = QDate::currentDate();
    source.selected = selected_;
    // A failed read shows the days without entries, and says so; the
    // calendar stays usable.
    readFailure_.clear();
    // Reads one day more at the front, because with nextDayForMarked an entry of the day before
    // can appear on the first day shown.
    const auto dated = LoadBookEntriesOfPeriod(context_.db, from.addDays(-1), to);
    if (dated)
        source.dated = dated.value;
    else
        readFailure_ = dated.error;
    // Weekly entries are read only when they are shown. If both reads fail, the error of the dated
    // entries is the one kept.
    if (showWeekly_) {
        const auto weekly = LoadWeeklyEntries(context_.db);
        if (weekly)
            source.weekly = weekly.value;
        else if (readFailure_.isEmpty())
            readFailure_ = weekly.error;
    }
    return source;
}

int ScheduleBookCalendar::GridWidthTwips() const { return grid_->width() * kTwipsPerPixel; }

// built_ is set first: from here on the picker's handler and resizeEvent act on the grid.
void ScheduleBookCalendar::Rebuild()
{
    built_ = true;
    if (view_ == View::Week)
        BuildWeek();
    else
        BuildMonth();
}

// Called at the end of both builds, after Source has set readFailure_.
void ScheduleBookCalendar::TellUnread()
{
    // Days shown empty because the book could not be read are no days
    // without entries: said at every build that could not read them, but
    // for the one right after a refused print, which said it already.
    if (readFailure_.isEmpty() || std::exchange(toldReadFailure_, false)) {
        // Reached with a good read too, where the exchange was skipped. Clearing the flag here
        // keeps a refused print followed by a good read from silencing a later, new failure.
        toldReadFailure_ = false;
        return;
    }
    CautionWhenShown(this, QStringLiteral("予定を読み込めませんでした。予定のない日として表示されている日にも予定がある"
                                          "かもしれません。\n") +
                               ShownFailure(readFailure_));
}

// Lays the month out in rows of seven. Cell texts are composed for the present width, so the line
// length is worked out before the cells are built.
void ScheduleBookCalendar::BuildMonth()
{
    const QDate last = month_.addMonths(1).addDays(-1);
    const int chars = CellLineCharsFor(width() * kTwipsPerPixel, GridWidthTwips());
    monthCells_ = BuildScheduleMonthCells(month_, Source(month_, last), chars);
    grid_->setUpdatesEnabled(false);
    // Removes the header texts along with the items, so the labels have to be set again below.
    grid_->clear();
    grid_->setColumnCount(7);
    grid_->setRowCount(monthCells_.rows);
    grid_->setHorizontalHeaderLabels(monthCells_.headers);
    grid_->horizontalHeader()->show();
    for (int r = 0; r < monthCells_.rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            // The built cells count from 1: row 0, column 0 is cell 1, and row 2, column 3 is cell
            // 18.
            auto* item = new QTableWidgetItem(Shown(monthCells_.cells[size_t(r * 7 + c + 1)]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid_->setItem(r, c, item);
        }
        grid_->setRowHeight(r, Px(monthCells_.rowHeightTwips));
    }
    auto mark = [&](const QDate& day, bool today) {
        if (day < month_ || day > last)
            return;
        // firstColumn is the number of cells before the 1st. With firstColumn 3, day 1 is cell 4
        // (row 0, column 3) and day 12 is cell 15 (row 2, column 0).
        const int n = monthCells_.firstColumn + day.day();
        QTableWidgetItem* item = grid_->item((n - 1) / 7, (n - 1) % 7);
        if (!item)
            return;
        if (today)
            item->setBackground(QColor(0xFF, 0xE8, 0xE8));
        else
            item->setForeground(QColor(0xFF, 0x80, 0x80));
        grid_->setCurrentCell((n - 1) / 7, (n - 1) % 7);
    };
    mark(QDate::currentDate(), true);
    // Marked after today, so when both are in this month the current cell ends on the selected
    // day. If they are the same day, it gets both the background and the text colour.
    mark(selected_, false);
    SizeColumns();
    // Marking the selected day may have scrolled a narrow grid sideways; the
    // month always opens at its first column.
    grid_->horizontalScrollBar()->setValue(0);
    grid_->setUpdatesEnabled(true);
    {
        // After the 15th is picked, selected_ keeps the 15th while the picker returns to the 1st.
        // The block keeps that correction from reaching the picker's handler.
        const QSignalBlocker block(monthPicker_);
        monthPicker_->setDate(month_);
    }
    back_->setToolTip(QStringLiteral("前月へ移動"));
    forward_->setToolTip(QStringLiteral("翌月へ移動"));
    TellUnread();
}

void ScheduleBookCalendar::BuildWeek()
{
    // StepWeek moves only weekFirst_, so the old marked day may now be outside the week. Pulling
    // it in before Source is called gives the builder the right day and keeps the cell index below
    // within 0 to 6.
    if (selected_ < weekFirst_ || selected_ > weekFirst_.addDays(6))
        selected_ = weekFirst_;
    const ScheduleWeekCells w = BuildScheduleWeekCells(weekFirst_, Source(weekFirst_, weekFirst_.addDays(6)));
    grid_->setUpdatesEnabled(false);
    grid_->clear();
    grid_->setColumnCount(2);
    grid_->setRowCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("　"), QStringLiteral("　")});
    // Ten cells fill the five rows from left to right: cell 5 goes to row 2, column 1. The seven
    // days take cells 0 to 6, and the remaining three can hold the links to the neighbouring
    // weeks.
    for (int k = 0; k < 10; ++k) {
        auto* item = new QTableWidgetItem(Shown(w.cells[size_t(k)]));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid_->setItem(k / 2, k % 2, item);
    }
    for (int r = 0; r < 5; ++r)
        grid_->setRowHeight(r, Px(w.rowHeightTwips));
    const qint64 today = weekFirst_.daysTo(QDate::currentDate());
    if (today >= 0 && today < 7)
        grid_->item(int(today / 2), int(today % 2))->setBackground(QColor(0xFF, 0xE8, 0xE8));
    const qint64 k = weekFirst_.daysTo(selected_);
    // No range or null check is needed, since the selected day was brought into the week and every
    // cell has just been given an item. Four days after weekFirst_ is row 2, column 0.
    grid_->item(int(k / 2), int(k % 2))->setForeground(QColor(0xFF, 0x80, 0x80));
    grid_->setCurrentCell(int(k / 2), int(k % 2));
    SizeColumns();
    grid_->horizontalScrollBar()->setValue(0);
    grid_->setUpdatesEnabled(true);
    back_->setToolTip(QStringLiteral("前週へ移動"));
    forward_->setToolTip(QStringLiteral("翌週へ移動"));
    TellUnread();
}

// Depends only on the view and the present sizes, so it serves both the builds and resizing.
void ScheduleBookCalendar::SizeColumns()
{
    const int g = GridWidthTwips();
    if (view_ == View::Week) {
        for (int c = 0; c < 2; ++c)
            grid_->setColumnWidth(c, Px(int(std::nearbyint(g / 2.0))));
    } else {
        const MonthColumns columns = MonthColumnLayout(width() * kTwipsPerPixel, g);
        for (int c = 0; c < 7; ++c)
            grid_->setColumnWidth(c, Px(columns.widths[c]));
    }
    grid_->horizontalHeader()->setFixedHeight(Px(400));
    // At the constructor's size the window is 1033 pixels wide and the grid 935, or 14025 twips,
    // just enough for a month without a horizontal bar. A narrower month grid scrolls; the week's
    // two columns share the width and never need to.
    const bool verticalOnly = view_ == View::Week || g >= 14000;
    grid_->setHorizontalScrollBarPolicy(verticalOnly ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// BuildWeek runs first and may move selected_ to the new week's first day. From 29 April 2024, a
// step of 7 leads to 6 May and month_ becomes 1 May.
void ScheduleBookCalendar::StepWeek(int days)
{
    weekFirst_ = weekFirst_.addDays(days);
    BuildWeek();
    // The month picker follows to the first of the week's month, so a switch
    // back to the month view shows the month the week begins in.
    if (weekFirst_.month() != month_.month() || weekFirst_.year() != month_.year()) {
        month_ = QDate(weekFirst_.year(), weekFirst_.month(), 1);
        const QSignalBlocker block(monthPicker_);
        monthPicker_->setDate(month_);
    }
}

void ScheduleBookCalendar::StepBack()
{
    if (view_ == View::Week) {
        StepWeek(-7);
        return;
    }
    month_ = month_.addMonths(-1);
    // Month steps drop the old marked day and mark the 1st, so the selection stays within the
    // shown month. The same holds in StepForward.
    selected_ = month_;
    BuildMonth();
}

void ScheduleBookCalendar::StepForward()
{
    if (view_ == View::Week) {
        StepWeek(7);
        return;
    }
    month_ = month_.addMonths(1);
    selected_ = month_;
    BuildMonth();
}

// Updates month_ and weekFirst_ together, so the date is right in whichever view is showing and
// Rebuild can simply follow view_.
void ScheduleBookCalendar::PickMonth(const QDate& date)
{
    if (!date.isValid())
        return;
    selected_ = date;
    month_ = QDate(date.year(), date.month(), 1);
    weekFirst_ = FirstDayOfWeek(selected_, context_.session && context_.session->WeekStartsMonday);
    Rebuild();
}

// Both directions start from selected_, not from the period shown before, so the marked day is
// visible after the switch.
void ScheduleBookCalendar::SwitchView()
{
    if (view_ == View::Week) {
        view_ = View::Month;
        month_ = QDate(selected_.year(), selected_.month(), 1);
        setWindowTitle(QStringLiteral("今月の予定表"));
        BuildMonth();
    } else {
        view_ = View::Week;
        weekFirst_ = FirstDayOfWeek(selected_, context_.session && context_.session->WeekStartsMonday);
        setWindowTitle(QStringLiteral("今週の予定表"));
        BuildWeek();
    }
}

// The inverse of the two layouts. It relies on the cell's text as well as its position, so it must
// be called with the grid as last built for the current view.
QDate ScheduleBookCalendar::DateOfCell(int row, int column) const
{
    const QString text = CellText(row, column);
    if (row < 0 || column < 0 || text.isEmpty())
        return {};
    if (view_ == View::Week) {
        // These prefixes, leading spaces included, must match the texts of the week builder's
        // navigation cells; otherwise such a cell would count as a day past the week.
        if (text.startsWith(QStringLiteral("  前週")) || text.startsWith(QStringLiteral("  翌週")))
            return {};
        return weekFirst_.addDays(2 * row + column);
    }
    // A month cell names its day in its third and fourth characters.
    const int day = DayOfCellText(text);
    // Cells without a usable day number end here, as would a 31 in a 30-day month, so the result
    // stays inside month_.
    if (day < 1 || day > month_.daysInMonth())
        return {};
    return month_.addDays(day - 1);
}

void ScheduleBookCalendar::ClickCell(int row, int column)
{
    const QString text = CellText(row, column);
    if (text.isEmpty())
        return;
    // The navigation cells are tested before the date, because DateOfCell returns the same invalid
    // date for both and cannot tell the direction.
    if (view_ == View::Week && text.startsWith(QStringLiteral("  翌週"))) {
        StepWeek(7);
        return;
    }
    if (view_ == View::Week && text.startsWith(QStringLiteral("  前週"))) {
        StepWeek(-7);
        return;
    }
    const QDate day = DateOfCell(row, column);
    if (day.isValid())
        OpenEntryDialog(day);
}

// exec blocks until the dialog is closed. The rebuild follows however it was closed, because the
// entries or the choice to show weekly ones may have changed.
void ScheduleBookCalendar::OpenEntryDialog(const QDate& day)
{
    if (!day.isValid())
        return;
    selected_ = day;
    ScheduleEntryDialog dialog(context_, day, day, editable_, showWeekly_, this);
    dialog.exec();
    showWeekly_ = dialog.ShowWeeklyInCalendar();
    Rebuild();
}

// Changes the screen and colour_ only; saving is left to the callers, so the constructor can use
// it without writing the setting back.
void ScheduleBookCalendar::ApplyColour(int bgr)
{
    colour_ = bgr;
    QPalette p = panel_->palette();
    p.setColor(QPalette::Window, FromBgr(bgr));
    panel_->setPalette(p);
    grid_->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; }")
                                                 .arg(FromBgr(bgr).name()));
}

void ScheduleBookCalendar::ChooseColour()
{
    const QColor chosen = QColorDialog::getColor(QColor(0, 0, 0xFF), this, QStringLiteral("色の設定"));
    // Cancelling the colour dialog returns an invalid colour, and nothing changes.
    if (!chosen.isValid())
        return;
    // Packs in the order FromBgr unpacks: pure blue becomes 255 shifted by 16, or 16711680.
    const int bgr = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    ApplyColour(bgr);
    SettingsStore settings;
    // The colour is already applied, so a failed save costs only its return at the next opening.
    if (!settings.Write(keys::Calender2Color, bgr))
        Caution(this, QStringLiteral("色の設定を保存できませんでした。"));
}

void ScheduleBookCalendar::ResetColour()
{
    ApplyColour(kResetColour);
    SettingsStore settings;
    if (!settings.Write(keys::Calender2Color, kResetColour))
        Caution(this, QStringLiteral("色の設定を保存できませんでした。"));
}

// Reads the entries again instead of printing the grid's texts, so the paper shows the storage as
// it is now.
void ScheduleBookCalendar::PrintShown()
{
    // A print of entries that could not be read would look like empty days
    // on paper: nothing is printed.
    const auto unread = [this] {
        if (readFailure_.isEmpty())
            return false;
        Caution(this, QStringLiteral("予定を読み込めませんでした。印刷しません。\n") + ShownFailure(readFailure_));
        return true;
    };
    if (view_ == View::Week) {
        const CalendarSource source = Source(weekFirst_, weekFirst_.addDays(6));
        if (!unread())
            RunWeekListPrint(context_, weekFirst_, source, this);
    } else {
        MonthPrintInput input;
        input.month = month_;
        input.source = Source(month_, month_.addMonths(1).addDays(-1));
        // The month print gets the weekly entries even when the grid does not show them, so they
        // are read here regardless of showWeekly_. An earlier error is kept over a new one.
        const auto weekly = LoadWeeklyEntries(context_.db);
        if (weekly)
            input.source.weekly = weekly.value;
        else if (readFailure_.isEmpty())
            readFailure_ = weekly.error;
        if (!unread())
            RunMonthCalendarPrint(context_, input, this);
    }
    // Set before Rebuild so that its TellUnread does not repeat the message just given. If only
    // the weekly read failed and the grid does not show those entries, the rebuild reads well and
    // clears the flag.
    toldReadFailure_ = !readFailure_.isEmpty();
    Rebuild();
}

// Qt delivers the pending resize before the show event, so the grid already has its final width
// when the first build measures it. Showing the window again does not reread.
void ScheduleBookCalendar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!built_)
        Rebuild();
}

// Cannot arrive before the widgets exist: the constructor's resize is held back until the window
// is shown.
void ScheduleBookCalendar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    panel_->setGeometry(0, Px(600), w, std::max(0, h - Px(1185)));
    // Relative to panel_, not to the window. The lower limits keep the grid at 133 by 100 pixels
    // or more however small the window gets.
    grid_->setGeometry(Px(360), Px(240), std::max(Px(2000), w - Px(1475)), std::max(Px(1500), h - Px(1740)));
    // Only the columns follow a resize. Month texts keep the line length of the last build until
    // the next one.
    if (built_)
        SizeColumns();
}

// Accepting, rejecting, Esc and the window's close button all end here, so the view and the weekly
// choice are saved on each of these ways out. A failed save is reported but does not keep the
// window open.
void ScheduleBookCalendar::done(int result)
{
    SettingsStore settings;
    const bool saved = settings.Write(keys::mnuCheckWeekB, view_ == View::Week ? OnOff::On : OnOff::Off) &&
                       settings.Write(keys::CalenCheck1, showWeekly_ ? CheckBox::Ticked : CheckBox::Clear);
    if (!saved)
        Caution(this, QStringLiteral("予定表の表示設定を保存できませんでした。"));
    QDialog::done(result);
}

}  // namespace divez
