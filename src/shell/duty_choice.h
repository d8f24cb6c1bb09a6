#pragma once

// Choosing the duty to work on: the main window's per-duty check box and
// duty picker, and the small chooser window that other screens open to
// change the duty scope or to demand a duty before a shift is added.

#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace divez {

// The duty a picker's text names (the first listed duty of that name), or
// nothing: an empty text, "すべての勤務担当" and any other unlisted text name
// no duty.
std::optional<int> DutyIdForText(const QList<Duty>& duties, const QString& text);

// ---- The main window's duty controls ----------------------------------------

// The main window's controls (any may be null).
struct DutyPickerControls {
    QComboBox* picker = nullptr;          // dbcShift
    QLabel* prompt = nullptr;             // Label5 "勤務担当の登録をしてください。"
    QPushButton* registerButton = nullptr;  // Command21
};

// The register button's two faces: ">" at 255 twips while duties exist,
// "勤務担当(&T)" at 1215 twips beside the prompt while per-duty mode is on
// and no duty exists. Sets the prompt's visibility; leaves the button's.
void ApplyDutyRegisterFace(const DutyPickerControls& controls, bool perDutyMode, int dutyCount);

// The per-duty check box changed: shows or hides the picker and its
// companions and goes back to all duties (PickerDutyId 0 and the duty scope
// "0" / "すべての勤務担当"). The caller redraws today's timeline.
void SetPerDutyMode(const DutyPickerControls& controls, bool on, int dutyCount, SessionState& session);

// The picker's text was chosen or typed: a listed duty becomes the main
// window's choice and the duty scope; anything else goes back to all duties
// with the picker reading "すべての勤務担当". The caller redraws the timeline.
void PickDuty(const DutyPickerControls& controls, const QList<Duty>& duties, SessionState& session);

// ---- The chooser ------------------------------------------------------------

// The chooser window (frmSplashA): a prompt, a duty picker and OK, no title
// bar. It closes with a duty (the scope takes its ID and name, NoDutyChosen
// false) or without one (the scope's ID becomes 0, its name stays,
// NoDutyChosen true) - OK on an empty or unlisted text, or emptying the
// text. Esc or the window manager cancels: the scope and the flag keep what
// they held. A caller that must know whether this opening chose a duty sets
// the flag to true before it opens the chooser. Opening the picker's list
// never closes the window.
//
// The dialog writes its outcome to the scope and flag it is given when it
// closes; they must outlive it.
class DutyChooser : public QDialog {
    Q_OBJECT
public:
    DutyChooser(const QList<Duty>& duties, DutyScope* scope, bool* noDutyChosen, QWidget* parent = nullptr);

    // Shows the duty of this ID in the picker; an ID that names no listed
    // duty (0 too) leaves it empty. Never closes the window.
    void Preset(int dutyId);

    QComboBox* Picker() const { return picker_; }

    // Opens a chooser modally and gives back NoDutyChosen.
    static bool Choose(QWidget* parent, const QList<Duty>& duties, DutyScope* scope, bool* noDutyChosen,
                       std::optional<int> preset = std::nullopt);

public slots:
    void done(int result) override;

private:
    void ConfirmDutyChoice();
    void CloseChooserOnEmpty();
    void CloseWithoutDuty();

    QList<Duty> duties_;
    DutyScope* scope_;
    bool* noDutyChosen_;
    QComboBox* picker_ = nullptr;
    bool presetting_ = false;
    bool decided_ = false;
};

}  // namespace divez
