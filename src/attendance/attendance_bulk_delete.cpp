/*
 * Builds a dialog that deletes a listed set of attendance rows. The pickers and the name box
 * decide the listing: a change of the period or of the chosen employee leads to
 * ListAttendanceToDelete, which reads the store and fills the model behind the grid. The deletion
 * then takes its row ids from that model, and the period and filter from the same fields, so the
 * listing has to be current before it runs. The first listing waits for the first show event, and
 * another follows each deletion attempt that reaches the store.
 */
#include "attendance/attendance_bulk_delete.h"

#include "attendance/attendance_rows_model.h"
#include "attendance/form_widgets.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "ui/period_pickers.h"
#include "ui/all_employees_pick.h"
#include "ui/messages.h"

#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace divez {
using namespace attendance_form;

namespace {

// The deletion may cover retired employees too: the box lists every
// employee, by a part of the name while typing and by the whole of it on
// leaving.
void LookUpEveryEmployee(EmployeeNameBox* box, const AttendanceStore& store)
{
    using R = Result<QList<NameBoxEmployee>>;
    // The lookup captures the store by value, since the box keeps it beyond this call and the
    // parameter is only a reference.
    auto read = [store](const QString& text) {
        QList<AttendanceEmployee> found;
        // An empty text lists everyone; a failed read hands its error to the box rather than an
        // empty list that would look like no match.
        const DbResult r = text.isEmpty() ? store.AllEmployees(found) : store.AllEmployeesContaining(text, found);
        if (!r)
            return R::Fail(r.error);
        QList<NameBoxEmployee> employees;
        for (const AttendanceEmployee& e : found)
            employees.append({e.id, e.name});
        return R::Ok(employees);
    };
    box->SetLookup(read);
}

}  // namespace

QString AttendanceAllEmployeesText() { return AllEmployeesPick::AllText(); }

AttendanceBulkDelete::AttendanceBulkDelete(const QSqlDatabase& db, const SharedPeriod& period, EditRights rights,
                                           QWidget* parent)
    : QDialog(parent), store_(db), rights_(rights)
{
    setObjectName(u"frmInputB"_s);
    setWindowTitle(u"出勤簿の削除"_s);
    resize(Px(11400), Px(7800));

    picture1_ = Make<QLabel>(this, "Picture1");
    picture1_->setAutoFillBackground(true);
    picture1_->setGeometry(0, 0, width(), Px(900));
    auto* periodLabel = Make<QLabel>(this, "Label1");
    periodLabel->setText(u"期間(&T)"_s);
    periodLabel->setGeometry(Px(240), Px(300), Px(800), Px(330));

    fromPicker_ = MakePicker(this, "DTPicker2");
    toPicker_ = MakePicker(this, "DTPicker3");
    TakeSharedPeriod(period, fromPicker_, toPicker_);
    periodLabel->setBuddy(fromPicker_);
    fromPicker_->setGeometry(Px(1080), Px(270), Px(1700), Px(360));
    auto* tilde = Make<QLabel>(this, "Label2");
    tilde->setText(u"～"_s);
    tilde->setGeometry(Px(2850), Px(300), Px(300), Px(330));
    toPicker_->setGeometry(Px(3180), Px(270), Px(1700), Px(360));

    auto* nameLabel = Make<QLabel>(this, "Label3");
    nameLabel->setText(u"従業員氏名(&N)"_s);
    nameLabel->setGeometry(Px(5200), Px(300), Px(1400), Px(330));
    nameBox_ = Make<EmployeeNameBox>(this, "dbcName");
    nameBox_->SetEveryoneText(AttendanceAllEmployeesText());
    LookUpEveryEmployee(nameBox_, store_);
    nameBox_->setGeometry(Px(6600), Px(270), Px(2400), Px(360));
    nameLabel->setBuddy(nameBox_);
    AllEmployeesPick::Install(nameBox_);

    grid_ = Make<QTableView>(this, "DataGrid1");
    model_ = new AttendanceRowsModel(this);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // 345.26 twips are 23.02 pixels, which Px rounds to 23.
    grid_->verticalHeader()->setDefaultSectionSize(Px(345.26));
    // The two key columns are hidden in the view alone; the model still holds the ids the deletion
    // needs.
    grid_->setColumnHidden(static_cast<int>(AttendanceColumn::Id), true);
    grid_->setColumnHidden(static_cast<int>(AttendanceColumn::EmployeeId), true);
    grid_->setColumnWidth(static_cast<int>(AttendanceColumn::Date), Px(1200));
    grid_->setColumnWidth(static_cast<int>(AttendanceColumn::Name), Px(1700));
    for (int c = static_cast<int>(AttendanceColumn::Start); c <= static_cast<int>(AttendanceColumn::Night); ++c)
        grid_->setColumnWidth(c, Px(900));

    deleteButton_ = MakeButton(this, "cmdMasterCancel", u"出勤簿の削除(&K)"_s);
    // DeleteShownAttendance is public and checks the right again, so the disabled button is not
    // the only bar.
    deleteButton_->setEnabled(rights_.CanEdit());
    auto* deleteNote = Make<QLabel>(this, "Label4");
    deleteNote->setText(u"表示中のすべての出勤簿を削除します"_s);
    closeButton_ = MakeButton(this, "cmdClose", u"Close"_s);
    deleteButton_->setGeometry(Px(240), Px(1020), Px(1800), Px(400));
    deleteNote->setGeometry(Px(2160), Px(1060), Px(4000), Px(330));

    // The box starts with every employee listed, standing for all of them;
    // the filter follows the employee it chooses from here on.
    nameBox_->Reset();
    nameBox_->ShowChoices(nameBox_->Matches(), AttendanceAllEmployeesText());

    fromPicker_->installEventFilter(this);
    toPicker_->installEventFilter(this);

    // Connected after the pickers and the box have their starting values, so filling them does not
    // start a listing before the dialog is shown.
    connect(fromPicker_, &QDateEdit::dateChanged, this, [this] { PeriodChanged(true); });
    connect(toPicker_, &QDateEdit::dateChanged, this, [this] { PeriodChanged(false); });
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &AttendanceBulkDelete::FilterDeletionEmployees);
    connect(nameBox_, &EmployeeNameBox::left, this, &AttendanceBulkDelete::FilterDeletionEmployees);
    connect(deleteButton_, &QPushButton::clicked, this, &AttendanceBulkDelete::DeleteShownAttendance);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

AttendanceBulkDelete::~AttendanceBulkDelete() = default;

QList<AttendanceRow> AttendanceBulkDelete::Listed() const { return model_->Rows(); }

void AttendanceBulkDelete::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance when a minimized window is restored; the flag keeps
    // those from reading the store again.
    if (!shown_) {
        shown_ = true;
        ListAttendanceToDelete();
    }
}

void AttendanceBulkDelete::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    picture1_->setGeometry(0, 0, width(), Px(900));
    // The grid and the close button get their geometry only here, from the size at hand. At the
    // starting height of 520 pixels the grid runs from 104 to 460 and the button begins at 473.
    grid_->setGeometry(Px(240), Px(1560), width() - Px(480), height() - Px(1560) - Px(900));
    closeButton_->setGeometry(width() - Px(1500), height() - Px(700), Px(1200), Px(400));
}

void AttendanceBulkDelete::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on as Tab does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class would press a default button on Enter, so the key is used up here and not
        // passed on.
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AttendanceBulkDelete::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the start picker goes to the end picker, and from there to the name box. Returning
    // true keeps the key from the picker itself.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == fromPicker_ || watched == toPicker_)) {
            (watched == fromPicker_ ? static_cast<QWidget*>(toPicker_) : static_cast<QWidget*>(nameBox_))->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AttendanceBulkDelete::PeriodChanged(bool fromChanged)
{
    // The pair is put in order first, because the listing reads both pickers; the flag tells which
    // end was changed.
    KeepPeriodInOrder(fromPicker_, toPicker_, fromChanged);
    ListAttendanceToDelete();
}

void AttendanceBulkDelete::FilterDeletionEmployees()
{
    // "すべての従業員" always means every employee, however many the ledger
    // holds; a typed text restricts the deletion only to the one employee
    // the box has chosen (its one match, or the exact name on leaving).
    const std::optional<int> chosen = nameBox_->ChosenId();
    // Typing and leaving the box both arrive here, so an unchanged choice is dropped to spare a
    // read. Two empty optionals compare equal, which covers staying on all employees.
    if (chosen == employeeFilter_)
        return;
    employeeFilter_ = chosen;
    ListAttendanceToDelete();
}

void AttendanceBulkDelete::ListAttendanceToDelete()
{
    QList<AttendanceRow> rows;
    const DbResult r = store_.List(fromPicker_->date(), toPicker_->date(), employeeFilter_, rows);
    if (!r.ok) {
        // Rows from a failed read are discarded, so the grid ends up empty and
        // DeleteShownAttendance stops at its row count check.
        rows.clear();
        TellAttendanceUnread(this, r.error, u"削除する出勤簿の一覧"_s);
    }
    // Setting the rows resets the model and loses the current cell, so the first row is made
    // current again, in the date column because the key columns are hidden.
    model_->SetRows(rows);
    if (!rows.isEmpty())
        grid_->setCurrentIndex(model_->index(0, static_cast<int>(AttendanceColumn::Date)));
}

void AttendanceBulkDelete::DeleteShownAttendance()
{
    if (!rights_.CanEdit())
        return;
    if (model_->rowCount() == 0) {
        Inform(this, u"この期間に該当する出勤簿のデータが在りません。"_s);
        return;
    }
    // The second question appears only after a Yes to the first; a No to either leaves before
    // anything is deleted.
    if (!AskCaution(this, u" 表示中のすべての出勤簿を削除します。よろしいですか？"_s) ||
        !AskYesNo(this, u" よろしいですか？"_s, u"再確認"_s))
        return;

    // The ids come from the model, so the store is told exactly which rows were on show, along
    // with the period and employee they were listed by.
    QList<qint64> ids;
    for (const AttendanceRow& row : model_->Rows())
        ids << row.id;
    int deleted = 0;
    const DbResult r = store_.DeleteListed(ids, fromPicker_->date(), toPicker_->date(), employeeFilter_, deleted);
    if (!r.ok)
        Inform(this, u"出勤簿を削除できませんでした。データはそのまま残っています。\n"_s + r.error);
    // Listed again after a failure too, so the grid shows what the store now holds.
    ListAttendanceToDelete();
}

}  // namespace divez
