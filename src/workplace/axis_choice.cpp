/*
 * Turns time-axis texts into base hours by their position in one fixed list, so reordering the
 * entries changes the hours.
 */
#include "workplace/axis_choice.h"

namespace divez {

const QStringList& AxisChoiceEntries()
{
    static const QStringList entries{
        kWideAxisChoice,           QStringLiteral("午前０時"), QStringLiteral("午前１時"),
        QStringLiteral("午前２時"), QStringLiteral("午前３時"), QStringLiteral("午前４時"),
        QStringLiteral("午前５時"), QStringLiteral("午前６時"), QStringLiteral("午前７時"),
        QStringLiteral("午前８時"), QStringLiteral("午前９時"), QStringLiteral("午前１０時"),
        QStringLiteral("午前１１時"), QStringLiteral("正午")};
    return entries;
}

int BaseHourOfAxisChoice(const QString& text)
{
    const int position = AxisChoiceEntries().indexOf(text);
    // Unknown text is at -1 and the wide axis at 0, so both give 0; 正午 at 13 gives 12.
    return position <= 0 ? 0 : position - 1;
}

bool IsWideAxisChoice(const QString& text) { return text == kWideAxisChoice; }

bool AllowsMidnightDateDisplay(const QString& text)
{
    // The two entries refused are the ones with base hour 0.
    return text != kWideAxisChoice && text != QStringLiteral("午前０時");
}

}  // namespace divez
