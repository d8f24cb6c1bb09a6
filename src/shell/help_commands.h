#pragma once

// The help menu's commands that open pages in the user's browser.

#include <QString>

namespace divez {

// Opens the help page standing for `helpFile` (see core/help_pages.h) with
// the desktop's viewer. A missing page or a refused opening does nothing
// visible; the result says whether the page was handed to a viewer.
bool OpenHelpFile(const QString& helpFile);

// The support page (オンラインサポート), kept beside the help pages.
bool OpenSupportPage();

}  // namespace divez
