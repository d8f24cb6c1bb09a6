#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace divez {

// What the staff screens ask of their surroundings: message boxes, a beep
// and running another screen modally. The screens never call QMessageBox or
// exec() themselves, so one host object decides how that happens (a test
// host answers from a script and never blocks).
class UiHost {
public:
    enum class Icon { Information, Question, Warning };

    virtual ~UiHost() = default;
    virtual void Inform(QWidget* parent, const QString& title, const QString& text,
                        Icon icon = Icon::Information);
    // Yes/No; defaultYes chooses the preselected button.
    virtual bool Ask(QWidget* parent, const QString& title, const QString& text, Icon icon,
                     bool defaultYes);
    virtual void Beep();
    // Runs a screen modally and gives back its result.
    virtual int RunModal(QDialog* dialog);

    // The host of screens that were given none.
    static UiHost& Default();
};

}  // namespace divez
