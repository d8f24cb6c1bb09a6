/*
 * Resolves a help file name to a page on disk and shows it in a viewer that a window creates on
 * first use and then reuses; the support page takes the same path.
 */
#include "shell/help_commands.h"

#include "workplace/help_pages.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace divez {

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this))
{
    // OpenHelpFile finds an existing viewer by this name; if the two differ, every request would
    // build another dialog.
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("ヘルプ"));
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);  // web pages go to the desktop's browser
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 560);
}

void HelpViewer::ShowPage(const QString& path)
{
    browser_->setSource(QUrl::fromLocalFile(path));
}

QString HelpViewer::ShownPage() const
{
    // Follows links clicked in the viewer, so it may differ from the last ShowPage path.
    return browser_->source().toLocalFile();
}

bool OpenHelpFile(QWidget* parent, const QString& helpFile)
{
    const QString path = HelpFilePath(helpFile);
    if (!QFileInfo(path).isFile())
        return false;
    QWidget* owner = parent ? parent->window() : nullptr;
    HelpViewer* viewer = owner ? owner->findChild<HelpViewer*>(QStringLiteral("HelpViewer")) : nullptr;
    if (!viewer) {
        viewer = new HelpViewer(owner);
        // With no owner to reuse or delete it, the viewer must free itself when closed.
        if (!owner)
            viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->ShowPage(path);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

bool OpenSupportPage(QWidget* parent)
{
    return OpenHelpFile(parent, SupportHelpFile());
}

}  // namespace divez
