#include "attendance/attendance_book.h"

#include "attendance/attendance_book_layout.h"
#include "attendance/form_widgets.h"
#include "attendance/attendance_rows_model.h"
#include "core/attendance/attendance_pages.h"
#include "core/attendance/attendance_print.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "core/printing/print_canvas.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/period_pickers.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace divez {
using namespace attendance_form;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& twips)
{
    auto* l = Make<QLabel>(parent, name);
    l->setText(text);
    l->setGeometry(PxRect(twips));
    return l;
}

QLineEdit* MakeTimeBox(QWidget* parent, const char* name, const QRect& twips)
{
    auto* box = Make<QLineEdit>(parent, name);
    box->setGeometry(PxRect(twips));
    box->setAlignment(Qt::AlignRight);
    box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    return box;
}

// Column widths of the two grids, in twips; 0 hides a column, -1 keeps the
// default width.
void SizeGrid(QTableView* grid, bool panel)
{
    grid->verticalHeader()->setDefaultSectionSize(Px(345.26));
    grid->verticalHeader()->setMinimumSectionSize(Px(300));
    const int widths[kAttendanceColumnCount] = {
        0, 1600, 0, 1700, 1000, 1000, 900, 900,
        panel ? 0 : 900, panel ? 0 : 900, panel ? 0 : 900, panel ? 0 : 820, panel ? 0 : -1, -1};
    for (int c = 0; c < kAttendanceColumnCount; ++c) {
        grid->setColumnHidden(c, widths[c] == 0);
        if (widths[c] > 0)
            grid->setColumnWidth(c, Px(widths[c]));
    }
}

// The length rule of one entry box: a longer text empties it, whether the
// screen puts it in (the working values of a correction) or keys type it,
// where the user sees the box empty as they type. A text an input method
// hands in is different: a composition ended by a click elsewhere lands
// while the user looks at the other box. It is refused instead, the box goes
// back to what it held before the composition (the selection it replaced
// included), and `refused` tells the user, so it never vanishes without a
// word.
class EntryLengthRule final : public QObject {
public:
    EntryLengthRule(QLineEdit* box, int limit, std::function<void(const QString& typed)> refused)
        : QObject(box), box_(box), limit_(limit), refused_(std::move(refused))
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { Check(text); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            committing_ = false;
        } else if (event->type() == QEvent::InputMethod) {
            // A composition shows its text beside the box's without changing
            // it; beginning over a selection removes the selection first,
            // which is no text of the user's yet.
            const auto* im = static_cast<QInputMethodEvent*>(event);
            composing_ = !im->preeditString().isEmpty();
            committing_ = !im->commitString().isEmpty();
        }
        return false;
    }

private:
    void Check(const QString& text)
    {
        const bool committed = std::exchange(committing_, false);
        if (text.size() <= limit_) {
            if (!composing_)
                accepted_ = text;
            return;
        }
        if (!committed) {
            box_->clear();
            return;
        }
        box_->setText(accepted_);
        if (refused_)
            refused_(text);
    }

    QLineEdit* box_;
    int limit_;
    std::function<void(const QString&)> refused_;
    QString accepted_;  // the box's last text within the limit, not mid-composition
    bool composing_ = false;
    bool committing_ = false;  // an input method's commit is being taken
};

QTableView* MakeGrid(QWidget* parent, const char* name, AttendanceRowsModel* model, bool panel)
{
    auto* grid = Make<QTableView>(parent, name);
    grid->setModel(model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    SizeGrid(grid, panel);
    return grid;
}

}  // namespace

QString AttendanceUnregisteredNameMessage()
{
    return u"従業員氏名が登録されていません。従業員情報を入力してください。"_s;
}
QString OverlongEntryMessage(const QString& caption, int limit, const QString& typed)
{
    return caption + u"に誤りがあります。"_s + QString::number(limit) + u"桁までの数字で入力してください。「"_s + typed +
           u"」は取り消しました。"_s;
}
QString NoAttendanceInPeriodMessage() { return u"この期間に該当する出勤簿はありません。"_s; }
QString AttendanceDeleteFailedMessage() { return u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s; }
QString AttendancePrintAllQuestion() { return u" 該当するすべての従業員の出勤簿を印刷します。よろしいですか？"_s; }

AttendanceBook::AttendanceBook(const QSqlDatabase& db, SessionState& session, EditRights rights,
                               ScreenOpener* opener, QWidget* parent)
    : QDialog(parent), session_(session), rights_(rights), opener_(opener), store_(db)
{
    setObjectName(u"frmInput"_s);
    setWindowTitle(u"出勤簿入力"_s);
    BuildControls();
    LoadFromSession();
    PlaceControls();
}

AttendanceBook::~AttendanceBook() = default;

void AttendanceBook::SetPrinter(CurrentPrinter* printer, PrinterCatalog* catalog)
{
    printer_ = printer;
    catalog_ = catalog;
}

void AttendanceBook::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(u"MenuBar"_s);
    printAction_ = menuBar_->addAction(u"　　印　刷(&P)　　"_s);
    printAction_->setObjectName(u"mnuPrint"_s);
    exportAction_ = menuBar_->addAction(u"　　エクスポート(&E)　　"_s);
    exportAction_->setObjectName(u"mnuExcel"_s);
    importAction_ = menuBar_->addAction(u"　　インポート(&R)　"_s);
    importAction_->setObjectName(u"mnuInport"_s);
    cardAction_ = menuBar_->addAction(u"　　従業員情報(&M)　　"_s);
    cardAction_->setObjectName(u"mnuSyain"_s);
    cardAction_->setEnabled(false);
    // The import writes attendance rows; without rights it stays closed.
    importAction_->setEnabled(rights_.CanEdit());
    layout->setMenuBar(menuBar_);
    body_ = new QWidget(this);
    body_->setObjectName(u"Body"_s);
    layout->addWidget(body_);
    body_->installEventFilter(this);

    // The upper band: the period, the two options and the bulk deletion.
    band_ = Make<QLabel>(body_, "Picture5");
    band_->setAutoFillBackground(true);
    band_->setFrameShape(QFrame::Box);
    QLabel* periodLabel = MakeLabel(body_, "Label1", u"期間(&T)"_s, QRect(240, 180, 750, 330));
    fromPicker_ = MakePicker(body_, "DTPicker2");
    periodLabel->setBuddy(fromPicker_);
    fromPicker_->setGeometry(PxRect(QRect(1000, 150, 1800, 360)));
    MakeLabel(body_, "Label2", u"～"_s, QRect(2880, 180, 300, 330));
    toPicker_ = MakePicker(body_, "DTPicker3");
    toPicker_->setGeometry(PxRect(QRect(3200, 150, 1800, 360)));
    perEmployee_ = Make<QCheckBox>(body_, "Check1");
    perEmployee_->setText(u"従業員別表示(&W)"_s);
    perEmployee_->setGeometry(PxRect(QRect(5150, 150, 2150, 360)));
    followBaseHour_ = Make<QCheckBox>(body_, "Check3");
    followBaseHour_->setText(u"日付は基準時刻に合わせる(&Q)"_s);
    followBaseHour_->setGeometry(PxRect(QRect(7350, 150, 3250, 360)));
    bulkDeleteLink_ = Make<ClickLabel>(body_, "Label15");
    bulkDeleteLink_->setText(u"出勤簿の削除"_s);
    bulkDeleteLink_->setStyleSheet(u"color: #0000c0; text-decoration: underline;"_s);
    bulkDeleteLink_->setCursor(Qt::PointingHandCursor);

    // The entry frame.
    entryFrame_ = Make<QGroupBox>(body_, "Frame3");
    entryFrame_->setTitle(u"出勤簿の入力"_s);
    QLabel* dateLabel = MakeLabel(entryFrame_, "Label3", u"日付(&D)"_s, QRect(120, 360, 800, 330));
    entryDate_ = MakePicker(entryFrame_, "DTPicker1");
    dateLabel->setBuddy(entryDate_);
    entryDate_->setGeometry(PxRect(QRect(960, 330, 1800, 360)));
    QLabel* nameLabel = MakeLabel(entryFrame_, "Label4", u"従業員氏名(&N)"_s, QRect(2960, 360, 1500, 330));
    nameBox_ = Make<EmployeeNameBox>(entryFrame_, "dbcName");
    nameLabel->setBuddy(nameBox_);
    nameBox_->setGeometry(PxRect(QRect(4500, 330, 2800, 360)));
    LookUpActiveEmployees(nameBox_, store_.Database());
    employeeIdBox_ = Make<QLineEdit>(entryFrame_, "Text16");
    employeeIdBox_->setVisible(false);
    employeeIdBox_->setReadOnly(true);

    MakeLabel(entryFrame_, "Label5", u"出勤時刻"_s, QRect(120, 840, 900, 330));
    startHour_ = MakeTimeBox(entryFrame_, "Text1", QRect(1000, 810, 500, 360));
    MakeLabel(entryFrame_, "Label6", u":"_s, QRect(1530, 840, 120, 330));
    startMinute_ = MakeTimeBox(entryFrame_, "Text13", QRect(1680, 810, 500, 360));
    MakeLabel(entryFrame_, "Label7", u"退勤時刻"_s, QRect(2400, 840, 900, 330));
    endHour_ = MakeTimeBox(entryFrame_, "Text3", QRect(3280, 810, 500, 360));
    MakeLabel(entryFrame_, "Label8", u":"_s, QRect(3810, 840, 120, 330));
    endMinute_ = MakeTimeBox(entryFrame_, "Text14", QRect(3960, 810, 500, 360));
    MakeLabel(entryFrame_, "Label9", u"休憩時間"_s, QRect(4680, 840, 900, 330));
    breakBox_ = MakeTimeBox(entryFrame_, "Text15", QRect(5560, 810, 600, 360));
    MakeLabel(entryFrame_, "Label10", u"分"_s, QRect(6200, 840, 300, 330));
    entryButton_ = MakeButton(entryFrame_, "cmdSubAdd", u"入　　力(&I)"_s);
    entryButton_->setGeometry(PxRect(QRect(6700, 780, 1500, 420)));

    // The list and its caption.
    listModel_ = new AttendanceRowsModel(this);
    list_ = MakeGrid(body_, "DataGrid1", listModel_, false);
    list_->installEventFilter(this);
    captionBand_ = Make<QLabel>(body_, "Picture1");
    ruleCaption_ = Make<QLabel>(captionBand_, "Label13");
    ruleCaption_->setGeometry(Px(120), Px(60), Px(12000), Px(300));

    // The panel of the rows still open.
    panel_ = Make<QGroupBox>(body_, "Frame1");
    panel_->setAutoFillBackground(true);
    MakeLabel(panel_, "Label16", u"退勤時間が入力されていません"_s, QRect(120, 120, 4000, 330));
    panelClose_ = MakeButton(panel_, "Command1", u"×"_s);
    panelDelete_ = MakeButton(panel_, "Command2", u"削除(&K)"_s);
    panelUpdate_ = MakeButton(panel_, "Command3", u"更新(&U)"_s);
    panelModel_ = new AttendanceRowsModel(this);
    panelGrid_ = MakeGrid(panel_, "DataGrid2", panelModel_, true);
    panelGrid_->installEventFilter(this);
    panel_->setVisible(false);

    deleteButton_ = MakeButton(body_, "cmdMasterCancel", u"削除(&K)"_s);
    closeButton_ = MakeButton(body_, "cmdClose", u"Close"_s);

    // The row calendar costs as much to make as the rest of the screen
    // (its arrows' icons are looked up in the icon theme): its frame stands
    // ready, the calendar itself is made when a date cell first asks.
    calendarFrame_ = Make<QWidget>(body_, "MonthView1");
    calendarFrame_->setVisible(false);
    calendarFrame_->resize(Px(3600), Px(2700));
    // Between two runs of days the window's loop waits a moment, so that
    // what it painted reaches the screen and keys are taken in between.
    countTimer_ = new QTimer(this);
    countTimer_->setInterval(1);
    connect(countTimer_, &QTimer::timeout, this, &AttendanceBook::CountMoreDays);

    // Rights: a book opened for viewing offers no command that writes.
    const bool canEdit = rights_.CanEdit();
    listModel_->SetEditable(canEdit);
    panelModel_->SetEditable(canEdit);
    deleteButton_->setEnabled(canEdit);
    panelDelete_->setEnabled(canEdit);
    entryButton_->setEnabled(canEdit);
    auto correction = [this](QTableView* grid) {
        return [this, grid](const AttendanceRow& row, AttendanceColumn column, const QString& typed) {
            return CorrectCell(row, column, typed, grid);
        };
    };
    listModel_->SetCorrectionHandler(correction(list_));
    listModel_->SetReadFailureHandler([this](const QString& error) {
        Inform(this, u"出勤簿の一部を読み取れませんでした。空の行が表示されています。期間を選び直して、もう一度読み込んでください。\n"_s +
                         ShownFailure(error, u"出勤簿のページ"_s));
    });
    panelModel_->SetCorrectionHandler(correction(panelGrid_));

    connect(printAction_, &QAction::triggered, this, &AttendanceBook::PrintAttendance);
    connect(exportAction_, &QAction::triggered, this, &AttendanceBook::OpenAttendanceExport);
    connect(importAction_, &QAction::triggered, this, &AttendanceBook::OpenAttendanceImport);
    connect(cardAction_, &QAction::triggered, this, &AttendanceBook::ShowEmployeeCard);
    connect(fromPicker_, &QDateEdit::dateChanged, this, [this] { KeepAttendancePeriod(true); });
    connect(toPicker_, &QDateEdit::dateChanged, this, [this] { KeepAttendancePeriod(false); });
    connect(perEmployee_, &QCheckBox::clicked, this, &AttendanceBook::RefreshAttendanceList);
    connect(bulkDeleteLink_, &ClickLabel::clicked, this, &AttendanceBook::OpenAttendanceBulkDelete);
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &AttendanceBook::FilterAttendanceEmployees);
    connect(nameBox_, &EmployeeNameBox::left, this, &AttendanceBook::NameBoxLeft);
    connect(entryButton_, &QPushButton::clicked, this, &AttendanceBook::AttendanceEntry);
    connect(deleteButton_, &QPushButton::clicked, this, &AttendanceBook::DeleteListRow);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(panelClose_, &QPushButton::clicked, this, &AttendanceBook::ClosePanel);
    connect(panelDelete_, &QPushButton::clicked, this, &AttendanceBook::DeletePanelRow);
    connect(panelUpdate_, &QPushButton::clicked, this, &AttendanceBook::UpdatePanel);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowDateCalendar(current); });
    // The calendar goes away as soon as the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (calendarFrame_->isVisible() && now && now->window() == this && now != calendarFrame_ &&
            !calendarFrame_->isAncestorOf(now))
            calendarFrame_->setVisible(false);
    });
    struct Limit {
        QLineEdit* box;
        int limit;
        QString caption;
    };
    const Limit limits[] = {{startHour_, 3, u"出勤時刻の時"_s},
                            {startMinute_, 2, u"出勤時刻の分"_s},
                            {endHour_, 2, u"退勤時刻の時"_s},
                            {endMinute_, 2, u"退勤時刻の分"_s},
                            {breakBox_, 3, u"休憩時間"_s}};
    for (const Limit& l : limits) {
        new EntryLengthRule(l.box, l.limit, [this, caption = l.caption, limit = l.limit](const QString& typed) {
            Inform(this, OverlongEntryMessage(caption, limit, typed));
        });
    }
    for (QDateEdit* picker : {entryDate_, fromPicker_, toPicker_})
        picker->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

QCalendarWidget* AttendanceBook::RowCalendar()
{
    if (!calendar_) {
        calendar_ = new QCalendarWidget(calendarFrame_);
        calendar_->setMinimumDate(EarliestDate());
        calendar_->setGeometry(calendarFrame_->rect());
        calendarFrame_->setFocusProxy(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, &AttendanceBook::PickRowDate);
        connect(calendar_, &QCalendarWidget::activated, this, &AttendanceBook::PickRowDate);
    }
    return calendar_;
}

void AttendanceBook::LoadFromSession()
{
    TakeSharedPeriod(session_.Period, fromPicker_, toPicker_, {entryDate_});
    SettingsStore settings;
    perEmployee_->setChecked(settings.Read(keys::frmInputCheck1) == CheckBox::Ticked);

    const MainGeometry& g = session_.Geometry;
    resize(Px(StoredWindowSize(g.Width, 12000)), Px(StoredWindowSize(g.Height, 8520)));
    if (g.State == WindowState::Maximised) {
        setWindowState(Qt::WindowMaximized);
    } else {
        move(Px(settings.Read(keys::MainLeft)), Px(settings.Read(keys::MainTop)));
    }

    entryDate_->setDate(QDate::currentDate());
    ruleCaption_->setText(
        AttendanceRoundingCaption(session_.GraceRounding, session_.CalculationUnit, session_.RoundingGraceMinutes));

    // A business day that starts at midnight has no day before to date by.
    const std::optional<int> axisBase = BaseHourOfChoice(session_.AxisChoice);
    if (axisBase && *axisBase == 0) {
        followBaseHour_->setVisible(false);
        followBaseHour_->setChecked(false);
    } else {
        followBaseHour_->setVisible(true);
        followBaseHour_->setChecked(settings.Read(keys::inputCheck3) == CheckBox::Ticked);
    }

    ShowAllEmployees();
}

HourOptions AttendanceBook::Options() const
{
    HourOptions o;
    o.unitMinutes = session_.CalculationUnitMinutes();
    o.graceRounding = session_.GraceRounding;
    o.roundingGraceMinutes = session_.RoundingGraceMinutes;
    o.baseHour = session_.BaseHour;
    return o;
}

void AttendanceBook::PlaceControls()
{
    // The window's outer size in twips, as the layout rules count it.
    const int w = body_->width() * kTwipsPerPixel + 120;
    const int h = (body_->height() + menuBar_->sizeHint().height()) * kTwipsPerPixel + 600;
    const AttendanceBookPlaces p = PlaceAttendanceBook(w, h);
    band_->setGeometry(0, 0, body_->width(), Px(660));
    bulkDeleteLink_->setGeometry(Px(std::max(10650, p.bandWidth - 1900)), Px(180), Px(1350), Px(330));
    entryFrame_->setGeometry(Px(120), Px(720), Px(p.entryFrameWidth), Px(1440));
    list_->setGeometry(PxRect(p.list));
    captionBand_->setGeometry(PxRect(p.ruleCaption));
    closeButton_->setGeometry(PxRect(p.closeButton));
    QRect del = p.deleteButton;
    // Wide enough, the button sits at the right end of the entry frame's
    // second row (the rule's top 1240 counts from the window's outer edge).
    if (!p.deleteBesideClose)
        del.moveTo(del.x() + 120, 720 + 780);
    deleteButton_->setGeometry(PxRect(del));
    deleteButton_->raise();
    closeButton_->raise();
    const QRect listPx = PxRect(p.list);
    panel_->setGeometry(listPx.x(), listPx.y() + listPx.height() / 2, listPx.width(), listPx.height() / 2);
    panelUpdate_->setGeometry(panel_->width() - Px(3600), Px(90), Px(1100), Px(375));
    panelDelete_->setGeometry(panel_->width() - Px(2400), Px(90), Px(1100), Px(375));
    panelClose_->setGeometry(panel_->width() - Px(1200), Px(90), Px(600), Px(375));
    panelGrid_->setGeometry(Px(60), Px(540), panel_->width() - Px(120), panel_->height() - Px(600));
}

bool AttendanceBook::PanelShown() const { return !panel_->isHidden(); }

std::optional<int> AttendanceBook::ChosenEmployeeId() const
{
    bool ok = false;
    const int id = employeeIdBox_->text().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// ---- Opening, activation and closing -------------------------------------------------

void AttendanceBook::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        Activate();
    }
}

void AttendanceBook::Activate() { RefreshAttendanceList(); }

void AttendanceBook::done(int result)
{
    // An open cell editor hands over what was typed first.
    perEmployee_->setFocus();
    if (!WritePendingCorrections()) {
        if (!AskCaution(this, u"保存できなかった修正があります。修正を破棄して閉じますか？"_s))
            return;
        pending_.clear();
    }
    SettingsStore settings;
    bool saved = settings.Write(keys::frmInputCheck1, perEmployee_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    if (!isMinimized()) {
        saved = settings.Write(keys::MainLeft, x() * kTwipsPerPixel) && saved;
        saved = settings.Write(keys::MainTop, y() * kTwipsPerPixel) && saved;
    }
    saved = settings.Write(keys::inputCheck3,
                           followBaseHour_->isChecked() ? CheckBox::Ticked : CheckBox::Clear) && saved;
    if (!saved)
        Inform(this, u"設定を保存できませんでした。出勤簿のデータには影響ありません。"_s);
    QDialog::done(result);
}

void AttendanceBook::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    // Escape closes the row calendar when it is open, and the screen
    // otherwise (with the closing steps of Close).
    if (event->key() == Qt::Key_Escape && calendarFrame_ && calendarFrame_->isVisible()) {
        calendarFrame_->setVisible(false);
        list_->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AttendanceBook::eventFilter(QObject* watched, QEvent* event)
{
    // The body reports its children while they are being built.
    if (!calendarFrame_)
        return QDialog::eventFilter(watched, event);
    if (watched == list_->viewport() && event->type() == QEvent::Paint && countAfterPaint_) {
        // The rest of a long period is counted once its last rows show.
        countAfterPaint_ = false;
        countTimer_->start();
    } else if (watched == body_ && event->type() == QEvent::Resize) {
        PlaceControls();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == entryDate_) {
            nameBox_->setFocus();
            return true;
        }
        if (enter && watched == fromPicker_) {
            toPicker_->setFocus();
            return true;
        }
        if (enter && watched == toPicker_) {
            entryDate_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Lists ---------------------------------------------------------------------------

void AttendanceBook::RefreshAttendanceList()
{
    // A correction still waiting for its write goes first, so that the new
    // list shows what is stored.
    if (!pending_.isEmpty() && !WritePendingCorrections())
        Inform(this, u"保存できなかった修正があります。もう一度保存するには、その行を修正し直してください。"_s);
    std::optional<int> employee;
    if (perEmployee_->isChecked() && !nameBox_->currentText().isEmpty())
        employee = ChosenEmployeeId();
    // A period of a year holds a hundred thousand rows: the grid reads the
    // pages it shows, not the whole period.
    auto pages = std::make_unique<AttendancePages>(store_, fromPicker_->date(), toPicker_->date(), employee);
    // The same read counts the list's rows and finds the open ones.
    QList<qint64> openKeys;
    const DbResult opened = pages->Open(&openKeys);
    calendarFrame_->setVisible(false);
    {
        const QSignalBlocker block(list_->selectionModel());
        if (opened) {
            listModel_->SetPages(std::move(pages));
        } else {
            listModel_->Clear();
            TellAttendanceUnread(this, opened.error, u"出勤簿の一覧"_s);
        }
        if (listModel_->rowCount() > 0)
            list_->setCurrentIndex(listModel_->index(listModel_->rowCount() - 1,
                                                     static_cast<int>(AttendanceColumn::Name)));
    }
    RefreshOpenRowPanel(opened ? &openKeys : nullptr);
    shownOpenKeys_ = openKeys.size();
    // The days before a long period's last ones are counted once the list
    // has been painted (or at once where nothing will paint it).
    countTimer_->stop();
    countAfterPaint_ = false;
    if (listModel_->Counting()) {
        if (list_->isVisible())
            countAfterPaint_ = true;
        else
            countTimer_->start();
    }
}

void AttendanceBook::CountMoreDays()
{
    if (listModel_->Counting()) {
        if (const DbResult r = listModel_->CountMore(); !r) {
            countTimer_->stop();
            // The days still to count are counted when a page needs them.
            TellAttendanceUnread(this, r.error, u"出勤簿の一覧"_s);
            return;
        }
    }
    // A page read meanwhile may have counted days too.
    FollowOpenKeys();
    if (!listModel_->Counting())
        countTimer_->stop();
}

void AttendanceBook::FollowOpenKeys()
{
    const QList<qint64> keys = listModel_->OpenKeysFound();
    if (keys.size() == shownOpenKeys_)
        return;
    shownOpenKeys_ = keys.size();
    RefreshOpenRowPanel(&keys);
}

void AttendanceBook::RefreshOpenRowPanel(const QList<qint64>* openKeys)
{
    QList<AttendanceRow> rows;
    const DbResult r = openKeys ? store_.ListOpenByKeys(*openKeys, rows)
                                : store_.ListOpen(fromPicker_->date(), toPicker_->date(), rows);
    if (!r) {
        rows.clear();
        TellAttendanceUnread(this, r.error, u"未退勤の出勤簿"_s);
    }
    panelModel_->SetRows(rows);
    panel_->setVisible(!rows.isEmpty());
    if (!rows.isEmpty())
        panel_->raise();
    UpdateEntryButton();
}

void AttendanceBook::UpdateEntryButton()
{
    // While rows wait for their clock-out, the entry waits too.
    entryButton_->setEnabled(rights_.CanEdit() && panel_->isHidden());
}

void AttendanceBook::ClosePanel()
{
    panelModel_->Clear();
    panel_->setVisible(false);
    UpdateEntryButton();
}

void AttendanceBook::UpdatePanel() { RefreshAttendanceList(); }

// ---- Name box ------------------------------------------------------------------------

void AttendanceBook::ShowAllEmployees()
{
    QList<AttendanceEmployee> employees;
    if (const DbResult r = store_.ActiveEmployees(employees); !r)
        Inform(this, u"従業員の一覧を読み取れませんでした。\n"_s + r.error);
    QList<NameBoxEmployee> choices;
    for (const AttendanceEmployee& e : employees)
        choices.append({e.id, e.name});
    nameBox_->ShowChoices(choices, QString());
    FollowChosenEmployee();
}

void AttendanceBook::FollowChosenEmployee()
{
    // The hidden key box holds the chosen employee, or while nobody is
    // chosen the first one listed (the per-employee listing shows theirs).
    std::optional<int> id = nameBox_->ChosenId();
    if (!id && !nameBox_->Matches().isEmpty())
        id = nameBox_->Matches().first().id;
    employeeIdBox_->setText(id ? QString::number(*id) : QString());
}

void AttendanceBook::FilterAttendanceEmployees()
{
    // The box has looked the text up and, with one match, completed it.
    if (!nameBox_->LookupError().isEmpty())
        Inform(this, u"従業員の一覧を読み取れませんでした。\n"_s + nameBox_->LookupError());
    FollowChosenEmployee();
    RefreshAttendanceList();
    cardAction_->setEnabled(nameBox_->Matches().size() == 1 && nameBox_->ChosenId().has_value());
}

void AttendanceBook::CheckAttendanceEmployeeName() { NameBoxLeft(nameBox_->Resolve()); }

void AttendanceBook::NameBoxLeft(NameBoxOutcome outcome)
{
    if (checkingName_)
        return;
    FollowChosenEmployee();
    cardAction_->setEnabled(nameBox_->ChosenId().has_value());
    // A name that is no one's whole name is not registered, even where
    // several names hold it (田): nobody is chosen, so the typist is told and
    // the ledger opens. Two people of exactly this name are registered.
    const QString text = nameBox_->currentText();
    const auto isWholeName = [&text](const NameBoxEmployee& e) { return e.name == text; };
    const bool unregistered = outcome == NameBoxOutcome::Unknown ||
                              (outcome == NameBoxOutcome::Several &&
                               std::none_of(nameBox_->Matches().begin(), nameBox_->Matches().end(), isWholeName));
    if (!unregistered)
        return;
    checkingName_ = true;
    Inform(this, AttendanceUnregisteredNameMessage());
    if (opener_)
        opener_->Open(u"frmTekiyo"_s, EmployeeLedgerRequest{}, this);
    // An employee added in the ledger can be chosen at once.
    ShowAllEmployees();
    cardAction_->setEnabled(false);
    checkingName_ = false;
    Activate();
}

// ---- Period and calendar ---------------------------------------------------------------

void AttendanceBook::KeepAttendancePeriod(bool fromChanged)
{
    KeepPeriodInOrder(fromPicker_, toPicker_, fromChanged);
    RefreshAttendanceList();
}

void AttendanceBook::ShowDateCalendar(const QModelIndex& current)
{
    if (listModel_->rowCount() == 0 || !current.isValid() || !rights_.CanEdit())
        return;
    if (current.column() != static_cast<int>(AttendanceColumn::Date)) {
        calendarFrame_->setVisible(false);
        return;
    }
    QCalendarWidget* calendar = RowCalendar();
    const AttendanceRow& row = listModel_->RowAt(current.row());
    calendarRowId_ = row.id;
    const int firstVisible = list_->rowAt(0);
    const int visibleRow = std::max(0, current.row() - std::max(0, firstVisible));
    const int top = Px(AttendanceCalendarTopTwips(visibleRow) - kAttendanceListTop) + list_->y();
    const int left = list_->x() + list_->columnViewportPosition(current.column()) + list_->verticalHeader()->width();
    calendarFrame_->move(left, std::min(top, std::max(0, body_->height() - calendarFrame_->height())));
    if (row.date.isValid())
        calendar->setSelectedDate(row.date);
    calendarFrame_->setVisible(true);
    calendarFrame_->raise();
    calendar->setFocus();
}

void AttendanceBook::PickRowDate(const QDate& date)
{
    calendarFrame_->setVisible(false);
    if (!rights_.CanEdit() || calendarRowId_ == 0)
        return;
    const qint64 id = calendarRowId_;
    if (date < fromPicker_->date() &&
        AskYesNo(this, AttendanceOutsidePeriodQuestion()))
        fromPicker_->setDate(date);
    if (date > toPicker_->date() &&
        AskYesNo(this, AttendanceOutsidePeriodQuestion()))
        toPicker_->setDate(date);
    if (const DbResult r = store_.SetDate(id, date); !r) {
        Inform(this, u"日付を保存できませんでした。\n"_s + r.error);
    } else if (const int shown = listModel_->RowOfKey(id); shown >= 0) {
        // The row was current when the calendar opened, so it has been read.
        AttendanceRow moved = listModel_->RowAt(shown);
        moved.date = date;
        listModel_->Replace(shown, moved);
    }
    list_->setFocus();
}

// ---- Entry boxes ---------------------------------------------------------------------

AttendanceEntryBoxes AttendanceBook::EntryBoxes() const
{
    return {startHour_->text(), startMinute_->text(), endHour_->text(), endMinute_->text(), breakBox_->text()};
}

void AttendanceBook::SetEntryBoxes(const AttendanceEntryBoxes& b)
{
    startHour_->setText(b.startHour);
    startMinute_->setText(b.startMinute);
    endHour_->setText(b.endHour);
    endMinute_->setText(b.endMinute);
    breakBox_->setText(b.breakMinutes);
}

void AttendanceBook::FocusEntryBox(AttendanceEntryFocus focus)
{
    QWidget* target = nullptr;
    switch (focus) {
    case AttendanceEntryFocus::None: return;
    case AttendanceEntryFocus::Name: nameBox_->setFocus(); return;
    case AttendanceEntryFocus::Date: entryDate_->setFocus(); return;
    case AttendanceEntryFocus::StartHour: target = startHour_; break;
    case AttendanceEntryFocus::StartMinute: target = startMinute_; break;
    case AttendanceEntryFocus::EndHour: target = endHour_; break;
    case AttendanceEntryFocus::EndMinute: target = endMinute_; break;
    case AttendanceEntryFocus::Break: target = breakBox_; break;
    }
    target->setFocus();
    static_cast<QLineEdit*>(target)->selectAll();
}

void AttendanceBook::AttendanceEntry()
{
    if (!rights_.CanEdit())
        return;
    // The name must be an active employee's exact name; a partial text never
    // reaches a stored row.
    AttendanceEntryInput in;
    in.pickedDate = entryDate_->date();
    in.employeeName = nameBox_->currentText();
    if (!in.employeeName.isEmpty()) {
        // The person comes from the box; a name still being typed is checked
        // as leaving the box would check it.
        if (!nameBox_->Chosen() || nameBox_->Chosen()->name != in.employeeName) {
            if (nameBox_->Resolve() == NameBoxOutcome::Failed) {
                Inform(this, u"従業員の一覧を読み取れませんでした。\n"_s + nameBox_->LookupError());
                return;
            }
            FollowChosenEmployee();
        }
        const std::optional<NameBoxEmployee> chosen = nameBox_->Chosen();
        if (chosen && chosen->name == nameBox_->currentText()) {
            in.employeeName = chosen->name;
            in.employeeId = chosen->id;
        }
    }
    in.boxes = EntryBoxes();
    in.dateFollowsBaseHour = !followBaseHour_->isHidden() && followBaseHour_->isChecked();
    const HourOptions options = Options();
    const AttendanceEntryPlan plan = PlanAttendanceEntry(in, options, session_.Payroll);
    if (!plan.accepted) {
        SetEntryBoxes(plan.boxes);
        Inform(this, plan.message);
        FocusEntryBox(plan.focus);
        return;
    }

    // The duplicate check looks at the day the row will be stored on, before
    // any question that leads to a write.
    bool duplicate = false;
    if (const DbResult r = store_.HasRowOn(*in.employeeId, plan.storedDate, duplicate); !r) {
        TellAttendanceUnread(this, r.error, u"同じ日の出勤簿の確認"_s, u"入力した内容はそのまま残っています。"_s);
        return;
    }
    if (duplicate && !AskCaution(this, DuplicateAttendanceQuestion())) {
        entryDate_->setFocus();
        return;
    }
    if (plan.storedDate < fromPicker_->date() &&
        AskYesNo(this, AttendanceOutsidePeriodQuestion()))
        fromPicker_->setDate(plan.storedDate);
    if (plan.storedDate > toPicker_->date() &&
        AskYesNo(this, AttendanceOutsidePeriodQuestion()))
        toPicker_->setDate(plan.storedDate);

    NewAttendanceRow row;
    row.date = plan.storedDate;
    row.employeeId = *in.employeeId;
    row.name = in.employeeName;
    row.start = plan.start;
    row.end = plan.end;
    row.breakMinutes = plan.breakMinutes;
    AttendanceRow stored;
    if (const DbResult r = store_.AddEntry(row, options, session_.Payroll, stored); !r) {
        // Nothing typed is lost: the boxes keep the entry for another try.
        Inform(this, u"出勤簿に保存できませんでした。入力した内容はそのまま残っています。\n"_s + r.error);
        return;
    }
    SetEntryBoxes({});
    listModel_->Append(stored);
    list_->setCurrentIndex(listModel_->index(listModel_->rowCount() - 1, static_cast<int>(AttendanceColumn::Name)));
    entryDate_->setFocus();
}

// ---- Corrections ---------------------------------------------------------------------

std::optional<AttendanceRow> AttendanceBook::CorrectCell(const AttendanceRow& row, AttendanceColumn column,
                                                         const QString& typed, QTableView* grid)
{
    if (!rights_.CanEdit())
        return std::nullopt;
    const AttendanceCorrection c = PlanAttendanceCorrection(row, column, typed, Options(), session_.Payroll);
    std::optional<AttendanceRow> result;
    switch (c.action) {
    case AttendanceCorrectionAction::Discard:
        break;
    case AttendanceCorrectionAction::Refuse:
        Inform(this, c.message);
        break;
    case AttendanceCorrectionAction::StoreField:
    case AttendanceCorrectionAction::StoreWithHours: {
        AttendanceRow stored;
        AttendanceCorrection applied;
        if (const DbResult r = store_.StoreCorrection(row.id, c, Options(), session_.Payroll, stored, &applied); !r) {
            if (applied.action == AttendanceCorrectionAction::Refuse) {
                // The row changed since it was listed (the time card closed
                // it) and the edit does not fit it as it is now: say why and
                // show the row as stored.
                pending_.remove(row.id);
                Inform(this, applied.message);
                std::optional<AttendanceRow> now;
                if (store_.Read(row.id, now).ok && now)
                    result = *now;
                break;
            }
            // The row keeps the correction on screen and is written again
            // before the list is read anew or the book closes.
            pending_.insert(row.id, c);
            Inform(this, u"修正を保存できませんでした。この行は保存されていない状態のままです。\n"_s + r.error);
            result = c.after;
        } else {
            pending_.remove(row.id);
            result = stored;
        }
        break;
    }
    }
    grid->setFocus();
    return result;
}

bool AttendanceBook::WritePendingCorrections()
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        AttendanceRow stored;
        if (store_.StoreCorrection(it.key(), it.value(), Options(), session_.Payroll, stored).ok)
            it = pending_.erase(it);
        else
            ++it;
    }
    return pending_.isEmpty();
}

// ---- Deletions -----------------------------------------------------------------------

void AttendanceBook::DeleteRow(AttendanceRowsModel* model, QTableView* grid, bool fromPanel)
{
    if (!rights_.CanEdit() || model->rowCount() == 0)
        return;
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    const AttendanceRow row = model->RowAt(current);
    if (!AskYesNo(this, AttendanceDeleteRowQuestion(row)))
        return;
    if (const DbResult r = store_.Delete(row.id); !r) {
        Inform(this, AttendanceDeleteFailedMessage());
        return;
    }
    pending_.remove(row.id);
    if (fromPanel) {
        RefreshAttendanceList();
        return;
    }
    model->Remove(current);
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(std::min(current, model->rowCount() - 1),
                                           static_cast<int>(AttendanceColumn::Name)));
}

void AttendanceBook::DeleteListRow() { DeleteRow(listModel_, list_, false); }

void AttendanceBook::DeletePanelRow() { DeleteRow(panelModel_, panelGrid_, true); }

// ---- Hand-offs -----------------------------------------------------------------------

void AttendanceBook::OpenAttendanceBulkDelete()
{
    session_.Period.From = fromPicker_->date();
    session_.Period.To = toPicker_->date();
    listModel_->Clear();
    if (opener_)
        opener_->Open(u"frmInputB"_s, ScreenRequest{}, this);
    Activate();
}

void AttendanceBook::OpenAttendanceExport()
{
    if (listModel_->rowCount() == 0) {
        Inform(this, NoAttendanceInPeriodMessage());
        return;
    }
    if (opener_)
        opener_->Open(u"DialogExportD"_s, AttendanceExportRequest{fromPicker_->date(), toPicker_->date()}, this);
    Activate();
}

void AttendanceBook::OpenAttendanceImport()
{
    if (!rights_.CanEdit())
        return;
    if (opener_)
        opener_->Open(u"DialogInport"_s, AttendanceImportRequest{}, this);
    Activate();
}

void AttendanceBook::ShowEmployeeCard()
{
    const std::optional<int> id = ChosenEmployeeId();
    if (!id || !opener_)
        return;
    opener_->Open(u"frmTekiyoSub"_s, EmployeeCardRequest{*id}, this);
    Activate();
}

// ---- Printing ------------------------------------------------------------------------

std::unique_ptr<PrintCanvas> AttendanceBook::OpenPrintJob(QString* error)
{
    if (openPrintJob_)
        return openPrintJob_(u"出勤簿"_s, error);
    if (printer_ && catalog_)
        return OpenPrintCanvas(*printer_, *catalog_, u"出勤簿"_s, error);
    return nullptr;
}

DbResult AttendanceBook::DrawDocument(PrintCanvas& canvas, const QList<AttendanceRow>& rows, bool combined)
{
    const AttendancePrintHead head{session_.CompanyName, session_.PrintFontName, fromPicker_->date(),
                                   toPicker_->date()};
    const DbResult r = combined ? PrintCombinedAttendanceList(canvas, rows, head)
                                : PrintEmployeeAttendanceBook(canvas, rows, head);
    if (!r)
        canvas.KillDoc();
    return r;
}

DbResult AttendanceBook::PrintDocument(const QList<AttendanceRow>& rows, bool combined, int& pages)
{
    pages = 0;
    QString error;
    std::unique_ptr<PrintCanvas> canvas = OpenPrintJob(&error);
    if (!canvas)
        return DbResult::Fail(u"印刷を始められませんでした。"_s + (error.isEmpty() ? QString() : u"\n"_s + error));
    if (const DbResult r = DrawDocument(*canvas, rows, combined); !r)
        return DbResult::Fail(u"出勤簿を印刷できませんでした。\n"_s + r.error);
    pages = canvas->PagesPrinted();
    return DbResult::Ok();
}

DbResult AttendanceBook::PrintBooksOfAllEmployees(int& pages)
{
    pages = 0;
    QList<AttendanceEmployee> employees;
    if (const DbResult r = store_.AllEmployees(employees); !r)
        return DbResult::Fail(u"従業員の一覧を読み取れませんでした。\n"_s + r.error);
    // All books go into one job (one PDF file), each starting on a page of
    // its own with its own page numbers; a PDF opened per book would keep
    // only the last one.
    QString error;
    std::unique_ptr<PrintCanvas> canvas = OpenPrintJob(&error);
    if (!canvas)
        return DbResult::Fail(u"印刷を始められませんでした。"_s + (error.isEmpty() ? QString() : u"\n"_s + error));
    canvas->BeginRun();
    // A book that cannot be printed does not stop the others; the names of
    // those left out are told at the end.
    QStringList failed;
    QString reason;
    for (const AttendanceEmployee& e : employees) {
        QList<AttendanceRow> rows;
        if (const DbResult r = store_.ListByDateAndKey(e.id, fromPicker_->date(), toPicker_->date(), rows); !r) {
            failed << e.name;
            reason = r.error;
            continue;
        }
        if (rows.isEmpty())
            continue;
        if (const DbResult r = DrawDocument(*canvas, rows, false); !r) {
            failed << e.name;
            reason = r.error;
        }
    }
    const bool written = canvas->EndRun();
    pages = canvas->PagesPrinted();
    if (!failed.isEmpty())
        return DbResult::Fail(u"次の従業員の出勤簿を印刷できませんでした。\n"_s + failed.join(u"、"_s) + u"\n"_s +
                              reason);
    if (!written)
        return DbResult::Fail(u"出勤簿を印刷できませんでした。\n"_s +
                              (canvas->ErrorString().isEmpty() ? u"印刷できませんでした。"_s : canvas->ErrorString()));
    return DbResult::Ok();
}

void AttendanceBook::PrintAttendance()
{
    if (listModel_->rowCount() == 0) {
        Inform(this, NoAttendanceInPeriodMessage());
        return;
    }
    const bool perEmployee = perEmployee_->isChecked();
    const bool allBooks = perEmployee && nameBox_->currentText().isEmpty();
    if (allBooks && !AskYesNo(this, AttendancePrintAllQuestion()))
        return;
    bool confirmed = false;
    if (confirmPrint_) {
        confirmed = confirmPrint_(this);
    } else if (printer_ && catalog_) {
        PrintDialog dialog(session_, *printer_, *catalog_, this);
        dialog.ProposePdfName(PdfFileProposal(u"出勤簿"_s, fromPicker_->date(), toPicker_->date()));
        dialog.exec();
        confirmed = session_.PrintConfirmed;
    }
    if (!confirmed)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int pages = 0;
    const DbResult printed =
        allBooks ? PrintBooksOfAllEmployees(pages) : PrintDocument(listModel_->Rows(), !perEmployee, pages);
    QApplication::restoreOverrideCursor();
    if (!printed)
        Inform(this, printed.error);
    else
        TellPrintDone(this, pages, printer_ && !openPrintJob_ ? printer_->PdfTarget() : QString());
}

}  // namespace divez
