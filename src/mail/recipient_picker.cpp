/*
 * Lists employees with their send flag and mail address in a grid, lets the user change both, and
 * hands back the ones to mail. The grid is a view of `rows_`: grid row r shows `rows_[r]`, so the
 * two must be filled together, which Load does. Edits go through the database first;
 * ToggleSendFlag, MarkAll and OnCellChanged touch `rows_` and the shown flags once the store has
 * accepted the change. ShowCurrent then redraws the status line and send button for the current
 * row. Entering registration swaps the row source and opens the address column for typing, and
 * OnOk reads the database again instead of relying on `rows_`.
 */
#include "mail/recipient_picker.h"

#include "core/mail/mail_fields.h"
#include "core/mail/mail_rules.h"
#include "core/mail/mail_transport.h"
#include "data/storage_failure.h"
#include "ui/messages.h"
#include "workplace/mail_account.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace divez {
namespace {

// Grid column numbers. Load fills its `cells` array in exactly this order and the header labels
// follow it too, so a new column has to be added in all three places. kId and kRetired are hidden
// columns.
enum Column { kId = 0, kFlag = 1, kName = 2, kAddress = 3, kRetired = 4 };

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// Builds the widgets, connects them, and only then loads the rows, because Load ends in
// ShowCurrent, which writes to the status line and the send button. `account` is kept as a plain
// pointer and later refilled by EnterAddressRegistration, so it must outlive the dialog.
RecipientPicker::RecipientPicker(const ScreenContext& context, Mode mode, CurrentMail* account, QWidget* parent)
    : QDialog(parent), context_(context), mode_(mode), account_(account)
{
    setObjectName(QStringLiteral("DialogMailAll"));
    setWindowTitle(mode == Mode::ChooseRecipients ? QStringLiteral("宛先の選択") : QStringLiteral("送信リスト"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    statusLine_ = new QLineEdit(this);
    statusLine_->setObjectName(QStringLiteral("Text1"));
    statusLine_->setReadOnly(true);
    // Widths here are written as a larger unit divided by 15 with integer division: 3015 / 15
    // gives 201 pixels, and the window below gets 10185 / 15 + 20 = 699 by 8400 / 15 = 560.
    statusLine_->setFixedWidth(3015 / 15);
    send_ = Button(this, "Command2", QStringLiteral("送信(&C)"));
    send_->hide();
    update_ = Button(this, "Command7", QStringLiteral("更新(&U)"));
    update_->hide();
    ok_ = Button(this, "Command1", QStringLiteral("OK"));
    auto* cancel = Button(this, "Command3", QStringLiteral("ｷｬﾝｾﾙ"));
    top->addWidget(statusLine_);
    top->addWidget(send_);
    top->addStretch();
    top->addWidget(update_);
    top->addWidget(ok_);
    top->addWidget(cancel);
    layout->addLayout(top);

    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("DataGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("氏名ID"), QStringLiteral("送信区分"), QStringLiteral("氏名"),
                                      QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ"), QStringLiteral("退職")});
    grid_->setColumnHidden(kId, true);
    grid_->setColumnHidden(kRetired, true);
    grid_->setColumnWidth(kFlag, 1200 / 15);
    grid_->setColumnWidth(kName, 2000 / 15);
    grid_->setColumnWidth(kAddress, 5800 / 15);
    grid_->verticalHeader()->setDefaultSectionSize(23);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);

    mailbox_ = new QWidget(this);
    mailbox_->setObjectName(QStringLiteral("Picture2"));
    auto* box = new QVBoxLayout(mailbox_);
    auto* boxTop = new QHBoxLayout;
    auto* receive = Button(mailbox_, "Command5", QStringLiteral("メール受信(&R)"));
    receive->setToolTip(QStringLiteral("メールサーバーにあるメールヘッダーを受信します。（本文は受信しません。）"));
    auto* addressLabel = new QLabel(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ(&E)"), mailbox_);
    senderAddress_ = new QLineEdit(mailbox_);
    senderAddress_->setObjectName(QStringLiteral("Text3"));
    addressLabel->setBuddy(senderAddress_);
    auto* copy = Button(mailbox_, "Command9", QStringLiteral("コピー"));
    copy->setToolTip(QStringLiteral("Clipboard"));
    auto* closeBox = Button(mailbox_, "Command6", QStringLiteral("×"));
    closeBox->setToolTip(QStringLiteral("Close"));
    boxTop->addWidget(receive);
    boxTop->addWidget(addressLabel);
    boxTop->addWidget(senderAddress_, 1);
    boxTop->addWidget(copy);
    boxTop->addWidget(closeBox);
    box->addLayout(boxTop);
    senders_ = new QTableWidget(0, 2, mailbox_);
    senders_->setObjectName(QStringLiteral("MSFlexGrid1"));
    senders_->setHorizontalHeaderLabels({QStringLiteral("　From   "), QStringLiteral("　Date　　")});
    senders_->setColumnWidth(0, 6000 / 15);
    senders_->setColumnWidth(1, 2000 / 15);
    senders_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(senders_);
    accountLine_ = new QLabel(mailbox_);
    accountLine_->setObjectName(QStringLiteral("Label2"));
    box->addWidget(accountLine_);
    mailbox_->hide();
    layout->addWidget(mailbox_);

    auto* bottom = new QHBoxLayout;
    register_ = Button(this, "Command4", QStringLiteral("メールアドレスの登録(&E)"));
    listButton_ = Button(this, "Command8", QStringLiteral("受信リスト(&R)"));
    listButton_->setToolTip(receive->toolTip());
    listButton_->hide();
    everybody_ = new QCheckBox(QStringLiteral("すべての送信区分を「 True 」にする(&T)"), this);
    everybody_->setObjectName(QStringLiteral("Check1"));
    bottom->addWidget(register_);
    bottom->addWidget(listButton_);
    bottom->addStretch();
    bottom->addWidget(everybody_);
    layout->addLayout(bottom);
    resize(10185 / 15 + 20, 8400 / 15);

    connect(ok_, &QPushButton::clicked, this, &RecipientPicker::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &RecipientPicker::ToggleSendFlag);
    connect(update_, &QPushButton::clicked, this, &RecipientPicker::UpdateCurrentRow);
    connect(register_, &QPushButton::clicked, this, &RecipientPicker::EnterAddressRegistration);
    connect(receive, &QPushButton::clicked, this, &RecipientPicker::ListMailbox);
    // Closing the pane does not leave registration mode: `registering_` stays set, so addresses
    // remain editable in the grid. Both buttons come back, one to reopen the pane and one to enter
    // registration again.
    connect(closeBox, &QPushButton::clicked, this, [this] {
        mailbox_->hide();
        register_->show();
        listButton_->show();
    });
    connect(listButton_, &QPushButton::clicked, this, [this] {
        mailbox_->show();
        listButton_->hide();
    });
    // Focus moves to the grid so that the copied address can be pasted into the current row
    // straight away.
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(senderAddress_->text());
        grid_->setFocus();
    });
    // A click on a sender puts the address extracted from that cell into the field and selects it,
    // ready for the copy button or for correction by hand.
    connect(senders_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QTableWidgetItem* item = senders_->item(row, column);
        if (!item || column > 1)
            return;
        senderAddress_->setText(AddressFromSenderText(item->text()));
        senderAddress_->setFocus();
        senderAddress_->selectAll();
    });
    // Also fires while Load changes the row count, when the new cells may not exist yet;
    // CurrentRow checks the range and ShowCurrent tests the flag item for null for that reason.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { ShowCurrent(); });
    connect(grid_, &QTableWidget::cellChanged, this, &RecipientPicker::OnCellChanged);
    // `clicked` comes from the user alone, so setChecked in code does not mark anybody. Unticking
    // leaves the stored flags as they are.
    connect(everybody_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            MarkAll();
    });

    Load();
    const SettingsStore settings;
    // A tick saved by the last closing takes effect at once: the flags of the employees with an
    // address are written to the database before the user has done anything. MarkAll is called
    // here because setChecked does not emit `clicked`.
    if (settings.Read(keys::dlgMailCheck1) == CheckBox::Ticked) {
        everybody_->setChecked(true);
        MarkAll();
    }
}

// Replaces `rows_` and the whole grid. `loading_` is set throughout, so OnCellChanged ignores the
// cells being filled in and does not take them for typed addresses.
void RecipientPicker::Load()
{
    loading_ = true;
    const Result<QList<MailEmployee>> rows =
        registering_ ? ReadActiveMailEmployees(context_.db) : ReadMailEmployees(context_.db);
    // A failed read is treated as an empty list after the message: the grid is emptied, and OK and
    // the send button are disabled, so the dialog can then only be cancelled or loaded again.
    rows_ = rows ? *rows : QList<MailEmployee>{};
    if (!rows)
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(rows.error));
    grid_->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const MailEmployee& e = rows_.at(r);
        const QString cells[] = {QString::number(e.id), e.sendFlag ? QStringLiteral("True") : QStringLiteral("False"),
                                 e.name, e.address, QStringLiteral("False")};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell loses its editable flag except the address in registration mode. The
            // grid's edit triggers, set after the loop, follow the same mode; both have to agree
            // before a cell can be typed into.
            if (!(registering_ && c == kAddress))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(r, c, item);
        }
    }
    grid_->setEditTriggers(registering_ ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    ok_->setEnabled(!rows_.isEmpty());
    send_->setEnabled(!rows_.isEmpty());
    if (!rows_.isEmpty())
        grid_->setCurrentCell(0, kName);
    loading_ = false;
    // Called directly because setCurrentCell emits nothing when the cell was current already, and
    // because an empty list has no current cell but still needs its status line cleared.
    ShowCurrent();
}

// Turns the grid's current row into an index for `rows_`, or -1 when there is no current row or it
// lies beyond the list. Callers must test for -1 before indexing.
int RecipientPicker::CurrentRow() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < rows_.size() ? row : -1;
}

// Writes the name with its planned or held mark, dark blue for planned and light red for held.
void RecipientPicker::SetStatus(const QString& name, bool planned)
{
    statusLine_->setText(name + (planned ? QStringLiteral("　- 送信予定 -") : QStringLiteral("　- 送信保留 -")));
    statusLine_->setStyleSheet(planned ? QStringLiteral("color: rgb(0,0,128)") : QStringLiteral("color: rgb(255,128,128)"));
}

// Redraws what depends on the current row from `rows_`: status line, send button and flag cell. It
// reads no database, so callers update `rows_` first.
void RecipientPicker::ShowCurrent()
{
    const int row = CurrentRow();
    if (row < 0) {
        statusLine_->clear();
        send_->hide();
        return;
    }
    const MailEmployee& e = rows_.at(row);
    // Without an address the employee is shown as held whatever the flag says, and the button is
    // hidden, since ToggleSendFlag would refuse the change anyway.
    if (!e.HasAddress()) {
        SetStatus(e.name, false);
        send_->setText(QStringLiteral("送信(&C)"));
        send_->hide();
    } else {
        SetStatus(e.name, e.sendFlag);
        // The caption names the state a click leads to, not the present one: a flagged employee
        // gets the button that puts the mail on hold.
        send_->setText(e.sendFlag ? QStringLiteral("送信保留(&C)") : QStringLiteral("送信予定(&C)"));
        send_->show();
    }
    if (auto* flag = grid_->item(row, kFlag)) {
        // Blocks cellChanged for this write, so that drawing the flag does not call OnCellChanged.
        const QSignalBlocker block(grid_);
        flag->setText(e.sendFlag ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

// Flips the current employee's flag. The database comes first, and a failed write returns with
// `rows_` and the display still showing the stored value.
void RecipientPicker::ToggleSendFlag()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    MailEmployee& e = rows_[row];
    if (!e.HasAddress()) {
        ShowCurrent();
        return;
    }
    const bool flag = !e.sendFlag;
    if (const DbResult saved = SetSendFlag(context_.db, e.id, flag); !saved) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。") + saved.error);
        return;
    }
    e.sendFlag = flag;
    ShowCurrent();
    // ShowCurrent has just set the longer caption for an unflagged employee; right after switching
    // off, the short one replaces it until the row is drawn again.
    if (!flag)
        send_->setText(QStringLiteral("送信(&C)"));
}

// Flags whoever has an address and unflags the rest, with one database call for the whole list. On
// failure neither `rows_` nor the grid changes. With rows A (address) and B (none), A becomes True
// and B False, whatever they were before.
void RecipientPicker::MarkAll()
{
    if (rows_.isEmpty())
        return;
    if (const DbResult saved = MarkAllWithAddress(context_.db, !registering_); !saved) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。") + saved.error);
        return;
    }
    for (MailEmployee& e : rows_)
        e.sendFlag = e.HasAddress();
    // Stays in force to the end of the method, so it silences setCurrentCell as well as the flag
    // texts. ShowCurrent therefore has to be called by hand afterwards.
    const QSignalBlocker block(grid_);
    for (int r = 0; r < rows_.size(); ++r)
        grid_->item(r, kFlag)->setText(rows_.at(r).sendFlag ? QStringLiteral("True") : QStringLiteral("False"));
    grid_->setCurrentCell(0, kName);
    ShowCurrent();
}

// Takes over an address typed or pasted into the grid: normalise, check, store, then update
// `rows_`. The blockers around each setText keep the method from calling itself for its own
// corrections.
void RecipientPicker::OnCellChanged(int row, int column)
{
    if (loading_ || row < 0 || row >= rows_.size())
        return;
    QTableWidgetItem* item = grid_->item(row, column);
    // Outside registration, or in another column, nothing is stored. An address cell gets its text
    // back from `rows_`.
    if (!registering_ || column != kAddress) {
        const QSignalBlocker block(grid_);
        if (column == kAddress)
            item->setText(rows_.at(row).address);
        return;
    }
    const QString address = NormaliseTypedAddress(item->text().trimmed());
    {
        const QSignalBlocker block(grid_);
        item->setText(address);
    }
    // Empty text passes the check on purpose: it is the way to remove an address. Anything else
    // that is not a plain address is reported and the old text put back.
    if (!address.isEmpty() && !IsPlainMailAddress(address)) {
        Inform(this, QStringLiteral("メールアドレスが不正です。"));
        const QSignalBlocker block(grid_);
        item->setText(rows_.at(row).address);
        return;
    }
    if (const DbResult saved = SetMailAddress(context_.db, rows_.at(row).id, address); !saved) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。") + saved.error);
        return;
    }
    // The flag in `rows_` follows the address: entering one marks the employee for sending,
    // clearing it removes the mark.
    rows_[row].address = address;
    rows_[row].sendFlag = !address.isEmpty();
    ShowCurrent();
}

// Derives the current row's flag from its address and stores it, overriding an earlier toggle: a
// usable address gives True, none gives False, and an address that is not plain gives a message
// and False.
void RecipientPicker::UpdateCurrentRow()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    MailEmployee& e = rows_[row];
    if (!e.address.isEmpty() && !IsPlainMailAddress(e.address)) {
        Inform(this, QStringLiteral("メールアドレスが不正です。"));
        e.sendFlag = false;
    } else {
        e.sendFlag = e.HasAddress();
    }
    if (const DbResult saved = SetSendFlag(context_.db, e.id, e.sendFlag); !saved)
        Inform(this, QStringLiteral("データベースの接続に失敗しました。") + saved.error);
    ShowCurrent();
}

// Switches to registration for the rest of the dialog's life; nothing here sets `registering_`
// back. It must be set before Load, which picks the reader and the editable column by it, and
// MarkAll has to follow Load because it works on the rows just read.
void RecipientPicker::EnterAddressRegistration()
{
    registering_ = true;
    Load();
    everybody_->hide();
    MarkAll();
    mailbox_->show();
    update_->show();
    register_->hide();
    listButton_->hide();
    senders_->setRowCount(0);
    // The account is read again, with the one port default of every screen.
    const MailLoadResult loaded = LoadCurrentMailAccount(account_);
    const QString caption = MailAccountCaption(account_->index);
    if (!caption.isEmpty())
        accountLine_->setText(caption + QStringLiteral("Server/ ") + account_->account.server +
                              (account_->index == 0 ? QStringLiteral("      User/ ") : QStringLiteral("     User/ ")) +
                              account_->account.user);
    // The warning comes last, when the pane is already laid out, so an unreadable password does
    // not stop addresses from being typed.
    if (!loaded.passwordReadable)
        Caution(this, loaded.error);
}

// Fills the sender table from the account's POP3 mailbox. The wait cursor is restored directly
// after the call, before the result is looked at, so the early return cannot leave it on. A
// failure is appended to the text in the address field instead of opening a message.
void RecipientPicker::ListMailbox()
{
    const MailAccount& a = account_->account;
    if (IsMailAccountUnset(a)) {
        Inform(this, QStringLiteral("メールサーバー情報に誤りがあります。"));
        return;
    }
    senders_->setRowCount(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<QStringList> list = PopListSenders(PopServerOf(a));
    QApplication::restoreOverrideCursor();
    if (!list) {
        senderAddress_->setText(senderAddress_->text() + list.error);
        return;
    }
    for (const QString& element : *list) {
        // Cuts the header name off: "From: a@b<Tab>Mon" has "From" at 0, so the text starts at 6
        // and gives "a@b" and "Mon". Without "From" the first five characters are dropped. The
        // second column takes everything after the first tab, further tabs included.
        const qsizetype p = element.indexOf(QStringLiteral("From"));
        const QString text = element.mid(p < 0 ? 5 : p + 6);
        const int row = senders_->rowCount();
        senders_->insertRow(row);
        senders_->setItem(row, 0, new QTableWidgetItem(text.section(QLatin1Char('\t'), 0, 0)));
        senders_->setItem(row, 1, new QTableWidgetItem(text.section(QLatin1Char('\t'), 1)));
    }
}

// In send-list mode there is nothing to hand over, as changes were stored when made. In choose
// mode a failed read keeps the dialog open with `chosen_` empty; a successful one may still accept
// with nobody chosen, which the caller has to handle.
void RecipientPicker::OnOk()
{
    if (mode_ == Mode::SendList) {
        accept();
        return;
    }
    chosen_.clear();
    // Read back what is stored, so only flags that reached the file count.
    const Result<QList<MailEmployee>> stored = ReadMailEmployees(context_.db);
    if (!stored) {
        Inform(this, QStringLiteral("データベースの接続に失敗しました。\n") + ShownFailure(stored.error));
        return;
    }
    for (const MailEmployee& e : *stored) {
        if (e.sendFlag && e.HasAddress())
            chosen_.append(e);
    }
    accept();
}

// OK, Cancel and Esc all end here, so the option is remembered whichever way the dialog closes,
// even while registration mode hides the box.
void RecipientPicker::done(int result)
{
    SettingsStore settings;
    (void)settings.Write(keys::dlgMailCheck1, everybody_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    QDialog::done(result);
}

}  // namespace divez
