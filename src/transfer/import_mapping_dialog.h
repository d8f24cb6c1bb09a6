#pragma once

// The column-mapping dialogs of the three imports (DialogTabN, DialogTabS,
// DialogTabE): the user picks a sample file, whose heading line offers the
// columns, and assigns one to each field; OK writes the kind's mapping file.

#include "core/transfer/column_mapping.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace divez {

// The open-file dialog of the import screens: text files first, then .dat
// files, starting in `folder`. Empty when cancelled.
QString AskImportFile(QWidget* parent, const QString& folder);

class ImportMappingDialog : public QDialog {
    Q_OBJECT
public:
    // Fetches a sample file by FTP and gives back its local path (empty: none).
    using FtpFetch = std::function<QString(QWidget* parent)>;

    // `fromFtp`: "参照(&B)" fetches the sample with `ftpFetch` instead of the
    // open-file dialog, and no headings are read on opening. `sampleFile`
    // presets the sample-file box; `exportFolder` is where the open-file
    // dialog starts.
    ImportMappingDialog(MappingKind kind, bool fromFtp, const QString& sampleFile, const QString& exportFolder,
                        FtpFetch ftpFetch, QWidget* parent = nullptr);

    MappingKind Kind() const { return kind_; }
    const ColumnMapping& Mapping() const { return mapping_; }
    // The grid's current entry (0-based), which assign and undo act on.
    void SetCurrentEntry(int entry);

    // The commands, also for tests.
    void Browse();
    void Assign();
    void Undo();
    void ToggleDefault();
    void SaveAndClose();

private:
    void ReadHeadings(const QString& path);
    void RebuildGrid();
    int CurrentEntry() const;

    MappingKind kind_;
    bool fromFtp_;
    QString exportFolder_;
    FtpFetch ftpFetch_;
    ColumnMapping mapping_;

    QLineEdit* sampleFile_;     // Text2
    QPushButton* browse_;       // Command1
    QComboBox* headings_;       // Combo1
    QPushButton* assign_;       // Command2
    QPushButton* undo_;         // Command5
    QCheckBox* defaults_ = nullptr;  // Check1 "既定値" (employee kind only)
    QTableWidget* grid_;        // MSFlexGrid1
    QPushButton* ok_;           // Command3
    QPushButton* cancel_;       // Command4
};

}  // namespace divez
