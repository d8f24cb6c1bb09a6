#pragma once

#include "core/transfer/export_store.h"
#include "core/transfer/table_text.h"
#include "ui/employee_name_box.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QTableView>

#include <functional>
#include <optional>

class QDateEdit;
class QTimer;

namespace divez {

// The employee choice of the export screens: the shared name box with the
// export's own list (every employee, or only those still employed, whose
// 氏名 holds the text literally) and the reserved text "すべての従業員",
// which lists everybody and chooses nobody. The screen works on the chosen
// employee (by 氏名ID, also where two share a name), or on the one employee
// the list holds, or else on everybody.
class ExportEmployeePicker : public EmployeeNameBox {
    Q_OBJECT
public:
    ExportEmployeePicker(const QSqlDatabase& db, QWidget* parent = nullptr);

    void SetExcludeRetired(bool exclude) { excludeRetired_ = exclude; }
    bool ExcludeRetired() const { return excludeRetired_; }
    // Puts in a text and looks it up (also when the text is unchanged).
    void SetText(const QString& text);
    QString Text() const;
    // Looks the current text up again (the list or the filter changed).
    void Search();

    // The 氏名ID the export is narrowed to, or 0 while it covers everybody.
    int EmployeeId() const;
    // The name part of the file names: the chosen employee's name without
    // blanks, else empty.
    QString NamePart() const;

signals:
    // The choice may have changed (the screens requery their grids).
    void ChoiceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Result<QList<NameBoxEmployee>> Find(const QString& text) const;

    QSqlDatabase db_;
    bool excludeRetired_ = false;
};

// A read-only grid of export rows. Columns come from `columns` (stored names
// shown as headings); widths in twips, 0 hides a column, -1 keeps the default.
// Rows come either all at once (SetRows: short lists) or from a paged read
// (SetPagedRead: a period of any length), of which the grid reads a page as
// the user scrolls to it and keeps only the shown texts of what it read.
class ExportGrid : public QTableView {
    Q_OBJECT
public:
    ExportGrid(const QStringList& columns, const QList<int>& widthsTwips, QWidget* parent = nullptr);
    ~ExportGrid() override;
    void SetRows(const RecordList& rows);
    // Shows `read` from its first page. `afterPause`: read once the choice
    // has rested a moment (dates being typed), not at every keystroke; what
    // asks for the rows before then gets them at once.
    void SetPagedRead(const QSqlDatabase& db, const PagedExportRead& read, bool afterPause = false);
    // Every row of what the grid shows: the list given, or the whole paged
    // read read once more (a short period's worth, for checks).
    RecordList Rows() const;
    // How many rows the grid shows: the list's, or the paged read's count.
    int RowCount() const;
    // The rows read into the grid so far.
    int LoadedRowCount() const;

private:
    void RunPendingRead() const;

    QStringList columns_;
    QList<int> widths_;
    class RowsModel;
    RowsModel* model_ = nullptr;
    RecordList rows_;
    QTimer* pause_ = nullptr;
};

// A from/to pair: no date before 2001/01/01, yyyy/MM/dd, the other end
// follows a change that would reverse the period. `changed` is told each
// new period: `typed` while the date shown is one being typed (digits on
// their way, to be read once the typing rests), not for a step of the
// arrow keys or the wheel, a day picked from the calendar or the end of a
// typing, which the screen reads at once.
void SetUpPeriodPickers(QDateEdit* from, QDateEdit* to, const std::function<void(bool typed)>& changed);

// Puts a period into a pair set up so, without telling its `changed`: the
// screen reads the period itself. `to` before `from` becomes `from`.
void SetPeriodQuietly(QDateEdit* from, QDateEdit* to, const QDate& fromDate, const QDate& toDate);

// Twips to pixels at 96 dpi.
inline int Px(int twips) { return twips / 15; }

// Opens a written file in the program the desktop associates with it; when
// the desktop has none for it (or no way to open files at all), says so on
// `screen`: the file is written, only not shown.
void OpenWrittenFile(QWidget* screen, const QString& path);

// The text shown when no program is set up to open the written file `path`.
QString NoViewerText(const QString& path);

// "The folder of a file": what the save dialogs remember.
QString FolderOf(const QString& path);

// The proposed save path: the name in the folder, or in the home folder when
// no folder is remembered yet.
QString ProposalIn(const QString& folder, const QString& name);

// A kind of file an export writes: the line its save dialog offers for it
// and its ending without the dot ("xlsx").
struct ExportFileKind {
    QString filter;
    QString ending;
};

// Where an export is saved, and as which of the kinds offered.
struct ExportTarget {
    QString path;
    int kind = 0;  // index into the kinds
};

// The save dialog of every export file. It offers `kinds`, the screen's
// chosen one first (then "すべてのファイル (*.*)" when `anyFile`). A name
// that ends in one of the kinds' endings (in any case) is saved as that
// kind; any other name (the proposal as it is, a name typed without its
// ending, or with one of no kind offered, such as ".xls") is given the
// ending of the kind the dialog was left on, so the file written is of the
// kind chosen and opens by its name. When that file exists, asks
// `overwriteQuestion` (No by default; nothing when it is empty, for a
// screen that asks about the files it writes itself). nullopt when the
// user cancelled, named a folder, or chose not to replace the file.
std::optional<ExportTarget> AskExportTarget(QWidget* screen, const QString& proposal,
                                            const QList<ExportFileKind>& kinds, int chosen,
                                            const QString& overwriteQuestion, bool anyFile = false);

// The caution after an export file could not be written: the heading, then
// the writer's reason (which may already begin with the same heading).
QString NotWrittenText(const QString& error);
void CautionNotWritten(QWidget* screen, const QString& error);

// Before a CP932 text file is written: when some of its lines hold
// characters CP932 cannot hold, says which lines and characters would
// become "?" and asks whether to write UTF-8 with a byte-order mark
// instead (Yes), CP932 all the same (No), or nothing (Cancel, nullopt).
// Without such lines it asks nothing and gives CP932. The question is
// UnwritableQuestionText.
std::optional<TextEncoding> AskTextEncoding(QWidget* screen, const QList<UnwritableLine>& lines);

}  // namespace divez
