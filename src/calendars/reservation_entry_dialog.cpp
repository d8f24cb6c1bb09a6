/*
 * Lists the reservations of a period in an editable grid and edits one of them in a detail panel,
 * writing changes to the database as they are made. LoadPeriod fills rows_ and the grid in the
 * same order, so a grid row number is also an index into rows_, and SaveRow keeps rows_ in step
 * after each successful write. The panel works on the row named by detailId_, while newId_ is set
 * as long as a row just added is neither confirmed nor cancelled. Closing goes through done, which
 * checks and saves an open panel and then sweeps the shown rows that have no name.
 */
#include "calendars/reservation_entry_dialog.h"

#include "calendars/reservation_time.h"
#include "data/half_width.h"
#include "ui/period_pickers.h"
#include "ui/messages.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace divez {

namespace {

using C = ReservationColumn;
constexpr int kTwipsPerPx = 15;
// Window state kept between openings: 2 is maximised, 1 minimised and other values normal. done
// writes it and the constructor reads it.
const Setting<int> kWindowKey{"Settings/Calender2Window", 0};
const QString kBadTime = QStringLiteral("時刻に誤りがあります。");

// `d` must be a valid date. dayOfWeek runs from 1 for Monday to 7 for Sunday, which is why the
// index is one less.
QString WeekdayShort(const QDate& d)
{
    static const char16_t* const names[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return QString::fromUtf16(names[d.dayOfWeek() - 1]);
}

// Counts, the price and telephone numbers are kept half-width, as the
// sample's rows and every other number box hold them, however the input
// method gave them.
bool TakesHalfWidthDigits(int column)
{
    const auto c = static_cast<ReservationColumn>(column);
    return c == ReservationColumn::PartyMax || c == ReservationColumn::PartyMin || c == ReservationColumn::Price ||
           c == ReservationColumn::Tel || c == ReservationColumn::Mobile;
}

// The seat is typed without the input method too ("A1", "12"): its
// full-width letters and digits are kept half-width, while a seat written
// in kana (カウンター) stays as it was typed.
bool TakesHalfWidthLetters(int column) { return static_cast<ReservationColumn>(column) == ReservationColumn::Seat; }

// A field's text as it is kept.
QString KeptFieldText(int column, const QString& text)
{
    // ConfirmReservation and done reach this through TakeDetail, and the grid through CellChanged,
    // so both ways of typing store the same form.
    if (TakesHalfWidthDigits(column))
        return ToHalfWidthNumber(text);
    if (TakesHalfWidthLetters(column))
        return ToHalfWidth(text);
    return text;
}

// Labels of the detail fields for columns 2-15, in stored order.

const char16_t* const kFieldLabels[] = {u"開始時刻(&S)", u"終了時刻(&L)", u"※ご予約名(&N)", u"※最大人数(&M)",
                                        u"最低人数(&Q)", u"座席(&W)",     u"内容(&Y)",       u"ご担当者(&C)",
                                        u"料金(&F)",     u"TEL(&B)",      u"携帯(&M)",       u"ご住所(&I)",
                                        u"",             u"備考(&R)"};

// The date column shows and edits the date as yyyy/MM/dd, whatever the locale.
class DateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.userType() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
        return QStyledItemDelegate::displayText(value, locale);
    }
    // The base class carries the value in and out through the editor's user property, which for a
    // QDateEdit is its date. The cell therefore receives a QDate again, as CellChanged expects.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* editor = new QDateEdit(parent);
        editor->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        editor->setMinimumDate(QDate(2001, 1, 1));
        editor->setCalendarPopup(true);
        return editor;
    }
};

}  // namespace

ReservationEntryDialog::ReservationEntryDialog(const QSqlDatabase& db, const QDate& day, bool editable,
                                               const SessionState* session, const QColor& bandColor,
                                               QWidget* parent)
    : QDialog(parent), db_(db), editable_(editable), session_(session)
{
    setObjectName(QStringLiteral("DialogCalender2"));
    setWindowTitle(QStringLiteral("予約表"));
    // The controls have to exist first: the steps below reach into pages_, from_, to_ and
    // detailDate_.
    BuildControls();
    if (bandColor.isValid()) {
        QPalette p = pages_->widget(1)->palette();
        p.setColor(QPalette::Window, bandColor);
        pages_->widget(1)->setPalette(p);
        pages_->widget(1)->setAutoFillBackground(true);
    }
    const QDate shown = day.isValid() ? day : QDate::currentDate();
    {
        // With signals on, each setDate could run PeriodChanged and load the list. They are
        // blocked so that the single LoadPeriod below does it once both ends are set.
        const QSignalBlocker a(from_), b(to_);
        from_->setDate(shown);
        to_->setDate(shown);
    }
    resize(11880 / kTwipsPerPx, 7905 / kTwipsPerPx);
    switch (SettingsStore().Read(kWindowKey)) {
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    default:
        break;
    }
    LoadPeriod();
    // AddReservation takes the day of a new row from detailDate_, so it starts on the first day of
    // the period even though the panel is not open yet.
    detailDate_->setDate(from_->date());
}

// Without a session the day starts at 0, and since no hour is below 0 the grid then sets no
// after-midnight marker. The session is held by plain pointer and read at each time check, so it
// has to live as long as the dialog is in use.
int ReservationEntryDialog::BaseHour() const { return session_ ? session_->BaseHour : 0; }

bool ReservationEntryDialog::InDetail() const { return pages_->currentIndex() == 1; }

// These keys decide what DeleteShown deletes and what done sweeps, so both are limited to the rows
// loaded for the period.
QList<qint64> ReservationEntryDialog::ShownIds() const
{
    QList<qint64> ids;
    for (const ReservationRow& r : rows_)
        ids << r.id;
    return ids;
}

// Builds the period pickers and buttons on the left, and the list and detail panel as two pages on
// the right. fields_, pages_ and the grid columns are tied together by index here, and the other
// methods count on that numbering.
void ReservationEntryDialog::BuildControls()
{
    auto* left = new QVBoxLayout;
    auto* periodLabel = new QLabel(QStringLiteral("　期間(&T)"), this);
    from_ = new QDateEdit(this);
    from_->setObjectName(QStringLiteral("DTPicker1"));
    to_ = new QDateEdit(this);
    to_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* e : {from_, to_}) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setMinimumDate(QDate(2001, 1, 1));
        e->setCalendarPopup(true);
    }
    periodLabel->setBuddy(from_);
    // The flag tells PeriodChanged which end the user moved, so that KeepPeriodInOrder knows which
    // one to follow.
    connect(from_, &QDateEdit::dateChanged, this, [this] { PeriodChanged(true); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { PeriodChanged(false); });
    extend_ = new QPushButton(QStringLiteral(">>"), this);
    extend_->setObjectName(QStringLiteral("Command7"));
    extend_->setToolTip(QStringLiteral("次の一週間"));
    extend_->setFixedWidth(32);
    connect(extend_, &QPushButton::clicked, this, &ReservationEntryDialog::ExtendPeriod);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter pressed in another control could
        // trigger one. In the panel Enter is meant to go to the next field, see eventFilter.
        b->setAutoDefault(false);
        return b;
    };
    add_ = button("cmdAdd", QStringLiteral("予約の追加(&E)"));
    toggle_ = button("Command5", QStringLiteral("個別表示(&V)"));
    delete_ = button("cmdDelete", QStringLiteral("削除(&K)"));
    deleteAll_ = button("Command3", QStringLiteral("すべて削除(&A)"));
    connect(add_, &QPushButton::clicked, this, &ReservationEntryDialog::AddReservation);
    connect(toggle_, &QPushButton::clicked, this, &ReservationEntryDialog::ToggleDetail);
    connect(delete_, &QPushButton::clicked, this, &ReservationEntryDialog::DeleteCurrent);
    connect(deleteAll_, &QPushButton::clicked, this, &ReservationEntryDialog::DeleteShown);
    print_ = button("Command6", QStringLiteral("印刷(&P)"));
    // Stays hidden until SetListPrinter supplies something that can print.
    print_->hide();
    connect(print_, &QPushButton::clicked, this, [this] {
        if (rows_.isEmpty()) {
            Inform(this, QStringLiteral("この期間に該当する予約がありません。"));
            return;
        }
        if (listPrinter_)
            listPrinter_(this, rows_, from_->date(), to_->date());
    });
    left->addWidget(periodLabel);
    left->addWidget(from_);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(new QLabel(QStringLiteral(" ～"), this));
    toRow->addWidget(to_, 1);
    toRow->addWidget(extend_);
    left->addLayout(toRow);
    left->addSpacing(24);
    left->addWidget(add_);
    left->addWidget(toggle_);
    left->addSpacing(24);
    left->addWidget(delete_);
    left->addWidget(deleteAll_);
    left->addSpacing(24);
    left->addWidget(print_);
    left->addStretch(1);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("DataGrid1"));
    grid_->setColumnCount(kReservationColumns);
    QStringList headings;
    for (int c = 0; c < kReservationColumns; ++c)
        headings << ReservationColumnName(static_cast<C>(c));
    grid_->setHorizontalHeaderLabels(headings);
    // Column 0 carries the database key. It stays in the grid so that column numbers match
    // ReservationColumn, and SetCurrentById avoids making it current.
    grid_->setColumnHidden(0, true);
    grid_->setItemDelegateForColumn(1, new DateCellDelegate(grid_));
    // Widths in twips, turned into pixels with 8 added: 1520 / 15 + 8 = 109. A 0 leaves the column
    // at its default width.
    const int widths[] = {0, 1520, 900, 900, 1800, 900, 900, 900, 0, 0, 0, 0, 0, 0, 3600, 3600};
    for (int c = 1; c < kReservationColumns; ++c)
        if (widths[c] > 0)
            grid_->setColumnWidth(c, widths[c] / kTwipsPerPx + 8);
    grid_->verticalHeader()->setDefaultSectionSize(345 / kTwipsPerPx + 2);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is left out of the edit triggers because it opens the detail panel instead.
    grid_->setEditTriggers(editable_ ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    // itemChanged also fires when code writes to a cell. Code that fills or corrects cells
    // therefore sets filling_ or blocks the grid's signals, or its own writes would be saved as
    // edits.
    connect(grid_, &QTableWidget::itemChanged, this, &ReservationEntryDialog::CellChanged);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (editable_ && !newId_ && !rows_.isEmpty())
            ToggleDetail();
    });

    auto* detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QGridLayout;
    auto* dateLabel = new QLabel(QStringLiteral("日付(&H)"), detail);
    detailDate_ = new QDateEdit(detail);
    detailDate_->setObjectName(QStringLiteral("DTPicker6"));
    detailDate_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    detailDate_->setMinimumDate(QDate(2001, 1, 1));
    detailDate_->setCalendarPopup(true);
    detailDate_->installEventFilter(this);
    dateLabel->setBuddy(detailDate_);
    form->addWidget(dateLabel, 0, 0);
    form->addWidget(detailDate_, 0, 1);
    static const char* const names[] = {"Text15", "Text16", "Text2", "Text3",  "Text4",  "Text14", "Text5",
                                        "Text6",  "Text7",  "Text8", "Text9",  "Text10", "Text11", "Text12"};
    // Column of each field in the panel's tab order, then its place.
    struct Place {
        int column, row, gridColumn, span;
    };
    // 最大人数, 最低人数 and 座席 share one line; 料金 stands under 座席.
    const Place places[] = {{2, 1, 1, 1},  {3, 1, 3, 3},  {4, 2, 1, 5},  {5, 3, 1, 1},  {6, 3, 3, 1},
                            {7, 3, 5, 1},  {8, 4, 1, 3},  {10, 4, 5, 1}, {9, 5, 1, 1},  {11, 6, 1, 1},
                            {12, 6, 3, 3}, {13, 7, 1, 5}, {14, 8, 1, 5}, {15, 9, 1, 5}};
    // Fields are created in column order, so fields_[c - 2] belongs to column c: 0 is the start
    // time, 1 the end time and 2 the name. Their place on the panel and the tab order come from
    // `places` further down.
    for (int c = 2; c < kReservationColumns; ++c) {
        auto* field = new QLineEdit(detail);
        field->setObjectName(QString::fromLatin1(names[c - 2]));
        // The input method gives digits half-width to the boxes that ask
        // for them, as everywhere else.
        if (c == int(C::Start) || c == int(C::End))
            field->setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
        else if (TakesHalfWidthDigits(c))
            field->setInputMethodHints(c == int(C::Tel) || c == int(C::Mobile) ? Qt::ImhDialableCharactersOnly
                                                                                : Qt::ImhDigitsOnly);
        else if (TakesHalfWidthLetters(c))
            field->setInputMethodHints(Qt::ImhPreferLatin);
        field->setReadOnly(!editable_);
        field->installEventFilter(this);
        fields_ << field;
    }
    QWidget* previous = detailDate_;
    for (const Place& p : places) {
        QLineEdit* field = fields_[p.column - 2];
        const QString text = QString::fromUtf16(kFieldLabels[p.column - 2]);
        // The field for column 14 has an empty caption and gets no label.
        if (!text.isEmpty()) {
            auto* label = new QLabel(text, detail);
            label->setBuddy(field);
            form->addWidget(label, p.row, p.gridColumn - 1);
        }
        form->addWidget(field, p.row, p.gridColumn, 1, p.span);
        // Chains the tab order from the date through `places`. Enter follows the same chain, as
        // eventFilter uses focusNextChild.
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
    ok_ = new QPushButton(QStringLiteral("OK"), detail);
    ok_->setObjectName(QStringLiteral("Command2"));
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), detail);
    cancel_->setObjectName(QStringLiteral("Command4"));
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &ReservationEntryDialog::ConfirmReservation);
    connect(cancel_, &QPushButton::clicked, this, &ReservationEntryDialog::CancelAdd);
    auto* detailButtons = new QHBoxLayout;
    detailButtons->addStretch(1);
    detailButtons->addWidget(ok_);
    detailButtons->addWidget(cancel_);
    detailButtons->addStretch(1);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->addLayout(form);
    detailLayout->addStretch(1);
    detailLayout->addLayout(detailButtons);

    pages_ = new QStackedWidget(this);
    // The order of these two calls fixes the page numbers: 0 is the list and 1 the panel, which
    // InDetail, ShowList and the constructor rely on.
    pages_->addWidget(grid_);
    pages_->addWidget(detail);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    // reject ends in done, so this button saves and sweeps like the other ways of closing; it does
    // not discard what was typed.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

// May be called at a later point than construction, so it sets the button's visibility itself. An
// empty printer hides the button again.
void ReservationEntryDialog::SetListPrinter(ListPrinter printer)
{
    listPrinter_ = std::move(printer);
    print_->setVisible(listPrinter_ && !InDetail());
}

// Reads the period again and rebuilds the grid from it. If reading fails the user is told and the
// list is left empty, which also disables the toggle and delete buttons.
void ReservationEntryDialog::LoadPeriod()
{
    auto rows = LoadReservationRows(db_, from_->date(), to_->date());
    if (!rows)
        Caution(this, QStringLiteral("予約表を読めませんでした。\n") + rows.error);
    rows_ = rows.ValueOr({});
    const std::optional<qint64> keep = CurrentRow() ? std::optional(CurrentRow()->id) : std::nullopt;
    // Filling the cells raises itemChanged for them; with the flag set CellChanged returns at once
    // instead of writing the rows back to the database.
    filling_ = true;
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const ReservationRow& row = rows_[r];
        auto* id = new QTableWidgetItem(QString::number(row.id));
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, id);
        auto* date = new QTableWidgetItem;
        // Stored as a QDate rather than text, so that the delegate can format it and open its date
        // box on it.
        date->setData(Qt::EditRole, row.date);
        grid_->setItem(r, 1, date);
        for (int c = 2; c < kReservationColumns; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(row.Text(static_cast<C>(c))));
    }
    filling_ = false;
    if (keep)
        SetCurrentById(*keep);
    else if (!rows_.isEmpty())
        grid_->setCurrentCell(0, 1);
    UpdateButtons();
}

// Returns a copy, so a caller can go on using it after a message box or a reload. It is empty when
// no cell is current or the position lies beyond the loaded rows.
std::optional<ReservationRow> ReservationEntryDialog::CurrentRow() const
{
    const int r = grid_->currentRow();
    if (r < 0 || r >= rows_.size())
        return std::nullopt;
    return rows_[r];
}

void ReservationEntryDialog::SetCurrentById(qint64 id)
{
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r].id == id) {
            // At least column 1, because column 0 is hidden and currentColumn is -1 when nothing
            // is current. If the key is not in the list, the current cell stays where it is.
            grid_->setCurrentCell(r, std::max(1, grid_->currentColumn()));
            return;
        }
}

// Derives the button states from editable_, newId_, the page shown and whether rows are loaded, so
// it has to run after a change to one of these. During an add the toggle disappears and cancel_
// becomes usable; for an existing row CancelAdd has nothing to undo.
void ReservationEntryDialog::UpdateButtons()
{
    const bool adding = newId_.has_value();
    const bool detail = InDetail();
    const bool any = !rows_.isEmpty();
    add_->setEnabled(editable_ && !adding && !detail);
    toggle_->setVisible(!adding);
    toggle_->setEnabled(editable_ && any);
    toggle_->setText(detail ? QStringLiteral("一覧表示(&V)") : QStringLiteral("個別表示(&V)"));
    delete_->setVisible(!detail);
    print_->setVisible(listPrinter_ && !detail);
    deleteAll_->setVisible(!detail);
    delete_->setEnabled(editable_ && any);
    deleteAll_->setEnabled(editable_ && any);
    cancel_->setEnabled(adding);
    ok_->setEnabled(editable_);
}

// Writes to the database first and copies the row into rows_ once that has succeeded. After a
// failure rows_ still holds the earlier values. The grid's cells are not touched here.
bool ReservationEntryDialog::SaveRow(const ReservationRow& row)
{
    if (const auto saved = SaveReservationRow(db_, row); !saved) {
        Caution(this, QStringLiteral("予約を保存できませんでした。\n") + saved.error);
        return false;
    }
    for (ReservationRow& r : rows_)
        if (r.id == row.id)
            r = row;
    return true;
}

void ReservationEntryDialog::PeriodChanged(bool startMoved)
{
    KeepPeriodInOrder(from_, to_, startMoved);
    LoadPeriod();
}

// Setting the date triggers PeriodChanged, which reloads the list. A period of May 1 alone becomes
// May 1 to 7, a full week.
void ReservationEntryDialog::ExtendPeriod() { to_->setDate(to_->date().addDays(6)); }

// Stretches one end of the period just far enough to include `day`. Signals are blocked, so the
// list is not reloaded here and the caller has to run LoadPeriod or ShowList afterwards.
void ReservationEntryDialog::WidenPeriodTo(const QDate& day)
{
    const QSignalBlocker a(from_), b(to_);
    if (day > to_->date())
        to_->setDate(day);
    else if (day < from_->date())
        from_->setDate(day);
}

void ReservationEntryDialog::FillDetail(const ReservationRow& row)
{
    // Remembers which row the panel stands for; saving finds the row by this key, so a changed
    // selection or a reloaded list does not redirect it.
    detailId_ = row.id;
    detailDate_->setDate(row.date.isValid() ? row.date : from_->date());
    for (int c = 2; c < kReservationColumns; ++c)
        fields_[c - 2]->setText(row.Text(static_cast<C>(c)));
}

// Overwrites the date and columns 2 to 15 and leaves the key alone, so the caller must pass in the
// row that the panel was filled from.
void ReservationEntryDialog::TakeDetail(ReservationRow& row) const
{
    row.date = detailDate_->date();
    for (int c = 2; c < kReservationColumns; ++c) {
        const QString text = KeptFieldText(c, fields_[c - 2]->text());
        auto& value = row.text[c];
        // A field left empty keeps a missing value missing.
        if (!(text.isEmpty() && IsMissingValue(value)))
            value = text;
    }
}

// Creates the row in the database before anything is typed and then opens the panel on it. From
// here until newId_ is reset, CancelAdd can remove the row again.
void ReservationEntryDialog::AddReservation()
{
    if (!editable_ || newId_)
        return;
    auto id = AddReservationRow(db_, detailDate_->date());
    if (!id) {
        Caution(this, QStringLiteral("予約を追加できませんでした。\n") + id.error);
        return;
    }
    newId_ = *id;
    // The period is widened before loading, since the new row's day may lie outside it and
    // SetCurrentById could then not find the row.
    WidenPeriodTo(detailDate_->date());
    LoadPeriod();
    SetCurrentById(*id);
    // Reads the row back so the panel shows what was stored. If that fails or finds nothing, a
    // blank row with the same key and day takes its place.
    auto row = LoadReservationRow(db_, *id);
    ReservationRow fresh;
    fresh.id = *id;
    fresh.date = detailDate_->date();
    FillDetail(row && row->has_value() ? **row : fresh);
    pages_->setCurrentIndex(1);
    UpdateButtons();
    fields_[0]->setFocus();
}

void ReservationEntryDialog::ToggleDetail()
{
    if (rows_.isEmpty())
        return;
    if (InDetail()) {
        // Leaving the panel by the toggle saves, exactly as OK does.
        ConfirmReservation();
        return;
    }
    const auto row = CurrentRow();
    if (!row)
        return;
    FillDetail(*row);
    pages_->setCurrentIndex(1);
    UpdateButtons();
}

void ReservationEntryDialog::ConfirmReservation()
{
    if (!InDetail() || !editable_)
        return;
    // A time still being typed is checked first, as leaving its box would.
    if (!CheckTimeFields())
        return;
    ReservationRow row;
    bool found = false;
    for (const ReservationRow& r : rows_)
        if (r.id == detailId_) {
            row = r;
            found = true;
        }
    // The pickers stay usable while the panel is open, so the row may have dropped out of rows_
    // although it still exists. It is then read by its key, and if that fails too the panel closes
    // without saving.
    if (!found) {
        auto stored = LoadReservationRow(db_, detailId_);
        if (!stored || !stored->has_value()) {
            Caution(this, QStringLiteral("この予約は既に削除されています。"));
            newId_.reset();
            ShowList();
            return;
        }
        row = **stored;
    }
    TakeDetail(row);
    // A party size that is still missing is stored as "＊", so the printed and displayed lines read
    // "＊名様" instead of plain "様".
    if (IsMissingValue(row.At(C::PartyMax)))
        row.At(C::PartyMax) = QStringLiteral("＊");
    // When saving fails the panel stays open with the typed text.
    if (!SaveRow(row))
        return;
    // A row moved to a day outside the period stays visible, because ShowList loads the widened
    // period.
    WidenPeriodTo(row.date);
    // The row has already been saved at this point. Answering no goes back to the name box with
    // the row kept; answering yes deletes it by its key.
    if (fields_[2]->text().isEmpty()) {
        if (!AskYesNo(this, QStringLiteral("「ご予約名」のない予約は、削除されます。よろしいですか？"))) {
            fields_[2]->setFocus();
            return;
        }
        if (const auto gone = DeleteReservationRows(db_, {row.id}); !gone)
            Caution(this, QStringLiteral("予約を削除できませんでした。\n") + gone.error);
    }
    newId_.reset();
    ShowList();
}

void ReservationEntryDialog::CancelAdd()
{
    if (!newId_)
        return;
    // Only the row this add created goes, found by its key.
    if (const auto gone = DeleteReservationRows(db_, {*newId_}); !gone)
        Caution(this, QStringLiteral("追加した予約を削除できませんでした。\n") + gone.error);
    // Ends the add even if the deletion failed, so the toggle and add buttons come back.
    newId_.reset();
    ShowList();
    add_->setFocus();
}

void ReservationEntryDialog::ShowList()
{
    // The page changes first because LoadPeriod ends in UpdateButtons, which sets the buttons by
    // the page shown.
    pages_->setCurrentIndex(0);
    LoadPeriod();
}

void ReservationEntryDialog::DeleteCurrent()
{
    if (!editable_)
        return;
    const auto row = CurrentRow();
    if (!row)
        return;
    const QString question = QStringLiteral("%1 / %2 (%3) ").arg(row->date.month()).arg(row->date.day())
                                 .arg(WeekdayShort(row->date)) +
                             row->Text(C::Name) + QStringLiteral("様の予約を削除します。よろしいですか？");
    if (!AskYesNo(this, question))
        return;
    if (const auto gone = DeleteReservationRows(db_, {row->id}); !gone)
        Caution(this, QStringLiteral("予約を削除できませんでした。\n") + gone.error);
    // Reloads after a failed deletion as well, so the list shows what the database really holds.
    LoadPeriod();
}

void ReservationEntryDialog::DeleteShown()
{
    if (!editable_)
        return;
    if (rows_.isEmpty()) {
        Inform(this, QStringLiteral("この期間に該当する予約がありません。"));
        return;
    }
    MessageRequest ask;
    ask.icon = QMessageBox::Warning;
    ask.title = QStringLiteral("Caution");
    ask.text = QStringLiteral(" 表示中の予約をすべて削除します。よろしいですか？");
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    if (ShowMessage(this, ask) != QMessageBox::Yes)
        return;
    // Exactly the rows on the list, by their keys.
    if (const auto gone = DeleteReservationRows(db_, ShownIds()); !gone)
        Caution(this, QStringLiteral("予約を削除できませんでした。\n") + gone.error);
    LoadPeriod();
}

bool ReservationEntryDialog::CheckTimeFields()
{
    // The end time is checked just when the start time passes, so two bad times give one message
    // and the focus goes to the first.
    return LeaveTimeField(fields_[0], true) && LeaveTimeField(fields_[1], false);
}

// Checks one time box and writes the normalised text back into it. True means the caller may go
// on, which includes the cases with nothing to check: a read-only dialog, the list page, or a
// check already running.
bool ReservationEntryDialog::LeaveTimeField(QLineEdit* field, bool isStart)
{
    if (!editable_ || !InDetail() || checkingTime_)
        return true;
    const ReservationTimeEntry entry = NormaliseReservationTime(field->text(), isStart, BaseHour());
    if (!entry.accepted) {
        // The focus comes back to the box with its whole text selected, so
        // the next typing replaces the bad time instead of adding to it.
        checkingTime_ = true;
        // The message box and the focus change below cause focus events of their own.
        // checkingTime_ is set around them so that eventFilter does not start the check again and
        // show a second message.
        field->setText(entry.text);
        Inform(this, kBadTime);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        checkingTime_ = false;
        return false;
    }
    field->setText(entry.text);
    // An accepted time is saved as soon as the box is left, without waiting for OK. The other
    // columns are taken from rows_, so text typed elsewhere in the panel is not written yet.
    for (const ReservationRow& r : rows_)
        if (r.id == detailId_) {
            ReservationRow row = r;
            row.At(isStart ? C::Start : C::End) = entry.text;
            SaveRow(row);
        }
    return true;
}

// Takes over one edited grid cell: the text is normalised, checked and saved as part of its whole
// row. Rejected input is replaced by the former value, and columns follow the numbering of
// ReservationColumn.
void ReservationEntryDialog::CellChanged(QTableWidgetItem* item)
{
    if (filling_ || !item)
        return;
    const int r = item->row();
    const int c = item->column();
    if (r < 0 || r >= rows_.size() || c < 1)
        return;
    ReservationRow row = rows_[r];
    auto restore = [this, item, &row, c] {
        // Without the block, putting a value back would raise itemChanged and enter this method
        // again as a new edit.
        const QSignalBlocker block(grid_);
        if (c == 1)
            item->setData(Qt::EditRole, row.date);
        else
            item->setText(row.Text(static_cast<C>(c)));
    };
    if (!editable_) {
        restore();
        return;
    }
    if (c == 1) {
        const QDate day = item->data(Qt::EditRole).toDate();
        if (!day.isValid()) {
            restore();
            return;
        }
        row.date = day;
        // A day outside the period would make the row vanish at the next load, so the period is
        // widened to it and the row selected again by its key, as its position may have changed.
        if (SaveRow(row) && (day < from_->date() || day > to_->date())) {
            auto widen = [this, day, id = row.id] {
                WidenPeriodTo(day);
                LoadPeriod();
                SetCurrentById(id);
            };
            // A date from the cell's own box is still being committed: the
            // list is made again once the grid has closed that box, so the
            // grid is never asked to close a box it no longer has.
            if (grid_->indexWidget(grid_->model()->index(r, c)))
                QTimer::singleShot(0, this, widen);
            else
                widen();
        }
        return;
    }
    QString text = item->text();
    if (KeptFieldText(c, text) != text) {
        text = KeptFieldText(c, text);
        const QSignalBlocker block(grid_);
        item->setText(text);
    }
    if ((c == 2 || c == 3) && !text.isEmpty()) {
        // In the grid a typed marker goes on either column and a lone blank
        // is an error; the marker is set again by the base hour.
        if (text.startsWith(QLatin1Char('e')) || text.startsWith(QChar(0xFF45)))
            text = text.mid(1, 5);
        // The start flag is false for both columns, so the marker is not left to the normaliser;
        // the test on column 2 below adds it.
        ReservationTimeEntry entry = NormaliseReservationTime(text, false, BaseHour());
        if (!entry.accepted || entry.text.isEmpty()) {
            Inform(this, kBadTime);
            restore();
            return;
        }
        // With a base hour of 5, an accepted "01:30" becomes "e01:30" and "18:00" stays as it is.
        // A marker typed on a late hour has been stripped above and does not come back. End times
        // carry no marker.
        if (c == 2 && entry.text.left(2).toInt() < BaseHour())
            entry.text.prepend(QLatin1Char('e'));
        text = entry.text;
        const QSignalBlocker block(grid_);
        item->setText(text);
    }
    // Column 4 is the name. Agreeing saves the empty name and leaves the row in the list; the
    // sweep in done removes it on closing.
    if (c == 4 && text.isEmpty() &&
        !AskYesNo(this, QStringLiteral("「ご予約名」のない予約は、予約表を閉じると削除されます。よろしいですか？"))) {
        restore();
        return;
    }
    row.text[c] = text;
    if (!SaveRow(row))
        restore();
}

bool ReservationEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (InDetail() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed here, so it neither reaches the field nor counts as Enter for the
            // dialog.
            focusNextChild();
            return true;
        }
    }
    // The filter is already installed on the date box while the fields are still being created,
    // hence the test for an empty list.
    if (event->type() == QEvent::FocusOut && !fields_.isEmpty() && (watched == fields_[0] || watched == fields_[1])) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // A message box of our own takes the focus for a moment: no second check.
        if (!checkingTime_ && focus->reason() != Qt::PopupFocusReason &&
            focus->reason() != Qt::ActiveWindowFocusReason) {
            // The box ends its own focus-out first: it drops its selection
            // there, which would undo the selection a rejected time sets.
            watched->event(event);
            LeaveTimeField(fields_[0] == watched ? fields_[0] : fields_[1], fields_[0] == watched);
            // The box has already handled this event through the direct call above; returning true
            // keeps Qt from delivering it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The order matters: the panel's times are checked, its text is saved, and then nameless rows are
// swept, so a name typed just before closing saves its row from the sweep. Returning before
// QDialog::done keeps the dialog open. A read-only dialog skips straight to storing the window
// state.
void ReservationEntryDialog::done(int result)
{
    if (editable_) {
        // What was typed into the panel is kept, but only a time that passes
        // the check reaches the row: a bad one keeps the dialog open on its
        // box, as leaving the box would. Then the rows shown are swept: no
        // name, no reservation.
        if (InDetail() && !CheckTimeFields())
            return;
        if (InDetail()) {
            // Here the panel is saved just when its row is among the loaded ones. A party size
            // left empty is not filled with "＊" as ConfirmReservation does.
            for (const ReservationRow& r : rows_)
                if (r.id == detailId_) {
                    ReservationRow row = r;
                    TakeDetail(row);
                    SaveReservationRow(db_, row).Ignore();
                }
        }
        if (const auto swept = SweepShownReservations(db_, ShownIds(), true); !swept)
            Caution(this, QStringLiteral("名前のない予約を整理できませんでした。\n") + swept.error);
    }
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    SettingsStore().Write(kWindowKey, state);
    QDialog::done(result);
}

}  // namespace divez
