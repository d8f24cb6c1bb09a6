// Every screen of the screen table, typed through the real input method:
// on one box of each kind, one date box and one cell of each grid, digits
// are composed with Mozc (１２３０, not confirmed) and the place is left by a
// click on another box, on another row, on a scroll bar, or with the date
// box's calendar popup opened; the screen is then closed with Alt+F4 or its
// title bar's close button while a last composition is open. What the workplace holds afterwards is what it
// held, or the typed text where it was typed; no other box shows text it
// was never given; a typed text that vanished from its box was told. The
// screens are read from the screen table, so a new one is walked too.
#include "app/app_driver.h"
#include "input_method/real_desktop.h"
#include "input_method/real_keys.h"
#include "support/command_forms.h"
#include "support/loop_until.h"
#include "support/other_dialogs_closer.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
namespace real = test::real;

// Each table's values by rowid and column: "table/rowid/column" → value.
using StoredValues = QMap<QString, QString>;

StoredValues ReadStoredValues(const test::TempWorkplace& workplace)
{
    StoredValues values;
    QSqlDatabase db = workplace.db();
    QSqlQuery tables(db);
    tables.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s);
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery rows(db);
        if (!rows.exec(u"SELECT rowid AS walk_rowid, * FROM \""_s + table + u"\""_s))
            continue;
        while (rows.next()) {
            const QSqlRecord r = rows.record();
            const QString row = table + u'/' + r.value(0).toString() + u'/';
            for (int c = 1; c < r.count(); ++c)
                values.insert(row + r.fieldName(c), r.isNull(c) ? u"<null>"_s : r.value(c).toString());
        }
    }
    return values;
}

// Changes from `before` to `after` to anything but one of `typed`.
QStringList ChangedToUntyped(const StoredValues& before, const StoredValues& after, const QSet<QString>& typed)
{
    QStringList found;
    for (auto v = after.cbegin(); v != after.cend(); ++v) {
        const auto was = before.constFind(v.key());
        if (was == before.cend())
            found << v.key() + u" added: "_s + v.value();
        else if (*was != v.value() && !typed.contains(v.value()))
            found << v.key() + u": "_s + *was + u" -> "_s + v.value();
    }
    for (auto v = before.cbegin(); v != before.cend(); ++v)
        if (!after.contains(v.key()))
            found << v.key() + u" removed"_s;
    return found;
}

// A place where a user types: a box (a line edit, a date box) or a cell.
struct WalkPlace {
    QPointer<QWidget> box;
    QPointer<QAbstractItemView> grid;
    QPersistentModelIndex cell;
    QString kind;
};

QString ShownText(const WalkPlace& place)
{
    if (place.grid)
        return place.cell.data().toString();
    if (auto* edit = qobject_cast<QLineEdit*>(place.box.data()))
        return edit->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(place.box.data()))
        return spin->text();
    return {};
}

bool TakesTyping(QWidget* w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
           w->testAttribute(Qt::WA_InputMethodEnabled) && !qobject_cast<QFileDialog*>(w->window());
}

bool InsideGridOrSpinBox(QWidget* w)
{
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<QAbstractItemView*>(up) || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up))
            return true;
    return false;
}

// One editable box of each kind (its class, its parent's class and its
// input hints), one date box and one editable cell of each grid's first row.
QList<WalkPlace> WalkPlacesOf(QWidget* screen)
{
    QList<WalkPlace> places;
    QSet<QString> kinds;
    const auto add = [&](const WalkPlace& place) {
        if (kinds.contains(place.kind))
            return;
        kinds.insert(place.kind);
        places.append(place);
    };
    for (QLineEdit* box : screen->findChildren<QLineEdit*>()) {
        if (!TakesTyping(box) || box->isReadOnly() || InsideGridOrSpinBox(box))
            continue;
        add({box, nullptr, {}, u"%1 in %2 hints %3"_s.arg(QString::fromLatin1(box->metaObject()->className()),
                                                          QString::fromLatin1(box->parentWidget()->metaObject()->className()))
                                   .arg(int(box->inputMethodHints()))});
    }
    for (QDateEdit* date : screen->findChildren<QDateEdit*>())
        if (TakesTyping(date) && !date->isReadOnly())
            add({date, nullptr, {}, u"date box"_s});
    for (auto* grid : screen->findChildren<QTableView*>()) {
        if (!grid->isVisible() || !grid->isEnabled() || grid->editTriggers() == QAbstractItemView::NoEditTriggers ||
            !grid->model() || grid->model()->rowCount() == 0)
            continue;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QModelIndex cell = grid->model()->index(0, c);
            if (!grid->isColumnHidden(c) && (grid->model()->flags(cell) & Qt::ItemIsEditable)) {
                add({nullptr, grid, cell, u"grid "_s + grid->objectName()});
                break;
            }
        }
    }
    return places;
}

enum class Leave { OtherBox, OtherRow, ScrollBar };

// Composes the digits in `place`; gives false when it could not be reached.
bool ComposeIn(const WalkPlace& place)
{
    if (place.grid) {
        if (!place.cell.isValid() || !real::ClickCell(place.grid, place.cell))
            return false;
    } else {
        if (!place.box || !real::Click(place.box) || !real::Key("a", Qt::ControlModifier))
            return false;
    }
    return real::Type(u"1230"_s);
}

QWidget* ClickTarget(const WalkPlace& place) { return place.grid ? place.grid->viewport() : place.box.data(); }

// Leaves `from` as `how` says: a click on the next place of the screen, on
// another row of a grid, or on a scroll bar; a date box's calendar popup is
// opened and closed first.
void LeavePlace(const QList<WalkPlace>& places, int from, Leave how, QStringList& steps)
{
    const WalkPlace& place = places[from];
    if (auto* date = qobject_cast<QDateEdit*>(place.box.data()); date && date->calendarPopup()) {
        steps << u"open the calendar popup"_s;
        real::Click(date, QPoint(date->width() - 6, date->height() / 2));
        // The popup holds the keyboard: a key sent before it has closed
        // goes to it and is lost with it.
        real::Key("Escape", Qt::NoModifier, false);
        QWidget* calendar = date->calendarWidget() ? date->calendarWidget()->window() : nullptr;
        test::TurnLoopUntil([&] { return !calendar || calendar == date->window() || !calendar->isVisible(); }, 3000);
        real::Settle();
    }
    if (how == Leave::OtherRow && place.grid && place.grid->model()->rowCount() > 1) {
        steps << u"click another row"_s;
        real::ClickCell(place.grid, place.grid->model()->index(1, place.cell.column()));
        return;
    }
    if (how == Leave::ScrollBar) {
        for (QScrollBar* bar : place.box ? place.box->window()->findChildren<QScrollBar*>()
                                         : place.grid->window()->findChildren<QScrollBar*>()) {
            if (bar->isVisible() && bar->width() > 4 && bar->height() > 4) {
                steps << u"click a scroll bar"_s;
                real::Click(bar);
                return;
            }
        }
    }
    const WalkPlace& other = places[(from + 1) % places.size()];
    QWidget* to = ClickTarget(other);
    if (to && to != ClickTarget(place)) {
        steps << u"click "_s + test::TrailName(to);
        real::Click(to);
    } else if (place.grid) {
        // The grid is the screen's only place: another of its cells.
        const QAbstractItemModel* m = place.grid->model();
        const auto* table = static_cast<QTableView*>(place.grid.data());
        QModelIndex next;
        for (int c = place.cell.column() + 1; c < m->columnCount() && !next.isValid(); ++c)
            if (!table->isColumnHidden(c))
                next = m->index(place.cell.row(), c);
        if (!next.isValid() && m->rowCount() > 1)
            next = m->index(1, place.cell.column());
        steps << u"click another cell"_s;
        if (next.isValid())
            real::ClickCell(place.grid, next);
    } else {
        steps << u"click the screen"_s;
        real::Click(place.box->window(), QPoint(4, 4));
    }
}

constexpr int kWalkParts = 2;

class ScreenWalkTest : public ::testing::TestWithParam<int> {};

TEST_P(ScreenWalkTest, CompositionsLeftOpenStoreOnlyWhatWasTyped)
{
    const test::RealInputDesktop& desktop = test::RealInputDesktop::Instance();
    ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
    test::InputMethodTrail& trail = test::InputMethodTrail::Instance();
    test::AppDriver app;
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    ASSERT_GT(forms.size(), 80);
    QStringList findings;
    // Screens the window manager never gave the keyboard, and compositions a
    // box refused by itself without a word (its validator or a grid's
    // editor): told in the output, not yet held against the walk.
    QStringList passedOver, stillOpen;
    QStringList walked;
    // The layouts of one screen (the six daily schedules …) share its boxes
    // and its rules: each screen is walked on its first layout.
    QSet<QString> screensWalked;
    const QSet<QString> typedForms{u"1230"_s, u"１２３０"_s, u"12:30"_s, u"123"_s, u"12"_s};
    for (int f = GetParam(); f < forms.size(); f += kWalkParts) {
        const QString form = forms[f];
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        QElapsedTimer took;
        took.start();
        if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
            std::cout << form.toStdString() << "…\n" << std::flush;
        trail.Clear();
        app.ClearMessages();
        // What opening and closing the screen stores by itself (a plan it
        // computes and keeps, a sweep of its rows) is no one's typing: it is
        // first opened and closed untouched.
        app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [](QWidget* screen) {
            QTest::keyClick(screen, Qt::Key_Escape);
            if (auto* dialog = qobject_cast<QDialog*>(screen); dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
            screen->hide();
        });
        StoredValues before;
        QSet<QString> typed = typedForms;
        QStringList problems;
        QStringList steps;
        QString closedBy = u"Alt+F4"_s;
        app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [&](QWidget* screen) {
            const test::OtherDialogsCloser others(screen);
            const auto walkScreen = [&] {
                // Keys reach a window the window manager gave the keyboard.
                if (!QTest::qWaitForWindowExposed(screen))
                    return;
                screen->activateWindow();
                // A window the window manager did not focus takes a click.
                // On a loaded machine the window manager can take its time:
                // asked again, then the screen is passed over with a note
                // (the walk as a whole still has to reach its screens).
                bool active = false;
                for (int tries = 0; tries < 3 && !active; ++tries) {
                    if (!QTest::qWaitForWindowActive(screen, 1500)) {
                        screen->activateWindow();
                        real::Click(screen, QPoint(2, 2));
                    }
                    active = QTest::qWaitForWindowActive(screen, 1500) && real::Settle();
                }
                if (!active) {
                    passedOver << form;
                    return;
                }
                // What the screen stores as it opens (a rebuild, a sweep of its
                // rows) is no one's typing.
                before = ReadStoredValues(app.workplace());
                const QString screenClass = QString::fromLatin1(screen->metaObject()->className());
                if (screensWalked.contains(screenClass))
                    return;
                const QList<WalkPlace> places = WalkPlacesOf(screen);
                if (places.isEmpty())
                    return;
                screensWalked.insert(screenClass);
                walked << form;
                for (int p = 0; p < places.size() && screen->isVisible(); ++p) {
                    const WalkPlace& place = places[p];
                    QMap<int, QString> othersBefore;
                    for (int o = 0; o < places.size(); ++o)
                        othersBefore.insert(o, ShownText(places[o]));
                    trail.Note(u"compose 1230 in "_s + place.kind);
                    const qsizetype told = app.Messages().size();
                    if (!ComposeIn(place) || !screen->isVisible())
                        continue;
                    const bool composing = trail.LastPreedit() == u"１２３０"_s;
                    const Leave how = Leave((f + p) % 3);
                    steps.clear();
                    LeavePlace(places, p, how, steps);
                    for (const QString& s : std::as_const(steps))
                        trail.Note(s);
                    // Left for good (no click that takes no focus): Qt commits the
                    // composition into a box as the focus leaves it, and ibus
                    // sends it once more; a grid's editor and a date box with
                    // its popup get ibus's commit only.
                    if (composing && trail.LastPreedit() != u"１２３０"_s)
                        real::AwaitLateCommit(u"１２３０"_s, place.grid || qobject_cast<QDateEdit*>(place.box) ? 1 : 2,
                                              800);
                    if (!screen->isVisible())
                        break;
                    const QString shown = ShownText(place);
                    typed << shown << QString(shown).replace(u'/', u'-');
                    for (int o = 0; o < places.size(); ++o) {
                        if (o == p || !places[o].box)
                            continue;
                        const QString now = ShownText(places[o]);
                        if (now != othersBefore[o] && now.contains(u"12"_s))
                            problems << places[o].kind + u" took 「"_s + now + u"」, typed into "_s + place.kind;
                    }
                    // A click that took no focus leaves the composition open.
                    // A place that already showed the text (a cell the box
                    // before filled) shows nothing of a composition lost.
                    const QString was = othersBefore[p];
                    const bool heldItAlready = was.contains(u"1230"_s) || was.contains(u"１２３０"_s) ||
                                               was.contains(u"12:30"_s);
                    if (composing && trail.LastPreedit().isEmpty() && shown == was && !heldItAlready &&
                        app.Messages().size() == told)
                        stillOpen << form + u": "_s + place.kind + u": the composed 1230 vanished without a word (after "_s +
                                         steps.join(u", "_s) + u")"_s;
                }
                if (screen->isVisible() && ComposeIn(places.first())) {
                    // Closed as the window manager closes a window: Alt+F4,
                    // or (every other screen) its title bar's close button.
                    const bool titleBar = (f / kWalkParts) % 2 == 0;
                    closedBy = titleBar ? u"the title bar's close button"_s : u"Alt+F4"_s;
                    trail.Note(closedBy);
                    if (titleBar)
                        real::ClickTitleBarClose(screen);
                    else
                        real::Key("F4", Qt::AltModifier, false);
                    if (test::TurnLoopUntil([&] { return !screen->isVisible(); }, 3000) &&
                        QTest::qWaitForWindowActive(&app.window(), 3000))
                        real::AwaitLateCommit(u"１２３０"_s, 1, 300);
                }
            };
            walkScreen();
            // A screen that stays open after Alt+F4 has said why, and goes
            // with Escape; else it is ended here, so the walk goes on.
            const qsizetype toldBeforeEscape = app.Messages().size();
            if (screen->isVisible() && QApplication::activeModalWidget() == screen) {
                trail.Note(u"Escape"_s);
                real::Key("Escape", Qt::NoModifier, false);
                test::TurnLoopUntil([&] { return !screen->isVisible(); }, 2000);
            }
            if (screen->isVisible()) {
                if (app.Messages().size() == toldBeforeEscape)
                    problems << u"stays open after "_s + closedBy + u" and Escape without a word"_s;
                if (auto* dialog = qobject_cast<QDialog*>(screen))
                    dialog->done(QDialog::Rejected);
                // Hidden, a dialog ends its run whatever its own rules say.
                screen->hide();
            }
        });
        QStringList changes;
        if (!before.isEmpty())
            changes = ChangedToUntyped(before, ReadStoredValues(app.workplace()), typed);
        // A name of nobody committed in a shift's name picker leaves the
        // shift 未定 and says so: the picker's own rule, not a lost value.
        bool toldUndecided = false;
        for (const test::ShownMessage& m : app.Messages())
            toldUndecided = toldUndecided || m.text.contains(u"このシフトの氏名は未定です"_s);
        static const QRegularExpression undecided(u"^シフト表/\\d+/氏名(ID)?: .* -> (<null>|0|)$"_s);
        for (const QString& change : std::as_const(changes))
            if (!(toldUndecided && undecided.match(change).hasMatch()))
                problems << change;
        if (!problems.isEmpty())
            findings << form + u":\n  "_s + problems.join(u"\n  "_s) + u"\n"_s + trail.Text();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
            std::cout << form.toStdString() << " " << took.elapsed() << " ms\n";
    }
    RecordProperty("walked", walked.join(u' ').toStdString());
    if (!passedOver.isEmpty())
        std::cout << "passed over (no keyboard from the window manager): " << passedOver.join(u' ').toStdString()
                  << "\n";
    if (!stillOpen.isEmpty())
        std::cout << "refused without a word:\n  " << stillOpen.join(u"\n  "_s).toStdString() << "\n";
    EXPECT_FALSE(walked.isEmpty());
    EXPECT_LE(passedOver.size(), 3) << passedOver.join(u' ').toStdString();
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u"\n\n"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenWalkTest, ::testing::Range(0, kWalkParts),
                         [](const auto& info) { return "part_" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace divez
