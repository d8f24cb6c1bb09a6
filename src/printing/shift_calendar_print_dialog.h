#pragma once

#include "data/active_employees.h"
#include "core/printing/calendar_print_run.h"
#include "ui/screen_table.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace divez {

class ClickLabel;
class EmployeeNameBox;
struct CalendarPrintRequest;

// The calendar print dialog ("シフト勤務予定表印刷　（カレンダー形式）",
// DialogPrintS11): the month, the print options and the employee choice of
// the month calendar print, which it prints for all staff (Command3), for
// each employee (Command4), or into PDF files (the "Acrobat Distiller"
// labels). The session, the printer and the catalog belong to the opener and
// outlive the dialog; the dialog only reads the database.
class ShiftCalendarPrintDialog final : public QDialog {
    Q_OBJECT
public:
    ShiftCalendarPrintDialog(const ScreenContext& context, QWidget* parent = nullptr);
    ~ShiftCalendarPrintDialog() override;

    // The presets of the month shift calendar, in its order.
    void ApplyRequest(const CalendarPrintRequest& request);

    // Whether the print dialog was confirmed; the default runs the print
    // dialog on the session's printer.
    using PrintConfirmer = std::function<bool(QWidget* parent)>;
    // Opens one print document; null with a reason when none can be opened.
    using PrintJobOpener = std::function<std::unique_ptr<PrintCanvas>(const QString& documentName, QString* error)>;
    void SetPrintConfirmer(PrintConfirmer confirmer) { confirmPrint_ = std::move(confirmer); }
    void SetPrintJobOpener(PrintJobOpener opener) { openPrintJob_ = std::move(opener); }

    // Labels and the people-off box follow the duty and the printer.
    void Activate();

    // The commands.
    void PrintMonth();              // Command3
    void PrintPerEmployee();        // Command4
    // The PDF labels: the month, or every employee's calendar, into one file
    // asked for once there is something to write.
    void PrintMonthPdf();           // Label1
    void PrintPerEmployeePdf();     // Label2
    // The PDF outputs into a given file (no file question).
    bool WriteMonthPdf(const QString& path);
    bool WritePerEmployeePdf(const QString& path);

    // The employees the picker's list holds (氏名ID order).
    const QList<ActiveEmployee>& EmployeeList() const { return employees_; }
    // The options of the controls as a print run reads them.
    CalendarPrintOptions Options() const;
    // The cells of the last collection (tests and the page look).
    const CalendarPrintPlan& LastPlan() const { return lastPlan_; }
    int LastPagesPrinted() const { return lastPages_; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SwitchLayout();
    void ShowEmployeeList();
    void OpenPrinterSettings();
    void OpenDutyChooser();
    CalendarPageHeader Header() const;
    void SetMonthToFirstDay();
    // The question before an empty month; false: the run ends.
    bool AskEmptyMonth(const std::optional<int>& employeeId, const QString& question);
    // The confirmation of an all-employee print; false: the run ends.
    bool ConfirmAllEmployees();
    // Sets the range to the whole month, then asks before an empty month (for
    // `single` alone, or for all employees); false: the run ends.
    bool PrepareMonth(const std::optional<ActiveEmployee>& single);
    bool PrepareAllEmployees();
    // The print dialog (or the stand-in set for tests); false: nothing is printed.
    bool ConfirmPrint();
    // The plan, or nothing after telling why the shifts could not be read.
    std::optional<CalendarPrintPlan> ReadPlan(const Result<CalendarPrintPlan>& plan);
    // Prints the plan through the print dialog's printer; reports nothing printed.
    bool PrintPlan(const CalendarPrintPlan& plan, int copies);
    bool WritePlanPdf(const CalendarPrintPlan& plan, const QString& path, int copies);
    // The plans of the two PDF outputs, after the run's questions; nothing
    // when the run ends.
    std::optional<CalendarPrintPlan> MonthPlan();
    std::optional<CalendarPrintPlan> PerEmployeePlan();
    // The plan unless it holds no calendar (then told and nothing).
    std::optional<CalendarPrintPlan> PlanToWrite(std::optional<CalendarPrintPlan> plan);
    QString AskPdfPath();
    std::optional<ActiveEmployee> SingleEmployee() const;
    int Copies() const;

    ScreenContext context_;
    SessionState fallbackSession_;
    SessionState* session_ = nullptr;
    QList<ActiveEmployee> employees_;
    CalendarPrintPlan lastPlan_;
    int lastPages_ = 0;
    PrintConfirmer confirmPrint_;
    PrintJobOpener openPrintJob_;

    QLabel* picture1_ = nullptr;
    ClickLabel* lblTantou_ = nullptr;
    ClickLabel* lblPrinterName_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLabel* label4_ = nullptr;
    QDateEdit* dtPicker3_ = nullptr;
    QDateEdit* dtPicker4_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QCheckBox* check3_ = nullptr;
    QCheckBox* check4_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QCheckBox* check7_ = nullptr;
    QCheckBox* check8_ = nullptr;
    QLabel* label21_ = nullptr;
    QSpinBox* text26_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
    ClickLabel* label1_ = nullptr;
    ClickLabel* label2_ = nullptr;
    QLabel* label7_ = nullptr;
    EmployeeNameBox* dbcName_ = nullptr;
    QLineEdit* txtID_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace divez
