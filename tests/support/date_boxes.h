#pragma once

// The date boxes of the screens, built alike for the typing tests: a plain
// one (the daily schedule's 日付), a period's from and to (the other end
// follows when the period would turn round), a grid's date cell (the
// schedule book's 日付) and a box of months; and the messages the boxes
// show, kept instead of shown.

#include "support/messages_kept.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace divez::test {

inline const QString kDateBoxDayFormat = QStringLiteral("yyyy/MM/dd");
inline const QString kDateBoxWeekdayFormat = QStringLiteral("yyyy/MM/dd (ddd)");
inline const QString kDateBoxMonthFormat = QStringLiteral("yyyy年 M月");

enum class DateBox { Plain, PeriodFrom, PeriodTo, GridCell, Month };

// The grid's date cell, edited with a date box as the schedule book does:
// Enter takes the date into the cell.
class DateCell final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QDateEdit(parent);
        editor->setObjectName(QStringLiteral("cellEditor"));
        editor->setDisplayFormat(kDateBoxDayFormat);
        editor->setMinimumDate(QDate(2001, 1, 1));
        editor->setCalendarPopup(true);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QDateEdit*>(editor)->setDate(QDate::fromString(index.data().toString(), kDateBoxDayFormat));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QDateEdit*>(editor)->date().toString(kDateBoxDayFormat));
    }
};

// A window with the boxes of one kind and the field before them.
struct DateScreen {
    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
    QDateEdit* box = nullptr;
    QTableWidget* grid = nullptr;

    // The date the box (or the grid's cell) holds now.
    QDate Taken() const
    {
        if (grid)
            return QDate::fromString(grid->item(0, 0)->text(), kDateBoxDayFormat);
        return box->date();
    }
};

inline QDateEdit* NewDateBox(QWidget* parent, const QDate& date, const QString& format)
{
    auto* box = new QDateEdit(date, parent);
    box->setDisplayFormat(format);
    box->setMinimumDate(QDate(2001, 1, 1));
    box->setCalendarPopup(true);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    return box;
}

// The window with the box to type into focused as a user reaches it (Tab
// from the field before it, the cell opened with F2), at `date`; a period's
// other end at `other`.
inline void MakeDateScreen(DateScreen& s, DateBox kind, const QDate& date, const QDate& other = {})
{
    s.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(s.window.get());
    s.before = new QLineEdit(s.window.get());
    layout->addWidget(s.before);
    switch (kind) {
    case DateBox::Plain:
    case DateBox::Month:
        s.box = NewDateBox(s.window.get(), date, kind == DateBox::Month ? kDateBoxMonthFormat : kDateBoxDayFormat);
        layout->addWidget(s.box);
        break;
    case DateBox::PeriodFrom:
    case DateBox::PeriodTo: {
        const bool from = kind == DateBox::PeriodFrom;
        s.from = NewDateBox(s.window.get(), from ? date : other, kDateBoxDayFormat);
        s.to = NewDateBox(s.window.get(), from ? other : date, kDateBoxWeekdayFormat);
        layout->addWidget(s.from);
        layout->addWidget(s.to);
        QObject::connect(s.from, &QDateEdit::dateChanged, s.window.get(),
                         [f = s.from, t = s.to] { KeepPeriodInOrder(f, t, true); });
        QObject::connect(s.to, &QDateEdit::dateChanged, s.window.get(),
                         [f = s.from, t = s.to] { KeepPeriodInOrder(f, t, false); });
        s.box = from ? s.from : s.to;
        if (!from)
            QWidget::setTabOrder(s.before, s.to);
        break;
    }
    case DateBox::GridCell:
        s.grid = new QTableWidget(1, 1, s.window.get());
        s.grid->setItemDelegate(new DateCell(s.grid));
        s.grid->setItem(0, 0, new QTableWidgetItem(date.toString(kDateBoxDayFormat)));
        s.grid->horizontalHeader()->setDefaultSectionSize(160);
        layout->addWidget(s.grid);
        break;
    }
    s.window->resize(360, 200);
    s.window->show();
    QApplication::setActiveWindow(s.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    if (s.grid) {
        s.grid->setFocus();
        s.grid->setCurrentCell(0, 0);
        QTest::keyClick(s.grid, Qt::Key_F2);
        s.box = s.grid->findChild<QDateEdit*>(QStringLiteral("cellEditor"));
        ASSERT_NE(s.box, nullptr);
    } else {
        s.before->setFocus();
        QTest::keyClick(s.before, Qt::Key_Tab);
    }
    ASSERT_TRUE(s.box->hasFocus());
}

}  // namespace divez::test
