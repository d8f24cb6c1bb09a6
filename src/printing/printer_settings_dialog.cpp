/*
 * Builds the printer settings dialog on top of the shared printer and paper frames and lets the
 * user pick the font of print-outs. A click on the font field or its button leads to
 * ChoosePrintFont(), which offers the list from FixedPitchPrintFaces() and writes the choice
 * straight into the session. The field is only a view of the session's font name, filled at
 * construction, on each showing and after a choice. While the dialog is open, an hourglass left on
 * by the opener is covered by an arrow cursor, which done() takes off again.
 */
#include "printing/printer_settings_dialog.h"

#include "workplace/session_state.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace divez {

QStringList FixedPitchPrintFaces()
{
    // Comes before the family list and the pitch tests, because the Windows names below are
    // offered on the strength of their substitutes.
    InstallPrintFontSubstitutes();
    QStringList faces;
    const QStringList families = QFontDatabase::families();
    // The Windows names first, when their substitutes are installed, so the
    // stored face stays the one the other programs and older files know.
    const QList<std::pair<QString, QString>> windowsFaces = {
        {u"ＭＳ ゴシック"_s, u"IPAGothic"_s}, {u"ＭＳ 明朝"_s, u"IPAMincho"_s}};
    // IPA families already offered under a Windows name. With IPAGothic installed and ＭＳ ゴシック
    // testing as fixed pitch, the Windows name goes into faces and IPAGothic in here, so the loop
    // over all families skips it.
    QStringList covered;
    for (const auto& [windowsName, ipa] : windowsFaces) {
        if (families.contains(ipa) && IsFixedPitchFace(windowsName)) {
            faces << windowsName;
            covered << ipa;
        }
    }
    for (const QString& family : families) {
        if (covered.contains(family) || QFontDatabase::isPrivateFamily(family))
            continue;
        if (QFontDatabase::isFixedPitch(family) || IsFixedPitchFace(family))
            faces << family;
    }
    return faces;
}

PrinterSettingsDialog::PrinterSettingsDialog(SessionState& session, CurrentPrinter& printer,
                                             PrinterCatalog& catalog, QWidget* parent)
    : PrinterChoiceDialog(session, printer, catalog, parent)
{
    setObjectName(u"frmPrinterP"_s);
    setWindowTitle(u"プリンタの設定"_s);
    // At 15 twips a pixel this is 607 by 380 pixels.
    setFixedSize(TwipsRect(0, 0, 9105, 5700).size());
    PlaceControls(u"ﾌﾟﾛﾊﾟﾃｨ(&P)..."_s);

    auto* frame3 = Make<QGroupBox>(this, "Frame3", TwipsRect(120, 2880, 7335, 975));
    frame3->setTitle(u"フォント"_s);
    frame3->setAutoFillBackground(true);
    // frame1_ starts as a null pointer in the base class, so its palette can be borrowed only
    // after PlaceControls() has run.
    frame3->setPalette(frame1_->palette());
    MakeLabel(frame3, "Label5", u"フォント名："_s, TwipsRect(480, 360, 975, 255));
    txtFontName_ = Make<QLineEdit>(frame3, "txtFontName", TwipsRect(1440, 360, 3495, 300));
    txtFontName_->setReadOnly(true);
    // The field is read-only and has no click signal, so its mouse release is caught in
    // eventFilter().
    txtFontName_->installEventFilter(this);
    auto* command6 = Make<QPushButton>(frame3, "Command6", TwipsRect(5520, 360, 1575, 375));
    command6->setText(u"ﾌｫﾝﾄ(&F)"_s);
    command6->setAutoDefault(false);
    connect(command6, &QPushButton::clicked, this, &PrinterSettingsDialog::ChoosePrintFont);

    // The print-position frame is kept for its look only: nothing in it can
    // be used and none of its values is read or stored.
    auto* frame12 = Make<QGroupBox>(this, "Frame12", TwipsRect(120, 3960, 7335, 1215));
    frame12->setTitle(u"出力位置の調整"_s);
    frame12->setAutoFillBackground(true);
    frame12->setPalette(frame1_->palette());
    MakeLabel(frame12, "lblAdjust", u"印字位置を調整します"_s, TwipsRect(240, 300, 2400, 255));
    auto* labelX = MakeLabel(frame12, "lblOffsetX", u"横方向 右へ(&R)"_s, TwipsRect(240, 660, 1335, 255));
    auto* offsetX = Make<QSpinBox>(frame12, "txtOffsetX", TwipsRect(1620, 600, 900, 315));
    labelX->setBuddy(offsetX);
    MakeLabel(frame12, "lblUnitX", u"㎜"_s, TwipsRect(2580, 660, 255, 255));
    auto* labelY = MakeLabel(frame12, "lblOffsetY", u"縦方向 下へ(&D)"_s, TwipsRect(3000, 660, 1335, 255));
    auto* offsetY = Make<QSpinBox>(frame12, "txtOffsetY", TwipsRect(4380, 600, 900, 315));
    labelY->setBuddy(offsetY);
    MakeLabel(frame12, "lblUnitY", u"㎜"_s, TwipsRect(5340, 660, 255, 255));
    for (QSpinBox* box : {offsetX, offsetY})
        box->setRange(-99, 99);
    auto* save = Make<QPushButton>(frame12, "cmdOffsetSave", TwipsRect(5760, 240, 1335, 375));
    save->setText(u"登録（&I)"_s);
    auto* cancel = Make<QPushButton>(frame12, "cmdOffsetCancel", TwipsRect(5760, 720, 1335, 375));
    cancel->setText(u"ｷｬﾝｾﾙ"_s);
    for (QPushButton* b : {save, cancel})
        b->setAutoDefault(false);
    // Disabling a group box disables its children too, so the boxes and buttons inside need no
    // call of their own.
    frame12->setEnabled(false);

    auto* command1 = Make<QPushButton>(this, "Command1", TwipsRect(7680, 600, 1215, 375));
    command1->setText(u"OK"_s);
    command1->setDefault(true);
    auto* command5 = Make<QPushButton>(this, "Command5", TwipsRect(7680, 1080, 1215, 375));
    command5->setText(u"ｷｬﾝｾﾙ"_s);
    command5->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(command5, &QPushButton::clicked, this, &QDialog::reject);

    FillPrinters();
    txtFontName_->setText(session_.PrintFontName);
}

void PrinterSettingsDialog::showEvent(QShowEvent* event)
{
    PrinterChoiceDialog::showEvent(event);
    // An opener that shows the hourglass leaves it on; inside the dialog the
    // user gets the arrow back until the dialog closes.
    if (!arrowCursorPushed_ && QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // Remembers that one cursor was pushed, so a second showing before done() adds none and
        // done() pops exactly one.
        arrowCursorPushed_ = true;
    }
    txtFontName_->setText(session_.PrintFontName);
}

bool PrinterSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFontName_ && event->type() == QEvent::MouseButtonRelease) {
        ChoosePrintFont();
        return true;
    }
    return PrinterChoiceDialog::eventFilter(watched, event);
}

void PrinterSettingsDialog::ChoosePrintFont()
{
    QInputDialog ask(this);
    ask.setObjectName(u"fontChooser"_s);
    ask.setWindowTitle(u"フォント"_s);
    ask.setLabelText(u"フォント名："_s);
    ask.setInputMode(QInputDialog::TextInput);
    ask.setComboBoxItems(FixedPitchPrintFaces());
    ask.setComboBoxEditable(false);
    ask.setTextValue(session_.PrintFontName);
    ask.setOkButtonText(u"OK"_s);
    ask.setCancelButtonText(u"ｷｬﾝｾﾙ"_s);
    // Cancelling, or an empty answer, leaves the stored face as it was.
    if (ask.exec() != QDialog::Accepted || ask.textValue().isEmpty())
        return;
    session_.PrintFontName = PrintFaceFromChosenFamily(ask.textValue());
    // Shows the stored face rather than the chosen text, since PrintFaceFromChosenFamily() may
    // turn one into another.
    txtFontName_->setText(session_.PrintFontName);
}

void PrinterSettingsDialog::done(int result)
{
    // The arrow comes off before the base class closes the dialog, which leaves the opener's
    // hourglass on top of the cursor stack again.
    if (arrowCursorPushed_) {
        QApplication::restoreOverrideCursor();
        arrowCursorPushed_ = false;
    }
    PrinterChoiceDialog::done(result);
}

}  // namespace divez
