/*
 * Runs a dialog that edits schedule entries in two grids, one for a date period and one for weekly
 * entries, each mirrored row for row by a list of entries. A changed cell raises itemChanged;
 * CellEdited checks the text, writes the entry to the database and only then updates the list, or
 * puts the old text back. Adding and deleting work on whichever grid and list the weekly check box
 * selects, and Fill rebuilds the rows with signals blocked. A rebuild destroys the cell items, so
 * a reload caused by a cell edit is queued and also waits for an open editor. Closing passes
 * through done(), which purges the period's blank entries.
 */
#include "calendars/schedule_entry_dialog.h"

#include "calendars/schedule_print.h"
#include "calendars/schedule_rules.h"
#include "data/stored_date.h"
#include "ui/messages.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>
#include <utility>

namespace divez {

namespace {

// Sizes are given in twips, 15 to a pixel, and rounded to the nearest pixel: 345 becomes 23, and
// 200 (13.33) becomes 13.
int Px(int twips) { return int(std::lround(twips / 15.0)); }
QRect Twips(int l, int t, int w, int h) { return QRect(Px(l), Px(t), Px(w), Px(h)); }

const QString kTimeError = QStringLiteral("時刻に誤りがあります。");

// The 日付 cell is edited with a date picker, as the period pickers are.
class DateCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The minimum date matches the check in CellEdited, so the picker cannot offer a date that
    // would be refused there.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QDateEdit(parent);
        editor->setObjectName(QStringLiteral("DTPicker5"));
        editor->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        editor->setCalendarPopup(true);
        editor->setMinimumDate(QDate(2001, 1, 1));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast relies on createEditor making nothing but QDateEdit for this column. The cell's
        // shown text is parsed back into a date, so ToShownDate and FromShownDate have to stay
        // inverses of each other.
        static_cast<QDateEdit*>(editor)->setDate(FromShownDate(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QDateEdit*>(editor);
        // The grid keeps the focus while an input method composes the
        // editor's first text, and hands the editor in when it loses the
        // focus itself: the editor never leaves, so the date typed into it
        // would stay unread and go with it. Given its leaving first, its
        // typing ends as a leaving ends it: the date taken, or refused
        // with the date box's message.
        if (!box->hasFocus()) {
            QFocusEvent left(QEvent::FocusOut, Qt::OtherFocusReason);
            // sendEvent delivers at once, so the date read below is already the one the typing
            // ended in.
            QCoreApplication::sendEvent(box, &left);
        }
        // Setting the model data raises the grid's itemChanged, and with it CellEdited, which does
        // the checking and the write.
        model->setData(index, ToShownDate(box->date()));
    }

protected:
    // Enter takes the date and goes on to 開始時刻 of the same row, so what
    // is typed next is the start time and not a change of the date.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The delegate is constructed with the grid as its parent, which is how the grid is found
        // here. With another parent the cast gives null and Enter falls back to the standard
        // handling.
        auto* editor = qobject_cast<QDateEdit*>(object);
        auto* grid = qobject_cast<QTableWidget*>(parent());
        if (editor && grid && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Typed text becomes the editor's date only when it is interpreted, so this has to
                // come before commitData, which reads the date.
                editor->interpretText();
                // The row is remembered before the commit and checked again afterwards, because
                // the commit runs CellEdited in between.
                const int row = grid->currentRow();
                emit commitData(editor);
                // NoHint keeps the view from opening a neighbouring cell by itself; the move to
                // the start time is made explicitly below.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (row >= 0 && row < grid->rowCount())
                    grid->setCurrentCell(row, ScheduleEntryDialog::kStartColumn);
                grid->setFocus(Qt::OtherFocusReason);
                // The key is used up here; passed on, the base class would commit and close the
                // editor a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// Time cells are typed as digits; the input method is asked for Latin input there.
class TimeCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The hints only steer the input method and forbid no text. What was typed is judged later by
    // ParseEntryTimeCell in CellEdited.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
        return editor;
    }
};

// QDate and QLocale both number the days from Monday = 1 to Sunday = 7, so the number passes
// straight through: 1 January 2024 gives 1 and "Monday". The locale is named explicitly because
// the dialog itself is set to Japanese.
QString EnglishWeekday(const QDate& date)
{
    return QLocale(QLocale::English).dayName(date.dayOfWeek(), QLocale::LongFormat);
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a date box or a
// grid could then press one of them. Switching that off leaves Enter to the event filters.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

QTableWidget* Grid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumnCount(5);
    g->verticalHeader()->setDefaultSectionSize(Px(345));
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setGeometry(Twips(3600, 600, 8115, 6615));
    return g;
}

}  // namespace

// The widgets are built first, then connected, and SetPeriod comes last because it loads the first
// list and needs the grids, buttons and date boxes to exist.
ScheduleEntryDialog::ScheduleEntryDialog(const ScreenContext& context, const QDate& from, const QDate& to,
                                         bool editable, bool showWeekly, QWidget* parent)
    : QDialog(parent), context_(context), editable_(editable)
{
    setObjectName(QStringLiteral("DialogCalender1"));
    // Dates and weekdays read in Japanese whatever the system locale is.
    setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    setWindowTitle(QStringLiteral("予定表"));
    resize(Px(11900), Px(8300));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(Twips(120, 480, 3375, 6735));
    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), frame);
    periodLabel->setObjectName(QStringLiteral("Label15"));
    periodLabel->setGeometry(Twips(120, 200, 900, 240));
    auto picker = [&](const char* name, const QRect& place) {
        auto* p = new QDateEdit(frame);
        p->setObjectName(QLatin1String(name));
        p->setDisplayFormat(QStringLiteral("yyyy/MM/dd (ddd)"));
        p->setCalendarPopup(true);
        p->setMinimumDate(QDate(2001, 1, 1));
        p->setGeometry(place);
        return p;
    };
    from_ = picker("DTPicker1", Twips(360, 440, 2535, 315));
    // The buddy makes the label's mnemonic, Alt+T, move the focus to the first date.
    periodLabel->setBuddy(from_);
    auto* tilde = new QLabel(QStringLiteral(" ～"), frame);
    tilde->setObjectName(QStringLiteral("Label3"));
    tilde->setGeometry(Twips(75, 800, 360, 240));
    to_ = picker("DTPicker2", Twips(360, 840, 2535, 315));
    weeklyMode_ = new QCheckBox(QStringLiteral("一週間の予定(&W)　　　　　　"), frame);
    weeklyMode_->setObjectName(QStringLiteral("Check2"));
    weeklyMode_->setGeometry(Twips(360, 1440, 2535, 255));
    weekday_ = new QComboBox(frame);
    weekday_->setObjectName(QStringLiteral("Combo2"));
    weekday_->setEditable(true);
    // Only a pick from the list (or the arrow keys) chooses a weekday. The
    // box itself reports a typed or shown name as picked when its text is
    // finished (Enter, or the focus leaving), which would drop the weekday's
    // blank entries and store a new empty one; these two connections, made
    // before the box takes the line edit, fence that report off.
    {
        auto* edit = new QLineEdit(weekday_);
        const auto fence = [this] { typedWeekday_ = true; };
        connect(edit, &QLineEdit::returnPressed, this, fence);
        connect(edit, &QLineEdit::editingFinished, this, fence);
        // Slots run in the order they were connected. The first pair sets typedWeekday_, the box's
        // own handlers, connected inside setLineEdit, may then emit textActivated, and the second
        // pair clears the flag. Moving this call before or after both pairs would let a typed name
        // through to PickWeekday.
        weekday_->setLineEdit(edit);
        const auto open = [this] { typedWeekday_ = false; };
        connect(edit, &QLineEdit::returnPressed, this, open);
        connect(edit, &QLineEdit::editingFinished, this, open);
    }
    // Without this, Enter on a typed text would add that text to the list of weekdays.
    weekday_->setInsertPolicy(QComboBox::NoInsert);
    // Without a session the week starts on Sunday. The order is only for show: PickWeekday works
    // from the name and not from the index.
    const bool monday = context_.session && context_.session->WeekStartsMonday;
    const QStringList names = monday ? QStringList{QStringLiteral("月曜日"), QStringLiteral("火曜日"), QStringLiteral("水曜日"),
                                                   QStringLiteral("木曜日"), QStringLiteral("金曜日"), QStringLiteral("土曜日"),
                                                   QStringLiteral("日曜日")}
                                     : QStringList{QStringLiteral("日曜日"), QStringLiteral("月曜日"), QStringLiteral("火曜日"),
                                                   QStringLiteral("水曜日"), QStringLiteral("木曜日"), QStringLiteral("金曜日"),
                                                   QStringLiteral("土曜日")};
    weekday_->addItems(names);
    weekday_->setGeometry(Twips(360, 1800, 2535, 300));
    weekday_->hide();
    add_ = Button(frame, "cmdAdd", QStringLiteral("予定の追加(&E)"), Twips(360, 2280, 2535, 375));
    birthdays_ = Button(frame, "Command2", QStringLiteral("誕生日の追加(&B)"), Twips(360, 2760, 2535, 375));
    birthdays_->setToolTip(QStringLiteral("在職中の従業員の誕生日を追加します"));
    update_ = Button(frame, "Command1", QStringLiteral("更新(&U)"), Twips(360, 3960, 1575, 375));
    delete_ = Button(frame, "cmdDelete", QStringLiteral("削除(&K)"), Twips(360, 4440, 1575, 375));
    deleteAll_ = Button(frame, "Command3", QStringLiteral("すべて削除(&A)"), Twips(360, 4920, 1575, 375));
    print_ = Button(frame, "Command6", QStringLiteral("印刷(&P)"), Twips(360, 5640, 1575, 375));
    landscape_ = new QCheckBox(QStringLiteral("A４横書印刷(&A)"), frame);
    landscape_->setObjectName(QStringLiteral("Check1"));
    landscape_->setGeometry(Twips(360, 6000, 2535, 255));
    // The box stays hidden and serves as memory: PrintList takes the orientation from it and puts
    // the chosen one back for the next print.
    landscape_->hide();
    showWeekly_ = new QCheckBox(QStringLiteral("一週間の予定を予定表に表示(&V)"), frame);
    showWeekly_->setObjectName(QStringLiteral("Check3"));
    showWeekly_->setGeometry(Twips(360, 6240, 2895, 255));
    showWeekly_->setChecked(showWeekly);
    // Captions sized for a narrower font grow to show whole.
    for (QCheckBox* box : {weeklyMode_, showWeekly_})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    weekdayLabel_ = new QLabel(this);
    weekdayLabel_->setObjectName(QStringLiteral("Label5"));
    weekdayLabel_->setGeometry(Twips(3600, 600, 8115, 240));
    weekdayLabel_->hide();

    periodGrid_ = Grid(this, "DataGrid1");
    // Only the period grid needs the date picker; in the weekly grid this column shows a read-only
    // weekday name or is hidden.
    periodGrid_->setItemDelegateForColumn(kDateColumn, new DateCellDelegate(periodGrid_));
    weeklyGrid_ = Grid(this, "DataGrid3");
    weeklyGrid_->setGeometry(Twips(3600, 840, 8115, 6375));
    weeklyGrid_->hide();
    for (QTableWidget* g : {periodGrid_, weeklyGrid_}) {
        g->setItemDelegateForColumn(kStartColumn, new TimeCellDelegate(g));
        g->setItemDelegateForColumn(kEndColumn, new TimeCellDelegate(g));
        if (!editable_)
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // itemChanged is raised by setText and setItem in code as well as by typing. Code that
        // merely shows a value must therefore block the grid's signals, or the value is taken for
        // an edit and written.
        connect(g, &QTableWidget::itemChanged, this, &ScheduleEntryDialog::CellEdited);
    }
    // An edit that ended lets a reload that waited for it run.
    for (QAbstractItemDelegate* delegate :
         {periodGrid_->itemDelegate(), periodGrid_->itemDelegateForColumn(kDateColumn),
          periodGrid_->itemDelegateForColumn(kStartColumn), periodGrid_->itemDelegateForColumn(kEndColumn)}) {
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
            // The exchange empties reloadWaiting_, so a waiting reload runs once however many
            // delegates report a closed editor, and 0 means that none waits. The call is queued so
            // the view can finish closing its editor before the rows are rebuilt.
            if (const qint64 id = std::exchange(reloadWaiting_, 0); id != 0)
                QMetaObject::invokeMethod(this, [this, id] { ReloadKeepingEntry(id); }, Qt::QueuedConnection);
        });
    }
    // Stepping onto a date cell makes its date the one AddEntry gives to the next new entry. Moves
    // to other columns leave that date alone.
    connect(periodGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (column == kDateColumn && row >= 0 && row < periodEntries_.size())
            nextEntryDate_ = periodEntries_[row].date;
    });

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    close->setGeometry(Twips(5280, 7440, 1335, 375));
    // reject ends in done(), so closing with this button also drops the blank entries.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // These stay off for the dialog's whole life: UpdateButtons, PeriodChanged and SetWeeklyMode
    // enable them only when editable_ is set. Printing remains available.
    if (!editable_) {
        for (QPushButton* b : {add_, birthdays_, delete_, update_, deleteAll_})
            b->setEnabled(false);
    }
    connect(add_, &QPushButton::clicked, this, &ScheduleEntryDialog::AddEntry);
    connect(delete_, &QPushButton::clicked, this, &ScheduleEntryDialog::DeleteCurrent);
    connect(update_, &QPushButton::clicked, this, &ScheduleEntryDialog::UpdateCurrent);
    connect(deleteAll_, &QPushButton::clicked, this, &ScheduleEntryDialog::DeleteAll);
    connect(birthdays_, &QPushButton::clicked, this, &ScheduleEntryDialog::AddBirthdays);
    connect(print_, &QPushButton::clicked, this, &ScheduleEntryDialog::PrintList);
    connect(weeklyMode_, &QCheckBox::toggled, this, &ScheduleEntryDialog::SetWeeklyMode);
    connect(weekday_, &QComboBox::textActivated, this, [this](const QString& name) {
        if (!typedWeekday_)
            PickWeekday(name);
    });
    // Emptying the weekday box lists the entries of all weekdays. While the box is hidden its text
    // means nothing and is ignored.
    connect(weekday_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (weekday_->isVisible() && text.isEmpty())
            ShowAllWeekly();
    });
    // The two dates never cross: a first date later than the last one pulls the last one along, so
    // 10 June against 5 June gives 10 June for both. The blocker keeps the other box from
    // reporting too, which would load the list twice. filling_ marks changes made by code that
    // does its own loading.
    connect(from_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (filling_)
            return;
        if (d > to_->date()) {
            const QSignalBlocker block(to_);
            to_->setDate(d);
        }
        PeriodChanged();
    });
    connect(to_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (filling_)
            return;
        if (from_->date() > d) {
            const QSignalBlocker block(from_);
            from_->setDate(d);
        }
        PeriodChanged();
    });
    from_->installEventFilter(this);
    to_->installEventFilter(this);
    SetPeriod(from, to);
}

bool ScheduleEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the first date goes on to the last, and from there to adding.
    if (event->type() == QEvent::KeyPress && (watched == from_ || watched == to_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == from_ ? static_cast<QWidget*>(to_) : static_cast<QWidget*>(add_))->setFocus();
            // The key ends here, so neither the date box nor the dialog acts on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ScheduleEntryDialog::ShowWeeklyInCalendar() const { return showWeekly_->isChecked(); }
QDate ScheduleEntryDialog::From() const { return from_->date(); }
QDate ScheduleEntryDialog::To() const { return to_->date(); }

// Both boxes are set under filling_, so the list is loaded once, after both dates are final. A
// last date before the first is raised to it: 10 May to 1 May becomes the single day 10 May.
void ScheduleEntryDialog::SetPeriod(const QDate& from, const QDate& to)
{
    filling_ = true;
    from_->setDate(from);
    to_->setDate(to < from ? from : to);
    filling_ = false;
    // Read back from the box and not from the argument, because the box raises a date earlier than
    // its minimum.
    nextEntryDate_ = from_->date();
    LoadPeriodEntries();
}

// AddBirthdays switches its button off after a run; a new period is a new search, so the button
// comes back here, except in weekly mode.
void ScheduleEntryDialog::PeriodChanged()
{
    LoadPeriodEntries();
    nextEntryDate_ = from_->date();
    if (editable_ && !WeeklyMode())
        birthdays_->setEnabled(true);
}

bool ScheduleEntryDialog::WeeklyMode() const { return weeklyMode_->isChecked(); }
QTableWidget* ScheduleEntryDialog::CurrentGrid() const { return WeeklyMode() ? weeklyGrid_ : periodGrid_; }
// This must choose the same side as CurrentGrid: a grid row is used directly as an index into the
// list.
QList<ScheduleEntryRow>& ScheduleEntryDialog::CurrentEntries() { return WeeklyMode() ? weeklyEntries_ : periodEntries_; }

void ScheduleEntryDialog::Refuse()
{
    Inform(this, QStringLiteral("予定表を変更する権限がありません。"));
}

// Serves three layouts: the period list with editable dates, the entries of one weekday with the
// date column hidden, and the entries of all weekdays, read-only with weekday names
// (weekdayColumn). Row r always shows entries[r]. The old items are deleted, so nobody may hold an
// item pointer across this call.
void ScheduleEntryDialog::Fill(QTableWidget* grid, const QList<ScheduleEntryRow>& entries, bool weekdayColumn)
{
    // Without the blocker each setItem below would reach CellEdited and be written back as an
    // edit.
    const QSignalBlocker block(grid);
    grid->clearContents();
    grid->setRowCount(int(entries.size()));
    grid->setHorizontalHeaderLabels({QStringLiteral("ID"),
                                     weekdayColumn ? QStringLiteral("曜日") : QStringLiteral("日付"),
                                     QStringLiteral("開始時刻"), QStringLiteral("終了時刻"), QStringLiteral("内容")});
    for (int r = 0; r < entries.size(); ++r) {
        const ScheduleEntryRow& e = entries[r];
        auto* id = new QTableWidgetItem(QString::number(e.id));
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, id);
        auto* date = new QTableWidgetItem(weekdayColumn ? EnglishWeekday(e.date) : ToShownDate(e.date));
        if (weekdayColumn || grid == weeklyGrid_)
            date->setFlags(date->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, kDateColumn, date);
        grid->setItem(r, kStartColumn, new QTableWidgetItem(e.start.value_or(QString())));
        grid->setItem(r, kEndColumn, new QTableWidgetItem(e.end.value_or(QString())));
        grid->setItem(r, kContentColumn, new QTableWidgetItem(e.content.value_or(QString())));
        if (weekdayColumn) {
            for (int c = kStartColumn; c <= kContentColumn; ++c)
                grid->item(r, c)->setFlags(grid->item(r, c)->flags() & ~Qt::ItemIsEditable);
        }
    }
    grid->setColumnHidden(0, true);
    // With one weekday listed, the label above the grid names it, so the column is not needed.
    grid->setColumnHidden(kDateColumn, grid == weeklyGrid_ && !weekdayColumn);
    grid->setColumnWidth(kDateColumn, Px(weekdayColumn ? 1500 : 1520));
    grid->setColumnWidth(kStartColumn, Px(1000));
    grid->setColumnWidth(kEndColumn, Px(1000));
    // The content column takes over the room of the hidden date column: 1000 + 1000 + 5500 = 7500
    // twips, against 1520 + 1000 + 1000 + 4000 = 7520 with dates shown.
    grid->setColumnWidth(kContentColumn, Px(grid == weeklyGrid_ && !weekdayColumn ? 5500 : 4000));
}

void ScheduleEntryDialog::UpdateButtons()
{
    if (!editable_)
        return;
    const bool rows = CurrentGrid()->rowCount() > 0;
    delete_->setEnabled(rows);
    update_->setEnabled(rows);
    // Deleting all concerns the period, so in weekly mode the button keeps the disabled state
    // SetWeeklyMode gave it.
    if (!WeeklyMode())
        deleteAll_->setEnabled(rows);
}

void ScheduleEntryDialog::LoadPeriodEntries()
{
    const auto rows = LoadBookEntriesOfPeriod(context_.db, From(), To());
    if (!rows)
        Caution(this, QStringLiteral("予定を読み込めませんでした。\n") + rows.error);
    // A failed load leaves an empty list and an empty grid, so rows of an earlier period are never
    // shown under the new dates.
    periodEntries_ = rows.ValueOr({});
    Fill(periodGrid_, periodEntries_, false);
    // The period can also be changed in weekly mode, where the buttons follow the other grid and
    // must not be touched.
    if (!WeeklyMode())
        UpdateButtons();
}

// Works on a copy of the entry: the text is checked, the copy written to the database, and only a
// successful write replaces the entry in the list. Until then the list holds the stored values,
// from which restore() refills the cell.
void ScheduleEntryDialog::CellEdited(QTableWidgetItem* item)
{
    QTableWidget* grid = item->tableWidget();
    QList<ScheduleEntryRow>& entries = grid == weeklyGrid_ ? weeklyEntries_ : periodEntries_;
    const int row = item->row();
    const int column = item->column();
    if (row < 0 || row >= entries.size())
        return;
    ScheduleEntryRow entry = entries[row];
    auto restore = [&] {
        // Without the blocker, putting the old text back would call this method again for the same
        // cell.
        const QSignalBlocker block(grid);
        const ScheduleEntryRow& stored = entries[row];
        switch (column) {
        case kDateColumn: item->setText(ToShownDate(stored.date)); break;
        case kStartColumn: item->setText(stored.start.value_or(QString())); break;
        case kEndColumn: item->setText(stored.end.value_or(QString())); break;
        default: item->setText(stored.content.value_or(QString())); break;
        }
    };
    if (!editable_) {
        restore();
        Refuse();
        return;
    }
    const QString text = item->text();
    if (column == kDateColumn) {
        const QDate date = FromShownDate(text);
        if (!date.isValid() || date < QDate(2001, 1, 1)) {
            restore();
            Inform(this, QStringLiteral("日付に誤りがあります。"));
            return;
        }
        entry.date = date;
    } else if (column == kStartColumn || column == kEndColumn) {
        // An emptied time cell is accepted without parsing and stored as an empty string, which
        // clears the time.
        QString stored = text;
        if (!text.isEmpty()) {
            const int baseHour = context_.session ? context_.session->BaseHour : 0;
            const auto parsed = ParseEntryTimeCell(
                text, column == kStartColumn ? TimeColumn::Start : TimeColumn::End, baseHour);
            if (!parsed) {
                // Restoring comes first because the message below reads the kept time out of the
                // cell.
                restore();
                // The cell is named, with the time it keeps.
                const QString kept = item->text();
                Inform(this, kTimeError + u'\n' + (column == kStartColumn ? QStringLiteral("開始時刻") : QStringLiteral("終了時刻")) +
                                 (kept.isEmpty() ? QStringLiteral("は空のままです。")
                                                 : QStringLiteral("は「") + kept + QStringLiteral("」のままです。")));
                return;
            }
            stored = *parsed;
        }
        (column == kStartColumn ? entry.start : entry.end) = stored;
    } else if (column == kContentColumn) {
        // A yes does not delete the row at once. The empty content is written like any other edit,
        // and the entry goes when done() or PickWeekday purges the blank ones.
        if (text.isEmpty() &&
            !AskYesNo(this, QStringLiteral("「内容」のない予定は削除されます。よろしいですか？"))) {
            restore();
            return;
        }
        entry.content = text;
    } else {
        return;
    }
    if (const DbResult written = UpdateScheduleEntry(context_.db, entry); !written) {
        restore();
        Caution(this, QStringLiteral("予定を保存できませんでした。\n") + written.error);
        return;
    }
    entries[row] = entry;
    {
        // The cell is given the parsed form of the time in place of the typed digits; blocked,
        // since this is no new edit.
        const QSignalBlocker block(grid);
        if (column == kStartColumn)
            item->setText(entry.start.value_or(QString()));
        else if (column == kEndColumn)
            item->setText(entry.end.value_or(QString()));
    }
    if (column == kDateColumn) {
        nextEntryDate_ = entry.date;
        // A date moved outside the period widens it, so the entry stays in view.
        if (entry.date > To() || entry.date < From()) {
            // With the period 1 to 31 May, a date moved to 3 June sets the last date to 3 June.
            // filling_ holds back the date boxes' own reload, which would delete `item` while its
            // change signal is still being handled; the queued call reloads after that. A move
            // within the period reloads nothing, so the row keeps its place for now.
            filling_ = true;
            if (entry.date > To())
                to_->setDate(entry.date);
            else
                from_->setDate(entry.date);
            filling_ = false;
            // The id is captured and not the row, because the reload sorts the entry to another
            // row.
            QMetaObject::invokeMethod(this, [this, movedId = entry.id] { ReloadKeepingEntry(movedId); },
                                      Qt::QueuedConnection);
        }
    }
}

void ScheduleEntryDialog::ReloadKeepingEntry(qint64 id)
{
    // The reload rebuilds the rows, which would end an edit begun meanwhile
    // in another cell with what is typed so far (the first digit of a
    // time): it waits until that edit has ended.
    if (QWidget* focus = QApplication::focusWidget(); focus && periodGrid_->viewport()->isAncestorOf(focus)) {
        // Only one id is kept, so a later request replaces an earlier one. The closeEditor
        // connection made in the constructor picks it up.
        reloadWaiting_ = id;
        return;
    }
    // The reload rebuilds the rows in date order: the moved entry stays the
    // current row, on the column the typist went on to (Enter in its date
    // goes on to 開始時刻), so the time typed next lands in it.
    const int column = periodGrid_->currentColumn();
    // Column and focus are read before PeriodChanged rebuilds the rows. No focused widget at all
    // also counts as the grid's focus, so typing can go on there.
    const bool focused = periodGrid_->hasFocus() || !QApplication::focusWidget();
    PeriodChanged();
    nextEntryDate_ = From();
    for (int r = 0; r < periodEntries_.size(); ++r) {
        if (periodEntries_[r].id == id) {
            periodGrid_->setCurrentCell(r, column >= 0 ? column : kStartColumn);
            break;
        }
    }
    if (focused && periodGrid_->isVisible())
        periodGrid_->setFocus(Qt::OtherFocusReason);
}

// setText raises itemChanged, so the text passes through the same checks, messages and write in
// CellEdited as a typed one. The delegates are bypassed, and a cell that does not exist is
// ignored.
void ScheduleEntryDialog::EditCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = CurrentGrid()->item(row, column);
    if (item)
        item->setText(text);
}

// The entry is stored at once, without content, because later cell edits update it by its id. If
// it is still blank when the dialog closes, done() purges it.
void ScheduleEntryDialog::AddEntry()
{
    if (!editable_) {
        Refuse();
        return;
    }
    ScheduleEntryRow entry;
    entry.start = QString();
    if (WeeklyMode()) {
        // An invalid weeklyDate_ means that all weekdays are listed, so there is no day the new
        // entry could belong to.
        if (!weeklyDate_.isValid() || weeklyGrid_->isHidden())
            return;
        entry.date = weeklyDate_;
    } else {
        entry.date = nextEntryDate_.isValid() ? nextEntryDate_ : From();
    }
    const auto id = AddScheduleEntry(context_.db, entry);
    if (!id) {
        Caution(this, QStringLiteral("予定を追加できませんでした。\n") + id.error);
        return;
    }
    entry.id = *id;
    QList<ScheduleEntryRow>& entries = CurrentEntries();
    // The new entry goes to the end whatever its date, so its row is the last one; the next reload
    // sorts it in.
    entries.append(entry);
    QTableWidget* grid = CurrentGrid();
    Fill(grid, entries, false);
    UpdateButtons();
    const int row = int(entries.size()) - 1;
    grid->setCurrentCell(row, WeeklyMode() ? kStartColumn : kDateColumn);
    grid->setFocus();
    // A new dated entry starts with its date open for a change.
    if (!WeeklyMode() && isVisible())
        grid->editItem(grid->item(row, kDateColumn));
}

void ScheduleEntryDialog::DeleteCurrent()
{
    if (!editable_) {
        Refuse();
        return;
    }
    QTableWidget* grid = CurrentGrid();
    QList<ScheduleEntryRow>& entries = CurrentEntries();
    const int row = grid->currentRow();
    if (grid->isHidden() || row < 0 || row >= entries.size())
        return;
    // A reference into the list, so it must not be used after removeAt below.
    const ScheduleEntryRow& e = entries[row];
    // The question names a weekly entry by its weekday and a dated one by month and day, so 10 May
    // starts with "5 / 10".
    const QString what = WeeklyMode() ? weekday_->currentText()
                                      : QStringLiteral("%1 / %2 (%3)").arg(e.date.month()).arg(e.date.day()).arg(
                                            WeekdayLetter(e.date));
    if (!AskYesNo(this, what + QStringLiteral("　") + e.content.value_or(QString()) +
                            QStringLiteral("を削除します。よろしいですか？")))
        return;
    // The database comes first: if it refuses, the row stays in the list and in the grid.
    if (const DbResult done = DeleteScheduleEntry(context_.db, e.id); !done) {
        Caution(this, QStringLiteral("予定を削除できませんでした。\n") + done.error);
        return;
    }
    entries.removeAt(row);
    Fill(grid, entries, false);
    UpdateButtons();
}

void ScheduleEntryDialog::UpdateCurrent()
{
    if (!editable_) {
        Refuse();
        return;
    }
    // Every finished cell edit is already written; the list comes back into order.
    if (WeeklyMode())
        ShowWeekdayEntries();
    else
        LoadPeriodEntries();
}

void ScheduleEntryDialog::DeleteAll()
{
    if (!editable_) {
        Refuse();
        return;
    }
    if (periodEntries_.isEmpty()) {
        Inform(this, QStringLiteral("この期間に該当する予定がありません。"));
        return;
    }
    MessageRequest ask;
    ask.text = QStringLiteral("表示中すべての予定を削除します。よろしいですか？");
    ask.title = QStringLiteral("Caution");
    ask.icon = QMessageBox::Warning;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    if (ShowMessage(this, ask) != QMessageBox::Yes)
        return;
    // The period is passed and not the listed ids, so what goes is decided by the two dates and
    // not by the rows on screen.
    const auto done = DeleteScheduleEntriesOfPeriod(context_.db, From(), To());
    if (!done)
        Caution(this, QStringLiteral("予定を削除できませんでした。\n") + done.error);
    // Reloaded after a failure too, so the grid shows what is really stored.
    LoadPeriodEntries();
}

void ScheduleEntryDialog::AddBirthdays()
{
    if (!editable_) {
        Refuse();
        return;
    }
    const auto run = AddBirthdayEntries(context_.db, From(), To());
    LoadPeriodEntries();
    // Switched off even when the run failed. It comes back when the period changes or weekly mode
    // is left.
    birthdays_->setEnabled(false);
    if (!run) {
        Caution(this, QStringLiteral("誕生日を追加できませんでした。\n") + run.error);
        return;
    }
    // found counts the birthdays in the period and added the entries made from them: 3 found and 0
    // added means all were there already, 3 and 1 means one was new.
    if (run->found == 0)
        Inform(this, QStringLiteral("期間中に該当する従業員の誕生日は見つかりませんでした。"));
    else if (run->added == 0)
        Inform(this, QStringLiteral("期間中に該当する従業員の誕生日はすでに追加されています。"));
    else
        Inform(this, QStringLiteral("期間中に該当する従業員の誕生日を追加しました。"));
}

void ScheduleEntryDialog::ShowAllWeekly()
{
    // An invalid date marks the all-weekdays state: AddEntry then does nothing in weekly mode, and
    // ShowWeekdayEntries comes back to this list.
    weeklyDate_ = QDate();
    weekdayLabel_->clear();
    weekdayLabel_->hide();
    const auto rows = LoadWeeklyEntries(context_.db);
    if (!rows)
        Caution(this, QStringLiteral("予定を読み込めませんでした。\n") + rows.error);
    weeklyEntries_ = rows.ValueOr({});
    Fill(weeklyGrid_, weeklyEntries_, true);
    weeklyGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without the label the grid starts higher, but its lower edge stays put: 600 + 6615 and 840 +
    // 6375 are both 7215 twips.
    weeklyGrid_->setGeometry(Twips(3600, 600, 8115, 6615));
    weeklyGrid_->show();
    if (editable_) {
        delete_->setEnabled(false);
        update_->setEnabled(false);
    }
}

void ScheduleEntryDialog::ShowWeekdayEntries()
{
    if (!weeklyDate_.isValid()) {
        ShowAllWeekly();
        return;
    }
    // A weekday is represented by the single date weeklyDate_, so its entries are loaded as a
    // period of one day.
    const auto rows = LoadBookEntriesOfPeriod(context_.db, weeklyDate_, weeklyDate_);
    if (!rows)
        Caution(this, QStringLiteral("予定を読み込めませんでした。\n") + rows.error);
    weeklyEntries_ = rows.ValueOr({});
    Fill(weeklyGrid_, weeklyEntries_, false);
    // ShowAllWeekly turns editing off on this same grid, so the triggers have to be set again each
    // time.
    weeklyGrid_->setEditTriggers(editable_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
    weeklyGrid_->setGeometry(Twips(3600, 840, 8115, 6375));
    weeklyGrid_->show();
    const QString name = JapaneseWeekdayName(weeklyDate_);
    weekdayLabel_->setText(name);
    weekdayLabel_->setStyleSheet(name == QStringLiteral("日曜日") ? QStringLiteral("color: #C00000;") : QString());
    weekdayLabel_->show();
    UpdateButtons();
}

void ScheduleEntryDialog::SetWeeklyMode(bool on)
{
    {
        // The check box calls this method through toggled, and callers may also call it directly.
        // The blocker lets the box follow the argument without a second run.
        const QSignalBlocker block(weeklyMode_);
        weeklyMode_->setChecked(on);
    }
    if (on) {
        periodGrid_->hide();
        weekday_->show();
        deleteAll_->setEnabled(false);
        print_->setEnabled(false);
        birthdays_->setEnabled(false);
        // Weekly mode opens on the weekday derived from the period's first date. It goes to
        // ShowWeekdayEntries and not through PickWeekday, so merely switching over neither purges
        // nor adds an entry.
        weeklyDate_ = WeeklyDateOf(From());
        {
            const QSignalBlocker block(weekday_);
            weekday_->setEditText(JapaneseWeekdayName(weeklyDate_));
        }
        ShowWeekdayEntries();
        weekday_->setFocus();
        return;
    }
    weeklyGrid_->hide();
    weekdayLabel_->hide();
    weekdayLabel_->clear();
    {
        // Unblocked, the emptied text would make the box's handler list all weekdays while the
        // mode is being left.
        const QSignalBlocker block(weekday_);
        weekday_->setEditText(QString());
    }
    weekday_->hide();
    weeklyDate_ = QDate();
    periodGrid_->show();
    print_->setEnabled(true);
    if (editable_) {
        // The period list needs no reload here: date changes made in weekly mode have already
        // refreshed it behind the hidden grid.
        deleteAll_->setEnabled(!periodEntries_.isEmpty());
        birthdays_->setEnabled(true);
    }
    UpdateButtons();
}

void ScheduleEntryDialog::PickWeekday(const QString& name)
{
    if (!WeeklyMode())
        return;
    // An unknown name gives an invalid date and changes nothing; an empty one lists all weekdays.
    const QDate date = WeeklyDateOfName(name);
    if (!date.isValid()) {
        if (name.isEmpty())
            ShowAllWeekly();
        return;
    }
    weeklyDate_ = date;
    // The purge has to precede the load, or the list would show rows that are already gone. If the
    // weekday then has no entries, AddEntry supplies one to type into.
    if (editable_) {
        // Entries left without content are dropped when their weekday is picked again.
        if (const auto purged = PurgeBlankEntriesOfDate(context_.db, date); !purged)
            Caution(this, QStringLiteral("予定を削除できませんでした。\n") + purged.error);
    }
    ShowWeekdayEntries();
    if (editable_ && weeklyEntries_.isEmpty())
        AddEntry();
}

void ScheduleEntryDialog::PrintList()
{
    bool landscape = landscape_->isChecked();
    // landscape goes in as the preset and may come back changed; it is remembered only when the
    // call reports success.
    if (RunPeriodListPrint(context_, periodEntries_, From(), To(), &landscape, this))
        landscape_->setChecked(landscape);
}

// accept and reject both end here, so the cleanup runs whichever way the dialog is closed. It
// covers the blank entries in the period list as last loaded or edited. A failed purge is reported
// but does not keep the dialog open.
void ScheduleEntryDialog::done(int result)
{
    if (editable_) {
        QList<qint64> blank;
        for (const ScheduleEntryRow& e : periodEntries_) {
            if (e.IsBlank())
                blank.append(e.id);
        }
        if (const auto purged = PurgeBlankScheduleEntries(context_.db, blank); !purged)
            Caution(this, QStringLiteral("内容のない予定を削除できませんでした。\n") + purged.error);
    }
    QDialog::done(result);
}

}  // namespace divez
