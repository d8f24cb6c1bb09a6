#pragma once

// The texts the main window shows around the workplace-file commands. The
// core functions return results; the screens pick the text here. Texts are
// the system's own and stay exactly as written. Where the old program broke
// a message with carriage returns alone, "\n" stands in for them.

#include <QString>

namespace divez {

// Opening a file.
inline const QString kMsgNoFileName = QStringLiteral("データベースファイル名か入力されていません。");
inline const QString kMsgBackupFailed =
    QStringLiteral("バックアップファイルの作成に失敗しました。\n\nこのファイルが使用中の可能性があります。\n"
                   "アプリケーションを終了して、Backup.ldbを検索し削除してください。");
inline const QString kMsgConnectFailed =
    QStringLiteral("データベースの接続に失敗しました。ファイル名を確認してください。");
inline const QString kMsgNeedsRepair = QStringLiteral(
    "現在使用中のファイルは更新する必要があります。「データベースの修復(R)」を行なってください。");
// Said when a file this user may not write is opened (not a message of the
// old program, which only failed at the first edit).
inline const QString kMsgReadOnlyFile = QStringLiteral(
    "このファイルは読み取り専用のため、表示のみできます。\n"
    "データを変更するには、「名前を付けて保存」で書き込みできる場所に保存してから開いてください。");
inline const QString kMsgBackupFileOpen = QStringLiteral(
    "現在ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを開いています。このﾌｧｲﾙを「名前を付けて保存」してください。");
inline const QString kFileNameCaptionPrefix = QStringLiteral("FILE NAME : ");
inline const QString kMsgRegisterDuties = QStringLiteral("勤務担当の登録をしてください。");

// File commands.
inline const QString kTitleNewFile = QStringLiteral("新しいファイル名");
inline const QString kTitleOpen = QStringLiteral("開く");
inline const QString kTitleSaveAs = QStringLiteral("名前を付けて保存");
// Dialog filters in Qt's form; the database files are the preselected filter.
inline const QString kFilterQrdNewSave = QStringLiteral("qrd ﾌｧｲﾙ (*.qrd)");
inline const QString kFilterQrdOpen = QStringLiteral("qrdﾌｧｲﾙ (*.qrd)");
inline const QString kFilterAllNewSave = QStringLiteral("すべてのファイル (*)");
inline const QString kFilterAllOpen = QStringLiteral("すべてのﾌｧｲﾙ (*)");

inline const QString kMsgTemplateChosen =
    QStringLiteral("初期設定用のファイルが選択されていますので、ファイル名を変更してください。");
inline const QString kMsgTemplateChosenOpen =
    QStringLiteral("現在、初期設定用のファイルが選択されていますので、ファイルを変更してください。");
inline const QString kMsgSameFileChosen =
    QStringLiteral("同じファイルが選択されていますので、ファイル名を変更してください。");
inline const QString kMsgOverwriteQuestion =
    QStringLiteral("指定した名前のファイルが存在します。\n上書きしますか");
inline const QString kMsgRetryWhenAvailable =
    QStringLiteral("データベースが使用可能になってから再度実行してください。");
inline const QString kMsgNoEmployees =
    QStringLiteral("従業員情報が登録されていませんので、登録してください。");
inline const QString kMsgRebaseToDefault =
    QStringLiteral("すべてのシフトを既定値に更新します。よろしいですか？");
// The rebase question for an axis choice other than the default one.
QString RebaseQuestion(const QString& axisChoiceText);
// The same question when the workplace records another base hour than this
// PC's setting: it names both.
QString RebaseQuestionForRecordedHour(int recordedHour, const QString& axisChoiceText);

inline const QString kMsgCompactDone = QStringLiteral("データベースを最適化しました。");
inline const QString kMsgCompactFailed = QStringLiteral("データベースの最適化に失敗しました。");
// Compaction and repair of a workplace on a server (FileOpStatus::ServerWork).
inline const QString kMsgServerMaintenance = QStringLiteral(
    "サーバー上のワークプレースの最適化と修復は、サーバーの管理者が行ないます"
    "（このプログラムからは行ないません）。");

// Repair.
inline const QString kMsgRepairBackupFirst =
    QStringLiteral("現在使用中のファイルをバックアップしてください");
inline const QString kMsgInvalidFileName = QStringLiteral("ファイル名が不正です。");
inline const QString kMsgRepairDone = QStringLiteral("データベースの修復が完了しました。");
inline const QString kMsgRepairFailed = QStringLiteral("データベースの修復に失敗しました。");

// Message box titles.
inline const QString kTitleInformation = QStringLiteral("Information");
inline const QString kTitleCaution = QStringLiteral("Caution");
inline const QString kTitleQuestion = QStringLiteral("Question");

}  // namespace divez
