#pragma once

// The front of a pay or bonus envelope: lines of text in a fixed-pitch font,
// placed by blank lines and leading blanks, each line at its own size. The
// envelope dialog composes the same lines in its text box.

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QString>

namespace divez {

class PrintCanvas;

struct EnvelopeLine {
    QString text;
    double size = 12;  // points
};

// The 29 lines of a pay envelope (period, name, company) or of a bonus
// envelope (no period).
QList<EnvelopeLine> PayEnvelopeLines(const QDate& from, const QDate& to, const QString& name,
                                     const QString& companyName);
QList<EnvelopeLine> BonusEnvelopeLines(const QString& name, const QString& companyName);

// Prints the lines from the top-left corner of the printable area, each
// line one text height of its size below the one before, and ends the job.
[[nodiscard]] Result<> PrintEnvelope(PrintCanvas& canvas, const QList<EnvelopeLine>& lines, const QString& fontName);

}  // namespace divez
