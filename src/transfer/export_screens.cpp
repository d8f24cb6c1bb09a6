#include "transfer/export_screens.h"

#include "ui/screen_table.h"

namespace divez {

void RegisterExportScreens(ScreenTable& table)
{
    (void)table;
}

}  // namespace divez
