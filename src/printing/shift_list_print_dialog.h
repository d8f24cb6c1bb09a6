#pragma once

#include "core/printing/printer_catalog.h"
#include "printing/shift_list_store.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace divez {

class ClickLabel;
class EmployeeNameBox;
class ScreenOpener;
class SettingsStore;
struct SessionState;
struct ShiftListPrintRequest;

// The shift list print dialog ("シフト勤務予定表印刷", form DialogPrintS1):
// the period, all shifts (or only the undecided ones) in copies, or one
// employee's or each employee's shifts, the page layout and the extras, and
// the print commands that turn them into one print job. It stays open over
// any number of runs; closing it keeps its five options in the settings and
// hands the period back to the main window. The session, the printer, the
// catalog and the opener belong to the opener and outlive the dialog.
class ShiftListPrintDialog final : public QDialog {
    Q_OBJECT
public:
    ShiftListPrintDialog(QSqlDatabase db, SessionState& session, CurrentPrinter& printer, PrinterCatalog& catalog,
                         ScreenOpener* opener, QWidget* parent = nullptr);

    // The opener's presets, in the order the controls react to them.
    void ApplyRequest(const ShiftListPrintRequest& request);

    // The print commands. `pdfFile` set: the list goes to that PDF file
    // without the print dialog; set but empty (the "Acrobat Distiller"
    // labels): the file is asked for once there is a list to print; unset:
    // to the current printer after the print dialog.
    void PrintAllShifts(const std::optional<QString>& pdfFile = std::nullopt);
    void PrintEmployee(const std::optional<QString>& pdfFile = std::nullopt);
    void PrintEachEmployee(const std::optional<QString>& pdfFile = std::nullopt);

    // What a run prints with: the dialog's options as the renderer takes them.
    ShiftListPrintOptions Options() const;
    ShiftListLayout Layout() const;
    const QList<PrintEmployeeChoice>& Choices() const { return choices_; }

    // The activation refresh: duty band and printer label.
    void Refresh();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadOptions(const SettingsStore& store);
    void SaveOptions(SettingsStore& store) const;
    void ShowModeControls(bool perEmployee);
    void SwitchEmployeeMode();
    void FilterEmployeeChoice();
    void ChooseDuty();
    void ChoosePrinterSettings();
    using PrintRun = void (ShiftListPrintDialog::*)(const std::optional<QString>&);
    // A run's "印刷" button on the options frame: starts `run` on the printer.
    QPushButton* MakePrintButton(const char* name, const QRect& place, const QString& tip, PrintRun run);
    // A run's "Acrobat Distiller" link: asks for the PDF file, then starts `run` on it.
    ClickLabel* MakePdfLink(const char* name, const QRect& place, PrintRun run);
    QString AskPdfPath();
    // The shifts of one list, or nothing after telling why none will print.
    std::optional<QList<ShiftRow>> ShiftsToPrint(const ShiftListSelection& s);
    // The printer a run prints on: the PDF file, or the current printer once
    // the print dialog is confirmed; unset when the user cancelled.
    std::optional<CurrentPrinter> ConfirmTarget(const std::optional<QString>& pdfFile);
    bool RunJob(const CurrentPrinter& target, const std::function<void(PrintCanvas&)>& draw);
    ShiftListSelection Selection() const;
    bool Print(const QList<QList<ShiftRow>>& lists, int copies, const std::optional<QString>& pdfFile);

    QSqlDatabase db_;
    SessionState& session_;
    CurrentPrinter& printer_;
    PrinterCatalog& catalog_;
    ScreenOpener* opener_;
    QList<PrintEmployeeChoice> choices_;

    QLabel* picture1_ = nullptr;
    ClickLabel* lblTantou_ = nullptr;
    ClickLabel* lblPrinterName_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QDateEdit* fromPicker_ = nullptr;  // DTPicker1
    QDateEdit* toPicker_ = nullptr;    // DTPicker2
    QPushButton* weekButton_ = nullptr;      // Command6 ">"
    QPushButton* extendButton_ = nullptr;    // Command5 ">>"
    QCheckBox* undecidedBox_ = nullptr;      // Check1
    QLabel* copiesLabel_ = nullptr;          // Label21
    QSpinBox* copies_ = nullptr;             // Text26 with UpDown3
    QPushButton* printAllButton_ = nullptr;  // Command9
    ClickLabel* pdfAllLabel_ = nullptr;      // Label4
    QCheckBox* perEmployeeBox_ = nullptr;    // Check2
    QLabel* nameLabel_ = nullptr;            // Label2
    EmployeeNameBox* nameBox_ = nullptr;           // dbcName
    QPushButton* printEmployeeButton_ = nullptr;  // Command2
    ClickLabel* pdfEmployeeLabel_ = nullptr;      // Label5
    QCheckBox* diaryBox_ = nullptr;          // Check4
    QCheckBox* reservationsBox_ = nullptr;   // Check5
    QCheckBox* dutyIdBox_ = nullptr;         // Check6
    QRadioButton* portrait_ = nullptr;       // Option1
    QRadioButton* landscape_ = nullptr;      // Option2
    QGroupBox* frame4_ = nullptr;
    QRadioButton* standard_ = nullptr;       // Option3
    QRadioButton* simple_ = nullptr;         // Option4
    QPushButton* closeButton_ = nullptr;     // cmdClose
    QLineEdit* txtId_ = nullptr;             // txtID (hidden)
    bool centred_ = false;                   // placed on the screen once, at its first showing
};

}  // namespace divez
