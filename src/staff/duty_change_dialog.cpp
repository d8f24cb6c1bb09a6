/*
 * Lets the user move the shifts of a period from one duty to another, with a live preview of the
 * rows concerned. The constructor builds the widgets, loads the period and duty lists and only
 * then connects the input signals; the first showing draws the preview and fills blank duties.
 * Each input handler brings the inputs into agreement and rebuilds the preview from them, with
 * chosen_ holding the employee, or none for everyone. ChangeShiftDuty checks the inputs, asks for
 * confirmation, and runs the change on the period and then, if wanted, on the weekday templates.
 */
#include "staff/duty_change_dialog.h"

#include "ui/messages.h"
#include "staff/bulk_dialog_support.h"
#include "ui/employee_name_box.h"
#include "staff/duty_store.h"
#include "staff/shift_preview_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

const QString kSameSetting = u"変更前と変更後の設定が同じです。"_s;
const QString kUnknownDuty = u"一覧にない勤務担当です。一覧から選択してください。"_s;

// The 担当ID a duty box yields: its chosen row, or the listed duty whose name
// is exactly the text; none for a text that names no listed duty.
std::optional<int> DutyIdOf(const QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return std::nullopt;
    // In an editable box the current index can still point to an earlier row while other text is
    // typed, so it counts only if its text matches. Checking it first also keeps the picked row
    // when two duties share a name, where findText would return the first.
    int i = box->currentIndex();
    if (i < 0 || box->itemText(i) != text)
        i = box->findText(text, Qt::MatchExactly);
    if (i < 0)
        return std::nullopt;
    return box->itemData(i).toInt();
}

}  // namespace

// Load fills widgets that BuildUi creates, so the order is fixed. The blank duties are not touched
// here but at the first showing.
DutyChangeDialog::DutyChangeDialog(const QSqlDatabase& db, EditRights rights,
                                   const SharedPeriod& period, QWidget* parent)
    : QDialog(parent), db_(db), rights_(rights)
{
    setObjectName(u"frmSplashKubun"_s);
    setWindowTitle(u"シフト勤務予定表　　勤務担当区分一括変更"_s);
    BuildUi();
    Load(period);
}

DutyChangeDialog::~DutyChangeDialog() = default;

// Connects only the two buttons and the event filter; the signals of the input fields are
// connected at the end of Load, once their starting values are set.
void DutyChangeDialog::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);

    picture1_ = new QFrame(this);
    picture1_->setObjectName(u"Picture1"_s);
    picture1_->setFixedHeight(8);
    picture1_->setAutoFillBackground(true);
    picture1_->setStyleSheet(u"QFrame#Picture1 { background-color: #000080; }"_s);
    outer->addWidget(picture1_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    outer->addLayout(body, 1);

    frame1_ = new QFrame(this);
    frame1_->setObjectName(u"Frame1"_s);
    frame1_->setFixedWidth(TwipsToPixels(4665) - 24);
    auto* form = new QVBoxLayout(frame1_);

    const BulkPeriodPickers period = AddPeriodPickers(form, frame1_);
    dtPicker1_ = period.first;
    dtPicker2_ = period.last;

    auto* nameLabel = new QLabel(u"従業員氏名(&N)"_s, frame1_);
    dbcName_ = MakeBulkNameBox(frame1_, u"dbcName"_s, db_, LoadActiveEmployees, {kAllEmployeesText});
    nameLabel->setBuddy(dbcName_);
    form->addWidget(nameLabel);
    form->addWidget(dbcName_);
    // Never shown: it mirrors the id of chosen_ and is empty when all employees are meant.
    txtID_ = new QLineEdit(frame1_);
    txtID_->setObjectName(u"txtID"_s);
    txtID_->setReadOnly(true);
    txtID_->hide();

    form->addWidget(new QLabel(u"勤務担当"_s, frame1_));
    auto* oldLabel = new QLabel(u"変更前(&B)"_s, frame1_);
    dbcOld_ = MakeEditableList(frame1_, u"dbcOld"_s);
    oldLabel->setBuddy(dbcOld_);
    auto* newLabel = new QLabel(u"変更後(&A)"_s, frame1_);
    dbcNew_ = MakeEditableList(frame1_, u"dbcNew"_s);
    newLabel->setBuddy(dbcNew_);
    form->addWidget(oldLabel);
    form->addWidget(dbcOld_);
    form->addWidget(newLabel);
    form->addWidget(dbcNew_);

    command2_ = new QPushButton(u"勤務担当区分一括変更(&U)"_s, frame1_);
    command2_->setObjectName(u"Command2"_s);
    command2_->setToolTip(u"上記の条件でシフトを一括変更します。"_s);
    // Buttons in a QDialog are auto-default unless told otherwise, so without this Enter in an
    // input field could start the bulk change.
    command2_->setAutoDefault(false);
    command2_->setEnabled(rights_.CanEdit());
    form->addWidget(command2_);

    progressBar1_ = new QProgressBar(frame1_);
    progressBar1_->setObjectName(u"ProgressBar1"_s);
    progressBar1_->hide();
    form->addWidget(progressBar1_);
    label7_ = MakeResultLine(frame1_, u"Label7"_s);
    label9_ = MakeResultLine(frame1_, u"Label9"_s);
    form->addWidget(label7_);
    form->addWidget(label9_);
    form->addStretch(1);
    body->addWidget(frame1_);

    const PreviewPane preview = MakePreviewPane(this);
    model_ = preview.model;
    dataGrid1_ = preview.grid;
    cmdClose_ = preview.close;
    body->addLayout(preview.layout, 1);

    resize(TwipsToPixels(12600), TwipsToPixels(7200));

    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(command2_, &QPushButton::clicked, this, &DutyChangeDialog::ChangeShiftDuty);

    // The name box and its inner line edit are both watched, because a click on the text goes to
    // the line edit and not to the combo.
    for (QWidget* w : {static_cast<QWidget*>(dtPicker1_), static_cast<QWidget*>(dtPicker2_),
                       static_cast<QWidget*>(dbcName_), static_cast<QWidget*>(dbcName_->lineEdit()),
                       static_cast<QWidget*>(dbcNew_)})
        w->installEventFilter(this);
}

void DutyChangeDialog::Load(const SharedPeriod& period)
{
    // A copied date before the earliest day of the pickers is brought up to it.
    const QDate from = period.From.isValid() ? period.From : QDate::currentDate();
    // A missing end makes a period of one day, the start day.
    const QDate to = period.To.isValid() ? period.To : from;
    dtPicker1_->setDate(std::max(from, dtPicker1_->minimumDate()));
    dtPicker2_->setDate(std::max(to, dtPicker2_->minimumDate()));
    // A reversed period collapses onto its start: 10 May to 3 May becomes 10 May to 10 May.
    if (dtPicker1_->date() > dtPicker2_->date())
        dtPicker2_->setDate(dtPicker1_->date());

    SetBoxText(dbcName_, kAllEmployeesText);
    // nameChanged is not connected yet, so the handler is called by hand to set chosen_ and txtID_
    // to the all-employees state.
    OnEmployeeTextChanged();

    QList<DutyRow> duties;
    // A failure only warns. With no duties listed DutyIdOf finds no id, so ChangeShiftDuty stops
    // before writing.
    if (const DbResult loaded = LoadDuties(db_, &duties); !loaded)
        Caution(this, u"勤務担当区分を読み込めませんでした。\n"_s + loaded.error);
    QStringList names;
    QVariantList ids;
    for (const DutyRow& d : duties) {
        names << d.name;
        ids << d.id;
    }
    // Names and ids are parallel lists; DutyIdOf later reads the id from the item data of the row.
    ReplaceItems(dbcOld_, names, ids);
    ReplaceItems(dbcNew_, names, ids);
    // Both boxes start empty, so the user has to name both duties before a change can run.
    SetBoxText(dbcOld_, QString());
    SetBoxText(dbcNew_, QString());

    // Rules run from here on; the loading itself builds no preview.
    connect(dbcName_, &EmployeeNameBox::nameChanged, this, &DutyChangeDialog::OnEmployeeTextChanged);
    // Leaving the box may choose the exact name among several that hold it.
    connect(dbcName_, &EmployeeNameBox::left, this, [this] {
        if (ChosenChoice(dbcName_) != chosen_)
            OnEmployeeTextChanged();
    });
    // Typing changes the text without necessarily changing the index, so both signals are needed;
    // picking a row can raise both and merely builds the preview twice. The target box is left out
    // because the preview does not depend on it.
    connect(dbcOld_, &QComboBox::editTextChanged, this, &DutyChangeDialog::OnSourceDutyChanged);
    connect(dbcOld_, &QComboBox::currentIndexChanged, this, &DutyChangeDialog::OnSourceDutyChanged);
    connect(dtPicker1_, &QDateEdit::dateChanged, this, &DutyChangeDialog::OnFirstDayChanged);
    connect(dtPicker2_, &QDateEdit::dateChanged, this, &DutyChangeDialog::OnLastDayChanged);
}

// Show events recur, for example after hiding and showing again, so the flag limits the work to
// the first. It is set before Activate, whose warning box runs an event loop of its own.
void DutyChangeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        Activate();
    }
}

// The first preview is the only one a read-only user gets, as FillBlankDuties then returns before
// drawing its own.
void DutyChangeDialog::Activate()
{
    ShowPreview();
    FillBlankDuties();
}

void DutyChangeDialog::FillBlankDuties()
{
    // Filling in the default duty writes, so a read-only opening leaves the
    // shifts as they are (shifts without a duty then match no source).
    if (!rights_.CanEdit())
        return;
    // A range of 0 to 0 turns the bar into a busy indicator, since the number of rows to fill is
    // not known beforehand.
    progressBar1_->setRange(0, 0);
    progressBar1_->show();
    const DbResult filled = FillBlankShiftDuties(db_);
    progressBar1_->hide();
    if (!filled)
        Caution(this, u"勤務担当区分を設定できませんでした。\n"_s + filled.error);
    // Rows just given duty 0 can now match a source of 0, so the grid is read again; this also
    // happens after a failure.
    ShowPreview();
}

// Returning true consumes the event, so Enter in a date picker only moves the focus on: first day,
// last day, then employee name. Clicks and focus changes are acted on but still passed along.
bool DutyChangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == dtPicker1_) {
                dtPicker2_->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == dtPicker2_) {
                dbcName_->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == dbcName_ || watched == dbcName_->lineEdit())) {
        // A click removes the all-employees text so that a name can be typed at once; the
        // focus-out branch puts it back if the box is left empty.
        if (dbcName_->currentText() == kAllEmployeesText)
            SetBoxText(dbcName_, QString());
    } else if (event->type() == QEvent::FocusOut && (watched == dbcName_ || watched == dbcName_->lineEdit())) {
        // The combo gets the focus-out (it is its line edit's focus proxy).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down list or switching to another window does not count as leaving the
        // box, so an empty text stays empty then.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            dbcName_->currentText().isEmpty())
            SetBoxText(dbcName_, kAllEmployeesText);
    }
    return QDialog::eventFilter(watched, event);
}

void DutyChangeDialog::OnEmployeeTextChanged()
{
    const QString text = dbcName_->currentText();
    // "すべての従業員" (and an emptied box) always means every employee, even
    // when the ledger holds a single active employee.
    const bool everyone = text == kAllEmployeesText || text.isEmpty();
    // The box has looked the text up: its one match, its exact name on
    // leaving, or a row picked from its list.
    chosen_ = everyone ? std::nullopt : ChosenChoice(dbcName_);
    txtID_->setText(chosen_ ? QString::number(chosen_->id) : QString());
    // Shows the full name of the choice even when only a part of it was typed.
    if (chosen_)
        SetBoxText(dbcName_, chosen_->name);
    // The result lines describe a change made under the earlier conditions and would mislead
    // beside the new ones.
    HideResults();
    ShowPreview();
}

void DutyChangeDialog::OnSourceDutyChanged()
{
    HideResults();
    ShowPreview();
}

void DutyChangeDialog::OnFirstDayChanged()
{
    // Moves the other end along instead of refusing the date: with a last day of 3 May, a first
    // day of 10 May sets both to 10 May. setDate triggers OnLastDayChanged, which finds the days
    // equal and changes nothing, so the two handlers cannot chase each other.
    if (dtPicker1_->date() > dtPicker2_->date())
        dtPicker2_->setDate(dtPicker1_->date());
    ShowPreview();
}

void DutyChangeDialog::OnLastDayChanged()
{
    // The mirror case: a last day set before the first pulls the first day back to it.
    if (dtPicker1_->date() > dtPicker2_->date())
        dtPicker1_->setDate(dtPicker2_->date());
    ShowPreview();
}

void DutyChangeDialog::HideResults()
{
    progressBar1_->hide();
    label7_->hide();
    label9_->hide();
}

// An empty source box, or a text that names no listed duty, gives no duty condition, so the grid
// then shows the rows of every duty. ChangeShiftDuty is stricter and demands a known source.
void DutyChangeDialog::ShowPreview()
{
    ShowShiftPreview(db_, DutyChangePreviewQuery(Period(), ChosenEmployee(), SourceDutyId()), model_, dataGrid1_);
}

// The period and the weekday templates are changed in two separate transactions, so a failure in
// the second leaves the first committed.
void DutyChangeDialog::ChangeShiftDuty()
{
    label9_->hide();
    label7_->hide();
    progressBar1_->setValue(0);
    progressBar1_->hide();
    // The button is disabled without editing rights, but this method is public and can be called
    // directly, so it checks for itself.
    if (!rights_.CanEdit())
        return;

    if (dbcOld_->currentText().isEmpty()) {
        QApplication::beep();
        dbcOld_->setFocus();
        return;
    }
    if (dbcNew_->currentText().isEmpty()) {
        QApplication::beep();
        dbcNew_->setFocus();
        return;
    }
    // Compared as text before any lookup, so two identical unknown names get the same-setting
    // message and not the unknown-duty one.
    if (dbcOld_->currentText() == dbcNew_->currentText()) {
        Inform(this, kSameSetting);
        dbcNew_->setFocus();
        return;
    }
    const std::optional<int> source = SourceDutyId();
    if (!source) {
        Inform(this, kUnknownDuty);
        dbcOld_->setFocus();
        return;
    }
    const std::optional<int> target = TargetDutyId();
    if (!target) {
        Inform(this, kUnknownDuty);
        dbcNew_->setFocus();
        return;
    }
    if (!AskYesNo(this, u"勤務担当区分を変更します。よろしいてすか？"_s, u"再確認"_s, QMessageBox::Yes))
        return;

    // Under the all-employees rule the box says so before the change runs.
    if (!chosen_)
        SetBoxText(dbcName_, kAllEmployeesText);

    // The conditions are captured once; the template pass below replaces only the range, which
    // keeps employee and duties the same for both.
    DutyChange change{Period(), ChosenEmployee(), *source, *target};
    {
        // The inner block ends the wait cursor's scope before the next question is asked.
        WaitCursor wait;
        const BulkOutcome dated = ChangeShiftDuties(db_, change);
        if (!dated.ok()) {
            Caution(this, u"勤務担当区分を変更できませんでした。\n"_s + dated.error);
            ShowPreview();
            // Leaves before the template question, so the templates are never changed when the
            // dated shifts failed.
            return;
        }
        label7_->setText(QString::number(dated.rows) + u"件のシフトを変更しました。"_s);
        label7_->show();
    }

    if (AskYesNo(this, u"同条件で「 曜日別シフト 」も変更しますか？"_s, u"Question"_s, QMessageBox::Yes)) {
        WaitCursor wait;
        change.range = WeekdayTemplateRange();
        const BulkOutcome templates = ChangeShiftDuties(db_, change);
        if (!templates.ok()) {
            // label7_ keeps its count here, since the dated change stands.
            Caution(this, u"曜日別シフトの勤務担当区分を変更できませんでした。\n"_s + templates.error);
        } else {
            label9_->setText(QString::number(templates.rows) + u"件の曜日別シフトを変更しました。"_s);
            label9_->show();
        }
    }
    // The preview filters by the source duty, so the rows just moved drop out of it.
    ShowPreview();
}

std::optional<int> DutyChangeDialog::ChosenEmployee() const
{
    if (!chosen_)
        return std::nullopt;
    return chosen_->id;
}

std::optional<int> DutyChangeDialog::SourceDutyId() const
{
    return DutyIdOf(dbcOld_);
}

std::optional<int> DutyChangeDialog::TargetDutyId() const
{
    return DutyIdOf(dbcNew_);
}

// QSqlQueryModel can fetch large results in steps, so this is the number of rows loaded so far and
// not necessarily the full total.
int DutyChangeDialog::PreviewRowCount() const
{
    return model_->rowCount();
}

// The two day handlers keep the first day on or before the last once they have run.
DateRange DutyChangeDialog::Period() const
{
    return {dtPicker1_->date(), dtPicker2_->date()};
}

}  // namespace divez
