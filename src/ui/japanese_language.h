#pragma once

#include "data/result.h"

namespace divez {

// Makes the running program Japanese whatever the desktop's locale is: the
// default locale becomes ja_JP (dates, numbers, calendar pickers) and Qt's
// own Japanese translations are installed, so standard buttons, file
// dialogs and calendars speak Japanese too. Call once, after the
// application object exists. Fails (and the program goes on in Japanese
// locale with Qt's English captions) when the translations are not installed.
Result<> InstallJapaneseLanguage();

}  // namespace divez
