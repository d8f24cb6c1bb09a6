/*
 * Saves the pay rows of a period as an .xlsx workbook at a path the user picks. ExportPeriodPay
 * runs the steps in order: propose a name, ask for the path, read the rows, write them, then pass
 * the path to the caller's opener. An empty path from AskWorkbookPath means the user stopped, and
 * ends the export before the database is read.
 */
#include "payroll/pay_export.h"

#include "ui/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace divez {

QString PayExportProposal(const QString& databasePath, const QDate& lastDay)
{
    // Just the last extension is dropped: "shop.old.db" with 31 March 2024 gives
    // "shop.old(給料明細)2024_03_31".
    return QFileInfo(databasePath).completeBaseName() + QStringLiteral("(給料明細)") +
           lastDay.toString(QStringLiteral("yyyy_MM_dd"));
}

QString AskWorkbookPath(QWidget& parent, const QString& proposal)
{
    FileRequest request;
    request.mode = FileDialogMode::Save;
    request.title = QStringLiteral("名前を付けて保存");
    request.folder = proposal;
    request.filter = QStringLiteral("xlsx ﾌｧｲﾙ (*.xlsx);;すべてのファイル (*.*)");
    QString path = AskFileName(&parent, request);
    if (path.isEmpty())
        return {};
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // Tested after the extension is added, so typing "pay" beside an existing pay.xlsx still asks.
    if (QFileInfo::exists(path) &&
        !AskYesNo(&parent, QStringLiteral("指定した名前のファイルが存在します。\r上書きしますか？"),
                  QStringLiteral("Question"), QMessageBox::No))
        return {};
    return path;
}

void ExportPeriodPay(QWidget& parent, const QSqlDatabase& db, const QString& databasePath, const PayPeriod& period,
                     bool noRowsShown, const std::function<void(const QString&)>& openFile)
{
    if (noRowsShown) {
        Inform(&parent, QStringLiteral("該当する給料明細がありません。"));
        return;
    }
    const QString path = AskWorkbookPath(
        parent, QDir(QFileInfo(databasePath).absolutePath())
                    .filePath(PayExportProposal(databasePath, period.to) + QStringLiteral(".xlsx")));
    if (path.isEmpty())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QVariantList> rows;
    // A failed read skips the write, and either failure ends in the same message below.
    Result<> written = ReadPayExportRows(db, period, rows);
    if (written)
        written = WriteWorkbook(path, PayExportColumns(), rows);
    QApplication::restoreOverrideCursor();
    if (!written) {
        Caution(&parent, QStringLiteral("Excelファイルに書き出せませんでした。\n") + written.error);
        return;
    }
    if (openFile)
        openFile(path);
}

}  // namespace divez
