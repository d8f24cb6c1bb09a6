#include "shifts/daily_shift_schedule.h"

#include "ui/messages.h"
#include "data/storage_failure.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "shifts/basic_shift_editor.h"
#include "shifts/day_form_controls.h"
#include "ui/elided_text.h"
#include "ui/employee_name_box.h"
#include "shifts/day_shift_editor.h"
#include "shifts/floating_row_pickers.h"
#include "shifts/row_duty_picker.h"
#include "chart/shift_chart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const LayoutProfile& DailyProfile(const LayoutProfile* profile)
{
    if (profile && profile->family == ScreenFamily::Daily)
        return *profile;
    return *ProfileFor(u"frmShiftB3x");
}

// Grid column widths in twips. The narrow layouts give the name and the
// times a little less room; the 0-24 layouts give 残業時間 the width of the
// other hour columns.
struct DailyGridWidths {
    int name = 1600;
    int times = 860;
    int overtime = 520;
};

DailyGridWidths GridWidthsFor(const LayoutProfile& p)
{
    const bool narrow = p.Has(ProfileControl::NarrowButtons);
    const bool dayAxis = p.axis.kind == AxisKind::FixedDay;
    DailyGridWidths w;
    if (narrow) {
        w.name = dayAxis ? 1550 : 1620;
        w.times = 820;
    }
    w.overtime = dayAxis ? 820 : 520;
    return w;
}

QList<ShiftColumn> Columns(const LayoutProfile& profile)
{
    const DailyGridWidths w = GridWidthsFor(profile);
    return ScheduleGridColumns({ShiftField::Name, w.name, w.times, w.overtime});
}

// The dialog's first size: the chart's right edge plus a margin, and room
// under the chart for what the layout puts there.
QSize FirstSize(const LayoutProfile& p)
{
    int below = 1500;
    if (p.Has(ProfileControl::SideLists))
        below = 3400;
    else if (p.Has(ProfileControl::FileLabel))
        below = 2000;
    const int width = p.chartRect.right() + 480;
    const int height = p.chartRect.bottom() + below;
    return QSize(width / 15, height / 15);
}

}  // namespace

QString DailyShiftSchedule::DutyCaption(const DutyScope& duty) { return DayViewDutyCaption(duty); }

DailyShiftSchedule::DailyShiftSchedule(const QSqlDatabase& db, ShiftScreenSettings settings,
                                       EditRights rights, QWidget* parent, const QDate& day,
                                       const LayoutProfile* profile)
    : ShiftScreenBase(db, DailyProfile(profile), std::move(settings), rights, Columns(DailyProfile(profile)),
                      parent)
    , day_(day)
{
    duty_ = this->settings().duty;
    perDutyMode_ = this->settings().perDutyMode;
    mailAllowed_ = this->settings().mailAllowed;
    // The duty picker lists every duty but 0; a file without the duty table
    // simply has no duties to pick.
    DutyRecordset(this->db(), &duties_).Ignore();
    setWindowTitle(u"シフト勤務予定表"_s);
    BuildControls();
    ShowCaptions();
    resize(FirstSize(this->profile()));
    ActivateScreen();
}

void DailyShiftSchedule::BuildControls()
{
    const LayoutProfile& p = profile();
    if (p.Has(ProfileControl::Menus)) {
        auto* menus = new QMenuBar(this);
        printAction_ = menus->addAction(u"　　印刷(&P)　　　"_s, this, &DailyShiftSchedule::HandOffShiftPrint);
        printAction_->setObjectName(u"mnuPrint"_s);
        mailAction_ = menus->addAction(u"　　メール送信(&M)　　"_s, this, &DailyShiftSchedule::HandOffShiftMail);
        mailAction_->setObjectName(u"mnuMail"_s);
        weekAction_ =
            menus->addAction(u"　　曜日別シフト(&W)　　"_s, this, &DailyShiftSchedule::OpenWeekdayShiftTable);
        weekAction_->setObjectName(u"mnuWeek"_s);
        basicAction_ =
            menus->addAction(u"　　基本シフト(&S)　　"_s, this, &DailyShiftSchedule::OpenBasicShiftEditor);
        basicAction_->setObjectName(u"mnuShift"_s);
        layout()->setMenuBar(menus);
    }

    auto* top = new QWidget(this);
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    // The first two lines share their columns: the template button stands
    // right under the add button on every layout, whatever the widths of
    // the date controls and of the duty caption before them.
    auto* head = new QGridLayout;
    auto* dateLine = new QHBoxLayout;
    auto* line1 = new QHBoxLayout;
    auto* line2 = new QHBoxLayout;
    auto* line3 = new QHBoxLayout;
    rows->addLayout(head);
    rows->addLayout(line3);

    auto* dateLabel = new QLabel(u"日付(&D)"_s, top);
    dateLabel->setObjectName(u"Label2"_s);
    picker_ = NewDayPicker(day_, top);
    dateLabel->setBuddy(picker_);
    auto* previous = FormButton(top, "Command1", u" << (&B)"_s, u"前日に移動"_s);
    auto* next = FormButton(top, "Command2", u"　>> (&F)"_s, u"翌日に移動"_s);
    addButton_ = FormButton(top, "Command8", u"シフトの追加(&E)"_s);
    deleteButton_ = FormButton(top, "cmdMasterCancel", u"削除(&K)"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{dateLabel, picker_, previous, next})
        dateLine->addWidget(w);
    line1->addWidget(deleteButton_);
    if (p.Has(ProfileControl::DutyPicker)) {
        rowDuty_ = new RowDutyPicker(top, line1, duties_, {}, {});
        rowDuty_->button()->setVisible(perDutyMode_ && !duties_.isEmpty());
        // The reload button is a small one beside the duty picker.
        rowDuty_->reloadButton()->setFixedSize(TwipsToPx(375), TwipsToPx(255));
    }
    if (p.Has(ProfileControl::NarrowButtons)) {
        // The narrow layouts have no menus: two buttons take their place.
        editorButton_ = FormButton(top, "Command7", u"曜日別シフト(&S)"_s, u"曜日別基本シフトの登録"_s);
        basicButton_ = FormButton(top, "Command3", u"基本シフト(&S)"_s, u"基本シフトの登録"_s);
        line1->addWidget(editorButton_);
        line1->addWidget(basicButton_);
    }
    line1->addStretch(1);

    dutyCaption_ = new ElidedLabel(DutyCaption(settings().duty), top);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    dutyCaption_->setVisible(perDutyMode_);
    dutyCaption_->setCursor(Qt::PointingHandCursor);
    dutyCaption_->installEventFilter(this);
    templateButton_ = FormButton(top, "Command4", Narrow() ? u"曜日別シフトを追加(&A)"_s : u"曜日別シフトを追加(&N)"_s);
    // The caption has its own room, so a longer duty name moves no button:
    // it is cut with an ellipsis (whole in its tooltip) instead.
    dutyCaption_->setMinimumWidth(TwipsToPx(3975));
    dutyCaption_->setSizePolicy(QSizePolicy::Ignored, dutyCaption_->sizePolicy().verticalPolicy());
    line2->addWidget(templateButton_);
    if (p.Has(ProfileControl::Menus)) {
        weekTableButton_ =
            FormButton(top, "Command6", u"曜日別シフト表(&W)"_s, u"一週間の勤務時間を従業員別に集計します"_s);
        line2->addWidget(weekTableButton_);
    }
    line2->addStretch(1);
    head->addLayout(dateLine, 0, 0);
    head->addWidget(addButton_, 0, 1);
    head->addLayout(line1, 0, 2);
    head->addWidget(dutyCaption_, 1, 0);
    head->addLayout(line2, 1, 1, 1, 2);
    head->setColumnStretch(2, 1);
    // The row of the template buttons and the duty caption keeps its room
    // while they are hidden: the grid, the chart and the buttons stand in
    // the same place on every day, whether a day has rows or not.
    for (QWidget* w : std::initializer_list<QWidget*>{dutyCaption_, templateButton_, weekTableButton_})
        KeepRoomWhenHidden(w);

    dateCaption_ = new QLabel(top);
    dateCaption_->setObjectName(u"Text17"_s);
    weekdayCaption_ = new QLabel(top);
    weekdayCaption_->setObjectName(u"Text9"_s);
    // The two pickers float over the grid at the current row and are
    // hidden until a click on a cell, an add or a typed name calls for them.
    EmployeeNameBox* nameBox = NewStaffNamePicker(this, &staff_);
    namePicker_ = nameBox;
    namePicker_->setToolTip(u"氏名"_s);
    basicPicker_ = new QComboBox(this);
    basicPicker_->setObjectName(u"Combo2"_s);
    pickers_ = new FloatingRowPickers(this, nameBox, basicPicker_,
                                      {[this](const QString& text) { AssignEmployeeByName(text); },
                                       [this](const QString& name) { ApplyBasicShiftToCurrent(name); }});
    line3->addWidget(dateCaption_);
    line3->addWidget(weekdayCaption_);
    line3->addStretch(1);

    commandBar()->addWidget(top, 1);
    if (p.Has(ProfileControl::UnscheduledStaff)) {
        staffList_ = new QListWidget(top);
        staffList_->setObjectName(u"lstStaff"_s);
        staffList_->setToolTip(u"休日予定者リスト"_s);
        // One line high: the list shows one name at a time and scrolls.
        staffList_->setFixedWidth(TwipsToPx(2175));
        // Long names are cut, so no sideways scroll bar ever takes the line.
        KeepNamesOnOneLine(staffList_);
        commandBar()->addWidget(staffList_);
    }

    if (p.Has(ProfileControl::FileLabel)) {
        fileLabel_ = new QLabel(settings().openFileLabel, this);
        fileLabel_->setObjectName(u"Label5"_s);
        fileLabel_->setMinimumWidth(6855 / 15);
        footer()->addWidget(fileLabel_);
    }
    if (p.Has(ProfileControl::SideLists)) {
        // The day's schedule book entries and reservations, side by side under the chart.
        auto* lists = new QHBoxLayout;
        auto* scheduleColumn = new QVBoxLayout;
        auto* reservationColumn = new QVBoxLayout;
        auto* scheduleLabel = new QLabel(u"　今日の予定"_s, this);
        scheduleLabel->setObjectName(u"Label6"_s);
        scheduleList_ = new QListWidget(this);
        scheduleList_->setObjectName(u"List3"_s);
        reservationLabel_ = new QLabel(u"　今日の予約"_s, this);
        reservationLabel_->setObjectName(u"Label7"_s);
        reservationList_ = new QListWidget(this);
        reservationList_->setObjectName(u"List2"_s);
        for (QListWidget* l : {scheduleList_, reservationList_})
            l->setMaximumHeight(2100 / 15);
        // A day without reservations hides their list but keeps its room, so
        // the schedule list keeps its width.
        KeepRoomWhenHidden(reservationLabel_);
        KeepRoomWhenHidden(reservationList_);
        scheduleColumn->addWidget(scheduleLabel);
        scheduleColumn->addWidget(scheduleList_);
        reservationColumn->addWidget(reservationLabel_);
        reservationColumn->addWidget(reservationList_);
        lists->addLayout(scheduleColumn);
        lists->addLayout(reservationColumn);
        footer()->addLayout(lists);
    }
    // The Close button of the form; closing sweeps blank rows and keeps the
    // hour scroll for the next screen (ShiftScreenBase::done).
    auto* closeRow = new QHBoxLayout;
    auto* closeButton = FormButton(this, "cmdClose", u"Close"_s);
    closeButton->setAutoDefault(false);
    // A click takes no focus: a name being typed in the picker is judged by
    // the closing, which refuses a name of nobody and keeps the row, rather
    // than by a picker that loses the focus to the button.
    closeButton->setFocusPolicy(Qt::TabFocus);
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton);
    footer()->addLayout(closeRow);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    picker_->installEventFilter(this);
    grid()->installEventFilter(this);

    connect(previous, &QPushButton::clicked, this, &DailyShiftSchedule::ShowPreviousDay);
    connect(next, &QPushButton::clicked, this, &DailyShiftSchedule::ShowNextDay);
    connect(picker_, &QDateEdit::userDateChanged, this, &DailyShiftSchedule::ShowDay);
    connect(addButton_, &QPushButton::clicked, this, &DailyShiftSchedule::AddDayShift);
    connect(deleteButton_, &QPushButton::clicked, this, &DailyShiftSchedule::DeleteDayShift);
    connect(templateButton_, &QPushButton::clicked, this, &DailyShiftSchedule::CopyWeekdayShifts);
    if (weekTableButton_)
        connect(weekTableButton_, &QPushButton::clicked, this, &DailyShiftSchedule::OpenWeekdayShiftTable);
    if (editorButton_) {
        connect(editorButton_, &QPushButton::clicked, this, &DailyShiftSchedule::OpenWeekdayShiftEditor);
        connect(basicButton_, &QPushButton::clicked, this, &DailyShiftSchedule::OpenBasicShiftEditor);
    }
    if (rowDuty_) {
        connect(rowDuty_->button(), &QPushButton::clicked, this, &DailyShiftSchedule::ToggleDutyPicker);
        connect(rowDuty_, &RowDutyPicker::reloadRequested, this, &DailyShiftSchedule::ReloadShiftScreen);
        connect(rowDuty_, &RowDutyPicker::dutyChosen, this, &DailyShiftSchedule::SetRowDuty);
    }
    WatchNamePicker(namePicker_);
    if (staffList_) {
        connect(staffList_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { AssignUnscheduledStaff(item->text()); });
    }
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (rowDuty_ && rowDuty_->PickerShown())
            rowDuty_->ShowDuty(CurrentRowDutyId());
    });
}

void DailyShiftSchedule::RowStored(int row)
{
    // A stored row may carry a new name (typed into the grid, assigned from
    // the list): the picker shows what the row now holds, unless the user
    // is typing into it.
    if (row == CurrentRow() && !namePicker_->hasFocus())
        pickers_->ShowRowName();
}

void DailyShiftSchedule::SetOpener(ScreenOpener* opener)
{
    opener_ = opener;
    UpdateCommandStates();
}

void DailyShiftSchedule::SetSession(SessionState* session)
{
    session_ = session;
    // The screen's load: no duty is chosen yet, whatever an earlier chooser
    // left, so no add waits for a choice made elsewhere.
    if (session_)
        session_->NoDutyChosen = true;
    TakeMainWindowGeometry(this, session_);
}

void DailyShiftSchedule::ReadSession()
{
    if (!session_)
        return;
    duty_ = session_->Duty;
    perDutyMode_ = session_->PerDutyMode;
    mailAllowed_ = session_->MailAllowed;
}

void DailyShiftSchedule::OpenHandOff(const QString& formName, const ScreenRequest& request)
{
    if (opener_)
        opener_->Open(formName, request, this);
}

void DailyShiftSchedule::ActivateScreen()
{
    ReadSession();
    Reload();
    // The hour scroll another screen left, when it lies in this one's range.
    RestoreScrollPosition();
    // The basic shifts' read would wait for the file as long as the day's.
    if (waiting_)
        refillAfterWait_ = true;
    else
        RefillBasicShiftPicker();
    ShowDutyCaption();
    if (rowDuty_) {
        rowDuty_->button()->setVisible(perDutyMode_ && !duties_.isEmpty());
        rowDuty_->button()->setEnabled(CanEdit());
    }
    UpdateCommandStates();
    if (addWaiting_)
        AddDayShift();
}

void DailyShiftSchedule::ShowDutyCaption()
{
    dutyCaption_->setText(DutyCaption(duty_));
    dutyCaption_->setVisible(perDutyMode_);
}

bool DailyShiftSchedule::RunDutyChooser()
{
    if (!HasOpener())
        return false;
    // The chooser reports "no duty" unless a duty is really picked, so a
    // flag left from an earlier choice never counts.
    if (session_)
        session_->NoDutyChosen = true;
    OpenHandOff(u"frmSplashA"_s, DutyChoiceRequest{duty_.DutyId});
    return session_ && !session_->NoDutyChosen && session_->Duty.DutyId != 0;
}

void DailyShiftSchedule::ChooseDutyScope()
{
    if (!perDutyMode_)
        return;
    RunDutyChooser();
    ActivateScreen();
}

void DailyShiftSchedule::ToggleDutyPicker()
{
    if (rowDuty_)
        rowDuty_->Toggle(CurrentRowDutyId(), grid());
}

void DailyShiftSchedule::SetRowDuty(int dutyId)
{
    const int row = CurrentRow();
    if (!CanEdit() || row < 0 || waiting_)
        return;
    if (!SetShiftRowDuty(db(), model()->Row(row).id, dutyId)) {
        // The row could not take the duty: the picker empties, as the row
        // would go back to no duty; nothing more can be written to it.
        rowDuty_->ShowDuty(std::nullopt);
        return;
    }
    // The row stays shown until the next load, also under a duty outside
    // the shown scope.
    RefreshRow(row);
}

void DailyShiftSchedule::ReloadShiftScreen()
{
    Reload();
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    SetCurrentCell(row, ShiftField::Start);
    grid()->setFocus();
}

bool DailyShiftSchedule::CloseCheck()
{
    // A day still waited for was never shown to be changed: its sweep would
    // only wait for the file again. It is swept on its next visit.
    if (waiting_) {
        waitTimer_->stop();
        return true;
    }
    // A name typed and not yet left goes on its row before the sweep.
    pickers_->CommitTyping();
    return ShiftScreenBase::CloseCheck();
}

bool DailyShiftSchedule::KeepsOwnEnter(const QWidget* control) const
{
    // Enter on the date goes on to adding; Enter in the name picker assigns.
    const auto within = [control](const QWidget* w) { return w && (w == control || w->isAncestorOf(control)); };
    return ShiftScreenBase::KeepsOwnEnter(control) || within(picker_) || within(namePicker_);
}

bool DailyShiftSchedule::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dutyCaption_ && event->type() == QEvent::MouseButtonRelease) {
        ChooseDutyScope();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == picker_) {
            // Enter on the date goes on to adding a shift, when that is allowed.
            if (addButton_->isEnabled())
                addButton_->setFocus();
            return true;
        }
        if (enter && watched == grid()) {
            // Enter in the grid keeps the focus there; it never closes the
            // screen. An Enter that a cell's editor passed on has already
            // committed the cell, and the editor gives the grid the focus as
            // it closes: taking the focus first would commit it twice.
            QWidget* focus = QApplication::focusWidget();
            const bool fromEditor = focus && focus != grid() && grid()->isAncestorOf(focus);
            if (!fromEditor)
                grid()->setFocus();
            return true;
        }
    }
    return ShiftScreenBase::eventFilter(watched, event);
}

ShiftRowQuery DailyShiftSchedule::RowQuery() const
{
    ShiftRowQuery q;
    q.date = day_;
    // The filter follows the duty alone, per-duty mode or not.
    if (!duty_.IsAllDuties())
        q.dutyId = duty_.DutyId;
    return q;
}

QList<ShiftRow> DailyShiftSchedule::LoadRows() const
{
    // What was shown before a wait began stays the measure while it lasts.
    if (!waiting_)
        lookBeforeWait_ = sweepLook_;
    const ShiftRowsSweepLook before = lookBeforeWait_;
    const ShiftRowQuery query = RowQuery();
    const FrameBoundRowsRead read = LoadShiftRowsWithinAFrame(db(), query, &sweepLook_);
    keptAfterFailure_ = false;
    waiting_ = false;
    if (read.busy) {
        // Another program holds the file: the day is waited for beside the
        // window's work, for as long as the connection would have waited
        // (a read again from the wait goes on with the wait's clock).
        if (!retrying_ || !waitClock_.isValid()) {
            waitClock_.start();
            waitBudgetMs_ = FileBusyWaitMs(db());
        }
        waiting_ = waitClock_.elapsed() < waitBudgetMs_;
    }
    if (!waiting_)
        waitClock_.invalidate();
    if (sweepLook_.failure.isEmpty())
        return read.rows;
    // The same day read again (a reload, an activation): what was read of
    // it last stays on the screen, said to be so. Another day is shown as
    // not read: an empty grid then is no day without shifts.
    if (before.failure.isEmpty() && before.date == query.date && before.dutyId == query.dutyId &&
        model()->rowCount() > 0) {
        keptAfterFailure_ = true;
        return model()->Rows();
    }
    return {};
}

bool DailyShiftSchedule::DayRead() const { return sweepLook_.failure.isEmpty(); }

namespace {

// A note over the top of the grid, in its own colours.
QLabel* NewGridNote(QWidget* viewport, const QString& name, const QColor& back, const QColor& text)
{
    auto* note = new QLabel(viewport);
    note->setObjectName(name);
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    note->setMargin(6);
    QPalette colours = note->palette();
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, text);
    note->setPalette(colours);
    return note;
}

void ShowGridNote(QLabel* note, const QWidget* viewport, const QString& text)
{
    note->setText(text);
    const int width = std::max(viewport->width(), 200);
    note->setGeometry(0, 0, width, note->heightForWidth(width));
    note->show();
    note->raise();
}

}  // namespace

void DailyShiftSchedule::ClearBesideTheGrid()
{
    if (staffList_)
        staffList_->clear();
    if (scheduleList_) {
        scheduleList_->clear();
        reservationList_->clear();
        reservationLabel_->setVisible(false);
        reservationList_->setVisible(false);
    }
}

void DailyShiftSchedule::ShowDayNotRead()
{
    if (DayRead() || waiting_) {
        if (notReadLabel_)
            notReadLabel_->hide();
        return;
    }
    const QString cause = ShownFailure(sweepLook_.failure, u"シフトの読み込み"_s).split(u'\n').join(u' ');
    const QString what = keptAfterFailure_
                             ? u"シフトを読み込み直せませんでした。表示は前回読み込んだ内容です。"_s
                             : u"この日のシフトを読み込めませんでした（シフトがない日という意味ではありません）。"_s;
    if (!notReadLabel_)
        notReadLabel_ =
            NewGridNote(grid()->viewport(), u"lblNotRead"_s, QColor(0xff, 0xf0, 0xf0), QColor(0xc0, 0x00, 0x00));
    ShowGridNote(notReadLabel_, grid()->viewport(),
                 what + u"\n"_s + cause + u"\n日付を選び直すと、もう一度読み込みます。"_s);
}

void DailyShiftSchedule::ShowWaiting()
{
    if (!waiting_) {
        if (waitTimer_)
            waitTimer_->stop();
        if (waitingLabel_)
            waitingLabel_->hide();
        return;
    }
    if (!waitingLabel_)
        waitingLabel_ =
            NewGridNote(grid()->viewport(), u"lblWaiting"_s, QColor(0xf0, 0xf0, 0xf0), QColor(0x40, 0x40, 0x40));
    ShowGridNote(waitingLabel_, grid()->viewport(),
                 keptAfterFailure_
                     ? u"他のプログラムがこのファイルを使用中です。シフトの読み込み直しを待っています…\n"
                       u"表示は前回読み込んだ内容です（待っている間は変更できません）。"_s
                     : u"他のプログラムがこのファイルを使用中です。この日のシフトの読み込みを待っています…"_s);
    if (!waitTimer_) {
        waitTimer_ = new QTimer(this);
        waitTimer_->setInterval(100);
        connect(waitTimer_, &QTimer::timeout, this, &DailyShiftSchedule::RetryWaitedDay);
    }
    if (!waitTimer_->isActive())
        waitTimer_->start();
}

void DailyShiftSchedule::RetryWaitedDay()
{
    if (!waiting_) {
        waitTimer_->stop();
        return;
    }
    // Still held: nothing is read (a refused read would only fill the log).
    // Once the file is free, or the wait has run out, the day is read.
    if (waitClock_.elapsed() < waitBudgetMs_ && WorkplaceFileHeld(db()))
        return;
    retrying_ = true;
    Reload();
    retrying_ = false;
    if (!waiting_)
        EndOfRead();
}

void DailyShiftSchedule::EndOfRead()
{
    // What the step or the activation that began the wait left to do.
    SweepDayLeft(std::exchange(sweepAfterWait_, std::nullopt));
    if (addWaiting_ && DayRead())
        AddDayShift();
}

ShiftRow DailyShiftSchedule::NewRow() const
{
    ShiftRow row;
    row.date = day_;
    row.dutyId = duty_.DutyId;  // 0 when every duty is shown
    row.employeeId = 0;
    row.name.reset();
    return row;
}

void DailyShiftSchedule::RowsLoaded()
{
    // A new read of the day (a day step, a reload, an activation) starts
    // without a picker over the grid.
    pickers_->Hide();
    ShowWaiting();
    if (waiting_) {
        // Nothing beside the grid can be worked out before the day is read.
        ClearBesideTheGrid();
        ShowDayNotRead();
        UpdateCommandStates();
        return;
    }
    if (!DayRead()) {
        // The workplace did not give the day: its other reads would wait
        // for it as long again, and nothing listed beside the grid could be
        // worked out without the day's rows. Said once, and on the grid.
        ClearBesideTheGrid();
        ShowDayNotRead();
        UpdateCommandStates();
        Caution(this, (keptAfterFailure_ ? u"シフトを読み込み直せませんでした。表示は前回読み込んだ内容です。\n"_s
                                         : u"この日のシフトを読み込めませんでした。\n"_s) +
                          ShownFailure(sweepLook_.failure, u"シフトの読み込み"_s));
        return;
    }
    ShowDayNotRead();
    if (refillAfterWait_) {
        refillAfterWait_ = false;
        RefillBasicShiftPicker();
    }
    // The ledger may have changed since the last day: read the staff afresh
    // when the file moved since (the day's read just took its mark).
    staff_ = LoadStaffForChart(sweepLook_.mark);

    if (staffList_) {
        staffList_->clear();
        staffList_->addItems(UnscheduledStaff(staff_, model()->Rows()));
    }
    if (scheduleList_) {
        scheduleList_->clear();
        scheduleList_->addItems(DayScheduleLines(db(), day_));
        const QStringList reservations = DayReservationLines(db(), day_);
        reservationList_->clear();
        reservationList_->addItems(reservations);
        reservationLabel_->setVisible(!reservations.isEmpty());
        reservationList_->setVisible(!reservations.isEmpty());
    }
    UpdateCommandStates();
}

void DailyShiftSchedule::UpdateCommandStates()
{
    // A day that could not be read is no day without shifts: none of the
    // empty day's commands, nothing added onto rows nobody has seen.
    // While the day is waited for, nothing is written either: the rows a
    // wait keeps shown are not taken to be the file's.
    const bool read = DayRead();
    const bool empty = read && model()->rowCount() == 0;
    const bool rowsShown = read || (keptAfterFailure_ && !waiting_);
    model()->SetEditable(CanEdit() && rowsShown);
    if (timeSpinner())
        timeSpinner()->setEnabled(CanEdit() && rowsShown);
    for (QWidget* w : std::initializer_list<QWidget*>{addButton_, deleteButton_, namePicker_, basicPicker_})
        w->setEnabled(CanEdit() && rowsShown);
    addButton_->setEnabled(CanEdit() && read);
    templateButton_->setVisible(empty && CanEdit());
    if (weekTableButton_) {
        weekTableButton_->setVisible(empty && CanEdit());
        weekTableButton_->setEnabled(HasOpener());
    }
    if (staffList_)
        staffList_->setEnabled(CanEdit() && read);
    if (printAction_) {
        printAction_->setEnabled(HasOpener() && read);
        mailAction_->setEnabled(mailAllowed_ && HasOpener() && read);
        weekAction_->setEnabled(CanEdit() && HasOpener());
        basicAction_->setEnabled(CanEdit());
    }
    // The narrow layouts' two buttons follow the add button (the rights).
    if (editorButton_) {
        editorButton_->setEnabled(CanEdit() && HasOpener());
        basicButton_->setEnabled(CanEdit());
    }
    // A day without rows, or a screen without rights, has no duty to show.
    if (rowDuty_)
        rowDuty_->button()->setEnabled(!empty && CanEdit() && rowsShown);
    if (rowDuty_ && (empty || !CanEdit() || !rowsShown))
        rowDuty_->Show(false);
}

void DailyShiftSchedule::ShowCaptions()
{
    const DayCaption c = DayCaptionFor(day_);
    dateCaption_->setText(c.date);
    weekdayCaption_->setText(c.weekday);
    // The red of a Sunday or a holiday goes in the captions' palette: a
    // style sheet, set on each change of colour, would have their styles
    // worked out anew every time, the dearest part of a step's captions.
    if (c.red == redCaptions_)
        return;
    redCaptions_ = c.red;
    for (QLabel* caption : {dateCaption_, weekdayCaption_}) {
        if (!c.red) {
            caption->setPalette(QPalette());
            continue;
        }
        QPalette red = caption->palette();
        red.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
        caption->setPalette(red);
    }
}

void DailyShiftSchedule::LeaveDay(const QDate& next)
{
    // The day that is left is swept (only with rights), unless it was read
    // with nothing to sweep and nobody has written since. Whether anybody
    // wrote is told by the next day's read, which takes the file's mark as
    // it reads: the sweep touches the day left only, never the rows the
    // next day shows, so it may come after that read and then costs no look
    // of its own when there is nothing to do. A step while the day is still
    // waited for leaves the day shown before the wait.
    std::optional<DayLeft> left;
    if (waiting_ && sweepAfterWait_)
        left = sweepAfterWait_;
    else if (model()->rowCount() > 0)
        left = DayLeft{RowQuery(), waiting_ ? lookBeforeWait_ : sweepLook_};
    sweepAfterWait_.reset();
    day_ = next;
    {
        const QSignalBlocker block(picker_);
        picker_->setDate(day_);
    }
    ShowCaptions();
    Reload();
    // The sweep comes once the day stepped to is read.
    if (waiting_) {
        sweepAfterWait_ = left;
        return;
    }
    SweepDayLeft(left);
}

void DailyShiftSchedule::SweepDayLeft(const std::optional<DayLeft>& left)
{
    // A step whose read failed asks the workplace nothing more: the sweep
    // of the day left waits for its next visit (or the screen's closing).
    if (left && DayRead() && !SweepKnownNeedless(left->query, left->look, sweepLook_.mark))
        PurgeBlankRows(left->query);
}

void DailyShiftSchedule::ShowPreviousDay() { LeaveDay(day_.addDays(-1)); }
void DailyShiftSchedule::ShowNextDay() { LeaveDay(day_.addDays(1)); }

void DailyShiftSchedule::ShowDay(const QDate& day)
{
    if (day.isValid() && day != day_)
        LeaveDay(day);
}

void DailyShiftSchedule::AddDayShift()
{
    if (!CanEdit() || !DayRead())
        return;
    addWaiting_ = false;
    if (perDutyMode_ && duty_.IsAllDuties()) {
        // A shift needs a duty first. When one is chosen the add waits for
        // the activation that follows, which shows the day in that duty.
        if (RunDutyChooser()) {
            addWaiting_ = true;
            ActivateScreen();
        } else {
            ActivateScreen();  // the chooser may have gone back to all duties
        }
        return;
    }
    if (AddRow()) {
        // The new row's pickers: the name first, the basic shifts below it.
        pickers_->ShowForNewRow();
        UpdateCommandStates();
    }
}

void DailyShiftSchedule::DeleteDayShift()
{
    ConfirmAndDeleteCurrentRow();
}

CellEditOutcome DailyShiftSchedule::EditName(int row, const QString& text)
{
    // A name typed into the grid goes through the same lookup as the picker.
    const ShiftRow& current = model()->Row(row);
    if (current.name && *current.name == text && !text.isEmpty()) {
        // The name as it stands (a retired or renamed employee's too) keeps
        // its employee: only a changed name is looked up.
        return ApplyShiftCellEdit(db(), current.id, ShiftCellColumn::Name, text, Hours(), rules(),
                                  current.employeeId);
    }
    const std::optional<StaffName> match = StaffForName(staff_, text);
    return ApplyShiftCellEdit(db(), model()->Row(row).id, ShiftCellColumn::Name,
                              match ? match->name : QString(), Hours(), rules(),
                              match ? match->employeeId : 0);
}

void DailyShiftSchedule::AssignEmployeeByName(const QString& text)
{
    if (waiting_)
        return;
    AssignMatchedEmployee(staff_, namePicker_, text);
}

void DailyShiftSchedule::AssignUnscheduledStaff(const QString& name)
{
    AssignListedStaff(staffList_, name, [this](const QString& n) { AssignEmployeeByName(n); });
}

void DailyShiftSchedule::ApplyBasicShiftToCurrent(const QString& basicShiftName)
{
    if (!waiting_)
        ApplyBasicShiftToCurrentRow(basicShiftName);
    basicPicker_->setCurrentIndex(-1);
    basicPicker_->hide();
    grid()->setFocus();
}

void DailyShiftSchedule::CopyWeekdayShifts()
{
    if (!CanEdit() || !DayRead() || model()->rowCount() > 0)
        return;
    // The template of the duty the rows are shown in (the chooser may have
    // changed it since the screen opened).
    const TemplateCopyResult r =
        CopyWeekdayTemplateToDay(db(), day_, duty_.IsAllDuties() ? std::nullopt : std::optional(duty_.DutyId));
    if (!r) {
        Caution(this, u"曜日別シフトをコピーできませんでした。\n"_s + ShownFailure(r.error, u"曜日別シフトのコピー"_s));
        return;
    }
    if (r->dayRows > 0) {
        // Written meanwhile by another screen or program: shown, not doubled.
        Inform(this, u"この日には既にシフトが登録されています（ほかの画面またはプログラムで登録されました）。"
                     u"曜日別シフトは追加していません。"_s);
        Reload();
        return;
    }
    if (r->templates == 0) {
        if (Narrow()) {
            // The narrow layouts have no weekday table: they offer the
            // weekday's template editor itself. Nothing is copied.
            if (AskYesNo(this, u" 曜日別シフトを作成しまか？"_s, u"Question"_s))
                OpenWeekdayShiftEditor();
        } else if (AskYesNo(this, u" 曜日別シフトが登録されていません。曜日別シフトを登録しますか？"_s,
                            u"Question"_s)) {
            OpenWeekdayShiftTable();
        }
        return;
    }
    Reload();
}

void DailyShiftSchedule::RefillBasicShiftPicker() { FillBasicShiftPicker(basicPicker_); }

void DailyShiftSchedule::OpenBasicShiftEditor()
{
    if (!CanEdit())
        return;
    BasicShiftEditor editor(db(), settings(), EditRights::Full(), this);
    editor.exec();
    ActivateScreen();
}

void DailyShiftSchedule::HandOffShiftPrint()
{
    if (!HasOpener())
        return;
    if (model()->rowCount() == 0
        && !AskYesNo(this, u"該当するシフトはありません。印刷をしますか？"_s, u"Question"_s))
        return;
    OpenHandOff(u"DialogPrintS1"_s, ShiftListPrintRequest{day_, day_, {}, {}});
    ActivateScreen();
}

void DailyShiftSchedule::HandOffShiftMail()
{
    if (!HasOpener() || !mailAllowed_)
        return;
    if (model()->rowCount() == 0
        && !AskYesNo(this, u"該当するシフトはありません。メール送信を行ないますか？"_s, u"Question"_s))
        return;
    if (session_ ? session_->UseOutlookMail : settings().useOutlookMail)
        OpenHandOff(u"DialogPrintS5"_s, ShiftListPrintRequest{day_, day_, false, true});
    else
        OpenHandOff(u"frmMailAll"_s, ShiftMailRequest{day_, day_, true, true});
    // The schedule closes once the mail has gone.
    reject();
}

void DailyShiftSchedule::OpenWeekdayShiftTable()
{
    // No rights check here: the table guards its own writes, and a screen
    // without rights may still look at the weekday shifts.
    if (!HasOpener())
        return;
    // The weekday screens share the hour scroll: they open where this one is.
    StoreScrollPosition().Ignore();  // a lost position only changes where they start
    // The table opens on the shown day's weekday (a holiday counts as its weekday).
    OpenHandOff(u"frmCalendarD2"_s,
                WeekdayTableRequest{WeekdayTableColumn(day_, session_ ? session_->WeekStartsMonday : settings().weekStartsMonday)});
    ActivateScreen();
}

void DailyShiftSchedule::OpenWeekdayShiftEditor()
{
    if (!HasOpener() || !CanEdit() || !Narrow())
        return;
    StoreScrollPosition().Ignore();  // a lost position only changes where the editor starts
    // The editor of the same width and axis, on the shown day's weekday (a
    // holiday counts as its weekday); 1 = Monday ... 7 = Sunday.
    const QString form = profile().axis.kind == AxisKind::FixedDay ? u"frmShiftD2z"_s : u"frmShiftD2x"_s;
    OpenHandOff(form, WeekdayTemplateRequest{day_.dayOfWeek()});
    ActivateScreen();
}

void DailyShiftSchedule::AxisScrolled()
{
    // The floating name picker stood over a bar that has moved.
    namePicker_->hidePopup();
}

QStringList DailyShiftSchedule::UnscheduledStaffNames() const
{
    return staffList_ ? ListTexts(staffList_) : QStringList();
}
QStringList DailyShiftSchedule::ScheduleLines() const
{
    return scheduleList_ ? ListTexts(scheduleList_) : QStringList();
}
QStringList DailyShiftSchedule::ReservationLines() const
{
    return reservationList_ ? ListTexts(reservationList_) : QStringList();
}

}  // namespace divez
