#include "transfer/import_screens.h"

#include "ui/screen_table.h"

namespace divez {

void RegisterImportScreens(ScreenTable& table)
{
    (void)table;
}

}  // namespace divez
