// The ledger's import and export links hand over to their screens through
// the opener, with the ledger's rights and (export) its search presets.
#include "staff/employee_ledger.h"
#include "staff/staff_screens.h"
#include "support/fixture.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QAction>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One hand-over as the opener got it, copied into the list so that the test can look at it after
// trigger() has returned.
struct Opened {
    QString form;
    ScreenRequest request;
};

TEST(LedgerHandOffs, ImportAndExportOpenTheirScreens)
{
    test::TempWorkplace wp(true);
    ScreenTable table;
    RegisterStaffScreens(table);
    QList<Opened> opened;
    // Records and returns 0 without opening anything, so trigger() does not block. It writes to
    // opened by reference, which is why the list is declared first and outlives the opener.
    FunctionOpener opener([&](const QString& form, const ScreenRequest& request, QWidget*) {
        opened << Opened{form, request};
        return 0;
    });
    ScreenContext context;
    context.form = u"frmTekiyo"_s;
    context.db = wp.db();
    context.rights = EditRights::Full();
    context.opener = &opener;
    // Building the ledger through the table's factory also checks that RegisterStaffScreens
    // entered it under this form name.
    const ScreenFactory* factory = table.Find(u"frmTekiyo"_s);
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<QDialog> ledger((*factory)(context, {}));
    ASSERT_NE(ledger, nullptr);

    auto* import = ledger->findChild<QAction*>(u"mnuInput"_s);
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, u"DialogInport"_s);
    const auto* request = opened[0].request.As<ImportRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->kind, ImportRequest::Kind::Employees);

    auto* exporting = ledger->findChild<QAction*>(u"mnuExp"_s);
    ASSERT_NE(exporting, nullptr);
    exporting->trigger();
    // The list is not cleared between the two triggers, so the export is the second entry, and a
    // surplus hand-over would show in the count.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].form, u"DialogExportE"_s);
    EXPECT_NE(opened[1].request.As<EmployeeExportRequest>(), nullptr);
}

}  // namespace
}  // namespace divez
