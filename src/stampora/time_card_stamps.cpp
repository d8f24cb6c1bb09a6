// The time card's work at the clock: choosing the employee, clocking in
// and out, and the day's lists.
#include "stampora/time_card_window.h"
#include "workplace/file_trouble.h"
#include "stampora/time_card_input_gate.h"
#include "stampora/twips.h"

#include "data/content_mark.h"
#include "data/database.h"
#include "data/half_width.h"
#include "data/server_work_beside.h"
#include "data/server_address.h"
#include "data/stored_date.h"
#include "data/workplace_kind.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "workplace/workplace_connect.h"
#include "data/storage_failure.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kNotSelected = u"従業員氏名が選択されていません。"_s;
const QString kHoursError = u"休憩時間または勤務時間に誤りがあります。"_s;

// Grid column widths in twips, by column name (0 hides a column).
int GridColumnTwips(const QString& column)
{
    static const QHash<QString, int> widths{
        {u"ID"_s, 0},          {u"日付"_s, 1400},     {u"氏名ID"_s, 820},   {u"氏名"_s, 1700},
        {u"出勤時刻"_s, 900},  {u"退勤時刻"_s, 900},  {u"休憩時間"_s, 820}, {u"勤務時間"_s, 820},
        {u"残業時間"_s, 820},  {u"早朝時間"_s, 820},  {u"深夜時間"_s, 820}, {u"特別手当"_s, 820},
        {u"通勤"_s, 0},        {u"担当ID"_s, 0}};
    return widths.value(column, 820);
}

// A grid cell as shown: dates in the screens' yyyy/MM/dd, the rest as stored.
QString CellText(const QString& column, const QVariant& value)
{
    if (column == u"日付"_s) {
        const QDate date = FromStoredDate(value.toString());
        if (date.isValid())
            return ToShownDate(date);
    }
    return value.toString();
}

bool AskCaution(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.icon = QMessageBox::Warning;
    r.title = u"Caution"_s;
    r.text = text;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    r.defaultButton = QMessageBox::No;
    return ShowMessage(parent, r) == QMessageBox::Yes;
}

// The number typed into the ID box: digits with blanks around, or a decimal
// rounded half to even, full-width as an input method gives them; nothing
// for other text or a number beyond 32 bits.
std::optional<qint64> ReadEmployeeNumber(const QString& text)
{
    bool ok = false;
    const double value = ToHalfWidthNumber(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

}  // namespace

void TimeCardWindow::WithDatabase(const std::function<void(const QSqlDatabase&)>& work)
{
    if (!beside_) {
        // A file another program holds (its long write) is waited for
        // beside the window too: the clock goes on and the wait is told.
        beside_ = std::make_unique<ServerWorkBeside>(true);
        beside_->SetWaitNotice([this](bool waiting) { ShowWaitNotice(waiting); });
        // A press given during the wait is seen as it is given.
        beside_->SetInputGate(inputGate_);
    }
    beside_->Run(QSqlDatabase::database(connection_, false), work);
    AfterWait();
}

void TimeCardWindow::AfterWait()
{
    if ((beside_ && beside_->Busy()) || openingBeside_)
        return;
    inputGate_->WaitEnded();
    if (inputGate_->Holds())
        QTimer::singleShot(0, this, &TimeCardWindow::HandOnHeldInput);
}

void TimeCardWindow::HandOnHeldInput()
{
    const auto waiting = [this] { return (beside_ && beside_->Busy()) || openingBeside_; };
    // Never into the window behind a question or message a handler has up
    // (a key kept would type into a box, a click press a button under it):
    // after it is answered.
    const auto asking = [] { return QApplication::activeModalWidget() != nullptr; };
    inputGate_->HandOn([&] { return waiting() || asking(); }, [this](const QString& stamp) { TellLatePress(stamp); });
    // Stopped for a wait: its end hands on the rest.
    if (inputGate_->Holds() && !waiting())
        QTimer::singleShot(100, this, &TimeCardWindow::HandOnHeldInput);
}

void TimeCardWindow::ShowWaitNotice(bool waiting)
{
    if (waiting) {
        if (waitNoticeShown_)
            return;
        waitNoticeShown_ = true;
        statusBeforeWait_ = statusLine_->text();
        statusLine_->setText(IsServerAddress(settings_.databasePath)
                                 ? u"データベースサーバーの応答を待っています…（この間に押された出勤・退勤は記録しません）"_s
                                 : u"他のプログラムがファイルに書き込み中です。終わるのを待っています…（この間に押された出勤・退勤は記録しません）"_s);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        return;
    }
    if (!waitNoticeShown_)
        return;
    waitNoticeShown_ = false;
    statusLine_->setText(statusBeforeWait_);
    QApplication::restoreOverrideCursor();
}

void TimeCardWindow::CloseWorkplaceConnections()
{
    // The work beside has a connection of its own to the same workplace
    // (kept while a work of it is under way: it ends on its own).
    if (beside_ && !beside_->Busy())
        beside_.reset();
    CloseWorkplaceFile(connection_);
}

// ---- Selection ----------------------------------------------------------------

void TimeCardWindow::SetIdText(const QString& text)
{
    const bool was = settingText_;
    settingText_ = true;
    idBox_->setText(text);
    settingText_ = was;
}

bool TimeCardWindow::HasSelection() const { return nameBox_->Chosen().has_value(); }

std::optional<ClockEmployee> TimeCardWindow::StampedEmployee() const
{
    const std::optional<NameBoxEmployee> chosen = nameBox_->Chosen();
    if (!chosen || chosen->name != nameBox_->currentText())
        return std::nullopt;
    return ClockEmployee{chosen->id, chosen->name};
}

void TimeCardWindow::LookupEmployeeById(const QString& text)
{
    if (text.isEmpty())
        return;
    const std::optional<qint64> number = ReadEmployeeNumber(text);
    if (number && !connected_ && !settings_.databasePath.isEmpty()) {
        // Nothing to look the number up in: it stays typed, and the line
        // says why no name comes and what brings the workplace back.
        nameBox_->ShowChoices({}, QString());
        shiftLine_->hide();
        statusLine_->setText(openRetryable_ ? u"データベースに接続されていません。「出勤」か「退勤」を押すと、もう一度接続します。"_s
                                            : u"データベースに接続されていないため、氏名IDから従業員を探せません。"_s);
        return;
    }
    if (!number || !connected_) {
        SetIdText(QString());
        nameBox_->ShowChoices({}, QString());
        shiftLine_->hide();
        return;
    }
    const QString normal = QString::number(*number);
    if (normal != text) {
        const int cursor = idBox_->cursorPosition();
        SetIdText(normal);
        idBox_->setCursorPosition(std::min(cursor, int(normal.size())));
    }
    selectedById_ = true;
    QList<ClockEmployee> found;
    DbResult read;
    WithDatabase([&](const QSqlDatabase& db) { read = FindEmployeeById(db, *number, &found); });
    if (!read) {
        SetIdText(QString());
        nameBox_->ShowChoices({}, QString());
        shiftLine_->hide();
        // Not a missing choice: the staff could not be read, and why.
        const QString cause = KnownStorageCause(read.error, u"氏名IDの検索"_s);
        Caution(this, LookupFailureHead() + cause + InputDuringWaitText());
        return;
    }
    // The number chose the person: the name box shows them without looking
    // the name up again (田中 would match 田中一郎 too).
    QList<NameBoxEmployee> choices;
    for (const ClockEmployee& e : found)
        choices.append({e.id, e.name});
    nameBox_->ShowChoices(choices, found.size() == 1 ? found.first().name : QString());
    ShowNameFromItsStart();
    workingDate_ = Now().date();
    ShowTodaysShift();
    if (perEmployeeBox_->isChecked())
        RefreshAttendanceGrid();
}

Result<QList<NameBoxEmployee>> TimeCardWindow::LookupEmployeesByName(
    DbResult (*find)(const QSqlDatabase&, const QString&, QList<ClockEmployee>*), const QString& text)
{
    using R = Result<QList<NameBoxEmployee>>;
    if (!connected_)
        return R::Ok({});
    // Keys typed while a failed lookup was waited for come in at once after
    // it: the box takes them as typed, without asking a server that has
    // just not answered, and the next key asks again.
    if (!nameLookupFailure_.isEmpty() && nameLookupToldAt_.isValid() && nameLookupToldAt_.elapsed() < 300)
        return R::Fail(nameLookupFailure_);
    nameLookupFailure_.clear();
    QList<ClockEmployee> found;
    DbResult read;
    WithDatabase([&](const QSqlDatabase& db) { read = find(db, text, &found); });
    if (!read) {
        nameLookupFailure_ = read.error;
        nameLookupToldAt_.invalidate();
        // Not a name nobody has: the staff could not be read, and why.
        const QString cause = KnownStorageCause(read.error, u"従業員氏名の検索"_s);
        Caution(this, LookupFailureHead() + cause + InputDuringWaitText());
        nameLookupToldAt_.start();
        return R::Fail(read.error);
    }
    QList<NameBoxEmployee> employees;
    for (const ClockEmployee& e : found)
        employees.append({e.id, e.name});
    return R::Ok(employees);
}

QString TimeCardWindow::LookupFailureHead()
{
    // A press of 出勤 or 退勤 moved the focus and so ran the lookup: the
    // stamp is what the person asked for, and it is not recorded. The press
    // itself, handled after this, says nothing more.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == clockInButton_ || focus == clockOutButton_)) {
        const QString stamp = focus == clockInButton_ ? u"出勤"_s : u"退勤"_s;
        stampRefusedAt_.start();
        return stamp + u"を記録していません。従業員を読み込めなかったため、だれの"_s + stamp +
               u"か確かめられません。\n"_s;
    }
    return u"従業員を読み込めませんでした。\n"_s;
}

QString TimeCardWindow::InputDuringWaitText()
{
    return inputGate_->DropGivenInput() ? u"\n応答を待っている間に入力されたキーやボタンは受け付けていません。"_s
                                        : QString();
}

bool TimeCardWindow::PressAlreadyRefused()
{
    if (!stampRefusedAt_.isValid() || stampRefusedAt_.elapsed() > 1000)
        return false;
    stampRefusedAt_.invalidate();
    RestoreFocus();
    return true;
}

void TimeCardWindow::SelectEmployeeByName()
{
    if (!connected_)
        return;
    // The box has looked the text up and, with one match, completed it.
    // The ID box never shows a number the name no longer stands for.
    if (const std::optional<int> id = nameBox_->ChosenId())
        SetIdText(QString::number(*id));
    else
        SetIdText(QString());
    workingDate_ = Now().date();
    if (perEmployeeBox_->isChecked())
        RefreshAttendanceGrid();
    ShowTodaysShift();
}

void TimeCardWindow::ShowTodaysShift()
{
    const std::optional<int> chosen = nameBox_->ChosenId();
    if (!chosen || !connected_) {
        shiftLine_->hide();
        return;
    }
    workingDate_ = ShownBusinessDate(Now(), settings_.baseHour);
    std::optional<QPair<QString, QString>> shift;
    bool read = false;
    WithDatabase([&](const QSqlDatabase& db) { read = FirstShiftOfDay(db, *chosen, workingDate_, &shift).ok; });
    // A shift that could not be read is no day without a shift.
    shiftLine_->setText(read ? TodaysShiftText(shift) : u"　今日のシフトを読み込めませんでした　"_s);
    shiftLine_->show();
}

void TimeCardWindow::PickNameFromGrid(int row, int column)
{
    const QStandardItem* header = gridModel_->horizontalHeaderItem(column);
    if (!header || header->text() != u"氏名"_s)
        return;
    const QString name = gridModel_->index(row, column).data().toString();
    selectedById_ = false;
    // As if typed and left: the exact name is the one chosen.
    nameBox_->PickName(name);
    ShowNameFromItsStart();
}

void TimeCardWindow::ShowNameFromItsStart()
{
    // A name filled in from the ID or the grid is read, not typed on: a
    // name longer than the box shows its start (the family name), not its
    // end where the caret of a set text stands.
    if (QLineEdit* line = nameBox_->lineEdit(); line && !line->hasFocus())
        line->setCursorPosition(0);
}

void TimeCardWindow::RestoreFocus()
{
    if (selectedById_)
        idBox_->setFocus();
    else
        nameBox_->setFocus();
}

void TimeCardWindow::ClearSelectionAfterStamp()
{
    if (perEmployeeBox_->isChecked())
        return;
    SetIdText(QString());
    // The emptied name box lists every active employee again, none chosen.
    nameBox_->Reset();
    shiftLine_->hide();
}

bool TimeCardWindow::DatedByBusinessDay() const
{
    // The box is hidden and clear when the business day starts at midnight.
    return datingBox_->isChecked();
}

// ---- Clock-in and clock-out -----------------------------------------------------

bool TimeCardWindow::RefuseStamp(const QString& stamp)
{
    if (!connected_) {
        // Without a file name the window says so already; the stamp asks
        // for a name as it always has.
        if (settings_.databasePath.isEmpty())
            return false;
        // A file another program held at the start may be free by now: the
        // press opens it again (and says again what is wrong if it is not).
        if (openRetryable_) {
            openRetryable_ = false;
            openTrouble_.clear();
            started_ = false;
            StartUp();
            if (connected_) {
                // A number typed while it was not open is looked up now.
                if (!idBox_->text().isEmpty())
                    LookupEmployeeById(idBox_->text());
                Inform(this, u"データベースに接続しました。氏名を選んでから、もう一度「"_s + stamp +
                                 u"」を押してください。"_s);
            }
            RestoreFocus();
            return true;
        }
        const QString cause =
            openTrouble_.isEmpty() ? OpenFailureCause(settings_.databasePath, {}, true) : openTrouble_;
        Caution(this, u"データベースに接続されていないため、"_s + stamp + u"を記録できません。\n"_s + cause);
    } else if (damaged_) {
        Caution(this, u"ファイルが破損しているため、"_s + stamp + u"を記録できません。\n\n"_s +
                          DamagedFileMessage(settings_.databasePath));
    } else if (readOnly_) {
        Caution(this, u"ファイルが読み取り専用のため、"_s + stamp + u"を記録できません。\n"_s +
                          FileTroubleText({FileTrouble::ReadOnly, {}}));
    } else {
        return false;
    }
    RestoreFocus();
    return true;
}

void TimeCardWindow::TellLatePress(const QString& stamp)
{
    const QString waitedFor = IsServerAddress(settings_.databasePath)
                                  ? u"データベースサーバーの応答を待っている間に押されたため、"_s
                                  : u"他のプログラムがファイルに書き込み終わるのを待っている間に押されたため、"_s;
    Inform(this, stamp + u"は記録していません。"_s + waitedFor + u"押された時刻が分かりません。\nもう一度「"_s +
                     stamp + u"」を押してください。"_s);
    RestoreFocus();
}

QString TimeCardWindow::WriteFailureText(const QString& stamp, const QString& error) const
{
    // The server may have stored it before it fell silent: pressing again
    // could stamp twice. The list shows what is stored once it answers.
    if (CommitOutcomeUnknown(error))
        return stamp + u"が記録されたかどうか分かりません。\n"_s + ShownFailure(error, u"打刻"_s) +
               u"\nもう一度押す前に、下の一覧で"_s + stamp +
               u"の記録を確かめてください（サーバーが応答するようになると、一覧を読み込み直します）。"_s;
    const QString head = stamp + u"を記録できませんでした。\n"_s;
    // A busy failure has waited the whole budget: say who holds the file.
    // Pressing again helps only then; a full disk, a moved or read-only file
    // needs its own remedy first.
    const StorageCause cause = StorageCauseIn(error);
    if (cause == StorageCause::Busy)
        return head + FileTroubleText({FileTrouble::Busy, {}}).replace(u"開いて"_s, u"「"_s + stamp + u"」を押して"_s);
    if (NeedsItsOwnRemedy(cause))
        return head + error;
    // A server names its own cause; there is no file to look at.
    if (IsServerAddress(settings_.databasePath))
        return head + ShownFailure(error, u"打刻"_s) + u"\nもう一度「"_s + stamp + u"」を押してください。"_s;
    const FileTroubleFinding trouble = ClassifyFileTrouble(settings_.databasePath, true);
    if (trouble.kind != FileTrouble::None)
        return head + FileTroubleText(trouble);
    return head + u"もう一度「"_s + stamp + u"」を押してください。"_s;
}

void TimeCardWindow::ClockIn()
{
    // The stamp carries the moment of the press, whatever the reads and the
    // write then wait for (a click begun before a wait: when it was let go).
    const QDateTime now = inputGate_->MomentOfHandedOnClick(clockInButton_).value_or(Now());
    if (PressAlreadyRefused())
        return;
    // A base-hour or rounding change made in the main program applies at once.
    ReloadSharedSettings();
    // What is wrong with the file comes first: no name can be chosen from a
    // file that is not open, and no choice would make the stamp go in.
    if (RefuseStamp(u"出勤"_s) || RefuseWithoutStartUpData(u"出勤"_s))
        return;
    const std::optional<ClockEmployee> employee = StampedEmployee();
    if (!employee) {
        Inform(this, kNotSelected);
        RestoreFocus();
        return;
    }
    if (!connected_) {
        Inform(this, u"データベースに接続されていないため、出勤を記録できません。"_s);
        RestoreFocus();
        return;
    }
    const QDate today = now.date();
    const HourOptions options = settings_.Options();
    const ClockStamp start = ClockInStamp(now.time(), options);
    workingDate_ = ClockInDate(today, start, settings_.baseHour, DatedByBusinessDay());

    ClockInRequest request;
    request.employee = *employee;
    request.date = workingDate_;
    request.startText = ClockInStartText(start, settings_.baseHour);
    request.now = now.time();
    request.dayOffset = int(workingDate_.daysTo(today));

    ClockInOutcome outcome;
    WithDatabase([&](const QSqlDatabase& db) { outcome = StoreClockIn(db, request); });
    if (outcome.status == ClockInStatus::NeedsConfirmation) {
        if (!AskCaution(this, u" 出勤履歴があります。続けますか？"_s)) {
            RestoreFocus();
            return;
        }
        request.furtherConfirmed = true;
        WithDatabase([&](const QSqlDatabase& db) { outcome = StoreClockIn(db, request); });
    }
    switch (outcome.status) {
    case ClockInStatus::Stored:
        inputGate_->ForgetLatePress(u"出勤"_s);
        AppendGridRow(outcome.id);
        ClearSelectionAfterStamp();
        break;
    case ClockInStatus::Refused:
        Inform(this, u"出勤の入力はできませんでした。"_s);
        break;
    case ClockInStatus::NeedsConfirmation:
    case ClockInStatus::DatabaseError:
        ReadAgainWhenAnswered(outcome.error);
        Inform(this, WriteFailureText(u"出勤"_s, outcome.error) + InputDuringWaitText());
        break;
    }
    RestoreFocus();
}

void TimeCardWindow::ReadAgainWhenAnswered(const QString& error)
{
    // The list is read again at the first look that reaches the workplace,
    // whether or not the stamp went in.
    if (follower_ && CommitOutcomeUnknown(error))
        follower_->Rebase(ContentMark{0, 0, /*settled=*/false});
}

void TimeCardWindow::ShowListTrouble(bool trouble)
{
    if (trouble) {
        listTroubleShown_ = true;
        statusLine_->setText(listReadAt_.isValid()
                                 ? u"出勤の一覧を読み込めませんでした。表示は %1 に読み込んだ内容です。"_s.arg(
                                       listReadAt_.toString(u"HH:mm"_s))
                                 : u"出勤の一覧を読み込めませんでした。"_s);
        return;
    }
    listReadAt_ = QTime::currentTime();
    if (!listTroubleShown_)
        return;
    listTroubleShown_ = false;
    statusLine_->setText(rules_.CompanyName);
}

void TimeCardWindow::AppendGridRow(qint64 id)
{
    // The new row shows at once, below the rows already listed, as a row
    // added to the grid's own rows; the next refresh sorts it in.
    if (gridModel_->columnCount() == 0) {
        RefreshAttendanceGrid();
        return;
    }
    QStringList columns;
    QList<QVariantList> rows;
    bool read = false;
    WithDatabase([&](const QSqlDatabase& db) { read = AttendanceRowById(db, id, &columns, &rows).ok; });
    if (!read || rows.isEmpty())
        return;
    QList<QStandardItem*> items;
    for (int c = 0; c < gridModel_->columnCount(); ++c) {
        const QString name = gridModel_->horizontalHeaderItem(c)->text();
        const int source = int(columns.indexOf(name));
        items.append(new QStandardItem(source >= 0 ? CellText(name, rows.first().at(source)) : QString()));
    }
    gridModel_->appendRow(items);
}

void TimeCardWindow::ClockOut()
{
    const QDateTime now = inputGate_->MomentOfHandedOnClick(clockOutButton_).value_or(Now());
    if (PressAlreadyRefused())
        return;
    ReloadSharedSettings();
    const QDate today = now.date();
    workingDate_ = today;
    if (RefuseStamp(u"退勤"_s) || RefuseWithoutStartUpData(u"退勤"_s))
        return;
    const std::optional<ClockEmployee> employee = StampedEmployee();
    if (!employee) {
        Inform(this, kNotSelected);
        RestoreFocus();
        return;
    }
    const bool automaticBreak = automaticBreakBox_->isChecked();
    std::optional<int> breakMinutes = 0;
    if (!automaticBreak) {
        breakMinutes = ParseBreakEntry(breakBox_->text());
        if (!breakMinutes) {
            Inform(this, u"休憩時間に誤りがあります。"_s);
            breakBox_->setFocus();
            return;
        }
    }
    if (!connected_) {
        Inform(this, u"データベースに接続されていないため、退勤を記録できません。"_s);
        RestoreFocus();
        return;
    }
    const HourOptions options = settings_.Options();
    const ClockStamp end = ClockOutStamp(now.time(), options);
    workingDate_ = ClockOutSearchDate(today, end, settings_.baseHour, DatedByBusinessDay());

    ClockOutRequest request;
    request.employeeId = employee->id;
    request.searchDate = workingDate_;
    request.input.end = end;
    request.input.clockDate = today;
    request.input.breakMinutes = *breakMinutes;
    request.input.automaticBreak = automaticBreak;
    request.options = options;
    request.rules = rules_;

    // The row is found and written in one transaction, so a row another
    // terminal completed a moment ago is seen here as completed.
    ClockOutResult result;
    WithDatabase([&](const QSqlDatabase& db) { result = StoreClockOutOfDay(db, request); });
    // Each yes is about the row as shown; when another terminal changed it
    // while the question was open, the person is asked again.
    while (result.status == ClockOutStatus::NeedsConfirmation) {
        if (!AskCaution(this, u" 退勤履歴があります。続けますか？"_s)) {
            RestoreFocus();
            return;
        }
        request.agreedRedo = result.row;
        WithDatabase([&](const QSqlDatabase& db) { result = StoreClockOutOfDay(db, request); });
    }
    const bool rowFound = result.row.id != 0;
    if (rowFound && !result.onSearchDay)
        workingDate_ = result.row.date;
    // The automatic break replaces a typed one, also when the write failed.
    if (automaticBreak && rowFound &&
        (result.status == ClockOutStatus::Stored || result.status == ClockOutStatus::DatabaseError))
        breakBox_->setText(QString::number(result.hours.breakMinutes));
    switch (result.status) {
    case ClockOutStatus::Stored:
        inputGate_->ForgetLatePress(u"退勤"_s);
        break;
    case ClockOutStatus::NeedsConfirmation:  // the loop above leaves only on another status
        RestoreFocus();
        return;
    case ClockOutStatus::NoRow:
        Inform(this, u"前日までの出勤履歴を確認しましたが、出勤はありませんでした。"_s);
        RestoreFocus();
        return;
    case ClockOutStatus::PreviousDayClosed:
        Inform(this, u"前日までの出勤履歴を確認しましたが、退勤履歴がない出勤はありませんでした。"_s);
        RestoreFocus();
        return;
    case ClockOutStatus::PreviousDayUnclear:
        Inform(this, u"前日までの出勤履歴を確認しましたが、該当する出勤を特定できませんでした。"_s);
        RestoreFocus();
        return;
    case ClockOutStatus::HoursRefused:
        switch (result.hours.outcome) {
        case ClockOutOutcome::TooLong:
            Inform(this, kHoursError +
                             u"\n勤務時間が23.5時間以上（または出勤から24時間以上）になるため、退勤は記録していません。"
                             "出勤の記録は退勤前のまま残っています。管理者に連絡してください。"_s);
            break;
        case ClockOutOutcome::BeforeStart:
            Inform(this, u"退勤時刻が出勤時刻より前になるため、退勤は記録していません。"
                           "出勤の記録は退勤前のまま残っています。時計と出勤時刻を確かめてください。"_s);
            break;
        default:
            Inform(this, kHoursError);
            break;
        }
        RestoreFocus();
        return;
    case ClockOutStatus::DatabaseError:
        if (!rowFound)
            Inform(this, u"出勤の記録を読み取れませんでした。退勤は記録されていません。\n"_s + result.error);
        else {
            ReadAgainWhenAnswered(result.error);
            Inform(this, WriteFailureText(u"退勤"_s, result.error) + InputDuringWaitText());
        }
        RestoreFocus();
        return;
    }
    breakBox_->clear();
    workingDate_ = Now().date();
    RefreshAttendanceGrid();
    ClearSelectionAfterStamp();
    RestoreFocus();
}

// ---- Lists ------------------------------------------------------------------------

void TimeCardWindow::RefreshAttendanceGrid()
{
    // Not before the start's reads: the server did not answer them.
    if (!connected_ || startReadPending_)
        return;
    // A write another program makes after this read is seen at the next
    // look: the mark is taken just before the read (on a server with it,
    // beside the window).
    const bool markBeside = follower_ && IsServerAddress(settings_.databasePath);
    if (follower_ && !markBeside)
        follower_->Rebase();
    // Before the base hour the business day that began yesterday is shown;
    // taken from the clock each time, so repeated refreshes never step
    // back further.
    workingDate_ = ShownBusinessDate(Now(), settings_.baseHour);
    GridFilter filter = GridFilter::AllRows;
    int employeeId = 0;
    if (perEmployeeBox_->isChecked()) {
        if (nameBox_->currentText().isEmpty()) {
            filter = GridFilter::NoEmployee;
        } else {
            filter = GridFilter::OneEmployee;
            employeeId = nameBox_->ChosenId().value_or(-1);
        }
    }
    QStringList columns;
    QList<QVariantList> rows;
    bool read = false;
    std::optional<ContentMark> mark;
    WithDatabase([&](const QSqlDatabase& db) {
        if (markBeside && !InTransaction(db))
            mark = ReadContentMark(db);
        read = AttendanceGridRows(db, workingDate_, filter, employeeId, &columns, &rows).ok;
    });
    // Not read: the rows shown stay, said to be the last read, and the
    // next look that reaches the workplace reads them again.
    if (!read) {
        ShowListTrouble(true);
        if (follower_)
            follower_->Rebase(ContentMark{0, 0, /*settled=*/false});
        return;
    }
    ShowListTrouble(false);
    if (markBeside)
        follower_->Rebase(mark);
    gridModel_->clear();
    gridModel_->setHorizontalHeaderLabels(columns);
    for (const QVariantList& row : rows) {
        QList<QStandardItem*> items;
        for (int c = 0; c < row.size(); ++c)
            items.append(new QStandardItem(CellText(columns.value(c), row.at(c))));
        gridModel_->appendRow(items);
    }
    for (int c = 0; c < columns.size(); ++c) {
        const int twips = GridColumnTwips(columns.at(c));
        grid_->setColumnHidden(c, twips == 0);
        if (twips > 0)
            grid_->setColumnWidth(c, Px(twips));
    }
}

void TimeCardWindow::RefreshDayLists()
{
    if (!connected_ || startReadPending_)
        return;
    QStringList schedule;
    QStringList reservations;
    bool scheduleRead = false;
    bool reservationsRead = false;
    WithDatabase([&](const QSqlDatabase& db) {
        scheduleRead = DayScheduleLines(db, workingDate_, &schedule).ok;
        reservationsRead = DayReservationLines(db, workingDate_, &reservations).ok;
    });
    if (scheduleRead) {
        scheduleList_->clear();
        scheduleList_->addItems(schedule);
    }
    if (reservationsRead) {
        reservationList_->clear();
        reservationList_->addItems(reservations);
    }
}

}  // namespace divez
