#pragma once

#include "printing/print_dialog.h"

class QLineEdit;

namespace divez {

// The printer settings dialog ("プリンタの設定", form frmPrinterP): the print
// dialog's printer and paper frames without the print decision, plus the
// font of every print-out (PrintFontName). OK and "ｷｬﾝｾﾙ" both just close:
// what was chosen stays chosen. PrintConfirmed is neither read nor written.
// The print-position frame is shown disabled and keeps nothing.
class PrinterSettingsDialog final : public PrinterChoiceDialog {
    Q_OBJECT
public:
    PrinterSettingsDialog(SessionState& session, CurrentPrinter& printer, PrinterCatalog& catalog,
                          QWidget* parent = nullptr);

    // Offers the fixed-pitch faces and keeps the chosen one in PrintFontName.
    void ChoosePrintFont();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* txtFontName_ = nullptr;
    bool arrowCursorPushed_ = false;
};

// The faces the font choice offers: the Windows gothic and mincho names
// (printed through their IPA substitutes) and every installed fixed-pitch
// family; proportional faces are left out.
QStringList FixedPitchPrintFaces();

}  // namespace divez
