// A composition left open in a cell of the schedule entry list and ended
// by a click on the period's date box is the cell's: typed there and judged
// by the cell's own check, stored when it is a date or a time, refused with
// the cell's message when not. It never vanishes without a word.
#include "calendars/reservation_entry_dialog.h"
#include "calendars/schedule_entry_dialog.h"

#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/date_typing.h"
#include "ui/messages.h"
#include "ui/number_typing.h"
#include "ui/screen_table.h"
#include "ui/typing_guards.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

enum class ComposedScreen { Schedule, Reservation };

struct ComposedCellCase {
    const char* label;
    ComposedScreen screen;
    int column;
    const char16_t* composed;
    const char* stored;  // the row's value afterwards, as the workplace keeps it
    const char* told;    // part of the message shown, or empty for none
};
void PrintTo(const ComposedCellCase& c, std::ostream* os) { *os << c.label; }

class ScheduleComposedCellTest : public ::testing::TestWithParam<ComposedCellCase> {
protected:
    void SetUp() override
    {
        // The programs' own typing rules, as every main installs them; taken
        // away again where this test put them there.
        for (const char* name : {"divezDateBoxWatcher", "divezTypingGuards"})
            if (!qApp->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
                installed_ << QString::fromLatin1(name);
        AcceptTypedDatesEverywhere(qApp);
        AcceptFullWidthNumbersEverywhere(qApp);
        GuardTypingEverywhere(qApp);
        session_.BaseHour = 0;
        context_.db = w_.db();
        context_.session = &session_;
        context_.rights = EditRights::Full();
        context_.opener = &opener_;
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            told_ << r.text;
            return QMessageBox::Ok;
        });
        w_.Run(u"INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) VALUES ('2024-04-01', '09:00', '10:00', '棚卸')"_s);
        w_.Run(u"INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容) VALUES ('2024-04-02', '13:00', '14:00', '会議')"_s);
        for (const char* start : {"12:00", "12:30"})
            w_.Run(u"INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名, 最大人数) VALUES ('2024-04-01', '%1', '13:00', '小林', '2')"_s
                       .arg(QLatin1String(start)));
    }
    void TearDown() override
    {
        SetMessageHandler(previous_);
        for (const QString& name : std::as_const(installed_))
            delete qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    }

    test::TempWorkplace w_;
    SessionState session_;
    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    ScreenContext context_;
    MessageHandler previous_;
    QStringList told_;
    QStringList installed_;
};

TEST_P(ScheduleComposedCellTest, AClickOnTheDateBoxJudgesTheCompositionInItsCell)
{
    const ComposedCellCase& c = GetParam();
    const bool schedule = c.screen == ComposedScreen::Schedule;
    std::unique_ptr<QDialog> dialog;
    if (schedule)
        dialog = std::make_unique<ScheduleEntryDialog>(context_, QDate(2024, 4, 1), QDate(2024, 4, 2), true, false);
    else
        dialog = std::make_unique<ReservationEntryDialog>(w_.db(), QDate(2024, 4, 1), true, &session_, QColor());
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* grid = dialog->findChild<QTableWidget*>(u"DataGrid1"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    // The entry in each row, in the order shown.
    const auto shownIds = [&] {
        if (!schedule)
            return static_cast<ReservationEntryDialog*>(dialog.get())->ShownIds();
        QList<qint64> ids;
        for (int r = 0; r < grid->rowCount(); ++r)
            ids << grid->item(r, 0)->text().toLongLong();
        return ids;
    };
    const qint64 id = shownIds().first();
    const QString table = schedule ? u"予定表"_s : u"予約表"_s;
    const QString column = c.column == ScheduleEntryDialog::kDateColumn ? u"日付"_s : u"開始時刻"_s;

    // A click on the cell, then the input method composes at the grid,
    // which opens the cell's editor for it.
    const QModelIndex cell = grid->model()->index(0, c.column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    test::ComposeLeftOpen(focus, QString::fromUtf16(c.composed));
    ASSERT_NE(grid->indexWidget(cell), nullptr);

    auto* from = dialog->findChild<QDateEdit*>(u"DTPicker1"_s);
    ASSERT_NE(from, nullptr);
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(8, from->height() / 2));
    QTest::qWait(100);

    EXPECT_EQ(w_.Scalar(u"SELECT %1 FROM %2 WHERE ID = %3"_s.arg(column, table).arg(id)).toString(),
              QString::fromLatin1(c.stored));
    if (*c.told) {
        ASSERT_EQ(told_.size(), 1) << told_.join(u" / "_s).toStdString();
        EXPECT_TRUE(told_.first().contains(QString::fromUtf8(c.told))) << told_.first().toStdString();
    } else {
        EXPECT_TRUE(told_.isEmpty()) << told_.join(u" / "_s).toStdString();
    }
    // The list shows what is stored for the entry.
    const qsizetype row = shownIds().indexOf(id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->item(int(row), c.column)->text().replace(u'/', u'-'), QString::fromLatin1(c.stored));
    dialog->hide();
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

constexpr int kDateCell = ScheduleEntryDialog::kDateColumn, kStartCell = ScheduleEntryDialog::kStartColumn;

INSTANTIATE_TEST_SUITE_P(
    Composed, ScheduleComposedCellTest,
    ::testing::Values(
        ComposedCellCase{"ScheduleMonthAndDay", ComposedScreen::Schedule, kDateCell, u"１２・３０", "2024-12-30", ""},
        ComposedCellCase{"ScheduleWholeDate", ComposedScreen::Schedule, kDateCell, u"２０２４０４０２", "2024-04-02", ""},
        // Four digits over the whole date are its year: 1230 is none.
        ComposedCellCase{"ScheduleDigitsOfNoYear", ComposedScreen::Schedule, kDateCell, u"１２３０", "2024-04-01",
                         "日付に誤りがあります"},
        ComposedCellCase{"ScheduleNoDate", ComposedScreen::Schedule, kDateCell, u"１３・４０", "2024-04-01",
                         "日付に誤りがあります"},
        ComposedCellCase{"ScheduleTime", ComposedScreen::Schedule, kStartCell, u"０９３０", "09:30", ""},
        ComposedCellCase{"ScheduleNoTime", ComposedScreen::Schedule, kStartCell, u"９９９９", "09:00", "開始時刻"},
        ComposedCellCase{"ReservationMonthAndDay", ComposedScreen::Reservation, kDateCell, u"１２・３０", "2024-12-30", ""},
        ComposedCellCase{"ReservationDigitsOfNoYear", ComposedScreen::Reservation, kDateCell, u"１２３０", "2024-04-01",
                         "日付に誤りがあります"}),
    [](const ::testing::TestParamInfo<ComposedCellCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
