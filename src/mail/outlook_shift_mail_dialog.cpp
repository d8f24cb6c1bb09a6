/*
 * Turns a list of shifts into a mailto link and lets the desktop's mail program open it as a new
 * mail; nothing is sent from here. The constructor fills the widgets in layers: the session first,
 * then the entries kept by an earlier cancel, then the request, each overriding the one before.
 * HandToMailProgram settles whose shifts are wanted, reads them, builds the text and opens the
 * link. The session is a private copy in which only the duty is refreshed later, and the kept
 * entries belong to the caller and must outlive the dialog.
 */
#include "mail/outlook_shift_mail_dialog.h"

#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace divez {

// Subject and body are fully percent-encoded so that their characters cannot end a field early:
// the subject "A&B" becomes "A%26B", where a bare "&" would start a new field. The address keeps
// "@" and "+" readable. An empty address gives "mailto:?subject=...", a mail whose recipient is
// still to be filled in.
QUrl ShiftMailtoUrl(const QString& address, const QString& subject, const QString& body)
{
    QByteArray url = "mailto:" + QUrl::toPercentEncoding(address, "@.+-_");
    url += "?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    // The bytes are already encoded, so they are parsed as such; strict mode does not try to
    // repair them.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

// `kept` may be null; the dialog then neither restores nor records entries.
OutlookShiftMailDialog::OutlookShiftMailDialog(const ScreenContext& context, const ShiftListPrintRequest& request,
                                               QWidget* parent, OutlookDialogEntries* kept)
    : QDialog(parent), context_(context), kept_(kept)
{
    setObjectName(QStringLiteral("DialogPrintS5"));
    setWindowTitle(QStringLiteral("シフトのメール送信　Microsoft Outllook"));
    // Without a session the default values of session_ stay in use, and the dates below can fall
    // back to today.
    if (context.session)
        session_ = *context.session;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* period = new QHBoxLayout;
    from_ = new QDateEdit(this);
    from_->setObjectName(QStringLiteral("DTPicker1"));
    to_ = new QDateEdit(this);
    to_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(2001, 1, 1));
    }
    period->addWidget(from_);
    period->addWidget(new QLabel(QStringLiteral("～"), this));
    period->addWidget(to_);
    // A row label of a layout has no buddy of its own, and without one the
    // label would show the "&" instead of underlining the key.
    auto* periodLabel = new QLabel(QStringLiteral("    期間(&T)"), this);
    periodLabel->setBuddy(from_);
    form->addRow(periodLabel, period);
    name_ = new EmployeeNameBox(this);
    name_->setObjectName(QStringLiteral("dbcName"));
    // The lookup holds its own copy of the database handle and does not reach back into the
    // dialog.
    name_->SetLookup(
        [db = context_.db](const QString& text) { return NameBoxEmployeesOf(SearchActiveEmployees(db, text)); });
    form->addRow(QStringLiteral("従業員氏名(&N)"), name_);
    layout->addLayout(form);
    allShifts_ = new QCheckBox(QStringLiteral("すべてのシフト(&A)"), this);
    allShifts_->setObjectName(QStringLiteral("Check3"));
    undecided_ = new QCheckBox(QStringLiteral("未定のシフト(&Z)"), this);
    undecided_->setObjectName(QStringLiteral("Check2"));
    midnight_ = new QCheckBox(QStringLiteral("日付を既定値(午前０時)で出力(&Q)"), this);
    midnight_->setObjectName(QStringLiteral("Check4"));
    duty_ = new ClickLabel(QStringLiteral("勤務担当"), this);
    duty_->setObjectName(QStringLiteral("lblTantou"));
    // The list type is spelled out because the pointers are of different classes, and a bare
    // braced list would not compile here.
    for (QWidget* w : std::initializer_list<QWidget*>{duty_, allShifts_, undecided_, midnight_})
        layout->addWidget(w);
    auto* note = new QLabel(QStringLiteral("OK を押すと、お使いのメールソフトで新しいメールを作成します。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command3"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each end of the period falls back separately: request, then session, then today. A request
    // with only a start date thus takes its end from the session.
    const QDate first = request.from.isValid() ? request.from : session_.Period.From;
    const QDate last = request.to.isValid() ? request.to : session_.Period.To;
    from_->setDate(first.isValid() ? first : QDate::currentDate());
    to_->setDate(last.isValid() ? last : QDate::currentDate());
    // With either of these axis choices the midnight option is hidden and left unticked, and
    // HandToMailProgram then counts it as off.
    const bool midnightAxis = session_.AxisChoice == kWideAxisChoice || session_.AxisChoice == QStringLiteral("午前０時");
    midnight_->setVisible(!midnightAxis);
    midnight_->setChecked(!midnightAxis && session_.MidnightDateDisplay);
    name_->Reset();
    // An empty name list would look like a shop without staff.
    if (!name_->LookupError().isEmpty())
        CautionWhenShown(this, QStringLiteral("従業員を読み込めませんでした。\n") + name_->LookupError());
    // The flag is set only by reject, so a first opening skips this block.
    if (kept_ && kept_->kept) {
        from_->setDate(kept_->from);
        to_->setDate(kept_->to);
        allShifts_->setChecked(kept_->allShifts);
        undecided_->setChecked(kept_->undecided);
        // isHidden is needed here because isVisible is false for every child until the dialog
        // itself is shown.
        if (!midnight_->isHidden())
            midnight_->setChecked(kept_->midnight);
        name_->PickName(kept_->name);
    }
    // The request's dates are set a second time because the kept entries may just have replaced
    // them.
    if (request.from.isValid())
        from_->setDate(request.from);
    if (request.to.isValid())
        to_->setDate(request.to);
    // An absent value leaves the box as it is, while a present false clears it.
    if (request.undecidedOnly)
        undecided_->setChecked(*request.undecidedOnly);
    if (request.allShifts && *request.allShifts) {
        allShifts_->setChecked(true);
        undecided_->setChecked(false);
    }
    // The heading 従業員氏名 in place of a name is passed over and not looked up as a person.
    if (request.employeeName && *request.employeeName != QStringLiteral("従業員氏名")) {
        name_->PickName(*request.employeeName);
    }

    // The two boxes exclude each other, but both may be clear, which means one employee. `clicked`
    // is used because setChecked does not emit it, so neither handler sets off the other.
    connect(allShifts_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            undecided_->setChecked(false);
    });
    connect(undecided_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            allShifts_->setChecked(false);
    });
    // The last argument says which end was changed: true for from_, false for to_.
    connect(from_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(from_, to_, true); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { KeepPeriodInOrder(from_, to_, false); });
    connect(duty_, &ClickLabel::clicked, this, [this] {
        if (!session_.PerDutyMode || !context_.opener)
            return;
        context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_.Duty.DutyId}, this);
        // session_ is a copy, so the duty has to be fetched again from the shared session once
        // Open returns.
        if (context_.session)
            session_.Duty = context_.session->Duty;
        duty_->setText(DutyCaptionText(session_.Duty));
    });
    // The dialog stays open after a hand-off, so several mails can be made in a row.
    connect(ok, &QPushButton::clicked, this, [this] { (void)HandToMailProgram(); });
    connect(cancel, &QPushButton::clicked, this, &OutlookShiftMailDialog::reject);
}

// The duty may have changed between construction and showing, so it is read again on each show.
// The rest of session_ stays as first copied.
void OutlookShiftMailDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (context_.session)
        session_.Duty = context_.session->Duty;
    duty_->setText(DutyCaptionText(session_.Duty));
    duty_->setVisible(session_.PerDutyMode);
}

// Esc and the close box come through here as well as the cancel button, so each of them keeps the
// entries.
void OutlookShiftMailDialog::reject()
{
    if (kept_) {
        kept_->kept = true;
        kept_->from = from_->date();
        kept_->to = to_->date();
        kept_->name = name_->currentText();
        kept_->allShifts = allShifts_->isChecked();
        kept_->undecided = undecided_->isChecked();
        kept_->midnight = midnight_->isChecked();
    }
    QDialog::reject();
}

// An empty result has two meanings: with `*error` set the read failed, otherwise nobody is chosen
// or the row is no longer found. `error` must not be null.
std::optional<MailEmployee> OutlookShiftMailDialog::ChosenEmployee(QString* error) const
{
    const std::optional<NameBoxEmployee> chosen = name_->Chosen();
    if (!chosen)
        return std::nullopt;
    // The chosen employee's row, by key: the address the mail goes to.
    const Result<QList<MailEmployee>> rows = SearchActiveEmployees(context_.db, chosen->name);
    if (!rows) {
        *error = rows.error;
        return std::nullopt;
    }
    // The search goes by name, which people can share, so the id decides. If ids 7 and 9 have the
    // same name and 9 was chosen, row 7 is passed over.
    for (const MailEmployee& e : *rows) {
        if (e.id == chosen->id)
            return e;
    }
    return std::nullopt;
}

namespace {

// The desktop found no mail program for the mail.
QString HandOffFailedText()
{
    return QStringLiteral("Microsoft OutlookがインストールされていないPCでは、メール送信は出来ません。");
}

}  // namespace

// True means the desktop accepted the link, not that a mail was sent. Every false return comes
// after a message to the user.
bool OutlookShiftMailDialog::HandToMailProgram()
{
    HandOffList kind = HandOffList::OneEmployee;
    QString nameText = name_->currentText();
    // The order sets the precedence: all shifts, then undecided shifts, then the name, which is
    // required only when neither box is ticked.
    if (allShifts_->isChecked()) {
        kind = HandOffList::AllShifts;
    } else if (undecided_->isChecked()) {
        kind = HandOffList::Undecided;
    } else if (nameText.isEmpty()) {
        Inform(this, QStringLiteral("従業員氏名を選択するか「すべてのシフト(A)」を選択してください。"));
        return false;
    }
    // The employee the name box has chosen: the exact name, the one match
    // or a row picked from its list; never the first of several.
    if (kind == HandOffList::OneEmployee && !name_->Chosen()) {
        // Resolve runs only while nothing is chosen yet. Several matches stop here; a name without
        // a match goes on and is reported by the check on `chosen` below.
        const NameBoxOutcome outcome = name_->Resolve();
        if (outcome == NameBoxOutcome::Several) {
            Inform(this, QStringLiteral("従業員氏名が選択されていません。"));
            name_->setFocus();
            return false;
        }
        nameText = name_->currentText();  // the one match, completed
    }
    QString readError;
    // This runs for the two list kinds too, since a chosen employee still supplies the address
    // there. For them a failed read or a missing row only leaves the address empty.
    const std::optional<MailEmployee> chosen = ChosenEmployee(&readError);
    // The read error is tested before the missing employee; otherwise a database failure would be
    // reported as an unknown name.
    if (kind == HandOffList::OneEmployee && !readError.isEmpty()) {
        Inform(this, QStringLiteral("従業員を読み込めませんでした。メールは作成していません。\n") + readError);
        return false;
    }
    if (kind == HandOffList::OneEmployee && !chosen) {
        Inform(this, QStringLiteral("「") + nameText + QStringLiteral("」に該当する従業員はいません。"));
        return false;
    }
    MailShiftQuery q;
    q.from = from_->date();
    q.to = to_->date();
    q.dutyId = session_.Duty.DutyId;
    q.who = kind == HandOffList::AllShifts   ? MailShiftQuery::Who::Everybody
            : kind == HandOffList::Undecided ? MailShiftQuery::Who::Undecided
                                             : MailShiftQuery::Who::Employee;
    // 0 can occur only for the two list kinds, because a one-employee run without an employee has
    // already returned.
    q.employeeId = chosen ? chosen->id : 0;
    const Result<QList<MailShiftLine>> rows = ReadMailShifts(context_.db, q);
    if (!rows) {
        // The shifts could not be read: no mail program was asked, so the
        // message must not blame a missing one.
        Inform(this, QStringLiteral("シフトを読み込めませんでした。メールは作成していません。\n") + rows.error);
        return false;
    }
    // The dates come from the query, so the text names the same period that was read.
    ShiftTextFrame f;
    f.from = q.from;
    f.to = q.to;
    f.today = QDate::currentDate();
    f.perDutyMode = session_.PerDutyMode;
    if (session_.PerDutyMode)
        f.dutyLine = DutyCaptionText(session_.Duty);
    f.midnightDates = !midnight_->isHidden() && midnight_->isChecked();
    // For a single employee, nameText is by now the completed name and not the fragment that was
    // typed.
    const MailText text = HandOffShiftList(kind, f, nameText, *rows);
    // Only an employee the user named gets the mail's address.
    const QString address = chosen ? chosen->address : QString();
    if (!QDesktopServices::openUrl(ShiftMailtoUrl(address, text.subject, text.body))) {
        Inform(this, HandOffFailedText());
        return false;
    }
    return true;
}

}  // namespace divez
