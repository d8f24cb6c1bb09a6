#pragma once

// Copies of the shipped withholding tables, whole or damaged in the ways a
// table file gets damaged (cut short, lines swapped or lost, a cell
// emptied, the top line's rule gone), written into a folder of their own
// for the screens and loaders to read.

#include "core/payroll/bonus_tax.h"
#include "core/payroll/monthly_tax_table.h"
#include "data/paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <functional>

namespace divez::test {

// The lines of a shipped table file (CP932), without their line ends.
inline QStringList ShippedTableLines(const QString& fileName)
{
    QFile file(QDir(ProgramFolder()).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode("windows-31j");
    QString text = decode(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Writes `lines` as a table file in `folder`, CP932 with CR LF.
inline bool WriteTableFile(const QString& folder, const QString& fileName, const QStringList& lines)
{
    QFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringEncoder encode("windows-31j");
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encode(line + QStringLiteral("\r\n"));
    return file.write(bytes) == bytes.size();
}

// One field of a line (fields counted from 0) replaced.
inline QString WithField(const QString& line, int index, const QString& value)
{
    QStringList fields = line.split(u'\t');
    while (fields.size() <= index)
        fields << QString();
    fields[index] = value;
    return fields.join(u'\t');
}

// A folder holding all three shipped tables, with `change` applied to the
// lines of the one named `damaged` (none when empty).
class TableFolder {
public:
    explicit TableFolder(const QString& damaged = {}, const std::function<void(QStringList&)>& change = {})
    {
        for (const QString& name : {kMonthlyTaxTableFileName, kPrimaryBonusRateFileName, kSecondaryBonusRateFileName}) {
            QStringList lines = ShippedTableLines(name);
            if (name == damaged && change)
                change(lines);
            ok_ = ok_ && !lines.isEmpty() && WriteTableFile(dir_.path(), name, lines);
        }
    }
    bool Ok() const { return ok_ && dir_.isValid(); }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

// The shipped monthly table cut to its first 40 brackets.
inline void CutToFortyBrackets(QStringList& lines) { lines = lines.mid(0, 40); }

}  // namespace divez::test
