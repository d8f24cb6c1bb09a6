/*
 * Registers factories that build the attendance dialogs when a screen is asked for by its form
 * name. Each takes what it needs from the screen context and may return null when something
 * required is absent.
 */
#include "attendance/attendance_screens.h"

#include "attendance/attendance_book.h"
#include "attendance/attendance_bulk_delete.h"
#include "attendance/work_record_table.h"
#include "chart/layout_profile.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterAttendanceScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmInput"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The book takes the session by reference, so without one there is nothing to build it on.
        if (!c.session)
            return nullptr;
        auto* book = new AttendanceBook(c.db, *c.session, c.rights, c.opener, c.parent);
        book->SetPrinter(c.printer, c.printers);
        return book;
    });
    table.Add(QStringLiteral("frmInputB"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // The dialog reads the period only during construction, so a temporary default one will do
        // when there is no session.
        return new AttendanceBulkDelete(c.db, c.session ? c.session->Period : SharedPeriod{}, c.rights, c.parent);
    });
    // The work-record table in its three widths; the form's profile says which.
    table.Add(QStringList{QStringLiteral("frmShiftA1"), QStringLiteral("frmShiftA2"), QStringLiteral("frmShiftA3")},
              [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
                  // A profile given in the context wins over the one looked up by form name.
                  const LayoutProfile* profile = c.profile ? c.profile : ProfileFor(c.form);
                  if (!c.session || !profile)
                      return nullptr;
                  auto* screen = new WorkRecordTable(c.db, *c.session, *profile, c.opener, c.parent);
                  screen->SetPrinter(c.printer, c.printers);
                  return screen;
              });
}

}  // namespace divez
