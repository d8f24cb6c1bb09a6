/*
 * Shows the shifts of one employee, or the undecided shifts, over a period, and lets a user with
 * edit rights add, move, change and delete them. The name picker, the undecided box, the two
 * period pickers and the duty scope together form Query(), from which LoadRows() fetches the rows
 * on a reload. Other windows are opened through Open(); afterwards ActivateScreen() takes over the
 * session's duty, reloads and resumes an add that was waiting for a duty, except after the mail
 * window, which ends the schedule. CloseCheck() removes blank rows, stores the mail choice and
 * hands the period to the session.
 */
#include "shifts/employee_schedule_screen.h"

#include "chart/shift_chart.h"
#include "data/program_log.h"
#include "shifts/day_form_controls.h"
#include "shifts/day_shift_editor.h"
#include "shifts/row_duty_picker.h"
#include "ui/active_employee_lookups.h"
#include "ui/employee_name_box.h"
#include "data/storage_failure.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// These two texts are also states: the code compares the picker's text with them to tell that no
// employee is named, so what is shown and what is compared must stay the same constant.
const QString kPlaceholder = u"従業員氏名"_s;
const QString kUndecidedWord = u"未定のシフト"_s;

// The date must be valid, since dayOfWeek() - 1 is the index: Friday is 5, reads index 4 and gives
// "(金)".
QString WeekdayMark(const QDate& date)
{
    static const char16_t* const kNames[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return u"("_s + QString::fromUtf16(kNames[date.dayOfWeek() - 1]) + u")"_s;
}

// Grid widths in twips by layout: date, start and end, overtime.
struct GridWidths {
    int date;
    int times;
    int overtime;
};

// The two full names are tested before the ending, because frmShiftC2z also ends in z and would
// otherwise get the general widths of that group.
GridWidths WidthsOf(const QString& form)
{
    if (form == u"frmShiftC2x")
        return {1620, 820, 520};
    if (form == u"frmShiftC2z")
        return {1420, 820, 820};
    if (form.endsWith(u'z'))
        return {1600, 860, 820};
    return {1520, 820, 520};
}

QList<ShiftColumn> Columns(const QString& form)
{
    const GridWidths w = WidthsOf(form);
    return ScheduleGridColumns({ShiftField::Date, w.date, w.times, w.overtime});
}

// On the fixed 0-24 axis no start is ever marked: the screen works with
// base hour 0 there whatever the main window holds. The per-employee bars
// are headed by the date, so nobody's name is checked against the staff.
ShiftScreenSettings ForProfile(ShiftScreenSettings s, const LayoutProfile& profile)
{
    if (profile.axis.kind == AxisKind::FixedDay)
        s.baseHour = 0;
    s.activeEmployeeNames.clear();
    return s;
}

// A key or an input method's text that writes into a text box.
bool TypesIntoBox(const QEvent* event)
{
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<const QInputMethodEvent*>(event);
        // Text still being composed counts as typing, so the first stroke of an input method
        // already replaces the placeholder.
        return !im->commitString().isEmpty() || !im->preeditString().isEmpty();
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // These keys change the box but carry no printable text, so the last test would miss them.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    // Shortcuts such as Ctrl+C leave the text alone and must not count as typing.
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && !key->text().isEmpty() && key->text().at(0).isPrint();
}

}  // namespace

QStringList EmployeeScheduleForms()
{
    return {u"frmShiftC1x"_s, u"frmShiftC1z"_s, u"frmShiftC2x"_s,
            u"frmShiftC2z"_s, u"frmShiftC3x"_s, u"frmShiftC3z"_s};
}

// Without leading zeros: 10 May on a Friday reads "5 / 10 (金)", where PaddedDayText() gives "05/10
// (金)". The padded form heads the chart bars.
QString EmployeeScheduleScreen::ShortDayText(const QDate& date)
{
    return QString::number(date.month()) + u" / "_s + QString::number(date.day()) + u' ' + WeekdayMark(date);
}

QString EmployeeScheduleScreen::PaddedDayText(const QDate& date)
{
    return date.toString(u"MM/dd"_s) + u' ' + WeekdayMark(date);
}

EmployeeScheduleScreen::EmployeeScheduleScreen(const QSqlDatabase& db, const LayoutProfile& profile,
                                               ShiftScreenSettings settings, EditRights rights, QWidget* parent,
                                               QDate from, QDate to)
    : ShiftScreenBase(db, profile, ForProfile(std::move(settings), profile), rights, Columns(profile.formName),
                      parent)
{
    // The parameter hides the accessor of the same name and has been moved from by now, so the
    // values are read through this->settings(). They hold until a session is set.
    duty_ = this->settings().duty;
    perDutyMode_ = this->settings().perDutyMode;
    mailAllowed_ = this->settings().mailAllowed;
    if (const DbResult r = DutyRecordset(this->db(), &duties_); !r)
        duties_.clear();  // without the duty table there is simply no duty to pick
    setWindowTitle(u"従業員別シフト勤務予定表"_s);
    // A missing start becomes today, and a missing or earlier end becomes the start: 10 May to 3
    // May opens as the single day 10 May.
    if (!from.isValid())
        from = QDate::currentDate();
    if (!to.isValid() || to < from)
        to = from;
    BuildControls();
    {
        // Without the blockers these assignments would run the pickers' handlers and reload, or
        // even move a shift, while the screen is still being built.
        const QSignalBlocker b1(fromPicker_);
        const QSignalBlocker b2(toPicker_);
        const QSignalBlocker b3(rowDatePicker_);
        fromPicker_->setDate(from);
        toPicker_->setDate(to);
        rowDatePicker_->setDate(from);
    }
    // The picker needs its text before ActivateScreen() loads rows, because Query() reads it to
    // decide whether somebody is chosen.
    ListEmployees(kPlaceholder);
    // Layout measures are in twips, 15 to a pixel here: a height of 10200 becomes 680 pixels.
    resize(profile.chartRect.right() / 15 + 24, 10200 / 15);
    ActivateScreen();
}

// Builds the controls that the layout profile asks for. Those it leaves out are not created, so
// other methods test rowDuty_, dayCaption_, mailCheck_ and the like before using them. The
// connections come after the controls they join, and the event filters last.
void EmployeeScheduleScreen::BuildControls()
{
    const LayoutProfile& pr = profile();
    if (pr.Has(ProfileControl::Menus)) {
        // Selects caption spacing alone; the commands behind the entries are the same on both
        // axes.
        const bool day = FixedDayAxis();
        auto* menus = new QMenuBar(this);
        const auto add = [&](const char* name, const QString& caption, void (EmployeeScheduleScreen::*slot)()) {
            QAction* a = menus->addAction(caption, this, slot);
            a->setObjectName(QString::fromLatin1(name));
            return a;
        };
        printAction_ = add("mnuPrint", day ? u"　　印刷(&P)　　"_s : u"　　印刷(&P)　"_s,
                           &EmployeeScheduleScreen::HandOffShiftPrint);
        mailAction_ = add("mnuMail", day ? u"　　メール送信(&M) 　　"_s : u"　　メール送信(&M) 　"_s,
                          &EmployeeScheduleScreen::HandOffShiftMail);
        weekAction_ = add("mnuWeek", day ? u"　　曜日別シフト(&W)　"_s : u"　　曜日別シフト(&W)"_s,
                          &EmployeeScheduleScreen::OpenEmployeeWeekdayTable);
        basicAction_ = add("mnuShift", u"　　基本シフト(&B)　"_s, &EmployeeScheduleScreen::OpenBasicShiftEditor);
        changeAction_ = add("mnuChange", u"　　シフト一括変更(&C)"_s, &EmployeeScheduleScreen::OpenShiftReassign);
        staffAction_ = add("mnuStaff", day ? u"　　従業員情報(&M)"_s : u"　　従業員情報(&M)　"_s,
                           &EmployeeScheduleScreen::ShowEmployeeCard);
        layout()->setMenuBar(menus);
    }

    auto* top = new QWidget(this);
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* line1 = new QHBoxLayout;
    auto* line2 = new QHBoxLayout;
    auto* line3 = new QHBoxLayout;
    rows->addLayout(line1);
    rows->addLayout(line2);
    rows->addLayout(line3);

    auto* periodLabel = new QLabel(u"期間(&T)"_s, top);
    periodLabel->setObjectName(u"Label6"_s);
    fromPicker_ = NewDayPicker(QDate::currentDate(), top);
    fromPicker_->setObjectName(u"DTPicker1"_s);
    toPicker_ = NewDayPicker(QDate::currentDate(), top);
    toPicker_->setObjectName(u"DTPicker2"_s);
    for (QDateEdit* p : {fromPicker_, toPicker_})
        p->setMinimumDate(QDate(2001, 1, 1));
    periodLabel->setBuddy(fromPicker_);
    auto* tilde = new QLabel(u"～"_s, top);
    tilde->setObjectName(u"Label5"_s);
    addButton_ = FormButton(top, "Command8", u"シフトの追加(&E)"_s);
    deleteButton_ = FormButton(top, "cmdMasterCancel", u"削除(&K)"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{periodLabel, fromPicker_, tilde, toPicker_, addButton_,
                                                      deleteButton_})
        line1->addWidget(w);
    // The narrow layouts offer these two commands as buttons. They call the same slots as the menu
    // entries, so a change to either slot affects both ways in.
    if (Narrow()) {
        basicButton_ = FormButton(top, "Command3", u"基本シフト(&S)"_s, u"基本シフトの登録"_s);
        reassignButton_ = FormButton(top, "Command5", u"シフトの一括変更(&C)"_s,
                                     u"選択した従業員のシフトを他の従業員または未定のシフトに変更します"_s);
        line1->addWidget(basicButton_);
        line1->addWidget(reassignButton_);
        connect(basicButton_, &QPushButton::clicked, this, &EmployeeScheduleScreen::OpenBasicShiftEditor);
        connect(reassignButton_, &QPushButton::clicked, this, &EmployeeScheduleScreen::OpenShiftReassign);
    }
    if (pr.Has(ProfileControl::DutyPicker)) {
        rowDuty_ = new RowDutyPicker(top, line1, duties_, u"勤務担当を変更します"_s, u"シフト表を更新します"_s);
        connect(rowDuty_->button(), &QPushButton::clicked, this, &EmployeeScheduleScreen::ToggleDutyPicker);
        connect(rowDuty_, &RowDutyPicker::reloadRequested, this, &EmployeeScheduleScreen::ReloadShiftScreen);
        connect(rowDuty_, &RowDutyPicker::dutyChosen, this, &EmployeeScheduleScreen::SetRowDuty);
    }
    line1->addStretch(1);

    dutyCaption_ = new Clickable<QLabel>(u"勤務担当"_s, top);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    // The member is held as a plain QLabel, so the cast back to the type just created is needed to
    // reach onClick.
    static_cast<Clickable<QLabel>*>(dutyCaption_)->onClick = [this] { ChooseDutyScope(); };
    undecidedCheck_ = new QCheckBox(u"未定のシフト(&Z)"_s, top);
    undecidedCheck_->setObjectName(u"Check2"_s);
    line2->addWidget(dutyCaption_);
    line2->addWidget(undecidedCheck_);
    line2->addStretch(1);
    // Only the wider layouts have the day label; elsewhere dayCaption_ is not set, and
    // DayCaption() answers with an empty text.
    if (!Narrow()) {
        auto* day = new Clickable<QLabel>(u"シフト状況"_s, top);
        day->onClick = [this] { OpenDayShiftEditor(); };
        dayCaption_ = day;
        dayCaption_->setObjectName(u"Label7"_s);
        dayCaption_->setStyleSheet(u"QLabel { color: #0000c0; text-decoration: underline; }"_s);
        dayCaption_->setCursor(Qt::PointingHandCursor);
        dayCaption_->setMinimumWidth(2055 / 15);
        line2->addWidget(dayCaption_);
    }
    if (pr.Has(ProfileControl::MailCheck)) {
        // Carries the stored mail choice while the screen is open.
        mailCheck_ = new QCheckBox(u"ﾒｰﾙ送信　Microsoft Outllook"_s, top);
        mailCheck_->setObjectName(u"Check1"_s);
        mailCheck_->setVisible(false);
        mailCheck_->setChecked(SettingsStore().Read(keys::mailCheck) == CheckBox::Ticked);
    }

    namePicker_ = new EmployeeNameBox(top);
    namePicker_->setObjectName(u"dbcName"_s);
    // The placeholder and the undecided word list every active employee.
    namePicker_->SetEveryoneText(kPlaceholder);
    // Passed as a further word that lists everyone, so typing it does not search for an employee
    // of that name.
    LookUpActiveEmployeesIn(namePicker_, db(), {kUndecidedWord});
    namePicker_->setMinimumWidth(4140 / 15);
    namePicker_->lineEdit()->setPlaceholderText(kPlaceholder);
    line3->addWidget(namePicker_);
    line3->addStretch(1);
    commandBar()->addWidget(top, 1);

    // The floating pickers stand over the grid's cells.
    rowDatePicker_ = NewDayPicker(QDate::currentDate(), grid()->viewport());
    rowDatePicker_->setObjectName(u"DTPicker3"_s);
    rowDatePicker_->setMinimumDate(QDate(2001, 1, 1));
    rowDatePicker_->hide();
    basicPicker_ = new QComboBox(grid()->viewport());
    basicPicker_->setObjectName(u"Combo2"_s);
    basicPicker_->hide();

    if (pr.Has(ProfileControl::FileLabel)) {
        fileLabel_ = new QLabel(settings().openFileLabel, this);
        fileLabel_->setObjectName(u"Label2"_s);
        footer()->addWidget(fileLabel_);
    }

    if (chart()) {
        chart()->setLabelProvider([](const QAbstractItemModel& model, int row) {
            const auto* m = qobject_cast<const ShiftRowsModel*>(&model);
            // The row is checked against the model's count, so a bar beyond the loaded rows gets
            // an empty label instead of a read past the end.
            return m && row < m->rowCount() ? PaddedDayText(m->Row(row).date) : QString();
        });
        // The row is made current first, because OpenDayShiftEditor() takes its date from the
        // current row.
        connect(chart(), &ShiftChart::rowDoubleClicked, this, [this](int row, double) {
            SetCurrentCell(row, ShiftField::Start);
            OpenDayShiftEditor();
        });
    }

    // The end follows a start moved past it: with 1 to 7 May shown, picking 10 May as the start
    // gives 10 to 10 May.
    connect(fromPicker_, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { SetPeriod(d, std::max(d, toPicker_->date())); });
    // The mirror case: with 5 to 9 May shown, picking 3 May as the end gives 3 to 3 May.
    connect(toPicker_, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { SetPeriod(std::min(fromPicker_->date(), d), d); });
    connect(rowDatePicker_, &QDateEdit::userDateChanged, this, &EmployeeScheduleScreen::MoveCurrentShiftToDate);
    connect(addButton_, &QPushButton::clicked, this, &EmployeeScheduleScreen::AddEmployeeShift);
    connect(deleteButton_, &QPushButton::clicked, this, &EmployeeScheduleScreen::DeleteEmployeeShift);
    // clicked, unlike toggled, is not emitted by setChecked(), so the code can tick or clear the
    // box without coming back into SetUndecidedShown().
    connect(undecidedCheck_, &QCheckBox::clicked, this, &EmployeeScheduleScreen::SetUndecidedShown);
    connect(namePicker_, &EmployeeNameBox::nameChanged, this, [this] { FollowNamePicker(false); });
    connect(namePicker_, &EmployeeNameBox::left, this, [this] { FollowNamePicker(true); });
    // activated comes from a choice by the user, so resetting the index to -1 in code does not
    // apply a shift.
    connect(basicPicker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            ApplyBasicShiftToCurrent(basicPicker_->itemText(index));
    });
    // A click on the date shows the date picker and a click on start or end shows the basic
    // shifts, in both cases only with edit rights. Moving by keyboard does not bring a picker up;
    // it can only hide or move one.
    connect(grid(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        const ShiftField f = model()->FieldAt(index.column());
        rowDatePicker_->setVisible(f == ShiftField::Date && CanEdit());
        basicPicker_->setVisible((f == ShiftField::Start || f == ShiftField::End) && CanEdit());
        PlaceRowPickers();
        if (f == ShiftField::Date && CanEdit()) {
            // Showing the row's own date must not look like a choice, or MoveCurrentShiftToDate()
            // would write the row on a mere click.
            const QSignalBlocker block(rowDatePicker_);
            rowDatePicker_->setDate(model()->Row(index.row()).date);
            rowDatePicker_->setFocus();
        }
    });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Once CloseCheck() has begun, a change of the current cell no longer touches the caption
        // or the pickers.
        if (closing_)
            return;
        const int row = CurrentRow();
        if (row < 0) {
            basicPicker_->hide();
            return;
        }
        ShowDayCaption(model()->Row(row).date);
        // An open duty picker follows the current row, so it does not go on showing the duty of
        // the row just left.
        if (rowDuty_ && rowDuty_->PickerShown())
            rowDuty_->ShowDuty(CurrentRowDutyId());
        const ShiftField f = model()->FieldAt(grid()->currentIndex().column());
        if (f != ShiftField::Start && f != ShiftField::End)
            basicPicker_->hide();
        PlaceRowPickers();
    });
    // The pickers stand at fixed places in the viewport; after scrolling they would lie over a
    // different row than the one they act on.
    connect(grid()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        rowDatePicker_->hide();
        basicPicker_->hide();
    });

    // The name box is watched together with its line edit, since typing and clicks reach the inner
    // edit while other events go to the box.
    for (QWidget* w : std::initializer_list<QWidget*>{fromPicker_, toPicker_, rowDatePicker_, namePicker_,
                                                      namePicker_->lineEdit()})
        w->installEventFilter(this);
    // A double click on the row date opens that day in the day editor.
    if (auto* edit = rowDatePicker_->findChild<QLineEdit*>())
        edit->installEventFilter(this);
}

void EmployeeScheduleScreen::SetOpener(ScreenOpener* opener)
{
    opener_ = opener;
    // Several commands are enabled only while there is an opener, so their state is worked out
    // again here.
    UpdateCommandStates();
}

void EmployeeScheduleScreen::SetSession(SessionState* session)
{
    session_ = session;
    TakeMainWindowGeometry(this, session_);
    // Activated again because the session's duty and mail right replace the values the constructor
    // took from the settings, and the rows depend on the duty.
    ActivateScreen();
}

void EmployeeScheduleScreen::ReadSession()
{
    // Without a session the values from the settings stay in force.
    if (!session_)
        return;
    duty_ = session_->Duty;
    perDutyMode_ = session_->PerDutyMode;
    mailAllowed_ = session_->MailAllowed;
}

void EmployeeScheduleScreen::Open(const QString& form, const ScreenRequest& request)
{
    if (!opener_)
        return;
    // What this screen opens is never allowed more than this screen is.
    ScreenRequest asked = request;
    asked.WithRights(CanEdit() ? EditRights::Full() : EditRights::ReadOnly());
    opener_->Open(form, asked, this);
}

QDate EmployeeScheduleScreen::PeriodFrom() const { return fromPicker_->date(); }
QDate EmployeeScheduleScreen::PeriodTo() const { return toPicker_->date(); }
bool EmployeeScheduleScreen::ShowsUndecided() const { return undecidedCheck_->isChecked(); }
EmployeeScheduleScreen::~EmployeeScheduleScreen()
{
    // A screen destroyed while shown loses the focus on its way out, and Qt
    // then activates the list row the picker's text names: that must not
    // reach this half-destroyed screen.
    namePicker_->blockSignals(true);
    namePicker_->lineEdit()->blockSignals(true);
}

QString EmployeeScheduleScreen::PickerText() const { return namePicker_->currentText(); }
QString EmployeeScheduleScreen::DayCaption() const { return dayCaption_ ? dayCaption_->text() : QString(); }

std::optional<ActiveEmployee> EmployeeScheduleScreen::ChosenEmployee() const
{
    // The one the picker chose: the one name that holds the text, or on
    // leaving the exact name ("田中" among "田中" and "田中一郎").
    const std::optional<NameBoxEmployee> chosen = namePicker_->Chosen();
    if (!chosen)
        return std::nullopt;
    // The picker knows only key and name, so the remaining fields stay empty; code that needs them
    // has to read the employee by key.
    return ActiveEmployee{chosen->id, chosen->name, {}, {}};
}

void EmployeeScheduleScreen::TakeListedEmployees()
{
    // Keeps a copy of the names the picker currently lists. HandOffShiftMail() looks at its size
    // to see whether the text comes down to one person.
    listed_.clear();
    for (const NameBoxEmployee& e : namePicker_->Matches())
        listed_.append({e.id, e.name, {}, {}});
}

void EmployeeScheduleScreen::ListEmployees(const QString& text)
{
    // The screen's own text (the placeholder, or empty for the undecided
    // list): listed, nobody chosen, nothing reloaded.
    namePicker_->ShowChoices({}, text);
    namePicker_->Relist();
    TakeListedEmployees();
    // Nobody counts as followed now, so leaving the box without a choice is no change and
    // FollowNamePicker(true) returns early.
    followed_.reset();
    // A list that could not be read is no shop without staff.
    if (!namePicker_->LookupError().isEmpty())
        CautionWhenShown(this, u"従業員を読み込めませんでした。一覧に表示されていない従業員がいるかもしれません。\n"_s +
                                   ShownFailure(namePicker_->LookupError()));
}

void EmployeeScheduleScreen::TypeEmployeeText(const QString& text)
{
    // A text put in as if typed and left.
    namePicker_->PickName(text);
    FollowNamePicker(true);
}

// Brings the screen in line with the picker, while typing and on leaving. followed_ holds the key
// last acted on: if typing "田中" left two candidates and leaving settles on the exact name, the
// keys differ and the rows are loaded; if typing had already found the person, leaving does
// nothing.
void EmployeeScheduleScreen::FollowNamePicker(bool leaving)
{
    TakeListedEmployees();
    const std::optional<ActiveEmployee> chosen = ChosenEmployee();
    const std::optional<int> chosenId = chosen ? std::optional(chosen->id) : std::nullopt;
    // Leaving the box changes something only when it settled on another
    // person than typing had.
    if (leaving && chosenId == followed_)
        return;
    followed_ = chosenId;
    const QString text = PickerText();
    const bool reserved = text == kPlaceholder || text == kUndecidedWord;
    // A text that fits several people or nobody meets neither branch: the rows shown stay until
    // the text settles on one person or is emptied.
    if (!reserved && chosen) {
        // Without this the undecided box would win in Query() and the chosen employee's rows would
        // not be loaded.
        undecidedCheck_->setChecked(false);
        Reload();
    } else if (text.isEmpty()) {
        // With the box empty Query() finds nobody and the grid is cleared, unless the undecided
        // shifts are being shown.
        Reload();
    }
    // The duty picker belongs to the row that was current before, so it is put away.
    if (rowDuty_)
        rowDuty_->Show(false);
    UpdateCommandStates();
}

void EmployeeScheduleScreen::ChooseEmployeeById(int employeeId)
{
    const Result<QList<ActiveEmployee>> all = ReadActiveEmployees(db());
    // When the staff cannot be read, or no active employee has the key, the picker and the rows
    // stay as they are.
    if (!all)
        return;
    for (const ActiveEmployee& e : *all) {
        if (e.id == employeeId) {
            // By the key: that person, also where two share the name.
            namePicker_->ShowChoices({{e.id, e.name}}, e.name);
            FollowNamePicker(false);
            return;
        }
    }
}

void EmployeeScheduleScreen::SetUndecidedShown(bool shown)
{
    // Set here as well because this method can be called from code; after a click it changes
    // nothing.
    undecidedCheck_->setChecked(shown);
    if (shown) {
        // The picker is emptied before the reload, as the undecided list belongs to no employee.
        ListEmployees(QString());
        Reload();
    } else if (PickerText().isEmpty()) {
        // Clearing the box with no name in the picker brings the placeholder back and puts the
        // focus where a name is needed next. If a name is there, its rows are simply loaded again.
        ListEmployees(kPlaceholder);
        Reload();
        namePicker_->setFocus();
    } else {
        Reload();
    }
    UpdateCommandStates();
}

void EmployeeScheduleScreen::SetPeriod(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return;
    {
        // Blocked so that the two assignments do not call back into SetPeriod(); one reload
        // follows when both dates are in place.
        const QSignalBlocker b1(fromPicker_);
        const QSignalBlocker b2(toPicker_);
        fromPicker_->setDate(from);
        // The start wins over an earlier end, so the period shown cannot be reversed.
        toPicker_->setDate(std::max(from, to));
    }
    Reload();
}

void EmployeeScheduleScreen::SetNewShiftDate(const QDate& date)
{
    // The picker holds the date NewRow() will use. Blocked, because an unblocked change would move
    // the current shift to that date.
    const QSignalBlocker block(rowDatePicker_);
    rowDatePicker_->setDate(date);
}

// Describes the rows to show, or nothing when no single employee is meant. LoadRows() turns
// nothing into an empty list without asking the database.
std::optional<EmployeeScheduleQuery> EmployeeScheduleScreen::Query() const
{
    EmployeeScheduleQuery q;
    q.from = PeriodFrom();
    q.to = PeriodTo();
    // Leaving dutyId unset is what asks for the shifts of every duty.
    if (!duty_.IsAllDuties())
        q.dutyId = duty_.DutyId;
    if (ShowsUndecided()) {
        // Key 0 stands for a shift without an employee. The picker's text does not matter in this
        // case.
        q.employeeId = 0;
        return q;
    }
    // Nobody chosen, or a text several (or no) names contain: no rows, rather
    // than a guess at one of them.
    const std::optional<ActiveEmployee> chosen = ChosenEmployee();
    const QString text = PickerText();
    if (!chosen || text.isEmpty() || text == kPlaceholder || text == kUndecidedWord)
        return std::nullopt;
    q.employeeId = chosen->id;
    return q;
}

ShiftRowQuery EmployeeScheduleScreen::RowQuery() const
{
    ShiftRowQuery q;
    q.date = PeriodFrom();
    return q;
}

QList<ShiftRow> EmployeeScheduleScreen::LoadRows() const
{
    // The reserved word leaves the shown rows as they are.
    if (!ShowsUndecided() && PickerText() == kUndecidedWord)
        return model()->Rows();
    const std::optional<EmployeeScheduleQuery> q = Query();
    if (!q)
        return {};
    const Result<QList<ShiftRow>> rows = LoadEmployeeSchedule(db(), *q);
    return rows ? *rows : QList<ShiftRow>{};
}

ShiftRow EmployeeScheduleScreen::NewRow() const
{
    // The date comes from the row date picker, not from the period, so a shift is added on the day
    // last picked. AddEmployeeShift() has made sure of a chosen employee before this row is asked
    // for.
    ShiftRow row;
    row.date = rowDatePicker_->date();
    row.dutyId = duty_.DutyId;  // 0 when every duty is shown
    if (const std::optional<ActiveEmployee> chosen = ChosenEmployee()) {
        row.employeeId = chosen->id;
        row.name = chosen->name;
    }
    return row;
}

// The order matters: the session's duty must be known before the rows are read, and the rows must
// be there before the scroll position is restored. A waiting add comes last, when the chosen duty
// is in force and the grid is up to date.
void EmployeeScheduleScreen::ActivateScreen()
{
    ReadSession();
    Reload();
    RestoreScrollPosition();
    basicPicker_->hide();
    FillBasicShiftPicker(basicPicker_);
    ShowDutyCaption();
    UpdateCommandStates();
    if (addWaiting_)
        AddEmployeeShift();
}

void EmployeeScheduleScreen::RowsLoaded()
{
    rowDatePicker_->hide();
    basicPicker_->hide();
    // The day label names the current row's day, or the first row's when
    // the loaded rows have no current one; without rows it reads as designed.
    if (dayCaption_) {
        if (model()->rowCount() == 0)
            dayCaption_->setText(u"シフト状況"_s);
        else
            ShowDayCaption(model()->Row(CurrentRow() >= 0 ? CurrentRow() : 0).date);
    }
    UpdateCommandStates();
}

void EmployeeScheduleScreen::ShowDutyCaption()
{
    dutyCaption_->setText(DayViewDutyCaption(duty_));
    dutyCaption_->setVisible(perDutyMode_);
}

void EmployeeScheduleScreen::ShowDayCaption(const QDate& date)
{
    if (!dayCaption_)
        return;
    dayCaption_->setText(ShortDayText(date) + (FixedDayAxis() ? u" シフト表"_s : u" シフト状況"_s));
    dayCaption_->setEnabled(true);
}

// Works out what can be used from the rights, the rows, the chosen employee, the duty mode and the
// opener. It has to run after a change to one of these; the commands check most of their
// conditions again themselves.
void EmployeeScheduleScreen::UpdateCommandStates()
{
    const bool rows = model()->rowCount() > 0;
    const bool edit = CanEdit();
    // The undecided list is not a person, so commands that need an employee stay off while it is
    // shown.
    const bool chosen = ChosenEmployee().has_value() && !ShowsUndecided();
    addButton_->setEnabled(edit);
    // Only the narrow base-hour layout greys 削除 out while no row shows;
    // elsewhere it keeps the state the rights give it.
    deleteButton_->setEnabled(edit && (rows || !Narrow() || FixedDayAxis()));
    rowDatePicker_->setEnabled(edit);
    basicPicker_->setEnabled(edit);
    if (dayCaption_)
        dayCaption_->setEnabled(rows);
    if (rowDuty_) {
        rowDuty_->button()->setVisible(perDutyMode_ && !duties_.isEmpty());
        rowDuty_->button()->setEnabled(edit && rows && !duties_.isEmpty());
        // A duty picker left open beside a disabled button could still change a row, so it is
        // closed too.
        if (!rowDuty_->button()->isEnabled())
            rowDuty_->Show(false);
    }
    if (basicButton_)
        basicButton_->setEnabled(edit);
    if (reassignButton_)
        reassignButton_->setEnabled(edit && opener_ != nullptr);
    // The six menu actions are created together, so testing the first one covers them.
    if (printAction_) {
        printAction_->setEnabled(opener_ != nullptr);
        mailAction_->setEnabled(mailAllowed_ && opener_ != nullptr);
        weekAction_->setEnabled(edit && opener_ != nullptr);
        basicAction_->setEnabled(edit);
        staffAction_->setEnabled(edit && chosen && opener_ != nullptr);
        // Unlike the employee card, a bulk change may also start from the undecided shifts, which
        // are then handed to somebody.
        changeAction_->setEnabled(edit && (chosen || ShowsUndecided()) && opener_ != nullptr);
    }
}

void EmployeeScheduleScreen::PlaceRowPickers()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QRect dateCell = grid()->visualRect(model()->index(row, model()->ColumnOf(ShiftField::Date)));
    // The cell sets the place, but the picker is at least 104 by 24 pixels, so the date stays
    // readable in a narrow column.
    rowDatePicker_->setGeometry(dateCell.x(), dateCell.y(), std::max(dateCell.width(), 1560 / 15),
                                std::max(dateCell.height(), 360 / 15));
    const QRect timeCell = grid()->visualRect(model()->index(row, model()->ColumnOf(ShiftField::Start)));
    // The basic shifts stand just under the row, as far below as the date
    // picker is tall. The picker lives in the grid's viewport, which cuts
    // off whatever lies past its bottom edge (under the sideways scroll bar):
    // under the last row the viewport shows, it stands over the row instead.
    const int height = 300 / 15;
    // For a row at y = 100 this gives 100 + 23 = 123. In a viewport 140 high, 123 + 20 passes the
    // edge, so the picker goes to 100 - 20 = 80; max() keeps it from leaving at the top.
    int top = dateCell.y() + 350 / 15;
    if (top + height > grid()->viewport()->height())
        top = std::max(0, dateCell.y() - height);
    basicPicker_->setGeometry(timeCell.x(), top, 1675 / 15, height);
}

bool EmployeeScheduleScreen::RunDutyChooser()
{
    if (!opener_)
        return false;
    // Only a duty really picked counts, never a flag left from before.
    if (session_)
        session_->NoDutyChosen = true;
    Open(u"frmSplashA"_s, DutyChoiceRequest{duty_.DutyId});
    // The answer comes back through the session, so without one the result is false. Reading the
    // flag straight after Open() relies on the chooser having closed by then.
    return session_ && !session_->NoDutyChosen && session_->Duty.DutyId != 0;
}

void EmployeeScheduleScreen::AddEmployeeShift()
{
    if (!CanEdit())
        return;
    // A shift is added for exactly one employee: not for the undecided list,
    // not for a text that several or no names contain.
    const QString text = PickerText();
    if (text.isEmpty() || text == kPlaceholder || ShowsUndecided() || !ChosenEmployee()) {
        addWaiting_ = false;
        Inform(this, u"従業員氏名が選択されていません。"_s);
        if (!Narrow())
            namePicker_->setFocus();
        return;
    }
    addWaiting_ = false;
    // A new shift needs one definite duty, which "every duty" cannot supply, so the user is asked
    // first.
    if (perDutyMode_ && duty_.IsAllDuties()) {
        // The add goes on at the next activation, in the chosen duty.
        addWaiting_ = RunDutyChooser();
        ActivateScreen();
        return;
    }
    const std::optional<int> index = AddRow();
    if (!index)
        return;
    // Remembered so that CloseCheck() can still remove the row if it stays blank and is moved to a
    // day outside the period.
    addedIds_.insert(model()->Row(*index).id);
    SetCurrentCell(*index, ShiftField::Date);
    ShowDayCaption(model()->Row(*index).date);
    PlaceRowPickers();
    // No entry is preselected, so the user has to pick a basic shift before one is applied.
    basicPicker_->setCurrentIndex(-1);
    basicPicker_->show();
    rowDatePicker_->show();
    UpdateCommandStates();
}

void EmployeeScheduleScreen::DeleteEmployeeShift()
{
    if (!CanEdit() || model()->rowCount() == 0)
        return;
    // Without a current row the first one is meant. It is made current before the question, so the
    // user sees which shift is about to go.
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    SetCurrentCell(row, ShiftField::Start);
    const ShiftRow& r = model()->Row(row);
    QString question = ShortDayText(r.date);
    // The question names the employee where there is one and calls the shift undecided otherwise.
    if (r.name)
        question += (Narrow() ? u" "_s : u"　"_s) + *r.name + u"のシフトを削除します。よろしいですか？"_s;
    else
        question += (Narrow() ? QString() : u"　"_s) + u"未定のシフトを削除します。よろしいですか？"_s;
    if (!AskYesNo(this, question))
        return;
    if (!DeleteRowAt(row)) {
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s);
        return;
    }
    UpdateCommandStates();
}

void EmployeeScheduleScreen::MoveCurrentShiftToDate(const QDate& date)
{
    if (!date.isValid())
        return;
    // Answering no leaves the period alone but does not stop the move. On yes the picker is
    // blocked, so widening the period does not reload and lose the current row before it has been
    // moved.
    if (date < PeriodFrom() && AskYesNo(this, u"期間外の日付です。表示期間を変更しますか？"_s)) {
        const QSignalBlocker block(fromPicker_);
        fromPicker_->setDate(date);
    }
    if (date > PeriodTo() && AskYesNo(this, u"期間外の日付です。表示期間を変更しますか？"_s)) {
        const QSignalBlocker block(toPicker_);
        toPicker_->setDate(date);
    }
    // Done before the row is checked, so that without a current row the picked day still becomes
    // the date of the next added shift.
    SetNewShiftDate(date);
    const int row = CurrentRow();
    if (!CanEdit() || row < 0)
        return;
    if (const DbResult moved = MoveShiftToDate(db(), model()->Row(row).id, date); !moved) {
        // The cause goes to the log and the user gets plain advice; the row on screen keeps its
        // old date because it is not refreshed.
        LogFailure(u"シフトの日付の変更"_s, moved.error);
        Caution(this, u"シフトの日付を変更できませんでした。ファイルに書き込めるか確かめて、もう一度日付を選んでください。"_s);
        return;
    }
    // The row stays in the list until the next load, also outside the period.
    RefreshRow(row);
    ShowDayCaption(date);
}

void EmployeeScheduleScreen::ApplyBasicShiftToCurrent(const QString& basicShiftName)
{
    ApplyBasicShiftToCurrentRow(basicShiftName);
    // Cleared and hidden whatever came of the edit, so that the same basic shift can be picked
    // again for the next row.
    basicPicker_->setCurrentIndex(-1);
    basicPicker_->hide();
    grid()->setFocus();
}

void EmployeeScheduleScreen::ReloadShiftScreen()
{
    Reload();
    grid()->setFocus();
}

void EmployeeScheduleScreen::ToggleDutyPicker()
{
    if (rowDuty_)
        rowDuty_->Toggle(CurrentRowDutyId(), grid());
}

void EmployeeScheduleScreen::SetRowDuty(int dutyId)
{
    const int row = CurrentRow();
    if (!CanEdit() || row < 0)
        return;
    if (const DbResult set = SetShiftRowDuty(db(), model()->Row(row).id, dutyId); !set) {
        // The duty was not stored, so the picker shows none instead of one the row does not have.
        rowDuty_->ShowDuty(std::nullopt);
        return;
    }
    // Just this row is read again, so it stays in view even if its new duty lies outside the scope
    // shown.
    RefreshRow(row);
}

void EmployeeScheduleScreen::ChooseDutyScope()
{
    if (!perDutyMode_)
        return;
    RunDutyChooser();
    // Runs also when no duty was picked: ReadSession() then takes whatever scope the session
    // holds, which may be every duty.
    ActivateScreen();
}

void EmployeeScheduleScreen::OpenBasicShiftEditor()
{
    if (!CanEdit() || !opener_)
        return;
    Open(u"frmShiftE"_s, ScreenRequest{});
    // The basic shifts may have been changed, and ActivateScreen() fills their picker again.
    ActivateScreen();
}

void EmployeeScheduleScreen::HandOffShiftPrint()
{
    if (!opener_)
        return;
    // An empty period can still be printed, but only after the user has agreed.
    if (model()->rowCount() == 0 && !AskYesNo(this, u"この期間に該当するシフトはありません。印刷をしますか？"_s))
        return;
    ShiftListPrintRequest r{PeriodFrom(), PeriodTo(), ShowsUndecided(), {}, PickerText(), !ShowsUndecided()};
    Open(u"DialogPrintS1"_s, r);
    ActivateScreen();
}

void EmployeeScheduleScreen::HandOffShiftMail()
{
    if (!opener_ || !mailAllowed_)
        return;
    // The question is asked when the picker lists exactly one person without shifts; for several
    // people an empty grid says nothing about whether they have shifts.
    if (listed_.size() == 1 && model()->rowCount() == 0
        && !AskYesNo(this, u"この期間に該当するシフトはありません。メール送信を行ないますか？"_s))
        return;
    const QString text = PickerText();
    // A session's choice goes before the value in the settings.
    const bool outlook = session_ ? session_->UseOutlookMail : settings().useOutlookMail;
    if (outlook) {
        // The placeholder is not a name, so it is passed on as an empty text here; the other mail
        // window gets the words for all employees instead.
        ShiftListPrintRequest r{PeriodFrom(), PeriodTo(), false, false, text == kPlaceholder ? QString() : text, {}};
        Open(u"DialogPrintS5"_s, r);
    } else {
        ShiftMailRequest r{PeriodFrom(), PeriodTo(), true, false,
                           text == kPlaceholder || text.isEmpty() ? u"すべての従業員"_s : text};
        Open(u"frmMailAll"_s, r);
    }
    // The schedule closes once the mail window has gone.
    reject();
}

void EmployeeScheduleScreen::OpenShiftReassign()
{
    if (!CanEdit() || !opener_)
        return;
    // While the undecided list is shown the picker's choice is ignored, and key 0 together with
    // fromUndecided marks the source.
    const std::optional<ActiveEmployee> chosen = ShowsUndecided() ? std::nullopt : ChosenEmployee();
    if (!chosen && !ShowsUndecided())
        return;
    ShiftReassignScreenRequest r;
    r.fromEmployeeId = chosen ? chosen->id : 0;
    r.from = PeriodFrom();
    r.to = PeriodTo();
    r.fromName = PickerText();
    r.fromUndecided = ShowsUndecided();
    Open(u"frmSplashName"_s, r);
    ActivateScreen();
}

void EmployeeScheduleScreen::ShowEmployeeCard()
{
    const std::optional<ActiveEmployee> chosen = ChosenEmployee();
    if (!opener_ || !chosen || ShowsUndecided())
        return;
    Open(u"frmTekiyoSub"_s, EmployeeCardRequest{chosen->id});
    ActivateScreen();
}

void EmployeeScheduleScreen::OpenEmployeeWeekdayTable()
{
    if (!opener_ || !CanEdit())
        return;
    // The table may open a scrolling chart of its own; the position comes
    // back from the store when this screen is active again.
    // A settings file that cannot be written only means the next screen
    // opens at its own first hour.
    StoreScrollPosition().Ignore();
    WeekdayTableRequest r;
    r.employeeText = PickerText();
    Open(u"frmCalendarD2"_s, r);
    ActivateScreen();
}

// Takes the date from the caller and not from a row, so the day under the row date picker can be
// opened even if no shift lies on it.
void EmployeeScheduleScreen::OpenDayShiftEditorOn(const QDate& date)
{
    if (!opener_ || !date.isValid())
        return;
    // The second value makes the day editor read-only when this screen may not edit.
    Open(u"frmCalenSplashX"_s, DayEditorRequest{date, !CanEdit()});
    ActivateScreen();
    grid()->setFocus();
}

void EmployeeScheduleScreen::OpenDayShiftEditor()
{
    // The current row decides, else the first one; with no rows at all the result is -1 and the
    // focus simply returns to the grid.
    const int row = CurrentRow() >= 0 ? CurrentRow() : (model()->rowCount() > 0 ? 0 : -1);
    if (row < 0 || !opener_) {
        grid()->setFocus();
        return;
    }
    Open(u"frmCalenSplashX"_s, DayEditorRequest{model()->Row(row).date, !CanEdit()});
    ActivateScreen();
    grid()->setFocus();
}

bool EmployeeScheduleScreen::CloseCheck()
{
    // Set first, so that the handler for the current cell stays quiet from here on.
    closing_ = true;
    // The blank rows the screen shows or added go (only with rights), also
    // those moved out of the period with the row date picker; names stay.
    // The shown rows count, not the picker's text: a text typed since the
    // last load may name nobody while that employee's rows are still shown.
    if (CanEdit()) {
        // A set, because an added row is usually among the shown rows too and its key should be
        // passed on once.
        QSet<qint64> ids = addedIds_;
        for (const ShiftRow& row : model()->Rows())
            ids.insert(row.id);
        // A failure is reported but does not keep the screen open: the settings and the period are
        // still stored and the method returns true.
        if (const Result<int> purged = PurgeEmployeeScheduleBlanks(db(), ids.values()); !purged) {
            LogFailure(u"空のシフトの削除"_s, purged.error);
            Caution(this, u"時刻のない空のシフトを削除できませんでした。ファイルに書き込めるか確かめて、"
                          "もう一度この画面を開いて閉じてください。"_s);
        }
    }
    SettingsStore store;
    if (mailCheck_)
        store.Write(keys::mailCheck, mailCheck_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    // Leaves the period in the session, where other screens can take it up.
    if (session_)
        session_->Period = SharedPeriod{PeriodFrom(), PeriodTo()};
    return true;
}

bool EmployeeScheduleScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter walks from the start date to the end date and on to the add button, or from the
        // row date to the grid. Returning true consumes the key, so the dialog does not also press
        // its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == fromPicker_) {
                toPicker_->setFocus();
                return true;
            }
            if (watched == toPicker_) {
                if (addButton_->isEnabled())
                    addButton_->setFocus();
                return true;
            }
            if (watched == rowDatePicker_) {
                SetCurrentCell(CurrentRow(), ShiftField::Start);
                grid()->setFocus();
                return true;
            }
        }
    }
    // The double click usually lands on the line edit inside the picker, hence the test for the
    // parent.
    if (event->type() == QEvent::MouseButtonDblClick && watched != namePicker_
        && (watched == rowDatePicker_ || watched->parent() == rowDatePicker_)) {
        OpenDayShiftEditorOn(rowDatePicker_->date());
        return true;
    }
    if (namePicker_ && (watched == namePicker_ || watched == namePicker_->lineEdit())) {
        // The placeholder is never part of a name: the first key typed onto
        // it, however the box got the focus, replaces it whole.
        if (PickerText() == kPlaceholder && TypesIntoBox(event))
            namePicker_->lineEdit()->selectAll();
        // On the wider layouts it also steps aside on a click (which reaches
        // the box's line edit) and comes back on leaving empty.
        if (!Narrow()) {
            if (event->type() == QEvent::MouseButtonPress && PickerText() == kPlaceholder)
                TypeEmployeeText(QString());
            else if (watched == namePicker_ && event->type() == QEvent::FocusOut && PickerText().isEmpty()
                     && !ShowsUndecided())
                ListEmployees(kPlaceholder);
        }
    }
    return ShiftScreenBase::eventFilter(watched, event);
}

}  // namespace divez
