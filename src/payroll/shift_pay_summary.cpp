#include "payroll/shift_pay_summary.h"

#include "core/payroll/exact_money.h"
#include "core/payroll/payment_schedule_print.h"
#include "payroll/pay_export.h"
#include "payroll/slip_widgets.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/period_pickers.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace divez {

namespace {

constexpr int kTwipsPerPx = 15;
const QDate kEarliestDate(2001, 1, 1);
// A rebuild's figures are stored this long after the grids have painted
// them, and by the second time however the grids are painted.
constexpr int kStoreAfterPaintMs = 10;
constexpr int kStoreAtLatestMs = 100;
const QString kNoShiftsMessage = QStringLiteral("該当する期間のシフトが見つかりません。");

int Px(int twips) { return twips / kTwipsPerPx; }
QRect PxRect(const QRect& twips)
{
    return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height()));
}

// Restores the pointer however the rebuild ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QStandardItem* NewCell(const QVariant& value, Qt::Alignment alignment)
{
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setTextAlignment(alignment);
    item->setEditable(false);
    return item;
}

// A read-only cell. A rebuild fills some ten thousand of them: each is
// copied from a cell of its alignment that already holds a value, its
// alignment and its flags, so it takes its roles in one piece instead of
// growing them one by one.
QStandardItem* Cell(const QVariant& value, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    static const std::unique_ptr<QStandardItem> left(NewCell(0, Qt::AlignLeft | Qt::AlignVCenter));
    static const std::unique_ptr<QStandardItem> right(NewCell(0, Qt::AlignRight | Qt::AlignVCenter));
    const QStandardItem* like = alignment == (Qt::AlignLeft | Qt::AlignVCenter)    ? left.get()
                                : alignment == (Qt::AlignRight | Qt::AlignVCenter) ? right.get()
                                                                                   : nullptr;
    if (!like)
        return NewCell(value, alignment);
    QStandardItem* item = like->clone();
    item->setData(value, Qt::DisplayRole);
    return item;
}

// A designed column width, widened to its heading where the font needs more.
void SetColumnWidth(QTableView* grid, int column, int twips)
{
    grid->setColumnWidth(column, std::max(Px(twips), grid->horizontalHeader()->sectionSizeHint(column)));
}

QVariant Optional(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// The values of a row in the stored column order (PaymentScheduleColumns).
QVariantList StoredValues(const PaymentScheduleRow& row)
{
    const PayHistoryRow p = row.pay.value_or(PayHistoryRow{});
    QVariantList v;
    v << row.id << (row.employeeId ? QVariant(*row.employeeId) : QVariant())
      << (row.name ? QVariant(*row.name) : QVariant()) << row.from
      << (row.to ? QVariant(*row.to) : QVariant()) << Optional(row.hours.days) << Optional(row.hours.worked)
      << Optional(row.hours.overtime) << Optional(row.hours.early) << Optional(row.hours.night) << p.basePay
      << p.overtimePay << p.earlyPay << p.nightPay << p.specialAllowance << p.commuting << p.pension
      << p.socialInsurance << p.residentTax << p.incomeTax << p.staffPurchases
      << (row.dutyName ? QVariant(*row.dutyName) : QVariant()) << (row.dutyId ? QVariant(*row.dutyId) : QVariant())
      << p.net << p.hourlyRate << p.overtimeRate << p.earlyRate << p.nightRate;
    return v;
}

const QStringList& TotalsHeadings()
{
    static const QStringList headings = {
        QStringLiteral("勤務担当"),       QStringLiteral("勤務時間合計"), QStringLiteral("（残業時間合計）"),
        QStringLiteral("（早朝時間合計）"), QStringLiteral("（深夜時間合計）"), QStringLiteral("時間給合計"),
        QStringLiteral("特別手当合計"),   QStringLiteral("通勤手当合計"), QStringLiteral("支給額合計"),
    };
    return headings;
}

// The eight sums of the totals grids over some rows.
QList<QVariant> Sums(const QList<PaymentScheduleRow>& rows)
{
    double worked = 0, overtime = 0, early = 0, night = 0;
    qint64 hourly = 0, special = 0, commuting = 0, net = 0;
    for (const PaymentScheduleRow& r : rows) {
        worked += r.hours.worked.value_or(0);
        overtime += r.hours.overtime.value_or(0);
        early += r.hours.early.value_or(0);
        night += r.hours.night.value_or(0);
        const PayHistoryRow p = r.pay.value_or(PayHistoryRow{});
        hourly += p.basePay + p.overtimePay + p.earlyPay + p.nightPay;
        special += p.specialAllowance;
        commuting += p.commuting;
        net += p.net;
    }
    return {worked, overtime, early, night, hourly, special, commuting, net};
}

// A grid's column heading that remembers the sizes its texts need. The
// summary's headings are the same few dozen texts at every opening and every
// rebuild, and the header asks for their sizes over and over (for its own
// height, for the designed widths widened to their heading), each time
// laying the text out anew. A size depends only on the text, the font, the
// style and the orientation; any heading with a size, font or picture of its
// own, or a sort mark, is measured as before.
class RememberingHeader final : public QHeaderView {
public:
    RememberingHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QAbstractItemModel* m = model();
        // Only under the application's own style with no style sheet: a
        // sheet can change a heading's padding without changing its style.
        if (!m || style() != QApplication::style() || !qApp->styleSheet().isEmpty() || isSortIndicatorShown() ||
            m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished();
        const QVariant text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole);
        if (text.isValid() && text.typeId() != QMetaType::QString)
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const Key key{text.toString(), font().key(), style(), orientation(), layoutDirection(),
                      devicePixelRatio()};
        if (const auto found = Sizes().constFind(key); found != Sizes().cend())
            return *found;
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        Sizes().insert(key, size);
        return size;
    }

private:
    struct Key {
        QString text;
        QString font;
        const QStyle* style;
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
        qreal ratio;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.text, k.font, k.style, int(k.orientation), int(k.direction), k.ratio);
    }
    // GUI thread only, as the widgets are. The sizes are forgotten when the
    // application's style is replaced (a style once gone could hand its
    // address to the next).
    static QHash<Key, QSize>& Sizes()
    {
        static QHash<Key, QSize> sizes;
        static QPointer<QStyle> seen;
        if (!seen || seen != QApplication::style()) {
            sizes.clear();
            seen = QApplication::style();
        }
        return sizes;
    }
};

}  // namespace

// The detail rows as the grids read them: a cell's value is taken from its
// row when the grid asks for it, so a rebuild hands over the rows at once
// instead of making a cell for each of some ten thousand values, of which
// the grids show a few hundred. Values, alignments and headings are those
// the grids showed from cells made one by one: the stored columns in their
// order and, over all duties, the duty's ID and name after them.
class ShiftPaySummary::DetailRows final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Show(const QStringList& headings, const QList<PaymentScheduleRow>& rows, bool allDuties)
    {
        beginResetModel();
        headings_ = headings;
        rows_ = rows;
        allDuties_ = allDuties;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(headings_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size() || index.column() >= headings_.size())
            return {};
        const int c = index.column();
        const int stored = int(PaymentScheduleColumns().size());
        if (role == Qt::TextAlignmentRole) {
            // Names, dates and the duty's name to the left, numbers to the right.
            const bool text = c == 2 || c == 3 || c == 4 || c == 21 || c == stored + 1;
            return QVariant::fromValue(text ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const PaymentScheduleRow& row = rows_.at(index.row());
        if (c < stored)
            return StoredValues(row).at(c);
        if (!allDuties_)
            return {};
        return c == stored ? QVariant(row.dutyId.value_or(0)) : QVariant(row.dutyName.value_or(QString()));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return section >= 0 && section < headings_.size() ? QVariant(headings_.at(section)) : QVariant();
    }

private:
    QStringList headings_;
    QList<PaymentScheduleRow> rows_;
    bool allDuties_ = false;
};

ShiftPaySummaryLayout ShiftPaySummaryLayoutFor(int w, int h)
{
    auto extent = [](int value, int designed) { return value < 0 ? designed : value; };
    // The grids keep a band at the foot for the close button.
    const int gridHeight = extent(h - 3960 - 600, 4935);
    ShiftPaySummaryLayout l;
    l.strip = QRect(0, 0, w, 615);
    l.grandTotal = QRect(360, 1200, extent(w - 895, 10740), 855);
    l.dutyTotals = QRect(360, 2040, extent(w - 895, 10740), 1095);
    l.names = QRect(360, 3360, 1815, gridHeight);
    l.details = QRect(2160, 3360, extent(w - 2710, 9495), gridHeight);
    l.close = QRect(w - 2400, h - 1320 + 600, 1455, 375);
    l.salariedOption = QRect(w - 3030, 840, 2655, 255);
    return l;
}

ShiftPaySummary::ShiftPaySummary(const ScreenContext& context, const QString& taxTableFolder, QWidget* parent)
    : QDialog(parent), context_(context), session_(context.session), taxTableFolder_(taxTableFolder)
{
    setObjectName(QStringLiteral("frmShiftF"));
    setWindowTitle(QStringLiteral("シフト勤務集計表"));
    BuildUi();

    if (session_) {
        const MainGeometry& g = session_->Geometry;
        if (g.State == WindowState::Maximised)
            setWindowState(Qt::WindowMaximized);
        else if (g.State == WindowState::Normal)
            resize(Px(g.Width), Px(g.Height));
        const QSignalBlocker blockFrom(fromEdit_), blockTo(toEdit_);
        fromEdit_->setDate(session_->Period.From.isValid() ? session_->Period.From : QDate::currentDate());
        toEdit_->setDate(session_->Period.To.isValid() ? session_->Period.To : QDate::currentDate());
    }
    fromEdit_->setMinimumDate(kEarliestDate);
    toEdit_->setMinimumDate(kEarliestDate);
    if (fromEdit_->date() > toEdit_->date())
        toEdit_->setDate(fromEdit_->date());

    tableLoad_ = LoadMonthlyTaxTable(taxTableFolder_, table_);

    SettingsStore store;
    skipSalaried_->setChecked(store.Read(keys::frmFCheck1) == CheckBox::Ticked);

    print_ = [this](QWidget& parent, const QString& name, const std::function<void(PrintCanvas&)>& draw) {
        if (!session_ || !context_.printer || !context_.printers) {
            Caution(&parent, QStringLiteral("印刷に使えるプリンタがありません。"));
            return false;
        }
        session_->PrintConfirmed = false;
        PrintDialog dialog(*session_, *context_.printer, *context_.printers, &parent);
        dialog.ProposePdfName(PdfFileProposal(name, fromEdit_->date(), toEdit_->date()));
        dialog.exec();
        if (!session_->PrintConfirmed)
            return false;
        return RunPrintJob(&parent, *context_.printer, *context_.printers, name, draw);
    };
    fileOpener_ = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

ShiftPaySummary::~ShiftPaySummary()
{
    // Closed without done() (its owner deleting it): the figures are kept all the same.
    StorePendingSchedule();
}

void ShiftPaySummary::BuildUi()
{
    resize(Px(15480), Px(11400));
    strip_ = new QFrame(this);
    strip_->setObjectName(QStringLiteral("Picture1"));
    strip_->setAutoFillBackground(true);
    strip_->setStyleSheet(QStringLiteral("QFrame#Picture1 { background: rgb(230, 230, 242); "
                                         "border-bottom: 1px solid rgb(128, 128, 128); }"));

    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), strip_);
    periodLabel->setObjectName(QStringLiteral("Label1"));
    periodLabel->setGeometry(PxRect({360, 200, 1185, 300}));
    fromEdit_ = new QDateEdit(strip_);
    fromEdit_->setObjectName(QStringLiteral("DTPicker1"));
    toEdit_ = new QDateEdit(strip_);
    toEdit_->setObjectName(QStringLiteral("DTPicker2"));
    for (QDateEdit* edit : {fromEdit_, toEdit_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setInputMethodHints(Qt::ImhPreferNumbers);
        edit->installEventFilter(this);
    }
    periodLabel->setBuddy(fromEdit_);
    fromEdit_->setGeometry(PxRect({1080, 120, 2535, 315}));
    toEdit_->setGeometry(PxRect({3960, 120, 2535, 315}));
    auto* tilde = new QLabel(QStringLiteral(" ～"), strip_);
    tilde->setObjectName(QStringLiteral("Label3"));
    tilde->setGeometry(PxRect({3600, 150, 360, 270}));
    tilde->setStyleSheet(QStringLiteral("background: rgb(255, 224, 192);"));
    dayCount_ = new QLabel(strip_);
    dayCount_->setObjectName(QStringLiteral("Label22"));
    dayCount_->setGeometry(PxRect({6720, 180, 975, 255}));
    refreshButton_ = new QPushButton(QStringLiteral("更新(&S)"), strip_);
    refreshButton_->setObjectName(QStringLiteral("Command3"));
    refreshButton_->setGeometry(PxRect({7800, 120, 1575, 375}));
    printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), strip_);
    printButton_->setObjectName(QStringLiteral("Command1"));
    printButton_->setGeometry(PxRect({9840, 120, 1575, 375}));
    excelButton_ = new QPushButton(QStringLiteral("Ｅｘｃｅｌ(&E)"), strip_);
    excelButton_->setObjectName(QStringLiteral("Command2"));
    excelButton_->setToolTip(QStringLiteral("エクセルファイルへ出力"));
    excelButton_->setGeometry(PxRect({11400, 120, 1455, 375}));
    // The command strip is placed in fixed twips: a main window narrower
    // than the strip must not cut its last button off.
    setMinimumWidth(Px(11400 + 1455 + 240));

    dutyCaption_ = new ClickLabel(QStringLiteral("勤務担当"), this);
    dutyCaption_->setObjectName(QStringLiteral("lblTantou"));
    dutyCaption_->setGeometry(PxRect({360, 840, 3255, 255}));
    dutyCaption_->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128); background: rgb(243, 243, 250);"));
    dutyCaption_->hide();
    skipSalaried_ = new QCheckBox(QStringLiteral("月給の従業員は集計しない(&C)"), this);
    skipSalaried_->setObjectName(QStringLiteral("Check1"));
    unknownDutyWarning_ = new QLabel(QStringLiteral("シフト表に勤務担当区分以外の担当IDがあります。"), this);
    unknownDutyWarning_->setObjectName(QStringLiteral("Label21"));
    unknownDutyWarning_->setGeometry(PxRect({4200, 900, 4095, 255}));
    unknownDutyWarning_->setStyleSheet(QStringLiteral("color: rgb(255, 128, 128);"));
    unknownDutyWarning_->hide();

    auto makeGrid = [this](const QString& name) {
        auto* grid = new QTableView(this);
        grid->setObjectName(name);
        // The heading as the grid makes its own, remembering its sizes.
        auto* heading = new RememberingHeader(Qt::Horizontal, grid);
        heading->setSectionsClickable(true);
        heading->setHighlightSections(true);
        grid->setHorizontalHeader(heading);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->setDefaultSectionSize(Px(345));
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setDefaultSectionSize(Px(1500));
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        return grid;
    };
    grandGrid_ = makeGrid(QStringLiteral("DataGrid2"));
    dutyGrid_ = makeGrid(QStringLiteral("DataGrid4"));
    nameGrid_ = makeGrid(QStringLiteral("DataGrid3"));
    detailGrid_ = makeGrid(QStringLiteral("DataGrid1"));
    nameGrid_->setStyleSheet(QStringLiteral("QTableView { background: rgb(255, 232, 232); }"));
    nameGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nameGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detailGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detailModel_ = new DetailRows(this);
    dutyModel_ = new QStandardItemModel(this);
    grandModel_ = new QStandardItemModel(this);
    detailGrid_->setModel(detailModel_);
    detailGrid_->viewport()->installEventFilter(this);
    nameGrid_->setModel(detailModel_);
    dutyGrid_->setModel(dutyModel_);
    grandGrid_->setModel(grandModel_);
    // The frozen name column follows the details' scrolling row for row.
    connect(detailGrid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* names = nameGrid_->verticalScrollBar();
        // Both grids show the same rows; the names' range may not be laid out yet.
        if (names->maximum() < value)
            names->setRange(0, detailGrid_->verticalScrollBar()->maximum());
        names->setValue(value);
    });

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("cmdClose"));

    connect(fromEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, true);
        UpdateDayCount();
    });
    connect(toEdit_, &QDateEdit::dateChanged, this, [this] {
        KeepPeriodInOrder(fromEdit_, toEdit_, false);
        UpdateDayCount();
    });
    connect(refreshButton_, &QPushButton::clicked, this, &ShiftPaySummary::RebuildSchedule);
    connect(printButton_, &QPushButton::clicked, this, &ShiftPaySummary::PrintSchedule);
    connect(excelButton_, &QPushButton::clicked, this, &ShiftPaySummary::ExportToExcel);
    connect(skipSalaried_, &QCheckBox::clicked, this, [this] {
        if (AllShiftsHourTotal() != 0)
            refreshButton_->setFocus();
    });
    connect(dutyCaption_, &ClickLabel::clicked, this, &ShiftPaySummary::ChooseDuty);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLayout();
}

void ShiftPaySummary::ApplyLayout()
{
    const ShiftPaySummaryLayout l = ShiftPaySummaryLayoutFor(width() * kTwipsPerPx, height() * kTwipsPerPx);
    strip_->setGeometry(PxRect(l.strip));
    grandGrid_->setGeometry(PxRect(l.grandTotal));
    dutyGrid_->setGeometry(PxRect(l.dutyTotals));
    nameGrid_->setGeometry(PxRect(l.names));
    detailGrid_->setGeometry(PxRect(l.details));
    closeButton_->setGeometry(PxRect(l.close));
    // The option keeps to the right edge; a font wider than designed moves it left, never clips it.
    QRect option = PxRect(l.salariedOption);
    const int needed = skipSalaried_->sizeHint().width();
    if (option.width() < needed)
        option.adjust(option.width() - needed - 8, 0, 0, 0);
    skipSalaried_->setGeometry(option);
    if (unlistedFrame_)
        unlistedFrame_->raise();
}

void ShiftPaySummary::BuildUnlistedNotice()
{
    unlistedFrame_ = new QFrame(this);
    unlistedFrame_->setObjectName(QStringLiteral("Frame2"));
    unlistedFrame_->setGeometry(PxRect({2520, 3765, 3960, 1455}));
    unlistedFrame_->setStyleSheet(QStringLiteral("QFrame#Frame2 { background: rgb(255, 232, 232); "
                                                 "border: 1px solid rgb(255, 128, 128); }"));
    auto* unlistedCaption = new QLabel(QStringLiteral("削除された従業員が登録されています。"), unlistedFrame_);
    unlistedCaption->setObjectName(QStringLiteral("Label15"));
    unlistedCaption->setGeometry(PxRect({240, 60, 3255, 300}));
    unlistedText_ = new QPlainTextEdit(unlistedFrame_);
    unlistedText_->setObjectName(QStringLiteral("Text38"));
    unlistedText_->setReadOnly(true);
    unlistedText_->setGeometry(PxRect({240, 360, 3495, 855}));
    unlistedText_->setStyleSheet(QStringLiteral("background: rgb(255, 192, 192);"));
    auto* hideUnlisted = new QPushButton(QStringLiteral("×"), unlistedFrame_);
    hideUnlisted->setObjectName(QStringLiteral("Command4"));
    hideUnlisted->setGeometry(PxRect({3600, 0, 375, 255}));
    hideUnlisted->setStyleSheet(QStringLiteral("background: rgb(255, 128, 128); font-weight: bold;"));

    connect(hideUnlisted, &QPushButton::clicked, unlistedFrame_, &QWidget::hide);
    // Reached by Tab where it stands on screen: after the grids, before Close.
    setTabOrder(detailGrid_, unlistedText_);
    setTabOrder(unlistedText_, hideUnlisted);
    setTabOrder(hideUnlisted, closeButton_);
    unlistedFrame_->raise();
}

void ShiftPaySummary::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyLayout();
}

void ShiftPaySummary::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    Activate();
}

bool ShiftPaySummary::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == detailGrid_->viewport() && storePending_) {
        // Once this paint is through, the figures are on the screen; the
        // store waits until the window's loop has finished the paint's turn
        // and rested.
        QTimer::singleShot(kStoreAfterPaintMs, this, [this] { StorePendingSchedule(); });
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == fromEdit_) {
                toEdit_->setFocus();
                return true;
            }
            if (watched == toEdit_) {
                refreshButton_->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShiftPaySummary::done(int result)
{
    StorePendingSchedule();
    if (session_)
        session_->Period = SharedPeriod{fromEdit_->date(), toEdit_->date()};
    // Written only when the box is not stored as it stands: closing an
    // unchanged summary writes nothing.
    SettingsStore store;
    const CheckBox skip = skipSalaried_->isChecked() ? CheckBox::Ticked : CheckBox::Clear;
    if (!store.Contains(keys::frmFCheck1.key) || store.TryRead(keys::frmFCheck1) != skip)
        store.Write(keys::frmFCheck1, skip);
    QDialog::done(result);
}

QAbstractItemModel* ShiftPaySummary::DetailModel() const { return detailModel_; }
QDate ShiftPaySummary::From() const { return fromEdit_->date(); }
QDate ShiftPaySummary::To() const { return toEdit_->date(); }
QString ShiftPaySummary::DayCountText() const { return dayCount_->text(); }
QString ShiftPaySummary::DutyCaption() const { return dutyCaption_->text(); }
bool ShiftPaySummary::DutyCaptionShown() const { return !dutyCaption_->isHidden(); }
QString ShiftPaySummary::UnlistedText() const { return unlistedText_ ? unlistedText_->toPlainText() : QString(); }
bool ShiftPaySummary::UnlistedShown() const { return unlistedFrame_ && !unlistedFrame_->isHidden(); }
bool ShiftPaySummary::UnknownDutyWarningShown() const { return !unknownDutyWarning_->isHidden(); }

void ShiftPaySummary::SetPeriod(const QDate& from, const QDate& to)
{
    fromEdit_->setDate(from);
    toEdit_->setDate(to);
}

void ShiftPaySummary::SetSkipSalaried(bool on) { skipSalaried_->setChecked(on); }

void ShiftPaySummary::UpdateDayCount()
{
    dayCount_->setText(QString::number(fromEdit_->date().daysTo(toEdit_->date()) + 1) + QStringLiteral(" 日間"));
}

int ShiftPaySummary::DutyId() const
{
    return session_ ? session_->Duty.DutyId : 0;
}

void ShiftPaySummary::ShowDutyCaption()
{
    if (session_ && session_->PerDutyMode) {
        dutyCaption_->setText(DutyCaptionText(session_->Duty));
        dutyCaption_->show();
    } else {
        dutyCaption_->hide();
    }
}

PayRunRules ShiftPaySummary::Rules() const
{
    // Planned pay has no pass option: the commuter pass is always paid.
    return SessionPayRunRules(session_, true);
}

void ShiftPaySummary::Activate()
{
    update();
    ShowDutyCaption();
    UpdateDayCount();
    if (!tableLoad_ && !tableWarned_) {
        tableWarned_ = true;
        Caution(this, tableLoad_.error + QStringLiteral("\n所得税は計算されず、0円として集計されます。"));
    }
    RebuildSchedule();
}

void ShiftPaySummary::RebuildSchedule()
{
    // What the last rebuild still has to store is stored first: this one
    // reads the file as that one leaves it.
    StorePendingSchedule();
    UpdateDayCount();
    Result<PayScheduleRun> built = Result<PayScheduleRun>::Fail(QString());
    PayScheduleRequest request;
    {
        WaitCursor wait;
        request.from = fromEdit_->date();
        request.to = toEdit_->date();
        request.skipSalaried = skipSalaried_->isChecked();
        request.rules = Rules();
        request.mayWrite = context_.rights.CanEdit();
        built = PricePaySchedule(context_.db, request, table_);
    }
    if (!built) {
        ShowFailure(built.error);
        return;
    }
    if (unlistedFrame_) {
        unlistedText_->clear();
        unlistedFrame_->hide();
    }
    run_ = std::move(*built);
    // The figures are shown first and stored as soon as the grids have
    // painted them: the store (the duties normalised, 給料支払予定 replaced,
    // the file synced to disk) changes nothing that is shown, and a disk
    // that is slow to sync no longer holds the window's first paint.
    storeFrom_ = request.from;
    storePending_ = request.mayWrite;
    if (storePending_)
        QTimer::singleShot(kStoreAtLatestMs, this, [this] { StorePendingSchedule(); });
    FillGrids();
    QString text;
    for (const UnlistedShift& shift : std::as_const(run_.unlisted))
        text += UnlistedShiftLine(shift) + QLatin1Char('\n');
    // The notice is made the first time there is something to tell: most
    // periods have no such shifts, and the screen opens without it.
    if (!text.isEmpty() && !unlistedFrame_)
        BuildUnlistedNotice();
    if (unlistedFrame_) {
        unlistedText_->setPlainText(text);
        unlistedFrame_->setVisible(!text.isEmpty());
    }
    // The two passes add the same hours in different orders: only a real
    // difference (hours of a duty that is not in 担当) shows the warning.
    unknownDutyWarning_->setVisible(std::abs(run_.schedule.undividedHours - run_.schedule.perDutyHours) > 1e-6);

    const QStringList notices = tableLoad_ ? run_.schedule.notices : QStringList();
    if (!notices.isEmpty() && notices != lastNotices_)
        Caution(this, notices.join(QLatin1Char('\n')));
    lastNotices_ = notices;
}

void ShiftPaySummary::ShowFailure(const QString& error)
{
    storePending_ = false;
    if (unlistedFrame_) {
        unlistedText_->clear();
        unlistedFrame_->hide();
    }
    run_ = PayScheduleRun{};
    FillGrids();
    unknownDutyWarning_->hide();
    Caution(this, QStringLiteral("シフト勤務集計表を作成できませんでした。\n") + error);
}

void ShiftPaySummary::StorePendingSchedule()
{
    if (!storePending_)
        return;
    storePending_ = false;
    DbResult stored = DbResult::Fail(QString());
    {
        WaitCursor wait;
        stored = StorePaySchedule(context_.db, storeFrom_, run_);
    }
    // A failed store leaves the file as it was; the figures it would have
    // kept are taken off the screen, as when the rebuild fails.
    if (!stored)
        ShowFailure(stored.error);
}

void ShiftPaySummary::FillGrids()
{
    const int duty = DutyId();
    shownDetails_.clear();
    for (const PaymentScheduleRow& row : std::as_const(run_.schedule.perDuty)) {
        if (duty == 0 || row.dutyId == duty)
            shownDetails_.append(row);
    }
    FillDetailGrid(shownDetails_, duty == 0);
    FillDutyTotals(shownDetails_);
    FillGrandTotal();
    for (QTableView* grid : {grandGrid_, dutyGrid_, nameGrid_, detailGrid_})
        grid->doItemsLayout();
}

void ShiftPaySummary::FillDetailGrid(const QList<PaymentScheduleRow>& rows, bool allDuties)
{
    QStringList headings = PaymentScheduleColumns();
    if (allDuties)
        headings << QStringLiteral("担当ID") << QStringLiteral("担当");
    detailModel_->Show(headings, rows, allDuties);
    const QStringList hiddenInDetails = {QStringLiteral("ID"),       QStringLiteral("氏名ID"), QStringLiteral("氏名"),
                                         QStringLiteral("期間1"),    QStringLiteral("期間2"),  QStringLiteral("従業員販売"),
                                         QStringLiteral("調整"),     QStringLiteral("調整額")};
    const QStringList hourColumns = {QStringLiteral("勤務日数"), QStringLiteral("勤務時間"), QStringLiteral("残業時間"),
                                     QStringLiteral("早朝時間"), QStringLiteral("深夜時間")};
    const QStringList shownInNames = {QStringLiteral("氏名"), QStringLiteral("支給額"), QStringLiteral("担当ID"),
                                      QStringLiteral("担当")};
    for (int c = 0; c < headings.size(); ++c) {
        const QString& name = headings.at(c);
        const bool extra = c >= PaymentScheduleColumns().size();  // the joined duty columns
        detailGrid_->setColumnHidden(c, !extra && hiddenInDetails.contains(name));
        if (!extra && hourColumns.contains(name))
            SetColumnWidth(detailGrid_, c, 1000);
        const bool inNames = extra || (shownInNames.contains(name) && name != QStringLiteral("担当ID"));
        nameGrid_->setColumnHidden(c, !inNames);
        if (name == QStringLiteral("支給額"))
            SetColumnWidth(nameGrid_, c, 1600);
    }
}

void ShiftPaySummary::FillDutyTotals(const QList<PaymentScheduleRow>& rows)
{
    dutyModel_->clear();
    dutyModel_->setHorizontalHeaderLabels(TotalsHeadings());
    QList<int> order;
    QHash<int, QList<PaymentScheduleRow>> byDuty;
    QHash<int, QString> names;
    for (const PaymentScheduleRow& row : rows) {
        const int id = row.dutyId.value_or(0);
        if (!byDuty.contains(id))
            order.append(id);
        byDuty[id].append(row);
        names.insert(id, row.dutyName.value_or(QString()));
    }
    std::sort(order.begin(), order.end());
    for (const int id : std::as_const(order)) {
        QList<QStandardItem*> items{Cell(names.value(id))};
        for (const QVariant& sum : Sums(byDuty.value(id)))
            items << Cell(sum, Qt::AlignRight | Qt::AlignVCenter);
        dutyModel_->appendRow(items);
    }
    SetColumnWidth(dutyGrid_, 0, 1850);
    for (int c = 1; c < TotalsHeadings().size(); ++c)
        SetColumnWidth(dutyGrid_, c, 1450);
}

void ShiftPaySummary::FillGrandTotal()
{
    grandModel_->clear();
    QStringList headings = TotalsHeadings();
    headings[0] = QStringLiteral("すべてのシフト");
    grandModel_->setHorizontalHeaderLabels(headings);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<QStandardItem*> items{Cell(QVariant(), right)};
    const QList<PaymentScheduleRow>& rows = run_.schedule.undivided;
    for (const QVariant& sum : Sums(rows))
        items << Cell(rows.isEmpty() ? QVariant() : sum, right);  // sums over no rows are empty
    grandModel_->appendRow(items);
    SetColumnWidth(grandGrid_, 0, 1850);
    for (int c = 1; c < headings.size(); ++c)
        SetColumnWidth(grandGrid_, c, 1450);
}

void ShiftPaySummary::ChooseDuty()
{
    if (!session_ || !session_->PerDutyMode || !context_.opener || !context_.duties || context_.duties->size() <= 1)
        return;
    context_.opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{session_->Duty.DutyId}, this);
    if (unlistedFrame_)
        unlistedFrame_->hide();
    // Back on the screen: the activation rebuilds with the duty now chosen.
    Activate();
}

void ShiftPaySummary::PrintSchedule()
{
    if (shownDetails_.isEmpty()) {
        Inform(this, kNoShiftsMessage);
        return;
    }
    PaymentSchedulePrintData data;
    // The rows belong to the last run, so the title names its period.
    data.title = PaymentScheduleTitle(session_ && session_->PerDutyMode, dutyCaption_->text(), run_.schedule.from,
                                      run_.schedule.to);
    data.fontName = session_ ? session_->PrintFontName : QStringLiteral("ＭＳ ゴシック");
    data.rows = shownDetails_;
    print_(*this, QStringLiteral("給料支払予定明細表"), [&data](PrintCanvas& canvas) { DrawPaymentSchedule(canvas, data); });
    Activate();
}

void ShiftPaySummary::ExportToExcel()
{
    if (shownDetails_.isEmpty() || run_.schedule.undivided.isEmpty()) {
        Inform(this, kNoShiftsMessage);
        return;
    }
    // The workbook holds what the screen shows: the rows of the last run,
    // named after its period, whatever the pickers say now.
    const QString databasePath = session_ ? session_->DatabasePath : QString();
    const QString folder = session_ && !session_->DatabaseFolder.isEmpty()
                               ? session_->DatabaseFolder
                               : QFileInfo(databasePath).absolutePath();
    const QString path =
        AskWorkbookPath(*this, QDir(folder).filePath(QFileInfo(databasePath).completeBaseName() +
                                                     QStringLiteral("(シフト勤務集計表)") +
                                                     run_.schedule.to.toString(QStringLiteral("yyyy_MM_dd")) +
                                                     QStringLiteral(".xlsx")));
    if (path.isEmpty())
        return;

    QList<QVariantList> rows;
    for (const PaymentScheduleRow& row : std::as_const(run_.schedule.undivided)) {
        const QVariantList stored = StoredValues(row);
        QVariantList out;
        for (const QString& column : HistoryExportColumns())
            out << stored.at(PaymentScheduleColumns().indexOf(column));
        rows << out;
    }
    Result<> written = Result<>::Fail(QString());
    {
        WaitCursor wait;
        written = WriteWorkbook(path, HistoryExportColumns(), rows);
    }
    if (!written) {
        Caution(this, QStringLiteral("Excelファイルに書き出せませんでした。\n") + written.error);
        return;
    }
    if (fileOpener_)
        fileOpener_(path);
}

}  // namespace divez
