// Nothing is stored that the user did not type, on any screen of the screen
// table: every editable box and every editable cell of a grid's first row gets a
// mistyped text, a half-typed one, a composition the input method cancels or
// one left open (in the order a real input method hands it in), and is left
// by Tab, a click into another box, Escape or the window's
// close. Afterwards every row of the workplace is as before, or holds
// exactly the typed text; a box that showed the typed text and then shows
// something else has said why. The list of screens is read from the screen
// table, so a new screen is walked without a new case.
#include "app/app_driver.h"
#include "support/command_forms.h"
#include "support/key_typing.h"
#include "support/other_dialogs_closer.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Some input methods take a cancelled composition away by hiding it, and
// the platform's input context commits the text it still holds when the
// focus leaves the box. A child of the box: it goes with it.
class LateCommitOnLeaving : public QObject {
public:
    LateCommitOnLeaving(QWidget* box, const QString& text) : QObject(box), text_(text)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && !done_) {
            done_ = true;
            QInputMethodEvent commit;
            commit.setCommitString(text_);
            QApplication::sendEvent(watched, &commit);
        }
        return false;
    }

private:
    QString text_;
    bool done_ = false;
};

enum class Typing { Mistyped, HalfTyped, CancelledComposition, OpenComposition };
enum class Way { Tab, ClickElsewhere, AnotherRow, Escape, Close };

constexpr int kParts = 4;  // the screens are walked in this many pieces

struct Case {
    Typing typing;
    Way way;
    int part;
};

const char* NameOf(Typing t)
{
    switch (t) {
    case Typing::Mistyped: return "mistyped";
    case Typing::HalfTyped: return "half_typed";
    case Typing::CancelledComposition: return "cancelled_composition";
    case Typing::OpenComposition: return "open_composition";
    }
    return "";
}

const char* NameOf(Way w)
{
    switch (w) {
    case Way::Tab: return "tab";
    case Way::ClickElsewhere: return "click_elsewhere";
    case Way::AnotherRow: return "another_row";
    case Way::Escape: return "escape";
    case Way::Close: return "close";
    }
    return "";
}

// A text no box reads as a date, a time or a number, though a prefix of it
// reads as each (2026, 2026/12, 2026/12/3).
const QString kMistyped = u"2026/12/3x4"_s;
// A date typed as far as its month's first digit.
const QString kHalfTyped = u"1978/0"_s;
const QString kReading = u"やまだ"_s;

// Every row of every table of the workplace, a table's rows by their first
// column, each row as its values.
using Rows = QMap<QString, QStringList>;
using Snapshot = QMap<QString, Rows>;

Snapshot Take(const test::TempWorkplace& workplace)
{
    Snapshot snapshot;
    QSqlDatabase db = workplace.db();
    QStringList tables;
    {
        QSqlQuery q(db);
        q.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s);
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString& table : std::as_const(tables)) {
        QSqlQuery q(db);
        if (!q.exec(u"SELECT * FROM \""_s + table + u"\""_s))
            continue;
        Rows rows;
        int n = 0;
        while (q.next()) {
            QStringList values;
            const QSqlRecord r = q.record();
            for (int c = 0; c < r.count(); ++c)
                values << (r.isNull(c) ? u"<null>"_s : r.value(c).toString());
            // Rows of one first value apart by their number among them.
            QString key = values.value(0);
            if (rows.contains(key))
                key += u"#"_s + QString::number(++n);
            rows.insert(key, values);
        }
        snapshot.insert(table, rows);
    }
    return snapshot;
}

// What changed from `before` to `after` that is none of the `shown` texts
// (what was typed, and what the boxes showed when they were left): rows
// added or removed, values changed to anything else. Empty when nothing
// else changed.
QStringList Untyped(const Snapshot& before, const Snapshot& after, const QStringList& shown)
{
    QStringList found;
    for (auto t = after.cbegin(); t != after.cend(); ++t) {
        const Rows old = before.value(t.key());
        for (auto r = t->cbegin(); r != t->cend(); ++r) {
            if (!old.contains(r.key())) {
                found << t.key() + u": row added "_s + r->join(u'|');
                continue;
            }
            const QStringList& was = old[r.key()];
            for (int c = 0; c < r->size(); ++c) {
                const QString now = r->value(c);
                if (now == was.value(c) || shown.contains(now))
                    continue;
                found << t.key() + u": row "_s + r.key() + u" column "_s + QString::number(c) + u" "_s +
                             was.value(c) + u" -> "_s + now;
            }
        }
        for (auto r = old.cbegin(); r != old.cend(); ++r)
            if (!t->contains(r.key()))
                found << t.key() + u": row removed "_s + r->join(u'|');
    }
    return found;
}

// A place where a user types on a screen: a box, or a grid's cell.
struct Place {
    QPointer<QLineEdit> box;
    QPointer<QAbstractItemView> grid;
    QPersistentModelIndex cell;
    QString name;
    QPointer<QTabWidget> tabs;  // the tab page it lies on, shown first
    int page = -1;
};

// The tab page a widget lies on, when the screen shows it under tabs.
std::pair<QTabWidget*, int> PageOf(QWidget* widget)
{
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
                return {tabs, tabs->indexOf(w)};
    }
    return {nullptr, -1};
}

// Shown, or shown once its tab page is chosen.
bool Shown(QWidget* widget)
{
    if (widget->isVisible())
        return true;
    const auto [tabs, page] = PageOf(widget);
    return tabs && page >= 0 && tabs->isVisible() && tabs->isTabEnabled(page) &&
           widget->isVisibleTo(tabs->widget(page));
}

bool Editable(QLineEdit* box)
{
    return Shown(box) && box->isEnabled() && !box->isReadOnly() && box->focusPolicy() != Qt::NoFocus &&
           !qobject_cast<QFileDialog*>(box->window());
}

// The editable boxes of `screen`, and the editable cells of the first row
// of each grid it shows.
QList<Place> PlacesOf(QWidget* screen)
{
    QList<Place> places;
    for (QLineEdit* box : screen->findChildren<QLineEdit*>()) {
        if (!Editable(box) || qobject_cast<QAbstractItemView*>(box->parentWidget()) ||
            (box->parentWidget() && qobject_cast<QAbstractItemView*>(box->parentWidget()->parentWidget())))
            continue;
        QString name = box->objectName();
        if ((name.isEmpty() || name.startsWith(u"qt_"_s)) && box->parentWidget())
            name = box->parentWidget()->objectName();
        const auto [tabs, page] = PageOf(box);
        places.append({box, nullptr, {}, name, tabs, page});
    }
    for (QAbstractItemView* grid : screen->findChildren<QAbstractItemView*>()) {
        if (!Shown(grid) || !grid->isEnabled() || grid->editTriggers() == QAbstractItemView::NoEditTriggers ||
            !grid->model() || !qobject_cast<QTableView*>(grid))
            continue;
        auto* table = static_cast<QTableView*>(grid);
        QAbstractItemModel* model = grid->model();
        for (int c = 0; c < model->columnCount() && model->rowCount() > 0; ++c) {
            const QModelIndex cell = model->index(0, c);
            if (table->isColumnHidden(c) || !(model->flags(cell) & Qt::ItemIsEditable))
                continue;
            const auto [tabs, page] = PageOf(grid);
            places.append(
                {nullptr, grid, cell, grid->objectName() + u"[0,"_s + QString::number(c) + u"]"_s, tabs, page});
        }
    }
    return places;
}

// One place of each kind (a box of one class and one input-method hint, a
// grid's cell): the ways that close the screen open it once a place, so
// they visit one of each kind the screen has.
QList<Place> OneOfEachKind(const QList<Place>& places)
{
    QList<Place> chosen;
    QSet<QString> kinds;
    for (const Place& place : places) {
        QString kind;
        if (place.grid)
            kind = u"grid "_s + place.grid->objectName();
        else if (place.box)
            kind = QString::fromLatin1(place.box->parentWidget() ? place.box->parentWidget()->metaObject()->className()
                                                                : "") +
                   u" "_s + QString::number(int(place.box->inputMethodHints())) +
                   (place.box->validator() ? u" validated"_s : QString());
        if (kinds.contains(kind))
            continue;
        kinds.insert(kind);
        chosen.append(place);
    }
    return chosen;
}

// Gives the place the focus as a click does and types the case's text
// over what it shows; returns the widget that took the typing.
QWidget* TypeInto(const Place& place, Typing typing)
{
    QWidget* target = place.box;
    if (place.tabs && place.page >= 0)
        place.tabs->setCurrentIndex(place.page);
    if (place.grid) {
        if (!place.cell.isValid())
            return nullptr;
        place.grid->setFocus(Qt::MouseFocusReason);
        place.grid->setCurrentIndex(place.cell);
        place.grid->edit(place.cell);
        QCoreApplication::processEvents();
        target = QApplication::focusWidget();
        if (!target || !place.grid->isAncestorOf(target))
            return nullptr;
    } else {
        if (!place.box)
            return nullptr;
        place.box->setFocus(Qt::MouseFocusReason);
    }
    auto* edit = qobject_cast<QLineEdit*>(target);
    if (!edit) {
        // An editable combo, or an editor of its own.
        if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isEditable())
            edit = combo->lineEdit();
    }
    if (edit)
        edit->selectAll();
    else
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    switch (typing) {
    case Typing::Mistyped:
        QTest::keyClicks(target, kMistyped);
        break;
    case Typing::HalfTyped:
        QTest::keyClicks(target, kHalfTyped);
        break;
    case Typing::CancelledComposition: {
        QInputMethodEvent compose(kReading, {});
        QApplication::sendEvent(target, &compose);
        QInputMethodEvent cancel;
        QApplication::sendEvent(target, &cancel);
        // As ibus with Mozc does: the hidden composition is handed in once
        // more as the focus leaves the box.
        new LateCommitOnLeaving(target, kReading);
        break;
    }
    case Typing::OpenComposition:
        // Left composing: whatever leaves the box ends it there, and the
        // input method's repeat of it reaches the widget that has the
        // focus next.
        test::ComposeLeftOpen(target, kReading);
        break;
    }
    return target;
}

// The first grid of the screen that shows two rows or more.
QAbstractItemView* FirstGridWithRows(QWidget* screen)
{
    for (QAbstractItemView* grid : screen->findChildren<QAbstractItemView*>())
        if (qobject_cast<QTableView*>(grid) && grid->isVisible() && grid->model() && grid->model()->rowCount() >= 2)
            return grid;
    return nullptr;
}

// Chooses the next row of `grid` with a click on its cell, as a user moves
// to another row (or another employee) while an edit is still open.
void ClickAnotherRow(QAbstractItemView* grid)
{
    if (!grid || !grid->isVisible() || !grid->model() || grid->model()->rowCount() < 2)
        return;
    auto* table = static_cast<QTableView*>(grid);
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? (current.row() + 1) % grid->model()->rowCount() : 1;
    int column = current.isValid() ? current.column() : 0;
    while (column < grid->model()->columnCount() && table->isColumnHidden(column))
        ++column;
    const QModelIndex to = grid->model()->index(row, column);
    table->scrollTo(to);
    const QRect cell = grid->visualRect(to);
    if (cell.isValid())
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QString Typed(Typing typing) { return typing == Typing::Mistyped ? kMistyped : kHalfTyped; }

QString TextOf(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text();
    return {};
}

class StoredAsTypedTest : public ::testing::TestWithParam<Case> {};

TEST_P(StoredAsTypedTest, EveryEditableScreenOfTheScreenTable)
{
    if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
        GTEST_SKIP() << "the tables are compared in the workplace file";
    const Case c = GetParam();
    test::AppDriver app;
    // Questions are answered with the answer that keeps the data.
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    ASSERT_GT(forms.size(), 80);
    QStringList findings, reached, unreachable;
    const std::optional<QString> typed =
        c.typing == Typing::CancelledComposition || c.typing == Typing::OpenComposition ? std::nullopt
                                                                                       : std::optional(Typed(c.typing));
    for (int f = c.part; f < forms.size(); f += kParts) {
        const QString& form = forms[f];
        if (test::IsCommandForm(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        // Each place is visited on a screen of its own for the ways that
        // close it; Tab and a click visit them all on one.
        const bool closes = c.way == Way::Escape || c.way == Way::Close;
        // What opening and closing the screen stores by itself (a sweep of
        // its rows, a default it fills in) is no typing's: the screen is
        // first opened and closed untouched.
        if (!app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [](QWidget*) {})) {
            unreachable << form + u": no modal window"_s;
            continue;
        }
        int count = -1;
        for (int at = 0; count < 0 || (closes ? at < count : at == 0); ++at) {
            const Snapshot before = Take(app.workplace());
            app.ClearMessages();
            QStringList problems;
            QStringList shown;
            if (typed)
                shown << *typed;
            // A composition left open is typed into its own box, and
            // stored there if the box takes it.
            if (c.typing == Typing::OpenComposition)
                shown << kReading;
            const bool opened = app.WhenModal([&] { app.window().Open(form, {}, &app.window()); },
                                              [&](QWidget* screen) {
                const test::OtherDialogsCloser others(screen);
                const QList<Place> places = closes ? OneOfEachKind(PlacesOf(screen)) : PlacesOf(screen);
                count = int(places.size());
                if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH") && at == 0) {
                    QStringList names;
                    for (const Place& place : places)
                        names << place.name;
                    std::cout << form.toStdString() << ": " << names.join(u' ').toStdString() << "\n";
                }
                const int from = closes ? at : 0;
                const int to = closes ? std::min(at + 1, count) : count;
                for (int p = from; p < to && screen->isVisible(); ++p) {
                    const Place& place = places[p];
                    const qsizetype shownBefore = app.Messages().size();
                    QWidget* target = TypeInto(place, c.typing);
                    if (!target)
                        continue;
                    const QString shownTyped = TextOf(target);
                    // A rule of the screen may show another value at once
                    // (7 dependants for a text that is no number): what the
                    // box shows is what the user sees typed.
                    if (typed && !shownTyped.isEmpty())
                        shown << shownTyped << QString(shownTyped).replace(u'/', u'-');
                    QPointer<QWidget> guard(target);
                    switch (c.way) {
                    case Way::Tab:
                        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target,
                                        Qt::Key_Tab);
                        break;
                    case Way::ClickElsewhere: {
                        // Another box of the screen, clicked.
                        const Place& other = places[(p + 1) % count];
                        QWidget* to = other.box ? static_cast<QWidget*>(other.box) : other.grid;
                        if (to && to != target && !to->isAncestorOf(target)) {
                            to->setFocus(Qt::MouseFocusReason);
                            QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(2, 2));
                        }
                        break;
                    }
                    case Way::AnotherRow:
                        ClickAnotherRow(place.grid ? place.grid.data() : FirstGridWithRows(screen));
                        break;
                    case Way::Escape:
                        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target,
                                        Qt::Key_Escape);
                        break;
                    case Way::Close:
                        screen->close();
                        break;
                    }
                    QCoreApplication::processEvents();
                    // A text the box showed and took back was refused: told.
                    const bool toldNow = app.Messages().size() > shownBefore;
                    if (typed && guard && screen->isVisible() && shownTyped == *typed && !toldNow &&
                        TextOf(guard) != *typed && !closes && c.way != Way::AnotherRow)
                        problems << place.name + u": 「"_s + *typed + u"」 became 「"_s + TextOf(guard) +
                                        u"」 without a word"_s;
                }
                // A screen a refusal kept open is closed as a user would
                // after reading the message.
                if (closes && screen->isVisible())
                    screen->close();
            });
            if (!opened)
                break;
            if (count == 0) {
                unreachable << form + u": no editable box or cell"_s;
                break;
            }
            if (at == 0)
                reached << form;
            for (const QString& u : Untyped(before, Take(app.workplace()), shown))
                problems << u;
            for (const QString& p : std::as_const(problems))
                findings << form + u": "_s + p;
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    RecordProperty("reached", reached.join(u' ').toStdString());
    if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
        std::cout << "reached: " << reached.join(u' ').toStdString() << "\nnot reached:\n"
                  << unreachable.join(u'\n').toStdString() << "\n";
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
    EXPECT_FALSE(reached.isEmpty());
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Typing t : {Typing::Mistyped, Typing::HalfTyped, Typing::CancelledComposition, Typing::OpenComposition})
        for (Way w : {Way::Tab, Way::ClickElsewhere, Way::AnotherRow, Way::Escape, Way::Close})
            for (int part = 0; part < kParts; ++part)
                cases.push_back({t, w, part});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, StoredAsTypedTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(NameOf(info.param.typing)) + "_" + NameOf(info.param.way) + "_" +
           std::to_string(info.param.part + 1);
});

// A read-only box of any screen takes nothing: no key, no paste, no text
// committed by an input method (what it shows is what is printed and
// stored).
class ReadOnlyBoxesTest : public ::testing::TestWithParam<int> {};

TEST_P(ReadOnlyBoxesTest, TakeNoKeysPasteOrInputMethodText)
{
    test::AppDriver app;
    QStringList forms = app.window().Screens().Forms();
    forms.sort();
    QStringList findings;
    int boxes = 0;
    for (int f = GetParam(); f < forms.size(); f += kParts) {
        const QString& form = forms[f];
        if (test::IsCommandForm(form))
            continue;
        app.WhenModal([&] { app.window().Open(form, {}, &app.window()); }, [&](QWidget* screen) {
            const test::OtherDialogsCloser others(screen);
            for (QLineEdit* box : screen->findChildren<QLineEdit*>()) {
                if (!box->isVisible() || !box->isReadOnly() || !screen->isVisible())
                    continue;
                ++boxes;
                const QString before = box->text();
                box->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(box, u"7"_s);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                QInputMethodEvent compose(u"１５００"_s, {});
                QApplication::sendEvent(box, &compose);
                QInputMethodEvent commit;
                commit.setCommitString(u"１５００"_s);
                QApplication::sendEvent(box, &commit);
                if (box->text() != before)
                    findings << form + u": "_s + box->objectName() + u" 「"_s + before + u"」 -> 「"_s + box->text() +
                                    u"」"_s;
            }
        });
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << form.toStdString();
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
    RecordProperty("boxes", boxes);
}

INSTANTIATE_TEST_SUITE_P(Screens, ReadOnlyBoxesTest, ::testing::Range(0, kParts),
                         [](const auto& info) { return "part_" + std::to_string(info.param + 1); });

// The control: a valid value typed into the ledger's 住民税 is stored, by
// each way out, in the row it was typed for.
class StoredAsTypedControlTest : public ::testing::TestWithParam<Way> {};

TEST_P(StoredAsTypedControlTest, AValidValueIsStored)
{
    test::AppDriver app;
    const QVariant key = test::FirstActiveEmployee(app.workplace(), u"氏名ID"_s);
    ASSERT_TRUE(key.isValid());
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmTekiyo"_s, {}, &app.window()); },
                                      [&](QWidget* screen) {
        auto* tax = screen->findChild<QLineEdit*>(u"Text23"_s);
        ASSERT_NE(tax, nullptr);
        tax->setFocus(Qt::MouseFocusReason);
        tax->selectAll();
        QTest::keyClicks(tax, u"1234"_s);
        switch (GetParam()) {
        case Way::Tab: QTest::keyClick(tax, Qt::Key_Tab); break;
        case Way::ClickElsewhere: {
            auto* other = screen->findChild<QLineEdit*>(u"Text7"_s);
            other->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(other, Qt::LeftButton);
            break;
        }
        case Way::AnotherRow: ClickAnotherRow(screen->findChild<QAbstractItemView*>(u"DataGrid1"_s)); break;
        case Way::Escape: QTest::keyClick(tax, Qt::Key_Escape); break;
        case Way::Close: screen->close(); break;
        }
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(app.workplace()
                  .Scalar(u"SELECT 住民税 FROM 従業員情報 WHERE 氏名ID = "_s + key.toString())
                  .toInt(),
              1234);
    EXPECT_EQ(app.workplace().Scalar(u"SELECT COUNT(*) FROM 従業員情報 WHERE 住民税 = 1234"_s).toInt(), 1);
    EXPECT_TRUE(app.MessageTexts().filter(u"誤り"_s).isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, StoredAsTypedControlTest,
                         ::testing::Values(Way::Tab, Way::ClickElsewhere, Way::AnotherRow, Way::Escape, Way::Close),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace divez
