/*
 * Shows one employee's record in a card of labelled boxes and leads on to the ledger screen for
 * changes. One table, kCardBoxes, drives both building and filling: the constructor makes a box
 * per entry and files it under its column in boxOfColumn_, and LoadRecord goes through the same
 * entries to set the texts. The record is chosen by writing its key into a hidden box, whose
 * textChanged signal starts LoadRecord. ApplyRules adjusts what is displayed whenever the salary
 * or dependants text changes. Nothing typed here is stored.
 */
#include "staff/employee_card.h"

#include "staff/employee_ledger.h"
#include "staff/employee_record.h"
#include "staff/employee_store.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "ui/ui_host.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// One box of the card. The name becomes the widget's object name, and the column is both the key
// in boxOfColumn_ and the field looked up in the loaded row.
struct CardBox {
    const char16_t* name;
    const char16_t* column;
    const char16_t* label;  // nullptr: not shown
};

// The boxes in their binding order, with their columns and labels.
constexpr CardBox kCardBoxes[] = {
    {u"txtID", u"氏名ID", nullptr},
    {u"txtName", u"氏名", u"従業員氏名"},
    {u"Text17", u"フリガナ", u"ﾌﾘｶﾞﾅ"},
    {u"Text3", u"給料", u"給料（月給）"},
    {u"Text1", u"時間給", u"時　　　給"},
    {u"Text2", u"残業時給", u"残業時給"},
    {u"Text19", u"早朝時給", u"早朝時給"},
    {u"Text20", u"深夜時給", u"深夜時給"},
    {u"Text24", u"特別手当", nullptr},
    {u"Text4", u"通勤手当", u"通勤手当(日額）"},
    {u"Text5", u"定期代", u"定期代（月額）"},
    {u"Text6", u"厚生年金", u"厚生年金"},
    {u"Text7", u"社会保険", u"社会保険"},
    {u"Text32", u"労働保険", u"労働保険"},
    {u"Text23", u"住民税", u"住民税"},
    {u"Text8", u"税表区分", u"税表区分"},
    {u"Text9", u"扶養親族", u"扶養親族等の数"},
    {u"Text10", u"郵便番号", u"郵便番号"},
    {u"Text11", u"住所1", u"住所１"},
    {u"Text12", u"住所2", u"住所２"},
    {u"Text13", u"TEL", u"TEL"},
    {u"Text14", u"携帯", u"携帯"},
    {u"Text18", u"メールアドレス", u"ﾒｰﾙｱﾄﾞﾚｽ"},
    {u"Text15", u"生年月日", u"生年月日"},
    {u"Text22", u"入社年月日", u"入社年月日"},
    {u"Text31", u"退社年月日", u"退社年月日"},
    {u"Text16", u"特記事項", u"特記事項"},
    {u"Text30", u"銀行名", u"振込先銀行名"},
    {u"Text26", u"支店名", u"支店名"},
    {u"Text27", u"預金種目", u"預金種目"},
    {u"Text28", u"口座番号", u"口座番号"},
    {u"Text29", u"口座名義", u"口座名義"},
    {u"Text33", u"雇用保険料率", u"雇用保険料率"},
};

// Goes by object name, not by column, so renaming one of these entries in kCardBoxes without
// changing it here would make its box read-only.
bool IsBankBox(const QString& name)
{
    return name == u"Text30"_s || name == u"Text26"_s || name == u"Text27"_s ||
           name == u"Text28"_s || name == u"Text29"_s;
}

}  // namespace

EmployeeCard::EmployeeCard(const QSqlDatabase& db, EditRights rights, QWidget* parent)
    : QDialog(parent), db_(db), rights_(rights), host_(&UiHost::Default())
{
    setObjectName(u"frmTekiyoSub"_s);
    setWindowTitle(u"従業員情報"_s);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    picture1_ = new QFrame(this);
    picture1_->setObjectName(u"Picture1"_s);
    picture1_->setFixedHeight(24);
    // Without this the frame does not paint its Window colour, and the band set below would not
    // appear.
    picture1_->setAutoFillBackground(true);
    QPalette band = picture1_->palette();
    band.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    picture1_->setPalette(band);
    outer->addWidget(picture1_);

    frame1_ = new QFrame(this);
    frame1_->setObjectName(u"Frame1"_s);
    auto* grid = new QGridLayout(frame1_);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int shown = 0;
    for (const CardBox& b : kCardBoxes) {
        const QString name = QString::fromUtf16(b.name);
        QLineEdit* box = Box(name, QString::fromUtf16(b.column));
        if (!b.label) {
            // A box without a label moves out of the frame and is hidden, but it stays in
            // boxOfColumn_, so LoadRecord fills it like the rest. It does not count in shown, so
            // it leaves no gap in the grid.
            box->setParent(this);
            box->hide();
            continue;
        }
        auto* label = new QLabel(QString::fromUtf16(b.label), frame1_);
        // Kept so that ApplyRules can grey the hourly wage's label together with its box.
        if (name == u"Text1"_s)
            label1_ = label;
        // Three columns of label and box.
        const int row = shown % 11;
        // Fills downwards, eleven boxes to a column, each taking one grid column for the label and
        // one for the box. The thirteenth visible box has shown = 12, which gives row 1, column 2,
        // with its edit box in column 3.
        const int col = (shown / 11) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
        ++shown;
    }
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    outer->addWidget(frame1_);

    // Holds the key of the employee on show. It is never visible; it exists for its textChanged
    // signal, which loads the record.
    text25_ = new QLineEdit(this);
    text25_->setObjectName(u"Text25"_s);
    text25_->hide();
    connect(text25_, &QLineEdit::textChanged, this, &EmployeeCard::LoadRecord);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdUpdate_ = new QPushButton(u"変更(&U)"_s, this);
    cmdUpdate_->setObjectName(u"cmdUpdate"_s);
    cmdUpdate_->setAutoDefault(false);
    // Stays off until LoadRecord has filled the card, because OpenLedger searches by the name
    // shown.
    cmdUpdate_->setEnabled(false);
    cmdClose_ = new QPushButton(u"Close"_s, this);
    cmdClose_->setObjectName(u"cmdClose"_s);
    cmdClose_->setAutoDefault(false);
    buttons->addWidget(cmdUpdate_);
    buttons->addWidget(cmdClose_);
    buttons->addSpacing(8);
    outer->addLayout(buttons);
    connect(cmdUpdate_, &QPushButton::clicked, this, &EmployeeCard::OpenLedger);
    connect(cmdClose_, &QPushButton::clicked, this, &EmployeeCard::reject);

    // Before a record is bound: numbers show 0, the tax class 甲欄.
    for (auto it = boxOfColumn_.begin(); it != boxOfColumn_.end(); ++it) {
        if (KindOfEmployeeColumn(it.key()) == EmployeeColumnKind::Whole)
            it.value()->setText(u"0"_s);
    }
    boxOfColumn_.value(u"税表区分"_s)->setText(u"甲欄"_s);
    ApplyRules();

    // Must come after all widgets are made: findChildren sees only those that exist now, and one
    // added later would not get the Enter handling of eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(780, 380);
}

// Makes the box for one column and files it in boxOfColumn_, where the other methods look it up.
// Only the salary and dependants boxes are connected to ApplyRules, as its rules depend on those
// two texts.
QLineEdit* EmployeeCard::Box(const QString& name, const QString& column)
{
    auto* box = new QLineEdit(frame1_);
    box->setObjectName(name);
    // The bank boxes take typing that is never stored; the others are locked.
    box->setReadOnly(!IsBankBox(name));
    boxOfColumn_.insert(column, box);
    if (column == u"給料"_s || column == u"扶養親族"_s)
        connect(box, &QLineEdit::textChanged, this, &EmployeeCard::ApplyRules);
    return box;
}

void EmployeeCard::SetHost(UiHost* host) { host_ = host ? host : &UiHost::Default(); }

// Loading happens through the signal of the hidden box, and QLineEdit emits it only when the text
// differs. Setting the key already there therefore does not read the record again.
void EmployeeCard::SetEmployeeKey(const QString& keyText)
{
    text25_->setText(keyText);
}

// Fills the card for a key given as text. An empty key leaves the card as it is. A key that is not
// a number, a failed read or an empty result clears every box and leaves the ledger button off, so
// no earlier employee's data stays on screen.
void EmployeeCard::LoadRecord(const QString& keyText)
{
    if (keyText.isEmpty())
        return;
    cmdUpdate_->setEnabled(false);
    bool ok = false;
    const int key = keyText.trimmed().toInt(&ok);
    QVariantList row;
    if (!ok || !LoadEmployee(db_, key, &row) || row.isEmpty()) {
        for (QLineEdit* box : std::as_const(boxOfColumn_))
            box->clear();
        return;
    }
    for (const CardBox& b : kCardBoxes) {
        const QString column = QString::fromUtf16(b.column);
        // A column index outside the row yields an invalid QVariant, which counts as null and
        // shows as an empty box.
        const QVariant v = row.value(EmployeeColumnIndex(column));
        QLineEdit* box = boxOfColumn_.value(column);
        box->setText(v.isNull() ? QString() : v.toString());
        box->setCursorPosition(0);  // the start of a long address, not its end
        // A long name, reading or address is cut at the box's edge: the
        // whole of it on hovering.
        const bool cut = box->fontMetrics().horizontalAdvance(box->text()) > box->contentsRect().width() - 4;
        // The name always gets a tooltip, even when it fits. Other boxes get an empty one when
        // nothing is cut, which also removes the tooltip left by the previous record.
        box->setToolTip(column == u"氏名"_s || cut ? box->text() : QString());
    }
    cmdUpdate_->setEnabled(true);
}

// Greys the hourly wage and sets it to 0 for someone paid monthly, and resets a dependants number
// above 7 to 0. It runs from textChanged of the salary and dependants boxes and once at the end of
// the constructor.
void EmployeeCard::ApplyRules()
{
    QLineEdit* salary = boxOfColumn_.value(u"給料"_s);
    QLineEdit* hourly = boxOfColumn_.value(u"時間給"_s);
    QLineEdit* dependants = boxOfColumn_.value(u"扶養親族"_s);
    if (!salary || !hourly || !dependants)
        return;
    // Display only: nothing here is written back.
    const bool monthly = IsMonthlyPaid(salary->text());
    if (monthly && hourly->text() != u"0"_s)
        hourly->setText(u"0"_s);
    hourly->setEnabled(!monthly);
    if (label1_)
        label1_->setEnabled(!monthly);
    const std::optional<qint64> n = ParseWholeNumber(dependants->text());
    // This setText fires textChanged and enters ApplyRules again. With 9 in the box the inner call
    // finds 0, which is not above 7, so it goes no deeper. 7 stays, and text that is not a whole
    // number is left alone.
    if (n && *n > 7)
        dependants->setText(u"0"_s);
}

// Opens the ledger with the shown name as its search text and the same editing rights as this
// card, then closes the card as accepted. Without a loaded record or an opener it does nothing and
// the card stays open.
void EmployeeCard::OpenLedger()
{
    if (!cmdUpdate_->isEnabled() || !opener_)
        return;
    EmployeeLedgerRequest request;
    request.searchText = boxOfColumn_.value(u"氏名"_s)->text();
    opener_->Open(u"frmTekiyo"_s, ScreenRequest(request).WithRights(rights_), this);
    accept();
}

void EmployeeCard::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);  // the band follows the width through the layout
}

// Makes Enter move to the next widget, as Tab does. Returning true swallows the key, so neither
// the focused widget nor the dialog sees it; on a focused button Enter therefore moves on and does
// not press it.
bool EmployeeCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace divez
