/*
 * Builds and updates the widgets of the bulk dialogs. The Make functions return widgets owned by
 * the parent they are given, while layouts are handed back or added to the caller's form. The
 * functions that change an existing control either block its signals or skip a text that is
 * already there, so code reacting to a change can refill a list without setting itself off again.
 */
#include "staff/bulk_dialog_support.h"

#include "ui/employee_name_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {

QComboBox* MakeEditableList(QWidget* parent, const QString& objectName)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box gets a completer of its own, which would otherwise fill in text while
    // the user types.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(16);
    return box;
}

EmployeeNameBox* MakeBulkNameBox(QWidget* parent, const QString& objectName, const QSqlDatabase& db,
                                 BulkChoiceLoader load, const QStringList& listTexts)
{
    auto* box = new EmployeeNameBox(parent);
    box->setObjectName(objectName);
    box->setMaxVisibleItems(16);
    box->SetListTexts(listTexts);
    // The lookup outlives this call, so it holds its own copies of the connection handle and the
    // loader.
    auto read = [db, load = std::move(load)](const QString& text) {
        using R = Result<QList<NameBoxEmployee>>;
        QList<BulkEmployeeChoice> rows;
        // An empty text is passed on as no filter; a failed load gives back its error instead of a
        // partial list.
        if (const DbResult r = load(db, text.isEmpty() ? std::nullopt : std::optional(text), &rows); !r)
            return R::Fail(r.error);
        QList<NameBoxEmployee> employees;
        for (const BulkEmployeeChoice& c : std::as_const(rows))
            employees.append({c.id, c.name});
        return R::Ok(employees);
    };
    box->SetLookup(read);
    return box;
}

std::optional<BulkEmployeeChoice> ChosenChoice(const EmployeeNameBox* box)
{
    const std::optional<NameBoxEmployee> chosen = box->Chosen();
    if (!chosen)
        return std::nullopt;
    return BulkEmployeeChoice{chosen->id, chosen->name};
}

void ReplaceItems(QComboBox* box, const QStringList& texts, const QVariantList& data)
{
    const QSignalBlocker block(box);
    QLineEdit* edit = box->lineEdit();
    // Text and caret are read before the refill, because clear() empties the line edit as well.
    const QString text = box->currentText();
    const int caret = edit ? edit->cursorPosition() : 0;
    {
        // The line edit sends its own signals, which blocking the combo box alone would not stop.
        const QSignalBlocker blockEdit(edit);
        box->clear();
        // The data list may be shorter than the texts; items beyond its end get an empty value.
        for (int i = 0; i < texts.size(); ++i)
            box->addItem(texts[i], i < data.size() ? data[i] : QVariant());
        // Adding to an empty box can select the first item. Deselecting clears the edit text, so
        // the kept text has to go back in afterwards.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
    // Setting the text moves the caret to its end, which would disturb someone typing in the
    // middle of a name.
    if (edit)
        edit->setCursorPosition(caret);
}

bool SetBoxText(QComboBox* box, const QString& text)
{
    if (box->currentText() == text)
        return false;
    box->setEditText(text);
    return true;
}

void UncheckQuietly(QCheckBox* box)
{
    const QSignalBlocker block(box);
    box->setChecked(false);
}

QDateEdit* MakePeriodPicker(QWidget* parent, const QString& objectName)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(objectName);
    picker->setDisplayFormat(u"yyyy/MM/dd"_s);
    picker->setCalendarPopup(true);
    picker->setMinimumDate(QDate(2001, 1, 1));
    picker->setMaximumDate(QDate(9999, 12, 31));
    picker->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhDate);
    picker->setDate(QDate::currentDate());
    return picker;
}

QLabel* MakeResultLine(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAutoFillBackground(true);
    // &H00C0C0FF is BGR: a light red.
    label->setStyleSheet(u"QLabel { background-color: #FFC0C0; padding: 2px; }"_s);
    label->setWordWrap(true);
    label->hide();
    return label;
}

BulkPeriodPickers AddPeriodPickers(QVBoxLayout* form, QWidget* parent)
{
    BulkPeriodPickers p;
    auto* label = new QLabel(u"期間(&T)"_s, parent);
    p.first = MakePeriodPicker(parent, u"DTPicker1"_s);
    p.last = MakePeriodPicker(parent, u"DTPicker2"_s);
    // The buddy makes the label's Alt+T move the focus to the first date.
    label->setBuddy(p.first);
    form->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(p.first);
    row->addWidget(new QLabel(u"～"_s, parent));
    row->addWidget(p.last);
    form->addLayout(row);
    return p;
}

PreviewPane MakePreviewPane(QWidget* parent)
{
    PreviewPane p;
    p.layout = new QVBoxLayout;
    // A view does not own its model, so the model gets the parent too.
    p.model = new QSqlQueryModel(parent);
    p.grid = new QTableView(parent);
    p.grid->setObjectName(u"DataGrid1"_s);
    p.grid->setModel(p.model);
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.layout->addWidget(p.grid, 1);
    p.close = new QPushButton(u"Close"_s, parent);
    p.close->setObjectName(u"cmdClose"_s);
    // Push buttons inside a QDialog are auto-default, so without this Enter could press Close.
    p.close->setAutoDefault(false);
    p.layout->addWidget(p.close, 0, Qt::AlignRight);
    return p;
}

}  // namespace divez
