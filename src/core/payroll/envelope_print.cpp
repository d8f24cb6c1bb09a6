/*
 * Composes the front of an envelope as a list of sized lines and prints such a list from the top
 * down. Pay and bonus envelopes share one skeleton and differ only in the heading and the two
 * lines below it. Position comes from the text itself: blank lines set the height and leading
 * blanks the left edge, so changing a line's size also moves what follows.
 */
#include "core/payroll/envelope_print.h"

#include "data/stored_date.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"

#include <algorithm>

namespace divez {

namespace {

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QList<EnvelopeLine> Lines(const QString& heading, const EnvelopeLine& periodLine, const EnvelopeLine& ruleLine,
                          const QString& name, const QString& companyName)
{
    QList<EnvelopeLine> lines;
    for (int i = 0; i < 6; ++i)
        lines.append({QString(), 17});
    lines.append({heading, 17});
    lines.append({QString(), 17});
    lines.append(periodLine);
    lines.append(ruleLine);
    lines.append({Blanks(16) + name + QStringLiteral("　　　殿"), 12});
    // These 16 blank lines follow the 11 above; the two after them make 29.
    for (int i = 12; i <= 27; ++i)
        lines.append({QString(), 17});
    lines.append({Blanks(14) + companyName, 12});
    lines.append({QString(), 12});
    return lines;
}

}  // namespace

QList<EnvelopeLine> PayEnvelopeLines(const QDate& from, const QDate& to, const QString& name,
                                     const QString& companyName)
{
    // The full-width space in front is not a plain blank, so PrintEnvelope counts no leading
    // blanks here and starts the line at 0.
    const EnvelopeLine period{QStringLiteral("　") + Blanks(14) + QStringLiteral("期間　") + ToShownDate(from) +
                                  QStringLiteral(" ～ ") + ToShownDate(to),
                              10};
    const EnvelopeLine rule{Blanks(14) + QStringLiteral("　") + QString(39, QLatin1Char('-')), 10};
    return Lines(Blanks(14) + QStringLiteral("給  料"), period, rule, name, companyName);
}

QList<EnvelopeLine> BonusEnvelopeLines(const QString& name, const QString& companyName)
{
    // The two empty lines keep size 10, so the name stands as high as on a pay envelope.
    return Lines(Blanks(15) + QStringLiteral("賞　与"), {QString(), 10}, {QString(), 10}, name, companyName);
}

Result<> PrintEnvelope(PrintCanvas& canvas, const QList<EnvelopeLine>& lines, const QString& fontName)
{
    // A line keeps its place (its leading blanks at its own size) and stays
    // inside the paper with a printer's border to spare: a long name or
    // company is drawn smaller, then cut with a mark; "殿" stays.
    constexpr double kEdgeMm = 5;
    const double right = canvas.Setup().SizeMm().width() - kEdgeMm;
    const QString honorific = QStringLiteral("　　　殿");
    double y = 0;
    for (const EnvelopeLine& line : lines) {
        canvas.SetFont(fontName, line.size);
        if (!line.text.trimmed().isEmpty()) {
            qsizetype blanks = 0;
            while (blanks < line.text.size() && line.text.at(blanks) == QLatin1Char(' '))
                ++blanks;
            ColumnText parts = ColumnText::Cuttable(line.text.mid(blanks));
            // Matches only the exact ending that the line composer adds, full-width spaces
            // included.
            if (parts.body.endsWith(honorific)) {
                parts.body.chop(honorific.size());
                parts.tail = honorific;
            }
            const double x = canvas.TextWidth(line.text.left(blanks));
            // Blanks reaching past the right limit would otherwise give a column of negative
            // width.
            PrintInColumn(canvas, x, y, std::max(right, x), parts);
        }
        // Empty lines advance as well, by the height of their own size.
        y += canvas.TextHeight();
    }
    if (!canvas.EndDoc())
        return Result<>::Fail(canvas.ErrorString().isEmpty() ? QStringLiteral("印刷できませんでした。")
                                                             : canvas.ErrorString());
    return Result<>::Ok();
}

}  // namespace divez
