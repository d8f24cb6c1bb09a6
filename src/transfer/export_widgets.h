#pragma once

#include "core/transfer/export_store.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTableView>

#include <functional>

class QDateEdit;

namespace divez {

// The employee choice of the export screens: an editable name box whose
// list follows its text (type-ahead search, literal containment), with the
// reserved text "すべての従業員". The screen works on one employee exactly
// when the list holds one row; that employee's name then completes the box.
class ExportEmployeePicker : public QComboBox {
    Q_OBJECT
public:
    ExportEmployeePicker(const QSqlDatabase& db, QWidget* parent = nullptr);

    void SetExcludeRetired(bool exclude) { excludeRetired_ = exclude; }
    bool ExcludeRetired() const { return excludeRetired_; }
    // Sets the text and runs the search (also when the text is unchanged).
    void SetText(const QString& text);
    QString Text() const;
    // Runs the search for the current text; called on every text change.
    void Search();

    const QList<PickerEmployee>& Rows() const { return rows_; }
    // The chosen employee's 氏名ID, or 0 while the screen works on all.
    int ChosenId() const { return rows_.size() == 1 ? rows_.front().id : 0; }
    // The name part of the file names on a single choice, else empty.
    QString NamePart() const;

signals:
    // After each search (the screens requery their grids).
    void ChoiceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSqlDatabase db_;
    bool excludeRetired_ = false;
    bool searching_ = false;
    QList<PickerEmployee> rows_;
    QString spaceless_;
};

// A read-only grid of export rows. Columns come from `columns` (stored names
// shown as headings); widths in twips, 0 hides a column, -1 keeps the default.
class ExportGrid : public QTableView {
    Q_OBJECT
public:
    ExportGrid(const QStringList& columns, const QList<int>& widthsTwips, QWidget* parent = nullptr);
    void SetRows(const RecordList& rows);
    const RecordList& Rows() const { return rows_; }
    int RowCount() const { return int(rows_.size()); }

private:
    QStringList columns_;
    QList<int> widths_;
    QStandardItemModel model_;
    RecordList rows_;
};

// A from/to pair: no date before 2001/01/01, yyyy/MM/dd, the other end
// follows a change that would reverse the period.
void SetUpPeriodPickers(QDateEdit* from, QDateEdit* to, const std::function<void()>& changed);

// Twips to pixels at 96 dpi.
inline int Px(int twips) { return twips / 15; }

// Opens a written file in the program the desktop associates with it.
void OpenWrittenFile(const QString& path);

// "The folder of a file": what the save dialogs remember.
QString FolderOf(const QString& path);

// The proposed save path: the name in the folder, or in the home folder when
// no folder is remembered yet.
QString ProposalIn(const QString& folder, const QString& name);

// The caution after an export file could not be written: the heading, then
// the writer's reason (which may already begin with the same heading).
QString NotWrittenText(const QString& error);
void CautionNotWritten(QWidget* screen, const QString& error);

}  // namespace divez
