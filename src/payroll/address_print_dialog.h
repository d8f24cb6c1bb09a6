#pragma once
// The address print screen (DialogHagakiA): one employee's postal address on
// a postcard or an envelope, and below it a body of rich text edited on the
// same screen and kept in RTF files per paper kind.

#include "payroll/address_store.h"
#include "core/payroll/address_layout.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace divez {

class EmployeeNameBox;
class PrintCanvas;
class PrinterCatalog;
struct AddressPrintRequest;
struct CurrentPrinter;
struct SessionState;

class AddressPrintDialog : public QDialog {
    Q_OBJECT
public:
    AddressPrintDialog(const QSqlDatabase& db, SessionState* session, CurrentPrinter* printer,
                       PrinterCatalog* catalog, QWidget* parent = nullptr);
    ~AddressPrintDialog() override;

    // What the employee ledger sets before the screen shows.
    void ApplyRequest(const AddressPrintRequest& request);

    // Where a print goes; the default asks the print dialog and opens the
    // current printer. Tests give a PDF or recording canvas.
    using CanvasSource = std::function<std::unique_ptr<PrintCanvas>(QWidget* parent, QString* error)>;
    void SetCanvasSource(CanvasSource source) { canvasSource_ = std::move(source); }

    AddressPaperKind PaperKind() const;
    void SetPaperKind(AddressPaperKind kind);
    AddressFields Fields() const;
    int SelectedEmployeeId() const { return selectedId_; }
    QString AddressFont() const { return addressFont_; }
    QTextEdit* Editor() const { return editor_; }

    // Commands.
    void PrintAddress();
    // Draws the page of the current choices on a canvas (no dialog).
    void DrawPage(PrintCanvas& canvas, const PhysicalOffset& offset) const;
    // Toolbar command by its key ("新規作成", "開く", "太字", …).
    void RunToolbarCommand(const QString& key);
    // The body file commands; false when nothing was loaded/saved.
    bool OpenBodyFile(const QString& path);
    bool SaveBodyFile(const QString& path);
    // The size box after an edit.
    void ApplySizeText();
    // Inserts the picture handed over by the insert dialog, once.
    void EmbedPendingDocument();
    QString& PendingEmbedPath() { return pendingEmbed_; }
    QString BodyFilePath() const { return bodyFilePath_; }

protected:
    void done(int result) override;

private:
    void BuildUi();
    void LoadSettings();
    void SaveSettings();
    void ShowEmployee(const EmployeeAddress* row);
    void ShowChosenEmployee();
    void ChooseAddressFont();
    void OpenPrinterSettings();
    void OnPaperChosen();
    // Mends the box's text after an edit (empty → 0, below the floor → the
    // floor). A text that is not a number is refused when `caption` names
    // the box: the user is told and the box gets back the number it held;
    // false then.
    bool NormalizeOffset(QLineEdit* box, QSpinBox* updown, int floor, const QString& caption = {});
    void ToggleAttribute(const QString& key);
    void SetAlignment(Qt::Alignment alignment);
    void ChangeFont();
    void ChangeColour();
    void OpenEmbedDialog();
    void OnSelectionChanged();
    void ShowHelp();
    QString StartFolder() const;
    std::unique_ptr<PrintCanvas> DialogCanvas(QWidget* parent, QString* error);

    QSqlDatabase db_;
    SessionState* session_;
    CurrentPrinter* printer_;
    PrinterCatalog* catalog_;
    CanvasSource canvasSource_;

    int selectedId_ = 0;
    QString addressFont_;
    QString bodyFilePath_;
    QString pendingEmbed_;  // Text2: path handed over by the insert dialog

    EmployeeNameBox* dbcName_ = nullptr;
    QLineEdit* txtNName1_ = nullptr;
    QLineEdit* txtNZip_ = nullptr;
    QLineEdit* txtNAddress1_ = nullptr;
    QLineEdit* txtNAddress2_ = nullptr;
    QRadioButton* option4_ = nullptr;
    QRadioButton* option5_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QSpinBox* upDown1_ = nullptr;
    QLineEdit* text8_ = nullptr;
    QSpinBox* upDown2_ = nullptr;
    QLineEdit* txtFontName_ = nullptr;
    QToolButton* picture4_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command7_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QTextEdit* editor_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLineEdit* text7_ = nullptr;
    QSpinBox* upDown5_ = nullptr;
    QPushButton* command1_ = nullptr;
    QToolButton* picture2_ = nullptr;
    bool closing_ = false;
};

// The insert chooser (DialogHagakiSubA): picks a picture file to put into the
// body. Its only result is the hand-off path: set by "参照(&B)" and "OK",
// emptied by "ｷｬﾝｾﾙ".
class EmbedDocumentDialog : public QDialog {
    Q_OBJECT
public:
    EmbedDocumentDialog(QString& handoff, const QString& startFolder, QWidget* parent = nullptr);
    void Browse();

private:
    QString& handoff_;
    QString folder_;
    QLineEdit* text3_ = nullptr;
    QPushButton* command1_ = nullptr;
};

}  // namespace divez
