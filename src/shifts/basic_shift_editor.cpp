#include "shifts/basic_shift_editor.h"

#include "data/stored_date.h"
#include "ui/messages.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const LayoutProfile& Profile()
{
    static const LayoutProfile fallback = [] {
        LayoutProfile p;
        p.formName = u"frmShiftE"_s;
        p.family = ScreenFamily::BasicShift;
        p.controls = ProfileControl::EnterAsTab;
        return p;
    }();
    const LayoutProfile* p = ProfileFor(u"frmShiftE");
    return p ? *p : fallback;
}

// The list's columns: the stored order, 氏名ID and 氏名 under the names the
// list has always shown for a pattern.
QList<ShiftColumn> Columns()
{
    QList<ShiftColumn> cols = StoredShiftColumns();
    for (ShiftColumn& c : cols) {
        switch (c.field) {
        case ShiftField::EmployeeId: c.header = u"シフト名ID"_s; break;
        case ShiftField::Name:
            c.header = BasicShiftEditor::NameHeader();
            c.widthTwips = 1640;
            break;
        case ShiftField::Start:
        case ShiftField::End: c.widthTwips = 960; break;
        case ShiftField::Break:
        case ShiftField::Worked:
        case ShiftField::Overtime:
        case ShiftField::Early:
        case ShiftField::Night:
        case ShiftField::Special: c.widthTwips = 820; break;
        default: break;
        }
    }
    return cols;
}

bool NameMissing(const ShiftRow& row) { return !row.name.has_value(); }
bool NameEmpty(const ShiftRow& row) { return row.name && row.name->trimmed().isEmpty(); }

}  // namespace

QString BasicShiftEditor::NameHeader() { return u"シフト名"_s; }

BasicShiftEditor::BasicShiftEditor(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                                   QWidget* parent)
    : ShiftScreenBase(db, Profile(), std::move(settings), rights, Columns(), parent)
{
    setWindowTitle(u"基本シフトの登録"_s);

    // The band across the top of the window.
    auto* band = new QFrame(this);
    band->setObjectName(u"Picture1"_s);
    band->setFrameShape(QFrame::HLine);
    band->setFrameShadow(QFrame::Sunken);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(u"Frame2"_s);
    auto* buttons = new QHBoxLayout(frame);
    addButton_ = new QPushButton(u"基本シフトの追加(&E)"_s, frame);
    addButton_->setObjectName(u"Command8"_s);
    deleteButton_ = new QPushButton(u"削除(&K)"_s, frame);
    deleteButton_->setObjectName(u"cmdMasterCancel"_s);
    deleteAllButton_ = new QPushButton(u"すべて削除(&A)"_s, frame);
    deleteAllButton_->setObjectName(u"Command5"_s);
    for (QPushButton* b : {addButton_, deleteButton_, deleteAllButton_}) {
        b->setAutoDefault(false);
        b->setEnabled(CanEdit());
        buttons->addWidget(b);
    }
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    close->setAutoDefault(false);

    commandBar()->addWidget(frame);
    commandBar()->addStretch(1);
    commandBar()->addWidget(close, 0, Qt::AlignBottom);
    // The band runs across the top of the window, over the buttons.
    if (auto* outer = qobject_cast<QBoxLayout*>(layout()))
        outer->insertWidget(0, band);

    connect(addButton_, &QPushButton::clicked, this, &BasicShiftEditor::AddBasicShift);
    connect(deleteButton_, &QPushButton::clicked, this, &BasicShiftEditor::DeleteCurrentShift);
    connect(deleteAllButton_, &QPushButton::clicked, this, &BasicShiftEditor::DeleteAllShifts);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);  // Esc closes it too

    resize(10200 / 15, 6000 / 15);
    Reload();
}

ShiftRowQuery BasicShiftEditor::RowQuery() const
{
    ShiftRowQuery q;
    q.date = BasicShiftKeyDate();
    q.order = ShiftRowQuery::Order::TimesThenEmployee;
    return q;
}

ShiftRow BasicShiftEditor::NewRow() const
{
    ShiftRow row;
    row.date = BasicShiftKeyDate();
    row.dutyId.reset();        // a basic shift belongs to no duty
    row.employeeId = 0;
    row.name = u""_s;          // the empty name the user types over
    return row;
}

void BasicShiftEditor::AddBasicShift()
{
    if (!CanEdit())
        return;
    if (!AddRow())
        return;
    // The user types the name next.
    grid()->setFocus();
}

void BasicShiftEditor::DeleteCurrentShift()
{
    if (!CanEdit() || model()->rowCount() == 0)
        return;
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    const QString name = model()->Row(row).name.value_or(QString());
    const auto answer = ShowMessage(this, {QMessageBox::Question, u"Question"_s,
                                           name + u"を削除します。よろしいですか？"_s,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
    if (answer != QMessageBox::Yes)
        return;
    if (!DeleteRowAt(row))
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s,
               u"Information"_s);
}

void BasicShiftEditor::DeleteAllShifts()
{
    if (!CanEdit())
        return;
    if (model()->rowCount() == 0) {
        Inform(this, u"基本シフトが見つかりません。"_s, u"Information"_s);
        return;
    }
    const auto answer = ShowMessage(this, {QMessageBox::Warning, u"Caution"_s,
                                           u" 表示中の基本シフトをすべて削除します。よろしいですか？"_s,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    if (answer != QMessageBox::Yes)
        return;
    if (const DbResult deleted = DeleteShiftRows(db(), RowQuery()); !deleted)
        Caution(this, u"基本シフトを削除できませんでした。\n"_s + deleted.error);
    Reload();
}

bool BasicShiftEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the grid, in a cell or on one, moves on as Tab does: the
    // name, then the start, the end, the break. (The screen sees every key
    // first, so the grid never takes Enter as its own.)
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* control = qobject_cast<QWidget*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool inGrid = control && (control == grid() || grid()->isAncestorOf(control));
        if (enter && inGrid && control == QApplication::focusWidget()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(control, &tab);
            return true;
        }
    }
    return ShiftScreenBase::eventFilter(watched, event);
}

bool BasicShiftEditor::CloseCheck()
{
    // Without rights the list was only looked at: nothing is swept.
    if (!CanEdit())
        return true;
    // Row by row as the list shows them; a row that stops the close leaves
    // the rows before it swept.
    for (int row = 0; row < model()->rowCount();) {
        ShiftRow r = model()->Row(row);
        const bool blank = [&] {
            const QString start = r.start == u"0"_s ? u"00:00"_s : r.start;
            const QString end = r.end == u"0"_s ? u"00:00"_s : r.end;
            return IsBlankShiftTimes(start, end);
        }();
        // A pattern with no name at all, or an empty name on a pattern that
        // has times, cannot be kept: the user names it or deletes it. An
        // untouched new row (empty name, no times) is simply swept.
        if (NameMissing(r) || (NameEmpty(r) && !blank)) {
            SetCurrentCell(row, ShiftField::Name);
            Inform(this, u"シフト名が登録されていません。"_s, u"Information"_s);
            return false;
        }
        if (blank) {
            DeleteRowAt(row).Ignore();  // a failure leaves the row; the close goes on
            if (row < model()->rowCount() && model()->Row(row).id == r.id)
                ++row;
            continue;
        }
        if (r.start == u"0"_s || r.end == u"0"_s) {
            if (r.start == u"0"_s)
                r.start = u"00:00"_s;
            if (r.end == u"0"_s)
                r.end = u"00:00"_s;
            if (SaveShiftRow(db(), r))
                model()->ReplaceRow(row, r);
        }
        ++row;
    }
    return true;
}

}  // namespace divez
