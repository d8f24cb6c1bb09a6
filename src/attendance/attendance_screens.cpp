#include "attendance/attendance_screens.h"

#include "attendance/attendance_book.h"
#include "attendance/attendance_bulk_delete.h"
#include "ui/screen_table.h"

namespace divez {

void RegisterAttendanceScreens(ScreenTable& table)
{
    table.Add(QStringLiteral("frmInput"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        if (!c.session)
            return nullptr;
        auto* book = new AttendanceBook(c.db, *c.session, c.rights, c.opener, c.parent);
        book->SetPrinter(c.printer, c.printers);
        return book;
    });
    table.Add(QStringLiteral("frmInputB"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new AttendanceBulkDelete(c.db, c.session ? c.session->Period : SharedPeriod{}, c.rights, c.parent);
    });
}

}  // namespace divez
