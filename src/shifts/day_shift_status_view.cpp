/*
 * Shows the shifts of one date as bars on a chart that cannot be edited, with the day's schedule
 * lines below and a heading that names the day. The constructor builds the widgets first and then
 * loads, because loading writes into the chart, list and heading. From then on day_ and duty_
 * decide what is read: a change of day comes through ShowPickedStatusDay, a change of duty through
 * ChooseDutyScope, and both end in LoadStatusDay, which refills everything that depends on them.
 */
#include "shifts/day_shift_status_view.h"

#include "data/storage_failure.h"
#include "ui/messages.h"
#include "workplace/settings.h"
#include "shifts/day_form_controls.h"
#include "shifts/day_shift_store.h"
#include "chart/shift_chart.h"
#include "shifts/shift_rows_model.h"
#include "shifts/shift_rows_store.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The lookup result is dereferenced unchecked, so a layout profile under this name has to exist.
const LayoutProfile& Profile() { return *ProfileFor(u"frmCalenSplashZ"); }

}  // namespace

// An invalid date falls back to today. The duty is taken from settings_, not from the parameter,
// which has already been moved from.
DayShiftStatusView::DayShiftStatusView(const QSqlDatabase& db, ShiftScreenSettings settings, const QDate& date,
                                       const QColor& colour, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , settings_(std::move(settings))
    , day_(date.isValid() ? date : QDate::currentDate())
    , duty_(settings_.duty)
{
    setObjectName(u"frmCalenSplashZ"_s);
    BuildForm(colour);
    Activate();
}

DayShiftStatusView::~DayShiftStatusView() = default;

void DayShiftStatusView::BuildForm(const QColor& colour)
{
    // CustomizeWindowHint turns off the default title bar parts, so the title bar and its close
    // button have to be asked for by name.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A tool window without title text, as the day editor: an empty title
    // would be replaced by the program's name in the title bar, a single
    // blank leaves the bar empty.
    setWindowTitle(u" "_s);
    setFixedSize(TwipsToPx(7380), TwipsToPx(6405));
    if (colour.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, colour);
        setPalette(pal);
        setAutoFillBackground(true);
    }

    auto* duty = new Clickable<QLabel>(this);
    duty->setObjectName(u"lblTantou"_s);
    QFont dutyFont = duty->font();
    dutyFont.setPointSizeF(9);
    dutyFont.setUnderline(true);
    duty->setFont(dutyFont);
    // The label paints its own background through a style sheet, so it needs a colour even when
    // the caller gave none.
    const QColor dutyBack = colour.isValid() ? colour : chart_colours::kCaptionBack;
    duty->setStyleSheet(u"color: #000080; background-color: "_s + dutyBack.name() + u";"_s);
    PlaceTwips(duty, 240, 120, 3975, 255);
    duty->onClick = [this] { ChooseDutyScope(); };
    dutyCaption_ = duty;

    picker_ = NewDayPicker(day_, this);
    PlaceTwips(picker_, 240, 480, 2535, 315);
    auto* previous = FormButton(this, "Command2", u"<"_s, u"前日に移動"_s);
    PlaceTwips(previous, 2880, 480, 255, 315);
    auto* next = FormButton(this, "Command3", u">"_s, u"翌日に移動"_s);
    PlaceTwips(next, 3120, 480, 255, 315);

    heading_ = new QLabel(this);
    heading_->setObjectName(u"Label3"_s);
    QFont bold = heading_->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    heading_->setFont(bold);
    PlaceTwips(heading_, 3600, 555, 3615, 255);

    // Read-only rows for the chart: the model refuses every edit.
    model_ = new ShiftRowsModel(StoredShiftColumns(), this);
    model_->SetEditable(false);
    chart_ = new ShiftChart(Profile(), this);
    chart_->setObjectName(u"Picture1"_s);
    chart_->setBaseHour(settings_.baseHour);
    chart_->setCaptionColour(colour);  // invalid: the chart keeps its own
    chart_->setModel(model_);
    const QRect area = Profile().chartRect;
    PlaceTwips(chart_, area.left(), area.top(), area.width(), area.height());
    rowScroll_ = new QScrollBar(Qt::Vertical, this);
    rowScroll_->setObjectName(u"VScroll2"_s);
    rowScroll_->setRange(Profile().rowScroll.minimum, Profile().rowScroll.maximum);
    rowScroll_->setSingleStep(1);
    rowScroll_->setPageStep(1);
    // Placed from the chart's own rectangle, so the bar follows when the profile moves the chart.
    PlaceTwips(rowScroll_, area.left() + 6600, area.top() + 360, 375, 3975);
    connect(rowScroll_, &QScrollBar::valueChanged, chart_, &ShiftChart::setFirstRow);

    scheduleList_ = new QListWidget(this);
    scheduleList_->setObjectName(u"List2"_s);
    PlaceTwips(scheduleList_, 240, 5280, 6930, 390);
    const int listBgr = SettingsStore().Read(keys::Calender2Color);
    scheduleList_->setStyleSheet(u"QListWidget { background-color: "_s + ColourFromBgr(listBgr).name() + u"; }"_s);

    auto* close = FormButton(this, "cmdClose", u"Close"_s);
    PlaceTwips(close, 3000, 5880, 1455, 375);

    connect(previous, &QPushButton::clicked, this, &DayShiftStatusView::ShowPreviousStatusDay);
    connect(next, &QPushButton::clicked, this, &DayShiftStatusView::ShowNextStatusDay);
    // Connected after the picker was created with day_, so building the form does not trigger a
    // load.
    connect(picker_, &QDateEdit::userDateChanged, this, &DayShiftStatusView::ShowPickedStatusDay);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DayShiftStatusView::SetDutyChooser(DayDutyChooser chooser) { chooseDuty_ = std::move(chooser); }

// The duty caption is refreshed only here; stepping to another day skips this method because the
// duty stays the same.
void DayShiftStatusView::Activate()
{
    LoadStatusDay();
    dutyCaption_->setText(DayViewDutyCaption(duty_));
    dutyCaption_->setVisible(settings_.perDutyMode);
}

void DayShiftStatusView::LoadStatusDay()
{
    ShiftRowQuery q;
    q.date = day_;
    // With every duty in scope the filter stays unset; passing the id 0 would ask for a duty
    // numbered 0.
    if (!duty_.IsAllDuties())
        q.dutyId = duty_.DutyId;
    ShiftRowsSweepLook look;
    QList<ShiftRow> rows = LoadShiftRows(db_, q, &look);
    // Start time, then key: the order the shifts were entered in breaks ties.
    std::stable_sort(rows.begin(), rows.end(), [](const ShiftRow& a, const ShiftRow& b) {
        return a.start != b.start ? a.start < b.start : a.id < b.id;
    });
    model_->SetRows(rows);

    QStringList active;
    for (const StaffName& s : LoadActiveStaff(db_))
        active << s.name;
    chart_->setActiveNames(active);
    // No bar is marked as current, since this view has no row to edit.
    chart_->setCurrentRow(-1);

    const QStringList lines = DayScheduleLines(db_, day_);
    scheduleList_->clear();
    scheduleList_->addItems(lines);
    scheduleList_->setVisible(!lines.isEmpty());

    // The empty separator puts a holiday's name directly after the weekday. A plain 10 May that
    // falls on a Friday gives "5 / 10 (金）", and the heading becomes "5 / 10 (金）のシフト状況".
    const DayViewCaption caption = DayViewCaptionFor(day_, QString());
    // A day that could not be read is no day without shifts: said on the
    // heading and once in a message.
    const bool unread = !look.failure.isEmpty();
    heading_->setText(caption.text + (unread ? u"のシフト状況（読み込めませんでした）"_s : u"のシフト状況"_s));
    // The style sheet is left empty unless the heading is red; HeadingRed relies on that.
    heading_->setStyleSheet(caption.red || unread ? u"color: #c00000;"_s : QString());
    if (unread)
        CautionWhenShown(this, u"この日のシフトを読み込めませんでした。\n"_s + ShownFailure(look.failure));
}

int DayShiftStatusView::ChartScroll() const { return rowScroll_->value(); }

void DayShiftStatusView::SetChartScroll(int value)
{
    // Out-of-range values stop at the nearest end. A changed value also moves the chart, through
    // the valueChanged connection.
    rowScroll_->setValue(qBound(rowScroll_->minimum(), value, rowScroll_->maximum()));
}

void DayShiftStatusView::ShowPreviousStatusDay() { ShowPickedStatusDay(day_.addDays(-1)); }
void DayShiftStatusView::ShowNextStatusDay() { ShowPickedStatusDay(day_.addDays(1)); }

// Shared by the picker and both step buttons. An invalid date leaves the shown day alone, while
// picking the day already shown reads it again.
void DayShiftStatusView::ShowPickedStatusDay(const QDate& day)
{
    if (!day.isValid())
        return;
    day_ = day;
    if (picker_->date() != day) {
        // setDate would emit userDateChanged, which leads back into this method and would load the
        // day a second time. When the user picked the date, the picker already holds it and this
        // block is skipped.
        const QSignalBlocker block(picker_);
        picker_->setDate(day);
    }
    LoadStatusDay();  // the chart keeps its scroll position
}

void DayShiftStatusView::ChooseDutyScope()
{
    if (!settings_.perDutyMode || !chooseDuty_)
        return;
    // No duty is preset in the chooser. Its answer replaces the scope as it is, so ending without
    // a choice (duty 0) widens the view to every duty.
    duty_ = chooseDuty_(this, std::nullopt);
    Activate();
}

QString DayShiftStatusView::Heading() const { return heading_->text(); }
// Any other style put on the heading would also be reported as red.
bool DayShiftStatusView::HeadingRed() const { return !heading_->styleSheet().isEmpty(); }
QString DayShiftStatusView::DutyCaption() const { return dutyCaption_->text(); }
// isHidden tells whether the label itself was hidden, so the answer holds even before the window
// is on screen, when isVisible would be false.
bool DayShiftStatusView::DutyCaptionShown() const { return !dutyCaption_->isHidden(); }

QStringList DayShiftStatusView::ScheduleLines() const { return ListTexts(scheduleList_); }

}  // namespace divez
