#include "calendars/weekday_shift_table.h"

#include "calendars/day_marks_delegate.h"
#include "calendars/weekday_table_print.h"
#include "chart/layout_profile.h"
#include "data/active_employees.h"
#include "data/stored_date.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/active_employee_lookups.h"
#include "ui/all_employees_pick.h"
#include "ui/cached_cell_delegate.h"
#include "ui/cell_text_layout.h"
#include "ui/employee_name_box.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "workplace/axis_choice.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace divez {

namespace {

const QString kAllEmployees = QStringLiteral("すべての従業員");
const QString kUnassignedText = QStringLiteral("未定のシフト");
constexpr int kTwipsPerPx = 15;

QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void FillTotalsTable(QTableWidget* table, const QStringList& headings, const QList<QStringList>& rows)
{
    table->clear();
    table->setColumnCount(static_cast<int>(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    table->setColumnWidth(0, 1500 / kTwipsPerPx);
    for (int c = 1; c < headings.size(); ++c)
        table->setColumnWidth(c, 1000 / kTwipsPerPx);
}

// The narrowest the employee box may be and still show `text` whole: the
// text at the box's font, the line edit's own margins and caret, and what
// the style puts around the edit field (frame, arrow).
int WidthShowingWhole(const QComboBox& box, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = true;
    option.frame = box.hasFrame();
    option.rect = QRect(0, 0, 1000, box.fontMetrics().height() + 8);
    const QRect field =
        box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    const int around = option.rect.width() - field.width();
    // A line edit keeps two pixels each side and a pixel for the caret.
    constexpr int kEditMargins = 2 * 2 + 2;
    return QFontMetrics(box.font()).horizontalAdvance(text) + kEditMargins + around;
}

QStringList SumsLine(const QString& label, const HourSums& s)
{
    return {label, PlainNumber(s.days), PlainNumber(s.worked), PlainNumber(s.overtime), PlainNumber(s.early),
            PlainNumber(s.night)};
}

QStringList TableLines(const QTableWidget* table)
{
    QStringList lines;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

}  // namespace

WeekdayShiftTable::WeekdayShiftTable(const ScreenContext& context, const WeekdayTableRequest& request,
                                     QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session ? context.session : &fallbackSession_),
      column_(qBound(0, request.column, 6))
{
    setObjectName(QStringLiteral("frmCalendarD2"));
    setWindowTitle(QStringLiteral("曜日別シフト勤務表"));
    BuildControls();
    const SettingsStore store;
    nicknameSetting_ = store.Read(keys::CalenNickName) == OnOff::On;
    {
        const QSignalBlocker block(midnight_);
        midnight_->setChecked(store.Read(keys::CalenD2Check5) == CheckBox::Ticked);
    }
    if (!AllowsMidnightDateDisplay(session_->AxisChoice)) {
        const QSignalBlocker block(midnight_);
        midnight_->setChecked(false);
        midnight_->hide();
    }
    // The opener's text as if typed and left: a whole name is that person,
    // also beside a longer name that holds it.
    employees_->PickName(request.employeeText.value_or(kAllEmployees));
    RunEmployeeFilter();
    // The design size, then the main window's state and, when that is
    // normal, its size: the weekday editor's layout follows the width the
    // table really has, the narrow ones from a narrow main window.
    resize(15480 / kTwipsPerPx, 10800 / kTwipsPerPx);
    TakeMainWindowGeometry(this, context_.session);
}

WeekdayShiftTable::~WeekdayShiftTable() = default;

void WeekdayShiftTable::BuildControls()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Picture2"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, FromBgr(0xE4CBCB));
    bar->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    auto* nameLabel = new QLabel(QStringLiteral("従業員氏名(&N)"), bar);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    employees_ = new EmployeeNameBox(bar);
    employees_->setObjectName(QStringLiteral("dbcName"));
    employees_->SetEveryoneText(kAllEmployees);
    LookUpActiveEmployeesIn(employees_, context_.db, {kUnassignedText});
    // Never narrower than "すべての従業員" needs: a box squeezed below its
    // text shows only the part next to the caret.
    employees_->setMinimumWidth(std::max(1500 / kTwipsPerPx, WidthShowingWhole(*employees_, kAllEmployees)));
    nameLabel->setBuddy(employees_);
    connect(employees_, &EmployeeNameBox::nameChanged, this, [this] { RunEmployeeFilter(); });
    connect(employees_, &EmployeeNameBox::left, this, [this] {
        if (employees_->ChosenId() != chosen_)
            RunEmployeeFilter();
    });
    AllEmployeesPick::Install(employees_);
    unassigned_ = new QCheckBox(QStringLiteral("未定のシフト(&Z)"), bar);
    unassigned_->setObjectName(QStringLiteral("Check1"));
    connect(unassigned_, &QCheckBox::clicked, this, &WeekdayShiftTable::SetUnassignedOnly);
    editButton_ = new QPushButton(QStringLiteral("曜日別シフトの登録(&E)"), bar);
    editButton_->setObjectName(QStringLiteral("Command7"));
    editButton_->setToolTip(QStringLiteral("曜日別基本シフトの登録"));
    connect(editButton_, &QPushButton::clicked, this, &WeekdayShiftTable::OpenWeekdayShiftEditor);
    cardButton_ = new QPushButton(QStringLiteral("従業員情報(&M)"), bar);
    cardButton_->setObjectName(QStringLiteral("Command2"));
    cardButton_->setEnabled(false);
    connect(cardButton_, &QPushButton::clicked, this, &WeekdayShiftTable::OpenEmployeeCard);
    printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), bar);
    printButton_->setObjectName(QStringLiteral("Command3"));
    connect(printButton_, &QPushButton::clicked, this, &WeekdayShiftTable::PrintTable);
    showOff_ = new QCheckBox(QStringLiteral("休日予定者を表示(&H)"), bar);
    showOff_->setObjectName(QStringLiteral("Check2"));
    connect(showOff_, &QCheckBox::clicked, this, &WeekdayShiftTable::SetShowOff);
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel, employees_, unassigned_, editButton_, cardButton_,
                                                      printButton_, showOff_})
        barLayout->addWidget(w);
    barLayout->addStretch();
    // Close together, with a name box that may give up some of its width:
    // the whole bar fits a table of the main window's default 800 px, from
    // which the narrow weekday editor opens.
    barLayout->setSpacing(4);
    barLayout->setContentsMargins(6, 4, 6, 4);
    // The print button needs no more than its short caption: the style's
    // least button width would take the room the name box needs for
    // "すべての従業員". Its frame and padding are those the long caption of
    // the button beside it has.
    const auto captionWidth = [](const QPushButton* b) {
        return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
    };
    const int buttonAround = editButton_->sizeHint().width() - captionWidth(editButton_);
    printButton_->setMinimumWidth(std::min(printButton_->sizeHint().width(), captionWidth(printButton_) + buttonAround));

    auto* captionRow = new QHBoxLayout;
    dutyCaption_ = new ClickLabel(QStringLiteral("勤務担当"), this);
    dutyCaption_->setObjectName(QStringLiteral("lblTantou"));
    QPalette dutyPalette = dutyCaption_->palette();
    dutyPalette.setColor(QPalette::WindowText, FromBgr(0x800000));
    dutyPalette.setColor(QPalette::Window, FromBgr(0xFAF3F3));
    dutyCaption_->setAutoFillBackground(true);
    dutyCaption_->setPalette(dutyPalette);
    connect(dutyCaption_, &ClickLabel::clicked, this, &WeekdayShiftTable::ChooseDuty);
    midnight_ = new QCheckBox(QStringLiteral("出勤日を基準時刻（既定値午前０時）で表示する(&Q)"), this);
    midnight_->setObjectName(QStringLiteral("Check5"));
    connect(midnight_, &QCheckBox::clicked, this, &WeekdayShiftTable::SetMidnightNextDay);
    captionRow->addWidget(dutyCaption_);
    captionRow->addStretch();
    captionRow->addWidget(midnight_);

    warning_ = new QFrame(this);
    warning_->setObjectName(QStringLiteral("Frame1"));
    warning_->setAutoFillBackground(true);
    QPalette warnPalette = warning_->palette();
    warnPalette.setColor(QPalette::Window, FromBgr(0xE8E8FF));
    warning_->setPalette(warnPalette);
    auto* warnLayout = new QGridLayout(warning_);
    auto* warnLabel = new QLabel(QStringLiteral("台帳から退社もしくは削除された従業員が登録されています。"), warning_);
    warnLabel->setObjectName(QStringLiteral("Label1"));
    warnLabel->setWordWrap(true);
    warningText_ = new QPlainTextEdit(warning_);
    warningText_->setObjectName(QStringLiteral("Text2"));
    warningText_->setReadOnly(true);
    auto* hide = new QPushButton(QStringLiteral("×"), warning_);
    hide->setObjectName(QStringLiteral("Command1"));
    hide->setFixedWidth(375 / kTwipsPerPx + 8);
    connect(hide, &QPushButton::clicked, warning_, &QWidget::hide);
    warnLayout->addWidget(warnLabel, 0, 0);
    warnLayout->addWidget(hide, 0, 1, Qt::AlignTop);
    warnLayout->addWidget(warningText_, 1, 0, 1, 2);
    // The warning lies in front of the table at its own place, so that the
    // table and the totals keep their room while it is shown.
    warning_->setGeometry(5880 / kTwipsPerPx, 1920 / kTwipsPerPx, 3975 / kTwipsPerPx, 2055 / kTwipsPerPx);
    warning_->hide();

    table_ = new QTableWidget(1, 7, this);
    table_->setObjectName(QStringLiteral("MSFlexGrid1"));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // A busy weekday's cell holds a line per template: drawn as the month
    // calendar draws its days, in the one family that holds every line's
    // digits and names alike, and with a line cut short shown whole in a tip.
    table_->setFont(ShiftCellFont());
    table_->setItemDelegate(new DayMarksDelegate<CachedCellDelegate>(table_));
    connect(table_, &QTableWidget::cellClicked, this, [this](int, int column) {
        SetCurrentColumn(column);
        OpenWeekdayShiftEditor();
    });

    // The totals lie in front of the table's lower half (PlaceTotals), over
    // the tail of long weekdays, so that the table keeps the window's height.
    totals_ = new QFrame(this);
    totals_->setObjectName(QStringLiteral("Frame2"));
    totals_->setAutoFillBackground(true);
    auto* totalsLayout = new QHBoxLayout(totals_);
    perEmployee_ = new QTableWidget(totals_);
    perEmployee_->setObjectName(QStringLiteral("MSFlexGrid2"));
    perWeekday_ = new QTableWidget(totals_);
    perWeekday_->setObjectName(QStringLiteral("MSFlexGrid3"));
    for (QTableWidget* t : {perEmployee_, perWeekday_}) {
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        totalsLayout->addWidget(t);
    }
    perWeekday_->setFixedWidth(6680 / kTwipsPerPx + 8);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    auto* captions = new QWidget(this);
    captions->setLayout(captionRow);
    captionRow->setContentsMargins(0, 0, 0, 0);
    captions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(captions);
    layout->addWidget(table_, 1);
    table_->installEventFilter(this);
    // The columns are shared out when the viewport itself has its new size:
    // the table's own resize event comes before its scroll area lays the
    // viewport out, so a share taken there is the previous width's.
    tableViewport_ = table_->viewport();
    tableViewport_->installEventFilter(this);
}

void WeekdayShiftTable::PlaceTotals()
{
    // In twips from the table: 120 to the right of its left edge and 200
    // narrower; its top 120 above the table's middle, its height half the
    // table's less 100.
    const QRect grid = table_->geometry();
    totals_->setGeometry(grid.left() + 120 / kTwipsPerPx, grid.top() + grid.height() / 2 - 120 / kTwipsPerPx,
                         qMax(grid.width() - 200 / kTwipsPerPx, 0), qMax(grid.height() / 2 - 100 / kTwipsPerPx, 0));
    totals_->raise();
    warning_->raise();
}

bool WeekdayShiftTable::eventFilter(QObject* watched, QEvent* event)
{
    // The totals follow the table wherever the layout puts it.
    if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceTotals();
    // The seven columns share whatever width the table's viewport has now.
    if (watched == tableViewport_ && event->type() == QEvent::Resize && table_->columnCount() == 7)
        SizeColumns();
    return QDialog::eventFilter(watched, event);
}

bool WeekdayShiftTable::UsesNicknames() const
{
    // A narrow screen has no room for full names.
    return ShownWidth(this) * kTwipsPerPx < 19000 || nicknameSetting_;
}

int WeekdayShiftTable::DutyId() const { return session_->Duty.DutyId; }

WeekdayCellOptions WeekdayShiftTable::Options() const
{
    WeekdayCellOptions o;
    o.unassignedOnly = unassigned_->isChecked();
    o.midnightNextDay = midnight_->isChecked();
    o.nicknames = UsesNicknames();
    o.showOff = showOff_->isChecked();
    o.chosenEmployee = chosen_;
    return o;
}

TemplateQuery WeekdayShiftTable::ShownQuery() const
{
    TemplateQuery q;
    q.dutyId = DutyId();
    if (unassigned_->isChecked())
        q.selection = TemplateSelection::Unassigned;
    else if (chosen_) {
        q.selection = TemplateSelection::Employee;
        q.employeeId = *chosen_;
    }
    return q;
}

void WeekdayShiftTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    Activate();
}

void WeekdayShiftTable::Activate()
{
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    if (employees_->currentText().isEmpty() || employees_->currentText() == QStringLiteral("従業員氏名"))
        employees_->setEditText(kAllEmployees);
    BuildWeekdayTable();
    FillTotals();
    ShowDutyCaption();
    CheckUnlistedEmployees();
}

void WeekdayShiftTable::BuildWeekdayTable()
{
    const WeekdayCellOptions options = Options();
    const auto rows = LoadTemplateLines(context_.db, ShownQuery());
    QList<TemplateLine> offRows;
    QList<OffCandidate> candidates;
    if (options.showOff) {
        TemplateQuery all;
        all.dutyId = DutyId();
        if (const auto loaded = LoadTemplateLines(context_.db, all)) {
            for (const TemplateLine& l : *loaded)
                if (!chosen_ || l.employeeId == *chosen_)
                    offRows << l;
        }
        if (const auto active = ReadActiveEmployees(context_.db)) {
            for (const ActiveEmployee& e : *active)
                candidates.append({e.id, e.name, e.nickname});
        }
    }
    if (!rows)
        Caution(this, QStringLiteral("曜日別シフトを読み込めませんでした。\n") + rows.error);
    cells_ = BuildWeekdayCells(rows ? *rows : QList<TemplateLine>{}, options, offRows, candidates);

    const bool monday = session_->WeekStartsMonday;
    table_->clear();
    table_->setRowCount(1);
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << QStringLiteral("　") + WeekdayMark(WeekdayOfColumn(c, monday));
    table_->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < 7; ++c) {
        QString text = cells_[WeekdayOfColumn(c, monday) - 1];
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (c == column_)
            item->setForeground(FromBgr(0x8080FF));
        table_->setItem(0, c, item);
    }
    SizeColumns();
}

void WeekdayShiftTable::SizeColumns()
{
    const int gridWidth = table_->viewport()->width();
    for (int c = 0; c < 7; ++c)
        table_->setColumnWidth(c, width() * kTwipsPerPx > 15400 ? gridWidth / 7 : 1990 / kTwipsPerPx);
    table_->setRowHeight(0, qMax(table_->viewport()->height(), 0));
}

void WeekdayShiftTable::FillTotals()
{
    const int duty = DutyId();
    // The weekday totals are only shown: the employee totals staged next
    // replace whatever was staged before them, so staging the weekdays too
    // would only cost a write on every activation.
    const auto weekdays = SumWeekdayTotals(context_.db, duty);
    const auto employees = StageEmployeeTotals(context_.db, WeekdayKeyDate(1), WeekdayKeyDate(7), duty, true);
    if (!weekdays || !employees) {
        Caution(this, QStringLiteral("勤務時間を集計できませんでした。\n") + (weekdays ? employees.error : weekdays.error));
        return;
    }
    weekdayTotals_ = *weekdays;
    employeeTotals_ = *employees;
    QList<QStringList> weekdayLines;
    for (int c = 0; c < 7; ++c) {
        const int weekday = WeekdayOfColumn(c, session_->WeekStartsMonday);
        weekdayLines << SumsLine(WeekdayMark(weekday), weekdayTotals_.at(weekday - 1).sums);
    }
    FillTotalsTable(perWeekday_,
                    {QStringLiteral("曜日"), QStringLiteral("シフト数"), QStringLiteral("勤務時間"),
                     QStringLiteral("残業時間"), QStringLiteral("早朝時間"), QStringLiteral("深夜時間")},
                    weekdayLines);
    QList<QStringList> employeeLines;
    for (const EmployeeHourTotals& t : employeeTotals_)
        employeeLines << SumsLine(t.name, t.sums);
    FillTotalsTable(perEmployee_,
                    {QStringLiteral("氏名"), QStringLiteral("勤務日数"), QStringLiteral("勤務時間"),
                     QStringLiteral("残業時間"), QStringLiteral("早朝時間"), QStringLiteral("深夜時間")},
                    employeeLines);
}

void WeekdayShiftTable::CheckUnlistedEmployees()
{
    warningText_->clear();
    warning_->hide();
    const auto rows = FindUnlistedTemplateRows(context_.db, DutyId());
    if (!rows || rows->isEmpty())
        return;
    QString text;
    for (const UnlistedTemplateRow& r : *rows)
        text += QStringLiteral(" (") + WeekdayMark(r.weekday) + QStringLiteral(")　") + r.name
                + QStringLiteral("　　\n");
    warningText_->setPlainText(text);
    warning_->show();
    warning_->raise();
}

void WeekdayShiftTable::ShowDutyCaption()
{
    if (!session_->PerDutyMode) {
        dutyCaption_->hide();
        return;
    }
    dutyCaption_->setText(DutyCaptionText(session_->Duty));
    dutyCaption_->show();
}

void WeekdayShiftTable::RunEmployeeFilter()
{
    // The box has looked the text up and tells who is chosen; a text that
    // fits nobody leaves the table as it is.
    if (!employees_->LookupError().isEmpty() || employees_->Matches().isEmpty())
        return;
    chosen_ = employees_->ChosenId();
    if (chosen_)
        unassigned_->setChecked(false);
    cardButton_->setEnabled(chosen_.has_value());
    if (activated_)
        BuildWeekdayTable();
}

void WeekdayShiftTable::SetEmployeeText(const QString& text)
{
    employees_->PickName(text);
    RunEmployeeFilter();
}

void WeekdayShiftTable::SetUnassignedOnly(bool on)
{
    unassigned_->setChecked(on);
    employees_->setEditText(on ? QString() : kAllEmployees);
    if (on)
        chosen_.reset();
    BuildWeekdayTable();
}

void WeekdayShiftTable::SetShowOff(bool on)
{
    showOff_->setChecked(on);
    unassigned_->setEnabled(!on);
    BuildWeekdayTable();
}

void WeekdayShiftTable::SetMidnightNextDay(bool on)
{
    midnight_->setChecked(on);
    BuildWeekdayTable();
}

void WeekdayShiftTable::SetCurrentColumn(int column)
{
    column_ = qBound(0, column, 6);
    for (int c = 0; c < 7; ++c)
        if (QTableWidgetItem* item = table_->item(0, c))
            item->setForeground(c == column_ ? FromBgr(0x8080FF) : palette().color(QPalette::Text));
}

int WeekdayShiftTable::KeyWeekday() const { return WeekdayOfColumn(column_, session_->WeekStartsMonday); }

QString WeekdayShiftTable::EditorForm() const
{
    return ChooseLayoutVariant(ScreenFamily::WeekdayTemplate, IsWideAxisChoice(session_->AxisChoice),
                               width() * kTwipsPerPx);
}

void WeekdayShiftTable::OpenWeekdayShiftEditor()
{
    if (!context_.opener)
        return;
    ScreenRequest request(WeekdayTemplateRequest{KeyWeekday()});
    // The editor gets this screen's rights, never more.
    request.WithRights(context_.rights);
    context_.opener->Open(EditorForm(), request, this);
    Activate();
}

void WeekdayShiftTable::OpenEmployeeCard()
{
    if (!chosen_ || !context_.opener)
        return;
    skipNextActivation_ = true;
    context_.opener->Open(QStringLiteral("frmTekiyoSub"),
                          ScreenRequest(EmployeeCardRequest{*chosen_}).WithRights(context_.rights), this);
    Activate();
}

void WeekdayShiftTable::ChooseDuty()
{
    if (!session_->PerDutyMode || !context_.opener || !context_.duties || context_.duties->size() <= 1)
        return;
    context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_->Duty.DutyId}, this);
    Activate();
}

void WeekdayShiftTable::PrintTable()
{
    TemplateQuery query = ShownQuery();
    const auto rows = LoadTemplateLines(context_.db, query);
    if (!rows) {
        Caution(this, QStringLiteral("曜日別シフトを読み込めませんでした。\n") + rows.error);
        return;
    }
    if (rows->isEmpty()) {
        Inform(this, QStringLiteral("曜日別シフトは登録されていません。"), QStringLiteral("Information"));
        return;
    }
    WeekdayPrintData data;
    data.lines = WeekdayPrintLines(*rows, unassigned_->isChecked(), midnight_->isChecked());
    if (const int weekday = OverfullPrintWeekday(data)) {
        Inform(this, QStringLiteral("%1曜日のシフトが%2件あり、１ページに印刷できる%3件を超えています。\n"
                                    "曜日別シフトの登録で、その曜日のシフトを%3件以内にしてから印刷してください。")
                         .arg(WeekdayMark(weekday))
                         .arg(data.lines[weekday - 1].size())
                         .arg(kWeekdayPrintLineLimit),
               QStringLiteral("Information"));
        return;
    }
    if (!context_.printer || !context_.printers)
        return;
    session_->PrintConfirmed = false;
    PrintDialog dialog(*session_, *context_.printer, *context_.printers, this);
    dialog.exec();
    if (!session_->PrintConfirmed)
        return;
    const QString title = QStringLiteral("　曜日別シフト勤務予定表");
    data.title = session_->PerDutyMode ? dutyCaption_->text() + title : title;
    data.dateLine = PrintDateLine();
    data.fontName = session_->PrintFontName;
    data.weekStartsMonday = session_->WeekStartsMonday;
    data.totals = employeeTotals_;
    if (!RunPrintJob(this, *context_.printer, *context_.printers, QStringLiteral("曜日別シフト勤務予定表"),
                     [&data](PrintCanvas& canvas) { DrawWeekdayTable(canvas, data); }))
        return;
    Activate();
}


QStringList WeekdayShiftTable::WeekdayTotalsLines() const { return TableLines(perWeekday_); }
QStringList WeekdayShiftTable::EmployeeTotalsLines() const { return TableLines(perEmployee_); }
QString WeekdayShiftTable::UnlistedText() const { return warningText_->toPlainText(); }
bool WeekdayShiftTable::UnlistedShown() const { return !warning_->isHidden(); }

void WeekdayShiftTable::done(int result)
{
    // Written only when the box is not stored as it stands: closing an
    // unchanged table writes nothing.
    SettingsStore store;
    const CheckBox midnight = midnight_->isChecked() ? CheckBox::Ticked : CheckBox::Clear;
    if (!store.Contains(keys::CalenD2Check5.key) || store.TryRead(keys::CalenD2Check5) != midnight)
        store.Write(keys::CalenD2Check5, midnight);
    QDialog::done(result);
}

}  // namespace divez
