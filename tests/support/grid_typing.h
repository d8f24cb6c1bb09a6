#pragma once

// Typing into a grid cell the way a user does, through the real cell editor
// and the real message boxes: the box that the edit opens is read and then
// dismissed with its default button from inside its own modal loop.

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace divez::test {

enum class EndOfEdit { Enter, Tab };

// Opens the editor of the cell at `index` with its text selected, lets
// `type` type into it and ends the edit with `end`. Returns the texts of the
// message boxes shown meanwhile; `type` is not called when no editor opened.
inline QStringList EditCell(QAbstractItemView* grid, const QModelIndex& index,
                            const std::function<void(QLineEdit*)>& type, EndOfEdit end = EndOfEdit::Enter)
{
    QStringList shown;
    QTimer dismisser;
    dismisser.setInterval(30);
    QObject::connect(&dismisser, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << box->text();
        // A box that stays up while the user reads it runs its loop long
        // enough to delete what was closed meanwhile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->escapeButton())
            button->click();
        else
            box->reject();
    });
    dismisser.start();

    QWidget* window = grid->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        editor = grid->viewport()->findChild<QLineEdit*>();
    if (editor) {
        editor->selectAll();
        type(editor);
        QTest::keyClick(editor, end == EndOfEdit::Enter ? Qt::Key_Return : Qt::Key_Tab);
    }
    // The commit may be queued; let it run, with its box, to the end.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(20);
    return shown;
}

// Types `text` key by key into the cell at `index` and ends the edit with
// `end`. Returns the texts of the message boxes shown meanwhile.
inline QStringList TypeIntoCell(QAbstractItemView* grid, const QModelIndex& index,
                                const QString& text, EndOfEdit end = EndOfEdit::Enter)
{
    return EditCell(grid, index, [&text](QLineEdit* editor) { QTest::keyClicks(editor, text); }, end);
}

}  // namespace divez::test
