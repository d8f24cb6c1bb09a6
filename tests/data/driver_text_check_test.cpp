#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The words SQLite and Qt's driver use for a failure ("database or disk is
// full", "レコードをフェッチできません") reach the user only through the one
// translator, which logs them and gives the Japanese cause. Any other place
// that reads them hands them on unread: this check fails on such a place in
// src/, so a new store cannot put driver text into a message box again.
//
// A read of driver text is allowed where the translator or the log takes it
// within the next few lines (a message read first, then passed on with its
// code), and in the translator itself.
QString SourceFolder()
{
    // Named by the build: the build folder need not lie inside the checkout.
    return QDir(QStringLiteral(DIVEZ_SOURCE_DIR)).canonicalPath();
}

struct Finding {
    QString file;
    int line = 0;
    QString text;
};

QList<Finding> RawDriverText(const QString& folder)
{
    static const QRegularExpression raw(
        uR"(lastError\(\)\s*\.\s*text\(\)|\.driverText\(\)|\.databaseText\(\)|sqlite3_errmsg\s*\(|sqlite3_errstr\s*\()"_s);
    static const QStringList translator{u"data/storage_failure.cpp"_s, u"data/program_log.h"_s};
    constexpr int kHandedOnWithin = 8;  // lines in which the text must reach the translator or the log
    QList<Finding> found;
    QDirIterator it(folder, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (translator.contains(relative))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (!raw.match(lines[i]).hasMatch() || lines[i].trimmed().startsWith(u"//"_s))
                continue;
            bool handedOn = false;
            for (int j = i; j < std::min<int>(lines.size(), i + kHandedOnWithin); ++j) {
                if (lines[j].contains(u"StorageFailureText("_s) || lines[j].contains(u"LogFailure("_s))
                    handedOn = true;
            }
            if (!handedOn)
                found.append({relative, i + 1, lines[i].trimmed()});
        }
    }
    return found;
}

TEST(DriverTextCheckTest, NoDriverTextLeavesTheDataLayerUntranslated)
{
    const QString folder = SourceFolder();
    ASSERT_TRUE(QFile::exists(folder + u"/data/storage_failure.cpp"_s)) << folder.toStdString();
    const QList<Finding> found = RawDriverText(folder);
    QString report;
    for (const Finding& f : found)
        report += f.file + u':' + QString::number(f.line) + u": "_s + f.text + u'\n';
    EXPECT_TRUE(found.isEmpty()) << "driver text that reaches a Result or a message unread:\n"
                                 << report.toStdString();
}

// The check itself: it finds each way of reading driver text, and lets pass
// a read handed to the translator.
TEST(DriverTextCheckTest, FindsEachWayOfReadingDriverText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"store.cpp"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("return DbResult::Fail(q.lastError().text());\n"
               "\n\n\n\n\n\n\n\n"
               "show(error.driverText());\n"
               "\n\n\n\n\n\n\n\n"
               "show(error.databaseText());\n"
               "\n\n\n\n\n\n\n\n"
               "why = QString::fromUtf8(sqlite3_errmsg(handle));\n"
               "\n\n\n\n\n\n\n\n"
               "const QString why = QString::fromUtf8(sqlite3_errmsg(handle));\n"
               "return DbResult::Fail(StorageFailureText(code, why, path));\n");
    file.close();
    const QList<Finding> found = RawDriverText(dir.path());
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[3].line, 28);
}

}  // namespace
}  // namespace divez
