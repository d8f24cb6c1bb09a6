#pragma once

// Small widget helpers shared by the bulk duty change and the shift
// reassignment dialogs: editable name boxes whose list is refilled on every
// change of their text, quiet check-box changes and the wait cursor.

#include "staff/bulk_shift_changes.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace divez {

class EmployeeNameBox;

// An editable drop-down list that never adds typed text to its items and
// completes nothing by itself (the dialogs narrow the list themselves).
QComboBox* MakeEditableList(QWidget* parent, const QString& objectName);

// How a name box of these dialogs reads its employees (LoadActiveEmployees,
// LoadSourceEmployees): every one without a text, else those whose name
// contains it.
using BulkChoiceLoader = std::function<DbResult(const QSqlDatabase&, const std::optional<QString>&,
                                                QList<BulkEmployeeChoice>*)>;

// An employee name box of these dialogs: the shared box over `load`, by a
// part of the name while typing and by the whole of it on leaving. The
// `listTexts` (placeholders) name nobody and list everybody.
EmployeeNameBox* MakeBulkNameBox(QWidget* parent, const QString& objectName, const QSqlDatabase& db,
                                 BulkChoiceLoader load, const QStringList& listTexts);

// The employee a name box has chosen, as the dialogs keep it.
std::optional<BulkEmployeeChoice> ChosenChoice(const EmployeeNameBox* box);

// Replaces the items of an editable list and keeps its text and caret; no
// signal is sent, since the text does not change.
void ReplaceItems(QComboBox* box, const QStringList& texts, const QVariantList& data = {});

// Puts a text into an editable list. Putting in the text it already holds
// is no change and runs no rule; returns whether the text changed.
bool SetBoxText(QComboBox* box, const QString& text);

// Turns a check box off without running its rule.
void UncheckQuietly(QCheckBox* box);

// A date picker from 2001/01/01 on, with a drop-down calendar.
QDateEdit* MakePeriodPicker(QWidget* parent, const QString& objectName);

// The period of a bulk dialog: "期間(&T)" over DTPicker1 ～ DTPicker2, added
// to `form`.
struct BulkPeriodPickers {
    QDateEdit* first = nullptr;
    QDateEdit* last = nullptr;
};
BulkPeriodPickers AddPeriodPickers(QVBoxLayout* form, QWidget* parent);

// The right-hand column of a bulk dialog: the read-only preview grid
// DataGrid1 over its own model, and the "Close" button (never a default
// button) under it. The dialog connects the button.
struct PreviewPane {
    QVBoxLayout* layout = nullptr;
    QSqlQueryModel* model = nullptr;
    QTableView* grid = nullptr;
    QPushButton* close = nullptr;
};
PreviewPane MakePreviewPane(QWidget* parent);

// A result line on the light red background.
QLabel* MakeResultLine(QWidget* parent, const QString& objectName);

// The wait cursor over the whole screen while a bulk change runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace divez
