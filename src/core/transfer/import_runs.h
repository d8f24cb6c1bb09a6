#pragma once

// The three imports of tab-separated files into the workplace file: the
// employee ledger, shifts and attendance. They hold no widgets: questions,
// notices and progress go through ImportPrompts, and the screen words the
// result from ImportOutcome. Each import writes in one transaction, so a
// failure or a cancel leaves the file as it was and names the failing line.

#include "core/transfer/column_mapping.h"
#include "core/transfer/import_fields.h"
#include "core/transfer/imported_hours.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace divez {

inline const QString kMsgImportFailed =
    QStringLiteral("インポートに失敗しました。インポートされだデータをチェックしてください。");
inline const QString kMsgMappingMissing =
    QStringLiteral("設定ファイルが見つかりませんでした。インポートの設定を行います。");
inline const QString kMsgNoRecords = QStringLiteral("データ件数は、0件です。ファイル名を確認してください。");
// The second line of kMsgNoRecords for a file of one line that is no heading.
inline const QString kMsgNoLineBreaks =
    QStringLiteral("ファイルに改行がありません。表の形式（タブ区切りのテキスト）のファイルではありません。");
// No heading of the mapped tables comes near this length.
inline constexpr int kLongestHeading = 4096;
inline const QString kMsgInconsistent =
    QStringLiteral("インポートするデータに整合性がありません。ファイル名を確認してください。");
inline const QString kMsgNameMismatch =
    QStringLiteral("インポートする氏名IDと従業員台帳の氏名が一致しません。ファイル名を確認してください。");
inline const QString kMsgEmployeeExists =
    QStringLiteral("既に従業員台帳に同じ氏名IDのデータがあります。インポートを続けますか？");
inline const QString kMsgWeekdayRows =
    QStringLiteral("インポートするデータに曜日別シフトが含まれています。曜日別シフトもインポートしますか？");
inline const QString kMsgImportCancelled =
    QStringLiteral("インポートを中止しました。データは変更されていません。");

// "データ件数は、" + n + "件です。インポートを開始しますか。"
QString RecordCountQuestion(int records);
// "既にシフト表に" / "既に出勤簿に" + date + "日付のデータがあります。インポートを続けますか？"
QString ShiftDateClashQuestion(const QDate& date);
QString AttendanceDateClashQuestion(const QDate& date);

struct ImportPrompts {
    // A Yes/No question; true for Yes. Unset: every question is answered Yes.
    std::function<bool(const QString& question)> ask;
    // A notice that ends the run (no records, inconsistent sample).
    std::function<void(const QString& message)> inform;
    // Progress of the writing pass; false cancels the run. Unset: no progress.
    std::function<bool(int done, int total)> progress;
};

enum class ImportStatus {
    Completed,       // the whole file was read and the rows are stored
    Stopped,         // a notice or a No ended the run before anything was written
    MappingMissing,  // the kind's mapping file is missing: set it up first
    Failed,          // nothing was written; `error` and `failedLine` say why
    Cancelled,       // the user cancelled the writing pass; nothing was written
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Stopped;
    int added = 0;  // new employees, or rows imported
    int other = 0;  // employees already in the ledger (updated or not), or unregistered lines
    QString memo;   // the names listed for the screen, one a line (CR LF)
    int failedLine = 0;  // line of the file (the heading is line 1); 0: not a line
    QString error;

    // The failure message with the reason and the line, for the screen.
    QString FailureText() const;
};

struct EmployeeImportOptions {
    QString path;
    bool updateExisting = false;  // 従業員台帳に同じ氏名IDがあ場合は、従業員情報を更新する
};

struct ShiftImportOptions {
    QString path;
    std::optional<int> dutyOverride;  // every imported shift gets this 担当ID
    int baseHour = 0;
    ImportHourSettings hours;
};

struct AttendanceImportOptions {
    QString path;
    bool recompute = false;  // 勤務時間を再計算する
    int baseHour = 0;
    ImportHourSettings hours;
};

ImportOutcome ImportEmployeeLedger(const QSqlDatabase& db, const EmployeeImportOptions& options,
                                   const ImportPrompts& prompts);
ImportOutcome ImportShifts(const QSqlDatabase& db, const ShiftImportOptions& options,
                           const ImportPrompts& prompts);
ImportOutcome ImportAttendance(const QSqlDatabase& db, const AttendanceImportOptions& options,
                               const ImportPrompts& prompts);

}  // namespace divez
