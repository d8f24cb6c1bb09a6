#pragma once

// The administrator password dialog (frmLogin): sets or removes the
// administrator password and the four logout options. The password is
// stored only as its hash (password.h) and the current one is never shown.

#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace divez {

class AdminPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog keeps its own `store` (an opener's store is often a local
    // gone before OK is pressed); `session` must outlive the dialog. OK
    // writes both (the password's hash and the options), Cancel neither.
    AdminPasswordDialog(SettingsStore store, SessionState& session, QWidget* parent = nullptr);

    // The options as the check boxes show them.
    LogoutOptions Options() const;

    // OK: asks before saving an empty password (which removes the lock from
    // the next start on); false when nothing was saved and the dialog stays.
    bool Save();

private:
    SettingsStore store_;
    SessionState& session_;
    QLineEdit* password_ = nullptr;  // Text1
    QCheckBox* checks_[4] = {};      // Check1 .. Check4
};

}  // namespace divez
