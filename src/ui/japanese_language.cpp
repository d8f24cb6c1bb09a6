#include "ui/japanese_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace divez {
namespace {

// Qt 6 moved the names of file kinds (フォルダ, ドライブ, …) from the file
// dialog to the icon provider, and the Japanese catalogue of some releases
// still has them under the dialog only: the file dialog's kind column then
// said "Folder". Asked under the icon provider, this one answers with the
// catalogue's words under the dialog, and only where the catalogue has none
// of its own.
class MovedContextTranslator final : public QTranslator {
public:
    MovedContextTranslator(const QTranslator* catalogue, QObject* parent)
        : QTranslator(parent), catalogue_(catalogue)
    {
    }

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        const QString own = catalogue_->translate(context, source, disambiguation, n);
        return own.isEmpty() ? catalogue_->translate("QFileDialog", source, nullptr, n) : own;
    }

    bool isEmpty() const override { return false; }

private:
    const QTranslator* catalogue_;
};

}  // namespace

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
    // A child of the catalogue, so it goes when the catalogue goes.
    QCoreApplication::installTranslator(new MovedContextTranslator(translator, translator));
    return Result<>::Ok();
}

}  // namespace divez
