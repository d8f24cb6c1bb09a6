#pragma once

#include "core/printing/printer_catalog.h"
#include "ui/screen_request.h"
#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace divez {

struct LayoutProfile;

// Opens another screen by its form name with a typed request. Screens hold an
// opener instead of including each other; the main window is the one real
// opener, tests give a recording one.
class ScreenOpener {
public:
    virtual ~ScreenOpener() = default;
    // Opens the screen of `form` over `parent` and runs it until it closes;
    // gives back its QDialog result (Accepted/Rejected), or Rejected when the
    // screen did its work without a window.
    virtual int Open(const QString& form, const ScreenRequest& request = {}, QWidget* parent = nullptr) = 0;
};

// An opener made of a function, for tests and small hosts.
class FunctionOpener : public ScreenOpener {
public:
    using Function = std::function<int(const QString& form, const ScreenRequest& request, QWidget* parent)>;
    explicit FunctionOpener(Function function) : function_(std::move(function)) {}
    int Open(const QString& form, const ScreenRequest& request = {}, QWidget* parent = nullptr) override
    {
        return function_ ? function_(form, request, parent) : 0;
    }

private:
    Function function_;
};

// What a screen gets from whoever opens it: the open workplace file, the live
// session (it outlives the screen), the rights, the opener for hand-offs, the
// layout profile its form name stands for (shift screens), and the main
// window's loaded lists.
struct ScreenContext {
    QString form;
    QSqlDatabase db;
    SessionState* session = nullptr;
    EditRights rights = EditRights::ReadOnly();
    ScreenOpener* opener = nullptr;
    QWidget* parent = nullptr;
    const LayoutProfile* profile = nullptr;
    QList<Duty>* duties = nullptr;
    SystemPrinterCatalog* printers = nullptr;
    CurrentPrinter* printer = nullptr;
};

// A screen that opens over the main window takes the main window's state
// and, when that is the normal one, its size (`MainGeometry`); without a
// session, or with no size known, it keeps its own.
void TakeMainWindowGeometry(QWidget* screen, const SessionState* session);
// The width in pixels a screen is shown at: shown maximised, its screen's
// room, which the window manager gives it only after it is shown (until
// then its own width is still the one it was made with).
int ShownWidth(const QWidget* screen);

// Makes the screen of a form: a dialog the opener runs modally and then
// deletes, or null when the factory did its work without a window (a
// program started, a help page shown).
using ScreenFactory = std::function<QDialog*(const ScreenContext& context, const ScreenRequest& request)>;

// Form name → factory. Each screen folder adds its forms through its
// registration function; the main window owns the table.
class ScreenTable {
public:
    // Adds or replaces the factory of a form.
    void Add(const QString& form, ScreenFactory factory);
    void Add(const QStringList& forms, const ScreenFactory& factory);
    // The factory of a form, or null when no screen of that name is built.
    const ScreenFactory* Find(const QString& form) const;
    bool Contains(const QString& form) const { return factories_.contains(form); }
    QStringList Forms() const;

private:
    QHash<QString, ScreenFactory> factories_;
};

}  // namespace divez
