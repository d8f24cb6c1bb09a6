/*
 * Shows one employee's pay for a period, lets a few amounts be changed by hand, then stores and
 * prints it. A new name or date leads through LoadSlipEmployee to ComputeSlipPay, which fills row_
 * from the attendance; typing in an amount box goes through AmountEdited, which changes row_ and
 * recomputes only deductions and net pay. Both paths end in ShowPay, which writes row_ into the
 * boxes with filling_ set, so that its own writes are not taken for edits. SaveAndPrintPaySlip
 * works from row_, not from the box texts, so an accepted edit has to reach row_ first.
 */
#include "payroll/pay_slip_dialog.h"

#include "core/payroll/exact_money.h"
#include "core/payroll/pay_slip_print.h"
#include "payroll/slip_widgets.h"
#include "core/printing/print_canvas.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace divez {

namespace {

const QString kEditableColour = QStringLiteral("#F4ECEC");

// The boxes the manager may change, and where the pay keeps each.
const QStringList& EditableAmounts()
{
    // These must be the same boxes that BuildUi marks editable. A box missing here would have its
    // text rewritten by ShowPay(true) while the user is still typing in it.
    static const QStringList names{QStringLiteral("Text9"), QStringLiteral("Text23"), QStringLiteral("Text33"),
                                   QStringLiteral("Text4")};
    return names;
}

QString AmountCaption(const QString& box)
{
    if (box == QLatin1String("Text9"))
        return QStringLiteral("従業員販売");
    if (box == QLatin1String("Text23"))
        return QStringLiteral("調整額");
    if (box == QLatin1String("Text33"))
        return QStringLiteral("特別手当");
    // Whatever is not one of the three names above counts as Text4, so only names from
    // EditableAmounts may be passed.
    return QStringLiteral("通勤手当");
}

// Gives a pointer into the row passed in, so a caller can read or write the amount behind a box;
// it is valid only as long as that row. As in AmountCaption, any other name ends at the commuting
// allowance.
qint64* AmountField(PayHistoryRow& row, const QString& box)
{
    if (box == QLatin1String("Text9"))
        return &row.staffPurchases;
    if (box == QLatin1String("Text23"))
        return &row.adjustment;
    if (box == QLatin1String("Text33"))
        return &row.specialAllowance;
    return &row.commuting;
}

// A label that runs a command when clicked (the link to the employee card).
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> click, QWidget* parent)
        : QLabel(text, parent), click_(std::move(click))
    {
        setStyleSheet(QStringLiteral("QLabel { color: navy; text-decoration: underline; }"
                                     "QLabel:disabled { color: gray; }"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // QLabel has no plain clicked signal, so the stored callback runs on release of the left
        // button. A disabled link or an empty callback does nothing.
        if (event->button() == Qt::LeftButton && isEnabled() && click_)
            click_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> click_;
};

}  // namespace

// The order matters: BuildUi creates the pickers that SetPeriod writes to, and no employee is
// chosen yet, so SetPeriod computes nothing before the tax table is loaded. Each end of the period
// falls back to today on its own when the session is null or holds no valid date for it. A table
// that fails to load leaves the dialog usable, with the reason in the notice, but
// SaveAndPrintPaySlip then refuses to store.
EmployeePaySlipDialog::EmployeePaySlipDialog(const QSqlDatabase& db, SessionState* session, EditRights rights,
                                             ScreenOpener* opener, const QString& taxTableFolder, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), rights_(rights), opener_(opener)
{
    setObjectName(QStringLiteral("DialogPrintB"));
    setWindowTitle(QStringLiteral("従業員別　給料明細印刷"));
    BuildUi();
    const QDate today = QDate::currentDate();
    SetPeriod(session_ && session_->Period.From.isValid() ? session_->Period.From : today,
              session_ && session_->Period.To.isValid() ? session_->Period.To : today);
    tableLoad_ = LoadMonthlyTaxTable(taxTableFolder, table_);
    if (!tableLoad_)
        notice_->setText(tableLoad_.error);
    ShowPay();
    // An empty name list would look like a shop without staff.
    if (!nameBox_->LookupError().isEmpty())
        CautionWhenShown(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
}

EmployeePaySlipDialog::~EmployeePaySlipDialog()
{
    // Hiding the dialog ends the edit of the focused box: its signals must
    // not reach the members already gone by then.
    for (QLineEdit* box : std::as_const(boxes_))
        box->disconnect(this);
}

// Creates the controls and connects them. Positions are in twips, which SlipRect converts, while
// plain move and size calls divide by kSlipTwipsPerPixel themselves. The print and recompute
// buttons and the card link start disabled, because SetChosen enables them only once an employee
// is picked.
void EmployeePaySlipDialog::BuildUi()
{
    setFixedSize(11910 / kSlipTwipsPerPixel, 7965 / kSlipTwipsPerPixel);

    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("Frame1"));
    left->setGeometry(SlipRect(120, 600, 3255, 6015));
    left->setStyleSheet(QStringLiteral("QFrame#Frame1 { background-color: %1; }").arg(kEditableColour));
    auto* right = new QFrame(this);
    right->setObjectName(QStringLiteral("Frame2"));
    right->setFrameShape(QFrame::StyledPanel);
    right->setGeometry(SlipRect(3360, 600, 8295, 6015));

    auto* periodLabel = MakeSlipLabel(QStringLiteral("期間(&T)"), 240, 180, left);
    fromEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker1"), left);
    fromEdit_->setGeometry(SlipRect(480, 480, 2535, 315));
    periodLabel->setBuddy(fromEdit_);
    MakeSlipLabel(QStringLiteral(" ～"), 240, 960, left);
    toEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker2"), left);
    toEdit_->setGeometry(SlipRect(480, 960, 2535, 315));
    auto* nameLabel = MakeSlipLabel(QStringLiteral("従業員氏名(&N)"), 240, 1500, left);
    nameBox_ = MakeNamePicker(QStringLiteral("dbcName"), SlipRect(480, 1800, 2535, 315), db_, PickScope::Active, left);
    nameLabel->setBuddy(nameBox_);
    cardLink_ = new LinkLabel(QStringLiteral("従業員情報　"), [this] { OpenEmployeeCard(); }, left);
    cardLink_->setObjectName(QStringLiteral("Label1"));
    cardLink_->move(1920 / kSlipTwipsPerPixel, 2280 / kSlipTwipsPerPixel);
    cardLink_->setEnabled(false);
    passCheck_ = new QCheckBox(QStringLiteral("定期代を支給する(&W)"), left);
    passCheck_->setObjectName(QStringLiteral("Check1"));
    passCheck_->setChecked(true);
    passCheck_->setGeometry(SlipRect(360, 2640, 2800, 300));
    MakeSlipLabel(QStringLiteral(" 印刷部数"), 240, 3480, left);
    copies_ = new QSpinBox(left);
    copies_->setObjectName(QStringLiteral("Text26"));
    copies_->setRange(1, 99);
    copies_->setValue(1);
    copies_->setGeometry(SlipRect(1200, 3440, 1410, 330));
    printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), left);
    printButton_->setObjectName(QStringLiteral("Command3"));
    printButton_->setGeometry(SlipRect(360, 3960, 2535, 375));
    printButton_->setEnabled(false);

    MoveFocusOnEnter(fromEdit_, toEdit_);
    MoveFocusOnEnter(toEdit_, nameBox_);
    // The pickers are put in order before the load, since LoadSlipEmployee does nothing for an
    // invalid period. The last argument tells which end was moved.
    connect(fromEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
        LoadSlipEmployee();
    });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, false);
        LoadSlipEmployee();
    });
    // The two signals differ in effect: a changed text starts the manual amounts over, while
    // merely leaving the box keeps them if the employee is still the same.
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, [this] { TakeChosenEmployee(true); });
    connect(nameBox_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) {
        if (outcome == NameBoxOutcome::Failed)
            Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
        TakeChosenEmployee(false);
    });
    // clicked fires for the user only, not for setChecked. The new state reaches the pay through
    // Rules, which reads the check box at each computation.
    connect(passCheck_, &QCheckBox::clicked, this, [this] {
        if (EmployeeChosen())
            ComputeSlipPay();
    });
    connect(printButton_, &QPushButton::clicked, this, &EmployeePaySlipDialog::SaveAndPrintPaySlip);

    // The pay: labels and boxes in two columns of the right-hand frame.
    struct Field {
        // A null caption means that no label is made: Text23 has an editable caption beside it
        // instead, created after this table.
        const char* control;
        const char* caption;
        int column;  // 0 left, 1 right
        int row;
        bool editable;
    };
    const Field fields[] = {
        {"Text8", "勤務日数", 0, 0, false},     {"Text1", "勤務時間", 0, 1, false},
        {"Text3", "（残業時間）", 0, 2, false}, {"Text30", "（早朝時間）", 0, 3, false},
        {"Text31", "（深夜時間）", 0, 4, false}, {"Text17", "厚生年金", 0, 7, false},
        {"Text18", "社会保険等", 0, 8, false},  {"Text10", "所得税", 0, 9, false},
        {"Text34", "住民税", 0, 10, false},     {"Text9", "従業員販売", 0, 11, true},
        {"Text23", nullptr, 0, 12, true},       {"Text11", "支給額", 0, 13, false},
        {"Text6", "基本給", 1, 1, false},       {"Text7", "残業手当", 1, 2, false},
        {"Text29", "早朝割増手当", 1, 3, false}, {"Text32", "深夜割増手当", 1, 4, false},
        {"Text33", "特別手当", 1, 5, true},     {"Text4", "通勤手当", 1, 6, true},
        {"Text37", "課税対象額", 1, 7, false},  {"Text12", "控除後対象額", 1, 8, false},
    };
    // Rows are 360 twips apart starting at 240, so Text9 in row 11 sits at 240 + 3960 = 4200. In
    // the right column rows 0 and 10 stay free for the rate list and the tax column boxes placed
    // below.
    for (const Field& f : fields) {
        const int labelX = f.column == 0 ? 240 : 3480;
        const int boxX = f.column == 0 ? 1440 : 4680;
        const int width = f.column == 0 ? 1695 : 2175;
        const int y = 240 + 360 * f.row;
        if (f.caption)
            MakeSlipLabel(QString::fromUtf8(f.caption), labelX, y, right);
        const QString name = QString::fromUtf8(f.control);
        QLineEdit* box = MakeAmountBox(name, SlipRect(boxX, y, width, 300), f.editable, kEditableColour, right);
        boxes_.insert(name, box);
        if (f.editable) {
            // Connected for each change of text, so the derived figures follow the typing. Writes
            // by ShowPay arrive here as well and are dropped through filling_.
            connect(box, &QLineEdit::textChanged, this, [this, box] { AmountEdited(box); });
            // The amount an edit that ends well leaves is the one a later
            // mistyped text falls back to.
            connect(box, &QLineEdit::editingFinished, this, [this, box] {
                // Text that cannot be read leaves the earlier settled amount in place, so the
                // fallback survives a bad edit.
                if (const std::optional<qint64> yen = ReadYenBox(box->text()))
                    settled_.insert(box->objectName(), *yen);
            });
        }
    }
    QLineEdit* caption = MakeAdjustmentCaption(SlipRect(240, 240 + 360 * 12, 1095, 300), kEditableColour, right);
    boxes_.insert(caption->objectName(), caption);
    // The caption goes straight into row_ without any recomputation, as no figure depends on it.
    connect(caption, &QLineEdit::textChanged, this, [this, caption] {
        if (!filling_)
            row_.adjustmentLabel = caption->text();
    });

    MakeSlipLabel(QStringLiteral("時給"), 3480, 240, right);
    rateList_ = new QListWidget(right);
    rateList_->setObjectName(QStringLiteral("List1"));
    rateList_->setGeometry(SlipRect(4680, 240, 2175, 330));
    rateList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    MakeSlipLabel(QStringLiteral("税表区分"), 3840, 240 + 360 * 10, right);
    // Tax column and number of dependants share row 10 of the right column, each with its own
    // label.
    for (const auto& [name, x] : {std::pair{"Text13", 4680}, std::pair{"Text24", 6240}}) {
        QLineEdit* box = MakeShownBox(QString::fromUtf8(name), right);
        box->setGeometry(SlipRect(x, 240 + 360 * 10, 615, 300));
        boxes_.insert(box->objectName(), box);
    }
    MakeSlipLabel(QStringLiteral("扶養親族"), 5400, 240 + 360 * 10, right);

    recomputeButton_ = new QPushButton(QStringLiteral("再計算(&R)"), right);
    recomputeButton_->setObjectName(QStringLiteral("Command2"));
    recomputeButton_->setGeometry(SlipRect(4680, 4800, 2175, 375));
    recomputeButton_->setEnabled(false);
    connect(recomputeButton_, &QPushButton::clicked, this, &EmployeePaySlipDialog::ComputeSlipPay);

    notice_ = new QLabel(right);
    notice_->setObjectName(QStringLiteral("Label9"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("QLabel { color: #C00000; }"));
    notice_->setGeometry(SlipRect(240, 5280, 7800, 660));

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(SlipRect(5160, 7440, 1575, 375));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void EmployeePaySlipDialog::SetPeriod(const QDate& from, const QDate& to)
{
    // Signals are blocked so that setting two dates causes one load, made explicitly at the end,
    // and not one per picker. An end before the start is raised to it: from the 10th to the 1st
    // becomes the 10th to the 10th.
    const QSignalBlocker a(fromEdit_), b(toEdit_);
    fromEdit_->setDate(from);
    toEdit_->setDate(to < from ? from : to);
    LoadSlipEmployee();
}

PayPeriod EmployeePaySlipDialog::Period() const
{
    return {fromEdit_->date(), toEdit_->date()};
}

QString EmployeePaySlipDialog::Notice() const
{
    return notice_->text();
}

PayRunRules EmployeePaySlipDialog::Rules() const
{
    // Read anew at each call, so a change to the check box or the session counts from the next
    // computation on.
    return SessionPayRunRules(session_, passCheck_->isChecked());
}

// Id 0 stands for no employee. Printing also needs editing rights because it stores a row;
// recomputing and the card link need only a chosen employee.
void EmployeePaySlipDialog::SetChosen(int employeeId)
{
    employeeId_ = employeeId;
    const bool chosen = employeeId != 0;
    cardLink_->setEnabled(chosen);
    printButton_->setEnabled(chosen && rights_.CanEdit());
    recomputeButton_->setEnabled(chosen);
}

void EmployeePaySlipDialog::ChooseEmployee(const QString& text)
{
    // As if typed and left: the exact name first, then the one match.
    nameBox_->PickName(text);
    TakeChosenEmployee(false);
}

// Both signals of the name box and ChooseEmployee come through here. The manual amounts are
// cleared before the new employee is loaded, because ComputeSlipPay carries purchases, adjustment
// and caption over and would otherwise give them to the next person.
void EmployeePaySlipDialog::TakeChosenEmployee(bool textChanged)
{
    const int chosen = nameBox_->ChosenId().value_or(0);
    // Leaving the box on the employee already shown keeps what was entered.
    if (!textChanged && chosen == employeeId_)
        return;
    // A new search starts the manual amounts over.
    row_.staffPurchases = 0;
    row_.incomeTax = 0;
    row_.adjustment = 0;
    row_.net = 0;
    row_.adjustmentLabel = QStringLiteral("調整額");
    taxableGross_ = 0;
    taxableAfter_ = 0;
    // A failed lookup is reported as an error, so that it is not mistaken for a name without a
    // match.
    if (textChanged && !nameBox_->LookupError().isEmpty()) {
        SetChosen(0);
        ShowPay();
        Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
        return;
    }
    SetChosen(chosen);
    // With nobody chosen nothing is loaded, so the boxes are brought up to date here; otherwise
    // ComputeSlipPay does it.
    if (!EmployeeChosen()) {
        ShowPay();
        return;
    }
    LoadSlipEmployee();
}

// Reads the employee's rates and deductions again, then recomputes the pay. It runs on each change
// of period or employee and after the employee card, so changes stored meanwhile are picked up.
// Without a chosen employee or a valid period it leaves everything as it is.
void EmployeePaySlipDialog::LoadSlipEmployee()
{
    if (!EmployeeChosen() || !Period().IsValid())
        return;
    // ReadChosenEmployee gets a callback that takes back the choice, which also disables the
    // buttons tied to it.
    const std::optional<PayrollEmployee> employee = ReadChosenEmployee(db_, employeeId_, this, [this] { SetChosen(0); });
    if (!employee)
        return;
    employee_ = *employee;
    {
        const QSignalBlocker block(rateList_);
        rateList_->clear();
        rateList_->addItems({QStringLiteral("基本時給： ") + QString::number(employee_.hourlyRate),
                             QStringLiteral("残業時給： ") + QString::number(employee_.overtimeRate),
                             QStringLiteral("早朝時給： ") + QString::number(employee_.earlyRate),
                             QStringLiteral("深夜時給： ") + QString::number(employee_.nightRate)});
        // One line high: the four rates are scrolled through.
        rateList_->setFixedHeight(rateList_->sizeHintForRow(0) + 2 * rateList_->frameWidth());
    }
    ComputeSlipPay();
}

// Builds the whole pay anew from attendance, employee and rules. 特別手当 and 通勤手当 come from the
// computation again, so amounts typed there are replaced, whereas 従業員販売, the adjustment and its
// caption are kept.
void EmployeePaySlipDialog::ComputeSlipPay()
{
    if (!EmployeeChosen() || !Period().IsValid())
        return;
    AttendanceTotals totals;
    // row_ has not been touched yet, so a failed read leaves the previous figures standing.
    if (const DbResult r = ReadAttendanceTotalsOf(db_, employeeId_, Period(), totals); !r) {
        Caution(this, QStringLiteral("出勤簿を読み込めませんでした。\n") + r.error);
        return;
    }
    // The payroll run's own computation; what the manager entered as
    // purchases and adjustment stays.
    const ComputedPay pay = ComputePay(employee_, totals, Rules(), table_);
    // Put aside first, because the next assignment to row_ replaces the entire row.
    const qint64 purchases = row_.staffPurchases;
    const qint64 adjustment = row_.adjustment;
    const QString label = row_.adjustmentLabel;
    row_ = pay.row;
    row_.staffPurchases = purchases;
    row_.adjustment = adjustment;
    row_.adjustmentLabel = label;
    // Must follow the three restored values, so that net pay is taken from the row as it will be
    // shown and stored.
    row_.net = NetPay(row_);
    taxableGross_ = pay.taxableGross;
    taxableAfter_ = pay.taxableAfterInsurance;
    tax_ = pay.tax;
    // Set before ShowPay, which leaves the hours and pay boxes blank as long as nothing has been
    // computed.
    computed_ = true;
    ShowPay();
}

// The lighter path after a typed amount: attendance is not read and the earnings in row_ stay, so
// what was typed in 特別手当 or 通勤手当 survives. Only social insurance, income tax, net pay and the
// taxable amounts are derived again from row_.
void EmployeePaySlipDialog::RecomputeTaxAndNetPay()
{
    // Until the first computation neither employee_ nor row_ holds pay to derive anything from.
    if (!computed_)
        return;
    EmployeeDeductions deductions;
    deductions.socialInsurance = employee_.socialInsurance;
    deductions.employmentInsuranceRateMicros = employee_.employmentInsuranceRateMicros;
    deductions.taxColumnText = employee_.taxColumnText;
    deductions.dependants = employee_.dependants;
    const RecomputedPay r = RecomputeDeductions(row_, deductions, Rules().secondaryRatePercentMicros, table_);
    row_.socialInsurance = r.socialInsurance;
    row_.incomeTax = r.incomeTax;
    row_.net = r.net;
    // The namespace is needed: inside the class the plain name would find the member
    // TaxableGross(), which takes no row.
    taxableGross_ = divez::TaxableGross(row_);
    taxableAfter_ = r.taxableAfterInsurance;
    tax_ = r.tax;
}

// Takes a changed amount into row_ and refreshes what depends on it. With 5000 settled, typing 500
// puts 500 into row_ at once; if the text then becomes unreadable, row_ goes back to 5000, not to
// 500, because the edit never ended on 500.
void EmployeePaySlipDialog::AmountEdited(QLineEdit* box)
{
    if (filling_)
        return;
    const QString name = box->objectName();
    const std::optional<qint64> yen = ReadYenBox(box->text());
    if (!yen) {
        // A mistyped or half-typed text counts for nothing: the figures are
        // those of the amount the box held before the edit, never of the
        // part of the text that happens to read as a number.
        MarkAmountBox(box, true, kEditableColour);
        *AmountField(row_, name) = settled_.value(name);
        RecomputeTaxAndNetPay();
        // The box keeps the faulty text, since ShowPay(true) skips editable boxes. The message has
        // to come afterwards, because ShowPay sets the notice itself.
        ShowPay(true);
        notice_->setText(AmountCaption(name) + QStringLiteral("の金額に誤りがあります。"));
        return;
    }
    MarkAmountBox(box, false, kEditableColour);
    *AmountField(row_, name) = *yen;
    // Only purchases and the adjustment raise this flag, and only once the text reads as an
    // amount.
    if (name == QLatin1String("Text9") || name == QLatin1String("Text23"))
        adjustmentEdited_ = true;
    RecomputeTaxAndNetPay();
    // The edited boxes keep what was typed; everything they feed is shown anew.
    ShowPay(true);
}

// Stops at the first unreadable box in the order of EditableAmounts and names it by its caption;
// which is left untouched when all can be read.
bool EmployeePaySlipDialog::AmountsValid(QString* which) const
{
    for (const QString& name : EditableAmounts()) {
        if (!ReadYenBox(boxes_.value(name)->text())) {
            *which = AmountCaption(name);
            return false;
        }
    }
    return true;
}

// Writes row_ and the taxable amounts into the boxes and sets the notice. The full form also
// replaces the editable boxes; derivedOnly is for use during typing, where rewriting the box would
// disturb the user's text and cursor.
void EmployeePaySlipDialog::ShowPay(bool derivedOnly)
{
    // While this is set, textChanged from the writes below is ignored. Without it, writing one box
    // would start a recomputation in the middle of filling the others.
    filling_ = true;
    const PayHistoryRow& r = row_;
    auto set = [this, derivedOnly](const char* name, const QString& text) {
        const QString control = QString::fromUtf8(name);
        if (derivedOnly && (EditableAmounts().contains(control) || control == QLatin1String("Text22")))
            return;
        boxes_.value(control)->setText(text);
    };
    const bool shown = computed_ && EmployeeChosen();
    // Without a computed pay for a chosen employee these boxes are blank. The deductions and
    // totals are written even then, as amounts.
    auto yen = [shown](qint64 v) { return shown ? YenBoxText(v) : QString(); };
    auto hours = [shown](double v) { return shown ? HoursBoxText(v) : QString(); };
    set("Text8", yen(r.daysWorked));
    set("Text1", hours(r.workHours));
    set("Text3", hours(r.overtimeHours));
    set("Text30", hours(r.earlyHours));
    set("Text31", hours(r.nightHours));
    set("Text6", yen(r.basePay));
    set("Text7", yen(r.overtimePay));
    set("Text29", yen(r.earlyPay));
    set("Text32", yen(r.nightPay));
    set("Text33", yen(r.specialAllowance));
    set("Text4", yen(r.commuting));
    set("Text17", YenBoxText(shown ? r.pension : 0));
    set("Text18", YenBoxText(shown ? r.socialInsurance : 0));
    set("Text10", YenBoxText(r.incomeTax));
    set("Text34", YenBoxText(shown ? r.residentTax : 0));
    set("Text9", YenBoxText(r.staffPurchases));
    set("Text22", r.adjustmentLabel);
    set("Text23", YenBoxText(r.adjustment));
    set("Text11", YenBoxText(r.net));
    set("Text37", YenBoxText(taxableGross_));
    set("Text12", YenBoxText(taxableAfter_));
    set("Text13", shown ? employee_.taxColumnText : QString());
    set("Text24", shown ? QString::number(employee_.dependants) : QString());
    // A full write is a new starting point: error marks go away, and the amounts just written
    // become the fallback for the next faulty edit. AmountEdited cannot do this, as filling_ keeps
    // it out.
    if (!derivedOnly) {
        for (const QString& name : EditableAmounts()) {
            MarkAmountBox(boxes_.value(name), false, kEditableColour);
            settled_.insert(name, *AmountField(row_, name));
        }
    }
    // A refused table says why, naming its file and line; the missing row
    // of an amount is only worth saying with a table in force.
    QString notice = tableLoad_ ? QString() : tableLoad_.error;
    if (tableLoad_ && shown && !tax_.Found())
        notice = NoTaxRowNotice(employee_.name, taxableAfter_);
    notice_->setText(notice);
    filling_ = false;
}

void EmployeePaySlipDialog::OpenEmployeeCard()
{
    if (!EmployeeChosen() || !opener_)
        return;
    // The card receives the same editing rights as this dialog.
    opener_->Open(QStringLiteral("frmTekiyoSub"), ScreenRequest(EmployeeCardRequest{employeeId_}).WithRights(rights_),
                  this);
    // Rates or deductions may have been changed in the card, so the employee is read again and the
    // pay recomputed.
    LoadSlipEmployee();
}

// Runs its checks first, then asks, then stores, then prints. Nothing is stored before the
// confirmation, and since storing comes before printing, the messages after that point say that
// the slip was saved even though it could not be printed.
void EmployeePaySlipDialog::SaveAndPrintPaySlip()
{
    if (!EmployeeChosen() || !Period().IsValid() || !computed_)
        return;
    // The button is already disabled without rights, but this command is public and can be called
    // directly.
    if (!rights_.CanEdit()) {
        Inform(this, QStringLiteral("ログインしていないため、給料明細を保存できません。"));
        return;
    }
    QString which;
    // An amount typed in another form (1,200) shows as it is stored.
    for (const QString& name : EditableAmounts())
        SettleAmountBox(boxes_.value(name));
    // With an unreadable text in a box, row_ holds the settled amount instead. Saving then would
    // store a figure other than the one on screen.
    if (!AmountsValid(&which)) {
        Caution(this, which + QStringLiteral("の金額に誤りがあります。"));
        return;
    }
    // Without a loaded table the income tax has no basis, so no slip is stored.
    if (!tableLoad_) {
        Caution(this, tableLoad_.error);
        return;
    }
    if (!print_.Confirm(*this))
        return;

    // What is stored and printed is exactly what the boxes show.
    PayHistoryRow stored = row_;
    // row_ carries only the pay itself; employee and period are filled in on the copy, which then
    // serves both the store and the print.
    stored.employeeId = employeeId_;
    stored.name = employee_.name;
    stored.from = Period().from;
    stored.to = Period().to;
    if (const DbResult r = AppendPaySlipRow(db_, stored); !r) {
        Caution(this, QStringLiteral("給料明細を保存できませんでした。\n") + r.error);
        return;
    }
    QList<SlipAttendanceRow> attendance;
    // Uses the period of the stored row, so the attendance lines on the slip cover the same days
    // as its figures.
    if (const DbResult r = ReadSlipAttendance(db_, employeeId_, stored.from, stored.to, attendance); !r) {
        Caution(this, QStringLiteral("給料明細は保存しましたが、出勤簿を読み込めないため印刷できませんでした。\n") + r.error);
        return;
    }
    PaySlipStyle style;
    // The session may be null; the slip then has no company name and uses a fixed font.
    style.companyName = session_ ? session_->CompanyName : QString();
    style.fontName = session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック");
    style.hoursX = 65;
    int pages = 0;
    // Pay, attendance and style are gathered beforehand, so the drawing callback needs no database
    // access.
    const Result<> printed =
        print_.PrintCopies(QStringLiteral("給料明細"), copies_->value(),
                           [&](PrintCanvas& canvas) { return PrintPaySlip(canvas, stored, attendance, style); },
                           pages);
    if (!printed)
        Caution(this, QStringLiteral("給料明細は保存しましたが、印刷できませんでした。\n") + printed.error);
    else
        print_.TellWritten(*this, pages);
}

}  // namespace divez
