#pragma once

#include "shell/setup_store.h"

// The setup wizard (frmWiz): after a new workplace file has been made, it
// lists the first registrations in their order with how much each holds so
// far, opens a step's screen on a click, marks the steps visited and says
// when the basic setup is done. It writes nothing itself.
//
// The screens open through the opener it is given (the main window's
// OpenForm), so each gets the editing rights of the current login: the
// wizard never hands out more rights than the main window would. While the
// window is locked it says so, and the screens open read-only.

#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QLabel;

namespace divez {

class ClickLabel;


// The texts of the wizard's lines.
QString SetupCountLine(const QString& lead, int count);  // lead + count + " 件"
QString SetupEmployeeHint();      // the employee line's addition below two employees
QString SetupNeedsEmployeesText();  // the weekday and schedule lines below two employees
QString SetupCompleteText();        // "概ね初期設定は完了しました。"

class SetupWizard : public QDialog {
    Q_OBJECT
public:
    using FormOpener = std::function<void(const QString& formName)>;

    // `session` is the main window's (read for the file name, the labels'
    // texts, the axis and the login); `mainWidthTwips` chooses the daily
    // schedule's layout. `open` runs a form modally and returns when it
    // has closed.
    SetupWizard(const QSqlDatabase& db, const SessionState& session, int mainWidthTwips, FormOpener open,
                QWidget* parent = nullptr);

    // Re-reads the counts (on opening and after each step's screen closes).
    void Refresh();

    // A click on a step item, by its control name (Label5, Label2, Label6,
    // Label7, Label8, Label9).
    void ClickStep(const QString& item);

    // Visited items are shown in purple.
    bool IsVisited(const QString& item) const;
    QString LineText(const QString& line) const;  // Label1, Label3, Label10 ... by name

private:
    ClickLabel* AddStep(const QString& name, const QString& caption, const QString& lineName, int top, int lineTop,
                        int lineHeight = 255);
    void MarkVisited(const QString& item);
    bool EnoughEmployees() const;

    QSqlDatabase db_;
    const SessionState& session_;
    int mainWidthTwips_;
    FormOpener open_;
};

}  // namespace divez
