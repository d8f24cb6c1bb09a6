#pragma once

namespace divez {

class ScreenTable;

// Adds the employee and duty screens: the ledger (frmTekiyo), the card
// (frmTekiyoSub), the duty register (frmKubun), the bulk duty change
// (frmSplashKubun) and the shift reassignment (frmSplashName).
void RegisterStaffScreens(ScreenTable& table);

}  // namespace divez
