#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace divez::test {

// Makes `widget`'s window the active one and waits until it is: a click in a
// window that is not active yet may go to the one that was.
inline bool ActivateWindowOf(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Opens `box`'s drop-down list with a click on its arrow, as a user does, and
// waits until the list is shown as the popup that takes the mouse.
inline bool OpenPopupOf(QComboBox* box)
{
    if (!ActivateWindowOf(box))
        return false;
    if (!box->view()->isVisible())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    return QTest::qWaitFor([box] {
        return box->view()->isVisible() && QApplication::activePopupWidget() != nullptr;
    });
}

// Chooses row `row` of `box`'s drop-down list with the mouse (opening the list
// first when it is closed) and waits until the list has closed; false when
// the list did not take the pick. The pointer comes onto the item from a
// point beside it: the list takes its release as a pick only after the
// pointer has moved in it, and a move to where the pointer already stands
// (as it does after the same pick in an earlier case) is never delivered.
inline bool PickFromPopup(QComboBox* box, int row)
{
    if (!OpenPopupOf(box))
        return false;
    QAbstractItemView* list = box->view();
    const QModelIndex item = list->model()->index(row, box->modelColumn());
    if (!item.isValid())
        return false;
    list->scrollTo(item);
    const QRect rect = list->visualRect(item);
    const QPoint at = rect.center();
    QTest::mouseMove(list->viewport(), QPoint(rect.left() + 2, rect.top() + 1));
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    return QTest::qWaitFor([list] { return !list->isVisible(); });
}

// The same for the row that shows `text` exactly.
inline bool PickFromPopup(QComboBox* box, const QString& text)
{
    const int row = box->findText(text, Qt::MatchExactly);
    return row >= 0 && PickFromPopup(box, row);
}

}  // namespace divez::test
