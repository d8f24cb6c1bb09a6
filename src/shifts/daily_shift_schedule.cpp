#include "shifts/daily_shift_schedule.h"

#include "shell/messages.h"
#include "shifts/basic_shift_editor.h"
#include "shifts/shift_chart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const LayoutProfile& Profile() { return *ProfileFor(u"frmShiftB3x"); }

QList<ShiftColumn> Columns()
{
    QList<ShiftColumn> cols = StoredShiftColumns();
    for (ShiftColumn& c : cols) {
        switch (c.field) {
        case ShiftField::Name: c.widthTwips = 1600; break;
        case ShiftField::Start:
        case ShiftField::End: c.widthTwips = 860; break;
        case ShiftField::Break:
        case ShiftField::Worked:
        case ShiftField::Overtime: c.widthTwips = 520; break;
        case ShiftField::Early:
        case ShiftField::Night:
        case ShiftField::Special: c.widthTwips = 820; break;
        default: break;
        }
    }
    return cols;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

const QString kBasicShiftPlaceholder = u"基本シフト"_s;

}  // namespace

QString DailyShiftSchedule::DutyCaption(const DutyScope& duty)
{
    if (duty.IsAllDuties())
        return u"≪　すべての勤務担当　≫　"_s;
    return u"≪　"_s + duty.DutyName + u"　≫"_s;
}

DailyShiftSchedule::DailyShiftSchedule(const QSqlDatabase& db, ShiftScreenSettings settings,
                                       EditRights rights, QWidget* parent, const QDate& day)
    : ShiftScreenBase(db, Profile(), std::move(settings), rights, Columns(), parent), day_(day)
{
    setWindowTitle(u"シフト勤務予定表"_s);
    BuildControls();
    ShowCaptions();
    resize(17800 / 15, 11200 / 15);
    Reload();
    RefillBasicShiftPicker();
}

void DailyShiftSchedule::BuildControls()
{
    auto* menus = new QMenuBar(this);
    printAction_ = menus->addAction(u"　　印刷(&P)　　　"_s, this, &DailyShiftSchedule::HandOffShiftPrint);
    printAction_->setObjectName(u"mnuPrint"_s);
    mailAction_ = menus->addAction(u"　　メール送信(&M)　　"_s, this, &DailyShiftSchedule::HandOffShiftMail);
    mailAction_->setObjectName(u"mnuMail"_s);
    weekAction_ = menus->addAction(u"　　曜日別シフト(&W)　　"_s, this, &DailyShiftSchedule::OpenWeekdayShiftTable);
    weekAction_->setObjectName(u"mnuWeek"_s);
    basicAction_ = menus->addAction(u"　　基本シフト(&S)　　"_s, this, &DailyShiftSchedule::OpenBasicShiftEditor);
    basicAction_->setObjectName(u"mnuShift"_s);
    layout()->setMenuBar(menus);

    auto* top = new QWidget(this);
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* line1 = new QHBoxLayout;
    auto* line2 = new QHBoxLayout;
    auto* line3 = new QHBoxLayout;
    rows->addLayout(line1);
    rows->addLayout(line2);
    rows->addLayout(line3);

    auto* dateLabel = new QLabel(u"日付(&D)"_s, top);
    dateLabel->setObjectName(u"Label2"_s);
    picker_ = new QDateEdit(day_, top);
    picker_->setObjectName(u"DTPicker1"_s);
    picker_->setDisplayFormat(u"yyyy/MM/dd"_s);
    picker_->setCalendarPopup(true);
    picker_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    dateLabel->setBuddy(picker_);
    auto* previous = Button(top, "Command1", u" << (&B)"_s, u"前日に移動"_s);
    auto* next = Button(top, "Command2", u"　>> (&F)"_s, u"翌日に移動"_s);
    addButton_ = Button(top, "Command8", u"シフトの追加(&E)"_s);
    deleteButton_ = Button(top, "cmdMasterCancel", u"削除(&K)"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{dateLabel, picker_, previous, next, addButton_, deleteButton_})
        line1->addWidget(w);
    line1->addStretch(1);

    dutyCaption_ = new QLabel(DutyCaption(settings().duty), top);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    dutyCaption_->setVisible(settings().perDutyMode);
    templateButton_ = Button(top, "Command4", u"曜日別シフトを追加(&N)"_s);
    weekTableButton_ = Button(top, "Command6", u"曜日別シフト表(&W)"_s, u"一週間の勤務時間を従業員別に集計します"_s);
    line2->addWidget(dutyCaption_);
    line2->addWidget(templateButton_);
    line2->addWidget(weekTableButton_);
    line2->addStretch(1);

    dateCaption_ = new QLabel(top);
    dateCaption_->setObjectName(u"Text17"_s);
    weekdayCaption_ = new QLabel(top);
    weekdayCaption_->setObjectName(u"Text9"_s);
    namePicker_ = new QComboBox(top);
    namePicker_->setObjectName(u"dbcName"_s);
    namePicker_->setEditable(true);
    namePicker_->setInsertPolicy(QComboBox::NoInsert);
    namePicker_->setMinimumWidth(1600 / 15);
    namePicker_->setToolTip(u"氏名"_s);
    basicPicker_ = new QComboBox(top);
    basicPicker_->setObjectName(u"Combo2"_s);
    basicPicker_->setMinimumWidth(1600 / 15);
    line3->addWidget(dateCaption_);
    line3->addWidget(weekdayCaption_);
    line3->addSpacing(12);
    line3->addWidget(namePicker_);
    line3->addWidget(basicPicker_);
    line3->addStretch(1);

    staffList_ = new QListWidget(top);
    staffList_->setObjectName(u"lstStaff"_s);
    staffList_->setToolTip(u"休日予定者リスト"_s);
    staffList_->setMaximumWidth(2175 / 15);
    staffList_->setMaximumHeight(60);

    commandBar()->addWidget(top, 1);
    commandBar()->addWidget(staffList_);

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
    scheduleColumn->addWidget(scheduleLabel);
    scheduleColumn->addWidget(scheduleList_);
    reservationColumn->addWidget(reservationLabel_);
    reservationColumn->addWidget(reservationList_);
    lists->addLayout(scheduleColumn);
    lists->addLayout(reservationColumn);
    footer()->addLayout(lists);

    connect(previous, &QPushButton::clicked, this, &DailyShiftSchedule::ShowPreviousDay);
    connect(next, &QPushButton::clicked, this, &DailyShiftSchedule::ShowNextDay);
    connect(picker_, &QDateEdit::userDateChanged, this, &DailyShiftSchedule::ShowDay);
    connect(addButton_, &QPushButton::clicked, this, &DailyShiftSchedule::AddDayShift);
    connect(deleteButton_, &QPushButton::clicked, this, &DailyShiftSchedule::DeleteDayShift);
    connect(templateButton_, &QPushButton::clicked, this, &DailyShiftSchedule::CopyWeekdayShifts);
    connect(weekTableButton_, &QPushButton::clicked, this, &DailyShiftSchedule::OpenWeekdayShiftTable);
    // The picker lists what the typing fits; only a choice or Enter assigns,
    // so showing a row's name never changes the row.
    connect(namePicker_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker block(namePicker_);
        namePicker_->clear();
        for (const StaffName& s : StaffContaining(staff_, text))
            namePicker_->addItem(s.name);
        namePicker_->setEditText(text);
    });
    connect(namePicker_, &QComboBox::activated, this,
            [this](int index) { AssignEmployeeByName(namePicker_->itemText(index)); });
    connect(namePicker_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { AssignEmployeeByName(namePicker_->currentText()); });
    connect(basicPicker_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            ApplyBasicShiftToCurrent(basicPicker_->itemText(index));
    });
    connect(staffList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { AssignUnscheduledStaff(item->text()); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const QSignalBlocker block(namePicker_);
        const int row = CurrentRow();
        namePicker_->setEditText(row >= 0 ? model()->Row(row).name.value_or(QString()) : QString());
    });
}

void DailyShiftSchedule::SetFormOpener(FormOpener opener)
{
    openForm_ = std::move(opener);
    UpdateCommandStates();
}

ShiftRowQuery DailyShiftSchedule::RowQuery() const
{
    ShiftRowQuery q;
    q.date = day_;
    if (!settings().duty.IsAllDuties())
        q.dutyId = settings().duty.DutyId;
    return q;
}

ShiftRow DailyShiftSchedule::NewRow() const
{
    ShiftRow row;
    row.date = day_;
    row.dutyId = settings().duty.DutyId;  // 0 when every duty is shown
    row.employeeId = 0;
    row.name.reset();
    return row;
}

void DailyShiftSchedule::RowsLoaded()
{
    // The ledger may have changed since the last day: read the staff afresh.
    staff_ = LoadActiveStaff(db());
    QStringList active;
    for (const StaffName& s : staff_)
        active << s.name;
    if (chart())
        chart()->setActiveNames(active);

    staffList_->clear();
    staffList_->addItems(UnscheduledStaff(staff_, model()->Rows()));

    scheduleList_->clear();
    scheduleList_->addItems(DayScheduleLines(db(), day_));
    const QStringList reservations = DayReservationLines(db(), day_);
    reservationList_->clear();
    reservationList_->addItems(reservations);
    reservationLabel_->setVisible(!reservations.isEmpty());
    reservationList_->setVisible(!reservations.isEmpty());
    UpdateCommandStates();
}

void DailyShiftSchedule::UpdateCommandStates()
{
    const bool empty = model()->rowCount() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{addButton_, deleteButton_, namePicker_, basicPicker_})
        w->setEnabled(CanEdit());
    templateButton_->setVisible(empty && CanEdit());
    weekTableButton_->setVisible(empty && CanEdit());
    weekTableButton_->setEnabled(bool(openForm_));
    staffList_->setEnabled(CanEdit());
    printAction_->setEnabled(bool(openForm_));
    mailAction_->setEnabled(bool(openForm_));
    weekAction_->setEnabled(CanEdit() && openForm_);
    basicAction_->setEnabled(CanEdit());
}

void DailyShiftSchedule::ShowCaptions()
{
    const DayCaption c = DayCaptionFor(day_);
    dateCaption_->setText(c.date);
    weekdayCaption_->setText(c.weekday);
    const QString style = c.red ? u"color: #c00000;"_s : QString();
    dateCaption_->setStyleSheet(style);
    weekdayCaption_->setStyleSheet(style);
}

void DailyShiftSchedule::LeaveDay(const QDate& next)
{
    // The day that is left is swept first (only with rights).
    if (model()->rowCount() > 0)
        PurgeBlankRows();
    day_ = next;
    {
        const QSignalBlocker block(picker_);
        picker_->setDate(day_);
    }
    ShowCaptions();
    Reload();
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
    if (!CanEdit())
        return;
    if (AddRow()) {
        basicPicker_->setCurrentIndex(0);
        namePicker_->setFocus();
        UpdateCommandStates();
    }
}

void DailyShiftSchedule::DeleteDayShift()
{
    if (!CanEdit() || model()->rowCount() == 0)
        return;
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    SetCurrentCell(row, ShiftField::Start);
    const QString name = model()->Row(row).name.value_or(QString());
    const QString question = name.isEmpty() ? u"未定のシフトを削除します。よろしいですか？"_s
                                            : name + u"のシフトを削除します。よろしいですか？"_s;
    if (!AskYesNo(this, question, u"Question"_s))
        return;
    if (!DeleteRowAt(row))
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s,
               u"Information"_s);
}

CellEditOutcome DailyShiftSchedule::EditName(int row, const QString& text)
{
    // A name typed into the grid goes through the same lookup as the picker.
    const std::optional<StaffName> match = MatchStaff(staff_, text);
    return ApplyShiftCellEdit(db(), model()->Row(row).id, ShiftCellColumn::Name,
                              match ? match->name : QString(), Hours(), rules(),
                              match ? match->employeeId : 0);
}

void DailyShiftSchedule::AssignEmployeeByName(const QString& text)
{
    const int row = CurrentRow();
    if (!CanEdit() || row < 0)
        return;
    const std::optional<StaffName> match = MatchStaff(staff_, text);
    if (EditCell(row, ShiftField::Name, match ? match->name : QString())) {
        const QSignalBlocker block(namePicker_);
        namePicker_->setEditText(match ? match->name : QString());
    }
    SetCurrentCell(row, ShiftField::Name);
}

void DailyShiftSchedule::AssignUnscheduledStaff(const QString& name)
{
    if (!CanEdit() || CurrentRow() < 0)
        return;
    if (!AskYesNo(this, u"氏名を変更します。よろしいですか？"_s, u"Question"_s))
        return;
    AssignEmployeeByName(name);
    const QList<QListWidgetItem*> items = staffList_->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty())
        delete staffList_->takeItem(staffList_->row(items.first()));
}

void DailyShiftSchedule::ApplyBasicShiftToCurrent(const QString& basicShiftName)
{
    const int row = CurrentRow();
    if (CanEdit() && row >= 0) {
        const CellEditOutcome o = ApplyBasicShift(db(), model()->Row(row).id, basicShiftName, Hours(), rules());
        if (o.status == CellEditStatus::RefusedBreak)
            QApplication::beep();
        if (o.stored()) {
            RefreshRow(row);
            SyncTimeSpinner();
        }
    }
    basicPicker_->setCurrentIndex(0);
    grid()->setFocus();
}

void DailyShiftSchedule::CopyWeekdayShifts()
{
    if (!CanEdit())
        return;
    const TemplateCopyResult r = CopyWeekdayTemplateToDay(
        db(), day_, settings().duty.IsAllDuties() ? std::nullopt : std::optional(settings().duty.DutyId));
    if (r.result.ok && r.templates == 0) {
        if (AskYesNo(this, u" 曜日別シフトが登録されていません。曜日別シフトを登録しますか？"_s, u"Question"_s))
            OpenWeekdayShiftTable();
        return;
    }
    Reload();
}

void DailyShiftSchedule::RefillBasicShiftPicker()
{
    basicPicker_->clear();
    basicPicker_->addItem(kBasicShiftPlaceholder);
    basicPicker_->addItems(BasicShiftNames(db()));
    basicPicker_->setCurrentIndex(0);
}

void DailyShiftSchedule::OpenBasicShiftEditor()
{
    if (!CanEdit())
        return;
    BasicShiftEditor editor(db(), settings(), EditRights::Full(), this);
    editor.exec();
    Reload();
    RefillBasicShiftPicker();
}

void DailyShiftSchedule::HandOffShiftPrint()
{
    if (!openForm_)
        return;
    if (model()->rowCount() == 0
        && !AskYesNo(this, u"該当するシフトはありません。印刷をしますか？"_s, u"Question"_s))
        return;
    openForm_(u"DialogPrintS1"_s);
    Reload();
}

void DailyShiftSchedule::HandOffShiftMail()
{
    if (!openForm_)
        return;
    if (model()->rowCount() == 0
        && !AskYesNo(this, u"該当するシフトはありません。メール送信を行ないますか？"_s, u"Question"_s))
        return;
    openForm_(settings().useOutlookMail ? u"DialogPrintS5"_s : u"frmMailAll"_s);
    // The schedule closes once the mail has gone.
    reject();
}

void DailyShiftSchedule::OpenWeekdayShiftTable()
{
    if (!openForm_ || !CanEdit())
        return;
    openForm_(u"frmCalendarD2"_s);
    Reload();
}

QStringList DailyShiftSchedule::UnscheduledStaffNames() const
{
    QStringList names;
    for (int i = 0; i < staffList_->count(); ++i)
        names << staffList_->item(i)->text();
    return names;
}

QStringList DailyShiftSchedule::ScheduleLines() const
{
    QStringList lines;
    for (int i = 0; i < scheduleList_->count(); ++i)
        lines << scheduleList_->item(i)->text();
    return lines;
}

QStringList DailyShiftSchedule::ReservationLines() const
{
    QStringList lines;
    for (int i = 0; i < reservationList_->count(); ++i)
        lines << reservationList_->item(i)->text();
    return lines;
}

}  // namespace divez
