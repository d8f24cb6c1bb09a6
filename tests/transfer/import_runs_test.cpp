/*
 * Runs the employee, shift and attendance imports against a scratch workplace database and checks
 * what each reports and what it leaves in the tables. A test builds tab-separated lines, writes
 * them as a file, and passes its path to the import with options and, where the questions matter,
 * a set of scripted prompts. It then compares the outcome's status, counters and memo, the
 * questions and notices recorded, and the rows read back by SQL. The round trips at the end write
 * stored rows out in the export's form, delete them and import them again, so the base hour has to
 * be read before the rows are gone.
 */
#include "core/transfer/import_runs.h"

#include "data/paths.h"
#include "data/payroll_rules.h"
#include "core/transfer/column_mapping.h"
#include "core/transfer/table_text.h"

#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::TempWorkplace;

// An import file: the lines joined by CR LF, CP932.
QString WriteImportFile(const QString& folder, const QStringList& lines, const QString& name = QStringLiteral("in.txt"))
{
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The last line gets its CR LF too, so an empty string at the end of the lines becomes an
    // empty line of its own in the file, not just the end of the line before.
    f.write(EncodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // The file is flushed and closed by the destructor of f on return, before the caller hands the
    // path to an import.
    return path;
}

// Fields are joined without quoting, so a tab inside a field would shift the columns after it.
// Empty fields keep their place: a, empty, b gives two tabs between a and b.
QString Row(const QStringList& fields) { return fields.join(QLatin1Char('\t')); }

// Answers questions from a list (Yes when it runs out) and records them.
struct Answers {
    QStringList asked;
    QStringList told;
    // Used up from the front, one for each question, so the position of a reply has to match the
    // order in which the import asks. {true, false} accepts the first question and declines the
    // second.
    QList<bool> replies;
    // Negative means the import is never cancelled.
    int cancelAt = -1;
    // The callbacks keep a pointer to this object, so it must outlive the import that uses them
    // and must not be copied or moved in between.
    ImportPrompts Prompts()
    {
        ImportPrompts p;
        p.ask = [this](const QString& q) {
            asked.append(q);
            return replies.isEmpty() ? true : replies.takeFirst();
        };
        p.inform = [this](const QString& m) { told.append(m); };
        // False asks the import to stop. With cancelAt 2, reports of 0 and 1 go on and a report of
        // 2 cancels.
        p.progress = [this](int done, int) { return cancelAt < 0 || done < cancelAt; };
        return p;
    }
};

// The rules come from the same workplace the import writes to, so recomputed hours follow the
// settings stored there.
ImportHourSettings Hours(const TempWorkplace& w)
{
    ImportHourSettings h;
    EXPECT_TRUE(LoadPayrollRules(w.db(), h.rules));
    return h;
}

// GoogleTest builds a new fixture object for each test, so rows and files left by one test are not
// seen by the next. The tests count on the workplace starting with employees such as 1, 2 and 3
// and with stored shifts and attendance.
class ImportTest : public ::testing::Test {
protected:
    TempWorkplace w{true};
    QTemporaryDir dir;

    // The text is put into the SQL as it stands, so callers may add a condition after the table
    // name, as in "シフト表 WHERE 日付 <= '2000-01-07'".
    qint64 Count(const QString& table) const { return w.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
};

// ---- Employee ledger --------------------------------------------------------

QStringList LedgerLine(int id, const QString& name, const QString& pay = QStringLiteral("1000"),
                       const QString& allowance = QStringLiteral("0"))
{
    // One value for each of the 36 ledger columns, in table order. Zeros are the filler, so a test
    // has to set only what it looks at.
    QStringList f(36, QStringLiteral("0"));
    f[0] = QString::number(id);
    f[1] = name;
    f[2] = QStringLiteral("ﾌﾘｶﾞﾅ");
    f[4] = pay;
    // Position 8 is the allowance; the mapping test clears the entry with the same index to leave
    // this column out.
    f[8] = allowance;
    f[15] = QStringLiteral("甲欄");
    // Positions 17 to 31 are empty text instead of zero, so each line also carries blank fields
    // through the import.
    for (int k = 17; k <= 31; ++k)
        f[k] = QString();
    // Yes/no fields are written as the words True and False, the form the ledger round trip also
    // uses for positions 32 and 33.
    f[32] = QStringLiteral("False");
    f[33] = QStringLiteral("True");
    f[34] = QStringLiteral("あい");
    return f;
}

QString LedgerFile(const QString& folder, const QList<QStringList>& rows)
{
    QStringList lines{Row(MappingLabels(MappingKind::Employee))};
    for (const QStringList& r : rows)
        lines.append(Row(r));
    return WriteImportFile(folder, lines);
}

// Employee 1 is in the ledger and 501 is not. Without updating, the known one is counted in other
// and listed in the memo under the name from the file, while its stored row keeps its own name.
TEST_F(ImportTest, EmployeesAreAddedAndKnownOnesListedWhenNotUpdating)
{
    const qint64 before = Count(QStringLiteral("従業員情報"));
    const QString path = LedgerFile(dir.path(), {LedgerLine(1, QStringLiteral("既存")), LedgerLine(501, QStringLiteral("新人"))});
    Answers a;
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, false}, a.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(o.added, 1);
    EXPECT_EQ(o.other, 1);
    EXPECT_EQ(o.memo, QStringLiteral("既存\r\n"));
    // The question counts data lines only: two rows, the heading left out. No question about
    // existing employees follows when updating is off.
    EXPECT_EQ(a.asked, QStringList{RecordCountQuestion(2)});
    EXPECT_EQ(Count(QStringLiteral("従業員情報")), before + 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 送信区分 FROM 従業員情報 WHERE 氏名ID = 501")).toInt(), -1);
    EXPECT_NE(w.Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1")).toString(), QStringLiteral("既存"));
}

// The line carries 0 for the allowance, so the stored 3000 survives only if the update leaves
// unmapped columns out altogether. Writing a default or the file's value would both give 0 here.
TEST_F(ImportTest, UpdatingKeepsTheAllowanceWhenItsColumnIsNotMapped)
{
    w.Run(QStringLiteral("UPDATE 従業員情報 SET 特別手当 = 3000 WHERE 氏名ID = 1"));
    ColumnMapping m = DefaultEmployeeMapping();
    // An empty entry unmaps the allowance, the column at position 8 of the ledger line.
    m[8] = {};
    ASSERT_TRUE(SaveColumnMapping(MappingKind::Employee, m));
    const QString path = LedgerFile(dir.path(), {LedgerLine(1, QStringLiteral("山田　改"), QStringLiteral("1200"))});
    Answers a;
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, true}, a.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    // Updating brings a second question after the record count. Both are answered Yes because the
    // reply list is empty.
    EXPECT_EQ(a.asked, (QStringList{RecordCountQuestion(1), kMsgEmployeeExists}));
    EXPECT_EQ(o.other, 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1")).toString(), QStringLiteral("山田　改"));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 時間給 FROM 従業員情報 WHERE 氏名ID = 1")).toInt(), 1200);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 特別手当 FROM 従業員情報 WHERE 氏名ID = 1")).toInt(), 3000);
}

TEST_F(ImportTest, MappedAllowanceIsImported)
{
    // The default mapping is saved first so that the allowance column is mapped whatever mapping
    // was in place before.
    ASSERT_TRUE(SaveColumnMapping(MappingKind::Employee, DefaultEmployeeMapping()));
    const QString path = LedgerFile(dir.path(), {LedgerLine(600, QStringLiteral("甲"), QStringLiteral("1000"), QStringLiteral("2500"))});
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, true}, {});
    ASSERT_EQ(o.status, ImportStatus::Completed);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 特別手当 FROM 従業員情報 WHERE 氏名ID = 600")).toInt(), 2500);
}

// The second line must find the row the first one added in the same run. A lookup made once before
// the writing would miss it and try to add 700 twice.
TEST_F(ImportTest, SameIdTwiceInTheFileUpdatesTheRowItAdded)
{
    const QString path = LedgerFile(dir.path(), {LedgerLine(700, QStringLiteral("一")), LedgerLine(700, QStringLiteral("二"))});
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, true}, {});
    ASSERT_EQ(o.status, ImportStatus::Completed);
    EXPECT_EQ(o.added, 1);
    EXPECT_EQ(o.other, 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 700")).toString(), QStringLiteral("二"));
}

// Both values lie exactly halfway: 12.5 goes down to 12 and 13.5 up to 14. Rounding half up would
// give 13 for the first. The blanks around 13.5 show that the field is trimmed before it is read.
TEST_F(ImportTest, WholeNumbersRoundHalfToEven)
{
    const QString path = LedgerFile(dir.path(), {LedgerLine(801, QStringLiteral("a"), QStringLiteral("12.5")),
                                                 LedgerLine(802, QStringLiteral("b"), QStringLiteral(" 13.5 "))});
    ASSERT_EQ(ImportEmployeeLedger(w.db(), {path, false}, {}).status, ImportStatus::Completed);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 時間給 FROM 従業員情報 WHERE 氏名ID = 801")).toInt(), 12);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 時間給 FROM 従業員情報 WHERE 氏名ID = 802")).toInt(), 14);
}

// The pay "abc" of employee 902 cannot be read. 901 before it is a good line, so an unchanged
// count shows that rows ahead of the failure are not kept either.
TEST_F(ImportTest, AFailingLineLeavesTheLedgerAsItWasAndNamesTheLine)
{
    const qint64 before = Count(QStringLiteral("従業員情報"));
    const QString path = LedgerFile(dir.path(), {LedgerLine(901, QStringLiteral("a")), LedgerLine(902, QStringLiteral("b"), QStringLiteral("abc")),
                                                 LedgerLine(903, QStringLiteral("c"))});
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, false}, {});
    EXPECT_EQ(o.status, ImportStatus::Failed);
    EXPECT_EQ(o.failedLine, 3);
    EXPECT_TRUE(o.FailureText().startsWith(kMsgImportFailed));
    EXPECT_EQ(Count(QStringLiteral("従業員情報")), before);
}

// A file that must be turned down by its content, with the single notice the user is to see.
struct StopCase {
    const char* name;
    QStringList lines;  // after the heading
    QString notice;
};

// ImportTest is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EmployeeStopTest : public ImportTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(EmployeeStopTest, StopsBeforeWriting)
{
    const qint64 before = Count(QStringLiteral("従業員情報"));
    QStringList lines{Row(MappingLabels(MappingKind::Employee))};
    lines += GetParam().lines;
    const QString path = WriteImportFile(dir.path(), lines);
    Answers a;
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, true}, a.Prompts());
    EXPECT_EQ(o.status, ImportStatus::Stopped);
    EXPECT_EQ(a.told, QStringList{GetParam().notice});
    EXPECT_EQ(Count(QStringLiteral("従業員情報")), before);
}

// In the last two cases a good row for 950 stands first, so the unchanged ledger shows that the
// end of the file is checked before anything is stored. TrailingEmptyLine relies on the writer
// turning an empty string into a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmployeeStopTest,
    ::testing::Values(StopCase{"HeadingOnly", {}, kMsgNoRecords},
                      StopCase{"LastNameEmpty", {Row(LedgerLine(950, QStringLiteral("a"))), Row(LedgerLine(951, QString()))},
                               kMsgInconsistent},
                      StopCase{"TrailingEmptyLine", {Row(LedgerLine(950, QStringLiteral("a"))), QString()}, kMsgInconsistent}),
    [](const auto& info) { return std::string(info.param.name); });

// The program folder is an empty one, so no mapping is found there. The import path does not exist
// either, which makes MappingMissing show that the mapping is looked up before the file is opened
// and before any question.
TEST_F(ImportTest, MissingMappingIsReportedBeforeReading)
{
    QTemporaryDir emptyProgram;
    qputenv("DIVEZ_PROGRAM_DIR", emptyProgram.path().toLocal8Bit());
    Answers a;
    const ImportOutcome o = ImportAttendance(w.db(), {QStringLiteral("/nonexistent"), false, 5, Hours(w)}, a.Prompts());
    EXPECT_EQ(o.status, ImportStatus::MappingMissing);
    EXPECT_TRUE(a.asked.isEmpty());
}

// ---- Shifts -----------------------------------------------------------------

QString ShiftHeading()
{
    return Row({QStringLiteral("ID"), QStringLiteral("日付"), QStringLiteral("担当ID"), QStringLiteral("氏名ID"), QStringLiteral("氏名"),
                QStringLiteral("出勤時刻"), QStringLiteral("退勤時刻"), QStringLiteral("休憩時間")});
}

// The ID field is written as 0 because the import numbers the rows itself, on from the highest ID
// in the table.
QString ShiftLine(const QString& date, int duty, int id, const QString& name, const QString& start, const QString& end,
                  const QString& brk = QStringLiteral("0"))
{
    return Row({QStringLiteral("0"), date, QString::number(duty), QString::number(id), name, start, end, brk});
}

// The shift import compares the name on the last line that names somebody with the ledger. Tests
// therefore take the stored name from here instead of spelling it out.
QString NameOf(const TempWorkplace& w, int id)
{
    return w.Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = %1").arg(id)).toString();
}

ShiftImportOptions ShiftOptions(const TempWorkplace& w, const QString& path, int baseHour)
{
    ShiftImportOptions o;
    o.path = path;
    // Starts before this hour count to the day before and get an "e" in front; 0 means no start is
    // moved back.
    o.baseHour = baseHour;
    o.hours = Hours(w);
    return o;
}

// With base hour 5, 03:00 on April 2 is stored as e03:00 on April 1, while 9:00 stays on its day
// and is padded to 09:00. The wrong name for employee 2 gets through because only the last line's
// name is checked, and it is replaced by the ledger's.
TEST_F(ImportTest, ShiftsAreRebasedGetLedgerNamesAndConsecutiveIds)
{
    const qint64 maxId = w.Scalar(QStringLiteral("SELECT MAX(ID) FROM シフト表")).toLongLong();
    const QString path = WriteImportFile(
        dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/04/02"), 1, 2, QStringLiteral("別名"), QStringLiteral("03:00"), QStringLiteral("07:00")),
                     ShiftLine(QStringLiteral("2031/04/02"), 1, 1, NameOf(w, 1), QStringLiteral("9:00"), QStringLiteral("18:00"), QStringLiteral("60"))});
    Answers a;
    const ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 5), a.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(o.added, 2);
    QSqlQuery q(w.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID, 日付, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 通勤 FROM シフト表 WHERE ID > %1 ORDER BY ID").arg(maxId)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), maxId + 1);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2031-04-01"));
    EXPECT_EQ(q.value(2).toString(), NameOf(w, 2));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("e03:00"));
    // 03:00 to 07:00 without a break is 4 hours. The shift file has no such column, so the value
    // is worked out by the import.
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 4.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), maxId + 2);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("09:00"));
    EXPECT_EQ(q.value(6).toInt(), 1);
}

// The unregistered employee has to stand on the first line. On the last line that names somebody
// it would stop the whole import instead of being skipped.
TEST_F(ImportTest, UnregisteredEmployeesAreListedAndSkipped)
{
    const QString path = WriteImportFile(
        dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/04/02"), 1, 999, QStringLiteral("誰か"), QStringLiteral("09:00"), QStringLiteral("10:00")),
                     ShiftLine(QStringLiteral("2031/04/02"), 1, 1, NameOf(w, 1), QStringLiteral("09:00"), QStringLiteral("10:00"))});
    const ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 0), {});
    ASSERT_EQ(o.status, ImportStatus::Completed);
    EXPECT_EQ(o.added, 1);
    EXPECT_EQ(o.other, 1);
    EXPECT_EQ(o.memo, QStringLiteral("誰か\r\n"));
}

// A file of one line is no table: the record count is kept, with the cause.
TEST_F(ImportTest, OneLineFileSaysItIsNoTableFile)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString notice;
    };
    // The heading has no line break either, yet gets the plain notice, so a missing break alone
    // does not bring in the second line of the message.
    const QList<Case> cases{
        {"long line without tabs", QByteArray(200000, 'x'), kMsgNoRecords + u'\n' + kMsgNoLineBreaks},
        {"long line with tabs", QByteArray(20000, '\t'), kMsgNoRecords + u'\n' + kMsgNoLineBreaks},
        {"heading only", EncodeCp932(ShiftHeading()), kMsgNoRecords},
    };
    const qint64 before = Count(QStringLiteral("シフト表"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("one.txt"));
        QFile f(path);
        // Each case reuses one path, so the file is truncated; otherwise the end of a longer
        // earlier file would stay behind the new bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // f is still in scope during the import, so it has to be closed here for the bytes to be
        // on disk when the import reads them.
        f.close();
        Answers a;
        EXPECT_EQ(ImportShifts(w.db(), ShiftOptions(w, path, 0), a.Prompts()).status, ImportStatus::Stopped);
        EXPECT_EQ(a.told, QStringList{c.notice});
    }
    EXPECT_EQ(Count(QStringLiteral("シフト表")), before);
}

// A shift file into a file whose ledger lacks its employees: the text kept,
// the cause on a second line.
const QString kUnregistered999 = kMsgInconsistent +
    QStringLiteral("\n氏名ID 999 の従業員が登録されていません。先に従業員をインポートするか登録してください。");

// The last line is taken as a sample of the whole file. An unknown employee, a name that differs
// from the ledger and an empty 氏名ID each stop the import with a notice of their own, before a row
// is written.
TEST_F(ImportTest, SampleLineMustNameARegisteredEmployeeByTheLedgerName)
{
    const qint64 before = Count(QStringLiteral("シフト表"));
    // The pairs form a braced list and so need one common type, which is why the last notice is
    // wrapped in QString.
    for (const auto& [line, notice] :
         {std::pair{ShiftLine(QStringLiteral("2031/04/02"), 1, 999, QStringLiteral("x"), QStringLiteral("09:00"), QStringLiteral("10:00")), kUnregistered999},
          std::pair{ShiftLine(QStringLiteral("2031/04/02"), 1, 1, QStringLiteral("違う人"), QStringLiteral("09:00"), QStringLiteral("10:00")), kMsgNameMismatch},
          std::pair{Row({QStringLiteral("0"), QStringLiteral("2031/04/02"), QStringLiteral("1"), QString(), QString(), QStringLiteral("09:00")}),
                    QString(kMsgInconsistent + QStringLiteral("\n最後の行の氏名IDが空です。"))}}) {
        const QString path = WriteImportFile(dir.path(), {ShiftHeading(), line});
        Answers a;
        const ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 0), a.Prompts());
        EXPECT_EQ(o.status, ImportStatus::Stopped);
        EXPECT_EQ(a.told, QStringList{notice});
    }
    // Full-width blanks around the name compare as blanks.
    const QString padded = QStringLiteral("\u3000") + NameOf(w, 1) + QStringLiteral(" ");
    const QString path = WriteImportFile(dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/04/02"), 1, 1, padded, QStringLiteral("09:00"), QStringLiteral("10:00"))});
    EXPECT_EQ(ImportShifts(w.db(), ShiftOptions(w, path, 0), {}).status, ImportStatus::Completed);
    // One more row than at the start: the padded line was stored and none of the three stopped
    // files left anything.
    EXPECT_EQ(Count(QStringLiteral("シフト表")), before + 1);
}

TEST_F(ImportTest, AnUndecidedShiftMayEndTheFileAsTheExportWritesIt)
{
    // A day whose last shift is still undecided ends the exported file with
    // 氏名ID 0; the check of the file looks at the last line naming somebody.
    struct Case {
        const char* what;
        QStringList lines;
        int added;
        int undecided;
    };
    const QString name = NameOf(w, 1);
    // 氏名ID 0 with an empty name stands for a shift nobody is assigned to yet.
    const QString undecided = ShiftLine(QStringLiteral("2031/04/03"), 1, 0, QString(), QStringLiteral("17:00"), QStringLiteral("21:00"));
    // The last case names nobody at all, so there is no line to check and the import has to go
    // ahead.
    const QList<Case> cases{
        {"named then undecided",
         {ShiftLine(QStringLiteral("2031/04/03"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("12:00")), undecided},
         2, 1},
        {"two undecided at the end",
         {ShiftLine(QStringLiteral("2031/04/03"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("12:00")), undecided,
          undecided},
         3, 2},
        {"only undecided", {undecided}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows of the case before are removed, so that the count of undecided rows starts from
        // zero and no date clash comes up.
        w.Run(QStringLiteral("DELETE FROM シフト表 WHERE 日付 >= '2031-04-01'"));
        const QString path = WriteImportFile(dir.path(), QStringList{ShiftHeading()} + c.lines);
        Answers a;
        const ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 0), a.Prompts());
        ASSERT_EQ(o.status, ImportStatus::Completed) << a.told.join(u'\n').toStdString();
        EXPECT_EQ(o.added, c.added);
        EXPECT_EQ(Count(QStringLiteral("シフト表 WHERE 日付 >= '2031-04-01' AND 氏名ID = 0")), c.undecided);
    }
    // A named last line behind the undecided one is still checked.
    const QString path = WriteImportFile(
        dir.path(), {ShiftHeading(), undecided,
                     ShiftLine(QStringLiteral("2031/04/03"), 1, 999, QStringLiteral("x"), QStringLiteral("09:00"), QStringLiteral("10:00")),
                     undecided});
    // The line for 999 is neither first nor last. The search from the end has to pass over the
    // undecided line and stop at 999, not take the undecided line as good enough.
    Answers a;
    EXPECT_EQ(ImportShifts(w.db(), ShiftOptions(w, path, 0), a.Prompts()).status, ImportStatus::Stopped);
    EXPECT_EQ(a.told, QStringList{kUnregistered999});
}

// 2000/01/07 is one of the template dates, the weekday rows up to that day. Both runs read the
// same file, and the second asks again although the first was answered No.
TEST_F(ImportTest, TemplateRowsNeedAYesAskedOnEveryRun)
{
    const QString name = NameOf(w, 1);
    const QString path = WriteImportFile(
        dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2000/01/07"), 1, 1, name, QStringLiteral("e03:00"), QStringLiteral("06:00")),
                     ShiftLine(QStringLiteral("2031/05/01"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00"))});
    // Template rows already stored are cleared, so that the count of 0 after the No speaks only of
    // this import.
    w.Run(QStringLiteral("DELETE FROM シフト表 WHERE 日付 <= '2000-01-07'"));

    Answers no;
    // Yes to the record count, No to the template rows. The No drops only those rows; the 2031
    // line is still added.
    no.replies = {true, false};
    ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 0), no.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed);
    EXPECT_EQ(no.asked.value(1), kMsgWeekdayRows);
    EXPECT_EQ(o.added, 1);
    EXPECT_EQ(Count(QStringLiteral("シフト表 WHERE 日付 <= '2000-01-07'")), 0);

    Answers yes;
    // Under base hour 0 a marked start moves to the next day and loses its mark. For the last
    // template day that next day is 2000-01-01, as the week wraps round; plain date arithmetic
    // would give 2000-01-08, outside the template.
    o = ImportShifts(w.db(), ShiftOptions(w, path, 0), yes.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed);
    EXPECT_TRUE(yes.asked.contains(kMsgWeekdayRows));
    // Sunday's e03:00 written under base hour 0 lands on Monday's template at 03:00.
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 出勤時刻 FROM シフト表 WHERE 日付 = '2000-01-01'")).toString(), QStringLiteral("03:00"));
}

// The file says duty 1, but the override puts the rows under 2. The clash check follows the
// override as well: the same file clashes when run again under 2 and not under 3.
TEST_F(ImportTest, DutyOverrideAndDateClashOnTheFirstLine)
{
    const QString name = NameOf(w, 1);
    const QString path = WriteImportFile(dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/06/01"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00"))});
    ShiftImportOptions options = ShiftOptions(w, path, 0);
    options.dutyOverride = 2;
    ASSERT_EQ(ImportShifts(w.db(), options, {}).status, ImportStatus::Completed);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 担当ID FROM シフト表 WHERE 日付 = '2031-06-01'")).toInt(), 2);

    Answers a;
    // Yes to the record count, No to the date clash. Unlike a No to template rows, this one stops
    // the import.
    a.replies = {true, false};
    const qint64 before = Count(QStringLiteral("シフト表"));
    EXPECT_EQ(ImportShifts(w.db(), options, a.Prompts()).status, ImportStatus::Stopped);
    EXPECT_EQ(a.asked.value(1), ShiftDateClashQuestion(QDate(2031, 6, 1)));
    EXPECT_EQ(Count(QStringLiteral("シフト表")), before);
    // Another duty does not clash.
    options.dutyOverride = 3;
    Answers other;
    EXPECT_EQ(ImportShifts(w.db(), options, other.Prompts()).status, ImportStatus::Completed);
    // Only the record count was asked.
    EXPECT_EQ(other.asked.size(), 1);
}

TEST_F(ImportTest, FailureOrCancelWritesNothing)
{
    const QString name = NameOf(w, 1);
    const qint64 before = Count(QStringLiteral("シフト表"));
    QString path = WriteImportFile(dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/07/01"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00")),
                                                ShiftLine(QStringLiteral("2031/07/02"), 1, 1, name, QStringLiteral("9時"), QStringLiteral("10:00")),
                                                ShiftLine(QStringLiteral("2031/07/03"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00"))});
    ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, 0), {});
    EXPECT_EQ(o.status, ImportStatus::Failed);
    EXPECT_EQ(o.failedLine, 3);
    EXPECT_EQ(Count(QStringLiteral("シフト表")), before);

    path = WriteImportFile(dir.path(), {ShiftHeading(), ShiftLine(QStringLiteral("2031/07/01"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00")),
                                        ShiftLine(QStringLiteral("2031/07/03"), 1, 1, name, QStringLiteral("09:00"), QStringLiteral("10:00"))});
    Answers a;
    // Progress reports below 2 go on and the one that reaches 2 cancels, in a file of two rows.
    // What was handled up to then must not stay in the table.
    a.cancelAt = 2;
    o = ImportShifts(w.db(), ShiftOptions(w, path, 0), a.Prompts());
    EXPECT_EQ(o.status, ImportStatus::Cancelled);
    EXPECT_EQ(Count(QStringLiteral("シフト表")), before);
}

// ---- Attendance -------------------------------------------------------------

QString AttendanceHeading()
{
    // The ID labels are in full-width letters here, unlike those of the shift heading.
    return Row({QStringLiteral("ＩＤ"), QStringLiteral("日付"), QStringLiteral("氏名ＩＤ"), QStringLiteral("氏名"), QStringLiteral("出勤時刻"),
                QStringLiteral("退勤時刻"), QStringLiteral("休憩時間"), QStringLiteral("勤務時間"), QStringLiteral("残業時間"),
                QStringLiteral("早朝時間"), QStringLiteral("深夜時間"), QStringLiteral("特別手当"), QStringLiteral("通勤")});
}

QString AttendanceLine(const QString& date, int id, const QString& start, const QString& end, const QString& brk = QStringLiteral("0"),
                       const QString& worked = QString())
{
    // The name is a fixed filler that matches no check: the import stores the ledger's name. The
    // closing 7 is for 通勤, which the recompute test expects to be stored as 1.
    return Row({QStringLiteral("0"), date, QString::number(id), QStringLiteral("名"), start, end, brk, worked, QString(), QString(),
                QString(), QString(), QStringLiteral("7")});
}

AttendanceImportOptions AttendanceOptions(const TempWorkplace& w, const QString& path, int baseHour, bool recompute)
{
    // The values are filled in by position: path, recompute, base hour, rules.
    return {path, recompute, baseHour, Hours(w)};
}

// A date and start as written in the file, and the pair that must be stored for them under the
// given base hour.
struct MarkerCase {
    const char* name;
    int baseHour;
    QString date;
    QString start;
    QString storedDate;
    QString storedStart;
};

class AttendanceMarkerTest : public ImportTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(AttendanceMarkerTest, StartTimesLandOnTheBusinessDay)
{
    const MarkerCase& c = GetParam();
    const QString path = WriteImportFile(dir.path(), {AttendanceHeading(), AttendanceLine(c.date, 1, c.start, QStringLiteral("10:00"))});
    // Recompute is off, so the case turns on the date and start alone.
    const ImportOutcome o = ImportAttendance(w.db(), AttendanceOptions(w, path, c.baseHour, false), {});
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    QSqlQuery q(w.db());
    // New rows get the highest IDs, so the last one by ID is the row just imported.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 日付, 出勤時刻 FROM 出勤簿 ORDER BY ID DESC LIMIT 1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), c.storedDate);
    EXPECT_EQ(q.value(1).toString(), c.storedStart);
}

// A marked start means the night after its date. With base hour 5, 02:00 on April 2 becomes e02:00
// on April 1, and e06:00 on April 1 is really 06:00 on April 2, which is not before 5 and so loses
// its mark. With base hour 0 no start is early enough to keep one.
INSTANTIATE_TEST_SUITE_P(
    Rows, AttendanceMarkerTest,
    ::testing::Values(MarkerCase{"EarlyStartGetsMarker", 5, u"2034/04/02"_s, u"02:00"_s, u"2034-04-01"_s, u"e02:00"_s},
                      MarkerCase{"MarkedStartStays", 5, u"2034/04/01"_s, u"e02:00"_s, u"2034-04-01"_s, u"e02:00"_s},
                      MarkerCase{"MarkedLateStartLosesMarker", 5, u"2034/04/01"_s, u"e06:00"_s, u"2034-04-02"_s, u"06:00"_s},
                      MarkerCase{"DayStartUnchanged", 5, u"2034/04/01"_s, u"8:30"_s, u"2034-04-01"_s, u"08:30"_s},
                      MarkerCase{"BaseHourZero", 0, u"2034/04/01"_s, u"e02:00"_s, u"2034-04-02"_s, u"02:00"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// 22:00 to 02:00 runs over midnight: 4 hours less a 60-minute break gives 3. The second row has no
// end and must store 0 hours, not a guess. The third ends 20 minutes before it starts, and only
// the lower bound of its hours is checked.
TEST_F(ImportTest, AttendanceRecomputeNeverStoresNegativeOrOpenRowHours)
{
    const QString path = WriteImportFile(
        dir.path(), {AttendanceHeading(), AttendanceLine(QStringLiteral("2034/05/01"), 1, QStringLiteral("22:00"), QStringLiteral("02:00"), QStringLiteral("60")),
                     AttendanceLine(QStringLiteral("2034/05/01"), 1, QStringLiteral("09:00"), QString()),
                     AttendanceLine(QStringLiteral("2034/05/01"), 1, QStringLiteral("22:30"), QStringLiteral("22:10"))});
    const ImportOutcome o = ImportAttendance(w.db(), AttendanceOptions(w, path, 0, true), {});
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    QSqlQuery q(w.db());
    // Rows are read by ID, which follows the order of the lines in the file.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 退勤時刻, 勤務時間, 残業時間, 早朝時間, 深夜時間, 通勤 FROM 出勤簿 WHERE 日付 = '2034-05-01' ORDER BY ID")));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 3.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.0);
    EXPECT_EQ(q.value(5).toInt(), 1);
    ASSERT_TRUE(q.next());
    for (int c = 1; c <= 4; ++c)
        EXPECT_GE(q.value(c).toDouble(), 0.0);
}

TEST_F(ImportTest, AttendanceListsUnregisteredAndAsksAboutTheLastDate)
{
    // This row puts a record on the date of the file's last line, which is what brings up the date
    // question. The line for June 1 has no part in it.
    w.Run(QStringLiteral("INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (90000, '2034-06-02', 1, 'x', '09:00', '10:00')"));
    const QString path = WriteImportFile(dir.path(), {AttendanceHeading(), Row({QStringLiteral("0"), QStringLiteral("2034/06/01"), QStringLiteral("99"), QStringLiteral("誰"), QStringLiteral("09:00"), QStringLiteral("10:00")}),
                                                      AttendanceLine(QStringLiteral("2034/06/02"), 3, QStringLiteral("09:00"), QStringLiteral("10:00"), QStringLiteral("0"), QStringLiteral("1.25"))});
    Answers a;
    const ImportOutcome o = ImportAttendance(w.db(), AttendanceOptions(w, path, 0, false), a.Prompts());
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(a.asked.value(1), AttendanceDateClashQuestion(QDate(2034, 6, 2)));
    EXPECT_EQ(o.added, 1);
    EXPECT_EQ(o.other, 1);
    // The attendance memo gives the ID as well as the name, where the shift memo has the name
    // only.
    EXPECT_EQ(o.memo, QStringLiteral("氏名ID 99  誰\r\n"));
    // The file's 1.25 is kept although 09:00 to 10:00 is one hour, because recompute is off.
    EXPECT_DOUBLE_EQ(w.Scalar(QStringLiteral("SELECT 勤務時間 FROM 出勤簿 WHERE 日付 = '2034-06-02' AND 氏名ID = 3")).toDouble(), 1.25);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 氏名 FROM 出勤簿 WHERE 日付 = '2034-06-02' AND 氏名ID = 3")).toString(), NameOf(w, 3));
}

// ---- Round trips ------------------------------------------------------------

// A base hour under which the stored starts were written: one past the
// latest marked start hour.
int BaseHourOf(const TempWorkplace& w, const QString& table)
{
    // The two characters after the "e" are the hour, so e02:30 gives 2 and the result is 3. Every
    // marked start then lies before the base hour and keeps its mark and date when imported.
    const QVariant h = w.Scalar(QStringLiteral("SELECT MAX(CAST(substr(出勤時刻, 2, 2) AS INTEGER)) FROM ") + table +
                                QStringLiteral(" WHERE 出勤時刻 LIKE 'e%'"));
    // MAX over no rows is null: without marked starts the base hour is 0.
    return h.isNull() ? 0 : h.toInt() + 1;
}

// The file the export writes: a heading, then the rows' text forms joined by tabs.
QString ExportRows(const TempWorkplace& w, const QString& folder, const QString& sql, const QString& heading)
{
    QStringList lines{heading};
    QSqlQuery q(w.db());
    EXPECT_TRUE(q.exec(sql));
    while (q.next()) {
        QStringList f;
        for (int c = 0; c < q.record().count(); ++c) {
            QString v = q.value(c).toString();
            // The second column of the query has to be the date, which is stored with dashes and
            // exported with slashes.
            if (c == 1)
                v.replace(QLatin1Char('-'), QLatin1Char('/'));
            f.append(v);
        }
        lines.append(Row(f));
    }
    return WriteImportFile(folder, lines, QStringLiteral("export.txt"));
}

TEST_F(ImportTest, AttendanceExportImportsBackToTheSameRows)
{
    const QString columns = QStringLiteral("ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤");
    // The import stores a yes as 1, so the rows are brought to that value first; any other nonzero
    // value would come back changed.
    w.Run(QStringLiteral("UPDATE 出勤簿 SET 通勤 = 1"));
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM 出勤簿 ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID");
    const QString path = ExportRows(w, dir.path(), select, AttendanceHeading());
    // The ID is exported but left out of the comparison, as rows may get new numbers on the way
    // back.
    const QString compare = QStringLiteral("SELECT 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤 "
                                           "FROM 出勤簿 ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID");
    auto rows = [&] {
        QStringList out;
        QSqlQuery q(w.db());
        EXPECT_TRUE(q.exec(compare));
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < 12; ++c)
                f.append(q.value(c).toString());
            out.append(f.join(QLatin1Char('|')));
        }
        return out;
    };
    const QStringList before = rows();
    // With an empty table the final comparison would hold without testing anything.
    ASSERT_FALSE(before.isEmpty());
    // This must come before the DELETE, because the hour is read from the stored starts.
    const int baseHour = BaseHourOf(w, QStringLiteral("出勤簿"));
    w.Run(QStringLiteral("DELETE FROM 出勤簿"));
    const ImportOutcome o = ImportAttendance(w.db(), AttendanceOptions(w, path, baseHour, false), {});
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(rows(), before);
}

TEST_F(ImportTest, ShiftExportImportsBackToTheSameRows)
{
    // Template days before 2000-01-08 are left out because they raise a question and wrap within
    // their week. Employees missing from the ledger are left out because the import would skip
    // their rows.
    const QString select = QStringLiteral("SELECT ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間 FROM シフト表 "
                                          "WHERE 日付 >= '2000-01-08' AND 氏名ID IN (SELECT 氏名ID FROM 従業員情報) "
                                          "ORDER BY 日付, 出勤時刻, 退勤時刻, 氏名ID");
    auto rows = [&] {
        QStringList out;
        QSqlQuery q(w.db());
        EXPECT_TRUE(q.exec(select));
        while (q.next()) {
            QStringList f;
            // Starts at 1 to pass over the ID, which the import assigns anew.
            for (int c = 1; c < 8; ++c)
                f.append(q.value(c).toString());
            out.append(f.join(QLatin1Char('|')));
        }
        return out;
    };
    const QStringList before = rows();
    ASSERT_FALSE(before.isEmpty());
    const QString path = ExportRows(w, dir.path(), select, ShiftHeading());
    const int baseHour = BaseHourOf(w, QStringLiteral("シフト表"));
    w.Run(QStringLiteral("DELETE FROM シフト表 WHERE 日付 >= '2000-01-08'"));
    const ImportOutcome o = ImportShifts(w.db(), ShiftOptions(w, path, baseHour), {});
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(rows(), before);
}

TEST_F(ImportTest, LedgerExportImportsBackToTheSameEmployees)
{
    // The row with 氏名ID 0 is neither compared, exported nor deleted.
    const QString all = QStringLiteral("SELECT * FROM 従業員情報 WHERE 氏名ID <> 0 ORDER BY 氏名ID");
    auto rows = [&] {
        QStringList out;
        QSqlQuery q(w.db());
        EXPECT_TRUE(q.exec(all));
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < q.record().count(); ++c)
                f.append(q.value(c).toString());
            out.append(f.join(QLatin1Char('|')));
        }
        return out;
    };
    // Gives employee 2 an allowance of 200 and a set 退職 flag, so that the comparison does not rest
    // on default values alone.
    w.Run(QStringLiteral("UPDATE 従業員情報 SET 特別手当 = 氏名ID * 100, 退職 = -1 WHERE 氏名ID = 2"));
    const QStringList before = rows();
    ASSERT_FALSE(before.isEmpty());
    // The ledger export: 36 values in table order, yes/no as True/False.
    QStringList lines{Row(MappingLabels(MappingKind::Employee))};
    QSqlQuery q(w.db());
    ASSERT_TRUE(q.exec(all));
    while (q.next()) {
        QStringList f;
        for (int c = 0; c < 36; ++c) {
            QString v = q.value(c).toString();
            // Any nonzero value goes out as True, and the final comparison needs it back as the
            // same number that was stored.
            if (c == 32 || c == 33)
                v = q.value(c).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
            f.append(v);
        }
        lines.append(Row(f));
    }
    const QString path = WriteImportFile(dir.path(), lines);
    // The employees have to be gone first: with updating off, known ones would be listed and not
    // written.
    w.Run(QStringLiteral("DELETE FROM 従業員情報 WHERE 氏名ID <> 0"));
    const ImportOutcome o = ImportEmployeeLedger(w.db(), {path, false}, {});
    ASSERT_EQ(o.status, ImportStatus::Completed) << o.FailureText().toStdString();
    EXPECT_EQ(o.added, before.size());
    EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace divez
