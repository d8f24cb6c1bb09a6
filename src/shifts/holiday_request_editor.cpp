#include "shifts/holiday_request_editor.h"

#include "data/storage_failure.h"
#include "shifts/maintenance_name_box.h"
#include "shifts/shift_tool_support.h"
#include "ui/click_label.h"
#include "ui/elided_text.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "ui/typing_guards.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

enum RequestColumn { kIdColumn = 0, kDateColumn = 1, kEmployeeColumn = 2, kNameColumn = 3 };

const QString kNoShifts = u"該当する期間のシフトが見つかりません。"_s;
const QString kNoRequests = u"該当する期間の休日希望日が見つかりません。"_s;

int Px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// Why a name left in the box was refused; empty when it was taken. The
// request keeps the person it had (`kept`, empty for none).
QString WhyRefused(NameBoxOutcome outcome, const QString& text, const QString& kept)
{
    const QString keeps = kept.isEmpty() ? u"この休日希望日の氏名は未定のままです。"_s
                                         : u"この休日希望日の氏名は「"_s + kept + u"」のままです。"_s;
    if (outcome == NameBoxOutcome::Failed)
        return u"氏名：従業員の一覧を読み込めませんでした。"_s + keeps;
    if (text.isEmpty())
        return {};
    if (outcome == NameBoxOutcome::Several)
        return u"氏名：「"_s + text + u"」に当てはまる従業員が複数います。一覧から氏名を選んでください。"_s + keeps;
    if (outcome == NameBoxOutcome::Unknown)
        return u"氏名：「"_s + text + u"」に当てはまる在籍中の従業員はいません。"_s + keeps;
    return {};
}

// Yes/No; `keep` is the answer Enter gives. A question whose Yes deletes
// something takes No there, so that a hurried Enter keeps the data.
bool AskYes(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon = QMessageBox::Question,
            QMessageBox::StandardButton keep = QMessageBox::Yes)
{
    MessageRequest r{icon, title, text, QMessageBox::Yes | QMessageBox::No, keep};
    return ShowMessage(parent, r) == QMessageBox::Yes;
}

// Reports a double click on the date editor (its inner line edit gets it).
class DoubleClickWatcher : public QObject {
public:
    DoubleClickWatcher(QObject* parent, std::function<void()> onDouble)
        : QObject(parent), onDouble_(std::move(onDouble)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            onDouble_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> onDouble_;
};

// Runs an action on Enter and swallows the key.
class KeyWatcher : public QObject {
public:
    KeyWatcher(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        onEnter_();
        return true;
    }

private:
    std::function<void()> onEnter_;
};

}  // namespace

HolidayRequestEditor::HolidayRequestEditor(const ScreenContext& c, QWidget* parent)
    : QDialog(parent),
      db_(c.db),
      session_(c.session ? c.session : &ownSession_),
      rights_(c.rights),
      opener_(c.opener)
{
    // Where the opener's rights say no because of the login alone, the
    // login decides: after an explicit logout requests may still be added
    // and applied to the schedule, but not deleted; while the password is
    // set and nobody has logged in, only applying them stays usable. A file
    // that cannot be written, or an opener that hands no rights for another
    // reason, leaves all of it locked.
    const bool lockedByLogin =
        !rights_.CanEdit() && !session_->FileReadOnly && !EditRights::ForLogin(session_->Login).CanEdit();
    canAdd_ = rights_.CanEdit() || (lockedByLogin && session_->Login.AdminLoggedOut);
    canApply_ = rights_.CanEdit() || lockedByLogin;
    setObjectName(u"frmShiftH"_s);
    setWindowTitle(u"シフト勤務予定表　休日希望日を削除"_s);
    resize(1000, 640);

    auto* root = new QVBoxLayout(this);
    auto* strip = new QWidget(this);
    strip->setObjectName(u"Picture1"_s);
    auto* stripLayout = new QHBoxLayout(strip);
    dayEditorLink_ = new ClickLabel(u"シフト状況"_s, strip);
    dayEditorLink_->setObjectName(u"Label6"_s);
    dayEditorLink_->setCursor(Qt::PointingHandCursor);
    dayEditorLink_->setStyleSheet(u"QLabel { color: #0000c0; text-decoration: underline; }"_s);  // it opens the day: it looks like a link
    dutyCaption_ = new ClickLabel(strip);
    dutyCaption_->setObjectName(u"lblTantou"_s);
    stripLayout->addWidget(dayEditorLink_);
    stripLayout->addStretch();
    stripLayout->addWidget(dutyCaption_);
    root->addWidget(strip);

    auto* controls = new QHBoxLayout;
    period_ = new PeriodPickers(this, "DTPicker1", "DTPicker2");
    auto* periodLabel = new QLabel(u"期間(&T)"_s, this);
    periodLabel->setBuddy(period_->FromPicker());
    controls->addWidget(periodLabel);
    controls->addWidget(period_->FromPicker());
    controls->addWidget(new QLabel(u"～"_s, this));
    controls->addWidget(period_->ToPicker());
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    addButton_ = button("Command1", u"休日希望日の追加(&E)"_s);
    deleteButton_ = button("cmdMasterCancel", u"削除(&K)"_s);
    deleteAllButton_ = button("Command3", u"休日希望日をすべて削除(&A)"_s);
    applyButton_ = button("Command2", u"シフトから休日希望日を削除(&D)"_s);
    for (QPushButton* b : {addButton_, deleteButton_, deleteAllButton_, applyButton_})
        controls->addWidget(b);
    controls->addStretch();
    root->addLayout(controls);

    auto* labels = new QHBoxLayout;
    dayLabel_ = new QLabel(this);
    dayLabel_->setObjectName(u"Label4"_s);
    noShiftLabel_ = new QLabel(u"シフトに該当なし"_s, this);
    noShiftLabel_->setObjectName(u"Label5"_s);
    noShiftLabel_->setStyleSheet(u"color: #c00000;"_s);
    noShiftLabel_->hide();
    deleteAllLink_ = new ClickLabel(u"休日希望日をすべて削除　"_s, this);
    deleteAllLink_->setObjectName(u"Label7"_s);
    deleteAllLink_->setCursor(Qt::PointingHandCursor);
    deleteAllLink_->setStyleSheet(u"QLabel { color: #0000c0; text-decoration: underline; }"_s);
    resultLabel_ = new QLabel(this);
    resultLabel_->setObjectName(u"Label8"_s);
    labels->addWidget(dayLabel_);
    labels->addWidget(noShiftLabel_);
    labels->addStretch();
    labels->addWidget(resultLabel_);
    labels->addWidget(deleteAllLink_);
    root->addLayout(labels);

    auto* grids = new QHBoxLayout;
    requestModel_ = new QStandardItemModel(0, 4, this);
    requestModel_->setHorizontalHeaderLabels({u"ID"_s, u"日付"_s, u"氏名ID"_s, u"氏名"_s});
    requestGrid_ = new QTableView(this);
    requestGrid_->setObjectName(u"DataGrid1"_s);
    requestGrid_->setModel(requestModel_);
    requestGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    requestGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    requestGrid_->verticalHeader()->setVisible(false);
    requestGrid_->verticalHeader()->setDefaultSectionSize(Px(345.26));
    requestGrid_->setColumnHidden(kIdColumn, true);
    requestGrid_->setColumnHidden(kEmployeeColumn, true);
    requestGrid_->setColumnWidth(kDateColumn, Px(1420));
    requestGrid_->setColumnWidth(kNameColumn, Px(1550));
    requestGrid_->setMinimumWidth(Px(1420 + 1550 + 600));
    // A long name is cut with an ellipsis on its one line and shown whole
    // in its tooltip.
    requestGrid_->setWordWrap(false);
    requestGrid_->setTextElideMode(Qt::ElideRight);
    requestGrid_->setItemDelegateForColumn(kNameColumn, new ElidedItemDelegate(requestGrid_));
    grids->addWidget(requestGrid_);

    shiftModel_ = new ShiftRowsModel(ToolPreviewColumns(),
                                     this);
    shiftGrid_ = MakeShiftGrid(this, "DataGrid2", shiftModel_);
    grids->addWidget(shiftGrid_, 1);
    root->addLayout(grids, 1);

    dateEditor_ = new QDateEdit(requestGrid_->viewport());
    dateEditor_->setObjectName(u"DTPicker3"_s);
    dateEditor_->setDisplayFormat(u"yyyy/MM/dd"_s);
    dateEditor_->setCalendarPopup(true);
    dateEditor_->setMinimumDate(EarliestPeriodDate());
    dateEditor_->hide();
    nameBox_ = new EmployeeNameBox(requestGrid_->viewport());
    nameBox_->setObjectName(u"dbcName"_s);
    // Active employees, by a part of the name or by the whole of it.
    LookUpMaintenanceEmployees(nameBox_, db_, false);
    nameBox_->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    closeButton_ = button("cmdClose", u"Close"_s);
    bottom->addWidget(closeButton_);
    root->addLayout(bottom);

    auto* enter = new EnterMovesFocus(this);
    for (QWidget* w : {static_cast<QWidget*>(period_->FromPicker()), static_cast<QWidget*>(period_->ToPicker())})
        enter->Watch(w);
    enter->SetNext(period_->FromPicker(), period_->ToPicker());
    enter->SetNext(period_->ToPicker(), addButton_);

    // What may not be done here is greyed out at once, and refused as well.
    for (QWidget* w : {static_cast<QWidget*>(addButton_), static_cast<QWidget*>(nameBox_)})
        w->setEnabled(CanAdd());
    for (QWidget* w : {static_cast<QWidget*>(deleteButton_), static_cast<QWidget*>(deleteAllButton_),
                       static_cast<QWidget*>(deleteAllLink_)})
        w->setEnabled(CanDelete());
    applyButton_->setEnabled(CanApply());

    period_->Set(session_->Period.From, session_->Period.To);
    period_->changed = [this] {
        LoadPeriodShifts();
        LoadPeriodRequests();
    };
    if (session_->PerDutyMode)
        session_->Duty = DutyScope{};

    connect(addButton_, &QPushButton::clicked, this, [this] { AddRequest(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteRequest(); });
    connect(deleteAllButton_, &QPushButton::clicked, this, [this] { DeleteAllRequests(); });
    connect(deleteAllLink_, &ClickLabel::clicked, this, [this] {
        if (deleteAllLink_->isEnabled())
            DeleteAllRequests();
    });
    connect(applyButton_, &QPushButton::clicked, this, [this] { UnassignHolidayShifts(); });
    connect(dayEditorLink_, &ClickLabel::clicked, this, [this] { OpenDayShiftEditor(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(requestGrid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { EditRequestCell(index.row(), index.column()); });
    connect(requestGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!movingRows_ && current.isValid())
                    ChooseRequestRow(current.row());
            });
    // A date counts once it is picked from the calendar or the typing ends,
    // not at every digit typed on the way.
    connect(dateEditor_->calendarWidget(), &QCalendarWidget::clicked, this, [this](const QDate& d) {
        if (dateEditor_->isVisible() && dateRequestId_ != 0)
            PickDateFor(dateRequestId_, d);
    });
    // Both end on the request the editor was opened for, even when Tab or
    // a click has made another row current (and hidden the editor) first.
    connect(dateEditor_, &QDateEdit::editingFinished, this, [this] {
        if (dateRequestId_ != 0)
            PickDateFor(dateRequestId_, dateEditor_->date());
    });
    // A typed date that comes in once the editor has lost the focus: its
    // typing ended by the leaving itself.
    connect(dateEditor_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (dateRequestId_ != 0 && !dateEditor_->hasFocus())
            PickDateFor(dateRequestId_, date);
    });
    auto* enterInDate = new KeyWatcher(this, [this] {
        PickDateFor(dateRequestId_, dateEditor_->date());
        const int row = RowOfRequest(dateRequestId_);
        if (row >= 0)
            EditRequestCell(row, kNameColumn);
    });
    dateEditor_->installEventFilter(enterInDate);
    for (QWidget* child : dateEditor_->findChildren<QWidget*>())
        child->installEventFilter(enterInDate);
    // Enter checks the name as leaving the box does (the exact name first),
    // then closes the box.
    auto* enterInName = new KeyWatcher(this, [this] {
        LeaveRequestName(nameBox_->Resolve());
        nameBox_->hide();
        requestGrid_->setFocus(Qt::OtherFocusReason);
    });
    nameBox_->installEventFilter(enterInName);
    for (QWidget* child : nameBox_->findChildren<QWidget*>())
        child->installEventFilter(enterInName);
    auto* dbl = new DoubleClickWatcher(this, [this] { ShowDayStatus(); });
    dateEditor_->installEventFilter(dbl);
    for (QWidget* child : dateEditor_->findChildren<QWidget*>())
        child->installEventFilter(dbl);
    connect(nameBox_->lineEdit(), &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
    // A cancelled composition gives the box its text back and is no typing.
    // The composition emptied the box as it began, and the request took
    // nobody while it was empty: the request gets its person back too.
    FollowCompositions(
        nameBox_->lineEdit(), this,
        [this] {
            nameTypedBefore_ = nameTyped_;
            const int row = RowOfRequest(nameRequestId_);
            composedOverId_ = row >= 0 ? requests_.at(row).employeeId : 0;
            composedOver_ = row >= 0 ? requests_.at(row).name : std::nullopt;
        },
        [this] {
            nameTyped_ = nameTypedBefore_;
            if (const int row = RowOfRequest(nameRequestId_); row >= 0 && CanAdd())
                ShowRequestEmployee(row, composedOverId_, composedOver_);
        });
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &HolidayRequestEditor::ShowTypedName);
    connect(nameBox_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) { LeaveRequestName(outcome); });
    // A pick from the list is stored as it is made; the box then goes.
    connect(nameBox_, QOverload<int>::of(&QComboBox::activated), this, [this] {
        nameTyped_ = true;
        HideEditors();
    });
}

int HolidayRequestEditor::CurrentRequestRow() const
{
    const QModelIndex i = requestGrid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int HolidayRequestEditor::RowOfRequest(qint64 id) const
{
    if (id == 0)
        return -1;
    for (int row = 0; row < requests_.size(); ++row) {
        if (requests_.at(row).id == id)
            return row;
    }
    return -1;
}

int HolidayRequestEditor::CurrentShiftRow() const
{
    const QModelIndex i = shiftGrid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString HolidayRequestEditor::DayText() const { return dayLabel_->text(); }
bool HolidayRequestEditor::NoShiftNoticeShown() const { return !noShiftLabel_->isHidden(); }
QString HolidayRequestEditor::ResultText() const { return resultLabel_->text(); }

void HolidayRequestEditor::SetPeriod(const QDate& from, const QDate& to)
{
    period_->Set(from, to);
    LoadPeriodShifts();
    LoadPeriodRequests();
}

void HolidayRequestEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

void HolidayRequestEditor::Activate()
{
    if (state_ == ActivationState::ReloadLists)
        Reload();
    dutyCaption_->setText(ToolDutyCaption(DutyScope{}));
    dutyCaption_->setVisible(session_->PerDutyMode);
}

void HolidayRequestEditor::Reload()
{
    LoadPeriodShifts();
    LoadPeriodRequests();
    if (shiftModel_->rowCount() > 0)
        SelectShiftRow(0);
    followed_ = 0;
    if (!requests_.isEmpty())
        ChooseRequestRow(0);
}

void HolidayRequestEditor::LoadPeriodRequests()
{
    const Loaded<HolidayRequest> loaded = divez::LoadPeriodRequests(db_, period_->From(), period_->To());
    if (!loaded)
        resultLabel_->setText(u"休日希望日を読み込めませんでした。"_s + loaded.error);
    requests_ = loaded.ValueOr({});
    FillRequestGrid();
    if (!requests_.isEmpty()) {
        movingRows_ = true;
        requestGrid_->setCurrentIndex(requestModel_->index(0, kDateColumn));
        movingRows_ = false;
    }
}

void HolidayRequestEditor::FillRequestGrid()
{
    movingRows_ = true;
    requestModel_->setRowCount(0);
    for (const HolidayRequest& r : requests_) {
        QList<QStandardItem*> items{new QStandardItem(QString::number(r.id)),
                                    new QStandardItem(r.date.toString(u"yyyy/MM/dd"_s)),
                                    new QStandardItem(QString::number(r.employeeId)),
                                    new QStandardItem(r.name.value_or(QString()))};
        requestModel_->appendRow(items);
    }
    movingRows_ = false;
}

void HolidayRequestEditor::LoadPeriodShifts()
{
    PeriodScope scope;
    scope.from = period_->From();
    scope.to = period_->To();
    const Loaded<ShiftRow> rows = LoadScopeShifts(db_, scope);
    if (!rows)
        resultLabel_->setText(u"シフトを読み込めませんでした。"_s + rows.error);
    shiftModel_->SetRows(rows.ValueOr({}));
    ApplyShiftGridLayout(shiftGrid_, shiftModel_);
    nameBox_->hide();
}

void HolidayRequestEditor::SelectShiftRow(int row)
{
    if (row < 0 || row >= shiftModel_->rowCount())
        return;
    shiftGrid_->setCurrentIndex(shiftModel_->index(row, shiftModel_->ColumnOf(ShiftField::Date)));
}

bool HolidayRequestEditor::HideEditors()
{
    // An editor taken away (Tab, a click on another row, another command)
    // ends on the request it was opened for first: what it shows is stored
    // or, for a name that stands for nobody, refused. A composition still
    // open in either is typed there first.
    EndComposition(nameBox_->lineEdit());
    EndCompositionsWithin(dateEditor_);
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == dateEditor_ || dateEditor_->isAncestorOf(focus) || focus == nameBox_ ||
                                   nameBox_->isAncestorOf(focus));
    if (dateEditor_->isVisible() && dateRequestId_ != 0)
        PickDateFor(dateRequestId_, dateEditor_->date());
    const bool taken = !nameTyped_ || LeaveRequestName(nameBox_->Resolve());
    dateEditor_->hide();
    nameBox_->hide();
    // A hidden editor would keep the keys: they go to the grid.
    if (focused)
        requestGrid_->setFocus(Qt::OtherFocusReason);
    return taken;
}

void HolidayRequestEditor::PlaceEditor(QWidget* editor, int row, int column)
{
    const QRect cell = requestGrid_->visualRect(requestModel_->index(row, column));
    editor->setGeometry(cell.adjusted(0, 0, 0, 2));
    editor->show();
    editor->raise();
}

void HolidayRequestEditor::AddRequest()
{
    if (!CanAdd())
        return;
    qint64 id = 0;
    const DbResult r = AddHolidayRequest(db_, period_->From(), &id);
    if (!r) {
        Inform(this, u"休日希望日を追加できませんでした。\n"_s + ShownFailure(r.error));
        return;
    }
    // An edit still open ends on its own request before both editors stand
    // for the new one.
    HideEditors();
    requests_.append(HolidayRequest{id, period_->From(), 0, std::nullopt});
    nameTyped_ = false;
    dateRequestId_ = id;
    nameRequestId_ = id;
    nameBeforeId_ = 0;
    nameBefore_.reset();
    FillRequestGrid();
    const int row = static_cast<int>(requests_.size()) - 1;
    movingRows_ = true;
    requestGrid_->setCurrentIndex(requestModel_->index(row, kDateColumn));
    movingRows_ = false;
    followed_ = id;
    {
        const QSignalBlocker quiet(dateEditor_);
        dateEditor_->setDate(period_->From());  // presetting writes nothing
    }
    nameBox_->hide();
    PlaceEditor(dateEditor_, row, kDateColumn);
    dayLabel_->clear();
    noShiftLabel_->hide();
    {
        const QSignalBlocker quiet(nameBox_);
        nameBox_->setEditText(QString());
    }
    SelectShiftRow(0);
}

void HolidayRequestEditor::EditRequestCell(int row, int column)
{
    if (requests_.isEmpty() || row < 0 || row >= requests_.size())
        return;
    if (column == kNameColumn) {
        // An edit of another request ends there first.
        HideEditors();
        if (row >= requests_.size())
            return;
        const HolidayRequest& r = requests_.at(row);
        nameTyped_ = false;
        nameRequestId_ = r.id;
        nameBeforeId_ = r.employeeId;
        nameBefore_ = r.name;
        {
            const QSignalBlocker quiet(nameBox_);
            nameBox_->setEditText(requests_.at(row).name.value_or(QString()));
        }
        PlaceEditor(nameBox_, row, kNameColumn);
        nameBox_->setFocus();
        // The name stands selected, as a name picked elsewhere does: what
        // is typed next replaces it (and is completed), never appended to it.
        nameBox_->lineEdit()->selectAll();
    } else if (column == kDateColumn) {
        HideEditors();
        if (row >= requests_.size())
            return;
        dateRequestId_ = requests_.at(row).id;
        {
            const QSignalBlocker quiet(dateEditor_);
            dateEditor_->setDate(requests_.at(row).date);
        }
        nameBox_->hide();
        PlaceEditor(dateEditor_, row, kDateColumn);
    }
}

void HolidayRequestEditor::ChooseRequestRow(int row)
{
    if (state_ == ActivationState::UnassignRunning || requests_.isEmpty() || row < 0 || row >= requests_.size())
        return;
    HideEditors();
    const HolidayRequest& r = requests_.at(row);
    dayLabel_->setText(RequestDayText(r.date));
    if (r.id != followed_)
        FollowRequestInShiftList(r);
    followed_ = r.id;
}

void HolidayRequestEditor::PickRequestDate(const QDate& date)
{
    const int row = CurrentRequestRow();
    if (row >= 0 && row < requests_.size())
        PickDateFor(requests_.at(row).id, date);
}

void HolidayRequestEditor::PickDateFor(qint64 requestId, const QDate& date)
{
    int row = RowOfRequest(requestId);
    if (row < 0 || !date.isValid() || requests_.at(row).date == date)
        return;
    if (date < period_->From() &&
        AskYes(this, u"期間外の日付です。表示期間を変更しますか？"_s, u"Question"_s)) {
        period_->Set(date, period_->To());
        LoadPeriodShifts();
    }
    if (date > period_->To() &&
        AskYes(this, u"期間外の日付です。表示期間を変更しますか？"_s, u"Question"_s)) {
        period_->Set(period_->From(), date);
        LoadPeriodShifts();
    }
    if (!CanAdd())
        return;
    // The questions may have reloaded the lists meanwhile.
    row = RowOfRequest(requestId);
    if (row < 0)
        return;
    HolidayRequest& r = requests_[row];
    const DbResult saved = SetRequestDate(db_, r.id, date);
    if (!saved) {
        Inform(this, u"休日希望日を変更できませんでした。\n"_s + ShownFailure(saved.error));
        return;
    }
    r.date = date;
    requestModel_->setData(requestModel_->index(row, kDateColumn), date.toString(u"yyyy/MM/dd"_s));
    if (requestId == dateRequestId_ && dateEditor_->date() != date) {
        // The editor open on the request shows what it now holds.
        const QSignalBlocker quiet(dateEditor_);
        dateEditor_->setDate(date);
    }
    // The day and the shift list follow the request while it is current.
    if (row != CurrentRequestRow())
        return;
    dayLabel_->setText(RequestDayText(date));
    noShiftLabel_->hide();
    if (shiftModel_->rowCount() > 0) {
        FollowRequestInShiftList(r);
        followed_ = r.id;
    }
}

void HolidayRequestEditor::TypeRequestName(const QString& text)
{
    // As if the box had been opened on the current request.
    if (RowOfRequest(nameRequestId_) < 0) {
        const int row = CurrentRequestRow();
        if (row < 0 || row >= requests_.size())
            return;
        nameRequestId_ = requests_.at(row).id;
        nameBeforeId_ = requests_.at(row).employeeId;
        nameBefore_ = requests_.at(row).name;
    }
    nameTyped_ = true;
    nameBox_->lineEdit()->setText(text);
}

void HolidayRequestEditor::ShowTypedName()
{
    // The box has looked the text up: the request shows the chosen employee,
    // or nobody while the text names none or several. A name half typed is
    // no choice: the file keeps the person until the box is left.
    const std::optional<NameBoxEmployee> chosen = nameBox_->Chosen();
    const int row = RowOfRequest(nameRequestId_);
    if (row < 0 || !CanAdd())
        return;
    ShowRequestEmployee(row, chosen ? chosen->id : 0,
                        chosen ? std::optional<QString>(chosen->name) : std::nullopt);
}

bool HolidayRequestEditor::LeaveRequestName(NameBoxOutcome outcome)
{
    // Only a typed name is checked: a name merely shown (a retired
    // person's, say) is left as it is.
    if (!nameTyped_)
        return true;
    nameTyped_ = false;
    const int row = RowOfRequest(nameRequestId_);
    if (row < 0 || !CanAdd())
        return true;
    const QString text = nameBox_->currentText();
    const std::optional<NameBoxEmployee> chosen = nameBox_->Chosen();
    // Taken: a later refusal in the same box goes back to this.
    if (outcome == NameBoxOutcome::Chosen && chosen) {
        StoreRequestEmployee(row, chosen->id, chosen->name);
        nameBeforeId_ = chosen->id;
        nameBefore_ = chosen->name;
        return true;
    }
    if (outcome == NameBoxOutcome::Empty && text.isEmpty()) {
        StoreRequestEmployee(row, 0, std::nullopt);
        nameBeforeId_ = 0;
        nameBefore_.reset();
        return true;
    }
    // Refused: the request and the box get back the person they had when
    // the box was opened, and the message says which box and why.
    const QString why = WhyRefused(outcome, text, nameBefore_.value_or(QString()));
    StoreRequestEmployee(row, nameBeforeId_, nameBefore_);
    {
        const QSignalBlocker quiet(nameBox_);
        nameBox_->setEditText(nameBefore_.value_or(QString()));
    }
    if (why.isEmpty())
        return true;
    // Said once the focus has settled: the box may be losing it just now.
    QTimer::singleShot(0, this, [this, why] { Inform(this, why); });
    return false;
}

void HolidayRequestEditor::StoreRequestEmployee(int row, int employeeId, const std::optional<QString>& name)
{
    // The row may show a name being typed: the file is compared with what
    // the box found when it opened or was last left, not with the row.
    const bool inFile = requests_.at(row).id == nameRequestId_
                            ? nameBeforeId_ == employeeId && nameBefore_ == name
                            : requests_.at(row).employeeId == employeeId && requests_.at(row).name == name;
    if (!inFile) {
        const DbResult saved = SetRequestEmployee(db_, requests_.at(row).id, employeeId, name);
        if (!saved) {
            Inform(this, u"休日希望日を変更できませんでした。\n"_s + ShownFailure(saved.error));
            if (requests_.at(row).id == nameRequestId_)
                ShowRequestEmployee(row, nameBeforeId_, nameBefore_);
            return;
        }
    }
    ShowRequestEmployee(row, employeeId, name);
}

void HolidayRequestEditor::ShowRequestEmployee(int row, int employeeId, const std::optional<QString>& name)
{
    HolidayRequest& r = requests_[row];
    if (r.employeeId == employeeId && r.name == name)
        return;
    r.employeeId = employeeId;
    r.name = name;
    requestModel_->setData(requestModel_->index(row, kEmployeeColumn), QString::number(employeeId));
    requestModel_->setData(requestModel_->index(row, kNameColumn), name.value_or(QString()));
    noShiftLabel_->hide();
    if (employeeId != 0 && shiftModel_->rowCount() > 0 && row == CurrentRequestRow()) {
        FollowRequestInShiftList(r);
        followed_ = r.id;
    }
}

void HolidayRequestEditor::FollowRequestInShiftList(const HolidayRequest& request)
{
    const QList<ShiftRow>& rows = shiftModel_->Rows();
    if (rows.isEmpty())
        return;
    int i = CurrentShiftRow();
    if (i < 0 || rows.at(i).date >= request.date)
        i = 0;
    for (; i < rows.size(); ++i) {
        const ShiftRow& s = rows.at(i);
        if (request.employeeId != 0 && s.employeeId == request.employeeId && s.date == request.date) {
            SelectShiftRow(i);
            noShiftLabel_->hide();
            return;
        }
        if (s.date > request.date)
            break;
    }
    // Passed the day or reached the end: stand on the last shift dated on or
    // before the requested day.
    SelectShiftRow(std::max(0, i - 1));
    if (request.employeeId != 0)
        noShiftLabel_->show();
}

void HolidayRequestEditor::DeleteRequest()
{
    if (!CanDelete() || requests_.isEmpty())
        return;
    const int row = CurrentRequestRow();
    if (row < 0 || row >= requests_.size())
        return;
    dateEditor_->hide();
    const HolidayRequest r = requests_.at(row);
    if (!AskYes(this, RequestDayText(r.date) + u" "_s + r.name.value_or(QString()) +
                          u"の休日希望日を削除します。よろしいですか？"_s,
                u"Question"_s, QMessageBox::Question, QMessageBox::No))
        return;
    const DbResult deleted = DeleteHolidayRequest(db_, r.id);
    if (!deleted) {
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s);
        return;
    }
    requests_.removeAt(row);
    FillRequestGrid();
    if (!requests_.isEmpty()) {
        const int next = std::min(row, static_cast<int>(requests_.size()) - 1);
        requestGrid_->setCurrentIndex(requestModel_->index(next, kDateColumn));
    }
}

void HolidayRequestEditor::DeleteAllRequests()
{
    if (!CanDelete())
        return;
    if (requests_.isEmpty()) {
        Inform(this, kNoRequests);
        return;
    }
    dateEditor_->hide();
    if (!AskYes(this, u" すべての休日希望日を削除します。よろしいですか？"_s, u"Caution"_s, QMessageBox::Warning,
                QMessageBox::No))
        return;
    // "All" means every request of every date, not only the shown period's:
    // the command clears the table for a new round of requests.
    int deleted = 0;
    const DbResult r = DeleteAllHolidayRequests(db_, &deleted);
    LoadPeriodRequests();
    dayLabel_->clear();
    noShiftLabel_->hide();
    if (!r) {
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s);
        return;
    }
    resultLabel_->setText(u"削除した休日希望日：%1件"_s.arg(deleted));
}

void HolidayRequestEditor::UnassignHolidayShifts()
{
    if (!CanApply())
        return;
    // A name still being typed (the command reached by its key) ends first:
    // only a person the request holds in the file frees a shift.
    if (!HideEditors())
        return;
    if (shiftModel_->rowCount() == 0) {
        Inform(this, kNoShifts);
        return;
    }
    if (requests_.isEmpty()) {
        Inform(this, kNoRequests);
        return;
    }
    // Each question that frees shifts keeps them on Enter.
    if (!AskYes(this, u"シフト勤務予定表から休日希望日を取消します。よろしいですか？"_s, u"Question"_s,
                QMessageBox::Question, QMessageBox::No))
        return;
    if (!AskYes(this, u" よろしいですか？"_s, u"再確認"_s, QMessageBox::Question, QMessageBox::No))
        return;
    state_ = ActivationState::UnassignRunning;
    const int dutyId = session_->Duty.DutyId;
    QList<qint64> chosen;
    QString failure;
    for (const HolidayRequest& request : requests_) {
        // A request without employee frees nothing.
        if (request.employeeId == 0)
            continue;
        const Loaded<ShiftRow> shifts = ShiftsOfRequest(db_, request, dutyId);
        if (!shifts) {
            failure = shifts.error;
            break;
        }
        shiftModel_->SetRows(*shifts);
        for (const ShiftRow& s : *shifts) {
            if (shifts->size() > 1 &&
                !AskYes(this, u"該当するシフトが複数見つかりました。[ "_s + s.start + u"～"_s + s.end +
                                  u" ] このシフトを取り消しますか？"_s,
                        u"Question"_s, QMessageBox::Question, QMessageBox::No))
                continue;
            chosen.append(s.id);
        }
    }
    int changed = 0;
    const DbResult r = failure.isEmpty() ? UnassignShifts(db_, chosen, &changed) : DbResult::Fail(failure);
    LoadPeriodShifts();
    state_ = ActivationState::ReloadLists;
    if (!r)
        Inform(this, u"シフトを変更できませんでした。シフト表は変更されていません。\n"_s + r.error);
    else
        resultLabel_->setText(u"未定にしたシフト：%1件"_s.arg(changed));
    // The screen is active again once the questions are over: both lists are
    // read afresh and stand on their first rows, so the list and the day
    // opened from "シフト状況" show the shifts as the apply left them.
    Activate();
}

void HolidayRequestEditor::ShowFirstUnnamedRequest()
{
    for (int row = 0; row < requests_.size(); ++row) {
        if (requests_.at(row).employeeId != 0)
            continue;
        requestGrid_->setCurrentIndex(requestModel_->index(row, kNameColumn));
        EditRequestCell(row, kNameColumn);
        return;
    }
}

void HolidayRequestEditor::OpenDayShiftEditor()
{
    if (shiftModel_->rowCount() == 0)
        return;
    state_ = ActivationState::ReloadLists;
    const int row = CurrentShiftRow();
    const QDate day = row >= 0 ? shiftModel_->Row(row).date : QDate();
    if (!day.isValid() || day < period_->From() || day > period_->To()) {
        Inform(this, u"表示する日付が特定できませんでした。"_s);
        return;
    }
    if (opener_)
        opener_->Open(u"frmCalenSplashX"_s, DayEditorRequest{day, !CanDelete()}, this);
    Activate();
}

void HolidayRequestEditor::ShowDayStatus()
{
    const QDate day = dateEditor_->date();
    if (opener_)
        opener_->Open(u"frmCalenSplashZ"_s, DayStatusRequest{day, QColor()}, this);
    // The date the editor shows stays with its request as the editor goes.
    HideEditors();
    state_ = ActivationState::KeepLists;
    Activate();
}

int HolidayRequestEditor::UnnamedRequestCount() const
{
    // Every date: closing clears the requests without a person whatever
    // period is shown.
    const Loaded<HolidayRequest> all = divez::LoadPeriodRequests(db_, QDate(1, 1, 1), QDate(9999, 12, 31));
    if (!all)
        return -1;
    int unnamed = 0;
    for (const HolidayRequest& r : *all)
        unnamed += r.employeeId == 0 ? 1 : 0;
    return unnamed;
}

void HolidayRequestEditor::done(int result)
{
    // Closed with an edit still open (Escape, Alt+F4): it ends on its
    // request first, and a refused name keeps the screen open, its message
    // shown and the request as it was.
    if (!HideEditors())
        return;
    if (CanAdd()) {
        // A request left without a person is cleared at closing, but never
        // without a word: the user may keep the screen open and name it.
        const int unnamed = UnnamedRequestCount();
        if (unnamed != 0) {
            const QString question =
                unnamed > 0 ? u"氏名が未定の休日希望日が%1件あります。閉じると、これらの休日希望日は削除されます。"
                              u"よろしいですか？"_s.arg(unnamed)
                            : u"氏名が未定の休日希望日があれば、閉じると削除されます。よろしいですか？"_s;
            // Enter keeps them: いいえ is the answer that loses nothing.
            if (!AskYes(this, question, u"Question"_s, QMessageBox::Question, QMessageBox::No)) {
                ShowFirstUnnamedRequest();
                return;
            }
        }
        const DbResult purged = PurgeUnnamedRequests(db_);
        if (!purged)
            Inform(this, u"従業員のない休日希望日を削除できませんでした。\n"_s + ShownFailure(purged.error));
    }
    session_->Period = {period_->From(), period_->To()};
    QDialog::done(result);
}

}  // namespace divez
