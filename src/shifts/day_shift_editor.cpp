#include "shifts/day_shift_editor.h"

#include "data/holidays.h"
#include "workplace/settings.h"
#include "ui/messages.h"
#include "shifts/day_form_controls.h"
#include "shifts/floating_row_pickers.h"
#include "ui/elided_text.h"
#include "ui/employee_name_box.h"
#include "chart/shift_chart.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const LayoutProfile& Profile() { return *ProfileFor(u"frmCalenSplashX"); }

// The grid shows the name, the two times and the hours; the keys, the date
// and the allowance columns stay hidden.
QList<ShiftColumn> Columns()
{
    QList<ShiftColumn> cols = StoredShiftColumns();
    for (ShiftColumn& c : cols) {
        switch (c.field) {
        case ShiftField::Name: c.widthTwips = 1550; break;
        case ShiftField::Start:
        case ShiftField::End:
        case ShiftField::Break:
        case ShiftField::Worked:
        case ShiftField::Overtime: c.widthTwips = 820; break;
        default: c.widthTwips = 0; break;
        }
    }
    return cols;
}

// Enter in the date picker moves on to the add button (which does nothing
// while it is disabled).
class EnterToFocus : public QObject {
public:
    EnterToFocus(QObject* parent, QWidget* target) : QObject(parent), target_(target) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (target_->isEnabled())
                    target_->setFocus();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* target_;
};

QString ColourCss(const QColor& c) { return c.name(QColor::HexRgb); }

const QColor kWindowBack = ColourFromBgr(0xF2E6E6);
const QString kTooManyRows =
    u"このフォームでは２０件以上のシフトは表示できません。シフト表（日別）を実行してください。"_s;

}  // namespace

// ---- Pure helpers -----------------------------------------------------------

DayViewCaption DayViewCaptionFor(const QDate& day, const QString& holidaySeparator)
{
    static const char16_t* const kSuffix[] = {u" (月）", u" (火）", u" (水）", u" (木）",
                                              u" (金）", u" (土）", u" (日）"};
    DayViewCaption c;
    if (!day.isValid())
        return c;
    c.text = QString::number(day.month()) + u" / "_s + QString::number(day.day())
             + QString::fromUtf16(kSuffix[day.dayOfWeek() - 1]);
    c.red = day.dayOfWeek() == Qt::Sunday;
    if (const QString holiday = HolidayNameWithSubstitute(day); !holiday.isEmpty()) {
        c.text += holidaySeparator + holiday;
        c.red = true;
    }
    return c;
}

QString DayViewDutyCaption(const DutyScope& duty) { return DutyCaptionText(duty); }

int ScrollForClickedBar(int bar, int value)
{
    if (bar - value >= 7)
        value = bar - 6;
    if (bar < value)
        value = bar <= 6 ? 0 : bar - 6;
    return value;
}

int ScrollForGridRow(int row, int value)
{
    if (row - value >= 7)
        value = row - 6;
    if (row < value)
        value = row >= 7 ? row - 6 : value - 1;
    return value;
}

// ---- The window ----------------------------------------------------------------

DayShiftEditor::DayShiftEditor(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                               const QDate& date, QWidget* parent)
    : ShiftScreenBase(db, Profile(), std::move(settings), rights, Columns(), parent)
    , day_(date.isValid() ? date : QDate::currentDate())
    , duty_(this->settings().duty)
{
    BuildForm();
    RefillBasicShiftPicker();
    Activate();
}

void DayShiftEditor::BuildForm()
{
    // A small fixed tool window without a title, in its pale blue-grey.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // An empty title would be replaced by the program's name in the title
    // bar; a single blank leaves the bar empty.
    setWindowTitle(QStringLiteral(" "));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    pal.setColor(QPalette::Button, kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);

    // The base lays out a grid beside a chart; this window places its
    // controls where its users know them, on one fixed-size form.
    form_ = new QWidget(this);
    form_->setObjectName(u"frmCalenSplashXForm"_s);
    form_->setFixedSize(TwipsToPx(7380), TwipsToPx(6540));
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    layout()->addWidget(form_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* strip = new QWidget(form_);
    strip->setObjectName(u"Picture7"_s);
    PlaceTwips(strip, 0, 0, 7455, 375);
    QPalette stripPal = strip->palette();
    stripPal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    strip->setPalette(stripPal);
    strip->setAutoFillBackground(true);
    auto* duty = new Clickable<QLabel>(u"勤務担当"_s, strip);
    duty->setObjectName(u"lblTantou"_s);
    duty->setStyleSheet(u"color: #000080;"_s);
    PlaceTwips(duty, 240, 120, 4215, 255);
    duty->onClick = [this] { ChooseDutyScope(); };
    dutyCaption_ = duty;

    picker_ = NewDayPicker(day_, form_);
    PlaceTwips(picker_, 240, 480, 2535, 315);
    auto* previous = FormButton(form_, "Command2", u"<"_s, u"前日に移動"_s);
    PlaceTwips(previous, 2880, 480, 255, 315);
    auto* next = FormButton(form_, "Command3", u">"_s, u"翌日に移動"_s);
    PlaceTwips(next, 3120, 480, 255, 315);
    addButton_ = FormButton(form_, "Command8", u"シフトの追加(&E)"_s);
    PlaceTwips(addButton_, 3600, 480, 1455, 375);
    addButton_->setEnabled(CanEdit());
    modeButton_ = FormButton(form_, "cmdMasterCancel", u"編集(&U)"_s);
    PlaceTwips(modeButton_, 5040, 480, 1095, 375);
    deleteButton_ = FormButton(form_, "Command1", u"削除(&K)"_s);
    PlaceTwips(deleteButton_, 6120, 480, 1095, 375);
    deleteButton_->hide();
    picker_->installEventFilter(new EnterToFocus(picker_, addButton_));

    dateCaption_ = new QLabel(form_);
    dateCaption_->setObjectName(u"Label3"_s);
    QFont bold = dateCaption_->font();
    bold.setBold(true);
    dateCaption_->setFont(bold);
    PlaceTwips(dateCaption_, 240, 960, 3975, 255);

    staffList_ = new QListWidget(form_);
    staffList_->setObjectName(u"lstStaff"_s);
    staffList_->setToolTip(u"休日予定者リスト"_s);
    PlaceTwips(staffList_, 5000, 960, 2175, 210);
    // One line of names: long names are cut, so no sideways scroll bar takes it.
    KeepNamesOnOneLine(staffList_);
    staffList_->hide();

    // The chart: the base's chart widget, moved onto the form. Its own
    // vertical scroll bar picks the first bar row shown.
    ShiftChart* c = chart();
    c->setParent(form_);
    c->setObjectName(u"Picture1"_s);
    const QRect area = profile().chartRect;
    PlaceTwips(c, area.left(), area.top(), area.width(), area.height());
    c->show();
    rowScroll_ = new QScrollBar(Qt::Vertical, form_);
    rowScroll_->setObjectName(u"VScroll2"_s);
    rowScroll_->setRange(profile().rowScroll.minimum, profile().rowScroll.maximum);
    rowScroll_->setSingleStep(1);
    rowScroll_->setPageStep(1);
    PlaceTwips(rowScroll_, area.left() + 6600, area.top() + 360, 375, 3855);

    auto* frame = new Clickable<QFrame>(form_);
    frame->setObjectName(u"Frame1"_s);
    frame->setAutoFillBackground(true);
    PlaceTwips(frame, 360, 4320, 6375, 1080);
    frame->onClick = [this] { LeaveEditMode(); };
    frame->hide();
    editFrame_ = frame;

    QTableView* g = grid();
    g->setParent(editFrame_);
    g->setMinimumSize(0, 0);
    g->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PlaceTwips(g, 0, 0, 6285, 735);
    g->show();

    EmployeeNameBox* nameBox = NewStaffNamePicker(editFrame_, &staff_);
    namePicker_ = nameBox;
    nameTyping_ = new NamePickerTyping(this, nameBox, [this](const QString& text) { AssignEmployeeByName(text); });
    namePicker_->setToolTip(u"従業員氏名"_s);
    PlaceTwips(namePicker_, 315, 380, 1530, 315);
    namePicker_->hide();
    basicPicker_ = new QComboBox(editFrame_);
    basicPicker_->setObjectName(u"Combo2"_s);
    PlaceTwips(basicPicker_, 1880, 720, 1695, 300);
    basicPicker_->hide();
    auto* closeGrid = new Clickable<QLabel>(u"Cosed Grid"_s, editFrame_);
    closeGrid->setObjectName(u"Label5"_s);
    closeGrid->setStyleSheet(u"color: #808080;"_s);
    PlaceTwips(closeGrid, 5400, 840, 855, 255);
    // The fonts here draw the caption wider than its first box: the label
    // grows to the left and keeps its right edge.
    if (const int needed = closeGrid->sizeHint().width(); needed > closeGrid->width()) {
        const int right = closeGrid->geometry().right();
        closeGrid->setGeometry(right - needed + 1, closeGrid->y(), needed, closeGrid->height());
    }
    closeGrid->onClick = [this] { LeaveEditMode(); };

    scheduleList_ = new QListWidget(form_);
    scheduleList_->setObjectName(u"List2"_s);
    PlaceTwips(scheduleList_, 240, 5400, 6930, 390);
    const int listBgr = SettingsStore().Read(keys::Calender2Color);
    scheduleList_->setStyleSheet(u"QListWidget { background-color: "_s + ColourCss(ColourFromBgr(listBgr)) + u"; }"_s);

    closeButton_ = FormButton(form_, "cmdClose", u"Close"_s);
    PlaceTwips(closeButton_, 3000, 6000, 1455, 375);
    QPalette closePal = closeButton_->palette();
    closePal.setColor(QPalette::Button, QApplication::palette().color(QPalette::Base));
    closeButton_->setPalette(closePal);

    // The base lets the grid's scrolling and a click on a row pick the
    // chart's rows; here the chart keeps its own row scroll and a click
    // opens the row for editing.
    disconnect(g->verticalScrollBar(), nullptr, c, nullptr);
    disconnect(c, &ShiftChart::rowClicked, this, nullptr);
    connect(c, &ShiftChart::rowClicked, this, [this](int row, double) { EditRowOfBar(row); });
    connect(rowScroll_, &QScrollBar::valueChanged, c, &ShiftChart::setFirstRow);
    connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this, &DayShiftEditor::OnGridScroll);
    connect(g, &QTableView::clicked, this, &DayShiftEditor::ShowCellPicker);

    connect(previous, &QPushButton::clicked, this, &DayShiftEditor::ShowPreviousEditorDay);
    connect(next, &QPushButton::clicked, this, &DayShiftEditor::ShowNextEditorDay);
    connect(picker_, &QDateEdit::userDateChanged, this, &DayShiftEditor::ShowPickedEditorDay);
    connect(addButton_, &QPushButton::clicked, this, &DayShiftEditor::AddDayShift);
    connect(modeButton_, &QPushButton::clicked, this, &DayShiftEditor::ToggleEditMode);
    connect(deleteButton_, &QPushButton::clicked, this, &DayShiftEditor::DeleteDayShift);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(staffList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { AssignUnscheduledStaff(item->text()); });

    // The picker lists the names the typing fits; a choice, Enter or leaving
    // it assigns what was typed (so merely showing a row's name never
    // changes the row).
    connect(namePicker_, &QComboBox::activated, this, [this] { namePicker_->hide(); });
    connect(namePicker_->lineEdit(), &QLineEdit::returnPressed, this, [this] { namePicker_->hide(); });
    connect(basicPicker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            ApplyBasicShiftToCurrent(basicPicker_->itemText(index));
    });
}

// ---- Rows ----------------------------------------------------------------------

ShiftRowQuery DayShiftEditor::RowQuery() const
{
    ShiftRowQuery q;
    q.date = day_;
    if (!duty_.IsAllDuties())
        q.dutyId = duty_.DutyId;
    q.order = ShiftRowQuery::Order::TimesThenEmployee;
    return q;
}

ShiftRow DayShiftEditor::NewRow() const
{
    ShiftRow row;
    row.date = day_;
    row.dutyId = duty_.DutyId;  // 0 when every duty is shown
    row.employeeId = 0;
    row.name.reset();
    return row;
}

HourOptions DayShiftEditor::Hours() const
{
    // A start shown as "e01:30" and edited in place is refused: the time is
    // typed plain and the editor marks it again where it belongs.
    HourOptions options = ShiftScreenBase::Hours();
    options.refuseTypedMarker = true;
    return options;
}

CellEditOutcome DayShiftEditor::EditName(int row, const QString& text)
{
    // A name typed into the grid goes through the same lookup as the picker.
    const std::optional<StaffName> match = StaffForName(staff_, text);
    return ApplyShiftCellEdit(db(), model()->Row(row).id, ShiftCellColumn::Name, match ? match->name : QString(),
                              Hours(), rules(), match ? match->employeeId : 0);
}

void DayShiftEditor::RowsLoaded()
{
    // The ledger may have changed while a dialog was open: read it afresh.
    staff_ = LoadStaffForChart();
    staffList_->clear();
    staffList_->addItems(UnscheduledStaff(staff_, model()->Rows()));
}

void DayShiftEditor::MakeCurrent(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex cur = grid()->currentIndex();
    const int column = cur.isValid() ? cur.column() : model()->ColumnOf(ShiftField::Start);
    const bool wasMoving = movingRows_;
    movingRows_ = true;
    grid()->setCurrentIndex(model()->index(row, column));
    grid()->scrollTo(model()->index(row, column), QAbstractItemView::PositionAtTop);
    movingRows_ = wasMoving;
}

// ---- Loading and drawing ---------------------------------------------------------

void DayShiftEditor::Activate()
{
    staffList_->hide();
    if (!CanEdit()) {
        modeButton_->setEnabled(false);
        deleteButton_->setEnabled(false);
    }
    LoadEditorShifts();
    if (model()->rowCount() > 0)
        highlightRow_ = 0;
    DrawShiftBars();
    dutyCaption_->setText(DayViewDutyCaption(duty_));
    dutyCaption_->setVisible(settings().perDutyMode);
    if (pendingAdd_)
        AddDayShift();
}

void DayShiftEditor::LoadEditorShifts()
{
    namePicker_->hide();
    {
        const bool wasMoving = movingRows_;
        movingRows_ = true;
        Reload();
        movingRows_ = wasMoving;
    }
    if (model()->rowCount() > 0)
        MakeCurrent(0);

    const QStringList lines = DayScheduleLines(db(), day_);
    scheduleList_->clear();
    scheduleList_->addItems(lines);
    scheduleList_->setVisible(!lines.isEmpty());

    const DayViewCaption caption = DayViewCaptionFor(day_, u"  "_s);
    dateCaption_->setText(caption.text);
    dateCaption_->setStyleSheet(caption.red ? u"color: #c00000;"_s : QString());
}

void DayShiftEditor::DrawShiftBars()
{
    const int n = model()->rowCount();
    if (n == 0) {
        SetEditFrameShown(false);
        chart()->setCurrentRow(-1);
        return;
    }
    if (n > profile().rows.slotCount) {
        MakeCurrent(0);
        chart()->setCurrentRow(-1);
        Inform(this, kTooManyRows, u"Information"_s);
        return;
    }
    if (highlightRow_ >= 0 && highlightRow_ < n) {
        MakeCurrent(highlightRow_);
        chart()->setCurrentRow(highlightRow_);
    } else {
        chart()->setCurrentRow(-1);  // a day shorter than the last one marks no bar
    }
    chart()->update();
}

void DayShiftEditor::SetEditFrameShown(bool shown)
{
    editMode_ = shown;
    editFrame_->setVisible(shown);
    staffList_->setVisible(shown);
    deleteButton_->setVisible(shown);
    modeButton_->setText(shown ? u"更新(&U)"_s : u"編集(&U)"_s);
    if (!shown) {
        basicPicker_->hide();
        namePicker_->hide();
    }
}

int DayShiftEditor::ChartScroll() const { return rowScroll_->value(); }

void DayShiftEditor::SetChartScroll(int value)
{
    rowScroll_->setValue(qBound(rowScroll_->minimum(), value, rowScroll_->maximum()));
}

void DayShiftEditor::SetHighlightName(const QString& name) { chart()->setHighlightName(name); }

void DayShiftEditor::SetDutyChooser(DayDutyChooser chooser) { chooseDuty_ = std::move(chooser); }

// ---- Modes ---------------------------------------------------------------------

void DayShiftEditor::ToggleEditMode()
{
    if (!CanEdit() || model()->rowCount() == 0)
        return;
    if (!editMode_) {
        SetEditFrameShown(true);
        grid()->setFocus();
        return;
    }
    // "更新": every edit is already stored; read the day again and stay on
    // the row at the same place.
    basicPicker_->hide();
    namePicker_->hide();
    highlightRow_ = qMax(0, CurrentRow());
    LoadEditorShifts();
    DrawShiftBars();
}

void DayShiftEditor::LeaveEditMode()
{
    editFrame_->hide();
    staffList_->hide();
    modeButton_->setText(u"編集(&U)"_s);
    basicPicker_->hide();
    namePicker_->hide();
    editMode_ = false;
    if (model()->rowCount() > 0)
        highlightRow_ = qMax(0, CurrentRow());
    PurgeZeroTimeRows();
    deleteButton_->hide();
    DrawShiftBars();
}

void DayShiftEditor::EditRowOfBar(int bar)
{
    if (!CanEdit() || bar < 0 || bar >= qMin(model()->rowCount(), profile().rows.slotCount))
        return;
    const int before = ChartScroll();
    SetEditFrameShown(true);
    highlightRow_ = bar;
    MakeCurrent(bar);
    chart()->setCurrentRow(bar);
    namePicker_->hide();
    grid()->setFocus();
    SetChartScroll(ScrollForClickedBar(bar, before));
}

void DayShiftEditor::OnGridScroll(int firstVisibleRow)
{
    // Only the user's scrolling of the one-row grid counts, not the window's
    // own moves of the current row.
    if (movingRows_ || firstVisibleRow < 0 || firstVisibleRow >= model()->rowCount())
        return;
    MakeCurrent(firstVisibleRow);
    SetChartScroll(ScrollForGridRow(firstVisibleRow, ChartScroll()));
}

// ---- Days ----------------------------------------------------------------------

void DayShiftEditor::ShowDayStepped(int days)
{
    if (CurrentRow() >= 0)
        SetCurrentCell(CurrentRow(), ShiftField::Start);
    PurgeZeroTimeRows();
    day_ = day_.addDays(days);
    {
        const QSignalBlocker block(picker_);
        picker_->setDate(day_);
    }
    SetEditFrameShown(false);
    LoadEditorShifts();
    DrawShiftBars();
    SetChartScroll(0);
}

void DayShiftEditor::ShowPreviousEditorDay() { ShowDayStepped(-1); }
void DayShiftEditor::ShowNextEditorDay() { ShowDayStepped(1); }

void DayShiftEditor::ShowPickedEditorDay(const QDate& d)
{
    if (!d.isValid() || d == day_)
        return;
    if (CurrentRow() >= 0)
        SetCurrentCell(CurrentRow(), ShiftField::Start);
    day_ = d;
    LoadEditorShifts();
    DrawShiftBars();
}

void DayShiftEditor::PurgeZeroTimeRows()
{
    if (!CanEdit() || model()->rowCount() == 0)
        return;
    const ZeroSweep sweep = SweepZeroTimeRows(db(), model()->Rows());
    if (!sweep.result)
        return;  // the rows stay as they are
    for (qint64 id : sweep.deleted) {
        if (const int row = model()->RowOfId(id); row >= 0)
            model()->RemoveRowAt(row);
    }
    for (qint64 id : sweep.changed)
        RefreshRow(model()->RowOfId(id));
}

// ---- Editing rows --------------------------------------------------------------

void DayShiftEditor::AddDayShift()
{
    pendingAdd_ = false;
    if (!CanEdit())
        return;
    if (settings().perDutyMode && duty_.IsAllDuties()) {
        // A new shift needs a duty: ask for one, then add in that duty's day.
        if (!chooseDuty_)
            return;
        duty_ = chooseDuty_(this, std::nullopt);
        pendingAdd_ = !duty_.IsAllDuties();
        Activate();
        return;
    }
    const std::optional<int> added = AddRow();
    if (!added)
        return;
    SetEditFrameShown(true);
    highlightRow_ = *added;
    DrawShiftBars();
    basicPicker_->setCurrentIndex(-1);
    basicPicker_->show();
    nameTyping_->ShowName(QString());
    namePicker_->show();
    deleteButton_->show();
    // What is typed next is the new row's name, as on the daily schedule,
    // not a change of the date in the box that had the focus.
    namePicker_->setFocus();
}

void DayShiftEditor::DeleteDayShift()
{
    const std::optional<int> deleted = ConfirmAndDeleteCurrentRow();
    if (!deleted)
        return;
    const int row = *deleted;
    const int n = model()->rowCount();
    if (n > 0) {
        highlightRow_ = qMin(row, n - 1);  // the next row, or the last one
        MakeCurrent(highlightRow_);
    }
    DrawShiftBars();
}

void DayShiftEditor::AssignEmployeeByName(const QString& text)
{
    AssignMatchedEmployee(staff_, namePicker_, text);
}

void DayShiftEditor::AssignUnscheduledStaff(const QString& name)
{
    if (!editMode_)
        return;
    AssignListedStaff(staffList_, name, [this](const QString& n) { AssignEmployeeByName(n); });
}

void DayShiftEditor::ApplyBasicShiftToCurrent(const QString& name)
{
    ApplyBasicShiftToCurrentRow(name);  // this window has no time spinner to follow
    basicPicker_->setCurrentIndex(-1);
    basicPicker_->hide();
    grid()->setFocus();
}

void DayShiftEditor::ChooseDutyScope()
{
    if (!settings().perDutyMode || !chooseDuty_)
        return;
    duty_ = chooseDuty_(this, duty_.DutyId);
    Activate();
}

void DayShiftEditor::ShowCellPicker(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const ShiftField field = model()->FieldAt(index.column());
    if (field == ShiftField::Name && CanEdit()) {
        nameTyping_->ShowName(model()->data(index, Qt::DisplayRole).toString());
        namePicker_->show();
        namePicker_->setFocus();
    } else {
        namePicker_->hide();
    }
    if ((field == ShiftField::Start || field == ShiftField::End) && CanEdit()) {
        basicPicker_->setCurrentIndex(-1);
        basicPicker_->show();
    } else {
        basicPicker_->hide();
    }
}

void DayShiftEditor::RefillBasicShiftPicker() { FillBasicShiftPicker(basicPicker_); }

// ---- What the window shows -------------------------------------------------------

QStringList DayShiftEditor::UnscheduledStaffNames() const { return ListTexts(staffList_); }
QStringList DayShiftEditor::ScheduleLines() const { return ListTexts(scheduleList_); }

QString DayShiftEditor::DateCaption() const { return dateCaption_->text(); }
bool DayShiftEditor::DateCaptionRed() const { return !dateCaption_->styleSheet().isEmpty(); }
QString DayShiftEditor::DutyCaption() const { return dutyCaption_->text(); }

}  // namespace divez
