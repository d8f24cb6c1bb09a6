#include "mail/mail_screens.h"

#include "ui/screen_table.h"

namespace divez {

void RegisterMailScreens(ScreenTable& table)
{
    (void)table;
}

}  // namespace divez
