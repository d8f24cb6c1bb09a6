/*
 * Prints pay or bonus envelopes, either for the one employee the name box has chosen or for all
 * the employees it lists. The check box sets the mode, which decides the title, the printed lines,
 * the job name and whether the pay of the period is looked up. Changes in the name box refresh the
 * list that the print for all walks through. Both commands ask first, then open a canvas and hand
 * it to PrintOne, which shows the lines in the text area and draws the same lines on the canvas.
 */
#include "payroll/pay_envelope_dialog.h"

#include "payroll/slip_widgets.h"
#include "core/printing/print_canvas.h"
#include "ui/employee_name_box.h"
#include "ui/focus_leaving.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace divez {

namespace {

// The placeholder halves: a click into the box clears "すべての従業員分",
// leaving it empty puts it back. Both list every employee again.
class PlaceholderPick : public QObject {
public:
    // The watched box is also the parent, so the filter is deleted along with it and needs no
    // owner of its own.
    PlaceholderPick(QComboBox* box) : QObject(box), box_(box) {}
    // Neither branch swallows the event. It goes on to the base filter, so the click still places
    // the cursor and the focus still moves.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched == box_->lineEdit()
            && box_->currentText() == PayEnvelopeDialog::AllText())
            box_->lineEdit()->clear();
        else if (event->type() == QEvent::FocusOut && FocusMovedOn(static_cast<QFocusEvent*>(event))
                 && box_->currentText().isEmpty() && IsLeaving(static_cast<QFocusEvent*>(event)->reason()))
            box_->setEditText(PayEnvelopeDialog::AllText());
        return QObject::eventFilter(watched, event);
    }

private:
    // Its own list or a message box over the window is no leaving.
    static bool IsLeaving(Qt::FocusReason reason)
    {
        return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
    }
    QComboBox* box_;
};

// Only the family is taken from the font dialog. The 16 points merely give it a starting size,
// since every envelope line brings its own. A cancelled dialog returns nullopt, which is different
// from choosing the current font again.
std::optional<QString> DialogFont(QWidget& parent, const QString& current)
{
    bool ok = false;
    QFont initial(current, 16);
    const QFont font = QFontDialog::getFont(&ok, initial, &parent, QStringLiteral("フォント"),
                                            QFontDialog::MonospacedFonts);
    if (!ok)
        return std::nullopt;
    return font.family();
}

}  // namespace

// The one source of the placeholder text: the filter compares against it, the name box is told to
// treat it as everyone, and the print for all puts it back. A second spelling elsewhere would
// break that comparison.
const QString& PayEnvelopeDialog::AllText()
{
    static const QString text = QStringLiteral("すべての従業員分");
    return text;
}

PayEnvelopeDialog::PayEnvelopeDialog(const QSqlDatabase& db, SessionState* session, QWidget* parent)
    : QDialog(parent), db_(db), session_(session), chooseFont_(DialogFont)
{
    setObjectName(QStringLiteral("DialogPrintD"));
    BuildUi();
    const QDate today = QDate::currentDate();
    {
        // Both pickers are silenced so that the new start date is not checked against the old end
        // date. The order is settled once, when both dates are in.
        const QSignalBlocker a(fromEdit_), b(toEdit_);
        fromEdit_->setDate(session_ && session_->Period.From.isValid() ? session_->Period.From : today);
        toEdit_->setDate(session_ && session_->Period.To.isValid() ? session_->Period.To : today);
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
    }
    // BuildUi has already connected nameChanged, so this first text can fill listed_ through
    // TakeListedEmployees.
    nameBox_->setEditText(AllText());
    fontName_->setText(session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック"));
    UpdateCaption();
}

PayEnvelopeDialog::~PayEnvelopeDialog() = default;

void PayEnvelopeDialog::BuildUi()
{
    setFixedSize(9000 / kSlipTwipsPerPixel, 6000 / kSlipTwipsPerPixel);
    modeCheck_ = new QCheckBox(QStringLiteral("給料袋（外すと賞与袋）"), this);
    modeCheck_->setObjectName(QStringLiteral("Check1"));
    modeCheck_->setChecked(true);
    modeCheck_->setGeometry(SlipRect(240, 180, 3600, 300));
    // Connected after the starting tick is set, so the title is not touched here; the constructor
    // sets it when everything is built.
    connect(modeCheck_, &QCheckBox::toggled, this, &PayEnvelopeDialog::UpdateCaption);

    auto* periodLabel = MakeSlipLabel(QStringLiteral("　　期間(&T)　　　　　　"), 240, 600, this);
    fromEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker1"), this);
    fromEdit_->setGeometry(SlipRect(1920, 600, 2055, 315));
    periodLabel->setBuddy(fromEdit_);
    MakeSlipLabel(QStringLiteral("～"), 4080, 600, this);
    toEdit_ = MakeSlipDateEdit(QStringLiteral("DTPicker2"), this);
    toEdit_->setGeometry(SlipRect(4440, 600, 2055, 315));
    // The flag differs by the picker that moved: true for the start date, false for the end date.
    connect(fromEdit_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromEdit_, toEdit_, true); });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(fromEdit_, toEdit_, false); });

    auto* nameLabel = MakeSlipLabel(QStringLiteral("　従業員氏名(&N)"), 240, 1080, this);
    nameBox_ = MakeNamePicker(QStringLiteral("dbcName"), SlipRect(1920, 1080, 2535, 315), db_, PickScope::Active, this);
    nameBox_->SetEveryoneText(AllText());
    nameLabel->setBuddy(nameBox_);
    // Clicks reach the line edit; the focus-out reaches only the combo.
    auto* placeholder = new PlaceholderPick(nameBox_);
    nameBox_->lineEdit()->installEventFilter(placeholder);
    nameBox_->installEventFilter(placeholder);
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &PayEnvelopeDialog::TakeListedEmployees);
    // Only a failure on leaving the box is told here. Failures while the text is changing are told
    // by TakeListedEmployees.
    connect(nameBox_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) {
        if (outcome == NameBoxOutcome::Failed)
            Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
    });
    MoveFocusOnEnter(fromEdit_, toEdit_);
    MoveFocusOnEnter(toEdit_, nameBox_);

    MakeSlipLabel(QStringLiteral("印刷フォント"), 240, 1560, this);
    fontName_ = MakeShownBox(QStringLiteral("txtFontName"), this);
    fontName_->setGeometry(SlipRect(1920, 1560, 2535, 300));
    auto* fontButton = new QPushButton(QStringLiteral("フォント"), this);
    fontButton->setObjectName(QStringLiteral("Command1"));
    fontButton->setGeometry(SlipRect(4560, 1530, 1200, 360));
    connect(fontButton, &QPushButton::clicked, this, &PayEnvelopeDialog::ChooseFont);

    auto* one = new QPushButton(QStringLiteral("従業員別印刷(&T)"), this);
    one->setObjectName(QStringLiteral("Command2"));
    one->setToolTip(QStringLiteral("従業員別に印刷"));
    one->setGeometry(SlipRect(6600, 600, 2175, 375));
    connect(one, &QPushButton::clicked, this, &PayEnvelopeDialog::PrintForOne);
    auto* all = new QPushButton(QStringLiteral("印刷(&P)"), this);
    all->setObjectName(QStringLiteral("Command3"));
    all->setToolTip(QStringLiteral("該当するすべてを印刷"));
    all->setGeometry(SlipRect(6600, 1080, 2175, 375));
    connect(all, &QPushButton::clicked, this, &PayEnvelopeDialog::PrintForAll);

    // This area is a view of the envelope last composed and not the source of the print:
    // PrintEnvelope gets the list of lines itself, so the text shown here can change without
    // changing the paper.
    composer_ = new QTextEdit(this);
    composer_->setObjectName(QStringLiteral("RichTextBox1"));
    composer_->setReadOnly(true);
    TakeNoInputWhileReadOnly(composer_);
    composer_->setLineWrapMode(QTextEdit::NoWrap);
    composer_->setGeometry(SlipRect(240, 2100, 8520, 3120));

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(SlipRect(3720, 5400, 1575, 375));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes the mode and the period from the caller. A date that is not valid leaves that picker as it
// is, so a request may give only one end. The pickers stay silent until both dates are in and
// their order has been settled once. The name and the font are not touched.
void PayEnvelopeDialog::Apply(const PayEnvelopeRequest& request)
{
    modeCheck_->setChecked(request.payEnvelopes);
    const QSignalBlocker a(fromEdit_), b(toEdit_);
    if (request.from.isValid())
        fromEdit_->setDate(request.from);
    if (request.to.isValid())
        toEdit_->setDate(request.to);
    KeepPeriodInOrder(fromEdit_, toEdit_, false);
    UpdateCaption();
}

bool PayEnvelopeDialog::PayMode() const
{
    return modeCheck_->isChecked();
}

PayPeriod PayEnvelopeDialog::Period() const
{
    return {fromEdit_->date(), toEdit_->date()};
}

void PayEnvelopeDialog::UpdateCaption()
{
    setWindowTitle(PayMode() ? QStringLiteral("給料袋印刷") : QStringLiteral("賞与袋印刷"));
}

void PayEnvelopeDialog::FilterEmployees(const QString& text)
{
    // As if typed and left: the list narrows to the text, and the exact
    // name, else the one match, is the employee of the single print.
    nameBox_->setEditText(text);
    if (nameBox_->Resolve() == NameBoxOutcome::Failed)
        Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
}

void PayEnvelopeDialog::TakeListedEmployees()
{
    // The print for all covers the employees the typed text lists.
    if (!nameBox_->LookupError().isEmpty()) {
        Caution(this, QStringLiteral("従業員を読み込めませんでした。\n") + nameBox_->LookupError());
        return;
    }
    // Cleared only after the lookup is known to have worked, so a storage error is not mistaken
    // for a text that matches nobody.
    listed_.clear();
    for (const NameBoxEmployee& e : nameBox_->Matches())
        listed_.append({e.id, e.name});
}

// Gives the place of the chosen employee in listed_, or -1 when nobody is chosen or the list does
// not hold that ID. The loop condition tests the optional first, so it is not read while empty.
int PayEnvelopeDialog::CurrentIndex() const
{
    const std::optional<int> chosen = nameBox_->ChosenId();
    for (int i = 0; chosen && i < listed_.size(); ++i) {
        if (listed_.at(i).id == *chosen)
            return i;
    }
    return -1;
}

// The new name goes to two places. The box is what Compose and PrintEnvelope read in this dialog,
// and the session keeps the name for dialogs that take their font from there. Cancelling changes
// neither.
void PayEnvelopeDialog::ChooseFont()
{
    if (!chooseFont_)
        return;
    const std::optional<QString> chosen = chooseFont_(*this, fontName_->text());
    if (!chosen)
        return;
    QString name = *chosen;
    // For example, @ＭＳ ゴシック is stored and shown as ＭＳ ゴシック.
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);  // a vertical-writing face prints under its own name
    if (session_)
        session_->PrintFontName = name;
    fontName_->setText(name);
}

QString PayEnvelopeDialog::ComposedText() const
{
    return composer_->toPlainText();
}

// Lines are added block by block because each has its own size. A cleared document already holds
// one empty block, so the first line only sets the format there; inserting a block for it too
// would leave a blank line on top. Three lines thus make three blocks.
void PayEnvelopeDialog::Compose(const QList<EnvelopeLine>& lines)
{
    composer_->clear();
    QTextCursor cursor(composer_->document());
    for (int i = 0; i < lines.size(); ++i) {
        QTextCharFormat format;
        format.setFontFamilies({fontName_->text()});
        format.setFontPointSize(lines.at(i).size);
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setCharFormat(format);
        cursor.insertText(lines.at(i).text, format);
    }
}

// The bonus form takes no dates, so the period pickers affect pay envelopes only.
QList<EnvelopeLine> PayEnvelopeDialog::LinesFor(const EmployeePick& employee) const
{
    const QString company = session_ ? session_->CompanyName : QString();
    return PayMode() ? PayEnvelopeLines(Period().from, Period().to, employee.name, company)
                     : BonusEnvelopeLines(employee.name, company);
}

// Works out the pay from the employee's row and the attendance totals of the period. An empty
// result has two meanings: with *error filled a read failed, and with *error untouched the
// employee was not found or has no name. Callers must therefore pass an empty string and test it
// before they look at the value.
std::optional<qint64> PayEnvelopeDialog::EnvelopePayOf(int employeeId, QString* error) const
{
    PayrollEmployee employee;
    bool found = false;
    if (const DbResult r = ReadPayrollEmployee(db_, employeeId, employee, found); !r) {
        *error = r.error;
        return std::nullopt;
    }
    if (!found || employee.name.isEmpty())
        return std::nullopt;
    AttendanceTotals totals;
    if (const DbResult r = ReadAttendanceTotalsOf(db_, employeeId, Period(), totals); !r) {
        *error = r.error;
        return std::nullopt;
    }
    return EnvelopePay(employee, totals);
}

std::unique_ptr<PrintCanvas> PayEnvelopeDialog::OpenEnvelopeJob(QString* error) const
{
    return print_.open(PayMode() ? QStringLiteral("給料袋") : QStringLiteral("賞与袋"), error);
}

// Shows the lines and prints the same list, so screen and paper agree. A failure kills the
// document on the canvas and passes the reason on. The canvas stays with the caller, which still
// needs it to count pages or to end a run.
bool PayEnvelopeDialog::PrintOne(PrintCanvas& canvas, const EmployeePick& employee, QString* error)
{
    const QList<EnvelopeLine> lines = LinesFor(employee);
    Compose(lines);
    const Result<> printed = PrintEnvelope(canvas, lines, fontName_->text());
    if (!printed) {
        canvas.KillDoc();
        *error = printed.error;
    }
    return printed.ok;
}

void PayEnvelopeDialog::PrintForOne()
{
    // Only the employee the box has chosen: a text that several names hold
    // prints for nobody rather than for the first of them.
    const std::optional<NameBoxEmployee> chosen = nameBox_->Chosen();
    if (!chosen) {
        Inform(this, QStringLiteral("従業員氏名が選択されていません。"));
        nameBox_->setFocus();
        return;
    }
    const EmployeePick employee{chosen->id, chosen->name};
    // The pay is checked before the print question and before a canvas is opened, so giving up
    // here leaves no job behind. Bonus envelopes have no such check.
    if (PayMode()) {
        QString error;
        const std::optional<qint64> pay = EnvelopePayOf(employee.id, &error);
        if (!error.isEmpty()) {
            Caution(this, QStringLiteral("給料を確認できませんでした。\n") + error);
            return;
        }
        // A missing pay and a pay of 0 or less are treated alike, and the user may print all the
        // same. The print for all skips such employees without asking.
        if ((!pay || *pay <= 0) &&
            !AskYesNo(this, QStringLiteral("この期間の支給額はありません。印刷しますか？"))) {
            nameBox_->setFocus();
            return;
        }
    }
    if (!print_.Confirm(*this))
        return;
    QString error;
    std::unique_ptr<PrintCanvas> canvas = OpenEnvelopeJob(&error);
    if (!canvas) {
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
        return;
    }
    // The wait cursor goes on after the last question and comes off before any message. Override
    // cursors are stacked, so each one set needs its own restore, and an early return between the
    // two calls would leave it on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintOne(*canvas, employee, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
    else
        print_.TellWritten(*this, canvas->PagesPrinted());
}

// A list of exactly one goes the single way, with its question about missing pay and its need for
// a chosen employee. An empty list does nothing. Otherwise one canvas serves the whole list, and
// after a successful run the name box goes back to everybody.
void PayEnvelopeDialog::PrintForAll()
{
    if (listed_.size() == 1) {
        PrintForOne();
        return;
    }
    if (listed_.isEmpty())
        return;
    if (!print_.Confirm(*this))
        return;
    QString error;
    std::unique_ptr<PrintCanvas> canvas = OpenEnvelopeJob(&error);
    if (!canvas) {
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
        return;
    }
    bool ok = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every envelope is a document of one job (one PDF file); the run is a
    // success only when that job was written whole.
    canvas->BeginRun();
    // In pay mode, listed employees with a pay of 182000, 0 and 95000 give two envelopes, since
    // the second is passed over. Bonus mode prints for everyone listed. The first failure ends the
    // loop.
    for (const EmployeePick& employee : std::as_const(listed_)) {
        if (PayMode()) {
            const std::optional<qint64> pay = EnvelopePayOf(employee.id, &error);
            // This test relies on error being empty at the start of each pass. A failed read or
            // print leaves the loop at once, so no earlier text can be taken for a failure of this
            // employee.
            if (!error.isEmpty()) {
                ok = false;
                break;
            }
            if (!pay || *pay <= 0)
                continue;
        }
        if (!PrintOne(*canvas, employee, &error)) {
            ok = false;
            break;
        }
    }
    // Called after success and failure alike, so that the run begun above is ended either way. Its
    // result replaces ok: a job that cannot be completed counts as failed even when every envelope
    // was drawn.
    ok = canvas->EndRunAfter(ok, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Caution(this, QStringLiteral("印刷できませんでした。\n") + error);
        return;
    }
    // No envelope with pay prints nothing and writes no file: told so,
    // rather than as printed.
    const int pages = canvas->PagesPrinted();
    if (pages > 0)
        Inform(this, QStringLiteral("該当するすべての給料袋を印刷しました。"));
    print_.TellWritten(*this, pages);
    // The box stands for everybody again, and lists everybody.
    nameBox_->setEditText(AllText());
}

}  // namespace divez
