/*
 * Runs the dialog that turns weekday templates into dated shifts for a period, and lists, deletes
 * or prints the shifts of that period. The commands take the dates from the pickers and the duty
 * from the session, hand them to the store functions, and read the list again after a write so
 * that the grid shows what the database holds. Screens opened through OpenScreen() end in
 * Activate(), which refreshes the list and the duty caption and may restart an expansion that
 * waited for a duty. ListPeriodShifts() also resets the add button and the progress displays, so
 * results are shown after it has run.
 */
#include "shifts/weekday_shift_expansion.h"

#include "data/storage_failure.h"
#include "shifts/shift_maintenance_store.h"
#include "shifts/shift_tool_support.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kNoShifts = u"該当する期間のシフトが見つかりません。"_s;

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// `keep` is the answer Enter gives: No where Yes deletes.
bool Ask(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
         QMessageBox::StandardButton keep = QMessageBox::NoButton)
{
    MessageRequest r;
    r.defaultButton = keep;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    // Any answer other than Yes counts as a refusal.
    return ShowMessage(parent, r) == QMessageBox::Yes;
}

}  // namespace

// Builds the window without reading shifts; the first showEvent() does that. With no session
// given, session_ points to the window's own member, so the other methods use it without a null
// check.
WeekdayShiftExpansion::WeekdayShiftExpansion(const ScreenContext& c, QWidget* parent)
    : QDialog(parent),
      db_(c.db),
      session_(c.session ? c.session : &ownSession_),
      rights_(c.rights),
      opener_(c.opener)
{
    setObjectName(u"frmShiftX"_s);
    setWindowTitle(u"シフト勤務予定表　一括登録"_s);
    resize(900, 600);

    auto* root = new QVBoxLayout(this);
    auto* strip = new QWidget(this);  // Picture1
    strip->setObjectName(u"Picture1"_s);
    auto* stripLayout = new QHBoxLayout(strip);
    dutyCaption_ = new ClickLabel(strip);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    stripLayout->addWidget(dutyCaption_);
    stripLayout->addStretch();
    tableLink_ = new ClickLabel(u"曜日別シフト表　"_s, strip);
    tableLink_->setObjectName(u"Label4"_s);
    tableLink_->setCursor(Qt::PointingHandCursor);
    tableLink_->setStyleSheet(u"QLabel { color: #0000c0; text-decoration: underline; }"_s);  // it opens the table: it looks like a link
    stripLayout->addWidget(tableLink_);
    root->addWidget(strip);

    auto* controls = new QHBoxLayout;
    auto* periodLabel = new QLabel(u"期間(&T)"_s, this);
    period_ = new PeriodPickers(this, "DTPicker1", "DTPicker2");
    periodLabel->setBuddy(period_->FromPicker());
    controls->addWidget(periodLabel);
    controls->addWidget(period_->FromPicker());
    controls->addWidget(new QLabel(u"～"_s, this));
    controls->addWidget(period_->ToPicker());
    addButton_ = Button(this, "Command8", u"曜日別シフトを追加(&E)"_s);
    deleteButton_ = Button(this, "Command5", u"すべて削除(&A)"_s);
    printButton_ = Button(this, "Command9", u"印刷(&P)"_s);
    controls->addWidget(addButton_);
    controls->addWidget(deleteButton_);
    controls->addWidget(printButton_);
    controls->addStretch();
    root->addLayout(controls);

    auto* status = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"ProgressBar1"_s);
    progress_->hide();
    doneLabel_ = new QLabel(u"曜日別シフトを正常に追加しました"_s, this);
    doneLabel_->setObjectName(u"Label7"_s);
    doneLabel_->hide();
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(u"Label8"_s);
    status->addWidget(progress_);
    status->addWidget(doneLabel_);
    status->addWidget(countLabel_);
    status->addStretch();
    root->addLayout(status);

    model_ = new ShiftRowsModel(ToolPreviewColumns(),
                                this);
    grid_ = MakeShiftGrid(this, "DataGrid2", model_);
    root->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    closeButton_ = Button(this, "cmdClose", u"Close"_s);
    bottom->addWidget(closeButton_);
    root->addLayout(bottom);

    enter_ = new EnterMovesFocus(this);
    for (QWidget* w : {static_cast<QWidget*>(period_->FromPicker()), static_cast<QWidget*>(period_->ToPicker()),
                       static_cast<QWidget*>(grid_)})
        enter_->Watch(w);
    // Enter leads from the first date to the second and on to the add button, so a period can be
    // entered and added from the keyboard.
    enter_->SetNext(period_->FromPicker(), period_->ToPicker());
    enter_->SetNext(period_->ToPicker(), addButton_);

    addButton_->setEnabled(rights_.CanEdit());
    deleteButton_->setEnabled(rights_.CanEdit());
    period_->Set(session_->Period.From, session_->Period.To);
    period_->changed = [this] { ListPeriodShifts(); };

    connect(addButton_, &QPushButton::clicked, this, [this] { ExpandWeekdayShifts(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeletePeriodShifts(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { PrintPeriod(); });
    connect(tableLink_, &ClickLabel::clicked, this, [this] { OpenWeekdayTable(); });
    connect(dutyCaption_, &ClickLabel::clicked, this, [this] { ChooseDutyScope(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void WeekdayShiftExpansion::SetPeriod(const QDate& from, const QDate& to)
{
    period_->Set(from, to);
    // Set() does not run the pickers' callback, so the list has to be read here.
    ListPeriodShifts();
}

QString WeekdayShiftExpansion::ResultText() const { return countLabel_->text(); }

void WeekdayShiftExpansion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event each time it is shown again; only the first one activates.
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

void WeekdayShiftExpansion::Activate()
{
    // Once the window is on its way out, an activation neither reads the list nor restarts an
    // expansion.
    if (closing_)
        return;
    ListPeriodShifts();
    dutyCaption_->setText(ToolDutyCaption(session_->Duty));
    dutyCaption_->setVisible(session_->PerDutyMode);
    // This comes last, so the user sees the chosen duty's shifts and caption before the expansion
    // asks its questions.
    if (restartAfterDutyChoice_)
        ExpandWeekdayShifts();
}

// The other screen may have changed shifts, templates or the duty, so everything shown is
// refreshed on return. Without an opener the result is Rejected.
int WeekdayShiftExpansion::OpenScreen(const QString& form, const ScreenRequest& request)
{
    const int result = opener_ ? opener_->Open(form, request, this) : QDialog::Rejected;
    Activate();
    return result;
}

void WeekdayShiftExpansion::ListPeriodShifts()
{
    PeriodScope scope;
    scope.from = period_->From();
    scope.to = period_->To();
    scope.dutyId = DutyId();
    const Loaded<ShiftRow> rows = LoadScopeShifts(db_, scope);
    if (!rows)
        Inform(this, u"シフトを読み込めませんでした。\n"_s + rows.error);
    // After a failed read the grid is emptied instead of keeping the old rows, so deleting and
    // printing stop at their check for an empty list.
    model_->SetRows(rows.ValueOr({}));
    ApplyShiftGridLayout(grid_, model_);
    addButton_->setEnabled(rights_.CanEdit());
    progress_->hide();
    doneLabel_->hide();
}

void WeekdayShiftExpansion::ExpandWeekdayShifts()
{
    // Cleared before any return below, so one duty choice restarts the expansion at most once.
    restartAfterDutyChoice_ = false;
    if (!rights_.CanEdit())
        return;
    if (session_->PerDutyMode && DutyId() == 0 &&
        !Ask(this, u" すべての勤務担当でよろしいですか？"_s, u"Question"_s, QMessageBox::Question)) {
        // The opener is called directly, not through OpenScreen(), because the restart flag must
        // be set before Activate() looks at it. Activate() then calls this method again, and with
        // a duty other than 0 the question is skipped.
        if (opener_)
            opener_->Open(u"frmSplashA"_s, DutyChoiceRequest{DutyId()}, this);
        // A chosen duty runs the expansion again, for that duty alone.
        restartAfterDutyChoice_ = !session_->NoDutyChosen && DutyId() != 0;
        Activate();
        return;
    }
    const Loaded<ShiftRow> templates = LoadWeekdayTemplates(db_, DutyId());
    if (!templates) {
        Inform(this, u"曜日別シフトを読み込めませんでした。\n"_s + templates.error);
        return;
    }
    if (templates->isEmpty()) {
        if (Ask(this, u" 曜日別シフトが登録されていません。曜日別シフトを作成しまか？"_s, u"Question"_s,
                QMessageBox::Question)) {
            // Set before the table opens, and OpenScreen() is avoided, so this window does not
            // refresh itself just before it closes. reject() ends in done(), which still stores
            // the period.
            closing_ = true;
            if (opener_)
                opener_->Open(u"frmCalendarD2"_s, WeekdayTableRequest{}, this);
            reject();
        }
        return;
    }
    const Loaded<ShiftRow> inactive = TemplatesOfInactiveEmployees(db_, DutyId());
    if (!inactive) {
        Inform(this, u"曜日別シフトを読み込めませんでした。\n"_s + inactive.error);
        return;
    }
    // Either answer ends the run: templates of inactive employees have to leave the weekday table
    // before an expansion can start.
    if (!inactive->isEmpty()) {
        if (Ask(this, u"曜日別シフトに退社もしくは削除された従業員が登録されています。\r\r曜日別シフト表を表示しますか？"_s,
                u"Question"_s, QMessageBox::Warning))
            OpenScreen(u"frmCalendarD2"_s, WeekdayTableRequest{});
        else
            Inform(this, u"曜日別シフトの追加を中止します。"_s);
        return;
    }
    if (!Ask(this, u" シフト表に期間中の曜日別シフトを追加します。よろしいですか？"_s, u"Question"_s,
             QMessageBox::Question))
        return;

    const QDate from = period_->From();
    const QDate to = period_->To();
    // Both ends count: the 1st to the 7th is 6 days apart and gives 7.
    const int days = static_cast<int>(from.daysTo(to)) + 1;
    if (days > kMaxExpansionDays) {
        Inform(this, u"期間が長すぎます。%1日以内の期間を指定してください。"_s.arg(kMaxExpansionDays));
        return;
    }
    grid_->hide();
    // For a single day the range is 0 to 0, which Qt shows as a busy bar.
    progress_->setRange(0, days - 1);
    progress_->show();
    QProgressDialog wait(u"曜日別シフトを追加しています…"_s, u"中止"_s, 0, days, this);
    wait.setObjectName(u"ExpansionProgress"_s);
    wait.setWindowTitle(windowTitle());
    // With a modal progress dialog setValue() also handles pending events, which is how a click on
    // its cancel button is noticed during the run.
    wait.setWindowModality(Qt::WindowModal);
    wait.setMinimumDuration(500);
    // Starts as a failure because the real result is assigned inside the block below. That block
    // ends the wait cursor before a message box can appear.
    ExpansionResult result = ExpansionResult::Fail(QString());
    {
        BusyCursor busy;
        result = ExpandWeekdayTemplates(db_, from, to, DutyId(), [&](int day, int) {
            progress_->setValue(day);
            wait.setValue(day);
            return !wait.wasCanceled();
        });
        // Reaching the maximum resets and closes the progress dialog, also when the run stopped
        // early.
        wait.setValue(days);
    }
    grid_->show();
    if (!result) {
        ListPeriodShifts();
        Inform(this, u"曜日別シフトを追加できませんでした。シフト表は変更されていません。\n"_s + ShownFailure(result.error, u"曜日別シフトの追加"_s));
        return;
    }
    // A cancelled run is not a failure: it returns a result with its own flag, so it is told apart
    // after the error check.
    if (result->cancelled) {
        ListPeriodShifts();
        countLabel_->setText(u"中止しました。追加したシフトはありません。"_s);
        return;
    }
    // The list is read first because that hides doneLabel_ and enables addButton_, both of which
    // are set the other way below.
    ListPeriodShifts();
    if (model_->rowCount() > 0)
        grid_->selectRow(model_->rowCount() - 1);
    doneLabel_->show();
    countLabel_->setText(u"追加したシフト：%1件"_s.arg(result->added));
    // A second run over the same period waits until the list is read again.
    addButton_->setEnabled(false);
}

void WeekdayShiftExpansion::DeletePeriodShifts()
{
    if (!rights_.CanEdit())
        return;
    if (model_->rowCount() == 0) {
        Inform(this, kNoShifts);
        return;
    }
    if (!Ask(this, u" 表示中のシフトをすべて削除します。よろしいですか？"_s, u"Caution"_s, QMessageBox::Warning,
             QMessageBox::No))
        return;
    if (!Ask(this, u" よろしいですか？"_s, u"再確認"_s, QMessageBox::Question, QMessageBox::No))
        return;
    // Uses the same three values as ListPeriodShifts(), so the deletion covers the scope the grid
    // lists. A change to one scope has to be made in the other too.
    PeriodScope scope;
    scope.from = period_->From();
    scope.to = period_->To();
    scope.dutyId = DutyId();
    int deleted = 0;
    const DbResult r = DeleteScopeShifts(db_, scope, &deleted);
    // The list is read again on failure as well, before the user is told.
    ListPeriodShifts();
    if (!r) {
        Inform(this, u"シフトを削除できませんでした。シフト表は変更されていません。\n"_s + r.error);
        return;
    }
    countLabel_->setText(u"削除したシフト：%1件"_s.arg(deleted));
}

void WeekdayShiftExpansion::PrintPeriod()
{
    if (model_->rowCount() == 0) {
        Inform(this, kNoShifts);
        return;
    }
    OpenScreen(u"DialogPrintS1"_s, ShiftListPrintRequest{period_->From(), period_->To(), {}, {}});
}

void WeekdayShiftExpansion::OpenWeekdayTable() { OpenScreen(u"frmCalendarD2"_s, WeekdayTableRequest{}); }

void WeekdayShiftExpansion::ChooseDutyScope()
{
    // The caption is hidden outside per-duty mode, but this public method can also be called
    // directly.
    if (!session_->PerDutyMode)
        return;
    OpenScreen(u"frmSplashA"_s, DutyChoiceRequest{DutyId()});
}

void WeekdayShiftExpansion::done(int result)
{
    // Accepting, rejecting and Esc all come through here. The period is stored before the base
    // class finishes the dialog, so whoever waits for the result finds it in the session.
    session_->Period = {period_->From(), period_->To()};
    QDialog::done(result);
}

}  // namespace divez
