/*
 * Shows the duties in a two-column grid and lets a user with editing rights add, rename, renumber
 * and delete them. The model holds two parallel lists, the rows as edited and the rows as last
 * known in the database, and StoreRow writes a name when the two differ. Typing in the grid or the
 * name box changes only the edited list; leaving the row, storing, adding or closing then saves
 * it. New numbers, inserts and deletes go to the database at once, and the list follows only when
 * they succeed. addingId_ marks a duty that is already inserted but not yet confirmed, so that
 * cancelling or closing can delete it again.
 */
#include "staff/duty_register.h"

#include "data/storage_failure.h"
#include "ui/tips_window.h"
#include "ui/click_label.h"
#include "ui/ui_host.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "ui/data_grid.h"

#include <QTableView>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// Converts twips to pixels at 15 twips per pixel, the ratio at 96 dpi (1440 / 96). Px(1000) is
// 66.67 rounded to 67, and Px(4000) is 267.
int Px(double twips) { return qRound(twips / 15.0); }

const QString kInfo = u"Information"_s;

}  // namespace

// The register's list: the duties as read, with the names typed since.
class DutyListModel : public QAbstractTableModel {
public:
    // Receives each accepted cell edit and decides whether it stands. Its result becomes the
    // result of setData, and while it is unset every edit is refused.
    std::function<bool(int row, int column, const QString& text)> onEdit;
    bool editable = true;
    // The rows as the user sees them, including names typed but not yet written.
    QList<DutyRow> rows;
    // The same rows as last known in the database. Index r here must always be the same duty as
    // index r in rows, because StoreRow and OnIdCellEdited compare and restore by index; Reset,
    // Append and Remove therefore change both lists together.
    QList<DutyRow> stored;

    void Reset(QList<DutyRow> r)
    {
        beginResetModel();
        rows = r;
        stored = std::move(r);
        endResetModel();
    }
    // Adds a row that the database already holds. It goes into both lists, so it counts as
    // unchanged and StoreRow has nothing to write for it until its name is edited.
    void Append(const DutyRow& row)
    {
        const int at = static_cast<int>(rows.size());
        beginInsertRows({}, at, at);
        rows << row;
        stored << row;
        endInsertRows();
    }
    void Remove(int row)
    {
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        stored.removeAt(row);
        endRemoveRows();
    }
    // Code that writes to rows directly must call this afterwards, or the grid goes on showing the
    // old text. Both columns are announced, so it serves a new number as well as a new name.
    void Changed(int row) { emit dataChanged(index(row, 0), index(row, 1)); }
    // Finds a duty by its number, since a row index shifts when an earlier row is removed. Returns
    // -1 when no row has it.
    int RowOfId(int id) const
    {
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].id == id)
                return r;
        return -1;
    }

    // A valid parent has no rows: the model is a flat table, and cells have no children.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // Display and edit roles give the same text, so a cell editor opens with exactly what the
        // cell shows.
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const DutyRow& r = rows[i.row()];
        return i.column() == 0 ? QVariant(QString::number(r.id)) : QVariant(r.name);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        return section == 0 ? u"担当ID"_s : u"担当"_s;
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        // The first row's number is never changed: its cell takes no typing
        // that would only be thrown away.
        if (i.row() == 0 && i.column() == 0)
            return f;
        return editable ? f | Qt::ItemIsEditable : f;
    }
    // Changes nothing itself: onEdit updates the lists and calls Changed, so no dataChanged is
    // emitted here.
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (!i.isValid() || role != Qt::EditRole || !onEdit)
            return false;
        return onEdit(i.row(), i.column(), v.toString());
    }
};


DutyRegister::DutyRegister(const QSqlDatabase& db, EditRights rights, QWidget* parent)
    : QDialog(parent), db_(db), rights_(rights), host_(&UiHost::Default())
{
    setObjectName(u"frmKubun"_s);
    setWindowTitle(u"勤務担当登録"_s);
    model_ = new DutyListModel;
    model_->editable = rights_.CanEdit();
    // The two columns are saved at different times. A number goes through OnIdCellEdited and
    // reaches the database at once, while a name is only put into rows and waits for StoreRow. If
    // the edited row is the current one, the name box is refreshed to match the cell.
    model_->onEdit = [this](int row, int column, const QString& text) {
        if (column == 0)
            return OnIdCellEdited(row, text);
        model_->rows[row].name = text;
        model_->Changed(row);
        if (row == CurrentRow())
            BindName();
        return true;
    };

    auto* outer = new QHBoxLayout(this);
    grid_ = new DataGrid(this);
    grid_->setObjectName(u"DataGrid1"_s);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(Px(345.2599));
    grid_->verticalHeader()->hide();
    // Widths are set after setModel because the header has no columns to size until it has a
    // model. The minimum width below comes to 67 + 267 + 24 = 358 pixels.
    grid_->setColumnWidth(0, Px(1000));
    grid_->setColumnWidth(1, Px(4000));
    grid_->setMinimumWidth(Px(1000) + Px(4000) + 24);
    if (!rights_.CanEdit())
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(grid_, 1);

    auto* side = new QVBoxLayout;
    frame1_ = new QFrame(this);
    frame1_->setObjectName(u"Frame1"_s);
    frame1_->setFrameShape(QFrame::StyledPanel);
    auto* f = new QVBoxLayout(frame1_);
    auto* nameLabel = new QLabel(u"勤務担当名(&K)"_s, frame1_);
    txtName_ = new QLineEdit(frame1_);
    txtName_->setObjectName(u"txtName"_s);
    txtName_->setReadOnly(!rights_.CanEdit());
    nameLabel->setBuddy(txtName_);
    txtID_ = new QLineEdit(this);
    txtID_->setObjectName(u"txtID"_s);
    txtID_->hide();
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, frame1_);
        b->setObjectName(name);
        // Without this, QDialog could make the button its default, and Enter in the name box would
        // click it.
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd_ = button(u"cmdAdd"_s, u"新規登録(&E)"_s);
    cmdUpdate_ = button(u"cmdUpdate"_s, u"登録(&U)"_s);
    cmdCancel_ = button(u"cmdCancel"_s, u"ｷｬﾝｾﾙ(&C)"_s);
    cmdDelete_ = button(u"cmdDelete"_s, u"削除(&K)"_s);
    command2_ = button(u"Command2"_s, u"既定値の登録(&E)"_s);
    auto* help = new ClickLabel(frame1_);
    picture6_ = help;
    picture6_->setObjectName(u"Picture6"_s);
    picture6_->setText(u"<b>？</b> 勤務担当区分について"_s);
    picture6_->setCursor(Qt::PointingHandCursor);
    f->addWidget(nameLabel);
    f->addWidget(txtName_);
    for (QPushButton* b : {cmdAdd_, cmdUpdate_, cmdCancel_, cmdDelete_, command2_})
        f->addWidget(b);
    f->addWidget(picture6_);
    side->addWidget(frame1_);
    side->addStretch();
    command1_ = new QPushButton(u"Close"_s, this);
    command1_->setObjectName(u"Command1"_s);
    command1_->setAutoDefault(false);
    side->addWidget(command1_);
    outer->addLayout(side);

    connect(cmdAdd_, &QPushButton::clicked, this, &DutyRegister::AddDuty);
    connect(cmdUpdate_, &QPushButton::clicked, this, &DutyRegister::StoreDuty);
    connect(cmdCancel_, &QPushButton::clicked, this, &DutyRegister::CancelNewDuty);
    connect(cmdDelete_, &QPushButton::clicked, this, &DutyRegister::DeleteDuty);
    connect(command2_, &QPushButton::clicked, this, &DutyRegister::CreateDefault);
    connect(help, &ClickLabel::clicked, this, &DutyRegister::ShowHelp);
    connect(command1_, &QPushButton::clicked, this, &DutyRegister::reject);
    connect(txtName_, &QLineEdit::textChanged, this, &DutyRegister::OnNameEdited);
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would be to the wrong object. Moving to another row stores the row being left, whereas
    // moving between the two columns of one row does not. BindName then shows the new current row
    // in the name box.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex& prev) {
                if (prev.isValid() && cur.row() != prev.row())
                    StoreRow(prev.row());
                BindName();
                // The input method is for names, not for numbers.
                grid_->setAttribute(Qt::WA_InputMethodEnabled, cur.column() == 1);
            });
    Load();
    // SetButtons does nothing without editing rights, so the buttons are switched off here once
    // and no later call turns them on again.
    if (!rights_.CanEdit())
        for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd_, cmdUpdate_, cmdCancel_, cmdDelete_, command2_})
            w->setEnabled(false);
    resize(Px(8400), Px(4800));
}

// The model has no parent, so it is deleted by hand. The grid is a child widget that outlives this
// body, and it is detached first so that it never points at a deleted model.
DutyRegister::~DutyRegister()
{
    grid_->setModel(nullptr);
    delete model_;
}

// A null host brings back the default one, so host_ can be used without a check.
void DutyRegister::SetHost(UiHost* host) { host_ = host ? host : &UiHost::Default(); }

int DutyRegister::RowCount() const { return model_->rowCount(); }

int DutyRegister::CurrentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QList<DutyRow> DutyRegister::Rows() const { return model_->rows; }

// Ignores a row outside the list, so callers may pass -1 or an index computed on an empty list. It
// selects the name column, which also turns the input method on through the currentChanged
// handler. Changing the row this way stores the previous one, just as a click does.
void DutyRegister::SetCurrentRow(int row)
{
    if (row >= 0 && row < model_->rowCount())
        grid_->setCurrentIndex(model_->index(row, 1));
}

// Goes through setData like a typed edit, so the same rules apply. A row or column outside the
// table gives an invalid index, and the result is false.
bool DutyRegister::EditCell(int row, int column, const QString& text)
{
    return model_->setData(model_->index(row, column), text, Qt::EditRole);
}

// Leaves Command2 alone: Activate and the constructor are what disable it.
void DutyRegister::SetButtons(bool add, bool update, bool cancel, bool del)
{
    if (!rights_.CanEdit())
        return;
    cmdAdd_->setEnabled(add);
    cmdUpdate_->setEnabled(update);
    cmdCancel_->setEnabled(cancel);
    cmdDelete_->setEnabled(del);
}

void DutyRegister::ShowConnectionError(const QString& cause)
{
    host_->Inform(this, kInfo,
                  u"データベースの接続に失敗しました。データベースが使用可能になってから再度実行してください。"_s +
                      (cause.isEmpty() ? QString() : u"\n"_s + ShownFailure(cause)));
}

void DutyRegister::ShowInputError()
{
    host_->Inform(this, kInfo, u"入力エラーが発生しました。入力した値を確認してください。"_s);
}

// Reads the list afresh into both model lists. When reading fails the list is emptied and the
// cause shown, with only adding left enabled. Updating and deleting are otherwise offered only
// when there is at least one duty.
void DutyRegister::Load()
{
    QList<DutyRow> rows;
    if (const DbResult loaded = LoadDuties(db_, &rows); !loaded) {
        model_->Reset({});
        ShowConnectionError(loaded.error);
        SetButtons(true, false, false, false);
        return;
    }
    model_->Reset(rows);
    const bool any = !rows.isEmpty();
    SetButtons(true, any, false, any);
    addingId_.reset();
}

// Puts the dialog into its starting state, on first showing and again after the help window. With
// duties in the list it selects the first; with none it starts adding one straight away, if the
// user may edit. The list is read in ascending order, so looking at row 0 is enough to find a
// default duty that came with it.
void DutyRegister::Activate()
{
    QApplication::restoreOverrideCursor();
    if (model_->rowCount() > 0) {
        SetCurrentRow(0);
        if (model_->rows[0].id == kDefaultDutyId)
            command2_->setEnabled(false);
    } else if (rights_.CanEdit()) {
        AddDuty();
    }
}

void DutyRegister::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing activates; a dialog hidden and shown again keeps its current row.
    if (!shownOnce_) {
        shownOnce_ = true;
        Activate();
    }
}

// Copies the current row into the name box and the hidden number box, or clears both when no row
// is current. binding_ is set meanwhile because setText fires textChanged, and OnNameEdited would
// otherwise take the program's own text for typing. Equal text is not set again, as setText would
// move the cursor and drop the undo history.
void DutyRegister::BindName()
{
    const int row = CurrentRow();
    binding_ = true;
    if (row < 0) {
        txtName_->clear();
        txtID_->clear();
    } else {
        if (txtName_->text() != model_->rows[row].name)
            txtName_->setText(model_->rows[row].name);
        txtID_->setText(QString::number(model_->rows[row].id));
    }
    binding_ = false;
}

// Carries typing from the name box into the list, so the grid cell follows every keystroke.
// Nothing is written to the database here; StoreRow does that later.
void DutyRegister::OnNameEdited(const QString& text)
{
    const int row = CurrentRow();
    if (binding_ || row < 0 || !rights_.CanEdit())
        return;
    model_->rows[row].name = text;
    model_->Changed(row);
}

// Writes the row's name if it differs from the stored copy. An unchanged row returns true without
// touching the database, so calling this repeatedly is cheap. After a failed write the stored copy
// stays as it was, so the row still counts as changed and the next call tries again.
bool DutyRegister::StoreRow(int row)
{
    if (!rights_.CanEdit() || row < 0 || row >= model_->rowCount())
        return false;
    const DutyRow& now = model_->rows[row];
    if (now == model_->stored[row])
        return true;
    if (!RenameDuty(db_, now.id, now.name))
        return false;
    model_->stored[row] = now;
    return true;
}

bool DutyRegister::OnIdCellEdited(int row, const QString& text)
{
    if (!rights_.CanEdit())
        return false;
    const std::optional<int> id = DutyIdFromCellText(text);
    const int oldId = model_->stored[row].id;
    // Puts back the whole stored row, number and name, so a name typed but not yet stored goes
    // too. It returns false so that a caller can refuse the edit in one statement.
    auto restore = [&] {
        model_->rows[row] = model_->stored[row];
        model_->Changed(row);
        if (row == CurrentRow())
            BindName();
        return false;
    };
    // The grid already blocks typing in this cell, but EditCell reaches the model without asking
    // for the flags, so the rule is kept here too.
    if (row == 0)
        return restore();
    if (!id) {
        restore();
        host_->Inform(this, kInfo, u"担当IDに誤りがあります。1から32767までの数字で入力してください。"_s);
        return false;
    }
    if (*id == oldId)
        return true;
    const DutyIdChange change = ChangeDutyId(db_, oldId, *id);
    if (change != DutyIdChange::Changed) {
        // A number another duty holds would make two duties one.
        restore();
        ShowInputError();
        return false;
    }
    // Both lists take the new number before StoreRow runs. Only the name can then differ, and a
    // pending one is written under the new number; under the old number the UPDATE would match no
    // row. The row keeps its place in the list even if the numbers are now out of order.
    model_->rows[row].id = *id;
    model_->stored[row].id = *id;
    StoreRow(row);
    // A duty renumbered while being added must still be found by CancelNewDuty and done, which
    // delete it by this number.
    if (addingId_ == oldId)
        addingId_ = *id;
    model_->Changed(row);
    if (row == CurrentRow())
        BindName();
    return true;
}

// Inserts an empty duty into the database first and then shows it, so its number is already taken
// while the user types the name. Until StoreDuty confirms it, addingId_ holds that number and
// IsAdding is true. The delete button keeps its state, while add is disabled and cancel enabled.
void DutyRegister::AddDuty()
{
    if (!rights_.CanEdit())
        return;
    StoreRow(CurrentRow());
    int id = 0;
    if (!AddDutyRow(db_, &id))
        return;
    model_->Append({id, QString()});
    SetCurrentRow(model_->rowCount() - 1);
    txtID_->setText(QString::number(id));
    txtName_->setFocus();
    SetButtons(false, true, true, cmdDelete_->isEnabled());
    addingId_ = id;
}

void DutyRegister::StoreDuty()
{
    if (!rights_.CanEdit())
        return;
    StoreRow(CurrentRow());
    cmdAdd_->setEnabled(true);
    cmdCancel_->setEnabled(false);
    cmdDelete_->setEnabled(true);
    addingId_.reset();
}

// Deletes the duty being added from the database and then from the list; if the database refuses,
// the row stays and the addition remains open.
void DutyRegister::CancelNewDuty()
{
    if (!rights_.CanEdit() || !addingId_)
        return;
    if (!DeleteDutyRow(db_, *addingId_)) {
        ShowInputError();
        return;
    }
    const int at = model_->RowOfId(*addingId_);
    if (at >= 0)
        model_->Remove(at);
    // The row that moved up is selected, or the last one if the removed row was at the end:
    // removing row 3 of 0 to 3 leaves three rows, and min(3, 2) selects row 2.
    if (model_->rowCount() > 0)
        SetCurrentRow(std::min(at, model_->rowCount() - 1));
    // Needed for an emptied list, where no row is selected and the boxes would keep the cancelled
    // duty's text.
    BindName();
    cmdAdd_->setEnabled(true);
    cmdUpdate_->setEnabled(true);
    cmdCancel_->setEnabled(false);
    addingId_.reset();
}

// Refuses the default duty before asking anything, then deletes after confirmation, database
// first. The selection stays at the same index, which now holds the next duty, or moves to the new
// last row.
void DutyRegister::DeleteDuty()
{
    if (!rights_.CanEdit())
        return;
    const int row = CurrentRow();
    if (row < 0)
        return;
    const int id = model_->rows[row].id;
    if (id == kDefaultDutyId) {
        host_->Inform(this, kInfo, u"選択した勤務担当は削除できません。"_s);
        return;
    }
    if (!host_->Ask(this, u"Caution"_s,
                    u"既にシフト表に登録されている担当を削除すると、勤務担当区分が正しく表示されなくなります。よろしいですか。"_s,
                    UiHost::Icon::Warning, false))
        return;
    if (!DeleteDutyRow(db_, id)) {
        ShowInputError();
        return;
    }
    model_->Remove(row);
    cmdCancel_->setEnabled(false);
    addingId_.reset();
    if (model_->rowCount() > 0) {
        SetCurrentRow(std::min(row, model_->rowCount() - 1));
        cmdAdd_->setEnabled(true);
        cmdUpdate_->setEnabled(true);
    } else {
        cmdDelete_->setEnabled(false);
    }
    BindName();
}

void DutyRegister::CreateDefault()
{
    if (!rights_.CanEdit())
        return;
    // A quick answer from the list. CreateDefaultDuty looks again in the database, since another
    // user may have created the duty after this list was read.
    if (model_->RowOfId(kDefaultDutyId) >= 0) {
        host_->Inform(this, kInfo, u"既定値は登録済みです。"_s);
        return;
    }
    switch (CreateDefaultDuty(db_)) {
    case DefaultDutyResult::AlreadyThere:
        host_->Inform(this, kInfo, u"既定値は登録済みです。"_s);
        return;
    case DefaultDutyResult::Failed:
        return;
    case DefaultDutyResult::Created:
        break;
    }
    // The new duty appears at the end of the list, although a fresh Load would sort number 0 ahead
    // of every positive number.
    model_->Append({kDefaultDutyId, u"指定なし"_s});
    txtName_->setFocus();
    SetButtons(true, false, false, true);
    addingId_.reset();
}

// Shows the explanation modally, then runs Activate, so the selection returns to the first duty
// and an edited row is stored as it is left.
void DutyRegister::ShowHelp()
{
    TipText tips;
    tips.title = u"勤務担当区分について"_s;
    tips.lines[0] = u"既定値は、担当ID「 0 」勤務担当名「指定なし」です。\n"_s;
    tips.lines[1] = u"シフト表では、「勤務担当別」に未チェック、または勤務担当区分が空白の場合に既定値が選択されます。"_s;
    tips.lines[2] = u"既定値の場合、シフト表では「すべての勤務担当」で表示さます。"_s;
    tips.lines[6] = u"既定値の勤務担当名は変更できます。（担当IDは変更できません）"_s;
    TipsWindow window(this);
    window.SetTips(tips);
    host_->RunModal(&window);
    Activate();
}

// Close and Esc both arrive here through reject, so this is the one place for final saving. The
// unconfirmed duty is removed before StoreRow runs, so the name written is that of a duty that
// stays. A failed delete is reported but does not keep the dialog open.
void DutyRegister::done(int result)
{
    if (rights_.CanEdit()) {
        // A duty still being added is dropped; a typed name is kept.
        if (addingId_) {
            if (const DbResult dropped = DeleteDutyRow(db_, *addingId_); !dropped)
                host_->Inform(this, kInfo, u"追加中の勤務担当を削除できませんでした。\n"_s + dropped.error);
            const int at = model_->RowOfId(*addingId_);
            if (at >= 0)
                model_->Remove(at);
            addingId_.reset();
        }
        grid_->setEnabled(false);
        StoreRow(CurrentRow());
    }
    QDialog::done(result);
}

bool DutyRegister::eventFilter(QObject* watched, QEvent* event)
{
    return QDialog::eventFilter(watched, event);
}

}  // namespace divez
