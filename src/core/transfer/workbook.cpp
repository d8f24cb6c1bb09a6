#include "core/transfer/workbook.h"

#include "data/file_writer.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <cerrno>

namespace divez {
namespace {

bool DateHeading(const QString& heading)
{
    return heading == QStringLiteral("日付") || heading == QStringLiteral("期間1") ||
           heading == QStringLiteral("期間2");
}

// Excel's serial day: days since 1899-12-30 (its calendar past 1900-02-28).
double ExcelDay(const QDate& date) { return double(QDate(1899, 12, 30).daysTo(date)); }

}  // namespace

Result<> WriteWorkbook(const QString& path, const QStringList& headings, const QList<QVariantList>& rows)
{
    qsizetype at = 0;
    return WriteWorkbookFrom(path, headings, [&rows, &at](QVariantList& row, QString&) {
        if (at >= rows.size())
            return false;
        row = rows.at(at++);
        return true;
    });
}

Result<> WriteWorkbookFrom(const QString& path, const QStringList& headings, const WorkbookRowSource& next)
{
    const QFileInfo target(path);
    // A name of our own beside the target, so the rename stays in one folder.
    QString temporary;
    {
        // The careful writer's own pattern, so a workbook cut short by a
        // kill is cleared with its other leftovers.
        QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.divez-write-XXXXXX.xlsx"));
        if (!reserve.open())
            return Result<>::Fail(QStringLiteral("ファイルを作成できませんでした。\n") + path + QStringLiteral("\n") +
                                  FileFailureText(path, reserve.errorString(), QStringLiteral("ファイルの作成")));
        reserve.setAutoRemove(false);
        temporary = reserve.fileName();
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    lxw_workbook* workbook = workbook_new(temporaryName.constData());
    if (!workbook) {
        QFile::remove(temporary);
        return Result<>::Fail(QStringLiteral("ファイルを作成できませんでした。\n") + path + QStringLiteral("\n") +
                              FileFailureText(path, qt_error_string(errno), QStringLiteral("ファイルの作成")));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy/mm/dd");
    lxw_format* timeFormat = workbook_add_format(workbook);
    format_set_num_format(timeFormat, "h:mm");
    lxw_format* longTimeFormat = workbook_add_format(workbook);
    format_set_num_format(longTimeFormat, "[h]:mm");
    QList<bool> dateColumns;
    for (const QString& h : headings)
        dateColumns << DateHeading(h);
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings.at(c).toUtf8().constData(), nullptr);
    QVariantList row;
    QString failure;
    for (int r = 0; next(row, failure); ++r) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            const lxw_row_t rr = lxw_row_t(r + 1);
            const lxw_col_t cc = lxw_col_t(c);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                worksheet_write_number(sheet, rr, cc, v.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, rr, cc, v.toBool() ? 1 : 0, nullptr);
                break;
            case QMetaType::QDate:
                if (v.toDate().isValid())
                    worksheet_write_number(sheet, rr, cc, ExcelDay(v.toDate()), dateFormat);
                break;
            default: {
                if (v.metaType() == QMetaType::fromType<WorkbookClock>()) {
                    const int minutes = v.value<WorkbookClock>().minutes;
                    worksheet_write_number(sheet, rr, cc, minutes / 1440.0,
                                           minutes >= 1440 ? longTimeFormat : timeFormat);
                    break;
                }
                if (!v.isValid() || v.isNull())
                    break;
                const QString text = v.toString();
                if (text.isEmpty())
                    break;
                if (c < dateColumns.size() && dateColumns.at(c)) {
                    QDate date = FromStoredDate(text);
                    if (!date.isValid())
                        date = FromShownDate(text);
                    if (date.isValid()) {
                        worksheet_write_number(sheet, rr, cc, ExcelDay(date), dateFormat);
                        break;
                    }
                }
                // A string cell: Excel never runs it, so no apostrophe.
                worksheet_write_string(sheet, rr, cc, text.toUtf8().constData(), nullptr);
                break;
            }
            }
        }
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    // libxlsxwriter names no cause of its own; the system's for the write
    // that failed (a full disk, a file size limit) is kept for the message.
    const int closeError = errno;
    if (!failure.isEmpty()) {
        QFile::remove(temporary);
        return Result<>::Fail(failure);
    }
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        // libxlsxwriter names no system error; the place tells the cause.
        return Result<>::Fail(QStringLiteral("ファイルを作成できませんでした。\n") + path + QStringLiteral("\n") +
                              FileFailureText(path,
                                              (closeError != 0 ? qt_error_string(closeError) + QStringLiteral(" ")
                                                               : QString()) +
                                                  QString::fromUtf8(lxw_strerror(closed)),
                                              QStringLiteral("ファイルの書き込み")));
    }
    // The temporary file was made for the owner alone; a new workbook gets
    // the permissions any new file of the user gets (as the text exports),
    // a replaced one keeps its own (the careful writer's rule).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::chmod(temporaryName.constData(), 0666 & ~mask);
    // The whole workbook is put on the disk and then replaces the older file
    // in one step; it stays until then, and a read-only one is not replaced.
    if (const Result<> replaced = ReplaceWithFile(temporary, path, QStringLiteral("ファイルの保存")); !replaced) {
        QFile::remove(temporary);
        return Result<>::Fail(QStringLiteral("ファイルを作成できませんでした。\n") + path + QStringLiteral("\n") +
                              replaced.error);
    }
    return Result<>::Ok();
}

}  // namespace divez
