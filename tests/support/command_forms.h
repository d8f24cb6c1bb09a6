#pragma once

#include <QSet>
#include <QString>

namespace divez::test {

// Forms of the main window's screen table that run a command instead of
// showing a window: the companion programs, their desktop entries and the
// help pages. Tests that open every form leave them out.
inline bool IsCommandForm(const QString& form)
{
    static const QSet<QString> forms{
        QStringLiteral("Stampora"),         QStringLiteral("Dailora"),
        QStringLiteral("ShortcutStampora"), QStringLiteral("ShortcutDailora"),
        QStringLiteral("HelpMain"),         QStringLiteral("HelpProcedure"),
        QStringLiteral("HelpSupport"),
    };
    return forms.contains(form);
}

}  // namespace divez::test
