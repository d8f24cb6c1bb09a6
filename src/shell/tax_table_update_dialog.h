#pragma once

// The dialog of the help menu's new-year withholding-tax table update
// (DialogUpdate). It shows the folder that holds the tax-table files and
// copies that folder to the clipboard, and says how to replace the files.
// It never downloads or runs anything: the tables are plain data files the
// user copies into place.

#include <QDialog>
#include <QStringList>

class QLineEdit;

namespace divez {

// The tax-table files the payroll reads, and the folder they live in.
QStringList TaxTableFileNames();
QString TaxTableFolder();

class TaxTableUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit TaxTableUpdateDialog(QWidget* parent = nullptr);

    // Cancel (and Esc, and closing the window) empties the clipboard.
    void reject() override;

private:
    // OK: shows the folder in the file manager and closes the dialog.
    void Confirm();

    QLineEdit* folder_;
};

}  // namespace divez
