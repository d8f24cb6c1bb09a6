#pragma once

// The help menu's commands: the help pages open in the program's own help
// viewer, so help works on a desktop without any launcher for HTML files.

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace divez {

// The help viewer (one per main window, not modal): a page of the help
// folder, its links followed inside the viewer, web links handed to the
// desktop's browser.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    void ShowPage(const QString& path);
    QString ShownPage() const;

private:
    QTextBrowser* browser_;
};

// Opens the help page standing for `helpFile` (see workplace/help_pages.h)
// in the help viewer of `parent`'s window. A missing page does nothing
// visible; the result says whether a page is shown.
bool OpenHelpFile(QWidget* parent, const QString& helpFile);

// The support page (オンラインサポート), kept beside the help pages.
bool OpenSupportPage(QWidget* parent);

}  // namespace divez
