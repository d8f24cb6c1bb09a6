#include "shifts/weekday_template_screen.h"

#include "chart/shift_chart.h"
#include "data/stored_date.h"
#include "printing/print_job.h"
#include "printing/weekday_template_print.h"
#include "shifts/day_form_controls.h"
#include "shifts/floating_row_pickers.h"
#include "ui/elided_text.h"
#include "ui/employee_name_box.h"
#include "shifts/weekday_template_store.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QColor kSundayRed{192, 0, 0};

// The grid of the template screens: the stored columns, the medium layout's
// widths; the base-hour and narrow layouts have a narrower overtime column
// and narrower times.
QList<ShiftColumn> Columns(const LayoutProfile& profile)
{
    const bool narrow = profile.rows.slotCount < 20;
    const bool baseHourAxis = profile.axis.kind == AxisKind::BaseHour;
    return ScheduleGridColumns({ShiftField::Name, narrow ? (baseHourAxis ? 1620 : 1550) : 1600,
                                narrow ? 820 : 860, baseHourAxis ? 520 : 820});
}

}  // namespace

QString WeekdayTemplateScreen::LandscapeQuestion()
{
    return u"横書きで印刷します。よろしいですか？　縦書きの場合は「いいえ」を選択してください。"_s;
}

QString WeekdayTemplateScreen::AllWeekdaysQuestion(const QString& weekdayName)
{
    return u"すべての曜日別シフトを印刷します。よろしいですか？　"_s + weekdayName +
           u" のシフトの場合は「いいえ」を選択してください。"_s;
}

QString WeekdayTemplateScreen::NotFoundMessage() { return u"該当する曜日別シフトが見つかりません。"_s; }

WeekdayTemplateScreen::WeekdayTemplateScreen(const QSqlDatabase& db, const LayoutProfile& profile,
                                             ShiftScreenSettings settings, EditRights rights,
                                             const QDate& keyDate, QWidget* parent)
    : ShiftScreenBase(db, profile, std::move(settings), rights, Columns(profile), parent),
      keyDate_(WeekdayOfKeyDate(keyDate) ? keyDate : WeekdayKeyDate(1))
{
    duty_ = this->settings().duty;
    perDutyMode_ = this->settings().perDutyMode;
    setWindowTitle(u"曜日別シフトの登録"_s);
    BuildControls();
    resize(profile.chartRect.right() / 15 + 40, (profile.chartRect.bottom() + 900) / 15);
    ActivateScreen();
}

void WeekdayTemplateScreen::BuildControls()
{
    const LayoutProfile& p = profile();
    auto* top = new QWidget(this);
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* line1 = new QHBoxLayout;
    auto* line2 = new QHBoxLayout;
    auto* line3 = new QHBoxLayout;
    rows->addLayout(line1);
    rows->addLayout(line2);
    rows->addLayout(line3);

    auto* chooserLabel = new QLabel(u"曜日(&D)"_s, top);
    // The medium base-hour layouts name the label differently.
    chooserLabel->setObjectName(p.axis.kind == AxisKind::BaseHour && p.rows.slotCount == 20 ? u"Label6"_s
                                                                                             : u"Label2"_s);
    chooser_ = new QComboBox(top);
    chooser_->setObjectName(u"Combo2"_s);
    chooser_->setEditable(true);
    chooser_->setInsertPolicy(QComboBox::NoInsert);
    chooser_->addItems(TemplateWeekdayNames());
    chooser_->setMinimumWidth(TwipsToPx(1800));
    chooser_->installEventFilter(this);  // leaving it puts the shown weekday back
    chooserLabel->setBuddy(chooser_);
    auto* previous = FormButton(top, "Command1", u"<"_s);
    auto* next = FormButton(top, "Command2", u">"_s);
    previous->setFixedWidth(TwipsToPx(400));
    next->setFixedWidth(TwipsToPx(400));
    addButton_ = FormButton(top, "Command8", u"シフトの追加(&E)"_s);
    deleteButton_ = FormButton(top, "cmdMasterCancel", u"削除(&K)"_s);
    deleteAllButton_ = FormButton(top, "Command5", u"すべて削除(&A)"_s);
    basicButton_ = FormButton(top, "Command3", u"基本シフト(&S)"_s);
    printButton_ = FormButton(top, "Command4", u"印刷(&P)"_s);
    auto* close = FormButton(top, "cmdClose", u"Close"_s);
    // A click takes no focus: a name being typed in the picker is judged by
    // the closing (see the daily schedule's Close).
    close->setFocusPolicy(Qt::TabFocus);
    // Esc closes every layout; the narrow ones also show the button.
    close->setVisible(p.rows.slotCount < 20);
    landscapeChoice_ = new QCheckBox(u"A４横書印刷(&A)"_s, top);
    landscapeChoice_->setObjectName(u"Check1"_s);
    landscapeChoice_->hide();  // set by the print command's first question
    for (QWidget* w : std::initializer_list<QWidget*>{chooserLabel, chooser_, previous, next, addButton_,
                                                      deleteButton_, deleteAllButton_, basicButton_, printButton_,
                                                      close})
        line1->addWidget(w);
    line1->addStretch(1);
    // The narrow layouts (fifteen bar rows) have no room for the basic-shift
    // editor's button; their basic shifts come from the picker alone.
    basicButton_->setVisible(p.rows.slotCount >= 20);

    dutyCaption_ = new ElidedLabel(top);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    dutyCaption_->setCursor(Qt::PointingHandCursor);
    dutyCaption_->installEventFilter(this);
    caption_ = new QLabel(top);
    caption_->setObjectName(u"Label5"_s);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setMinimumWidth(TwipsToPx(1335));
    // The duty caption has a line of its own (with the unscheduled staff at
    // its right); the weekday caption stands on the next one, over the
    // grid's time columns, so a long duty name never runs into it.
    line2->addWidget(dutyCaption_);
    line2->addStretch(1);
    line3->addSpacing(TwipsToPx(1800));
    line3->addWidget(caption_);
    line3->addStretch(1);
    // The two pickers float over the grid at the current row, as on the
    // daily schedule, and are hidden until a click on a cell or an add
    // calls for them.
    EmployeeNameBox* nameBox = NewStaffNamePicker(this, &staff_);
    namePicker_ = nameBox;
    namePicker_->setToolTip(u"氏名"_s);
    basicPicker_ = new QComboBox(this);
    basicPicker_->setObjectName(u"Combo3"_s);
    pickers_ = new FloatingRowPickers(this, nameBox, basicPicker_,
                                      {[this](const QString& text) { AssignEmployeeByName(text); },
                                       [this](const QString& name) { ApplyBasicShiftToCurrent(name); }});

    commandBar()->addWidget(top, 1);
    if (p.Has(ProfileControl::UnscheduledStaff)) {
        // Under the buttons at the right, level with the duty caption; one
        // line high: the list shows one name at a time and scrolls.
        staffList_ = new QListWidget(top);
        staffList_->setObjectName(u"lstStaff"_s);
        staffList_->setFixedWidth(TwipsToPx(2175));
        // Long names are cut, so no sideways scroll bar ever takes the line.
        KeepNamesOnOneLine(staffList_);
        line2->addWidget(staffList_);
        connect(staffList_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { AssignUnscheduledStaff(item->text()); });
    }

    const bool canEdit = CanEdit();
    for (QWidget* w : std::initializer_list<QWidget*>{addButton_, deleteButton_, deleteAllButton_, basicButton_,
                                                      namePicker_, basicPicker_})
        w->setEnabled(canEdit);
    if (staffList_)
        staffList_->setEnabled(canEdit);

    connect(chooser_, &QComboBox::currentTextChanged, this, &WeekdayTemplateScreen::ShowWeekdayCaption);
    connect(chooser_, &QComboBox::activated, this,
            [this](int index) { ShowChosenWeekday(chooser_->itemText(index)); });
    connect(previous, &QPushButton::clicked, this, &WeekdayTemplateScreen::ShowPreviousWeekday);
    connect(next, &QPushButton::clicked, this, &WeekdayTemplateScreen::ShowNextWeekday);
    connect(addButton_, &QPushButton::clicked, this, &WeekdayTemplateScreen::AddTemplateShift);
    connect(deleteButton_, &QPushButton::clicked, this, &WeekdayTemplateScreen::DeleteTemplateShift);
    connect(deleteAllButton_, &QPushButton::clicked, this, &WeekdayTemplateScreen::DeleteAllTemplateShifts);
    connect(basicButton_, &QPushButton::clicked, this, &WeekdayTemplateScreen::OpenBasicShiftEditor);
    connect(printButton_, &QPushButton::clicked, this, &WeekdayTemplateScreen::PrintTemplates);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    WatchNamePicker(namePicker_);
    // A click on a bar's row makes its start the current cell, ready for a time.
    if (chart()) {
        connect(chart(), &ShiftChart::rowClicked, this, [this](int row, double) {
            SetCurrentCell(row, ShiftField::Start);
            grid()->setFocus();
        });
    }
    // The basic-shift picker stands by while a start or end is the current cell.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const bool timeCell = current.isValid() && (model()->FieldAt(current.column()) == ShiftField::Start ||
                                                            model()->FieldAt(current.column()) == ShiftField::End);
                basicPicker_->setVisible(timeCell && CanEdit());
                pickers_->Place();
            });
}

void WeekdayTemplateScreen::SetSession(SessionState* session)
{
    session_ = session;
    ReadSession();
    if (!session_)
        return;
    // The screen takes the main window's state, and its size when normal.
    const MainGeometry& main = session_->Geometry;
    if (main.State == WindowState::Maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (main.State == WindowState::Normal && main.Width > 0 && main.Height > 0)
        resize(TwipsToPx(main.Width), TwipsToPx(main.Height));
}

void WeekdayTemplateScreen::ReadSession()
{
    if (!session_)
        return;
    duty_ = session_->Duty;
    perDutyMode_ = session_->PerDutyMode;
}

std::optional<int> WeekdayTemplateScreen::DutyFilter() const
{
    // The rows follow the duty scope alone, whatever the per-duty mode says.
    return duty_.IsAllDuties() ? std::nullopt : std::optional(duty_.DutyId);
}

ShiftRowQuery WeekdayTemplateScreen::RowQuery() const
{
    ShiftRowQuery q;
    q.date = keyDate_;
    q.dutyId = DutyFilter();
    return q;
}

ShiftRow WeekdayTemplateScreen::NewRow() const
{
    ShiftRow row;
    row.date = keyDate_;
    row.dutyId = duty_.DutyId;  // 0 under all duties
    return row;
}

CellEditOutcome WeekdayTemplateScreen::EditName(int row, const QString& text)
{
    const ShiftRow& current = model()->Row(row);
    if (current.name && *current.name == text && !text.isEmpty()) {
        // The name as it stands (a retired employee's too) keeps its employee.
        return ApplyShiftCellEdit(db(), current.id, ShiftCellColumn::Name, text, Hours(), rules(),
                                  current.employeeId);
    }
    // Exactly one active employee or none: the row becomes undecided.
    const std::optional<StaffName> match = StaffForName(staff_, text);
    return ApplyShiftCellEdit(db(), current.id, ShiftCellColumn::Name, match ? match->name : QString(), Hours(),
                              rules(), match ? match->employeeId : 0);
}

void WeekdayTemplateScreen::RowsLoaded()
{
    // A column is never narrower than its heading, so no heading is cut
    // (the layout widths were made for a narrower font).
    QHeaderView* header = grid()->horizontalHeader();
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (grid()->isColumnHidden(c))
            continue;
        const int needed = header->fontMetrics().horizontalAdvance(model()->columns().at(c).header) + 8;
        if (grid()->columnWidth(c) < needed)
            grid()->setColumnWidth(c, needed);
    }
    if (staffList_) {
        staffList_->clear();
        staffList_->addItems(UnscheduledStaff(staff_, model()->Rows()));
    }
    // A new read of the weekday starts without a picker over the grid.
    pickers_->Hide();
    if (CurrentRow() < 0 && model()->rowCount() > 0)
        SetCurrentCell(0, ShiftField::Name);
}

QString WeekdayTemplateScreen::WeekdayCaption() const { return caption_->text(); }

bool WeekdayTemplateScreen::CaptionIsRed() const
{
    return caption_->palette().color(QPalette::WindowText) == kSundayRed;
}

QStringList WeekdayTemplateScreen::UnscheduledStaffNames() const
{
    return staffList_ ? ListTexts(staffList_) : QStringList();
}

void WeekdayTemplateScreen::ShowWeekdayCaption(const QString& text)
{
    caption_->setText(text);
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText,
                     text == u"日曜日"_s ? kSundayRed : QApplication::palette().color(QPalette::WindowText));
    caption_->setPalette(palette);
}

void WeekdayTemplateScreen::ActivateScreen()
{
    ReadSession();
    staff_ = LoadStaffForChart();
    ShowWeekdayInChooser();
    Reload();
    RestoreScrollPosition();
    RefillBasicShiftPicker();
    basicPicker_->hide();
    ShowDutyCaption();
    if (addWaiting_)
        AddTemplateShift();
}

void WeekdayTemplateScreen::RefillBasicShiftPicker()
{
    FillBasicShiftPicker(basicPicker_);
}

void WeekdayTemplateScreen::ShowDutyCaption()
{
    dutyCaption_->setText(DutyCaptionText(duty_));
    dutyCaption_->setVisible(perDutyMode_);
}

void WeekdayTemplateScreen::SweepShownRows()
{
    if (model()->rowCount() == 0)
        return;
    SetCurrentCell(CurrentRow() >= 0 ? CurrentRow() : 0, ShiftField::Start);
    // A sweep the database refuses leaves the rows as they were; the next
    // weekday still shows.
    PurgeBlankRows();
}

void WeekdayTemplateScreen::ShowWeekdayInChooser()
{
    {
        // The text is set through the index. An editable box whose text
        // names one item while its index stays on another activates the
        // named item when it loses the focus: that activation would "pick"
        // the weekday already shown and sweep the row being edited.
        const QSignalBlocker block(chooser_);
        chooser_->setCurrentIndex(WeekdayOfKeyDate(keyDate_) - 1);
    }
    ShowWeekdayCaption(chooser_->currentText());
}

void WeekdayTemplateScreen::SwitchTo(const QDate& keyDate)
{
    // Only a move to another weekday sweeps: the rows of the weekday still
    // shown are the user's work in progress, blank times and all.
    if (!WeekdayOfKeyDate(keyDate) || keyDate == keyDate_) {
        ShowWeekdayInChooser();
        return;
    }
    SweepShownRows();
    keyDate_ = keyDate;
    ShowWeekdayInChooser();
    Reload();
    if (model()->rowCount() > 0)
        SetCurrentCell(0, ShiftField::Name);
}

void WeekdayTemplateScreen::ShowChosenWeekday(const QString& name) { SwitchTo(KeyDateOfWeekdayName(name)); }
void WeekdayTemplateScreen::ShowPreviousWeekday() { SwitchTo(StepKeyDate(keyDate_, -1)); }
void WeekdayTemplateScreen::ShowNextWeekday() { SwitchTo(StepKeyDate(keyDate_, 1)); }

bool WeekdayTemplateScreen::RunDutyChooser()
{
    if (!opener_ || !session_)
        return false;
    // Only a duty really picked counts; an outcome left from an earlier
    // choice never does.
    session_->NoDutyChosen = true;
    opener_->Open(u"frmSplashA"_s, DutyChoiceRequest{duty_.DutyId}, this);
    return !session_->NoDutyChosen && session_->Duty.DutyId != 0;
}

void WeekdayTemplateScreen::AddTemplateShift()
{
    addWaiting_ = false;
    if (!CanEdit())
        return;
    if (perDutyMode_ && duty_.IsAllDuties()) {
        // The row needs a duty: once one is chosen, the activation that
        // follows reloads that duty's rows and adds the row there.
        addWaiting_ = RunDutyChooser();
        if (addWaiting_)
            ActivateScreen();
        return;
    }
    if (!AddRow())
        return;
    pickers_->ShowForNewRow();
}

void WeekdayTemplateScreen::DeleteTemplateShift()
{
    // The list of staff without a row keeps its entries until the next load.
    ConfirmAndDeleteCurrentRow();
}

void WeekdayTemplateScreen::DeleteAllTemplateShifts()
{
    if (!CanEdit())
        return;
    if (model()->rowCount() == 0) {
        Inform(this, NotFoundMessage(), u"Information"_s);
        return;
    }
    MessageRequest question;
    question.icon = QMessageBox::Warning;
    question.title = u"Caution"_s;
    question.text = u" 表示中のシフトをすべて削除します。よろしいですか？"_s;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;  // Enter keeps the templates
    if (ShowMessage(this, question) != QMessageBox::Yes)
        return;
    if (const DbResult r = DeleteShiftRows(db(), RowQuery()); !r)
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s, u"Information"_s);
    Reload();
}

void WeekdayTemplateScreen::OpenBasicShiftEditor()
{
    if (!CanEdit() || !opener_)
        return;
    opener_->Open(u"frmShiftE"_s, {}, this);
    ActivateScreen();
}

void WeekdayTemplateScreen::ChooseDutyScope()
{
    if (!perDutyMode_)
        return;
    RunDutyChooser();
    ActivateScreen();
}

void WeekdayTemplateScreen::AssignEmployeeByName(const QString& text)
{
    AssignMatchedEmployee(staff_, namePicker_, text);
}

void WeekdayTemplateScreen::AssignUnscheduledStaff(const QString& name)
{
    if (!staffList_)
        return;
    AssignListedStaff(staffList_, name, [this](const QString& n) { AssignEmployeeByName(n); });
}

void WeekdayTemplateScreen::ApplyBasicShiftToCurrent(const QString& basicShiftName)
{
    ApplyBasicShiftToCurrentRow(basicShiftName);
    basicPicker_->setCurrentIndex(-1);
    // Both pickers go; the focus stays where it is.
    pickers_->Hide();
}

void WeekdayTemplateScreen::PrintTemplates()
{
    // Each question proposes its Yes (landscape, every weekday): Enter takes it.
    const bool landscape = AskYesNo(this, LandscapeQuestion(), u"Question"_s, QMessageBox::Yes);
    landscapeChoice_->setChecked(landscape);
    const bool allWeekdays =
        AskYesNo(this, AllWeekdaysQuestion(chooser_->currentText()), u"Question"_s, QMessageBox::Yes);
    if (!allWeekdays && model()->rowCount() == 0) {
        Inform(this, NotFoundMessage(), u"Information"_s);
        return;
    }
    if (!printJob_) {
        Inform(this, u"印刷先がありません。"_s, u"Information"_s);
        return;
    }
    const std::shared_ptr<PrintCanvas> canvas = printJob_(this);
    if (!canvas) {
        ActivateScreen();
        return;
    }
    TemplatePrintOptions options;
    options.baseHour = Hours().baseHour;
    options.perDutyMode = perDutyMode_;
    options.dutyCaption = dutyCaption_->text();
    if (session_)
        options.fontName = session_->PrintFontName;
    options.printedAt = QDateTime::currentDateTime();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<> printed;
    if (allWeekdays) {
        const Result<QList<ShiftRow>> week = LoadWeekTemplateRows(db(), DutyFilter());
        if (!week) {
            printed = Result<>::FailFrom(week);
        } else if (landscape) {
            printed = PrintWeekTemplateLandscape(*canvas, *week, options);
        } else {
            ShiftRowQuery sunday;
            sunday.date = WeekdayKeyDate(7);
            sunday.dutyId = DutyFilter();
            printed = PrintWeekTemplatePortrait(*canvas, LoadShiftRows(db(), sunday), *week, options);
        }
    } else {
        printed = landscape ? PrintDayTemplateLandscape(*canvas, model()->Rows(), options)
                            : PrintDayTemplatePortrait(*canvas, model()->Rows(), options);
    }
    QApplication::restoreOverrideCursor();
    if (!printed)
        Inform(this, u"印刷できませんでした。"_s + printed.error, u"Information"_s);
    else
        TellPrintDone(this, canvas->PagesPrinted(), pdfTarget_ ? pdfTarget_() : QString());
    ActivateScreen();
}

bool WeekdayTemplateScreen::CloseCheck()
{
    // A name typed and not yet left goes on its row before the sweep.
    pickers_->CommitTyping();
    return ShiftScreenBase::CloseCheck();
}

bool WeekdayTemplateScreen::KeepsOwnEnter(const QWidget* control) const
{
    // Enter in the name picker assigns what was typed and goes back to the grid.
    const auto within = [control](const QWidget* w) { return w && (w == control || w->isAncestorOf(control)); };
    return ShiftScreenBase::KeepsOwnEnter(control) || within(namePicker_);
}

bool WeekdayTemplateScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dutyCaption_ && event->type() == QEvent::MouseButtonPress) {
        ChooseDutyScope();
        return true;
    }
    // A weekday typed into the chooser and left there is no choice (only a
    // pick from the list, "<", ">", and Enter on a weekday's name where Enter
    // is not Tab switch): the box and the caption go back to the weekday
    // shown before the box sees the focus go, so it activates nothing.
    // Opening the list is no leaving.
    // A text that is no weekday at all is refused with a word, once the
    // focus has settled where the user sent it.
    if (watched == chooser_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        const QString typed = chooser_->currentText();
        ShowWeekdayInChooser();
        if (!typed.isEmpty() && !TemplateWeekdayNames().contains(typed)) {
            const QString why = u"曜日：「"_s + typed +
                                u"」は曜日ではありません。一覧から曜日を選んでください。表示している曜日は「"_s +
                                chooser_->currentText() + u"」のままです。"_s;
            QTimer::singleShot(0, this, [this, why] {
                if (isVisible())
                    Inform(this, why, u"Information"_s);
            });
        }
    }
    return ShiftScreenBase::eventFilter(watched, event);
}

}  // namespace divez
