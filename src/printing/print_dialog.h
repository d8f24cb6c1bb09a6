#pragma once

#include "core/printing/printer_catalog.h"

#include <QDate>
#include <QPageSize>
#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace divez {

struct SessionState;

// The printer and paper frames shared by the print dialog and the printer
// settings dialog: the printer list, the paper lists, the copies and
// paper-source lines, the properties button. A printer chosen here becomes
// the current printer at once; closing the dialog, whichever way, copies its
// device name into PrinterDeviceName. The session, the current printer and
// the catalog belong to the opener and outlive the dialog.
class PrinterChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // The paper-frame procedures, run by the opening, a printer choice and
    // the properties button.
    void ShowPrinterPaperInfo();
    void ShowPaperDimensions();

    int ChosenPrinterIndex() const { return chosenPrinterIndex_; }

    void done(int result) override;
    // Why the printer the dialog opened with is no longer chosen (it has
    // gone, or the print service is not running); shown over the dialog
    // when it opens. Empty when the current printer was there.
    QString GoneNotice() const { return goneNotice_; }

protected:
    void showEvent(QShowEvent* event) override;
    PrinterChoiceDialog(SessionState& session, CurrentPrinter& printer, PrinterCatalog& catalog,
                        QWidget* parent);
    // Steps 1-4 of the opening: the printer list with the current printer
    // chosen and the paper frame filled.
    void FillPrinters();
    void PlaceControls(const QString& propertiesCaption);

    // A control of the form with its control name, placed where TwipsRect
    // puts it; the dialogs build every control this way.
    template <class W>
    static W* Make(QWidget* parent, const char* name, const QRect& place)
    {
        auto* w = new W(parent);
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(place);
        return w;
    }
    static QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place);

    SessionState& session_;
    CurrentPrinter& printer_;
    PrinterCatalog& catalog_;

    QLabel* picture1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLabel* label1_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QPushButton* command3_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* label4_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    // The paper the form is printed on, whatever the printer's own paper
    // (the print dialog's); none: the size box shows the printer's paper.
    std::optional<QPageSize> formPaper_;

private:
    void ChoosePrinter(int index);
    void ApplyPaperSize(int index);
    void ShowPrinterProperties();
    void MakeCurrent(int index);
    void SetPaperControlsEnabled(bool enabled);

    int chosenPrinterIndex_ = 0;
    QString goneNotice_;
};

// The print dialog ("印刷", form frmPrinter) that every print command opens
// just before it prints. PrintConfirmed is false when it opens and becomes
// true only through "印刷(&P)". When the PDF output is the current printer,
// "印刷(&P)" first asks for the file to write; cancelling that question
// keeps the dialog open, so a print never goes nowhere unnoticed.
class PrintDialog final : public PrinterChoiceDialog {
    Q_OBJECT
public:
    PrintDialog(SessionState& session, CurrentPrinter& printer, PrinterCatalog& catalog,
                QWidget* parent = nullptr);

    // The name (without ".pdf") the PDF question proposes for this print,
    // made by PdfFileProposal; without one the last PDF file is proposed.
    void ProposePdfName(const QString& name) { pdfProposal_ = name; }
    // The paper this print is laid out on (A4 unless said here): the size
    // box shows it, since that is the paper sent to any printer.
    void ShowFormPaper(const QPageSize& paper);

private:
    void Print();
    QString AskPdfFile();

    QString pdfProposal_;

    QPushButton* command1_ = nullptr;
    QPushButton* command5_ = nullptr;
};

// The proposed name of a print to PDF: the screen's own name and its
// period, "勤務実績表_20261201-20261231" (one day: "…_20261201").
QString PdfFileProposal(const QString& screenName, const QDate& from, const QDate& to);

// The twips of the form layouts at 15 twips a pixel.
QRect TwipsRect(int left, int top, int width, int height);

// The background of these dialogs, their frames and labels.
QColor PrinterDialogBackColour();

}  // namespace divez
