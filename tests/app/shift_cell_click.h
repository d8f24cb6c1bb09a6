#pragma once

// A click on one cell of a shift screen's grid, as a user makes it: the
// row scrolled into sight first, then the mouse on the cell's middle.

#include "shifts/shift_screen_base.h"

#include <QCoreApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez::test {

inline void ClickShiftCell(ShiftScreenBase* s, int row, ShiftField field)
{
    const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
    ASSERT_TRUE(cell.isValid());
    s->grid()->scrollTo(cell);
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
    QCoreApplication::processEvents();
}

}  // namespace divez::test
