#include "shifts/shift_screen_base.h"

#include "data/storage_failure.h"
#include "shifts/day_shift_store.h"

#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/typing_guards.h"
#include "chart/shift_chart.h"
#include "chart/spinner_scale.h"
#include "shifts/day_form_controls.h"
#include "shifts/floating_row_pickers.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include "shifts/bar_row_grid.h"

#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

int Pixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// Time and break cells ask the input method for plain Latin digits; the
// name cell keeps the input method's own mode, so a name is typed in kana.
// Every key typed into the name cell is reported, so the screen can show
// its name echo box while a name is retyped.
class ShiftCellDelegate : public QStyledItemDelegate {
public:
    ShiftCellDelegate(std::function<void()> nameTyped, QObject* parent)
        : QStyledItemDelegate(parent), nameTyped_(std::move(nameTyped))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* model = qobject_cast<const ShiftRowsModel*>(index.model());
        if (!editor || !model)
            return editor;
        if (const ShiftField field = model->FieldAt(index.column()); field != ShiftField::Name) {
            // A time cell reads a converted time (９時３０分) as the time it is.
            const bool time = field == ShiftField::Start || field == ShiftField::End;
            editor->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin |
                                        (time ? Qt::ImhTime : Qt::ImhNone));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (nameTyped_)
                connect(line, &QLineEdit::textEdited, line, [typed = nameTyped_] { typed(); });
        }
        return editor;
    }

private:
    std::function<void()> nameTyped_;
};

bool IsTimeField(ShiftField f) { return f == ShiftField::Start || f == ShiftField::End; }

}  // namespace

ShiftScreenBase::ShiftScreenBase(const QSqlDatabase& db, const LayoutProfile& profile,
                                 ShiftScreenSettings settings, EditRights rights,
                                 QList<ShiftColumn> columns, QWidget* parent)
    : QDialog(parent), db_(db), profile_(profile), settings_(std::move(settings)), rights_(rights)
{
    setObjectName(profile_.formName);
    // The rules are read once per opening, as every screen reads the
    // session once; a table without its row leaves the rules at zero.
    if (const DbResult loaded = LoadPayrollRules(db_, rules_); !loaded)
        Caution(this, u"給与計算の設定を読み込めませんでした。勤務時間は計算されません。\n"_s + loaded.error);

    model_ = new ShiftRowsModel(std::move(columns), this);
    model_->SetEditable(CanEdit());
    model_->SetEditHandler(
        [this](int row, ShiftField field, const QString& text) { return EditCell(row, field, text); });
    BuildLayout();
    // Where Enter acts as Tab the screen sees every key before the control
    // that has the focus, so a button never takes Enter as a click.
    if (profile_.Has(ProfileControl::EnterAsTab))
        qApp->installEventFilter(this);
}

ShiftScreenBase::~ShiftScreenBase()
{
    // A cell editor still open hands its text in as the windows go, when
    // this screen's parts are already gone: nothing is taken from it then
    // (the text was never confirmed, so nothing is lost either).
    model_->SetEditHandler({});
}

void ShiftScreenBase::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    commandBar_ = new QHBoxLayout;
    outer->addLayout(commandBar_);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    grid_ = new BarRowGrid(this);
    grid_->setObjectName(u"DataGrid1"_s);
    grid_->setModel(model_);
    grid_->setItemDelegate(new ShiftCellDelegate([this] { ShowNameEcho(); }, grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid_->verticalHeader()->setDefaultSectionSize(Pixels(345.2599));
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setEditTriggers(CanEdit() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    if (profile_.Has(ProfileControl::Chart))  // the grid fills the room left of the chart
        grid_->setFixedWidth(Pixels(profile_.chartRect.left() - 240));
    // Grid row k and bar k share one band: a grid row with its line is one
    // bar pitch high, and the heading is the height of the chart's caption
    // band above the first bar row.
    // (A chart that scrolls its own rows keeps the grid as it is.)
    const bool barsBesideRows = profile_.Has(ProfileControl::Chart) && !profile_.Has(ProfileControl::RowScroll);
    if (barsBesideRows) {
        grid_->verticalHeader()->setDefaultSectionSize(Pixels(profile_.rows.pitch));
        grid_->horizontalHeader()->setFixedHeight(Pixels(profile_.rows.bandTop));
    }
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grid_);
    body->addLayout(gridColumn, profile_.Has(ProfileControl::Chart) ? 0 : 1);

    if (profile_.Has(ProfileControl::Chart)) {
        auto* side = new QVBoxLayout;
        if (profile_.Has(ProfileControl::TimeSpinner)) {
            spinner_ = new QScrollBar(Qt::Horizontal, this);
            spinner_->setObjectName(u"FlatScrollBar1"_s);
            spinner_->setRange(0, profile_.spinnerMax);
            spinner_->setSingleStep(1);
            spinner_->setPageStep(1);
            spinner_->setEnabled(CanEdit());
            connect(spinner_, &QScrollBar::valueChanged, this, &ShiftScreenBase::OnSpinnerMoved);
            side->addWidget(spinner_);
            // The spinner stands over the chart only; the same room over the
            // grid keeps the grid's rows level with the bars.
            if (barsBesideRows) {
                const int spinnerHeight = spinner_->sizeHint().height();
                spinner_->setFixedHeight(spinnerHeight);
                spinnerRoom_ = new QWidget(this);
                spinnerRoom_->setObjectName(u"SpinnerRoom"_s);
                spinnerRoom_->setFixedHeight(spinnerHeight);
                gridColumn->insertWidget(0, spinnerRoom_);
            }
        }
        chart_ = new ShiftChart(profile_, this);
        chart_->setObjectName(u"ShiftChart"_s);
        chart_->setBaseHour(settings_.baseHour);
        ChartColumns cols;
        if (const int c = model_->ColumnOf(ShiftField::Name); c >= 0)
            cols.name = model_->columns().at(c).header;
        if (const int c = model_->ColumnOf(ShiftField::Worked); c >= 0)
            cols.hours = model_->columns().at(c).header;
        if (const int c = model_->ColumnOf(ShiftField::Break); c >= 0)
            cols.breakMinutes = model_->columns().at(c).header;
        chart_->setModel(model_, cols);
        chart_->setUnitMinutes(settings_.Hours().unitMinutes);
        if (!settings_.activeEmployeeNames.isEmpty())
            chart_->setActiveNames(settings_.activeEmployeeNames);
        side->addWidget(chart_, 1);
        if (profile_.scroll.present) {
            // On the fixed 0-24 axis the value counts back: the thumb's left
            // end stands for the highest value (the chart starts at 0:00), so
            // the right arrow lowers the value and shows later hours. The
            // styles ignore an inverted appearance on scroll bars but mirror
            // thumb, arrows, trough and keys for a right-to-left one.
            axisScroll_ = new QScrollBar(Qt::Horizontal, this);
            axisScroll_->setObjectName(u"FlatScrollBar2"_s);
            axisScroll_->setRange(profile_.scroll.minimum, profile_.scroll.maximum);
            axisScroll_->setSingleStep(profile_.scroll.singleStep);
            axisScroll_->setPageStep(profile_.scroll.pageStep);
            if (profile_.scroll.countsBack)
                axisScroll_->setLayoutDirection(Qt::RightToLeft);
            axisScroll_->setValue(profile_.scroll.initial);
            chart_->setScrollValue(profile_.scroll.initial);
            connect(axisScroll_, &QScrollBar::valueChanged, this, &ShiftScreenBase::OnAxisScrolled);
            side->addWidget(axisScroll_);
        }
        body->addLayout(side, 1);

        connect(chart_, &ShiftChart::rowClicked, this, [this](int row, double) {
            const QModelIndex cur = grid_->currentIndex();
            const int column = cur.isValid() ? cur.column() : model_->ColumnOf(ShiftField::Name);
            grid_->setCurrentIndex(model_->index(row, std::max(column, 0)));
        });
        connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, chart_, &ShiftChart::setFirstRow);
    }

    footer_ = new QVBoxLayout;
    outer->addLayout(footer_);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ShiftScreenBase::OnCurrentChanged);

    if (profile_.Has(ProfileControl::NameHint) && spinnerRoom_) {
        // It stands in the strip over the grid but belongs to no layout:
        // the strip is only as high as the spinner, and the grid's rows
        // must stay level with the bars whatever the box needs.
        nameEcho_ = new QLineEdit(this);
        nameEcho_->setObjectName(u"Text21"_s);
        nameEcho_->setReadOnly(true);
        // Names are typed into the grid and the picker, key by key: a click
        // or Tab must never move the typing here.
        nameEcho_->setFocusPolicy(Qt::NoFocus);
        nameEcho_->setFrame(false);
        QPalette colours = nameEcho_->palette();
        colours.setColor(QPalette::Base, ColourFromBgr(0xF2E6E6));
        colours.setColor(QPalette::Text, ColourFromBgr(0x8080FF));
        nameEcho_->setPalette(colours);
        QFont font = nameEcho_->font();
        font.setPointSize(9);
        nameEcho_->setFont(font);
        nameEcho_->hide();
        spinnerRoom_->installEventFilter(this);
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &ShiftScreenBase::FillNameEcho);
    }
    ApplyColumnWidths();
}

void ShiftScreenBase::FillNameEcho()
{
    if (!nameEcho_)
        return;
    const int row = CurrentRow();
    nameEcho_->setText(row >= 0 ? model_->Row(row).name.value_or(QString()) : QString());
    nameEcho_->hide();
}

void ShiftScreenBase::ShowNameEcho()
{
    if (!nameEcho_ || CurrentRow() < 0)
        return;
    PlaceNameEcho();
    nameEcho_->show();
    nameEcho_->raise();
}

void ShiftScreenBase::WatchNamePicker(QComboBox* namePicker)
{
    if (!nameEcho_ || !namePicker || !namePicker->lineEdit())
        return;
    connect(namePicker->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            ShowNameEcho();
    });
}

void ShiftScreenBase::PlaceNameEcho()
{
    if (!nameEcho_ || !spinnerRoom_)
        return;
    // The strip is lower than the box: the box keeps its place and width
    // and is cut at the strip's foot, as long as its text stays readable.
    const QRect r = profile_.nameEchoRect;
    const int top = Pixels(r.top());
    const int readable = nameEcho_->fontMetrics().height() + 2;
    const int height = std::max(std::min(Pixels(r.height()), spinnerRoom_->height() - top), readable);
    const QPoint at = spinnerRoom_->geometry().topLeft();
    const int left = at.x() + Pixels(r.left());
    // Where the grid is narrower than the box's place assumes (the 0-24
    // layouts), the box gives way to the spinner rather than cover it.
    int width = Pixels(r.width());
    if (spinner_ && spinner_->geometry().left() > left)
        width = std::min(width, spinner_->geometry().left() - left);
    nameEcho_->setGeometry(left, at.y() + top, width, height);
}

void ShiftScreenBase::ApplyColumnWidths()
{
    const QList<ShiftColumn>& cols = model_->columns();
    QHeaderView* header = grid_->horizontalHeader();
    QList<int> targets;
    targets.reserve(cols.size());
    for (const ShiftColumn& col : cols)
        targets << col.widthTwips;
    // Every read sets the columns anew; when the grid still has the widths
    // it was given last (the captions' fit included) for the same columns
    // in the same header font, setting and fitting them again changes
    // nothing, and measuring the captions is the dearest part of a reload.
    // A column the user has dragged since is given its width again.
    if (targets == appliedTargets_ && header->font() == appliedFont_ && header->style() == appliedStyle_) {
        bool same = true;
        for (int c = 0; same && c < cols.size(); ++c) {
            const bool hidden = cols[c].widthTwips <= 0;
            same = grid_->isColumnHidden(c) == hidden && (hidden || grid_->columnWidth(c) == appliedWidths_.value(c));
        }
        if (same)
            return;
    }
    for (int c = 0; c < cols.size(); ++c) {
        grid_->setColumnHidden(c, cols[c].widthTwips <= 0);
        if (cols[c].widthTwips > 0)
            grid_->setColumnWidth(c, Pixels(cols[c].widthTwips));
    }
    FitColumnsToCaptions(grid_);
    appliedTargets_ = targets;
    appliedFont_ = header->font();
    appliedStyle_ = header->style();
    appliedWidths_.clear();
    for (int c = 0; c < cols.size(); ++c)
        appliedWidths_ << grid_->columnWidth(c);
}

QList<ShiftRow> ShiftScreenBase::LoadRows() const
{
    ShiftRowsSweepLook look;
    QList<ShiftRow> rows = LoadShiftRows(db_, RowQuery(), &look);
    readFailure_ = look.failure;
    return rows;
}

void ShiftScreenBase::Reload()
{
    const int current = CurrentRow();
    const qint64 currentId = current >= 0 ? model_->Row(current).id : 0;
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : -1;

    readFailure_.clear();
    model_->SetRows(LoadRows());
    ApplyColumnWidths();
    if (const int again = currentId ? model_->RowOfId(currentId) : -1; again >= 0)
        grid_->setCurrentIndex(model_->index(again, std::max(column, 0)));
    // A new read changes the current row even where the grid says nothing.
    FillNameEcho();
    RowsLoaded();
    // An empty grid from a read that failed is no day without shifts.
    if (!readFailure_.isEmpty())
        CautionWhenShown(this, u"シフトを読み込めませんでした。表示されていないシフトがあるかもしれません。\n"_s +
                                   ShownFailure(readFailure_));
}

int ShiftScreenBase::CurrentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

std::optional<int> ShiftScreenBase::CurrentRowDutyId() const
{
    const int row = CurrentRow();
    return row >= 0 ? model_->Row(row).dutyId : std::nullopt;
}

void ShiftScreenBase::SetCurrentCell(int row, ShiftField field)
{
    const int column = model_->ColumnOf(field);
    if (row < 0 || row >= model_->rowCount() || column < 0)
        return;
    grid_->setCurrentIndex(model_->index(row, column));
}

HourOptions ShiftScreenBase::Hours() const
{
    HourOptions options = settings_.Hours();
    if (profile_.axis.kind == AxisKind::FixedDay && profile_.Has(ProfileControl::Chart)) {
        options.baseHour = 0;
        options.fixedDayAxis = true;
    }
    return options;
}

ShiftRow ShiftScreenBase::NewRow() const
{
    ShiftRow row;
    row.date = RowQuery().date;
    return row;
}

CellEditOutcome ShiftScreenBase::EditName(int row, const QString& text)
{
    return ApplyShiftCellEdit(db_, model_->Row(row).id, ShiftCellColumn::Name, text, Hours(), rules_);
}

bool ShiftScreenBase::EditCell(int row, ShiftField field, const QString& text)
{
    if (!CanEdit() || row < 0 || row >= model_->rowCount())
        return false;
    CellEditOutcome outcome;
    const qint64 id = model_->Row(row).id;
    switch (field) {
    case ShiftField::Name:
        // A name of nobody is refused before anything is written: the row
        // keeps its person and the cell shows that person's name again.
        if (const QString why = WhyNameRefused(row, text); !why.isEmpty()) {
            ShowOutcome({CellEditStatus::BadInput, why});
            return false;
        }
        outcome = EditName(row, text);
        break;
    case ShiftField::Start:
        outcome = ApplyShiftCellEdit(db_, id, ShiftCellColumn::Start, text, Hours(), rules_);
        break;
    case ShiftField::End:
        outcome = ApplyShiftCellEdit(db_, id, ShiftCellColumn::End, text, Hours(), rules_);
        break;
    case ShiftField::Break:
        outcome = ApplyShiftCellEdit(db_, id, ShiftCellColumn::Break, text, Hours(), rules_);
        break;
    default: outcome = {CellEditStatus::NotEditable, {}}; break;
    }
    ShowOutcome(outcome);
    if (outcome.status == CellEditStatus::Failed)
        model_->KeepUnsaved(row, field, text);
    if (!outcome.stored())
        return false;
    model_->KeepUnsaved(row, field, {});
    RefreshRow(row);
    RowStored(row);
    if (row == CurrentRow())
        SyncTimeSpinner();
    return true;
}

QString ShiftScreenBase::WhyNameRefused(int row, const QString& text) const
{
    // Only a screen whose name cell names one of its staff looks names up;
    // an empty name is the user clearing the cell, which the family rules.
    if (!staffRead_ || text.isEmpty())
        return {};
    const ShiftRow& current = model_->Row(row);
    if (current.name && *current.name == text)
        return {};  // the name as it stands keeps its employee
    if (StaffForName(chartStaff_, text))
        return {};
    const QString kept = current.name.value_or(QString());
    const QString keeps = kept.isEmpty() ? u"このシフトの氏名は未定のままです。"_s
                                         : u"このシフトの氏名は「"_s + kept + u"」のままです。"_s;
    int exact = 0;
    for (const StaffName& s : chartStaff_)
        exact += s.employeeId != 0 && s.name == text ? 1 : 0;
    if (exact > 1 || StaffContaining(chartStaff_, text).size() > 1)
        return u"氏名：「"_s + text + u"」に当てはまる従業員が複数います。一覧から氏名を選んでください。"_s + keeps;
    return u"氏名：「"_s + text + u"」に当てはまる在籍中の従業員はいません。"_s + keeps;
}

void ShiftScreenBase::ShowOutcome(const CellEditOutcome& outcome)
{
    switch (outcome.status) {
    case CellEditStatus::Stored:
    case CellEditStatus::NotEditable: break;
    case CellEditStatus::Failed:
        // The cell keeps the typed text, marked, until it can be stored.
        Caution(this, u"入力した値を保存できませんでした（赤い文字の値は保存されていません）。\n"_s + outcome.message);
        break;
    case CellEditStatus::BadInput: Inform(this, outcome.message, u"Information"_s); break;
    case CellEditStatus::RefusedBreak: QApplication::beep(); break;
    }
}

void ShiftScreenBase::RefreshRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    if (const std::optional<ShiftRow> stored = LoadShiftRow(db_, model_->Row(row).id))
        model_->ReplaceRow(row, *stored);
}

std::optional<int> ShiftScreenBase::AddRow()
{
    if (!CanEdit())
        return std::nullopt;
    ShiftRow row = NewRow();
    if (const DbResult added = AddShiftRow(db_, row); !added) {
        Caution(this, u"シフトを追加できませんでした。\n"_s + ShownFailure(added.error, u"シフトの追加"_s));
        return std::nullopt;
    }
    model_->AppendRow(row);
    const int index = model_->rowCount() - 1;
    SetCurrentCell(index, ShiftField::Name);
    return index;
}

DbResult ShiftScreenBase::DeleteRowAt(int row)
{
    if (!CanEdit())
        return DbResult::Fail(u"この画面では変更できません。"_s);
    if (row < 0 || row >= model_->rowCount())
        return DbResult::Fail(u"削除するシフトが選ばれていません。"_s);
    const DbResult r = DeleteShiftRow(db_, model_->Row(row).id);
    if (r)
        model_->RemoveRowAt(row);
    return r;
}

bool ShiftScreenBase::PurgeBlankRows() { return PurgeBlankRows(RowQuery()); }

bool ShiftScreenBase::PurgeBlankRows(const ShiftRowQuery& query)
{
    if (!CanEdit())
        return true;
    const PurgeResult purged = PurgeBlankShiftRows(db_, query);
    if (!purged)
        Caution(this, u"空白のシフトを整理できませんでした。\n"_s + purged.error);
    return purged.ok;
}

bool ShiftScreenBase::CloseCheck()
{
    PurgeBlankRows();
    return true;
}

void ShiftScreenBase::FollowNameTyping(NamePickerTyping* typing) { nameTypings_.append(typing); }

void ShiftScreenBase::done(int result)
{
    // What is being typed ends where it was typed, and is judged there,
    // before anything of the closing reads the rows.
    EndCompositionsWithin(this);
    for (const QPointer<NamePickerTyping>& typing : std::as_const(nameTypings_))
        if (typing && !typing->CommitOnClosing())
            return;
    if (!CloseCheck())
        return;
    // The next scrolling shift screen opens where this one was left.
    StoreScrollPosition().Ignore();  // a lost position only changes where the next screen starts
    QDialog::done(result);
}

int ShiftScreenBase::ScrollValue() const { return axisScroll_ ? axisScroll_->value() : 0; }

void ShiftScreenBase::RestoreScrollPosition()
{
    if (!axisScroll_ || !profile_.Has(ProfileControl::ScrollRemembered))
        return;
    const SettingsStore store;
    const std::optional<int> stored = store.TryRead(keys::FlatScrollBar);
    // A value of another screen's range (or no number) leaves the axis alone.
    if (!stored || *stored < axisScroll_->minimum() || *stored > axisScroll_->maximum())
        return;
    axisScroll_->setValue(*stored);
}

Result<> ShiftScreenBase::StoreScrollPosition()
{
    if (!axisScroll_ || !profile_.Has(ProfileControl::ScrollRemembered))
        return Result<>::Ok();
    SettingsStore store;
    // A position already stored is not written again: most screens close
    // where the last one was left.
    const int value = axisScroll_->value();
    if (store.Contains(keys::FlatScrollBar.key) && store.TryRead(keys::FlatScrollBar) == value)
        return Result<>::Ok();
    if (!store.Write(keys::FlatScrollBar, value))
        return Result<>::Fail(u"設定ファイルに書き込めませんでした。"_s);
    return Result<>::Ok();
}

void ShiftScreenBase::OnAxisScrolled(int value)
{
    if (chart_)
        chart_->setScrollValue(value);
    // The spinner stands for hours from the axis's first hour: it follows.
    SyncTimeSpinner();
    AxisScrolled();
}

bool ShiftScreenBase::KeepsOwnEnter(const QWidget* control) const
{
    return control == grid_ || grid_->isAncestorOf(control);
}

bool ShiftScreenBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == spinnerRoom_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        PlaceNameEcho();
    if (event->type() == QEvent::KeyPress && profile_.Has(ProfileControl::EnterAsTab)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* control = qobject_cast<QWidget*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only the control the key was typed into takes Enter as Tab. A
        // control that keeps its own Enter passes the key on to its parents
        // once done with it (a name picker has then put the focus back on
        // the grid); taken there as Tab, it would move the focus on again.
        const bool typedInto = control && control == QApplication::focusWidget();
        if (enter && typedInto && control != this && control->window() == this && !KeepsOwnEnter(control)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShiftScreenBase::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on like Tab on the screens that work that way; inside the
    // grid it ends the cell edit as usual.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && profile_.Has(ProfileControl::EnterAsTab) && focusWidget() != grid_) {
        focusNextChild();
        return;
    }
    if (enter)
        return;  // Enter never closes a shift screen through a default button
    QDialog::keyPressEvent(event);
}

void ShiftScreenBase::OnCurrentChanged()
{
    const int row = CurrentRow();
    if (chart_)
        chart_->setCurrentRow(row);
    SyncTimeSpinner();
}

QList<StaffName> ShiftScreenBase::LoadStaffForChart(const std::optional<ContentMark>& known)
{
    // The ledger changes only when the file does: a step to another day that
    // wrote nothing keeps the list read last, while any write here (the
    // ledger opened from this screen) or another program's commit has it
    // read again. An empty list (no staff, or a read that failed) is not kept.
    // A mark taken by the read just made is as good as one taken now: what
    // the screen shows is the file as that read found it.
    const std::optional<ContentMark> mark = known ? known : ReadContentMark(db_);
    const bool kept = mark && chartStaffMark_ && *mark == *chartStaffMark_ && !chartStaff_.isEmpty();
    if (!kept) {
        chartStaff_ = LoadActiveStaff(db_);
        chartStaffMark_ = mark;
    }
    staffRead_ = true;
    // The chart keeps the names it was given: a list kept as it was needs
    // no second telling.
    if (chart_ && (!kept || !chartNamesGiven_)) {
        QStringList active;
        active.reserve(chartStaff_.size());
        for (const StaffName& s : chartStaff_)
            active << s.name;
        chart_->setActiveNames(active);
        chartNamesGiven_ = true;
    }
    return chartStaff_;
}

void ShiftScreenBase::FillBasicShiftPicker(QComboBox* picker) const
{
    // The caption is not an entry: the list holds the basic shifts only, and
    // with none chosen (index -1) the picker reads "基本シフト".
    picker->clear();
    picker->setPlaceholderText(u"基本シフト"_s);
    picker->addItems(BasicShiftNames(db_));
    picker->setCurrentIndex(-1);
}

void ShiftScreenBase::ApplyBasicShiftToCurrentRow(const QString& basicShiftName)
{
    const int row = CurrentRow();
    if (!CanEdit() || row < 0)
        return;
    const CellEditOutcome o = ApplyBasicShift(db_, model_->Row(row).id, basicShiftName, Hours(), rules_);
    if (o.status == CellEditStatus::RefusedBreak)
        QApplication::beep();
    if (o.stored()) {
        RefreshRow(row);
        SyncTimeSpinner();
    }
}

std::optional<int> ShiftScreenBase::ConfirmAndDeleteCurrentRow()
{
    if (!CanEdit() || model_->rowCount() == 0)
        return std::nullopt;
    const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
    SetCurrentCell(row, ShiftField::Start);
    const QString name = model_->Row(row).name.value_or(QString());
    const QString question = name.isEmpty() ? u"未定のシフトを削除します。よろしいですか？"_s
                                            : name + u"のシフトを削除します。よろしいですか？"_s;
    if (!AskYesNo(this, question, u"Question"_s))
        return std::nullopt;
    if (!DeleteRowAt(row)) {
        // The row is still there; say so rather than leave the user guessing.
        Inform(this, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s, u"Information"_s);
        return std::nullopt;
    }
    return row;
}

void ShiftScreenBase::AssignListedStaff(QListWidget* list, const QString& name,
                                        const std::function<void(const QString&)>& assign)
{
    if (!CanEdit() || CurrentRow() < 0)
        return;
    if (!AskYesNo(this, u"氏名を変更します。よろしいですか？"_s, u"Question"_s))
        return;
    assign(name);
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty())
        delete list->takeItem(list->row(items.first()));
}

bool ShiftScreenBase::AssignMatchedEmployee(const QList<StaffName>& staff, QComboBox* namePicker,
                                            const QString& text)
{
    const int row = CurrentRow();
    if (!CanEdit() || row < 0)
        return false;
    TakeNameChoice(namePicker);
    const std::optional<StaffName> match = StaffForName(staff, text);
    const bool edited = EditCell(row, ShiftField::Name, match ? match->name : QString());
    nameChoice_.reset();
    if (edited) {
        const QSignalBlocker block(namePicker);
        namePicker->setEditText(match ? match->name : QString());
    }
    SetCurrentCell(row, ShiftField::Name);
    return true;
}

void ShiftScreenBase::TakeNameChoice(QComboBox* namePicker)
{
    nameChoice_.reset();
    if (const auto* box = qobject_cast<const EmployeeNameBox*>(namePicker)) {
        if (const std::optional<NameBoxEmployee> chosen = box->Chosen())
            nameChoice_ = StaffName{chosen->id, chosen->name};
    }
}

std::optional<StaffName> ShiftScreenBase::StaffForName(const QList<StaffName>& staff, const QString& text) const
{
    if (nameChoice_ && !text.isEmpty() && nameChoice_->name == text) {
        for (const StaffName& s : staff)
            if (s.employeeId == nameChoice_->employeeId)
                return s;
    }
    return MatchStaff(staff, text);
}

void ShiftScreenBase::SyncTimeSpinner()
{
    if (!spinner_)
        return;
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid() || !IsTimeField(model_->FieldAt(cur.column())))
        return;
    // An empty or unreadable cell leaves the spinner where it is; the mark
    // is cleared on every way out, so the spinner never goes dead.
    const SpinnerScale scale = SpinnerScaleOf(profile_, settings_.baseHour, ScrollValue());
    const std::optional<int> value = SpinnerValueOf(scale, model_->data(cur, Qt::DisplayRole).toString());
    if (!value)
        return;
    spinnerSyncing_ = true;
    spinner_->setValue(*value);
    spinnerSyncing_ = false;
}

void ShiftScreenBase::OnSpinnerMoved(int value)
{
    if (spinnerSyncing_ || !CanEdit())
        return;
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid())
        return;
    const ShiftField field = model_->FieldAt(cur.column());
    if (!IsTimeField(field))
        return;
    const bool start = field == ShiftField::Start;
    const SpinnerScale scale = SpinnerScaleOf(profile_, settings_.baseHour, ScrollValue());
    if (start && value > StartSpinnerMaximum(scale)) {
        // A start further on would be the end of the day (24:00) or a time
        // of the next business day.
        spinnerSyncing_ = true;
        spinner_->setValue(StartSpinnerMaximum(scale));
        spinnerSyncing_ = false;
        value = spinner_->value();
    }
    const QString text = SpinnerTimeOf(scale, value, start);
    const int row = cur.row();
    const CellEditOutcome outcome =
        StoreShiftTimes(db_, model_->Row(row).id, start ? std::optional(text) : std::nullopt,
                        start ? std::nullopt : std::optional(text), std::nullopt, Hours(), rules_);
    ShowOutcome(outcome);
    if (!outcome.stored())
        return;
    RefreshRow(row);
    RowStored(row);
}

}  // namespace divez
