/*
 * Prints a month of shifts in calendar form, either as one calendar for the month or one for each
 * listed employee, on a printer or into a PDF file. Each run settles the employees, moves the date
 * to the start of its month frame, asks if the month has no shifts, collects a plan from the
 * database and draws it on a canvas. The printer path asks for confirmation before it collects,
 * the PDF path collects before it asks for a file. employees_ must hold the name box's matches
 * before a run, which ShowEmployeeList() sees to.
 */
#include "printing/shift_calendar_print_dialog.h"
#include "printing/print_job.h"

#include "core/printing/printer_catalog.h"
#include "data/month_frame_rule.h"
#include "printing/print_dialog.h"
#include "printing/shift_list_store.h"
#include "ui/active_employee_lookups.h"
#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace divez {

namespace {

const QString kPdfCaption = QStringLiteral("Acrobat Distiller");

QString EmptyMonthQuestionMonth() { return QStringLiteral("この期間に該当するシフトはありません。印刷をしますか？"); }
QString EmptyMonthQuestionPerEmployee() { return QStringLiteral("この期間に該当するシフトはありません。印刷しますか？"); }
QString NoEmployeeMessage() { return QStringLiteral("該当する従業員がいません。何も印刷されません。"); }

// Positions here are pixels relative to the parent, which owns the new widget, so the pointers the
// dialog keeps are never deleted by hand.
template <class W>
W* Make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

}  // namespace

// session_ is the opener's session or, without one, the dialog's own fallback, so it is never null
// and is used without a test.
ShiftCalendarPrintDialog::ShiftCalendarPrintDialog(const ScreenContext& context, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_)
{
    setObjectName(QStringLiteral("DialogPrintS11"));
    setWindowTitle(QStringLiteral("シフト勤務予定表印刷　（カレンダー形式）"));
    BuildControls();

    // Load: the employee list, today's month, the all-employee layout, the
    // two remembered options and the date option by the base time.
    check3_->setChecked(false);
    // check3_ is clear from the start, so clearing it sends no toggled signal and the layout has
    // to be set by a direct call.
    SwitchLayout();
    // Comes after SwitchLayout(), which empties the name box in the month layout and would wipe
    // this text.
    dbcName_->setEditText(AllEmployeesChoiceText());
    ShowEmployeeList();
    // An empty name list would look like a shop without staff.
    if (!dbcName_->LookupError().isEmpty())
        CautionWhenShown(this, QStringLiteral("従業員を読み込めませんでした。\n") + dbcName_->LookupError());
    dtPicker3_->setDate(QDate::currentDate());
    const SettingsStore store;
    check7_->setChecked(store.Read(keys::printCheck7) == CheckBox::Ticked);
    check8_->setChecked(store.Read(keys::printCheck8) == CheckBox::Ticked);
    // Options() reads the box even while it is hidden, so hiding it is not enough and it is
    // cleared too.
    if (!AllowsMidnightDateDisplay(session_->AxisChoice)) {
        check2_->setChecked(false);
        check2_->hide();
    } else {
        check2_->show();
        // done() does not store this option, so a change made here lasts only as long as the
        // dialog.
        check2_->setChecked(store.Read(keys::CalenCheck5) == CheckBox::Ticked);
    }
    Activate();
}

ShiftCalendarPrintDialog::~ShiftCalendarPrintDialog() = default;

void ShiftCalendarPrintDialog::BuildControls()
{
    resize(520, 330);
    picture1_ = Make<QLabel>(this, "Picture1", 0, 0, 520, 26);
    picture1_->setAutoFillBackground(true);
    picture1_->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 128);"));
    lblTantou_ = Make<ClickLabel>(this, "lblTantou", 8, 4, 250, 18);
    lblTantou_->setText(QStringLiteral("勤務担当"));
    lblTantou_->setStyleSheet(QStringLiteral("color: white;"));
    lblTantou_->setCursor(Qt::PointingHandCursor);
    lblPrinterName_ = Make<ClickLabel>(this, "LblPrinterName", 262, 4, 250, 18);
    lblPrinterName_->setStyleSheet(QStringLiteral("color: white;"));
    lblPrinterName_->setCursor(Qt::PointingHandCursor);
    connect(lblTantou_, &ClickLabel::clicked, this, &ShiftCalendarPrintDialog::OpenDutyChooser);
    connect(lblPrinterName_, &ClickLabel::clicked, this, &ShiftCalendarPrintDialog::OpenPrinterSettings);

    frame2_ = Make<QGroupBox>(this, "Frame2", 8, 32, 504, 258);
    frame2_->setTitle(QStringLiteral("シフト表　（カレンダー形式）"));
    label4_ = Make<QLabel>(frame2_, "Label4", 12, 26, 70, 22);
    label4_->setText(QStringLiteral("年/月(&D)"));
    dtPicker3_ = Make<QDateEdit>(frame2_, "DTPicker3", 86, 24, 140, 24);
    dtPicker3_->setDisplayFormat(QStringLiteral("yyyy年 M月"));
    dtPicker3_->setCalendarPopup(true);
    label4_->setBuddy(dtPicker3_);
    dtPicker3_->setInputMethodHints(Qt::ImhPreferNumbers);
    // Never shown: it holds the end of the month frame, set by SetMonthToFirstDay().
    dtPicker4_ = Make<QDateEdit>(frame2_, "DTPicker4", 0, 0, 10, 10);
    dtPicker4_->hide();

    check1_ = Make<QCheckBox>(frame2_, "Check1", 12, 58, 240, 22);
    check1_->setText(QStringLiteral("未定のシフト(&Z)"));
    check2_ = Make<QCheckBox>(frame2_, "Check2", 12, 82, 300, 22);
    check2_->setText(QStringLiteral("日付を既定値(午前０時)で出力(&Q)"));
    check3_ = Make<QCheckBox>(frame2_, "Check3", 12, 106, 240, 22);
    check3_->setText(QStringLiteral("従業員別に印刷(&B)"));
    check4_ = Make<QCheckBox>(frame2_, "Check4", 12, 130, 240, 22);
    check4_->setText(QStringLiteral("休日予定者を印刷(&H)"));
    frame5_ = Make<QGroupBox>(frame2_, "Frame5", 300, 54, 190, 62);
    check7_ = Make<QCheckBox>(frame5_, "Check7", 10, 8, 170, 22);
    check7_->setText(QStringLiteral("予定表を印刷(&J)"));
    check8_ = Make<QCheckBox>(frame5_, "Check8", 10, 32, 170, 22);
    check8_->setText(QStringLiteral("予約表を印刷(&K)"));

    label7_ = Make<QLabel>(frame2_, "Label7", 12, 162, 100, 22);
    label7_->setText(QStringLiteral("従業員氏名(&S)"));
    dbcName_ = Make<EmployeeNameBox>(frame2_, "dbcName", 116, 160, 200, 24);
    dbcName_->SetEveryoneText(AllEmployeesChoiceText());
    LookUpActiveEmployeesIn(dbcName_, context_.db);
    label7_->setBuddy(dbcName_);
    txtID_ = Make<QLineEdit>(frame2_, "txtID", 0, 0, 10, 10);
    txtID_->hide();

    label21_ = Make<QLabel>(frame2_, "Label21", 300, 128, 110, 22);
    label21_->setText(QStringLiteral("　　印刷部数(&C)"));
    text26_ = Make<QSpinBox>(frame2_, "Text26", 412, 126, 70, 24);
    // The copies stay within what a print run can sensibly produce.
    text26_->setRange(1, 100);
    text26_->setValue(1);
    text26_->setInputMethodHints(Qt::ImhPreferNumbers);
    label21_->setBuddy(text26_);

    // The two print buttons share one rectangle, and so do the two PDF labels below;
    // SwitchLayout() shows the one that belongs to the layout.
    command3_ = Make<QPushButton>(frame2_, "Command3", 330, 200, 150, 30);
    command3_->setText(QStringLiteral("印刷(&P)"));
    command3_->setToolTip(QStringLiteral("月別シフト勤務予定表印刷"));
    command4_ = Make<QPushButton>(frame2_, "Command4", 330, 200, 150, 30);
    command4_->setText(QStringLiteral("印刷(&P)"));
    command4_->setToolTip(QStringLiteral("月別シフト勤務予定表印刷"));
    label1_ = Make<ClickLabel>(frame2_, "Label1", 340, 234, 140, 18);
    label2_ = Make<ClickLabel>(frame2_, "Label2", 340, 234, 140, 18);
    for (ClickLabel* label : {label1_, label2_}) {
        label->setText(kPdfCaption);
        label->setToolTip(QStringLiteral("PDFファイルに出力します"));
        QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
        f.setPointSize(9);
        f.setUnderline(true);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192);"));
        label->setCursor(Qt::PointingHandCursor);
    }

    cmdClose_ = Make<QPushButton>(this, "cmdClose", 412, 296, 100, 28);
    cmdClose_->setText(QStringLiteral("Close"));
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    // The undecided and the people-off options exclude each other: ticking one locks the other
    // until it is cleared again.
    connect(check1_, &QCheckBox::toggled, this, [this](bool on) { check4_->setEnabled(!on); });
    connect(check4_, &QCheckBox::toggled, this, [this](bool on) { check1_->setEnabled(!on); });
    // SwitchLayout() comes first because it enables the copies box, and a disabled widget does not
    // take the focus.
    connect(check3_, &QCheckBox::toggled, this, [this] {
        SwitchLayout();
        if (check3_->isChecked())
            dbcName_->setFocus();
        else
            text26_->setFocus();
    });
    connect(dbcName_, &EmployeeNameBox::nameChanged, this, &ShiftCalendarPrintDialog::ShowEmployeeList);
    connect(dbcName_, &EmployeeNameBox::left, this, &ShiftCalendarPrintDialog::ShowEmployeeList);
    connect(command3_, &QPushButton::clicked, this, &ShiftCalendarPrintDialog::PrintMonth);
    connect(command4_, &QPushButton::clicked, this, &ShiftCalendarPrintDialog::PrintPerEmployee);
    connect(label1_, &ClickLabel::clicked, this, &ShiftCalendarPrintDialog::PrintMonthPdf);
    connect(label2_, &ClickLabel::clicked, this, &ShiftCalendarPrintDialog::PrintPerEmployeePdf);
    // Enter in the month picker goes on to the print button, in the name
    // picker to the per-employee print button.
    dtPicker3_->installEventFilter(this);
    dbcName_->installEventFilter(this);
    // QDialog presses its default button when Enter reaches it. With none set, Enter in a field
    // can neither start a print nor close the dialog.
    command3_->setDefault(false);
    command3_->setAutoDefault(false);
    command4_->setAutoDefault(false);
    cmdClose_->setAutoDefault(false);
}

void ShiftCalendarPrintDialog::SwitchLayout()
{
    const bool perEmployee = check3_->isChecked();
    label7_->setVisible(perEmployee);
    dbcName_->setVisible(perEmployee);
    command4_->setVisible(perEmployee);
    label2_->setVisible(perEmployee);
    command3_->setVisible(!perEmployee);
    label1_->setVisible(!perEmployee);
    if (perEmployee) {
        // The box is cleared as well as locked, because Options() reads a locked box too.
        check1_->setChecked(false);
        check1_->setEnabled(false);
    } else {
        check1_->setEnabled(true);
        // SingleEmployee() asks the name box in this layout too, so a name left in the hidden box
        // could narrow the month to one person.
        dbcName_->setEditText(QString());
    }
    // A run of several calendars is drawn with 1 copy whatever this box says.
    text26_->setEnabled(!perEmployee);
    label21_->setEnabled(!perEmployee);
    // Comes last, because the month branch above has just unlocked check1_ and a ticked check4_
    // must keep it locked.
    if (check4_->isChecked())
        check1_->setEnabled(false);
}

void ShiftCalendarPrintDialog::ShowEmployeeList()
{
    // The box has looked the text up (and, on leaving, settled on the exact
    // name): the print runs take its employees; a failed look-up leaves the
    // list empty and the typed text as it is.
    employees_.clear();
    for (const NameBoxEmployee& e : dbcName_->Matches())
        employees_.append({e.id, e.name, {}, {}});
    const std::optional<int> chosen = dbcName_->ChosenId();
    // With nobody chosen, the first match stands in: matches 12 and 15 give "12", no match gives
    // an empty field.
    txtID_->setText(chosen ? QString::number(*chosen)
                           : employees_.isEmpty() ? QString() : QString::number(employees_.first().id));
}

void ShiftCalendarPrintDialog::ApplyRequest(const CalendarPrintRequest& request)
{
    if (request.month.isValid())
        dtPicker3_->setDate(request.month);
    check7_->setChecked(request.schedule);
    check8_->setChecked(request.reservations);
    check4_->setChecked(request.peopleOff);
    if (request.employeeName) {
        // The calendar's one employee by their whole name: that person, even
        // beside a longer name that holds it.
        dbcName_->PickName(*request.employeeName);
        ShowEmployeeList();
        // The toggled signal runs SwitchLayout(), which shows the name box and, in this layout,
        // keeps the name just picked.
        check3_->setChecked(true);
        check2_->setChecked(request.midnightNextDay);
    }
    // Comes after the employee branch, because SwitchLayout() clears this box there; set here, the
    // request's value stands in both layouts.
    check1_->setChecked(request.undecidedOnly);
    check2_->setChecked(request.midnightNextDay);
    Activate();
}

// Shows the duty and the printer afresh. It has to follow whatever may change them: construction,
// a request, and each dialog opened from here.
void ShiftCalendarPrintDialog::Activate()
{
    if (!session_->PerDutyMode) {
        lblTantou_->hide();
    } else {
        lblTantou_->show();
        lblTantou_->setText(DutyCaptionText(session_->Duty));
        // People off are offered only for all duties. A single duty clears the box as well as
        // locking it, since Options() and Header() read it either way.
        if (session_->Duty.IsAllDuties()) {
            check4_->setEnabled(true);
        } else {
            check4_->setChecked(false);
            check4_->setEnabled(false);
        }
    }
    const QString device = context_.printer ? context_.printer->deviceName : QString();
    lblPrinterName_->setText(QStringLiteral("Printer.DeviceName ") + device);
}

void ShiftCalendarPrintDialog::OpenPrinterSettings()
{
    if (context_.opener)
        context_.opener->Open(QStringLiteral("frmPrinterP"), {}, this);
    Activate();
}

void ShiftCalendarPrintDialog::OpenDutyChooser()
{
    if (!session_->PerDutyMode)
        return;
    // The duty chosen here is the program's from now on, as in the shift-list
    // print dialog: the main window and every later print filter by it.
    if (context_.opener)
        context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_->Duty.DutyId, true}, this);
    // Header() prints the caption's text, so the label must show the new duty before the next run.
    Activate();
}

// Takes the controls as they stand at the call, so a run moves the date with SetMonthToFirstDay()
// before it asks for the options.
CalendarPrintOptions ShiftCalendarPrintDialog::Options() const
{
    CalendarPrintOptions o;
    o.month = dtPicker3_->date();
    o.weekStartsMonday = session_->WeekStartsMonday;
    o.dutyId = session_->Duty.DutyId;
    o.undecidedOnly = check1_->isChecked();
    o.midnightNextDay = check2_->isChecked();
    o.peopleOff = check4_->isChecked();
    o.schedule = check7_->isChecked();
    o.reservations = check8_->isChecked();
    return o;
}

CalendarPageHeader ShiftCalendarPrintDialog::Header() const
{
    CalendarPageHeader h;
    h.month = dtPicker3_->date();
    h.peopleOff = check4_->isChecked();
    h.perDutyMode = session_->PerDutyMode;
    h.dutyCaption = lblTantou_->text();
    h.weekStartsMonday = session_->WeekStartsMonday;
    h.fontName = session_->PrintFontName;
    h.printedAt = QDateTime::currentDateTime();
    return h;
}

void ShiftCalendarPrintDialog::SetMonthToFirstDay()
{
    const MonthFrame month = MonthFrameFor(dtPicker3_->date(), session_->WeekStartsMonday);
    dtPicker3_->setDate(month.start);
    dtPicker4_->setDate(month.end);
}

std::optional<ActiveEmployee> ShiftCalendarPrintDialog::SingleEmployee() const
{
    if (const std::optional<NameBoxEmployee> chosen = dbcName_->Chosen())
        return ActiveEmployee{chosen->id, chosen->name, {}, {}};
    // A list of one employee stands for that one even when nobody was named
    // (the whole list of a workplace with one employee).
    if (employees_.size() == 1)
        return employees_.first();
    return std::nullopt;
}

int ShiftCalendarPrintDialog::Copies() const { return text26_->value(); }

// Tells whether the run may go on: yes without a question when there are shifts, the user's answer
// when there are none, no after a failed read.
bool ShiftCalendarPrintDialog::AskEmptyMonth(const std::optional<int>& employeeId, const QString& question)
{
    const auto has = MonthHasShifts(context_.db, Options(), employeeId);
    if (!has) {
        Caution(this, QStringLiteral("シフトを読み込めませんでした。\n") + has.error);
        return false;
    }
    return *has || AskYesNo(this, question, QStringLiteral("Question"), QMessageBox::Yes);
}

bool ShiftCalendarPrintDialog::ConfirmAllEmployees()
{
    const QString text = dbcName_->currentText();
    // A typed name, or part of one, is taken as a deliberate choice and needs no question; only an
    // empty box or the everyone text does.
    if (!text.isEmpty() && text != AllEmployeesChoiceText())
        return true;
    if (!AskYesNo(this, QStringLiteral("すべての従業員分を印刷します。よろしいですか？"), QStringLiteral("Question"),
                  QMessageBox::Yes))
        return false;
    if (dbcName_->currentText() == AllEmployeesChoiceText())
        dbcName_->Relist();
    else
        dbcName_->setEditText(AllEmployeesChoiceText());
    // The callers read employees_ right after this, so it is refilled from the box before they go
    // on.
    ShowEmployeeList();
    return true;
}

bool ShiftCalendarPrintDialog::PrintPlan(const CalendarPrintPlan& plan, int copies)
{
    // Set before anything can fail, so the plan of the last attempt is kept and the page count
    // stays 0 until something is drawn.
    lastPlan_ = plan;
    lastPages_ = 0;
    const QString document = CalendarPageTitle(Header());
    QString error;
    std::unique_ptr<PrintCanvas> canvas;
    // openPrintJob_, when set, takes the place of the current printer; without either, the error
    // text is filled here so the common message below has a cause.
    if (openPrintJob_)
        canvas = openPrintJob_(document, &error);
    else if (context_.printer && context_.printers)
        canvas = OpenPrintCanvas(*context_.printer, *context_.printers, document, &error);
    else
        error = QStringLiteral("プリンタが選ばれていません。");
    if (!canvas) {
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
        return false;
    }
    // Nothing returns between the two cursor calls, so the hourglass is gone before a message box
    // opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lastPages_ = DrawCalendarPlan(*canvas, plan, Header(), check7_->isChecked(), check8_->isChecked(), copies);
    const bool ended = canvas->EndDoc();
    QApplication::restoreOverrideCursor();
    if (!ended) {
        Caution(this, QStringLiteral("印刷できませんでした。\n") + canvas->ErrorString());
        return false;
    }
    // The PDF target belongs to the current printer. When openPrintJob_ supplied the canvas, the
    // empty name makes the end count as a print on paper.
    const bool ownPrinter = !openPrintJob_ && context_.printer;
    if (!TellPrintDone(this, lastPages_, ownPrinter ? context_.printer->PdfTarget() : QString()))
        return false;
    if (!plan.skipped.isEmpty())
        Caution(this, QStringLiteral("一部の予約表・予定表を印刷できませんでした。\n") + plan.skipped);
    return true;
}

bool ShiftCalendarPrintDialog::WritePlanPdf(const CalendarPrintPlan& plan, const QString& path, int copies)
{
    lastPlan_ = plan;
    lastPages_ = 0;
    // Stops before the canvas is opened, so an empty plan writes no file.
    if (plan.sheets.isEmpty()) {
        Inform(this, NoEmployeeMessage());
        return false;
    }
    auto canvas = PainterCanvas::ForPdfFile(path, CalendarPageTitle(Header()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lastPages_ = DrawCalendarPlan(*canvas, plan, Header(), check7_->isChecked(), check8_->isChecked(), copies);
    const bool ended = canvas->EndDoc();
    QApplication::restoreOverrideCursor();
    if (!ended) {
        // The canvas names the file and the cause; a heading of our own
        // above it would say the same twice.
        Caution(this, canvas->ErrorString());
        return false;
    }
    // Told as every print into a PDF file tells it: where the file now is.
    if (!TellPrintDone(this, lastPages_, path))
        return false;
    if (!plan.skipped.isEmpty())
        Caution(this, QStringLiteral("一部の予約表・予定表を印刷できませんでした。\n") + plan.skipped);
    return true;
}

bool ShiftCalendarPrintDialog::PrepareMonth(const std::optional<ActiveEmployee>& single)
{
    // MonthHasShifts() gets its month from Options(), which reads the picker, so the date moves
    // first.
    SetMonthToFirstDay();
    return AskEmptyMonth(single ? std::optional<int>(single->id) : std::nullopt, EmptyMonthQuestionMonth());
}

bool ShiftCalendarPrintDialog::PrepareAllEmployees()
{
    SetMonthToFirstDay();
    // No employee is passed even when a typed name has narrowed the list, so the question is not
    // about the listed people alone.
    return AskEmptyMonth(std::nullopt, EmptyMonthQuestionPerEmployee());
}

bool ShiftCalendarPrintDialog::ConfirmPrint()
{
    bool confirmed = false;
    // confirmPrint_, when set, answers in place of the dialog. With neither it nor a printer the
    // result stays false and nothing is printed.
    if (confirmPrint_) {
        confirmed = confirmPrint_(this);
    } else if (context_.printer && context_.printers) {
        PrintDialog dialog(*session_, *context_.printer, *context_.printers, this);
        // The proposed period is the whole calendar month of the date: 15 February 2026 gives
        // addDays(1 - 15) = 1 February and addDays(28 - 15) = 28 February.
        dialog.ProposePdfName(PdfFileProposal(QStringLiteral("シフトカレンダー"), dtPicker3_->date().addDays(1 - dtPicker3_->date().day()), dtPicker3_->date().addDays(dtPicker3_->date().daysInMonth() - dtPicker3_->date().day())));
        dialog.exec();
        // The session's flag decides, not the value exec() returns.
        confirmed = session_->PrintConfirmed;
        Activate();
    }
    return confirmed;
}

// Tells a failed read to the user here, so callers just stop on an empty result.
std::optional<CalendarPrintPlan> ShiftCalendarPrintDialog::ReadPlan(const Result<CalendarPrintPlan>& plan)
{
    if (!plan) {
        Caution(this, QStringLiteral("シフトを読み込めませんでした。\n") + plan.error);
        return std::nullopt;
    }
    return *plan;
}

void ShiftCalendarPrintDialog::PrintMonth()
{
    const std::optional<ActiveEmployee> single = SingleEmployee();
    if (!PrepareMonth(single))
        return;
    // Confirmation comes before the read, so the plan holds the shifts as they are when printing
    // starts.
    if (!ConfirmPrint())
        return;
    const auto plan = ReadPlan(CollectMonthCalendar(context_.db, Options(), single));
    if (!plan)
        return;
    PrintPlan(*plan, Copies());
    // Back to one copy after each attempt, failed or not; a run stopped earlier keeps the number.
    text26_->setValue(1);
}

void ShiftCalendarPrintDialog::PrintPerEmployee()
{
    if (!ConfirmAllEmployees())
        return;
    // The list decides, as on the PDF path: a list of one employee is that
    // employee's month, a longer one a calendar for each.
    if (employees_.size() == 1) {
        // PrintMonth() does its own preparation, confirmation and copies, so nothing of that may
        // be done before this point.
        PrintMonth();
        return;
    }
    if (!PrepareAllEmployees())
        return;
    if (employees_.isEmpty()) {
        Inform(this, NoEmployeeMessage());
        return;
    }
    if (!ConfirmPrint())
        return;
    const auto plan = ReadPlan(CollectEmployeeCalendars(context_.db, Options(), employees_));
    if (!plan)
        return;
    PrintPlan(*plan, 1);
}

// An empty path means cancelled; the callers then write nothing.
QString ShiftCalendarPrintDialog::AskPdfPath()
{
    FileRequest ask;
    ask.mode = FileDialogMode::Save;
    ask.title = QStringLiteral("PDFファイルに出力");
    ask.folder = session_->ExportFolder;
    ask.filter = QStringLiteral("PDFファイル (*.pdf)");
    return AskSaveFileName(this, ask, QStringLiteral("pdf"));
}

// Shared by the command that asks for a file and WriteMonthPdf(), which is given one. An empty
// result means that the user declined or has already been told why.
std::optional<CalendarPrintPlan> ShiftCalendarPrintDialog::MonthPlan()
{
    const std::optional<ActiveEmployee> single = SingleEmployee();
    if (!PrepareMonth(single))
        return std::nullopt;
    return ReadPlan(CollectMonthCalendar(context_.db, Options(), single));
}

std::optional<CalendarPrintPlan> ShiftCalendarPrintDialog::PerEmployeePlan()
{
    if (!PrepareAllEmployees())
        return std::nullopt;
    if (employees_.isEmpty()) {
        Inform(this, NoEmployeeMessage());
        return std::nullopt;
    }
    return ReadPlan(CollectEmployeeCalendars(context_.db, Options(), employees_));
}

// Turns a plan without sheets into no plan, and still records it as the last one with 0 pages, as
// WritePlanPdf() would. Without this step the user would pick a file first and then hear that
// nothing is printed.
std::optional<CalendarPrintPlan> ShiftCalendarPrintDialog::PlanToWrite(std::optional<CalendarPrintPlan> plan)
{
    if (plan && plan->sheets.isEmpty()) {
        lastPlan_ = *plan;
        lastPages_ = 0;
        Inform(this, NoEmployeeMessage());
        return std::nullopt;
    }
    return plan;
}

void ShiftCalendarPrintDialog::PrintMonthPdf()
{
    // What would print is settled first, so an empty run asks for no file.
    const auto plan = PlanToWrite(MonthPlan());
    if (!plan)
        return;
    const QString path = AskPdfPath();
    if (path.isEmpty())
        return;
    WritePlanPdf(*plan, path, Copies());
    text26_->setValue(1);
}

bool ShiftCalendarPrintDialog::WriteMonthPdf(const QString& path)
{
    const auto plan = MonthPlan();
    if (!plan)
        return false;
    const bool written = WritePlanPdf(*plan, path, Copies());
    text26_->setValue(1);
    return written;
}

void ShiftCalendarPrintDialog::PrintPerEmployeePdf()
{
    if (!ConfirmAllEmployees())
        return;
    if (employees_.size() == 1) {
        PrintMonthPdf();
        return;
    }
    // The calendars of all employees go into one file, as on a printer.
    const auto plan = PlanToWrite(PerEmployeePlan());
    if (!plan)
        return;
    const QString path = AskPdfPath();
    if (path.isEmpty())
        return;
    WritePlanPdf(*plan, path, 1);
}

// Asks neither about all employees nor for a file: it works on employees_ as it stands and on the
// given path.
bool ShiftCalendarPrintDialog::WritePerEmployeePdf(const QString& path)
{
    if (employees_.size() == 1)
        return WriteMonthPdf(path);
    const auto plan = PerEmployeePlan();
    if (!plan)
        return false;
    return WritePlanPdf(*plan, path, 1);
}

bool ShiftCalendarPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps Enter from the picker and from QDialog, so the key at most moves
        // the focus.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == dtPicker3_) {
                if (command3_->isVisible())
                    command3_->setFocus();
                return true;
            }
            if (watched == dbcName_) {
                command4_->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The Close button and Esc both reach done() through reject(), so the two options are kept without
// an OK button; values set by a request are kept too.
void ShiftCalendarPrintDialog::done(int result)
{
    SettingsStore store;
    store.Write(keys::printCheck7, check7_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    store.Write(keys::printCheck8, check8_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    QDialog::done(result);
}

}  // namespace divez
