/*
 * Puts up the time card window: lays out its controls at twip positions, opens the workplace
 * database after the first activation or showing, and keeps the clock, the attendance grid and the
 * day's lists fresh. Start-up runs from event through StartUp, which takes either a locked and
 * checked file or a server connection, to FinishStartUp, where ReadStartUpData brings in the
 * payroll rules. The flags connected_, damaged_, readOnly_ and startReadPending_ carry the outcome
 * to later steps. LoadSettings needs the controls built; closeEvent saves the settings first, then
 * lets go of the database and last of the lock.
 */
#include "stampora/time_card_window.h"
#include "workplace/file_trouble.h"
#include "stampora/time_card_input_gate.h"
#include "stampora/twips.h"

#include "data/content_mark.h"
#include "data/database.h"
#include "data/server_address.h"
#include "data/server_work_beside.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "data/workplace_kind.h"
#include "ui/click_label.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "workplace/companions.h"
#include "workplace/password.h"
#include "workplace/rebase.h"
#include "workplace/workplace_connect.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QSqlQuery>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <QVersionNumber>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The window's frame and title bar around the client area, in twips: the
// stored sizes are the outer ones (12000 × 8250 outside, 11880 × 7680 inside).
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 570;
// The least outer height for the full layout and for the administrator panel: a shorter window is
// grown to it when either is shown.
constexpr int kStandardHeightTwips = 8250;
// The tall grid ends at 2160 + 4695 = 6855, just above the small clock at 6960; the short one ends
// at 2160 + 1455 = 3615, above the same clock moved up to 3840.
constexpr int kGridTallTwips = 4695;
constexpr int kGridShortTwips = 1455;

// "Version 1.0.3": the release of the three programs, which the program's
// start gives the application.
QString VersionText()
{
    // Parts the version string does not have count as 0, so "1.2" is shown as "Version 1.2.0" and
    // an unset version as "Version 0.0.0".
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return u"Version %1.%2.%3"_s.arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

// The banner strip: a plain background with the chosen picture drawn
// unscaled from its top-left corner behind the controls; a double click
// offers another picture.
class BannerStrip : public QWidget {
public:
    using QWidget::QWidget;
    // May stay empty; the strip then ignores double clicks. The window sets it to
    // ChooseBannerPicture.
    std::function<void()> onDoubleClick;
    void SetPicture(const QPixmap& picture)
    {
        picture_ = picture;
        update();
    }
    const QPixmap& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The fill comes first and covers the whole strip, so a picture smaller than the strip
        // leaves plain background to its right and below it.
        p.fillRect(rect(), QColor(230, 230, 242));
        if (!picture_.isNull())
            p.drawPixmap(0, 0, picture_);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }

private:
    QPixmap picture_;
};

// The parent owns the label. The object name is how the control can be found from outside, since
// most callers keep no pointer to the fixed captions.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

}  // namespace

// The connection name carries a fresh UUID because Qt keeps database connections by name for the
// whole process: a second window using the same name would replace the first one's connection.
TimeCardWindow::TimeCardWindow(TimeSource now, QWidget* parent)
    : QMainWindow(parent),
      now_(std::move(now)),
      own_(u"Stampora"_s),
      connection_(u"stampora-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(u"frmTimeCard"_s);
    setWindowTitle(u"Time Card"_s);
    // The controls must exist before the settings are read, because LoadSettings writes into the
    // rule labels, the dating box, the banner and the grid.
    BuildControls();
    LoadSettings();
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(u"tmrClock"_s);
    clockTimer_->setInterval(100);
    connect(clockTimer_, &QTimer::timeout, this, &TimeCardWindow::Tick);
    clockTimer_->start();
    // Fills both clocks at once instead of leaving them blank until the timer first fires.
    Tick();
}

// Does the same release as closeEvent, for a window destroyed without having been closed. After a
// close connected_ is already false, so the connections are not closed a second time.
TimeCardWindow::~TimeCardWindow()
{
    if (gridModel_)
        gridModel_->clear();
    if (connected_)
        CloseWorkplaceConnections();
    lock_.Release();
}

// The time source given to the constructor comes first, and the system clock stands in when none
// was given. Working dates, the clocks and the input gate take the time from here, so one source
// moves them together.
QDateTime TimeCardWindow::Now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

// Creates the controls in code, gives them their places in twips and connects them. Nothing here
// touches the database; the labels and lists start empty or with standing captions until StartUp
// has run.
void TimeCardWindow::BuildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"centralWidget"_s);
    setCentralWidget(central);

    auto* banner = new BannerStrip(central);
    banner->setObjectName(u"Picture1"_s);
    banner->setGeometry(TwipRect(0, 0, 12000, 615));
    banner->onDoubleClick = [this] { ChooseBannerPicture(); };
    banner_ = banner;

    clockLabel_ = MakeLabel(banner_, u"lblDisp"_s, QString(), TwipRect(360, 240, 5415, 375));
    QFont clockFont(u"ＭＳ ゴシック"_s);
    clockFont.setPointSizeF(14.25);
    clockFont.setBold(true);
    clockLabel_->setFont(clockFont);
    clockLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    viewerButton_ = new QPushButton(u"今日のシフト(&S)"_s, banner_);
    viewerButton_->setObjectName(u"Command5"_s);
    viewerButton_->setGeometry(TwipRect(8040, 120, 1575, 375));
    connect(viewerButton_, &QPushButton::clicked, this, &TimeCardWindow::StartTodaysShiftViewer);

    loginButton_ = new QPushButton(u"管理者ﾛｸﾞｲﾝ(&L)"_s, banner_);
    loginButton_->setObjectName(u"Command1"_s);
    loginButton_->setGeometry(TwipRect(9840, 120, 1575, 375));
    connect(loginButton_, &QPushButton::clicked, this, &TimeCardWindow::ToggleAdminPanel);

    // The input frame.
    inputFrame_ = new QFrame(central);
    inputFrame_->setObjectName(u"Frame1"_s);
    inputFrame_->setGeometry(TwipRect(240, 720, 11295, 1215));
    inputFrame_->setFrameShape(QFrame::StyledPanel);

    auto* idCaption = MakeLabel(inputFrame_, u"Label5"_s, u"氏名ID(&C)"_s, TwipRect(240, 240, 1200, 270));
    idBox_ = new QLineEdit(inputFrame_);
    idBox_->setObjectName(u"Text2"_s);
    idBox_->setGeometry(TwipRect(1440, 220, 1215, 300));
    idBox_->setAlignment(Qt::AlignCenter);
    idBox_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    idCaption->setBuddy(idBox_);
    // While settingText_ is set a change of the text starts no lookup, so code can fill the box
    // without setting off the search that typing does.
    connect(idBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!settingText_)
            LookupEmployeeById(text);
    });

    auto* nameCaption =
        MakeLabel(inputFrame_, u"Label3"_s, u"従業員氏名(&N)"_s, TwipRect(240, 600, 1200, 315));
    nameBox_ = new EmployeeNameBox(inputFrame_);
    nameBox_->setObjectName(u"dbcName"_s);
    nameBox_->setGeometry(TwipRect(1440, 600, 2940, 345));
    nameCaption->setBuddy(nameBox_);
    // Active employees only; no lookup before the file is open.
    auto lookup = [this](DbResult (*find)(const QSqlDatabase&, const QString&, QList<ClockEmployee>*)) {
        return [this, find](const QString& text) { return LookupEmployeesByName(find, text); };
    };
    // Both lookups are the same closure around a different finder: one matches names by the typed
    // text, the other only the exact name. They go through LookupEmployeesByName rather than
    // straight to the database.
    nameBox_->SetLookups(lookup(&FindEmployeesByName), lookup(&FindEmployeesByExactName));
    connect(nameBox_, &EmployeeNameBox::nameChanged, this, &TimeCardWindow::SelectEmployeeByName);
    nameBox_->lineEdit()->installEventFilter(this);

    shiftLine_ = MakeLabel(inputFrame_, u"Label2"_s, QString(), TwipRect(4680, 240, 4215, 255));
    shiftLine_->setAutoFillBackground(true);
    QPalette shiftPalette = shiftLine_->palette();
    shiftPalette.setColor(QPalette::Window, QColor(244, 236, 236));
    shiftLine_->setPalette(shiftPalette);
    // Hidden until there is a shift to show; the space stays reserved in the input frame.
    shiftLine_->hide();

    clockInButton_ = new QPushButton(u"出　勤　(&E)"_s, inputFrame_);
    clockInButton_->setObjectName(u"Command2"_s);
    clockInButton_->setGeometry(TwipRect(4680, 600, 1935, 375));
    connect(clockInButton_, &QPushButton::clicked, this, &TimeCardWindow::ClockIn);

    // The caption, the box and the minutes label sit in one container, so ApplyBreakEntryLayout
    // can take them away together.
    breakEntry_ = new QWidget(inputFrame_);
    breakEntry_->setObjectName(u"Picture4"_s);
    breakEntry_->setGeometry(TwipRect(6840, 615, 2055, 350));
    breakEntry_->setToolTip(u"休憩時間分単位で入力"_s);
    breakCaption_ = MakeLabel(breakEntry_, u"Label14"_s, u"休憩時間(&R)"_s, TwipRect(0, 30, 1320, 300));
    breakBox_ = new QLineEdit(breakEntry_);
    breakBox_->setObjectName(u"Text15"_s);
    breakBox_->setGeometry(TwipRect(1320, 0, 450, 345));
    breakBox_->setAlignment(Qt::AlignCenter);
    breakBox_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    QFont breakFont = breakBox_->font();
    breakFont.setPointSizeF(11.25);
    breakBox_->setFont(breakFont);
    breakCaption_->setBuddy(breakBox_);
    MakeLabel(breakEntry_, u"Label12"_s, u"分"_s, TwipRect(1800, 30, 255, 300));

    clockOutButton_ = new QPushButton(u"退　勤　(&O)"_s, inputFrame_);
    clockOutButton_->setObjectName(u"Command3"_s);
    clockOutButton_->setGeometry(TwipRect(9000, 600, 1935, 375));
    connect(clockOutButton_, &QPushButton::clicked, this, &TimeCardWindow::ClockOut);

    // Today's attendance.
    grid_ = new QTableView(central);
    grid_->setObjectName(u"DataGrid1"_s);
    // Only the starting size: ApplyGridHeight sets the height and resizeEvent the width from then
    // on.
    grid_->setGeometry(TwipRect(240, 2160, 11235, kGridTallTwips));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->verticalHeader()->setDefaultSectionSize(Px(345));
    grid_->verticalHeader()->hide();
    // A plain item model owned by the window. It is filled by the refresh and emptied before the
    // connections close.
    gridModel_ = new QStandardItemModel(this);
    grid_->setModel(gridModel_);
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { PickNameFromGrid(index.row(), index.column()); });

    secondClock_ = MakeLabel(central, u"Label21"_s, QString(), TwipRect(10200, 6960, 975, 255));
    secondClock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont smallBold = secondClock_->font();
    smallBold.setPointSize(9);
    smallBold.setBold(true);
    secondClock_->setFont(smallBold);
    QPalette shadow = secondClock_->palette();
    // Uses the palette's own shadow colour, so the small clock stays subdued under whatever
    // colours the desktop has.
    shadow.setColor(QPalette::WindowText, shadow.color(QPalette::Dark));
    secondClock_->setPalette(shadow);

    statusLine_ = MakeLabel(central, u"Label1"_s, QString(), TwipRect(240, 7320, 11295, 255));
    statusLine_->setAlignment(Qt::AlignCenter);
    QFont statusFont = statusLine_->font();
    statusFont.setPointSize(12);
    statusFont.setBold(true);
    statusLine_->setFont(statusFont);
    QPalette grey = statusLine_->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    statusLine_->setPalette(grey);

    separator_ = new QFrame(central);
    separator_->setObjectName(u"Picture5"_s);
    separator_->setGeometry(TwipRect(240, 7800, 11415, 135));
    separator_->setFrameShape(QFrame::NoFrame);

    // The day's schedule and reservations.
    listsFrame_ = new QFrame(central);
    listsFrame_->setObjectName(u"Frame6"_s);
    listsFrame_->setGeometry(TwipRect(240, 7860, 11235, 2295));
    listsFrame_->setAutoFillBackground(true);
    QPalette listsPalette = listsFrame_->palette();
    listsPalette.setColor(QPalette::Window, QColor(0xF4, 0xEC, 0xEC));
    listsFrame_->setPalette(listsPalette);
    // The captions are clickable: a click on either one reads both lists again.
    auto makeCaption = [this](const QString& name, const QString& text, const QRect& place,
                              const QColor& background) {
        auto* caption = new ClickLabel(text, listsFrame_);
        caption->setObjectName(name);
        caption->setGeometry(place);
        caption->setAutoFillBackground(true);
        QPalette p = caption->palette();
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
        caption->setPalette(p);
        QFont f(u"ＭＳ Ｐゴシック"_s);
        f.setPointSizeF(8.25);
        caption->setFont(f);
        connect(caption, &ClickLabel::clicked, this, &TimeCardWindow::RefreshDayLists);
        return caption;
    };
    makeCaption(u"Label15"_s, u"　今日の予定"_s, TwipRect(480, 240, 2655, 225), QColor(0xFF, 0xE8, 0xE8));
    makeCaption(u"Label16"_s, u"　今日の予約"_s, TwipRect(480, 1200, 2535, 225), QColor(0xE6, 0xE6, 0xF2));
    auto makeList = [this](const QString& name, const QRect& place) {
        auto* list = new QListWidget(listsFrame_);
        list->setObjectName(name);
        list->setGeometry(place);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(list, &QListWidget::itemClicked, this, [this] { RefreshDayLists(); });
        // Mouse presses in an item view arrive at its viewport, not at the list itself. The filter
        // there lets a click on the empty part of a list refresh it too, where itemClicked is not
        // emitted.
        list->viewport()->installEventFilter(this);
        return list;
    };
    scheduleList_ = makeList(u"List3"_s, TwipRect(360, 420, 10530, 570));
    reservationList_ = makeList(u"List2"_s, TwipRect(360, 1380, 10530, 570));

    // The administrator panel, above everything else.
    adminPanel_ = new QFrame(central);
    adminPanel_->setObjectName(u"Frame4"_s);
    // The panel ends at 720 + 6135 = 6855 twips and so needs nearly the full standard client
    // height of 7680; ToggleAdminPanel grows a shorter window for it.
    adminPanel_->setGeometry(TwipRect(6960, 720, 4695, 6135));
    adminPanel_->setFrameShape(QFrame::Box);
    adminPanel_->setAutoFillBackground(true);
    QPalette panelPalette = adminPanel_->palette();
    panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Base));
    adminPanel_->setPalette(panelPalette);
    auto* closeButton = new QPushButton(u"×"_s, adminPanel_);
    closeButton->setObjectName(u"Command4"_s);
    closeButton->setGeometry(TwipRect(4320, 120, 300, 300));
    connect(closeButton, &QPushButton::clicked, this, &TimeCardWindow::CloseAdminPanel);

    perEmployeeBox_ = new QCheckBox(u"従業員別表示(&W)"_s, adminPanel_);
    perEmployeeBox_->setObjectName(u"Check2"_s);
    perEmployeeBox_->setGeometry(TwipRect(240, 600, 4215, 300));
    // Runs on a change of the tick only, whether by the user or by FinishStartUp restoring the
    // stored choice. The layout goes first, so the grid is refilled at its new size.
    connect(perEmployeeBox_, &QCheckBox::toggled, this, [this](bool on) {
        ApplyAttendanceViewLayout(on);
        workingDate_ = Now().date();
        RefreshAttendanceGrid();
    });
    datingBox_ = new QCheckBox(u"日付は基準時刻に合わせる(&Q)"_s, adminPanel_);
    datingBox_->setObjectName(u"Check3"_s);
    datingBox_->setGeometry(TwipRect(240, 960, 4215, 300));
    automaticBreakBox_ = new QCheckBox(u"休憩時間は自動で設定する(&T)"_s, adminPanel_);
    automaticBreakBox_->setObjectName(u"Check1"_s);
    automaticBreakBox_->setGeometry(TwipRect(240, 1320, 4215, 300));
    // The same signal serves the user's click and the tick restored at start-up, so the break
    // entry follows the box without a separate call.
    connect(automaticBreakBox_, &QCheckBox::toggled, this, &TimeCardWindow::ApplyBreakEntryLayout);
    MakeLabel(adminPanel_, u"Label4"_s,
              u" ４時間～８時間未満の場合、休憩30分\n  ８時間以上の場合、　　　　 　休憩60分"_s,
              TwipRect(480, 1680, 4100, 480));

    auto* rules = new QGroupBox(u"給料計算基準"_s, adminPanel_);
    rules->setObjectName(u"Frame2"_s);
    rules->setGeometry(TwipRect(120, 2160, 4335, 3615));
    ruleBaseTime_ = MakeLabel(rules, u"Label7"_s, u"日付を変更する基準時刻"_s, TwipRect(120, 360, 4100, 300));
    ruleUnit_ = MakeLabel(rules, u"Label13"_s, u"勤務時間の計算単位"_s, TwipRect(120, 780, 4100, 300));
    ruleRounding_ = MakeLabel(rules, u"Label6"_s, u"勤務時間は、実働時間を給料計算単位で切捨て計算します"_s,
                              TwipRect(120, 1260, 4100, 600));
    ruleRounding_->setWordWrap(true);
    ruleNight_ = MakeLabel(rules, u"Label17"_s, u"深夜手当　　　"_s, TwipRect(120, 1920, 4100, 300));
    ruleEarly_ = MakeLabel(rules, u"Label18"_s, u"早朝手当"_s, TwipRect(120, 2280, 4100, 300));
    ruleOvertime_ = MakeLabel(rules, u"Label19"_s, u"残業手当　"_s, TwipRect(120, 2640, 4100, 300));
    auto* note = MakeLabel(rules, u"Label20"_s,
                           u"残業時間が深夜時間、早朝時間と重なる場合は、それぞれを加算します"_s,
                           TwipRect(360, 2880, 3860, 600));
    note->setWordWrap(true);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    note->setPalette(notePalette);

    auto* version = MakeLabel(adminPanel_, u"lblVersion"_s, VersionText(), TwipRect(600, 5880, 3885, 225));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont versionFont = version->font();
    versionFont.setPointSizeF(8.25);
    versionFont.setBold(true);
    version->setFont(versionFont);
    version->setPalette(notePalette);
    // Shown only by ToggleAdminPanel, after the password has matched.
    adminPanel_->hide();

    // Tab order: the input controls first, then the grid, the banner's
    // login, the lists, the panel and the viewer button.
    QWidget::setTabOrder(idBox_, nameBox_);
    // Each link starts at the widget the previous one ended on. Keep the calls in this order when
    // inserting a control, or the chain breaks into pieces.
    QWidget::setTabOrder(nameBox_, clockInButton_);
    QWidget::setTabOrder(clockInButton_, breakBox_);
    QWidget::setTabOrder(breakBox_, clockOutButton_);
    QWidget::setTabOrder(clockOutButton_, grid_);
    QWidget::setTabOrder(grid_, loginButton_);
    QWidget::setTabOrder(loginButton_, scheduleList_);
    QWidget::setTabOrder(scheduleList_, reservationList_);
    QWidget::setTabOrder(reservationList_, closeButton);
    QWidget::setTabOrder(closeButton, datingBox_);
    QWidget::setTabOrder(datingBox_, automaticBreakBox_);
    QWidget::setTabOrder(automaticBreakBox_, perEmployeeBox_);
    QWidget::setTabOrder(perEmployeeBox_, viewerButton_);

    // Enter moves on like Tab in every box of the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Comes last because it is handed the two stamp buttons. OpenServerWorkplace passes the same
    // gate on while it waits for the connection.
    inputGate_ = new TimeCardInputGate(
        this, {{clockInButton_, u"出勤"_s}, {clockOutButton_, u"退勤"_s}}, [this] { return Now(); });
}

// Restores the look kept at the last close and reads the shared rules. It runs in the constructor,
// before any database is open, so the rule lines that depend on the workplace keep their standing
// captions for now.
void TimeCardWindow::LoadSettings()
{
    const int left = own_.Read(keys::timecard::MainLeft);
    const int top = own_.Read(keys::timecard::MainTop);
    const int width = own_.Read(keys::timecard::AmainWindowWidth);
    const int height = own_.Read(keys::timecard::AmainWindowHeight);
    move(Px(left), Px(top));
    // The stored sizes are outer ones, so the frame is taken off: 12000 by 8250 twips gives a
    // client area of 11880 by 7680. The limit at 0 keeps a tiny stored value from becoming a
    // negative size.
    resize(Px(std::max(width - kFrameWidthTwips, 0)), Px(std::max(height - kFrameHeightTwips, 0)));

    settings_ = ReadSharedTimeCardSettings(shared_);
    FillRuleLines();

    bannerPictureFile_ = own_.Read(keys::timecard::PictureFile);
    if (!bannerPictureFile_.isEmpty()) {
        QPixmap picture;
        // A picture that no longer loads leaves the plain strip, without a message. Its name stays
        // in bannerPictureFile_ and is written back at the close, so the picture returns once the
        // file does.
        if (picture.load(bannerPictureFile_))
            static_cast<BannerStrip*>(banner_)->SetPicture(picture);
    }
    breakEntry_->show();
    breakCaption_->show();

    ShowDatingOption();
    workingDate_ = Now().date();
    ApplyGridHeight();
}

void TimeCardWindow::ShowDatingOption()
{
    // Dating by the business day makes sense only when the day does not
    // start at midnight.
    if (!settings_.DatingOptionApplies()) {
        datingBox_->hide();
        // The tick is cleared as well as hidden, so a box nobody can see does not stay switched
        // on.
        datingBox_->setChecked(false);
    } else {
        datingBox_->show();
        datingBox_->setChecked(settings_.datedByBusinessDay);
    }
}

void TimeCardWindow::FollowFileBaseHour(const RecordedBaseHour& recorded)
{
    // The file records the base hour its times follow, written with the
    // times themselves. Settings left behind by a base-hour change that
    // ended before it saved them follow the file, so no stamp is dated by
    // the wrong business day.
    const BaseHourFollowUp followUp = CompareWithFile(recorded, settings_.baseHour, settings_.axisChoice);
    // The file and the settings agree in the usual case, and then nothing is written and nothing
    // is said.
    if (!followUp.differs)
        return;
    const bool saved = SaveFollowedBaseHour(shared_, followUp);
    if (saved)
        shared_.Sync();
    settings_ = ReadSharedTimeCardSettings(shared_, settings_);
    // Set from the file after the reread, not left to it: when the save failed the stored settings
    // still hold the old hour, and this session must follow the file all the same.
    settings_.baseHour = followUp.fileHour;
    settings_.axisChoice = followUp.axisChoice;
    FillRuleLines();
    ShowDatingOption();
    Inform(this, BaseHourFollowedMessage(followUp));
    if (!saved)
        Caution(this, u"基準時刻を設定に保存できませんでした。"_s);
}

// Names the workplace this window is to use in place of the one in the shared settings. StartUp
// opens whatever path it finds, so the call has to come before that. An empty path changes
// nothing.
void TimeCardWindow::UseWorkplaceFile(const QString& path)
{
    if (path.isEmpty())
        return;
    workplaceFile_ = path;
    settings_.databasePath = path;
}

void TimeCardWindow::ReloadSharedSettings()
{
    shared_.Sync();
    settings_ = ReadSharedTimeCardSettings(shared_, settings_);
    // The shared settings may name another workplace by now. The path given to UseWorkplaceFile is
    // put back over it, so a reload does not point the window away from its own.
    if (!workplaceFile_.isEmpty())
        settings_.databasePath = workplaceFile_;
    FillRuleLines();
}

// Can be called at any time after BuildControls. The first three lines come from the settings
// alone; the other three rest on ruleTexts_, read from the workplace, and keep their standing
// captions until connected_ is set.
void TimeCardWindow::FillRuleLines()
{
    const RuleLines lines = MakeRuleLines(settings_.axisChoice, settings_.unitText,
                                          settings_.graceRounding, settings_.graceText, ruleTexts_);
    ruleBaseTime_->setText(lines.baseTime);
    ruleUnit_->setText(lines.unit);
    ruleRounding_->setText(lines.rounding);
    if (connected_) {
        ruleNight_->setText(lines.night);
        ruleEarly_->setText(lines.early);
        ruleOvertime_->setText(lines.overtime);
    }
}

// The base class deals with the event first, and the start-up is only queued, so that it runs from
// the event loop once this event is done. Showing and activating may each queue one; StartUp lets
// only the first do the work.
bool TimeCardWindow::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    // The start-up runs at the first activation; a window that is shown
    // without ever being activated (a desktop that keeps the focus
    // elsewhere) starts up just after it is shown.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !started_)
        QTimer::singleShot(0, this, &TimeCardWindow::StartUp);
    return handled;
}

void TimeCardWindow::StartUp()
{
    if (started_)
        return;
    // Set before anything that can wait. The message boxes below run their own event loop, and a
    // second queued StartUp arriving there has to find the flag already up.
    started_ = true;
    // Without a path there is nothing to open: the window stays up with its clock, and connected_
    // stays false.
    if (settings_.databasePath.isEmpty()) {
        statusLine_->setText(u"使用するデータベースのファイル名が入力されていません。"_s);
        return;
    }
    workingDate_ = Now().date();
    ShowWorkplaceInTitle();
    // A server workplace takes this way out, so the lock and the file checks below apply to files
    // alone.
    if (IsServerAddress(settings_.databasePath)) {
        if (!OpenServerWorkplace())
            return;
        FinishStartUp();
        return;
    }

    // The shared lock keeps the main program from replacing the file under us.
    // Every page is checked first: a damaged file is opened for reading
    // only, and no stamp goes into it (ClockIn, ClockOut).
    const bool locked =
        lock_.AcquireShared(settings_.databasePath) != WorkplaceFileLock::Outcome::Busy;
    // A file this user cannot write is opened for reading only: the stamps
    // are refused with the reason rather than failing one by one.
    const bool readOnly = IsReadOnlyWorkplace(settings_.databasePath);
    // With the lock busy nothing is opened at all, and the test of locked below takes the failure
    // branch by itself.
    const CheckedOpen opened = locked ? OpenCheckedWorkplaceFile(settings_.databasePath,
                                                                 connection_, readOnly)
                                      : CheckedOpen{};
    if (!locked || !opened.result) {
        // Nothing is open here, so the lock is given back at once and does not hold up a program
        // that wants to replace the file.
        lock_.Release();
        statusLine_->setText(u"データベースのファイルを開けませんでした。"_s);
        // The cause decides what is said and whether a later press may try again. Damage is named
        // first; a busy lock, a busy file or a hot journal passes and sets openRetryable_, while
        // other causes leave it alone. openTrouble_ keeps the text beyond this message.
        if (opened.damaged) {
            openTrouble_ = u"\n"_s + DamagedFileMessage(settings_.databasePath, false);
        } else if (!locked) {
            openTrouble_ = u"他のプログラムがファイルを置き換え中です。しばらく待ってから、もう一度「出勤」か「退勤」を押してください。"_s;
            openRetryable_ = true;
        } else {
            const FileTroubleFinding trouble = ClassifyFileTrouble(settings_.databasePath, true);
            openRetryable_ = trouble.kind == FileTrouble::Busy || trouble.kind == FileTrouble::HotJournal;
            // The time card opens the file again at the next stamp.
            openTrouble_ = openRetryable_ ? FileTroubleText(trouble).replace(
                                                u"もう一度開いてください"_s, u"もう一度「出勤」か「退勤」を押してください"_s)
                                          : OpenFailureCause(settings_.databasePath, opened.result.error, true);
        }
        Caution(this, u"データベースのファイルを開けませんでした。\n"_s + openTrouble_);
        return;
    }
    // SQLite reads an empty file, or another program's, as a database: the
    // time card would start on a file without staff and fail at every stamp.
    bool hasStaffTable = true;
    // A damaged file is not asked for the table. It counts as having one, so it can still be
    // opened for reading and is reported as damaged rather than as a foreign file.
    if (!opened.damaged)
        hasStaffTable = HasTable(QSqlDatabase::database(connection_, false), u"従業員情報"_s);
    if (!hasStaffTable) {
        const FileTroubleFinding trouble = ClassifyFileTrouble(settings_.databasePath);
        // Only an empty file or one with another schema is turned away. If the table is missing
        // for some other reason, the start goes on.
        if (trouble.kind == FileTrouble::Empty || trouble.kind == FileTrouble::OtherSchema) {
            // connected_ is not set yet, so neither closeEvent nor the destructor would close this
            // connection; it has to be done here. It goes before the lock, which must outlast the
            // open file.
            CloseWorkplaceConnections();
            lock_.Release();
            statusLine_->setText(u"データベースのファイルを開けませんでした。"_s);
            openTrouble_ = FileTroubleText(trouble);
            Caution(this, u"データベースのファイルを開けませんでした。\n"_s + openTrouble_);
            return;
        }
    }
    // Damage has its own flag. Leaving it out here keeps the two apart, so FinishStartUp gives one
    // warning for a damaged file and not a second one about it being read-only.
    readOnly_ = opened.readOnly && !opened.damaged;
    // Must be set before FinishStartUp, since FillRuleLines and the follower's database callback
    // both look at it.
    connected_ = true;
    damaged_ = opened.damaged;
    FinishStartUp();
}

// Opens the server connection while the window stays alive, and returns whether it succeeded. On
// failure it has already told the user, left the text in openTrouble_ and marked the opening as
// worth another try.
bool TimeCardWindow::OpenServerWorkplace()
{
    // A server keeps its own rows sound and shared: no lock file, no page
    // check. A server that does not answer may answer at the next stamp.
    // The window is up and says what it waits for: a server that does not
    // take the connection holds it up to the connect limit, its clock going
    // on meanwhile.
    DbResult opened;
    {
        statusLine_->setText(ServerConnectingText());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Raised for just as long as the opening waits, so code that runs in the meantime can tell
        // that the connection is not ready yet. The override cursor is paired the same way, one
        // set and one restore on either outcome.
        openingBeside_ = true;
        opened = OpenWorkplaceBeside(settings_.databasePath, connection_, false, inputGate_);
        openingBeside_ = false;
        QApplication::restoreOverrideCursor();
        statusLine_->clear();
    }
    AfterWait();
    if (!opened) {
        // A failed opening may have left the connection registered under its name. It is removed,
        // so that the next try starts with the name free.
        if (QSqlDatabase::contains(connection_))
            CloseWorkplaceConnections();
        statusLine_->setText(u"サーバーのワークプレースに接続できませんでした。"_s);
        const QString cause = ShownFailure(opened.error, u"タイムカードの接続"_s);
        // ShownFailure may come back empty, and the general sentence then stands in, so the
        // message has a cause in either case.
        openTrouble_ = cause.isEmpty() ? u"サーバーに接続できませんでした。"_s : cause;
        // Which server it is, for the one who looks after it.
        if (const Result<ServerAddress> address = ParseServerAddress(settings_.databasePath); address.ok)
            openTrouble_ = u"接続先：%1 のポート %2（データベース「%3」）\n"_s.arg(address.value.host)
                               .arg(address.value.port)
                               .arg(address.value.database) +
                           openTrouble_;
        openRetryable_ = true;
        Caution(this, u"サーバーのワークプレースに接続できませんでした。\n"_s + openTrouble_);
        return false;
    }
    // A server workplace has neither state, so both flags are cleared before FinishStartUp turns
    // them into warnings.
    readOnly_ = false;
    damaged_ = false;
    connected_ = true;
    return true;
}

// A server workplace adds its short name to the title; a file leaves the title plain.
void TimeCardWindow::ShowWorkplaceInTitle()
{
    setWindowTitle(IsServerAddress(settings_.databasePath)
                       ? u"Time Card　－　"_s + WorkplaceShortName(settings_.databasePath)
                       : u"Time Card"_s);
}

namespace {

// A server that gave no answer, or none at all: asked again a moment later
// it may answer.
bool ServerDidNotAnswer(const QString& error)
{
    // An error the server did send back is not among these causes: it counts as an answer, and
    // asking again would not be expected to change it.
    const StorageCause cause = StorageCauseIn(error);
    return cause == StorageCause::ServerSilent || cause == StorageCause::ServerUnreachable ||
           cause == StorageCause::ServerLost;
}

}  // namespace

// Reads the recorded base hour, the payroll rules and the rule texts, and returns false if the
// server fell silent on one of them. An empty stamp means the start of the program; otherwise it
// names the pressed button, and the message says that this stamp was not recorded.
bool TimeCardWindow::ReadStartUpData(const QString& stamp)
{
    // Read beside the window in one go; a server that does not answer one
    // of them is not asked the rest.
    RecordedBaseHour recorded;
    // The reads fill local variables and the members are set only after the last one, so a server
    // that falls silent halfway leaves rules_ and ruleTexts_ as they were.
    PayrollRules rules = rules_;
    DbResult rulesRead;
    RuleTexts texts;
    DbResult textsRead;
    QString unanswered;
    WithDatabase([&](const QSqlDatabase& db) {
        recorded = ReadRecordedBaseHour(db);
        // Only silence stops the reading. Any other error is left in the result and the next read
        // is still tried.
        if (ServerDidNotAnswer(recorded.error)) {
            unanswered = recorded.error;
            return;
        }
        rulesRead = LoadPayrollRules(db, rules);
        if (!rulesRead && ServerDidNotAnswer(rulesRead.error)) {
            unanswered = rulesRead.error;
            return;
        }
        textsRead = LoadRuleTexts(db, &texts);
        if (!textsRead && ServerDidNotAnswer(textsRead.error))
            unanswered = textsRead.error;
    });
    if (!unanswered.isEmpty()) {
        // Stamps are computed with these rules: none goes in before they
        // are read.
        startReadPending_ = true;
        const QString cause = ShownFailure(unanswered, u"タイムカードの起動"_s);
        if (stamp.isEmpty()) {
            statusLine_->setText(u"サーバーから設定を読み込めませんでした。"_s);
            Caution(this, u"サーバーからタイムカードの設定（給料計算基準）を読み込めませんでした。\n"_s + cause +
                              u"\n「出勤」か「退勤」を押すと、もう一度読み込みます。"_s);
        } else {
            Caution(this, u"サーバーからタイムカードの設定（給料計算基準）を読み込めないため、"_s + stamp +
                              u"を記録していません。\n"_s + cause);
        }
        return false;
    }
    // From here on presses are no longer held back by RefuseWithoutStartUpData, and the follower
    // may report trouble with the list.
    startReadPending_ = false;
    FollowFileBaseHour(recorded);
    rules_ = rules;
    if (rulesRead)
        statusLine_->setText(rules_.CompanyName);
    // If the texts could not be read they are emptied, so the rule lines do not go on showing ones
    // from an earlier read.
    ruleTexts_ = textsRead ? texts : RuleTexts{};
    FillRuleLines();
    return true;
}

// Returns true when the press must be dropped. Suppose the server was silent at start-up and 出勤 is
// pressed: the settings are read again, and if that fails the user is told and the result is true;
// if it works the lists are filled and the press goes on.
bool TimeCardWindow::RefuseWithoutStartUpData(const QString& stamp)
{
    if (!startReadPending_)
        return false;
    if (!ReadStartUpData(stamp)) {
        RestoreFocus();
        return true;
    }
    // Read now: the lists the start left empty are read as well, and the
    // press goes on with the rules just read.
    RefreshAttendanceGrid();
    RefreshDayLists();
    return false;
}

// The common end of both ways of opening; connected_ and the two condition flags must be set by
// then. The warnings come last because ReadStartUpData and the refreshes may write to the status
// line, and the warning is what should remain there.
void TimeCardWindow::FinishStartUp()
{
    // The window starts with the person chosen by ID; a mouse press in the name box turns this
    // off.
    selectedById_ = true;
    // A server that did not answer is not asked for the lists either; the
    // name box looks names up at the first key.
    const bool read = ReadStartUpData({});
    if (read)
        nameBox_->Reset();

    // Setting the tick fires the toggled handler, which rearranges the window. The boxes start
    // clear, so only a stored tick needs any action.
    if (own_.Read(keys::timecard::TimeCheck11) == CheckBox::Ticked)
        automaticBreakBox_->setChecked(true);
    if (own_.Read(keys::timecard::TimeCheck22) == CheckBox::Ticked)
        perEmployeeBox_->setChecked(true);

    workingDate_ = Now().date();
    // One follower serves the window for its whole life. It asks for the database anew through the
    // callback and gets an empty one while connected_ is false, so it holds no handle across a
    // close.
    if (!follower_)
        follower_ = new ContentFollower(
            this,
            [this] { return connected_ ? QSqlDatabase::database(connection_, false) : QSqlDatabase(); },
            [this] { RefreshAttendanceGrid(); });
    // Looks that do not reach the workplace for a while: the list shown is
    // the last read, and the line says so until it is read again.
    follower_->SetLookTrouble([this](const QString&) {
        // While the start-up data is still missing, the status line already says so and must not
        // be overwritten by a message about the list.
        if (connected_ && !startReadPending_)
            ShowListTrouble(true);
    });
    RefreshAttendanceGrid();
    RefreshDayLists();
    if (damaged_) {
        statusLine_->setText(u"ファイルが破損しています。"_s);
        Caution(this, DamagedFileMessage(settings_.databasePath));
    }
    if (readOnly_) {
        statusLine_->setText(u"ファイルが読み取り専用です。"_s);
        Caution(this, u"このファイルには打刻できません。\n"_s +
                          FileTroubleText({FileTrouble::ReadOnly, {}}));
    } else if (!damaged_ && NewerFormatOf(settings_.databasePath) == NewerFormat::ReadOnly) {
        // It reads, but every stamp would be refused: said before the first one.
        statusLine_->setText(u"新しい形式のファイルです。"_s);
        Caution(this, u"このファイルには打刻できません。\n"_s + NewerFormatText(NewerFormat::ReadOnly));
    }
}

// Both clocks are set from one reading of the time, so they cannot show different seconds. At ten
// ticks a second the display lags a change of second by about a tenth.
void TimeCardWindow::Tick()
{
    const QDateTime now = Now();
    clockLabel_->setText(ClockDisplayText(now));
    secondClock_->setText(ClockTimeText(now.time()));
}

bool TimeCardWindow::eventFilter(QObject* watched, QEvent* e)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The test of the window leaves out widgets that have moved into a window of their own, such
    // as a popup; Enter keeps its usual meaning there.
    if (e->type() == QEvent::KeyPress && widget && widget->window() == this) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            // The key is consumed, so Enter on a stamp button moves the focus on and does not
            // press it.
            return true;
        }
    }
    // The name box looks names up and checks them itself (its own focus
    // handling); a click in it only says the person now goes by name.
    if ((watched == nameBox_ || watched == nameBox_->lineEdit()) && e->type() == QEvent::MouseButtonPress)
        selectedById_ = false;
    // The refresh is queued, not called here, because the list has yet to handle this very press
    // and must not have its rows replaced underneath it.
    if ((watched == scheduleList_->viewport() || watched == reservationList_->viewport()) &&
        e->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, this, &TimeCardWindow::RefreshDayLists);
    return QMainWindow::eventFilter(watched, e);
}

// ---- Administrator panel and options ---------------------------------------------------

void TimeCardWindow::ToggleAdminPanel()
{
    // Asks whether the panel is shown within this window, which does not depend on whether the
    // window itself is on screen at the moment. An open panel closes without asking for the
    // password.
    if (adminPanel_->isVisibleTo(this)) {
        CloseAdminPanel();
        return;
    }
    // Read again before the prompt, so that a password changed in another program since the start
    // is the one compared.
    ReloadSharedSettings();
    QInputDialog prompt(this);
    prompt.setObjectName(u"LoginPassword"_s);
    prompt.setWindowTitle(u"Login Password"_s);
    prompt.setLabelText(u"Kovaro　ログイン用のパスワードを入力してください"_s);
    prompt.setTextEchoMode(QLineEdit::Password);
    prompt.setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    QString typed = prompt.exec() == QDialog::Accepted ? prompt.textValue() : QString();
    prompt.setTextValue(QString());
    const bool matches = PasswordMatches(settings_.adminPassword, typed);
    typed.fill(QChar(u' '));
    typed.clear();
    if (!matches) {
        MessageRequest r;
        r.icon = QMessageBox::NoIcon;
        r.title = u"管理者ログイン"_s;
        r.text = u"パスワードが正しくありません。もう一度入力してください !"_s;
        ShowMessage(this, r);
        return;
    }
    adminPanel_->show();
    adminPanel_->raise();
    // In the per-employee layout the window may be shorter than the panel, which would cut off its
    // lower part.
    if (OuterHeightTwips() < kStandardHeightTwips)
        SetOuterHeightTwips(kStandardHeightTwips);
}

// Goes back to the height stored in the settings, not to the height just before the panel opened.
// With a stored 6000 the window returns to 6000 in the per-employee layout, but to 8250 in the
// full one, which needs the room.
void TimeCardWindow::CloseAdminPanel()
{
    adminPanel_->hide();
    int height = own_.Read(keys::timecard::AmainWindowHeight);
    if (!perEmployeeBox_->isChecked() && height < kStandardHeightTwips)
        height = kStandardHeightTwips;
    SetOuterHeightTwips(height);
}

// With automatic breaks the entry disappears and the clock-out button moves from 9000 to 7200,
// into the space it left. Only the horizontal place changes, and what was typed in the box stays
// there.
void TimeCardWindow::ApplyBreakEntryLayout(bool automatic)
{
    breakEntry_->setVisible(!automatic);
    breakCaption_->setVisible(!automatic);
    QRect place = clockOutButton_->geometry();
    place.moveLeft(Px(automatic ? 7200 : 9000));
    clockOutButton_->setGeometry(place);
}

void TimeCardWindow::ApplyAttendanceViewLayout(bool perEmployee)
{
    auto moveTop = [](QWidget* w, int topTwips) {
        QRect r = w->geometry();
        r.moveTop(Px(topTwips));
        w->setGeometry(r);
    };
    // The four controls below the grid move by the same 3120 twips, for instance 7320 - 4200, so
    // their distances to one another stay the same in both layouts. A new control under the grid
    // has to move with them.
    moveTop(statusLine_, perEmployee ? 4200 : 7320);
    moveTop(secondClock_, perEmployee ? 3840 : 6960);
    moveTop(separator_, perEmployee ? 4680 : 7800);
    moveTop(listsFrame_, perEmployee ? 4740 : 7860);
    if (!perEmployee && OuterHeightTwips() < kStandardHeightTwips)
        SetOuterHeightTwips(kStandardHeightTwips);
    // The box has already changed state when its signal arrives, so the height is worked out for
    // the new layout.
    ApplyGridHeight();
}

void TimeCardWindow::ApplyGridHeight()
{
    // The per-employee layout has a fixed short grid. Otherwise the grid is tall, or shrinks with
    // a window under the standard height: 6000 twips outside gives 6000 - 3555 = 2445. At 8250 the
    // formula gives 4695, the tall height, so there is no jump at the limit.
    int twips = kGridTallTwips;
    if (perEmployeeBox_->isChecked())
        twips = kGridShortTwips;
    else if (OuterHeightTwips() < kStandardHeightTwips)
        twips = OuterHeightTwips() - 3555;
    // A window lower than 3555 twips has no room left for the grid, and the last usable height is
    // kept.
    if (twips < 0)
        return;
    QRect r = grid_->geometry();
    r.setHeight(Px(twips));
    grid_->setGeometry(r);
}

// Adds the fixed frame allowance to the client height, so 7680 twips inside are 8250 outside. This
// is the form in which heights are compared and stored; SetOuterHeightTwips goes the other way.
int TimeCardWindow::OuterHeightTwips() const { return height() * kTwipsPerPixel + kFrameHeightTwips; }

void TimeCardWindow::SetOuterHeightTwips(int twips)
{
    resize(width(), Px(std::max(twips - kFrameHeightTwips, 0)));
}

void TimeCardWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const int outerWidth = width() * kTwipsPerPixel + kFrameWidthTwips;
    banner_->resize(width(), banner_->height());
    // 765 is the standard outer width of 12000 less the grid's 11235, so the side margins stay the
    // same as the window widens. Under 765 the last widths are kept, since the result would be
    // negative.
    if (outerWidth - 765 >= 0) {
        grid_->resize(Px(outerWidth - 765), grid_->height());
        inputFrame_->resize(Px(outerWidth - 765), inputFrame_->height());
    }
    // Called from here, the height follows both the user's dragging and SetOuterHeightTwips. It
    // changes the grid alone and never the window, so it cannot set off another resize.
    ApplyGridHeight();
}

void TimeCardWindow::ChooseBannerPicture()
{
    // The name is dropped before the dialog opens. After a cancel the picture stays on screen for
    // now, but an empty name is saved at the close and the next start shows the plain strip.
    bannerPictureFile_.clear();
    FileRequest request;
    request.mode = FileDialogMode::Open;
    request.title = u"画像ファイルを開く"_s;
    request.filter = u"すべてのﾌｧｲﾙ(*.*) (*)"_s;
    const QString file = AskFileName(this, request);
    if (file.isEmpty())
        return;
    bannerPictureFile_ = file;
    QImageReader reader(file);
    const QImage image = reader.read();
    // The file is decoded before the strip is touched, so after an unreadable one the earlier
    // picture is still shown.
    if (image.isNull()) {
        MessageRequest r;
        r.icon = QMessageBox::Critical;
        r.title = u"入力事項の確認"_s;
        r.text = u"読み込めない形式のﾌｧｲﾙです。"_s;
        ShowMessage(this, r);
        return;
    }
    static_cast<BannerStrip*>(banner_)->SetPicture(QPixmap::fromImage(image));
}

void TimeCardWindow::StartTodaysShiftViewer()
{
    // By its absolute path beside this program, never through PATH.
    // On the file this time card has open.
    const LaunchOutcome launched =
        LaunchCompanionProgram(TodaysShiftProgram(), QCoreApplication::applicationDirPath(),
                               CompanionArguments(settings_.databasePath));
    // Any outcome but a start is reported together with the path that was tried, which shows where
    // the program was expected.
    if (launched.status != LaunchStatus::Started)
        Inform(this, u"今日のシフトを表示するプログラムを起動できませんでした。\n"_s + launched.path);
}

// ---- Closing ------------------------------------------------------------------------

void TimeCardWindow::closeEvent(QCloseEvent* e)
{
    MessageRequest r;
    r.icon = QMessageBox::Information;
    r.title = u"Information"_s;
    r.text = u"タイムカードを終了します。よろしいですか。"_s;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is the default, so a stray Enter does not end the time card.
    r.defaultButton = QMessageBox::No;
    if (ShowMessage(this, r) != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    // The administrator's break choice lives in these settings: a file that
    // takes none of them is told, not dropped in silence.
    if (!SaveOwnSettings())
        Caution(this, SettingsWriteFailureText(own_.FilePath()));
    // The order matters: the grid is emptied, then the connections close, then the lock goes.
    // Released any earlier, the lock would let another program replace the file while it is still
    // open here.
    gridModel_->clear();
    if (connected_) {
        CloseWorkplaceConnections();
        // Keeps the destructor from closing again, and gives the follower an empty database if it
        // looks once more before the window is gone.
        connected_ = false;
    }
    lock_.Release();
    e->accept();
}

bool TimeCardWindow::SaveOwnSettings()
{
    // Every write is tried, whichever fails.
    bool written = true;
    // The write has already happened when its result arrives as the argument, so an earlier
    // failure does not skip a later write. One failure is enough to make the final result false.
    const auto keep = [&written](bool ok) { written = ok && written; };
    // A minimised window has no useful place or size of its own, so the values stored before are
    // left standing.
    if (!isMinimized()) {
        const QRect frame = geometry();
        keep(own_.Write(keys::timecard::MainLeft, frame.left() * kTwipsPerPixel));
        keep(own_.Write(keys::timecard::MainTop, frame.top() * kTwipsPerPixel));
        // Stored as an outer size, the reverse of LoadSettings: 11880 twips inside are written as
        // 12000. Change both sides together, or the window would grow or shrink with each run.
        keep(own_.Write(keys::timecard::AmainWindowWidth, width() * kTwipsPerPixel + kFrameWidthTwips));
        keep(own_.Write(keys::timecard::AmainWindowHeight, OuterHeightTwips()));
    }
    keep(own_.Write(keys::timecard::PictureFile, bannerPictureFile_));
    keep(own_.Write(keys::timecard::TimeCheck11,
                    automaticBreakBox_->isChecked() ? CheckBox::Ticked : CheckBox::Clear));
    keep(own_.Write(keys::timecard::TimeCheck22,
                    perEmployeeBox_->isChecked() ? CheckBox::Ticked : CheckBox::Clear));
    // The sync counts like a write: values accepted in memory that do not reach the file are a
    // failure too, and closeEvent then tells the user.
    keep(own_.Sync());
    return written;
}

}  // namespace divez
