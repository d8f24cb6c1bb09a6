/*
 * Computes, stores and prints the bonus slip of one employee. Taking an employee or changing the
 * date rereads the employee's row and then recomputes, while editing an amount only recomputes.
 * Recompute reads the typed boxes, looks up the previous month's pay and fills the shared tax
 * result, which is then displayed and, on saving, copied into both the history row and the printed
 * slip. The amount boxes are reached by object name through one hash, so the widgets have to exist
 * before the constructor sets the date or reports a table that failed to load.
 */
#include "payroll/bonus_slip_dialog.h"

#include "core/payroll/exact_money.h"
#include "payroll/slip_widgets.h"
#include "core/printing/print_canvas.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>

namespace divez {

namespace {

const QString kEditableColour = QStringLiteral("#E6E6F2");

// The entries below are paired by index with the targets array in Recompute (bonus, pension,
// social insurance, adjustment). Moving or adding one needs the same change there and in its loop
// bound of 4. The order also decides which complaint is shown when several boxes are unreadable.
struct Amount {
    const char* box;
    const char* message;  // shown when the box holds no amount
};
// The boxes typed by the manager, in the order they are read.
constexpr Amount kAmounts[] = {
    {"Text1", "賞与の金額に誤りがあります。"},
    {"Text17", "厚生年金の金額に誤りがあります。"},
    {"Text18", "社会保険等の金額に誤りがあります。"},
    {"Text23", "調整額の金額に誤りがあります。"},
};

}  // namespace

BonusSlipDialog::BonusSlipDialog(const QSqlDatabase& db, SessionState* session, EditRights rights,
                                 ScreenOpener* opener, const QString& tableFolder, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), rights_(rights), opener_(opener)
{
    setObjectName(QStringLiteral("DialogPrintC"));
    setWindowTitle(QStringLiteral("従業員別　賞与明細"));
    BuildUi();
    const QDate start = session_ && session_->Period.From.isValid() ? session_->Period.From : QDate::currentDate();
    {
        // The date is set without dateChanged, because no employee is chosen and the tax tables
        // are not loaded yet.
        const QSignalBlocker block(dateEdit_);
        dateEdit_->setDate(start);
    }
    // The monthly table is read only when the bonus tables loaded, so tablesLoad_ holds the first
    // failure. The tables are read just this once: after a failure Recompute keeps refusing and
    // shows the same text, and the dialog has to be opened anew to try again.
    tablesLoad_ = LoadBonusRateTables(tableFolder, rates_);
    if (tablesLoad_)
        tablesLoad_ = LoadMonthlyTaxTable(tableFolder, monthly_);
    if (!tablesLoad_)
        method_->setText(tablesLoad_.error);
    // An empty name list would look like a shop without staff.
    if (!nameBox_->LookupError().isEmpty())
        CautionWhenShown(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
}

BonusSlipDialog::~BonusSlipDialog()
{
    // Hiding the dialog ends the edit of the focused box: its signals must
    // not reach the members already gone by then.
    for (QLineEdit* box : std::as_const(boxes_))
        box->disconnect(this);
}

// Builds the widgets in twip coordinates and connects the signals last, so the starting texts set
// on the way cannot start a computation on a half-built dialog.
void BonusSlipDialog::BuildUi()
{
    setFixedSize(10200 / kSlipTwipsPerPixel, 6300 / kSlipTwipsPerPixel);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(SlipRect(120, 120, 7560, 5160));

    auto* dateLabel = MakeSlipLabel(QStringLiteral("日付(&D)"), 240, 360, frame);
    dateEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker1"), frame);
    dateEdit_->setGeometry(SlipRect(1440, 360, 2535, 315));
    dateLabel->setBuddy(dateEdit_);
    auto* nameLabel = MakeSlipLabel(QStringLiteral("従業員氏名(&M)"), 240, 840, frame);
    nameBox_ = MakeNamePicker(QStringLiteral("dbcName"), SlipRect(1440, 840, 2535, 315), db_, PickScope::Active, frame);
    nameLabel->setBuddy(nameBox_);
    MoveFocusOnEnter(dateEdit_, nameBox_);

    // Rows that give four values take the default x and width. The rate row starts further right
    // to clear its longer caption but keeps the same right edge: 2520 + 975 = 3495, as 1680 + 1815
    // = 3495.
    struct Row {
        const char* box;
        const char* caption;
        int y;
        bool editable;
        int x = 1680;  // leaves the longest caption whole in the substituted fonts
        int width = 1815;
    };
    // Two rows carry no caption: the adjustment gets an editable caption box further down, and the
    // net amount gets its own label because its box stands elsewhere on the line.
    const Row rows[] = {
        {"Text1", "賞与の金額(&B)", 1320, true},
        {"Text17", "厚生年金", 1800, true},
        {"Text18", "社会保険等", 2160, true},
        {"Text12", "課税対象額", 2520, false},
        {"Text2", "賞与の金額に乗ずべき率", 2880, false, 2520, 975},
        {"Text10", "所得税", 3240, false},
        {"Text23", nullptr, 3720, true},
        {"Text11", nullptr, 4200, false, 3840},
    };
    for (const Row& r : rows) {
        QLineEdit* box = MakeAmountBox(QString::fromUtf8(r.box), SlipRect(r.x, r.y, r.width, 300), r.editable,
                                       kEditableColour, frame);
        boxes_.insert(box->objectName(), box);
        if (r.caption)
            MakeSlipLabel(QString::fromUtf8(r.caption), 240, r.y, frame)->setBuddy(box);
    }
    MakeSlipLabel(QStringLiteral("支給額"), 3000, 4200, frame);
    boxes_.value(QStringLiteral("Text17"))->setText(QStringLiteral("0"));
    boxes_.value(QStringLiteral("Text18"))->setText(QStringLiteral("0"));
    boxes_.value(QStringLiteral("Text23"))->setText(QStringLiteral("0"));

    MakeSlipLabel(QStringLiteral("税表区分"), 3960, 3240, frame);
    MakeSlipLabel(QStringLiteral("扶養親族"), 5520, 3240, frame);
    for (const auto& [name, x, w] : {std::tuple{"Text13", 4800, 615}, std::tuple{"Text24", 6480, 855}}) {
        QLineEdit* box = MakeShownBox(QString::fromUtf8(name), frame);
        box->setGeometry(SlipRect(x, 3240, w, 300));
        boxes_.insert(box->objectName(), box);
    }
    QLineEdit* caption = MakeAdjustmentCaption(SlipRect(240, 3720, 1335, 300), kEditableColour, frame);
    // The other methods fetch this box as Text22 and use the pointer directly, so the object name
    // given by its builder has to stay that one.
    boxes_.insert(caption->objectName(), caption);

    method_ = new QLabel(frame);
    method_->setObjectName(QStringLiteral("Label9"));
    method_->setWordWrap(true);
    method_->setGeometry(SlipRect(240, 4560, 7200, 540));

    recomputeButton_ = new QPushButton(QStringLiteral("再計算(&R)"), frame);
    recomputeButton_->setObjectName(QStringLiteral("Command2"));
    recomputeButton_->setGeometry(SlipRect(6240, 4080, 1215, 375));
    // Both this button and the print button start disabled; TakeChosenEmployee enables them once
    // one employee is settled, and printing also needs the edit right.
    recomputeButton_->setEnabled(false);

    printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), this);
    printButton_->setObjectName(QStringLiteral("Command3"));
    printButton_->setGeometry(SlipRect(7800, 240, 2175, 375));
    printButton_->setEnabled(false);
    MakeSlipLabel(QStringLiteral("印刷部数"), 7800, 760, this);
    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("Text26"));
    copies_->setRange(1, 100);
    copies_->setValue(1);
    copies_->setGeometry(SlipRect(8880, 720, 1095, 330));
    envelopeButton_ = new QPushButton(QStringLiteral("賞与袋の印刷(&F)"), this);
    envelopeButton_->setObjectName(QStringLiteral("Command1"));
    envelopeButton_->setGeometry(SlipRect(7800, 1320, 2175, 375));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(SlipRect(4080, 5520, 1575, 375));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The previous month is counted from this date, so a new date can change the tax rate even
    // when no amount was touched.
    connect(dateEdit_, &QDateEdit::dateChanged, this, [this] { LoadBonusEmployee(); });
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, [this] { TakeChosenEmployee(true); });
    // A failed lookup on leaving is told here, from the outcome. Passing false keeps
    // TakeChosenEmployee from telling it a second time; while the text is changing, that method
    // does the telling itself.
    connect(nameBox_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) {
        if (outcome == NameBoxOutcome::Failed)
            Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
        TakeChosenEmployee(false);
    });
    connect(recomputeButton_, &QPushButton::clicked, this, [this] { Recompute(); });
    connect(printButton_, &QPushButton::clicked, this, &BonusSlipDialog::SaveAndPrintBonusSlip);
    connect(envelopeButton_, &QPushButton::clicked, this, &BonusSlipDialog::PrintBonusEnvelopes);
    // The figures follow every edit, so what is shown is always one computation.
    for (const Amount& a : kAmounts) {
        // textEdited fires for the user's typing but not for setText, so the zeros and resets
        // written by the code do not start another computation.
        connect(boxes_.value(QString::fromUtf8(a.box)), &QLineEdit::textEdited, this, [this] {
            if (EmployeeChosen())
                Recompute();
        });
    }
}

void BonusSlipDialog::SetBonusDate(const QDate& date)
{
    // A date different from the one shown fires dateChanged and so reloads the chosen employee;
    // setting the same date again does nothing.
    dateEdit_->setDate(date);
}

QDate BonusSlipDialog::BonusDate() const
{
    return dateEdit_->date();
}

void BonusSlipDialog::ChooseEmployee(const QString& text)
{
    // As if typed and left: the exact name first, then the one match.
    nameBox_->PickName(text);
    TakeChosenEmployee(false);
}

// Moves the dialog to the employee the name box has settled on, where 0 stands for none or for
// several candidates. The tax, the adjustment and its caption start over, while the bonus and the
// two insurance amounts stay as typed and are used for the next employee's computation.
void BonusSlipDialog::TakeChosenEmployee(bool textChanged)
{
    const int chosen = nameBox_->ChosenId().value_or(0);
    // Leaving the box on the employee already shown keeps what was entered.
    if (!textChanged && chosen == employeeId_)
        return;
    const QString text = nameBox_->currentText();
    // After a changed text this reset runs even if the same ID comes back, so an adjustment
    // entered before the change is not carried along.
    boxes_.value(QStringLiteral("Text10"))->setText(QStringLiteral("0"));
    boxes_.value(QStringLiteral("Text22"))->setText(QStringLiteral("調整額"));
    boxes_.value(QStringLiteral("Text23"))->setText(QStringLiteral("0"));
    if (textChanged && !nameBox_->LookupError().isEmpty())
        Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
    employeeId_ = chosen;
    printButton_->setEnabled(EmployeeChosen() && rights_.CanEdit());
    recomputeButton_->setEnabled(EmployeeChosen());
    if (!EmployeeChosen()) {
        computed_ = false;
        boxes_.value(QStringLiteral("Text13"))->clear();
        boxes_.value(QStringLiteral("Text24"))->clear();
        // The hint is meant for an ambiguous text only: a text that lists two people gets it,
        // while an empty box or a text that matches nobody leaves the line blank.
        method_->setText(text.isEmpty() || nameBox_->Matches().isEmpty()
                             ? QString()
                             : QStringLiteral("従業員を一人に絞ってください。"));
        return;
    }
    LoadBonusEmployee();
}

// Reads the row again on every call, so the tax column and the number of dependants used by
// Recompute are those stored now, not those of an earlier selection.
void BonusSlipDialog::LoadBonusEmployee()
{
    if (!EmployeeChosen())
        return;
    // The lambda undoes the choice. With employeeId_ back at 0, edits no longer compute and
    // printing is off, and picking the same person again is not mistaken for an unchanged
    // selection.
    const std::optional<PayrollEmployee> employee = ReadChosenEmployee(db_, employeeId_, this, [this] {
        employeeId_ = 0;
        printButton_->setEnabled(false);
        recomputeButton_->setEnabled(false);
    });
    if (!employee)
        return;
    employee_ = *employee;
    boxes_.value(QStringLiteral("Text13"))->setText(employee_.taxColumnText);
    boxes_.value(QStringLiteral("Text24"))->setText(QString::number(employee_.dependants));
    Recompute();
}

// Turns what the boxes show into tax_, or returns false with the reason in method_ (no reason is
// given when nobody is chosen). computed_ is cleared first and set only at the end, so each early
// return leaves it false. A failure also leaves tax_ and the result boxes at their earlier values,
// so callers must look at the return value before they use the figures.
bool BonusSlipDialog::Recompute()
{
    computed_ = false;
    if (!EmployeeChosen())
        return false;
    if (!tablesLoad_) {
        method_->setText(tablesLoad_.error);
        return false;
    }
    BonusFigures f;
    // Same order as kAmounts. Reading stops at the first box without a readable amount, so only
    // that box is marked and explained; the ones after it are not looked at until it is mended.
    qint64* targets[] = {&f.bonus, &f.pension, &f.socialInsurance, &f.adjustment};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = boxes_.value(QString::fromUtf8(kAmounts[i].box));
        const std::optional<qint64> yen = ReadYenBox(box->text());
        if (!yen) {
            method_->setText(QString::fromUtf8(kAmounts[i].message));
            MarkAmountBox(box, true, kEditableColour);
            return false;
        }
        MarkAmountBox(box, false, kEditableColour);
        // An emptied box counts as 0 and shows it once the edit is over.
        if (box->text().trimmed().isEmpty()) {
            // Waiting for the event loop lets the user clear the box and type a new number without
            // a 0 jumping in during the edit. The text is tested again because something may have
            // been entered meanwhile, and using the box as context drops the call if the box is
            // destroyed first.
            QTimer::singleShot(0, box, [box] {
                if (box->text().trimmed().isEmpty())
                    box->setText(QStringLiteral("0"));
            });
        }
        *targets[i] = *yen;
    }
    f.taxColumnText = employee_.taxColumnText;
    f.dependants = employee_.dependants;
    // Starts empty and is handed on as an optional, which keeps an absent previous pay distinct
    // from a pay of 0 yen.
    std::optional<qint64> previous;
    if (const DbResult r = ReadPreviousMonthPay(db_, employeeId_, BonusDate(), previous); !r) {
        method_->setText(QStringLiteral("前月の給与を読み込めませんでした。") + r.error);
        return false;
    }
    // The rate comes from the session's payroll settings; without a session the computation gets 0
    // for it.
    const qint64 secondaryRate = session_ ? MicrosOf(session_->Payroll.SecondaryColumnTaxRate) : 0;
    tax_ = ComputeBonusTax(rates_, monthly_, f, previous, secondaryRate);
    computed_ = true;
    ShowTax();
    return true;
}

// Expects tax_ to have just been filled by Recompute. A result without a rate leaves the rate box
// blank rather than showing 0, and the method line tells how the tax was found.
void BonusSlipDialog::ShowTax()
{
    boxes_.value(QStringLiteral("Text12"))->setText(YenBoxText(tax_.taxable));
    boxes_.value(QStringLiteral("Text2"))->setText(tax_.rateMicros ? BonusRateText(*tax_.rateMicros) : QString());
    boxes_.value(QStringLiteral("Text10"))->setText(YenBoxText(tax_.tax));
    boxes_.value(QStringLiteral("Text11"))->setText(YenBoxText(tax_.net));
    method_->setText(BonusTaxMethodText(tax_));
}

// The order matters: settle the boxes, recompute, ask, store the row, then print. Declining the
// question leaves no row behind, a failed store stops before anything is printed, and a failed
// print leaves the stored row in place, which is why that message says the slip was saved.
void BonusSlipDialog::SaveAndPrintBonusSlip()
{
    if (!EmployeeChosen())
        return;
    // The print button is already disabled without the edit right, but this method is public and
    // can be called without it.
    if (!rights_.CanEdit()) {
        Inform(this, QStringLiteral("ログインしていないため、賞与明細を保存できません。"));
        return;
    }
    // A bonus is stored and printed only as one computation of what is shown,
    // each amount shown as it is read (1,200 → 1200).
    for (const Amount& a : kAmounts)
        SettleAmountBox(boxes_.value(QString::fromUtf8(a.box)));
    // Recompute leaves its complaint in method_, so that text doubles as the reason in the message
    // box.
    if (!Recompute()) {
        Caution(this, method_->text());
        return;
    }
    if (!print_.Confirm(*this))
        return;

    BonusSlip slip;
    slip.companyName = session_ ? session_->CompanyName : QString();
    slip.employeeName = employee_.name;
    slip.date = BonusDate();
    // Recompute has just accepted these same four texts; an unreadable one has ended the run
    // above, so the fallback of 0 does not hide a bad amount.
    slip.bonus = ReadYenBox(boxes_.value(QStringLiteral("Text1"))->text()).value_or(0);
    slip.pension = ReadYenBox(boxes_.value(QStringLiteral("Text17"))->text()).value_or(0);
    slip.socialInsurance = ReadYenBox(boxes_.value(QStringLiteral("Text18"))->text()).value_or(0);
    slip.adjustment = ReadYenBox(boxes_.value(QStringLiteral("Text23"))->text()).value_or(0);
    slip.adjustmentLabel = boxes_.value(QStringLiteral("Text22"))->text();
    slip.taxable = tax_.taxable;
    slip.incomeTax = tax_.tax;
    slip.net = tax_.net;

    // The amounts are taken from the slip and not read from the boxes again, so the history row
    // and the paper carry the same figures.
    BonusHistoryEntry entry;
    entry.date = slip.date;
    entry.employeeId = employeeId_;
    entry.name = employee_.name;
    entry.bonus = slip.bonus;
    entry.incomeTax = slip.incomeTax;
    entry.net = slip.net;
    entry.adjustmentLabel = slip.adjustmentLabel;
    entry.adjustment = slip.adjustment;
    if (const DbResult r = AppendBonusRow(db_, entry); !r) {
        Caution(this, QStringLiteral("賞与明細を保存できませんでした。\n") + r.error);
        return;
    }
    const QString font = session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック");
    int pages = 0;
    const Result<> printed = print_.PrintCopies(
        QStringLiteral("賞与明細"), copies_->value(),
        [&](PrintCanvas& canvas) { return PrintBonusSlip(canvas, slip, font); }, pages);
    if (!printed)
        Caution(this, QStringLiteral("賞与明細は保存しましたが、印刷できませんでした。\n") + printed.error);
    else
        print_.TellWritten(*this, pages);
}

// The one bonus date goes in as both ends of the period, and payEnvelopes = false switches the
// envelope dialog to bonus mode, where it does not look up any pay. This dialog is the parent
// given to Open, so it must not close before that call has returned.
void BonusSlipDialog::PrintBonusEnvelopes()
{
    if (!opener_)
        return;
    PayEnvelopeRequest request;
    request.from = BonusDate();
    request.to = BonusDate();
    request.payEnvelopes = false;
    opener_->Open(QStringLiteral("DialogPrintD"), ScreenRequest(request).WithRights(rights_), this);
    reject();
}

}  // namespace divez
