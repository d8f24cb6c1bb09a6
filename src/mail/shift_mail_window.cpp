/*
 * Composes mail for employees and sends it, either one common text to everybody chosen or a
 * personal shift list to each. `employees_` holds whom the name box matches, `recipients_` those
 * actually chosen, and `placeholder_` says that one "everybody" line stands in for a choice still
 * to be made. SendShiftMail refreshes the text, settles the recipients and asks for confirmation;
 * RunChosen then picks the kind of run, and AfterRun records the outcome in `alreadySent_`,
 * `maybeSent_` and `retryPending_`. Those three shape the next send until another content makes
 * them void.
 */
#include "mail/shift_mail_window.h"

#include "data/storage_failure.h"
#include "mail/body_text_file.h"
#include "mail/mail_account_dialog.h"
#include "mail/mail_sending.h"
#include "mail/recipient_picker.h"
#include "core/mail/mail_fields.h"
#include "core/mail/mail_rules.h"
#include "core/mail/mime_message.h"
#include "core/mail/sent_mail_log.h"
#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace divez {
namespace {

// Serves both as the text shown in the name box and as the value compared against to mean "no name
// filter", so both uses must keep the same string. The constant below is just the line shown in
// the recipient list.
const QString kAllEmployees = QStringLiteral("すべての従業員");
const QString kAllRegistered = QStringLiteral("登録されているすべての従業員");

// Double-clicks on a box run a command (the attachment box clears itself).
class DoubleClickFilter : public QObject {
public:
    // The filter is created as a child of the box it watches, so it is destroyed together with
    // that box and needs no removal.
    DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            action_();
            // Returning true swallows the double-click, so the box does not also select a word;
            // other events go on as usual.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The second line is left empty, as an employee record gives no value for it.
MailRecipient RecipientOf(const MailEmployee& e)
{
    return {e.id, e.name, QString(), e.address};
}

}  // namespace

// Takes a copy of the session, builds the widgets, then fills them. Widgets are set with
// setChecked, which does not emit `clicked`, so the option handlers stay quiet here. The text is
// normally built later, in FirstActivation.
ShiftMailWindow::ShiftMailWindow(const ScreenContext& context, const ShiftMailRequest& request, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmMailAll"));
    setWindowTitle(QStringLiteral("メール送信"));
    if (context.session)
        session_ = *context.session;
    logPath_ = SentMailLogPath();
    BuildUi();

    // Load.
    const QDate first = request.from.isValid() ? request.from : session_.Period.From;
    // Each end of the period is chosen on its own: the request's date if valid, else the
    // session's, else today. A request with just a start date thus keeps the session's end date.
    const QDate last = request.to.isValid() ? request.to : session_.Period.To;
    from_->setDate(first.isValid() ? first : QDate::currentDate());
    to_->setDate(last.isValid() ? last : QDate::currentDate());
    const SettingsStore settings;
    // The window takes the main window's state and, when that is normal,
    // its size and the shared position.
    if (session_.Geometry.State == WindowState::Maximised) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (context.session) {
        // Never smaller than 640 by 480: a stored width of 9000 gives 600 and is raised to 640.
        // Without a session the size from BuildUi stays.
        resize(std::max(640, session_.Geometry.Width / 15), std::max(480, session_.Geometry.Height / 15));
        move(settings.Read(keys::MainLeft) / 15, settings.Read(keys::MainTop) / 15);
    }
    withName_->setChecked(settings.Read(keys::checkATTN1) == CheckBox::Ticked);
    noHonorific_->setChecked(settings.Read(keys::checkATTN2) == CheckBox::Ticked);
    const MailLoadResult loaded = LoadCurrentMailAccount(&account_);
    if (!loaded.passwordReadable)
        status_->showMessage(loaded.error);
    // Remembers that no mail server is set up, either blank or still starting with the asterisks.
    // The question about it waits for FirstActivation, when the window is on screen.
    accountUnset_ = account_.account.server.startsWith(QStringLiteral("****")) || account_.account.server.isEmpty();
    // Has to run before ApplyCountingRule, which derives the count and the recipient list from
    // `employees_`.
    LoadEmployees(std::nullopt);
    ApplyCountingRule();
    const bool midnightAxis = session_.AxisChoice == kWideAxisChoice || session_.AxisChoice == QStringLiteral("午前０時");
    // With the midnight axis the option has no choice to offer, so it is hidden and unticked;
    // Frame checks both states.
    midnight_->setVisible(!midnightAxis);
    midnight_->setChecked(!midnightAxis && session_.MidnightDateDisplay);

    // The opener's presets take effect at the first activation.
    sendShifts_->setChecked(request.sendShifts);
    allShifts_->setChecked(request.allShifts);
    // The two shift options exclude each other, so a request for all shifts wins over one for the
    // undecided shifts.
    if (request.undecidedOnly && *request.undecidedOnly && !request.allShifts)
        undecided_->setChecked(true);
    ApplyModeLayout();
    if (request.employeeName && *request.employeeName != kAllEmployees && !request.employeeName->isEmpty()) {
        // As if typed and left: the exact name first, then the one match.
        settingName_ = true;
        name_->PickName(*request.employeeName);
        settingName_ = false;
        RecipientNameFilter(name_->currentText());
    }
}

ShiftMailWindow::~ShiftMailWindow() = default;

// Creates the widgets and connects them; no session or account values are used yet. The object
// names are plain strings, apart from the fields that hold the widgets.
void ShiftMailWindow::BuildUi()
{
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbToolBar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* fileMenu = new QMenu(this);
    fileMenu->setObjectName(QStringLiteral("MailToolbarMenu"));
    QAction* file = toolbar->addAction(QStringLiteral("ファイル　　　　　"));
    file->setObjectName(QStringLiteral("ファイル"));
    file->setMenu(fileMenu);
    connect(file, &QAction::triggered, this, &ShiftMailWindow::OpenBodyText);
    fileMenu->addAction(QStringLiteral("本文テキストファイルを開く(&O)"), this, &ShiftMailWindow::OpenBodyText)
        ->setObjectName(QStringLiteral("開く"));
    fileMenu->addAction(QStringLiteral("名前を付けて本文の保存(&A)"), this, &ShiftMailWindow::SaveBodyText)
        ->setObjectName(QStringLiteral("保存"));
    fileMenu->addSeparator();
    // After the log viewer closes, ActiveAgain brings the duty line, the status line and an
    // all-shifts text up to date.
    fileMenu->addAction(QStringLiteral("送信済みログファイルを開く(&L)"), this, [this] {
                ShowSentMailLog(this);
                ActiveAgain();
            })
        ->setObjectName(QStringLiteral("ログ"));
    // Gives the button two parts: pressing it opens a body text file, and the arrow beside it
    // drops down the menu.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(file)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    QAction* send = toolbar->addAction(QStringLiteral("送　信　　　　　"), this, &ShiftMailWindow::SendShiftMail);
    send->setObjectName(QStringLiteral("送信"));
    send->setToolTip(QStringLiteral("メール送信を開始"));
    QAction* attach = toolbar->addAction(QStringLiteral("添付ファイル　　"), this, &ShiftMailWindow::PickAttachment);
    attach->setObjectName(QStringLiteral("添付ファイル"));
    attach->setToolTip(QStringLiteral("メールに添付するファイルを選択"));
    QAction* account = toolbar->addAction(QStringLiteral("送信ｱｶｳﾝﾄ　　"), this, &ShiftMailWindow::OpenAccountDialog);
    account->setObjectName(QStringLiteral("送信ｱｶｳﾝﾄ"));
    account->setToolTip(QStringLiteral("メール送信に必要なサーバー情報などを設定"));
    QAction* list = toolbar->addAction(QStringLiteral("送信リスト　　　"), this, &ShiftMailWindow::EditSendList);
    list->setObjectName(QStringLiteral("宛先検索"));
    layout->addWidget(toolbar);

    // Frame2 across the top.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Frame2"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    sendShifts_ = Check(top, "Check4", QStringLiteral("シフトの送信(&U)"));
    topRow->addWidget(sendShifts_);
    auto* countLabel = new QLabel(QStringLiteral("送信予定件数"), top);
    countLabel->setObjectName(QStringLiteral("Label4"));
    topRow->addWidget(countLabel);
    plannedCount_ = new QLineEdit(top);
    plannedCount_->setObjectName(QStringLiteral("Text1"));
    plannedCount_->setReadOnly(true);
    plannedCount_->setMaximumWidth(60);
    topRow->addWidget(plannedCount_);
    auto* sendButton = new QPushButton(QStringLiteral("送信(&S)"), top);
    sendButton->setObjectName(QStringLiteral("Command1"));
    connect(sendButton, &QPushButton::clicked, this, &ShiftMailWindow::SendShiftMail);
    topRow->addWidget(sendButton);
    auto* nameLabel = new QLabel(QStringLiteral("氏名(&N)"), top);
    nameLabel->setObjectName(QStringLiteral("Label6"));
    topRow->addWidget(nameLabel);
    name_ = new EmployeeNameBox(top);
    name_->setObjectName(QStringLiteral("dbcName"));
    name_->SetEveryoneText(kAllEmployees);
    // The active employees with an address: those a mail can go to.
    name_->SetLookup([db = context_.db](const QString& text) {
        return NameBoxEmployeesOf(
            ReadMailEmployees(db, text.isEmpty() ? std::nullopt : std::optional<QString>(text)));
    });
    name_->setMinimumWidth(180);
    nameLabel->setBuddy(name_);
    topRow->addWidget(name_);
    runProgress_ = new QProgressBar(top);
    runProgress_->setObjectName(QStringLiteral("ProgressBar1"));
    runProgress_->setValue(0);
    topRow->addWidget(runProgress_, 1);
    layout->addWidget(top);

    auto* middle = new QHBoxLayout;
    shiftFrame_ = new QGroupBox(this);
    shiftFrame_->setObjectName(QStringLiteral("Frame3"));
    shiftFrame_->setFixedWidth(3900 / 15);
    auto* shiftBox = new QVBoxLayout(shiftFrame_);
    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), shiftFrame_);
    periodLabel->setObjectName(QStringLiteral("Label8"));
    shiftBox->addWidget(periodLabel);
    from_ = new QDateEdit(shiftFrame_);
    from_->setObjectName(QStringLiteral("DTPicker1"));
    to_ = new QDateEdit(shiftFrame_);
    to_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(2001, 1, 1));
        shiftBox->addWidget(d);
    }
    periodLabel->setBuddy(from_);
    duty_ = new ClickLabel(QStringLiteral("勤務担当"), shiftFrame_);
    duty_->setObjectName(QStringLiteral("lblTantou"));
    shiftBox->addWidget(duty_);
    undecided_ = Check(shiftFrame_, "Check5", QStringLiteral("未定のシフト(&Z)"));
    allShifts_ = Check(shiftFrame_, "Check7", QStringLiteral("すべてのシフト(&A)"));
    midnight_ = Check(shiftFrame_, "Check8", QStringLiteral("日付を既定値(午前０時)で出力(&Q)"));
    shiftBox->addWidget(undecided_);
    shiftBox->addWidget(allShifts_);
    shiftBox->addWidget(midnight_);
    buildProgress_ = new QProgressBar(shiftFrame_);
    buildProgress_->setObjectName(QStringLiteral("ProgressBar2"));
    buildProgress_->hide();
    shiftBox->addWidget(buildProgress_);
    shiftBox->addStretch();
    middle->addWidget(shiftFrame_);

    auto* mailFrame = new QWidget(this);
    mailFrame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(mailFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* toLabel = new QLabel(QStringLiteral("宛先"), mailFrame);
    toLabel->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(toLabel, 0, 0, Qt::AlignTop);
    auto* lists = new QHBoxLayout;
    names_ = new QListWidget(mailFrame);
    names_->setObjectName(QStringLiteral("lstName1"));
    secondLines_ = new QListWidget(mailFrame);
    secondLines_->setObjectName(QStringLiteral("lstName2"));
    addresses_ = new QListWidget(mailFrame);
    addresses_->setObjectName(QStringLiteral("lstAddress"));
    // The three lists show one recipient per row side by side: row n in each belongs to
    // `recipients_[n]`. ShowRecipients must therefore add to all three together.
    for (QListWidget* l : {names_, secondLines_, addresses_}) {
        l->setMaximumHeight(90);
        lists->addWidget(l, l == secondLines_ ? 1 : 2);
    }
    grid->addLayout(lists, 0, 1);
    auto* options = new QVBoxLayout;
    withName_ = Check(mailFrame, "Check1", QStringLiteral("本文に宛名を記載(&N)"));
    noHonorific_ = Check(mailFrame, "Check2", QStringLiteral("敬称略(&M)"));
    options->addWidget(withName_);
    options->addWidget(noHonorific_);
    options->addStretch();
    grid->addLayout(options, 0, 2);
    auto* subjectLabel = new QLabel(QStringLiteral("件名(&S)"), mailFrame);
    subject_ = new QLineEdit(mailFrame);
    subject_->setObjectName(QStringLiteral("txtSubject"));
    subjectLabel->setBuddy(subject_);
    grid->addWidget(subjectLabel, 1, 0);
    grid->addWidget(subject_, 1, 1, 1, 2);
    auto* fileLabel = new QLabel(QStringLiteral("添付ﾌｧｲﾙ(&A)"), mailFrame);
    files_ = new QLineEdit(mailFrame);
    files_->setObjectName(QStringLiteral("txtFile"));
    files_->setReadOnly(true);
    files_->setToolTip(QStringLiteral("ダブルクリックで添付ファイルをすべて削除します。"));
    files_->installEventFilter(new DoubleClickFilter(files_, [this] { RemoveAttachment(); }));
    fileLabel->setBuddy(files_);
    grid->addWidget(fileLabel, 2, 0);
    grid->addWidget(files_, 2, 1, 1, 2);
    auto* bodyLabel = new QLabel(QStringLiteral("本文(&B)"), mailFrame);
    body_ = new QPlainTextEdit(mailFrame);
    body_->setObjectName(QStringLiteral("txtBody"));
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lists line up their columns with blanks, so the body shows them
    // in the fixed-pitch gothic face.
    body_->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    bodyLabel->setBuddy(body_);
    grid->addWidget(bodyLabel, 3, 0, Qt::AlignTop);
    grid->addWidget(body_, 3, 1, 1, 2);
    cutWarning_ = new QLabel(QStringLiteral(" 本文が正しく表示されていません"), mailFrame);
    cutWarning_->setObjectName(QStringLiteral("Label7"));
    cutWarning_->setStyleSheet(QStringLiteral("color: red"));
    cutWarning_->hide();
    grid->addWidget(cutWarning_, 4, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    middle->addWidget(mailFrame, 1);
    layout->addLayout(middle, 1);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("sbStatusBar"));
    status_->setSizeGripEnabled(false);
    layout->addWidget(status_);
    resize(960, 640);

    // The boxes use `clicked` and not `toggled`, so code may tick or untick them without starting
    // a rebuild. The date fields are different: dateChanged also fires for setDate in code, which
    // is why OnPeriodChanged has its own guard.
    connect(sendShifts_, &QCheckBox::clicked, this, &ShiftMailWindow::OnSendShiftsClicked);
    // Date display changes the text itself, so it is handled like switching shift mode on again,
    // which also forgets who was mailed the earlier text.
    connect(midnight_, &QCheckBox::clicked, this, [this] {
        if (!firstActivationPending_ && sendShifts_->isChecked())
            OnSendShiftsClicked();
    });
    connect(undecided_, &QCheckBox::clicked, this, [this] { OnShiftOptionClicked(undecided_, allShifts_, false); });
    connect(allShifts_, &QCheckBox::clicked, this, [this] { OnShiftOptionClicked(allShifts_, undecided_, true); });
    connect(from_, &QDateEdit::dateChanged, this, [this] { OnPeriodChanged(true); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { OnPeriodChanged(false); });
    connect(duty_, &ClickLabel::clicked, this, &ShiftMailWindow::OnDutyLabelClicked);
    connect(name_, &EmployeeNameBox::nameChanged, this, [this] { OnNameEdited(name_->currentText()); });
    // Leaving the box empty means everybody again. Otherwise the filter runs only when an employee
    // was settled on and `employees_` is not already exactly that one, which avoids building the
    // same text twice.
    connect(name_, &EmployeeNameBox::left, this, [this](NameBoxOutcome) {
        if (name_->currentText().isEmpty()) {
            SetNameQuietly(kAllEmployees);
            RecipientNameFilter(kAllEmployees);
            return;
        }
        // Leaving chose the exact name among several: that one employee.
        const std::optional<int> chosen = name_->ChosenId();
        if (chosen && !(employees_.size() == 1 && employees_.first().id == *chosen))
            RecipientNameFilter(name_->currentText());
    });
    connect(subject_, &QLineEdit::textChanged, this, &ShiftMailWindow::OnSubjectChanged);
    connect(names_, &QListWidget::itemDoubleClicked, this, &ShiftMailWindow::EditSendList);
}

// Reads the employees into `employees_`, narrowed by name if one is given. After a failed read the
// list is empty, and the callers then treat it as nobody to mail.
void ShiftMailWindow::LoadEmployees(const std::optional<QString>& nameContaining)
{
    const Result<QList<MailEmployee>> rows = ReadMailEmployees(context_.db, nameContaining);
    employees_ = rows ? *rows : QList<MailEmployee>{};
    // The status line is soon taken by the account's line: an empty list
    // of recipients is said in a message, never left to look like a shop
    // without addresses.
    if (!rows)
        CautionWhenShown(this, QStringLiteral("従業員を読み込めませんでした。\n") + ShownFailure(rows.error));
    // An unfiltered load with an empty box is shown as everybody, so the box and `employees_` say
    // the same.
    if (!nameContaining && name_->currentText().isEmpty())
        SetNameQuietly(kAllEmployees);
}

void ShiftMailWindow::SetNameQuietly(const QString& text)
{
    // The box lists again for the text; the window's own filter does not run.
    settingName_ = true;
    name_->setEditText(text);
    settingName_ = false;
}

// Starts a new choice from `employees_`: earlier recipients and a pending retry are dropped. With
// two or more employees the list shows the placeholder and the count covers those flagged for
// sending with a name, so 3 employees with 2 flagged show 2. A single employee counts as 1
// whatever the flag, and none as 0.
void ShiftMailWindow::ApplyCountingRule()
{
    recipients_.clear();
    retryPending_ = false;
    placeholder_ = false;
    int count = int(employees_.size());
    if (employees_.size() >= 2) {
        placeholder_ = true;
        count = 0;
        for (const MailEmployee& e : employees_)
            count += e.sendFlag && !e.nameIsNull ? 1 : 0;
    }
    plannedCount_->setText(QString::number(count));
    ShowRecipients();
}

// Goes back to "not chosen yet". If a name had narrowed the list to several people, it is widened
// to everybody again. A single employee stays, with `recipients_` empty until RebuildShiftMailText
// fills it in.
void ShiftMailWindow::ResetRecipients()
{
    recipients_.clear();
    retryPending_ = false;
    placeholder_ = employees_.size() >= 2;
    if (placeholder_ && name_->currentText() != kAllEmployees) {
        SetNameQuietly(kAllEmployees);
        LoadEmployees(std::nullopt);
        // Worked out again because the reload may have changed the number of employees, or emptied
        // the list on a failed read.
        placeholder_ = employees_.size() >= 2;
    }
    ShowRecipients();
}

// Sets a definite list, so the placeholder goes and a pending retry ends. Callers who want a retry
// use KeepForRetry.
void ShiftMailWindow::SetRecipients(const QList<MailRecipient>& recipients)
{
    recipients_ = recipients;
    placeholder_ = false;
    retryPending_ = false;
    ShowRecipients();
}

void ShiftMailWindow::KeepForRetry(const QList<MailRecipient>& kept)
{
    SetRecipients(kept);
    // Must come after SetRecipients, which clears the flag. An empty list leaves nothing to retry.
    retryPending_ = !kept.isEmpty();
    plannedCount_->setText(QString::number(kept.size()));
}

// Another period, duty or kind of text makes another mail: nobody has it yet.
void ShiftMailWindow::ForgetEarlierRuns()
{
    alreadySent_.clear();
    maybeSent_.clear();
    // A pending retry belongs to the old text, so its recipients are given up too. Without one the
    // current choice is left alone.
    if (retryPending_)
        ResetRecipients();
}

// Draws the lists from the current state; the placeholder wins over whatever `recipients_` holds.
void ShiftMailWindow::ShowRecipients()
{
    names_->clear();
    secondLines_->clear();
    addresses_->clear();
    if (placeholder_) {
        names_->addItem(kAllRegistered);
        return;
    }
    for (const MailRecipient& r : recipients_) {
        names_->addItem(r.name);
        secondLines_->addItem(r.secondLine);
        addresses_->addItem(r.address);
    }
}

void ShiftMailWindow::ApplyModeLayout()
{
    shiftFrame_->setVisible(sendShifts_->isChecked());
}

void ShiftMailWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown several times, for example after being minimised; the first-time work
    // must run once. The flag is set beforehand because FirstActivation can open further dialogs.
    if (!activated_) {
        activated_ = true;
        FirstActivation();
    }
}

// Finishes the opening once the window is visible: duty and status lines, the first text, then the
// question about a missing account. The duty line comes first because Frame copies its text into
// the shift lists.
void ShiftMailWindow::FirstActivation()
{
    UpdateDutyLine();
    UpdateStatus();
    ApplyModeLayout();
    // Already cleared when the name preset ran the filter in the constructor; the text is then
    // left as it is. Clearing it here lets the option and period handlers work from now on.
    const bool build = firstActivationPending_;
    firstActivationPending_ = false;
    if (build && sendShifts_->isChecked()) {
        if (employees_.isEmpty())
            ShowText({subject_->text(), NoAddressText()});
        else
            RebuildShiftMailText(true);
    } else if (build) {
        body_->setPlainText(ToBoxText(FreeTextBody(account_.account.bodyHeader, account_.account.signature)));
        if (employees_.isEmpty())
            body_->setPlainText(ToBoxText(NoAddressText()));
    }
    if (accountUnset_) {
        // Cleared before asking, so the question comes once whatever the answer is.
        accountUnset_ = false;
        const QMessageBox::StandardButton answer =
            ShowMessage(this, {QMessageBox::Information, QStringLiteral("環境設定"),
                               QStringLiteral("メール送信　アカウントが設定されていません。登録を行いますか？"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes});
        if (answer == QMessageBox::Yes)
            OpenAccountDialog();
    }
}

// With no caption for the account the line is left alone, so a message already there, such as one
// about loading the account, stays readable.
void ShiftMailWindow::UpdateStatus()
{
    const QString caption = MailAccountCaption(account_.index);
    if (caption.isEmpty())
        return;
    status_->showMessage(caption + QStringLiteral("Server/") + account_.account.server + QStringLiteral("  From Name/") +
                         account_.account.fromName);
}

void ShiftMailWindow::UpdateDutyLine()
{
    // The live session is preferred over the copy taken at opening, because the duty can be
    // changed from another screen while this window is open.
    const DutyScope duty = context_.session ? context_.session->Duty : session_.Duty;
    duty_->setText(DutyCaptionText(duty));
    duty_->setVisible(session_.PerDutyMode);
}

// Collects what the text builders need from the widgets and the account at this moment. It is read
// anew for each build, so changes to the period, duty or signature are picked up.
ShiftTextFrame ShiftMailWindow::Frame() const
{
    ShiftTextFrame f;
    f.from = from_->date();
    f.to = to_->date();
    f.today = QDate::currentDate();
    f.bodyHeader = account_.account.bodyHeader;
    f.signature = account_.account.signature;
    f.perDutyMode = session_.PerDutyMode;
    if (session_.PerDutyMode)
        f.dutyLine = duty_->text();
    // isHidden tells whether the option itself was switched off. isVisible would also be false
    // while the window is not shown yet, and a text built in the constructor would then lose the
    // setting.
    f.midnightDates = !midnight_->isHidden() && midnight_->isChecked();
    return f;
}

// Reads the shifts of the shown period and current duty from the database at each call; nothing is
// cached. An empty list can mean no shifts or a failed read. `employeeId` matters for the Employee
// kind; the other callers pass 0.
QList<MailShiftLine> ShiftMailWindow::ShiftsOf(MailShiftQuery::Who who, int employeeId) const
{
    MailShiftQuery q;
    q.from = from_->date();
    q.to = to_->date();
    q.dutyId = (context_.session ? context_.session->Duty : session_.Duty).DutyId;
    q.who = who;
    q.employeeId = employeeId;
    const Result<QList<MailShiftLine>> rows = ReadMailShifts(context_.db, q);
    return rows ? *rows : QList<MailShiftLine>{};
}

// Puts a built text into the subject and body boxes, then checks that the signature is still in
// it. The order matters, as the check reads the body box.
void ShiftMailWindow::ShowText(const MailText& text)
{
    subject_->setText(text.subject);
    body_->setPlainText(ToBoxText(text.body));
    CheckSignatureShown();
}

// The signature comes at the end of what is built, so finding it in the box serves as the test
// that the text was shown whole.
void ShiftMailWindow::CheckSignatureShown()
{
    cutWarning_->setVisible(!body_->toPlainText().contains(account_.account.signature));
}

// Chooses the text for the current options and number of employees. With `withAllShifts` true and
// that option ticked, the full list is built at once; with false the ordinary text is built first,
// which also settles a single recipient and the count, and the full list replaces it at the end.
// Does nothing without employees, so callers show the no-address text themselves.
void ShiftMailWindow::RebuildShiftMailText(bool withAllShifts)
{
    if (employees_.isEmpty())
        return;
    if (withAllShifts && allShifts_->isChecked()) {
        BuildAllShifts();
        return;
    }
    const ShiftTextFrame f = Frame();
    // One matching employee needs no choice: the person becomes the recipient here, also when the
    // text lists the undecided shifts.
    if (employees_.size() == 1) {
        const MailEmployee& e = employees_.first();
        if (undecided_->isChecked())
            ShowText(UndecidedShiftText(f, ShiftsOf(MailShiftQuery::Who::Undecided, 0)));
        else
            ShowText(EmployeeShiftText(f, ShiftsOf(MailShiftQuery::Who::Employee, e.id)));
        SetRecipients({RecipientOf(e)});
        plannedCount_->setText(QString::number(recipients_.size()));
    } else if (undecided_->isChecked()) {
        ShowText(UndecidedShiftText(f, ShiftsOf(MailShiftQuery::Who::Undecided, 0)));
    } else {
        // Several employees each get their own list, so there is no single text to show. The boxes
        // hold a notice instead, and RunPersonalLists builds the real bodies. The signature
        // warning is hidden because it says nothing about a notice.
        const MailText notice = PerEmployeeNotice(f);
        subject_->setText(notice.subject);
        body_->setPlainText(ToBoxText(notice.body));
        cutWarning_->hide();
    }
    if (!withAllShifts && allShifts_->isChecked())
        BuildAllShifts();
}

void ShiftMailWindow::BuildAllShifts()
{
    if (employees_.isEmpty())
        return;
    // Covers the shifts of everybody in the period and duty, not just of the employees the name
    // box matches.
    const QList<MailShiftLine> rows = ShiftsOf(MailShiftQuery::Who::Everybody, 0);
    ShowText(AllShiftsText(Frame(), rows));
    if (employees_.size() == 1)
        SetRecipients({RecipientOf(employees_.first())});
}

// Switches between shift mode and free text; the midnight option calls it too, to rebuild. Earlier
// runs are forgotten first, because they mailed another text.
void ShiftMailWindow::OnSendShiftsClicked()
{
    ApplyModeLayout();
    ForgetEarlierRuns();
    if (sendShifts_->isChecked()) {
        // ShowRecipients draws the emptied list, and the second call replaces it with the
        // placeholder when there are two or more employees. For one employee RebuildShiftMailText
        // fills the list again.
        recipients_.clear();
        ShowRecipients();
        if (employees_.size() >= 2) {
            placeholder_ = true;
            ShowRecipients();
        }
        RebuildShiftMailText(true);
    } else {
        // Both options belong to shift mode. Left ticked, they would steer RunChosen and later
        // rebuilds while their frame is hidden.
        undecided_->setChecked(false);
        allShifts_->setChecked(false);
        subject_->clear();
        body_->setPlainText(ToBoxText(FreeTextBody(account_.account.bodyHeader, account_.account.signature)));
        cutWarning_->hide();
    }
    // Runs last so that the no-address text replaces the body in both modes.
    if (employees_.isEmpty())
        body_->setPlainText(ToBoxText(NoAddressText()));
}

// The two shift options exclude each other; either one rebuilds the text.
void ShiftMailWindow::OnShiftOptionClicked(QCheckBox* clicked, QCheckBox* other, bool withAllShifts)
{
    if (firstActivationPending_)
        return;
    // Just the other box is cleared, so both can be off; that state means personal lists when
    // several employees match.
    if (clicked->isChecked())
        other->setChecked(false);
    if (employees_.isEmpty())
        return;
    // Another selection of shifts is another mail, so nobody counts as having it. The recipients
    // are reset before the rebuild, which sets a single one again.
    alreadySent_.clear();
    maybeSent_.clear();
    ResetRecipients();
    RebuildShiftMailText(withAllShifts);
}

void ShiftMailWindow::OnPeriodChanged(bool fromMoved)
{
    // Runs before the guard so that the start and end stay in order even while no text is being
    // built.
    KeepPeriodInOrder(from_, to_, fromMoved);
    if (firstActivationPending_ || employees_.isEmpty() || !sendShifts_->isChecked())
        return;
    ForgetEarlierRuns();
    body_->clear();
    RebuildShiftMailText(true);
}

void ShiftMailWindow::OnNameEdited(const QString& text)
{
    // `filtering_` covers changes of the box during the filter itself, and `settingName_` those
    // made by code. Without them one edit could start the filter again from within.
    if (filtering_ || settingName_)
        return;
    RecipientNameFilter(text);
}

// Reloads `employees_` for the typed name and brings count, recipients and text in line with it.
// `alreadySent_` and `maybeSent_` are kept: narrowing the list to somebody who has this mail still
// leads to the question in LeaveOutAlreadySent.
void ShiftMailWindow::RecipientNameFilter(const QString& text)
{
    filtering_ = true;
    const bool all = text == kAllEmployees;
    LoadEmployees(all ? std::nullopt : std::optional<QString>(text));
    // The box has completed a single match itself; the exact name it chose
    // among several, or a row picked from its list, is the one employee.
    if (const std::optional<int> chosen = name_->ChosenId(); chosen && !all) {
        QList<MailEmployee> one;
        // Several names can contain the typed text, such as a short name inside a longer one; the
        // id picks the one meant. If that id is not among the loaded rows, the list ends up empty.
        for (const MailEmployee& e : std::as_const(employees_)) {
            if (e.id == *chosen)
                one.append(e);
        }
        employees_ = one;
    }
    runProgress_->setValue(0);
    // Comes before the rebuild, because it clears the recipients that RebuildShiftMailText sets
    // for a single employee.
    ApplyCountingRule();
    if (sendShifts_->isChecked()) {
        if (employees_.isEmpty())
            body_->setPlainText(ToBoxText(NoAddressText()));
        else
            RebuildShiftMailText(false);
    } else if (employees_.isEmpty()) {
        body_->setPlainText(ToBoxText(NoAddressText()));
    } else if (employees_.size() == 1) {
        // In free text mode the typed body is kept and just the recipient changes. With several
        // employees the placeholder set above stays until sending.
        SetRecipients({RecipientOf(employees_.first())});
        plannedCount_->setText(QString::number(recipients_.size()));
    }
    if (allShifts_->isChecked() && !employees_.isEmpty())
        BuildAllShifts();
    firstActivationPending_ = false;
    filtering_ = false;
}

// Opens the duty choice, then copies the session's duty back. Without per-duty mode or an opener a
// click does nothing.
void ShiftMailWindow::OnDutyLabelClicked()
{
    if (!session_.PerDutyMode || !context_.opener)
        return;
    const DutyScope duty = context_.session ? context_.session->Duty : session_.Duty;
    context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{duty.DutyId}, this);
    if (context_.session)
        session_.Duty = context_.session->Duty;
    alreadySent_.clear();
    maybeSent_.clear();
    ResetRecipients();
    // Updated before the rebuild, since Frame takes the duty line from this label.
    UpdateDutyLine();
    if (sendShifts_->isChecked())
        RebuildShiftMailText(true);
}

// Runs for text set by code as well as for typing, so a subject from a file is checked too. A
// position above 0 means a line break was found; selecting the text lets the next key replace it.
void ShiftMailWindow::OnSubjectChanged()
{
    const int position = LineBreakPosition(subject_->text());
    if (position > 0) {
        Inform(this, SubjectLineBreakMessage(position));
        subject_->selectAll();
    }
}

void ShiftMailWindow::RemoveAttachment()
{
    if (files_->text().isEmpty())
        return;
    // No is the preselected answer, so a stray Enter after the double-click keeps the attachments.
    if (AskYesNo(this, QStringLiteral("添付ファイルを削除します。よろしいですか？"), QStringLiteral("Question"),
                 QMessageBox::No))
        files_->clear();
}

void ShiftMailWindow::PickAttachment()
{
    // No value means the choice was cancelled and the present list stays; the dialog gets that
    // list to start from.
    if (const std::optional<QString> list = PickAttachmentFiles(this, session_.ExportFolder, files_->text()))
        files_->setText(*list);
}

void ShiftMailWindow::OpenBodyText()
{
    if (const std::optional<BodyText> text = OpenBodyTextFile(this, session_.DatabaseFolder)) {
        subject_->setText(text->subject);
        body_->setPlainText(ToBoxText(text->body));
        firstActivationPending_ = false;
    }
}

void ShiftMailWindow::SaveBodyText()
{
    if (SaveBodyTextFile(this, session_.DatabaseFolder, {subject_->text(), body_->toPlainText()}))
        firstActivationPending_ = false;
}

void ShiftMailWindow::OpenAccountDialog()
{
    MailAccountDialog dialog(&account_, this);
    dialog.exec();
    // The account dialog has just been shown, so FirstActivation need not offer it again.
    accountUnset_ = false;
    ActiveAgain();
}

// Brings the window up to date after another dialog, which may have changed the account, the duty
// or the shifts.
void ShiftMailWindow::ActiveAgain()
{
    UpdateDutyLine();
    // Shifts may have been changed meanwhile; the all-shifts list is read
    // again whenever the window comes back.
    if (activated_ && !firstActivationPending_ && sendShifts_->isChecked() && allShifts_->isChecked() &&
        !employees_.isEmpty())
        BuildAllShifts();
    UpdateStatus();
    ApplyModeLayout();
}

// Prepares shift mode for sending: recipients and retry state are cleared, a narrowed list of
// several is widened to everybody, and the text is built from the shifts as they are now.
// SendShiftMail has to copy the kept recipients before calling this.
void ShiftMailWindow::RefreshShiftMailText()
{
    recipients_.clear();
    retryPending_ = false;
    runProgress_->setValue(0);
    placeholder_ = false;
    if (employees_.size() >= 2) {
        placeholder_ = true;
        if (name_->currentText() != kAllEmployees) {
            SetNameQuietly(kAllEmployees);
            LoadEmployees(std::nullopt);
        }
    }
    ShowRecipients();
    // Returning here leaves `recipients_` empty, and SendShiftMail stops on that, so no second
    // message is needed.
    if (employees_.size() == 1 && employees_.first().address.isEmpty()) {
        Inform(this, QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽが未登録です。"));
        return;
    }
    RebuildShiftMailText(true);
}

bool ShiftMailWindow::ChooseRecipients()
{
    RecipientPicker picker(context_, RecipientPicker::Mode::ChooseRecipients, &account_, this);
    picker.setWindowTitle(QStringLiteral("宛先の選択"));
    const bool ok = picker.exec() == QDialog::Accepted;
    // Addresses are stored while the picker is open, so the employees are read again even if it
    // was then cancelled.
    if (picker.AddressesRegistered())
        LoadEmployees(std::nullopt);
    if (ok) {
        QList<MailRecipient> chosen;
        for (const MailEmployee& e : picker.ChosenRecipients())
            chosen.append(RecipientOf(e));
        // May be an empty list when nobody is flagged; SendShiftMail checks for that. After a
        // cancel the recipients stay untouched.
        SetRecipients(chosen);
    }
    return ok;
}

// Opens the picker for editing flags and addresses without choosing anybody for this mail.
void ShiftMailWindow::EditSendList()
{
    // Those kept for another try stay chosen, with any address corrected here.
    const bool keep = retryPending_;
    const QList<MailRecipient> kept = recipients_;
    const int before = int(employees_.size());
    RecipientPicker picker(context_, RecipientPicker::Mode::SendList, &account_, this);
    picker.setWindowTitle(QStringLiteral("送信リスト"));
    picker.exec();
    // With fewer than two employees and no registration, the name filter and recipients remain
    // valid. In the other cases the list goes back to everybody and is counted anew.
    if (before < 2 && !picker.AddressesRegistered()) {
        ActiveAgain();
        return;
    }
    SetNameQuietly(kAllEmployees);
    LoadEmployees(std::nullopt);
    runProgress_->setValue(0);
    ApplyCountingRule();
    // ApplyCountingRule has just dropped the retry, so the people copied at the start are put back
    // after it.
    if (keep)
        KeepForRetry(WithStoredAddresses(kept));
}

// Returns the same recipients in the same order with the name and address now in the database,
// matched by employee id. Entries with id 0 or without a match stay as they were, and a failed
// read returns the list unchanged.
QList<MailRecipient> ShiftMailWindow::WithStoredAddresses(const QList<MailRecipient>& kept) const
{
    const Result<QList<MailEmployee>> stored = ReadMailEmployees(context_.db);
    if (!stored)
        return kept;
    QList<MailRecipient> out;
    for (MailRecipient r : kept) {
        for (const MailEmployee& e : *stored) {
            if (e.id == r.employeeId && r.employeeId != 0) {
                r.name = e.name;
                r.address = e.address;
            }
        }
        out.append(r);
    }
    return out;
}

// Asks whether to send to the kept recipients alone. The addresses listed come from the database,
// as do those SendShiftMail then uses, so the user sees a correction made in the meantime.
ShiftMailWindow::RetryAnswer ShiftMailWindow::AskRetry()
{
    QString text = QStringLiteral("前回送信できなかった宛先（%1件）にだけ、もう一度送信します。\n").arg(recipients_.size());
    for (const MailRecipient& r : WithStoredAddresses(recipients_))
        text += QStringLiteral("・") + r.name + QStringLiteral(" <") + r.address + QStringLiteral(">\n");
    // Those mailed this content before who are being mailed again now (a
    // later run that failed for them) are not among the ones left out.
    QSet<int> leftOut(alreadySent_.cbegin(), alreadySent_.cend());
    QSet<int> leftOutMaybe(maybeSent_.cbegin(), maybeSent_.cend());
    // With 4 and 7 already sent and a retry for 7 and 9, employee 7 is taken out, so the question
    // says that 1 is left out and not 2.
    for (const MailRecipient& r : std::as_const(recipients_)) {
        leftOut.remove(r.employeeId);
        leftOutMaybe.remove(r.employeeId);
    }
    leftOut.remove(0);
    leftOutMaybe.remove(0);
    if (!leftOut.isEmpty() && !leftOutMaybe.isEmpty())
        text += QStringLiteral("\n送信済みの%1件と、届いたか分からない%2件には送信しません。")
                    .arg(leftOut.size())
                    .arg(leftOutMaybe.size());
    else if (!leftOut.isEmpty())
        text += QStringLiteral("\n送信済みの%1件には送信しません。").arg(leftOut.size());
    else if (!leftOutMaybe.isEmpty())
        text += QStringLiteral("\n届いたか分からない%1件には送信しません。").arg(leftOutMaybe.size());
    text += QStringLiteral("よろしいですか？\n\n「いいえ」を選ぶと、宛先を選び直せます。");
    switch (ShowMessage(this,
                        {QMessageBox::Question, QStringLiteral("送信確認"), text,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes})) {
    case QMessageBox::Yes:
        return RetryAnswer::KeptOnly;
    case QMessageBox::No:
        return RetryAnswer::ChooseAgain;
    // Closing the box without a button counts as Cancel.
    default:
        return RetryAnswer::Cancel;
    }
}

// Splits the recipients into those who have this content, those who may have it, and the rest, and
// asks when either of the first two is not empty. True means go on with `recipients_` as it then
// stands. Employees with id 0 cannot be recognised from earlier runs and count as new.
bool ShiftMailWindow::LeaveOutAlreadySent()
{
    QList<MailRecipient> again;
    QList<MailRecipient> maybe;
    QList<MailRecipient> fresh;
    for (const MailRecipient& r : std::as_const(recipients_)) {
        if (r.employeeId != 0 && alreadySent_.contains(r.employeeId))
            again.append(r);
        else if (r.employeeId != 0 && maybeSent_.contains(r.employeeId))
            maybe.append(r);
        else
            fresh.append(r);
    }
    if (again.isEmpty() && maybe.isEmpty())
        return true;
    QString text;
    if (!again.isEmpty()) {
        text += QStringLiteral("次の宛先には、この内容をすでに送信しています。\n");
        for (const MailRecipient& r : again)
            text += QStringLiteral("・") + r.name + QStringLiteral(" <") + r.address + QStringLiteral(">\n");
    }
    if (!maybe.isEmpty()) {
        text += QStringLiteral("次の宛先には、この内容を送信しましたが、届いたか分かりません（サーバーが応答しませんでした）。\n");
        for (const MailRecipient& r : maybe)
            text += QStringLiteral("・") + r.name + QStringLiteral(" <") + r.address + QStringLiteral(">\n");
    }
    text += QStringLiteral("もう一度送信しますか？\n");
    text += QStringLiteral("\n「いいえ」を選ぶと、まだ送信していない宛先にだけ送信します。");
    switch (ShowMessage(this, {QMessageBox::Question, QStringLiteral("送信確認"), text,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No})) {
    case QMessageBox::Yes:
        // Yes leaves the list whole, so those who have the mail get it again.
        return true;
    case QMessageBox::No:
        // With three chosen, one sent and one uncertain, No leaves one. If nobody is left, the
        // send ends here with a message.
        SetRecipients(fresh);
        plannedCount_->setText(QString::number(fresh.size()));
        if (fresh.isEmpty()) {
            Inform(this, QStringLiteral("まだ送信していない宛先はありません。"));
            return false;
        }
        return true;
    default:
        return false;
    }
}

// The returned function holds `this`, so it must not be used after the window is gone. The
// position is capped at the maximum because QProgressBar ignores a value outside its range.
std::function<void(int)> ShiftMailWindow::ShowPosition()
{
    return [this](int position) { runProgress_->setValue(std::min(runProgress_->maximum(), position)); };
}

// Gathers the settings of a run. The log's subject is a parameter because a personal run logs one
// of its own instead of the text in the subject box.
MailRunSetup ShiftMailWindow::SetupFor(const QString& logSubject) const
{
    MailRunSetup setup;
    setup.account = account_.account;
    setup.logSubject = logSubject;
    setup.attachments = SplitAttachmentList(files_->text());
    setup.logPath = logPath_;
    setup.timeoutSeconds = timeoutSeconds_;
    return setup;
}

// Checks account, recipients, subject, body and addresses in turn and reports the first problem.
// False means nothing may be sent. `commonText` adds the test for an empty recipient list; in a
// personal run the boxes hold the notice, so their checks still apply.
bool ShiftMailWindow::CheckBeforeSending(bool commonText)
{
    if (IsMailAccountUnset(account_.account)) {
        Inform(this, QStringLiteral("メールサーバー情報に誤りがあります。"));
        // Offers the account dialog but still answers false; the user starts the sending again
        // after filling it in.
        OpenAccountDialog();
        return false;
    }
    if (commonText && recipients_.isEmpty()) {
        Inform(this, QStringLiteral("メールアドレスが登録されていません。"));
        return false;
    }
    if (subject_->text().isEmpty()) {
        Inform(this, QStringLiteral("件名が入力されていません。"));
        subject_->setFocus();
        return false;
    }
    if (body_->toPlainText().isEmpty()) {
        Inform(this, QStringLiteral("本文が力されていません。"));
        body_->setFocus();
        return false;
    }
    // Header fields are refused before anything is sent.
    if (const int position = LineBreakPosition(subject_->text()); position > 0) {
        Inform(this, SubjectLineBreakMessage(position));
        subject_->setFocus();
        subject_->selectAll();
        return false;
    }
    if (const QString why = HeaderTextRefusal(QStringLiteral("件名"), subject_->text()); !why.isEmpty()) {
        Inform(this, why);
        subject_->setFocus();
        return false;
    }
    if (const QString why = HeaderTextRefusal(QStringLiteral("送信者名"), account_.account.fromName); !why.isEmpty()) {
        Inform(this, why);
        return false;
    }
    // One refused address stops the whole run before the first mail, so no partial run results
    // from it.
    for (const MailRecipient& r : recipients_) {
        const QString why = AddressRefusal(r.name + QStringLiteral("さんのメールアドレス"), r.address);
        if (!why.isEmpty()) {
            Inform(this, why + QStringLiteral("送信リストでメールアドレスを修正してください。"));
            return false;
        }
    }
    return true;
}

// Leads from the send button to a run: retry question, fresh text, choice of recipients, question
// about earlier mails, confirmation. Leaving at any step before the run puts a kept retry list
// back.
void ShiftMailWindow::SendShiftMail()
{
    // After a run that left some unsent, sending again goes to those only,
    // unless the user chooses anew; a cancelled choice keeps them.
    QList<MailRecipient> kept;
    if (retryPending_ && !recipients_.isEmpty()) {
        switch (AskRetry()) {
        case RetryAnswer::Cancel:
            return;
        case RetryAnswer::KeptOnly:
            // Goes straight to the run without refreshing, so a common text is sent as it stands
            // in the boxes. Using KeepForRetry keeps the retry pending in case the checks before
            // sending refuse.
            KeepForRetry(WithStoredAddresses(recipients_));
            RunChosen();
            return;
        case RetryAnswer::ChooseAgain:
            kept = recipients_;
            break;
        }
    }
    // The refresh and the picker both overwrite `recipients_` and `retryPending_`, so the copy is
    // needed to restore them. With nothing kept this does nothing.
    const auto keepIfCancelled = [this, &kept] {
        if (!kept.isEmpty())
            KeepForRetry(kept);
    };
    // In shift mode subject and body are built again from the current shifts, replacing what the
    // boxes held. Free text is sent as typed.
    if (sendShifts_->isChecked())
        RefreshShiftMailText();
    if (employees_.isEmpty()) {
        Inform(this, QStringLiteral("メールアドレスが登録されていません。"));
        keepIfCancelled();
        return;
    }
    // A single matching employee was set as the recipient already, so the picker opens for two or
    // more.
    if (employees_.size() > 1 && !ChooseRecipients()) {
        keepIfCancelled();
        return;
    }
    // The count shows those chosen while the question about those mailed
    // before is open, and those left after it.
    if (!placeholder_)
        plannedCount_->setText(QString::number(recipients_.size()));
    if (placeholder_ || recipients_.isEmpty() || !LeaveOutAlreadySent()) {
        keepIfCancelled();
        return;
    }
    plannedCount_->setText(QString::number(recipients_.size()));
    const QString question = recipients_.size() == 1
                                 ? QString(recipients_.first().name + QStringLiteral(" へ送信します。よろしいですか？"))
                                 : QString(QStringLiteral("送信件数予定は、") + QString::number(recipients_.size()) +
                                           QStringLiteral("件です。よろしいですか？"));
    if (ShowMessage(this, {QMessageBox::Information, QStringLiteral("送信確認"), question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) != QMessageBox::Yes) {
        keepIfCancelled();
        return;
    }
    RunChosen();
}

// Personal lists need shift mode, no shift option ticked and more than one matching employee. It
// is `employees_` that counts, not `recipients_`: one person chosen out of five still gets a
// personal list, while a name narrowed to one sends the text in the boxes.
void ShiftMailWindow::RunChosen()
{
    if (employees_.size() > 1 && sendShifts_->isChecked() && !undecided_->isChecked() && !allShifts_->isChecked())
        RunPersonalLists();
    else
        RunCommonText();
}

// Sends the text in the boxes to everyone chosen, with an addressee block in front where wanted.
void ShiftMailWindow::RunCommonText()
{
    if (!CheckBeforeSending(true))
        return;
    QList<OutgoingMail> mails;
    QList<MailRecipient> to;
    for (const MailRecipient& r : recipients_) {
        // Unless the text is about undecided shifts, a recipient without shifts in the period is
        // asked about one by one, and No leaves that person out of the run.
        if (sendShifts_->isChecked() && !undecided_->isChecked() &&
            ShiftsOf(MailShiftQuery::Who::Employee, r.employeeId).isEmpty() &&
            !AskYesNo(this, r.name + QStringLiteral("の該当するシフトありません。送信しますか？"), QStringLiteral("Question"),
                      QMessageBox::Yes))
            continue;
        OutgoingMail m;
        m.employeeId = r.employeeId;
        m.name = r.name;
        m.secondName = r.secondLine;
        m.address = r.address;
        m.subject = subject_->text();
        m.body = AddresseeBlock(withName_->isChecked(), noHonorific_->isChecked(), r.name, r.secondLine) +
                 FromBoxText(body_->toPlainText()) + QStringLiteral("\r\n");
        mails.append(m);
        // `to` grows together with `mails`, so an index in the report points to the same person in
        // both. `recipients_` cannot be used for that, as some may have been skipped.
        to.append(r);
    }
    runProgress_->setMaximum(int(recipients_.size()));
    const MailRunReport report = RunMailingWithProgress(this, SetupFor(subject_->text()), mails, ShowPosition());
    AfterRun(report, to, false);
}

// Builds a separate body for each recipient from that person's shifts. The shifts are read once up
// front, with `shifts[i]` belonging to `recipients_[i]`.
void ShiftMailWindow::RunPersonalLists()
{
    QList<QList<MailShiftLine>> shifts;
    for (const MailRecipient& r : recipients_)
        shifts.append(ShiftsOf(MailShiftQuery::Who::Employee, r.employeeId));
    // One question covers all employees without shifts: the loop stops at the first empty list,
    // and the answer applies to the rest. If nobody lacks shifts, it is not asked.
    bool sendWithout = false;
    for (const QList<MailShiftLine>& s : shifts) {
        if (s.isEmpty()) {
            sendWithout = AskYesNo(this, QStringLiteral("該当するシフトがない従業員にも送信しますか？"),
                                   QStringLiteral("Question"), QMessageBox::Yes);
            break;
        }
    }
    if (!CheckBeforeSending(false))
        return;
    // Taken once, so the subjects of the mails and the subject in the log carry the same date even
    // if building them runs past midnight.
    const QDate today = QDate::currentDate();
    const ShiftTextFrame f = Frame();
    QList<OutgoingMail> mails;
    QList<MailRecipient> to;
    for (qsizetype i = 0; i < recipients_.size(); ++i) {
        const MailRecipient& r = recipients_.at(i);
        if (shifts.at(i).isEmpty() && !sendWithout)
            continue;
        OutgoingMail m;
        m.employeeId = r.employeeId;
        m.name = r.name;
        m.secondName = r.secondLine;
        m.address = r.address;
        m.subject = ShiftsSubject(today);
        m.body = PersonalShiftBody(f, AddresseeBlock(withName_->isChecked(), noHonorific_->isChecked(), r.name,
                                                     r.secondLine), shifts.at(i));
        mails.append(m);
        to.append(r);
    }
    runProgress_->setMaximum(int(recipients_.size()));
    const MailRunReport report =
        RunMailingWithProgress(this, SetupFor(PersonalRunLogSubject(today)), mails, ShowPosition());
    AfterRun(report, to, true);
}

// Turns the run's report into the state for the next send. `to` must be the list built along with
// the mails, because the report's indexes refer to it.
void ShiftMailWindow::AfterRun(const MailRunReport& report, const QList<MailRecipient>& to, bool showCount)
{
    // A mail the server had whole without answering may have arrived: it
    // is not kept for the retry (that could deliver it twice), and choosing
    // its recipient anew asks first, as for those who have it.
    QList<MailRecipient> sentTo;
    for (int i : report.sentIndexes)
        sentTo.append(to.at(i));
    for (int i : report.unknownIndexes)
        sentTo.append(to.at(i));
    for (int i : report.sentIndexes) {
        const int id = to.at(i).employeeId;
        // A confirmed delivery settles an earlier doubt, so the id moves from one list to the
        // other. Id 0 is not remembered, since it names no employee.
        maybeSent_.removeAll(id);
        if (id != 0 && !alreadySent_.contains(id))
            alreadySent_.append(id);
    }
    for (int i : report.unknownIndexes) {
        const int id = to.at(i).employeeId;
        // Doubt does not replace knowledge: somebody with an earlier confirmed mail stays in
        // `alreadySent_`.
        if (id != 0 && !alreadySent_.contains(id) && !maybeSent_.contains(id))
            maybeSent_.append(id);
    }
    runProgress_->setValue(std::min(runProgress_->maximum(), int(report.handledIndexes.size())));
    switch (report.end) {
    case MailRunEnd::Completed:
        if (report.refused.isEmpty()) {
            // Nothing is left to retry, so the choice is cleared and the next send starts with a
            // new one. The ids recorded above stay, which is how a repeat is noticed.
            recipients_.clear();
            ShowRecipients();
            if (showCount)
                Inform(this, QString::number(report.sent) + QStringLiteral("件の送信を完了しました。"));
            ShowSentMailLog(this);
            break;
        }
        // Those the server refused stay chosen for another try (the summary
        // naming them was shown at the end of the run); the rest have it.
        [[fallthrough]];
    case MailRunEnd::Stopped:
    case MailRunEnd::Cancelled:
    case MailRunEnd::LogFailed: {
        // Whoever has the mail already (or may have it) is taken off the
        // lists, so sending again never mails anybody twice.
        QList<MailRecipient> left;
        for (const MailRecipient& r : recipients_) {
            bool sent = false;
            // Compares id and address together, so two recipients sharing one of them are kept
            // apart. Of 5 recipients with 3 sent and 1 uncertain, 1 is left and the count shows 1.
            // Those skipped for having no shifts stay in the list as well.
            for (const MailRecipient& s : sentTo)
                sent = sent || (s.employeeId == r.employeeId && s.address == r.address);
            if (!sent)
                left.append(r);
        }
        KeepForRetry(left);
        if (report.end != MailRunEnd::Stopped)
            ShowSentMailLog(this);
        break;
    }
    // These two ends leave recipients and retry state as they were, so the user can simply send
    // again.
    case MailRunEnd::PopRefused:
    case MailRunEnd::CancelledBeforeSending:
        break;
    }
}

// Saves the position and the two addressee options however the window closes. The position is
// multiplied by 15 to match the division in the constructor: x = 100 is stored as 1500 and read
// back as 100. A minimised window's position is not stored.
void ShiftMailWindow::done(int result)
{
    SettingsStore settings;
    if (!(windowState() & Qt::WindowMinimized)) {
        (void)settings.Write(keys::MainLeft, x() * 15);
        (void)settings.Write(keys::MainTop, y() * 15);
    }
    (void)settings.Write(keys::checkATTN1, withName_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    (void)settings.Write(keys::checkATTN2, noHonorific_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    QDialog::done(result);
}

}  // namespace divez
