#pragma once

// The employee ledger as a user has it in front of them: shown, active, its
// messages answered by script, with the rules every box of the programs
// keeps (full-width digits, cancelled compositions).

#include "scripted_host.h"
#include "staff/employee_ledger.h"
#include "support/fixture.h"
#include "ui/number_typing.h"

#include <QApplication>
#include <QLineEdit>

namespace divez::test {

struct ShownLedger {
    explicit ShownLedger(const TempWorkplace& w, EditRights rights = EditRights::Full()) : screen(w.db(), rights)
    {
        AcceptFullWidthNumbersEverywhere(qApp);
        screen.SetHost(&host);
        screen.show();
        QApplication::setActiveWindow(&screen);
    }
    ~ShownLedger() { screen.hide(); }
    QLineEdit* Box(const QString& name) { return screen.findChild<QLineEdit*>(name); }
    ScriptedHost host;
    EmployeeLedger screen;
};

}  // namespace divez::test
