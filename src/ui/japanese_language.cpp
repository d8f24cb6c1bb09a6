#include "ui/japanese_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace divez {

Result<> InstallJapaneseLanguage()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* app = QCoreApplication::instance();
    if (!app)
        return Result<>::Fail(QStringLiteral("アプリケーションがまだありません。"));
    if (app->findChild<QTranslator*>(QStringLiteral("divez-qt-japanese")))
        return Result<>::Ok();
    // Owned by the application; the translator lives as long as it does.
    auto* translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("divez-qt-japanese"));
    // Only the widgets' own catalogue: "qt" would also pull in those of Qt
    // modules the program never uses. Where a packager ships only the
    // combined one, that one does.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(japanese, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        delete translator;
        return Result<>::Fail(QStringLiteral("Qt の日本語訳が見つかりません。"));
    }
    QCoreApplication::installTranslator(translator);
    return Result<>::Ok();
}

}  // namespace divez
