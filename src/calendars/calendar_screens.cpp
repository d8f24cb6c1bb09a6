#include "calendars/calendar_screens.h"

#include "calendars/hours_summary_dialog.h"
#include "calendars/reservation_calendar.h"
#include "calendars/shift_calendar.h"
#include "calendars/weekday_shift_table.h"
#include "ui/screen_requests.h"

namespace divez {

void RegisterCalendarScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmCalendarD2"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<WeekdayTableRequest>();
        return new WeekdayShiftTable(c, request ? *request : WeekdayTableRequest{}, c.parent);
    });
    table.Add(QStringLiteral("frmCalendarA"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        return new ShiftCalendar(c, request ? *request : DayScheduleRequest{}, c.parent);
    });
    table.Add(QStringLiteral("DialogSyuukei"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<HoursSummaryRequest>();
        return new HoursSummaryDialog(c, request ? *request : HoursSummaryRequest{}, c.parent);
    });
    table.Add(QStringLiteral("frmCalendarC"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        return new ReservationCalendar(c, request ? *request : DayScheduleRequest{}, c.parent);
    });
}

}  // namespace divez
