/*
 * Fills the screen table with one factory per calendar screen, keyed by form name; registering
 * builds no dialog. A factory takes the context and the request, falls back to defaults when the
 * request is not of the type it reads, and returns a new dialog constructed with the context's
 * parent.
 */
#include "calendars/calendar_screens.h"

#include "calendars/hours_summary_dialog.h"
#include "calendars/reservation_calendar.h"
#include "calendars/schedule_book_calendar.h"
#include "calendars/schedule_entry_dialog.h"
#include "calendars/shift_calendar.h"
#include "calendars/weekday_shift_table.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"

namespace divez {

namespace {

// The schedule book is editable with the session's rights, or, while the
// administrator is logged out, when the logout options keep it editable. A
// screen that asked read-only keeps it read-only.
bool ScheduleBookEditable(const ScreenContext& c, const ScreenRequest& r)
{
    // Comes first so that a request can only narrow the rights: a read-only request wins even over
    // the logout option below. A request without rights of its own leaves the decision to the
    // context.
    if (r.Rights() && !r.Rights()->CanEdit())
        return false;
    return c.rights.CanEdit() || (c.session && c.session->Logout.ScheduleBookStaysEditable());
}

}  // namespace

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
    table.Add(QStringLiteral("frmCalendarB"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        QDate shown = request ? request->date : QDate();
        // A missing or invalid request date falls back to the session's panel date; without a
        // session the date stays invalid and is passed on so. The book is told separately whether
        // a request came.
        if (!shown.isValid() && c.session)
            shown = c.session->TodayPanelDate;
        auto* book = new ScheduleBookCalendar(c, shown, request != nullptr, ScheduleBookEditable(c, r), c.parent);
        // The main window's state and, when that is normal, its size, as the
        // reservation book takes them.
        TakeMainWindowGeometry(book, c.session);
        return book;
    });
    table.Add(QStringLiteral("DialogCalender1"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        // Here the fallback is the current date, not the session's panel date.
        const QDate day = request && request->date.isValid() ? request->date : QDate::currentDate();
        // Read when the dialog is built, so a changed tick applies from the next one.
        SettingsStore settings;
        return new ScheduleEntryDialog(c, day, day, ScheduleBookEditable(c, r),
                                       settings.Read(keys::CalenCheck1) == CheckBox::Ticked, c.parent);
    });
    table.Add(QStringLiteral("frmCalendarC"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        return new ReservationCalendar(c, request ? *request : DayScheduleRequest{}, c.parent);
    });
}

}  // namespace divez
