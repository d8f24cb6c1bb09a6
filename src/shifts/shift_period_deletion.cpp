/*
 * Lists the shifts that fall in a period and a chosen target, and deletes them after two
 * questions. The period pickers, the name box, the undecided check box and the session's duty all
 * meet in CurrentScope, which both the list and the deletion call, so the two select by the same
 * rule. The handlers of those inputs end in LoadDeletionList, which refills the model and
 * overwrites the notice line. A message meant to stay in the notice must therefore be set after
 * the reload. The constructor only wires the controls; the first load waits for the first show.
 */
#include "shifts/shift_period_deletion.h"

#include "shifts/maintenance_name_box.h"
#include "shifts/shift_tool_support.h"
#include "ui/all_employees_pick.h"
#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {

using namespace Qt::Literals::StringLiterals;

// CurrentScope compares the name box with this exact text to recognise everybody, so code that
// puts the entry into the box must take it from here.
QString AllEmployeesText() { return u"すべての従業員"_s; }

// A context without a session falls back to the dialog's own one, so session_ is never null and
// the methods below use it unchecked. The opener has no such fallback and may stay null.
ShiftPeriodDeletion::ShiftPeriodDeletion(const ScreenContext& c, QWidget* parent)
    : QDialog(parent),
      db_(c.db),
      session_(c.session ? c.session : &ownSession_),
      rights_(c.rights),
      opener_(c.opener)
{
    setObjectName(u"frmShiftG"_s);
    setWindowTitle(u"シフト勤務予定表の削除"_s);
    resize(960, 600);

    auto* root = new QVBoxLayout(this);
    auto* strip = new QWidget(this);
    strip->setObjectName(u"Picture1"_s);
    auto* stripLayout = new QHBoxLayout(strip);
    dutyCaption_ = new ClickLabel(u"勤務担当"_s, strip);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    stripLayout->addWidget(dutyCaption_);
    stripLayout->addStretch();
    root->addWidget(strip);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(u"Frame2"_s);
    auto* form = new QHBoxLayout(frame);
    period_ = new PeriodPickers(frame, "DTPicker2", "DTPicker3");
    auto* periodLabel = new QLabel(u"期間(&T)"_s, frame);
    periodLabel->setBuddy(period_->FromPicker());
    form->addWidget(periodLabel);
    form->addWidget(period_->FromPicker());
    form->addWidget(new QLabel(u"～"_s, frame));
    form->addWidget(period_->ToPicker());
    nameBox_ = new EmployeeNameBox(frame);
    nameBox_->setObjectName(u"dbcName"_s);
    nameBox_->SetEveryoneText(AllEmployeesText());
    // Retired employees too: their shifts may still have to go.
    LookUpMaintenanceEmployees(nameBox_, db_, true);
    nameBox_->setMinimumContentsLength(12);
    auto* nameLabel = new QLabel(u"従業員氏名(&N)"_s, frame);
    nameLabel->setBuddy(nameBox_);
    form->addWidget(nameLabel);
    form->addWidget(nameBox_);
    undecided_ = new QCheckBox(u"未定のシフト(&Z)"_s, frame);
    undecided_->setObjectName(u"Check1"_s);
    form->addWidget(undecided_);
    deleteButton_ = new QPushButton(u"削　除(&A)"_s, frame);
    deleteButton_->setObjectName(u"cmdMasterCancel"_s);
    // A push button in a QDialog is an auto-default button unless told otherwise, and Enter in a
    // field could then press it. Turned off so that Enter does not start a deletion.
    deleteButton_->setAutoDefault(false);
    form->addWidget(deleteButton_);
    root->addWidget(frame);

    notice_ = new QLabel(this);
    notice_->setObjectName(u"Label8"_s);
    root->addWidget(notice_);

    model_ = new ShiftRowsModel(ShiftColumnsWithWidths({{ShiftField::Date, 1200},
                                                        {ShiftField::Duty, 900},
                                                        {ShiftField::EmployeeId, 900},
                                                        {ShiftField::Name, 1700},
                                                        {ShiftField::Start, 900},
                                                        {ShiftField::End, 900},
                                                        {ShiftField::Break, 900},
                                                        {ShiftField::Worked, 900},
                                                        {ShiftField::Overtime, 900},
                                                        {ShiftField::Early, 900},
                                                        {ShiftField::Night, 900},
                                                        {ShiftField::Special, 900},
                                                        {ShiftField::Commute, 900}}),
                                this);
    grid_ = MakeShiftGrid(this, "DataGrid1", model_);
    root->addWidget(grid_, 1);
    closeButton_ = AddCloseRow(root, this);

    auto* enter = new EnterMovesFocus(this);
    for (QWidget* w : {static_cast<QWidget*>(period_->FromPicker()), static_cast<QWidget*>(period_->ToPicker()),
                       static_cast<QWidget*>(nameBox_), static_cast<QWidget*>(undecided_)})
        enter->Watch(w);
    enter->SetNext(period_->FromPicker(), period_->ToPicker());
    enter->SetNext(period_->ToPicker(), nameBox_);

    // The button follows the rights as they are when the dialog is built. DeleteListedShifts is a
    // public command that can run without the button, so it checks them again.
    deleteButton_->setEnabled(rights_.CanEdit());
    // The period is set before the changed handler is attached, and the name text before its
    // signals are connected, so filling in the defaults loads nothing. The first load comes from
    // Activate.
    period_->Set(session_->Period.From, session_->Period.To);
    period_->changed = [this] { LoadDeletionList(); };
    nameBox_->setEditText(AllEmployeesText());
    // A click into "すべての従業員" empties it; leaving the box empty puts it
    // back (before the box's own check runs on the leaving).
    AllEmployeesPick::Install(nameBox_);
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, [this] { LoadDeletionList(); });
    connect(nameBox_, &EmployeeNameBox::left, this, [this] { LoadDeletionList(); });
    // Listens to clicked and not toggled: clicked comes from the user and is not emitted by
    // setChecked, so the setChecked in SetUndecided cannot start this handler again.
    connect(undecided_, &QCheckBox::clicked, this, [this](bool on) { SetUndecided(on); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteListedShifts(); });
    connect(dutyCaption_, &ClickLabel::clicked, this, [this] { ChooseDutyScope(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

QString ShiftPeriodDeletion::NameText() const { return nameBox_->currentText(); }
QString ShiftPeriodDeletion::ResultText() const { return notice_->text(); }

// Reloads by itself, so the list is right whether or not the pickers report a period set by code.
void ShiftPeriodDeletion::SetPeriod(const QDate& from, const QDate& to)
{
    period_->Set(from, to);
    LoadDeletionList();
}

void ShiftPeriodDeletion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event arrives on each show, so the flag limits the setup to the first one. Hiding and
    // showing the dialog again keeps the list as it was.
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

// Runs on the first show and again after a duty choice, reading the duty from the session each
// time. Outside per-duty mode the caption is hidden, and with it the way to change the duty.
void ShiftPeriodDeletion::Activate()
{
    dutyCaption_->setText(ToolDutyCaption(session_->Duty));
    dutyCaption_->setVisible(session_->PerDutyMode);
    LoadDeletionList();
}

void ShiftPeriodDeletion::SetNameText(const QString& text)
{
    // As if typed and left: a whole name is that person, also beside a
    // longer name that holds it.
    nameBox_->PickName(text);
    LoadDeletionList();
}

// Undecided shifts have no employee to name, so switching on empties the name box. Switching off
// puts the all-employees text back, not the name that stood there before.
void ShiftPeriodDeletion::SetUndecided(bool on)
{
    {
        const QSignalBlocker quiet(undecided_);
        undecided_->setChecked(on);
    }
    nameBox_->setEditText(on ? QString() : AllEmployeesText());
    LoadDeletionList();
}

// The check box is asked first, then the text, then the chosen id. An empty name box therefore
// means the undecided shifts while the box is checked, and everybody while it is not. Callers must
// treat an empty result as a stop, not as a scope without limits.
std::optional<PeriodScope> ShiftPeriodDeletion::CurrentScope() const
{
    PeriodScope scope;
    scope.from = period_->From();
    scope.to = period_->To();
    scope.dutyId = session_->Duty.DutyId;
    if (undecided_->isChecked()) {
        scope.target = ShiftTarget::Undecided;
        return scope;
    }
    const QString text = nameBox_->currentText();
    if (text == AllEmployeesText() || text.isEmpty()) {
        scope.target = ShiftTarget::AllEmployees;
        return scope;
    }
    // Only the one employee the box chose: several or none is nobody.
    const std::optional<int> employeeId = nameBox_->ChosenId();
    if (!employeeId)
        return std::nullopt;
    scope.target = ShiftTarget::OneEmployee;
    scope.employeeId = *employeeId;
    return scope;
}

void ShiftPeriodDeletion::LoadDeletionList()
{
    const std::optional<PeriodScope> scope = CurrentScope();
    if (!scope) {
        // Emptied so that rows of the previous scope do not stay on view under a name that matches
        // nobody.
        model_->SetRows({});
        notice_->setText(u"従業員氏名が特定できません。一人の従業員を選ぶか「すべての従業員」にしてください。"_s);
        return;
    }
    const Loaded<ShiftRow> rows = LoadScopeShifts(db_, *scope);
    // A failed read leaves an empty list with the reason in the notice, and an empty list also
    // stops DeleteListedShifts before its first question. A successful read clears the notice.
    notice_->setText(rows ? QString() : u"シフトを読み込めませんでした。"_s + rows.error);
    model_->SetRows(rows.ValueOr({}));
    ApplyShiftGridLayout(grid_, model_);
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
}

void ShiftPeriodDeletion::DeleteListedShifts()
{
    if (!rights_.CanEdit())
        return;
    // An empty box already counts as everybody. Writing the text out makes the question below name
    // that target instead of showing empty brackets.
    if (nameBox_->currentText().isEmpty() && !undecided_->isChecked())
        nameBox_->setEditText(AllEmployeesText());
    // Taken once, before the questions, and handed unchanged to the deletion, so the two answers
    // apply to the scope the user was shown.
    const std::optional<PeriodScope> scope = CurrentScope();
    if (!scope) {
        Inform(this, u"従業員氏名が特定できません。一人の従業員を選ぶか「すべての従業員」にしてください。"_s);
        return;
    }
    if (model_->rowCount() == 0)
        return;
    // The period is named with its years: a to-box that took another year
    // than the user thinks would otherwise widen the deletion unseen.
    const QString period = u"期間中（"_s + scope->from.toString(u"yyyy/MM/dd"_s) + u"～"_s +
                           scope->to.toString(u"yyyy/MM/dd"_s) + u"）"_s;
    const QString target = scope->target == ShiftTarget::Undecided
                               ? u"「未定のシフト」を削除します。"_s
                               : u"「"_s + nameBox_->currentText() + u"」のシフトを削除します。"_s;
    // For everybody in April 2024 this reads:
    // 期間中（2024/04/01～2024/04/30）「すべての従業員」のシフトを削除します。よろしいですか？
    const QString question = u" "_s + period + target + u"よろしいですか？"_s;
    // Both questions keep the shifts on Enter: deleting takes two Yes.
    MessageRequest first{QMessageBox::Warning, u"Caution"_s, question, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No};
    if (ShowMessage(this, first) != QMessageBox::Yes)
        return;
    MessageRequest second{QMessageBox::Question, u"再確認"_s, u" よろしいですか？"_s,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (ShowMessage(this, second) != QMessageBox::Yes)
        return;
    int deleted = 0;
    const DbResult r = DeleteScopeShifts(db_, *scope, &deleted);
    // Reloaded on success and failure alike, so the grid shows what the file holds now. It has to
    // come before the count is written, because the reload overwrites the notice.
    LoadDeletionList();
    if (!r) {
        Inform(this, u"シフトを削除できませんでした。シフト表は変更されていません。\n"_s + r.error);
        return;
    }
    notice_->setText(u"削除したシフト：%1件"_s.arg(deleted));
}

void ShiftPeriodDeletion::ChooseDutyScope()
{
    if (!session_->PerDutyMode)
        return;
    if (opener_)
        opener_->Open(u"frmSplashA"_s, DutyChoiceRequest{session_->Duty.DutyId}, this);
    // The session is read as soon as Open returns, so a new duty takes effect here only if it is
    // in the session by then. Without an opener this merely refreshes the caption and the list.
    Activate();
}

}  // namespace divez
