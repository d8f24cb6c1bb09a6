/*
 * Lets the user choose a period, employees and page options, then prints the shift list through
 * the print dialog or into a PDF file. The constructor builds the controls and fills them from the
 * session and the stored settings; done() writes both back. A button or link starts a run with an
 * optional file name: unset goes through the print dialog, an empty string asks for a PDF name.
 * The run loads its rows first and stops with a message when there are none; then Print settles
 * the target and renders each list. For runs by employee, choices_ holds the employees matching
 * the name box and has to be renewed by FilterEmployeeChoice after the name is set.
 */
#include "printing/shift_list_print_dialog.h"

#include "data/storage_failure.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "printing/printer_settings_dialog.h"
#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kNoShifts = u"この期間に該当するシフトはありません。"_s;
const QString kChooseName = u"従業員氏名を選択してください。"_s;
const QString kWeekTip = u" から一週間"_s;
// Also serves as a mark: a button still showing this text has not been hovered yet, which is what
// RenewPeriodTip tests.
const QString kFirstWeekTip = u"一週間"_s;

// The period buttons' tip names the date they count from. Once the mouse has
// been over a button the tip follows that date at once, also when a click
// moves it while the tip is up.
void RenewPeriodTip(QPushButton* button, const QDate& date, bool hovered)
{
    // A date change alone leaves the first tip in place. The first hover replaces it, after which
    // the comparison fails and later date changes get through as well.
    if (!hovered && button->toolTip() == kFirstWeekTip)
        return;
    const QString tip = date.toString(u"yyyy/MM/dd"_s) + kWeekTip;
    button->setToolTip(tip);
    // A tip already on screen keeps its old text when the property changes, so it is shown again.
    // The cursor test is needed because isVisible() is true for the tip of another widget too.
    if (QToolTip::isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos())))
        QToolTip::showText(QCursor::pos(), tip, button);
}

// The parent owns the new control and the place is relative to that parent, so a frame has to be
// made before its contents. The name goes through Latin-1 and must stay within it.
template <class W>
W* Make(QWidget* parent, const char* name, const QRect& place)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(place);
    return w;
}

// Sets the Window and the Button role together so that one helper serves frames, labels and push
// buttons. Without auto-fill a child would leave its background to the parent.
void PaintBack(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A label made to look like a link: underlined, coloured, with a hand cursor and its text at the
// right edge. A caller that wants the text at the left sets the alignment afterwards, as
// lblTantou_ does.
ClickLabel* MakeLink(QWidget* parent, const char* name, const QString& text, const QRect& place,
                     const QColor& colour)
{
    auto* label = Make<ClickLabel>(parent, name, place);
    label->setText(text);
    QFont f(u"ＭＳ Ｐゴシック"_s);
    f.setPointSizeF(9);
    f.setUnderline(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The order matters: controls first, then the period and the name, then the stored options, and
// last the rules that depend on the mode. The signals are already connected by then, so setting a
// value here can run its handler.
ShiftListPrintDialog::ShiftListPrintDialog(QSqlDatabase db, SessionState& session, CurrentPrinter& printer,
                                           PrinterCatalog& catalog, ScreenOpener* opener, QWidget* parent)
    : QDialog(parent), db_(std::move(db)), session_(session), printer_(printer), catalog_(catalog), opener_(opener)
{
    setObjectName(u"DialogPrintS1"_s);
    setWindowTitle(u"シフト勤務予定表印刷"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Comes before BuildControls because Picture1 takes its width from the dialog.
    setFixedSize(TwipsRect(0, 0, 8310, 6030).size());
    BuildControls();

    // Load sequence: the period, the employee list, all-shifts mode, the
    // stored options.
    fromPicker_->setDate(session_.Period.From.isValid() ? session_.Period.From : QDate::currentDate());
    // The start date has to be set by now: without a valid end in the session the period becomes
    // that single day.
    toPicker_->setDate(session_.Period.To.isValid() ? session_.Period.To : fromPicker_->date());
    nameBox_->setEditText(AllEmployeesChoiceText());
    FilterEmployeeChoice();
    // An empty name list would look like a shop without staff.
    if (!nameBox_->LookupError().isEmpty())
        CautionWhenShown(this, u"従業員を読み込めませんでした。\n"_s + nameBox_->LookupError());
    // perEmployeeBox_ starts unticked, so no toggled signal arrives to arrange the controls for
    // all-shifts mode.
    ShowModeControls(false);
    const SettingsStore store;
    LoadOptions(store);
    // Set directly because toggled fires on a change alone: a stored clear box equals its starting
    // state and would leave the frame visible.
    frame4_->setVisible(reservationsBox_->isChecked());
    // Has to follow LoadOptions, which may have ticked the box from the settings. Options() checks
    // the enabled state as well.
    if (!session_.PerDutyMode) {
        dutyIdBox_->setChecked(false);
        dutyIdBox_->setEnabled(false);
    }
    Refresh();
}

// Creates the controls and connects them without loading any data. Some handlers use members made
// further down, so no box with such a handler may be toggled until this has finished.
void ShiftListPrintDialog::BuildControls()
{
    const QColor back(230, 230, 242);
    const QColor frameBack(243, 243, 250);

    picture1_ = Make<QLabel>(this, "Picture1", QRect(0, 0, width(), TwipsRect(0, 0, 0, 495).height()));
    PaintBack(picture1_, back);
    lblTantou_ = MakeLink(picture1_, "lblTantou", u"勤務担当"_s, TwipsRect(360, 240, 3615, 255), QColor(0, 0, 128));
    lblTantou_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPrinterName_ = Make<ClickLabel>(picture1_, "LblPrinterName", TwipsRect(1920, 120, 6135, 375));
    lblPrinterName_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QPalette p = lblPrinterName_->palette();
        p.setColor(QPalette::WindowText, QColor(128, 128, 128));
        lblPrinterName_->setPalette(p);
    }
    lblPrinterName_->setCursor(Qt::PointingHandCursor);
    connect(lblTantou_, &ClickLabel::clicked, this, &ShiftListPrintDialog::ChooseDuty);
    connect(lblPrinterName_, &ClickLabel::clicked, this, &ShiftListPrintDialog::ChoosePrinterSettings);

    frame2_ = Make<QGroupBox>(this, "Frame2", TwipsRect(360, 600, 7575, 4695));
    frame2_->setTitle(u"シフト表"_s);
    auto* label1 = Make<QLabel>(frame2_, "Label1", TwipsRect(480, 390, 700, 255));
    label1->setText(u"期間(&T)"_s);
    fromPicker_ = Make<QDateEdit>(frame2_, "DTPicker1", TwipsRect(1200, 315, 2550, 315));
    auto* label3 = Make<QLabel>(frame2_, "Label3", TwipsRect(3720, 435, 660, 255));
    label3->setText(u" ～　　"_s);
    toPicker_ = Make<QDateEdit>(frame2_, "DTPicker2", TwipsRect(4080, 315, 2535, 315));
    label1->setBuddy(fromPicker_);
    // The event filter gives both pickers their Enter key handling, which moves the focus onward
    // instead of leaving the key to the dialog.
    for (QDateEdit* picker : {fromPicker_, toPicker_}) {
        picker->setDisplayFormat(u"yyyy/MM/dd"_s);
        picker->setCalendarPopup(true);
        picker->setMinimumDate(QDate(2001, 1, 1));
        picker->setInputMethodHints(Qt::ImhPreferNumbers);
        picker->installEventFilter(this);
    }
    // Both pickers go to the same helper, with true when the start moved and false when the end
    // did. Dates set by the constructor, the week buttons or ApplyRequest pass through here too.
    connect(fromPicker_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromPicker_, toPicker_, true); });
    connect(toPicker_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromPicker_, toPicker_, false); });
    weekButton_ = Make<QPushButton>(frame2_, "Command6", TwipsRect(6720, 315, 255, 315));
    weekButton_->setText(u">"_s);
    extendButton_ = Make<QPushButton>(frame2_, "Command5", TwipsRect(6960, 315, 255, 315));
    extendButton_->setText(u">>"_s);
    // Wide enough for its two marks in the program's font.
    extendButton_->resize(qMax(extendButton_->width(), extendButton_->fontMetrics().horizontalAdvance(u">>"_s) + 8),
                          extendButton_->height());
    for (QPushButton* b : {weekButton_, extendButton_}) {
        b->setToolTip(kFirstWeekTip);
        b->setAutoDefault(false);
        // Moves inside a button after a click are seen too, not only the entry.
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    // Six days are added because both ends count: a start on the 1st gives an end on the 7th,
    // seven days in all. The old end date plays no part.
    connect(weekButton_, &QPushButton::clicked, this, [this] { toPicker_->setDate(fromPicker_->date().addDays(6)); });
    // Counts from the present end, so repeated clicks lengthen the period: the 7th becomes the
    // 13th, then the 19th. The start stays.
    connect(extendButton_, &QPushButton::clicked, this, [this] { toPicker_->setDate(toPicker_->date().addDays(6)); });
    connect(fromPicker_, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { RenewPeriodTip(weekButton_, d, false); });
    connect(toPicker_, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { RenewPeriodTip(extendButton_, d, false); });

    undecidedBox_ = Make<QCheckBox>(frame2_, "Check1", TwipsRect(480, 960, 1900, 255));
    undecidedBox_->setText(u"未定のシフト(&Z)"_s);
    copiesLabel_ = Make<QLabel>(frame2_, "Label21", TwipsRect(2520, 960, 1800, 270));
    copiesLabel_->setText(u"　　印刷部数(&C)"_s);
    // Text26 with its spinner UpDown3: a count of 1 to 100 copies.
    copies_ = Make<QSpinBox>(frame2_, "Text26", TwipsRect(4320, 960, 840, 270));
    copies_->setRange(1, 100);
    copies_->setValue(1);
    copies_->setInputMethodHints(Qt::ImhDigitsOnly);
    copiesLabel_->setBuddy(copies_);
    printAllButton_ = MakePrintButton("Command9", TwipsRect(5520, 960, 1695, 375), u"シフト勤務予定表印刷"_s,
                                      &ShiftListPrintDialog::PrintAllShifts);
    pdfAllLabel_ = MakePdfLink("Label4", TwipsRect(5520, 1440, 1695, 255), &ShiftListPrintDialog::PrintAllShifts);
    pdfAllLabel_->setToolTip(u"PDF ファイルに印刷"_s);

    perEmployeeBox_ = Make<QCheckBox>(frame2_, "Check2", TwipsRect(480, 1560, 1935, 255));
    perEmployeeBox_->setText(u"従業員別に印刷(&A)"_s);
    // Reacts to toggled rather than clicked so that ApplyRequest switches the mode as a user's
    // click does.
    connect(perEmployeeBox_, &QCheckBox::toggled, this, &ShiftListPrintDialog::SwitchEmployeeMode);
    nameLabel_ = Make<QLabel>(frame2_, "Label2", TwipsRect(1000, 1995, 1600, 255));
    nameLabel_->setText(u"従業員氏名(&N)"_s);
    nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameBox_ = Make<EmployeeNameBox>(frame2_, "dbcName", TwipsRect(2640, 1920, 2535, 315));
    nameBox_->SetEveryoneText(AllEmployeesChoiceText());
    // This dialog's own list: "すべての従業員分" the active employees, any
    // other text the unretired ones whose name holds it.
    nameBox_->SetLookup([this](const QString& text) {
        // The text passed in can be empty while the box shows the caption for everybody. Looking
        // at the shown text tells that case from a box that is really empty.
        const bool everyone = text.isEmpty() && nameBox_->currentText() == AllEmployeesChoiceText();
        return NameBoxEmployeesOf(FindEmployeeChoices(db_, everyone ? AllEmployeesChoiceText() : text));
    });
    nameLabel_->setBuddy(nameBox_);
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &ShiftListPrintDialog::FilterEmployeeChoice);
    connect(nameBox_, &EmployeeNameBox::left, this, &ShiftListPrintDialog::FilterEmployeeChoice);
    printEmployeeButton_ = MakePrintButton("Command2", TwipsRect(5520, 1920, 1695, 375),
                                           u"従業員別シフト勤務予定表印刷"_s, &ShiftListPrintDialog::PrintEmployee);
    pdfEmployeeLabel_ =
        MakePdfLink("Label5", TwipsRect(5520, 2400, 1695, 255), &ShiftListPrintDialog::PrintEmployee);
    pdfEmployeeLabel_->setToolTip(u"PDF ファイルに印刷"_s);
    // Each employee in turn: never shown, reached through Command2 and Label5
    // when the name box does not single out one employee.
    auto* command1 = Make<QPushButton>(frame2_, "Command1", QRect());
    command1->setText(u"すべての従業員別(&E)"_s);
    command1->setToolTip(u"全従業員別シフト勤務予定表印刷"_s);
    command1->hide();
    connect(command1, &QPushButton::clicked, this, [this] { PrintEachEmployee(); });
    auto* label6 = MakePdfLink("Label6", QRect(), &ShiftListPrintDialog::PrintEachEmployee);
    label6->hide();
    txtId_ = Make<QLineEdit>(frame2_, "txtID", QRect());
    txtId_->hide();

    auto* frame1 = Make<QGroupBox>(frame2_, "Frame1", TwipsRect(360, 2880, 6855, 1455));
    PaintBack(frame1, frameBack);
    diaryBox_ = Make<QCheckBox>(frame1, "Check4", TwipsRect(360, 240, 2500, 255));
    diaryBox_->setText(u"予定表を印刷(&D)"_s);
    reservationsBox_ = Make<QCheckBox>(frame1, "Check5", TwipsRect(360, 600, 2500, 255));
    reservationsBox_->setText(u"予約表を印刷(&O)"_s);
    dutyIdBox_ = Make<QCheckBox>(frame1, "Check6", TwipsRect(360, 960, 2600, 255));
    dutyIdBox_->setText(u"勤務担当IDを印刷(&I)"_s);
    // The lambda reads frame4_ when it runs, and that frame is made a few lines below; ticking the
    // box before then would use a pointer not yet set.
    connect(reservationsBox_, &QCheckBox::toggled, this, [this](bool on) { frame4_->setVisible(on); });
    // Radio buttons exclude each other among children of one parent. Frame3 and Frame4 thus keep
    // the paper choice and the reservation form independent.
    auto* frame3 = Make<QGroupBox>(frame1, "Frame3", TwipsRect(3000, 120, 2895, 495));
    portrait_ = Make<QRadioButton>(frame3, "Option1", TwipsRect(120, 120, 1300, 255));
    portrait_->setText(u"A４縦"_s);
    landscape_ = Make<QRadioButton>(frame3, "Option2", TwipsRect(1440, 120, 1300, 255));
    landscape_->setText(u"A４横"_s);
    // The default that LoadOptions relies on: it switches to portrait when that is stored as on
    // and otherwise touches neither button. simple_ below has the same role for standard_.
    landscape_->setChecked(true);
    frame4_ = Make<QGroupBox>(frame1, "Frame4", TwipsRect(3000, 720, 2895, 615));
    frame4_->setTitle(u"予約表"_s);
    standard_ = Make<QRadioButton>(frame4_, "Option3", TwipsRect(240, 240, 1150, 255));
    standard_->setText(u"標準"_s);
    simple_ = Make<QRadioButton>(frame4_, "Option4", TwipsRect(1440, 240, 1300, 255));
    simple_->setText(u"簡易表示"_s);
    simple_->setChecked(true);
    // Runs after the nested frames are filled, since findChildren reaches just the widgets that
    // exist now, at any depth below frame1.
    for (QWidget* w : frame1->findChildren<QWidget*>())
        PaintBack(w, frameBack);

    closeButton_ = Make<QPushButton>(this, "cmdClose", TwipsRect(3480, 5520, 1455, 375));
    closeButton_->setText(u"Close"_s);
    closeButton_->setAutoDefault(false);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    for (QPushButton* b : findChildren<QPushButton*>())
        PaintBack(b, back);

    // Each call puts its second widget right after its first, so the calls run from front to back
    // as one chain. Hidden widgets are skipped by the Tab key, which lets the chain serve both
    // modes.
    setTabOrder(fromPicker_, toPicker_);
    setTabOrder(toPicker_, weekButton_);
    setTabOrder(weekButton_, extendButton_);
    setTabOrder(extendButton_, undecidedBox_);
    setTabOrder(undecidedBox_, copies_);
    setTabOrder(copies_, printAllButton_);
    setTabOrder(printAllButton_, perEmployeeBox_);
    setTabOrder(perEmployeeBox_, nameBox_);
    setTabOrder(nameBox_, printEmployeeButton_);
    setTabOrder(printEmployeeButton_, diaryBox_);
    setTabOrder(diaryBox_, reservationsBox_);
    setTabOrder(reservationsBox_, dutyIdBox_);
    setTabOrder(dutyIdBox_, portrait_);
    setTabOrder(portrait_, landscape_);
    setTabOrder(landscape_, standard_);
    setTabOrder(standard_, simple_);
    setTabOrder(simple_, closeButton_);
}

// The check boxes take the stored state either way, while the radio pairs are changed by On alone.
// With printOption1 off, landscape stays chosen because BuildControls checked it.
void ShiftListPrintDialog::LoadOptions(const SettingsStore& store)
{
    diaryBox_->setChecked(store.Read(keys::printCheck4) == CheckBox::Ticked);
    reservationsBox_->setChecked(store.Read(keys::printCheck5) == CheckBox::Ticked);
    dutyIdBox_->setChecked(store.Read(keys::printCheck6) == CheckBox::Ticked);
    if (store.Read(keys::printOption1) == OnOff::On)
        portrait_->setChecked(true);
    if (store.Read(keys::printOption3) == OnOff::On)
        standard_->setChecked(true);
}

// One button of each radio pair is enough to store: portrait off means landscape, standard off
// means the simple form.
void ShiftListPrintDialog::SaveOptions(SettingsStore& store) const
{
    const auto box = [](const QCheckBox* b) { return b->isChecked() ? CheckBox::Ticked : CheckBox::Clear; };
    const auto onOff = [](bool on) { return on ? OnOff::On : OnOff::Off; };
    // Each write stands alone: one that fails keeps the others.
    store.Write(keys::printCheck4, box(diaryBox_));
    store.Write(keys::printCheck5, box(reservationsBox_));
    store.Write(keys::printCheck6, box(dutyIdBox_));
    store.Write(keys::printOption1, onOff(portrait_->isChecked()));
    store.Write(keys::printOption3, onOff(standard_->isChecked()));
}

// Applies the fields the opener filled in and leaves the controls of unset ones as they are. The
// handlers run as for user input, so the order of the steps counts.
void ShiftListPrintDialog::ApplyRequest(const ShiftListPrintRequest& r)
{
    if (r.from.isValid())
        fromPicker_->setDate(r.from);
    if (r.to.isValid())
        toPicker_->setDate(r.to);
    if (r.schedule)
        diaryBox_->setChecked(*r.schedule);
    if (r.reservations)
        reservationsBox_->setChecked(*r.reservations);
    if (r.employeeName) {
        // A whole name from the opener is that person, also beside a longer
        // name that holds it; another text lists the names holding it.
        nameBox_->setEditText(*r.employeeName);
        if (!nameBox_->ChosenId())
            nameBox_->Resolve();
        FilterEmployeeChoice();
    }
    // A change here runs SwitchEmployeeMode. Switching on keeps the name set above but clears the
    // undecided box, so undecidedOnly is applied after it; switching off empties the name.
    if (r.perEmployee)
        perEmployeeBox_->setChecked(*r.perEmployee);
    if (r.undecidedOnly)
        undecidedBox_->setChecked(*r.undecidedOnly);
}

// Swaps the print controls of the two modes. The copy count is disabled per employee because those
// runs pass a fixed count of 1 to Print.
void ShiftListPrintDialog::ShowModeControls(bool perEmployee)
{
    nameLabel_->setVisible(perEmployee);
    nameBox_->setVisible(perEmployee);
    printAllButton_->setVisible(!perEmployee);
    pdfAllLabel_->setVisible(!perEmployee);
    printEmployeeButton_->setVisible(perEmployee);
    pdfEmployeeLabel_->setVisible(perEmployee);
    copies_->setEnabled(!perEmployee);
    copiesLabel_->setEnabled(!perEmployee);
}

// Undecided shifts can be asked for in all-shifts mode alone, so entering the other mode unticks
// and locks that box. Leaving it unlocks the box but does not restore an earlier tick.
void ShiftListPrintDialog::SwitchEmployeeMode()
{
    const bool perEmployee = perEmployeeBox_->isChecked();
    ShowModeControls(perEmployee);
    if (perEmployee) {
        undecidedBox_->setChecked(false);
        undecidedBox_->setEnabled(false);
        nameBox_->setFocus();
    } else {
        undecidedBox_->setEnabled(true);
        // After this the box is empty when the mode is entered again; PrintEmployee takes an empty
        // name as everybody and asks before printing.
        if (!nameBox_->currentText().isEmpty())
            nameBox_->setEditText(QString());
        copies_->setFocus();
    }
}

// Copies the box's matches into choices_, from which the employee runs take their people. The
// constructor, ApplyRequest and PrintEmployee call it after setting the name, so that the list
// fits the text.
void ShiftListPrintDialog::FilterEmployeeChoice()
{
    // The box has looked the text up, completed a single match and, on
    // leaving, settled on the exact name; the print takes its employees.
    choices_.clear();
    for (const NameBoxEmployee& e : nameBox_->Matches())
        choices_.append({e.id, e.name});
    const std::optional<int> chosen = nameBox_->ChosenId();
    // The id of the chosen person, else that of the first match, else empty. With three matches
    // and nobody chosen it holds the first id although the run covers all three.
    txtId_->setText(chosen ? QString::number(*chosen)
                           : choices_.isEmpty() ? QString() : QString::number(choices_.constFirst().id));
}

// Reads the duty and the printer name anew from the session and the current printer. It is called
// after each dialog opened from here that may change them, and on every show.
void ShiftListPrintDialog::Refresh()
{
    lblTantou_->setVisible(session_.PerDutyMode);
    if (session_.PerDutyMode)
        lblTantou_->setText(DutyCaptionText(session_.Duty));
    lblPrinterName_->setText(u"Printer.DeviceName "_s + printer_.deviceName);
}

void ShiftListPrintDialog::ChooseDuty()
{
    // Without an opener the click does nothing.
    if (!session_.PerDutyMode || !opener_)
        return;
    // The duty chosen here is the program's from now on, the main window's
    // included: a print run later from anywhere filters by it.
    opener_->Open(u"frmSplashA"_s, DutyChoiceRequest{session_.Duty.DutyId, true}, this);
    Refresh();
}

// The result of exec() is not looked at: Refresh shows whatever printer is current once the dialog
// has closed.
void ShiftListPrintDialog::ChoosePrinterSettings()
{
    PrinterSettingsDialog dialog(session_, printer_, catalog_, this);
    dialog.exec();
    Refresh();
}

// The click passes an unset optional, which ConfirmTarget reads as output through the print
// dialog. MakePdfLink passes a set but empty string instead; the two must not be mixed up, since
// both lack a file name.
QPushButton* ShiftListPrintDialog::MakePrintButton(const char* name, const QRect& place, const QString& tip,
                                                   PrintRun run)
{
    auto* button = Make<QPushButton>(frame2_, name, place);
    button->setText(u"印刷(&P)"_s);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(std::nullopt); });
    return button;
}

ClickLabel* ShiftListPrintDialog::MakePdfLink(const char* name, const QRect& place, PrintRun run)
{
    auto* link = MakeLink(frame2_, name, u"Acrobat Distiller"_s, place, QColor(0, 0, 192));
    // The file is asked for by the run once it knows there is a list to
    // print (an empty name), so an empty period asks for no file.
    connect(link, &ClickLabel::clicked, this, [this, run] { (this->*run)(QString()); });
    return link;
}

// Proposes a name built from the period in the documents folder, or in the home folder when that
// one is unknown or does not exist. ConfirmTarget takes an empty result as a cancelled run.
QString ShiftListPrintDialog::AskPdfPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return AskSaveFileName(this, {FileDialogMode::Save, u"PDF ファイルに印刷"_s,
                                  QDir(folder).filePath(PdfFileProposal(u"シフト勤務予定表"_s, fromPicker_->date(), toPicker_->date()) + u".pdf"_s), u"PDF ファイル (*.pdf)"_s},
                           u"pdf"_s);
}

// Settles where the output goes; an unset result means the user backed out. A PDF target is a
// value made for this run, so the current printer stays as it was.
std::optional<CurrentPrinter> ShiftListPrintDialog::ConfirmTarget(const std::optional<QString>& pdfFile)
{
    if (pdfFile) {
        const QString path = pdfFile->isEmpty() ? AskPdfPath() : *pdfFile;
        if (path.isEmpty())
            return std::nullopt;
        return CurrentPrinter{PdfPrinterName(), path};
    }
    // The print dialog's answer is read from this session flag, not from exec(). Clearing it first
    // keeps a confirmation left from an earlier run from counting when the user cancels now.
    session_.PrintConfirmed = false;
    PrintDialog dialog(session_, printer_, catalog_, this);
    dialog.ProposePdfName(PdfFileProposal(u"シフト勤務予定表"_s, fromPicker_->date(), toPicker_->date()));
    dialog.exec();
    // Comes before the confirmation test so that the printer label is right after a cancelled
    // dialog too.
    Refresh();
    if (!session_.PrintConfirmed)
        return std::nullopt;
    return printer_;
}

// The part common to all runs: the period and the session's duty. The callers add the undecided
// filter or an employee id on their own copy.
ShiftListSelection ShiftListPrintDialog::Selection() const
{
    ShiftListSelection s;
    s.from = fromPicker_->date();
    s.to = toPicker_->date();
    s.dutyId = session_.Duty.DutyId;
    return s;
}

// Takes a snapshot of the controls and the session for one run. printedAt is left unset, so the
// list is stamped with the time of printing.
ShiftListPrintOptions ShiftListPrintDialog::Options() const
{
    ShiftListPrintOptions o;
    o.baseHour = session_.BaseHour;
    o.perEmployee = perEmployeeBox_->isChecked();
    o.reservations = reservationsBox_->isChecked();
    o.dutyIds = dutyIdBox_->isChecked() && dutyIdBox_->isEnabled();
    o.standardReservations = standard_->isChecked();
    o.from = fromPicker_->date();
    o.to = toPicker_->date();
    o.perDutyMode = session_.PerDutyMode;
    o.dutyCaption = DutyCaptionText(session_.Duty);
    o.fontName = session_.PrintFontName;
    return o;
}

ShiftListLayout ShiftListPrintDialog::Layout() const
{
    return ChooseShiftListLayout(diaryBox_->isChecked(), portrait_->isChecked());
}

// Returns true when the job was printed, false when the user cancelled or the job failed. The
// options are read after the target is settled, so session changes made while the print dialog was
// open count.
bool ShiftListPrintDialog::Print(const QList<QList<ShiftRow>>& lists, int copies,
                                 const std::optional<QString>& pdfFile)
{
    const auto target = ConfirmTarget(pdfFile);
    if (!target)
        return false;
    // One store serves the whole job, so its first read error can be asked for at the end.
    const ShiftListDayStore days(db_);
    const ShiftListPrintOptions options = Options();
    const ShiftListLayout layout = Layout();
    const bool printed = RunPrintJob(this, *target, catalog_, u"シフト勤務予定表"_s, [&](PrintCanvas& canvas) {
        // Every list (each copy, each employee) begins on a page of its own;
        // the page asked for after the last one adds nothing.
        for (const QList<ShiftRow>& rows : lists) {
            // One list with 3 copies is rendered three times in a row; four employee lists with 1
            // copy give four renderings. A PDF holds them all in one file.
            for (int copy = 0; copy < copies; ++copy) {
                RenderShiftList(canvas, layout, rows, days, options);
                canvas.NewPage();
            }
        }
    });
    // A failed read of reservations or schedule entries does not stop the job. The user is told
    // afterwards, and the run still counts as printed.
    if (printed && !days.FirstError().isEmpty())
        Caution(this, u"一部の予約表・予定表を印刷できませんでした。\n"_s + days.FirstError());
    return printed;
}

// Loads the rows and tells the user about a failure or an empty period itself, so a caller just
// returns on an unset result. A returned list has at least one row.
std::optional<QList<ShiftRow>> ShiftListPrintDialog::ShiftsToPrint(const ShiftListSelection& s)
{
    const auto rows = LoadShiftListRows(db_, s);
    if (!rows) {
        Caution(this, rows.error);
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        Inform(this, kNoShifts);
        return std::nullopt;
    }
    return *rows;
}

void ShiftListPrintDialog::PrintAllShifts(const std::optional<QString>& pdfFile)
{
    ShiftListSelection s = Selection();
    s.undecidedOnly = undecidedBox_->isChecked();
    const auto rows = ShiftsToPrint(s);
    if (!rows)
        return;
    // The count goes back to 1 after a successful print alone; a cancelled or failed run keeps it
    // for the next try.
    if (Print({*rows}, copies_->value(), pdfFile))
        copies_->setValue(1);
}

// Prints one person's list, or hands over to PrintEachEmployee when the name leaves several. An
// empty name and the caption for everybody both need a confirmation first.
void ShiftListPrintDialog::PrintEmployee(const std::optional<QString>& pdfFile)
{
    const QString text = nameBox_->currentText();
    if (text.isEmpty() || text == AllEmployeesChoiceText()) {
        if (!AskYesNo(this, u"すべての従業員分を印刷します。よろしいですか？"_s))
            return;
        // Both branches leave the box with the caption for everybody and its list; Relist covers
        // the case where the text is already there. FilterEmployeeChoice then carries that list
        // into choices_.
        if (text == AllEmployeesChoiceText())
            nameBox_->Relist();
        else
            nameBox_->setEditText(AllEmployeesChoiceText());
        FilterEmployeeChoice();
    }
    // A typed name that matches nobody is a matter of the name, not of the
    // shifts of the period.
    if (choices_.isEmpty()) {
        Inform(this, kChooseName);
        nameBox_->setFocus();
        return;
    }
    // The one person the box chose; a list of one stands for that one too
    // ("すべての従業員分" in a workplace of one employee).
    std::optional<int> employeeId = nameBox_->ChosenId();
    if (!employeeId && choices_.size() == 1)
        employeeId = choices_.constFirst().id;
    // Several matches and nobody chosen: a typed part of a name that fits three people prints
    // those three, each with a list of their own.
    if (!employeeId) {
        PrintEachEmployee(pdfFile);
        return;
    }
    ShiftListSelection s = Selection();
    s.employeeId = *employeeId;
    const auto rows = ShiftsToPrint(s);
    if (!rows)
        return;
    Print({*rows}, 1, pdfFile);
}

// Prints one list for each entry of choices_, so FilterEmployeeChoice must have run for the
// present name. A single check over the whole period comes first and spares the loading per
// employee when there are no shifts.
void ShiftListPrintDialog::PrintEachEmployee(const std::optional<QString>& pdfFile)
{
    const ShiftListSelection base = Selection();
    const auto any = PeriodHasShifts(db_, base.from, base.to, base.dutyId);
    if (!any) {
        Caution(this, KnownStorageCause(any.error, u"シフト表の印刷"_s));
        return;
    }
    if (!*any) {
        Inform(this, kNoShifts);
        return;
    }
    // The lists are gathered before the print dialog, so a choice of
    // employees without shifts is told instead of printing nothing.
    QList<QList<ShiftRow>> lists;
    for (const PrintEmployeeChoice& c : std::as_const(choices_)) {
        ShiftListSelection s = base;
        s.employeeId = c.id;
        // Loads directly instead of through ShiftsToPrint, which would show a message for each
        // employee without shifts.
        const auto rows = LoadShiftListRows(db_, s);
        // One failed load gives up the whole run. Nothing has been printed by then, so no partial
        // set of lists comes out.
        if (!rows) {
            Caution(this, rows.error);
            return;
        }
        // An empty list draws nothing, but Print would still ask for a new page after it. Of five
        // employees, two without shifts, three lists go on.
        if (!rows->isEmpty())
            lists.append(*rows);
    }
    if (lists.isEmpty()) {
        Inform(this, kNoShifts);
        return;
    }
    Print(lists, 1, pdfFile);
}

// Accepting, rejecting and closing the window all pass through here in QDialog, so the options and
// the period are kept however the dialog ends, whether or not anything was printed.
void ShiftListPrintDialog::done(int result)
{
    SettingsStore store;
    SaveOptions(store);
    session_.Period = {fromPicker_->date(), toPicker_->date()};
    QDialog::done(result);
}

void ShiftListPrintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Together with centred_ this places the dialog once, and a position the user chose
    // later is kept.
    if (!event->spontaneous() && !centred_) {
        // In the middle of the screen the main window is on, not over the
        // main window itself.
        centred_ = true;
        const QWidget* over = parentWidget() ? parentWidget()->window() : this;
        if (const QScreen* screen = over->screen()) {
            // The frame includes the title bar, and move() takes the frame's corner for a window,
            // so the centre is worked out on the frame and not on the contents.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    Refresh();
}

// Watches the two date pickers for Enter and the two week buttons for the mouse. Other events go
// on to QDialog unchanged.
bool ShiftListPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the one on the keypad. Returning true swallows the key; otherwise it could
        // reach the dialog and press its default button while a date is being entered.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == fromPicker_) {
                toPicker_->setFocus();
                return true;
            }
            if (watched == toPicker_) {
                perEmployeeBox_->setFocus();
                return true;
            }
        }
    }
    // Passes hovered as true, which is what replaces the first tip. Mouse moves count as well, so
    // the tip is renewed when the pointer stays on the button after a click. The event itself
    // still goes on to the button.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (watched == weekButton_)
            RenewPeriodTip(weekButton_, fromPicker_->date(), true);
        else if (watched == extendButton_)
            RenewPeriodTip(extendButton_, toPicker_->date(), true);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace divez
