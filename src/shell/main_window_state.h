#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace divez {

// What the main window holds for itself beyond the shared session values:
// the open file and what was loaded from it.
class MainWindowState {
public:
    QString databasePath;       // DatabasePath
    QString databaseFolder;     // DatabaseFolder (FileParth1)
    QString exportFolder;       // ExportFolder (FileParth2)
    bool connectionOpen = false;  // ConnectionState "Open"/"Close"
    bool backupFileOpen = false;  // the backup file is the open file
    bool noAutoBackup = false;    // NoAutoBackup (mnuBackupFile)

    QStringList activeEmployeeNames;      // ActiveEmployeeNames (slot i = row i+1)
    QStringList activeEmployeeNicknames;  // ActiveEmployeeNicknames
    QString companyName;                  // CompanyName
    QList<QPair<int, QString>> duties;    // DutyRecordset (担当ID <> 0)

    int baseHour = 0;                     // BaseHour (StartTime)
    QString axisChoice;                   // AxisChoice text
    QString calculationUnit;              // CalculationUnit text
    bool graceRounding = false;
    int roundingGraceMinutes = 0;
    bool perDutyMode = false;
    int dutyScopeId = 0;                  // DutyScope.DutyId
    QString dutyScopeName;                // DutyScope.DutyName
    int pickerDutyId = 0;                 // PickerDutyId
    QDate periodFrom, periodTo;           // SharedPeriod
    QDate todayPanelDate;                 // TodayPanelDate
    bool midnightDateDisplay = false;
    bool weekStartsMonday = false;
    bool useOutlookMail = false;
    QString printerDeviceName;
    QString printFontName;
};

}  // namespace divez
