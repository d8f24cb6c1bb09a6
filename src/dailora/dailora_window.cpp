#include "dailora/dailora_window.h"

#include "data/content_mark.h"

#include "workplace/file_trouble.h"

#include "chart/shift_chart.h"
#include "chart/today_panel.h"
#include "dailora/viewer_store.h"
#include "data/database.h"
#include "data/server_address.h"
#include "data/server_work_beside.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/server_connect_dialog.h"
#include "workplace/rebase.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace divez {

namespace {

constexpr int kTwipsPerPx = 15;
constexpr int kWindowWidth = 7365;
const QString kAllDuties = QStringLiteral("すべての勤務担当");
// How often the viewer looks whether the open file is still the one at its path.
constexpr int kFileCheckMs = 2000;

int Px(double twips) { return qRound(twips / kTwipsPerPx); }
// Twips between a bar's time and the bar's left end or the row's ends.
constexpr double kBarTextPadTwips = 30;

// One workplace named twice: the same server address, or the same file.
bool SameWorkplace(const QString& a, const QString& b)
{
    if (IsServerAddress(a) || IsServerAddress(b)) {
        const Result<ServerAddress> x = ParseServerAddress(a);
        const Result<ServerAddress> y = ParseServerAddress(b);
        return x && y && *x == *y;
    }
    return SameFile(a, b);
}

QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(Px(left), Px(top), qMax(1, Px(width)), qMax(1, Px(height)));
}

// Windows colour values are blue-green-red.
QColor FromBgr(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

const Setting<int> kViewerLeft{"Settings/MainLeft", 0};
const Setting<int> kViewerTop{"Settings/MainTop", 0};

}  // namespace

// The timeline area (Picture1): the axis strip with its hour texts and
// current-time tick, and the rows area with the 3-hour grid lines, the bars,
// their names and the current-time line. Painted from the geometry only.
class ViewerTimeline : public QWidget {
public:
    explicit ViewerTimeline(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Picture1"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

    void SetAxisText(const QString& text) { axisText_ = text; }
    void SetBars(QList<ViewerBar> bars)
    {
        bars_ = std::move(bars);
        update();
    }
    void SetNowX(double x)
    {
        nowX_ = x;
        update();
    }
    const QList<ViewerBar>& Bars() const { return bars_; }
    double NowX() const { return nowX_; }
    QString AxisText() const { return axisText_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int rowsTop = 360;  // the rows area (Picture6) below the axis strip
        // Axis strip: the hour texts on their band.
        QFont axisFont(QStringLiteral("IPAGothic"));
        axisFont.setStyleHint(QFont::Monospace);
        axisFont.setPointSizeF(8.25);
        p.fillRect(TwipsRect(0, 120, 8130, 255), FromBgr(0xF2E6E6));
        p.setFont(axisFont);
        p.setPen(Qt::black);
        p.drawText(TwipsRect(0, 120, 8130, 255), Qt::AlignLeft | Qt::AlignVCenter, axisText_);
        // Grid lines every three hours.
        p.setPen(QPen(palette().color(QPalette::Button), 1));
        for (int k = 0; k <= 8; ++k) {
            const int x = Px(240 + 720 * k);
            p.drawLine(x, Px(rowsTop), x, height());
        }
        // Bars and names.
        QFont barFont = font();
        barFont.setPointSizeF(8);
        for (const ViewerBar& bar : bars_) {
            const QRect r = TwipsRect(bar.left, rowsTop + bar.top, bar.width, 270);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(bar.undecided ? FromBgr(0xC0C0FF) : FromBgr(0xFFC0C0));
            if (bar.width > 0)
                p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setFont(barFont);
            if (bar.width > 0) {
                // The charts' rule: a time too long for its bar runs on whole
                // past the bar's end, beside the name, cut only where the row
                // has no room for it.
                const FittedBarText fitted = FitBarText(
                    bar.text, QFontMetricsF(barFont, this), kTwipsPerPx, bar.left + kBarTextPadTwips,
                    RoomBesideName(kBarTextPadTwips, width() * kTwipsPerPx - kBarTextPadTwips, bar.left,
                                   bar.left + bar.width, bar.nameLeft, bar.nameLeft + 5760, kBarTextPadTwips));
                p.drawText(QRectF(fitted.left / kTwipsPerPx, r.top(), fitted.width / kTwipsPerPx + 1, r.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, fitted.text);
            }
            if (!bar.name.isEmpty())
                p.drawText(TwipsRect(bar.nameLeft, rowsTop + bar.top, 5760, 255),
                           Qt::AlignLeft | Qt::AlignVCenter, bar.name);
        }
        // The current-time line and its tick in the axis strip.
        p.setPen(QPen(FromBgr(0xC0C0FF), 1));
        const int x = Px(nowX_);
        p.drawLine(x, Px(rowsTop), x, height());
        p.drawLine(x, Px(360), x, Px(495));
    }

private:
    QString axisText_;
    QList<ViewerBar> bars_;
    double nowX_ = -1000;
};

// The row scroller (UpDown1): a value from 20 to the day's rows, moved one
// step by its arrows; the up arrow shows later rows.
class ViewerUpDown : public QWidget {
public:
    explicit ViewerUpDown(QWidget* parent, std::function<void(int)> changed)
        : QWidget(parent), changed_(std::move(changed))
    {
        setObjectName(QStringLiteral("UpDown1"));
        auto* up = new QToolButton(this);
        up->setObjectName(QStringLiteral("UpDown1Up"));
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(this);
        down->setObjectName(QStringLiteral("UpDown1Down"));
        down->setArrowType(Qt::DownArrow);
        up->setGeometry(0, 0, 20, 17);
        down->setGeometry(21, 0, 20, 17);
        connect(up, &QToolButton::clicked, this, [this] { Step(1); });
        connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    }
    void SetRange(int minimum, int maximum, int value)
    {
        minimum_ = minimum;
        maximum_ = maximum;
        value_ = value;
    }
    int Value() const { return value_; }
    void Step(int by)
    {
        const int next = qBound(minimum_, value_ + by, maximum_);
        if (next == value_)
            return;
        value_ = next;
        changed_(value_);
    }

private:
    std::function<void(int)> changed_;
    int minimum_ = kViewerSlots;
    int maximum_ = kViewerSlots;
    int value_ = kViewerSlots;
};

DailoraWindow::DailoraWindow(QWidget* parent)
    : QDialog(parent),
      connectionName_(QStringLiteral("dailora-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      clock_([] { return QTime::currentTime(); })
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    BuildControls();

    // Load: today, the stored position, the version, the folder, the base
    // hour and the file; a value that is not a number keeps the default.
    shownDate_ = QDate::currentDate();
    SettingsStore own(QStringLiteral("Dailora"));
    const std::optional<int> left = own.TryRead(kViewerLeft);
    const std::optional<int> top = own.TryRead(kViewerTop);
    move(Px(left.value_or(0)), Px(top.value_or(0)));
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    version_->setText(ViewerVersionText(version.majorVersion(), version.minorVersion(), version.microVersion()));
    const SettingsStore shared;
    databaseFolder_ = shared.Read(keys::FileParth1);
    baseHour_ = qBound(0, shared.TryRead(keys::StartTime).value_or(0), 12);
    settingBaseHour_ = baseHour_;
    databasePath_ = shared.Read(keys::cdbFileName);
    timeline_->SetAxisText(TodayAxisText(baseHour_));
    ApplyLayout(ViewerLayoutFor(0, false));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(10000);
    connect(timer_, &QTimer::timeout, this, &DailoraWindow::UpdateNowLine);
    timer_->start();
    UpdateNowLine();

    // The day shown follows what other programs write meanwhile (a shop's
    // other PC, the main program on this one).
    follower_ = new ContentFollower(
        this, [this] { return connectionState_ == QStringLiteral("Open") ? db_ : QSqlDatabase(); },
        [this] { Redraw(); });
    // A look that does not reach the workplace reads nothing: the day shown
    // is then the last one read, and the status line says so (and since
    // when) for as long as the workplace stays away.
    follower_->SetLookTrouble([this](const QString& cause) { KeepDayShown(cause); });

    // The open handle keeps reading the file it opened: a file moved away or
    // another one put at its path (a copy moved over it) would go on showing
    // the old day without a word.
    fileCheck_ = new QTimer(this);
    fileCheck_->setObjectName(QStringLiteral("FileCheckTimer"));
    fileCheck_->setInterval(kFileCheckMs);
    connect(fileCheck_, &QTimer::timeout, this, &DailoraWindow::CheckFileStillThere);
    fileCheck_->start();

    // Opens again while another program finishes its write (see OpenSharedDatabase).
    retryTimer_ = new QTimer(this);
    retryTimer_->setObjectName(QStringLiteral("RetryTimer"));
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, &DailoraWindow::RetryOpen);
}

DailoraWindow::~DailoraWindow() { CloseConnection(); }

void DailoraWindow::WithDatabase(const std::function<void(const QSqlDatabase&)>& work)
{
    // A file another program holds for a long write is waited for beside
    // the window too: the clock and the now line go on.
    if (!beside_)
        beside_ = std::make_unique<ServerWorkBeside>(true);
    beside_->Run(db_, work);
}

void DailoraWindow::BuildControls()
{
    setFixedWidth(Px(kWindowWidth));
    const QColor buttonBack = FromBgr(0xF2E6E6);

    perDuty_ = new QCheckBox(QStringLiteral("勤務担当別(&T)"), this);
    perDuty_->setObjectName(QStringLiteral("Check3"));
    perDuty_->setToolTip(QStringLiteral("勤務担当（勤務場所）ごとにシフトを管理します"));
    perDuty_->setGeometry(TwipsRect(360, 120, 1620, 255));
    connect(perDuty_, &QCheckBox::clicked, this, &DailoraWindow::SetPerDutyView);

    dutyPicker_ = new QComboBox(this);
    dutyPicker_->setObjectName(QStringLiteral("dbcShift"));
    dutyPicker_->setToolTip(QStringLiteral("勤務担当区分"));
    dutyPicker_->setEditable(true);
    dutyPicker_->setInsertPolicy(QComboBox::NoInsert);
    dutyPicker_->setGeometry(TwipsRect(2040, 120, 2655, 315));
    dutyPicker_->hide();
    connect(dutyPicker_, &QComboBox::activated, this, [this](int) { ApplyPickedDuty(); });
    connect(dutyPicker_->lineEdit(), &QLineEdit::returnPressed, this, &DailoraWindow::ApplyPickedDuty);
    connect(dutyPicker_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            return;
        // Emptying the picker goes back to all duties at once.
        dutyFilter_ = 0;
        ResetDutyPicker();
        Redraw();
    });

    const auto dayButton = [&](const QString& name, const QString& caption, const QString& tip, int left,
                               int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setGeometry(TwipsRect(left, 120, width, 315));
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, buttonBack);
        b->setPalette(pal);
        return b;
    };
    connect(dayButton(QStringLiteral("Command2"), QStringLiteral("↑"), QStringLiteral("今日のシフト"), 5880, 375),
            &QPushButton::clicked, this, &DailoraWindow::GoToToday);
    connect(dayButton(QStringLiteral("Command4"), QStringLiteral("<"), QStringLiteral("前日に移動"), 6360, 255),
            &QPushButton::clicked, this, &DailoraWindow::GoToPreviousDay);
    connect(dayButton(QStringLiteral("Command3"), QStringLiteral(">"), QStringLiteral("翌日に移動"), 6600, 255),
            &QPushButton::clicked, this, &DailoraWindow::GoToNextDay);

    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame5"));
    frame_->setFrameShape(QFrame::NoFrame);

    timeline_ = new ViewerTimeline(frame_);

    schedule_ = new QListWidget(frame_);
    schedule_->setObjectName(QStringLiteral("List1"));
    schedule_->setToolTip(QStringLiteral("今日の予定"));
    schedule_->hide();

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9);
    clock_label_ = new QLabel(frame_);
    clock_label_->setObjectName(QStringLiteral("Label1"));
    clock_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clock_label_->setFont(bold);

    upDown_ = new ViewerUpDown(frame_, [this](int value) { ScrollShiftRows(value); });
    upDown_->hide();
    range_ = new QLabel(frame_);
    range_->setObjectName(QStringLiteral("Label4"));
    range_->setFont(bold);
    range_->hide();
    for (QLabel* grey : {clock_label_, range_}) {
        QPalette pal = grey->palette();
        pal.setColor(QPalette::WindowText, palette().color(QPalette::Dark));
        grey->setPalette(pal);
    }

    QFont footer = font();
    footer.setBold(true);
    footer.setPointSizeF(8.25);
    auto* company = new ClickLabel(this);
    company->setObjectName(QStringLiteral("Label10"));
    company->setAlignment(Qt::AlignCenter);
    company->setFont(footer);
    connect(company, &ClickLabel::clicked, this, &DailoraWindow::ToggleFileNameLine);
    company_ = company;
    auto* fileName = new ClickLabel(this);
    fileName->setObjectName(QStringLiteral("Label18"));
    fileName->setAlignment(Qt::AlignCenter);
    QFont underlined = footer;
    underlined.setUnderline(true);
    fileName->setFont(underlined);
    QPalette blue = fileName->palette();
    blue.setColor(QPalette::WindowText, FromBgr(0xC00000));
    fileName->setPalette(blue);
    fileName->setCursor(Qt::PointingHandCursor);
    fileName->hide();
    connect(fileName, &ClickLabel::clicked, this, &DailoraWindow::OpenOtherDatabase);
    fileName_ = fileName;
    auto* serverLink = new ClickLabel(this);
    serverLink->setObjectName(QStringLiteral("ServerLink"));
    serverLink->setText(QStringLiteral("サーバー..."));
    serverLink->setToolTip(QStringLiteral("サーバーのワークプレースを開きます"));
    serverLink->setFont(underlined);
    serverLink->setPalette(blue);
    serverLink->setCursor(Qt::PointingHandCursor);
    serverLink->hide();
    connect(serverLink, &ClickLabel::clicked, this, &DailoraWindow::OpenServerWorkplace);
    serverLink_ = serverLink;
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("lblVersion"));
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version_->setFont(footer);

    // The close button lies below the visible area: Esc reaches it.
    auto* close = new QPushButton(QStringLiteral("close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setAutoDefault(false);
    close->setGeometry(TwipsRect(0, 20000, 600, 300));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void DailoraWindow::ApplyLayout(const ViewerLayout& l)
{
    layout_ = l;
    frame_->setGeometry(TwipsRect(120, 480, 7095, l.frameHeight));
    timeline_->setGeometry(TwipsRect(240, 240, 6570, l.timelineHeight));
    schedule_->setGeometry(TwipsRect(240, l.listTop, 6570, kViewerListHeight));
    clock_label_->setGeometry(TwipsRect(5760, l.clockTop, 855, 255));
    upDown_->setGeometry(TwipsRect(240, l.scrollerTop, 615, 255));
    range_->setGeometry(TwipsRect(1320, l.rangeTop, 2175, 255));
    upDown_->setVisible(l.scroller);
    range_->setVisible(l.scroller);
    company_->setGeometry(TwipsRect(120, l.companyTop, 7095, 255));
    fileName_->setGeometry(TwipsRect(120, l.fileNameTop, 4800, 255));
    version_->setGeometry(TwipsRect(4920, l.versionTop, 2295, 255));
    serverLink_->setGeometry(TwipsRect(4920, l.fileNameTop, 1080, 255));
    serverLink_->raise();
    // The window's outer height includes its title bar (about 510 twips).
    setFixedHeight(qMax(1, Px(l.windowHeight - 510)));
}

void DailoraWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    OpenSharedDatabase();
}

void DailoraWindow::CloseConnection()
{
    // The work beside has a connection of its own to the same workplace
    // (kept while a work of it is under way: it ends on its own).
    if (beside_ && !beside_->Busy())
        beside_.reset();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        CloseWorkplaceFile(connectionName_);
}

namespace {

// A file another program is writing is opened again this many times, spread
// over about the busy budget, before the viewer gives up and says so.
constexpr int kOpenRetries = 5;

int RetryIntervalMs()
{
    return qMax(50, BusyBudgetMs() / kOpenRetries);
}

}  // namespace

void DailoraWindow::OpenSharedDatabase()
{
    retryTimer_->stop();
    retriesLeft_ = kOpenRetries;
    TryOpenDatabase();
}

bool DailoraWindow::WaitingToOpen() const
{
    return retryTimer_->isActive();
}

void DailoraWindow::RetryOpen()
{
    // A look at the file waits for nothing: while the writer is still at it
    // the window stays live instead of sitting in the open's busy wait. The
    // last try is a whole open, so the failure names what it found then.
    --retriesLeft_;
    const FileTrouble trouble = ClassifyFileTrouble(databasePath_).kind;
    if (trouble == FileTrouble::Busy && retriesLeft_ > 0) {
        retryTimer_->start(RetryIntervalMs());
        return;
    }
    TryOpenDatabase();
}

void DailoraWindow::TryOpenDatabase()
{
    if (databasePath_.isEmpty()) {
        company_->setText(QStringLiteral("使用するデータベースのファイル名が入力されていません。　Click　↓"));
        ApplyLayout(ViewerLayoutFor(0, false));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shownDate_ = QDate::currentDate();
    CloseConnection();
    // Read-only: the viewer never writes the workplace file. Its pages are
    // checked all the same, so a damaged file is named as such. A server
    // keeps its own pages: it is only connected to.
    const bool server = IsServerAddress(databasePath_);
    CheckedOpen checked;
    if (server)
        checked.result = OpenWorkplaceFile(databasePath_, connectionName_, /*readOnly=*/true);
    else
        checked = OpenCheckedWorkplaceFile(databasePath_, connectionName_, /*readOnly=*/true);
    DbResult opened = checked.result;
    std::optional<QString> company;
    QList<Duty> duties;
    if (opened) {
        db_ = QSqlDatabase::database(connectionName_, false);
        const auto read = ReadCompanyName(db_);
        if (!read)
            opened = DbResult::FailFrom(read);
        else
            company = *read;
    }
    if (opened)
        opened = DutyRecordset(db_, &duties);
    QApplication::restoreOverrideCursor();
    if (!opened) {
        const QString failure = opened.error;
        CloseConnection();
        connectionState_ = QStringLiteral("Close");
        // A file another program is writing is opened again on a timer, so
        // the window stays live and opens once the writer is done. A write
        // left half done by a program that ended is no such case: nobody
        // finishes it, and the message says who undoes it.
        if (server) {
            const QString cause = ShownFailure(failure, QStringLiteral("今日のシフトの接続"));
            Caution(this,
                    QStringLiteral("サーバーのワークプレースに接続できませんでした。接続先を確認してください。\n") +
                        (cause.isEmpty() ? QStringLiteral("サーバーに接続できませんでした。") : cause),
                    QStringLiteral("Caution"));
            return;
        }
        const FileTrouble trouble = checked.damaged ? FileTrouble::None : ClassifyFileTrouble(databasePath_).kind;
        const bool beingWritten = trouble == FileTrouble::Busy;
        if (beingWritten && retriesLeft_ > 0) {
            company_->setText(QStringLiteral("他のプログラムがファイルに書き込み中です。終わるのを待って開き直しています…"));
            retryTimer_->start(RetryIntervalMs());
            return;
        }
        const QString text =
            QStringLiteral("データベースの接続に失敗しました。ファイル名を確認してください。");
        // The second line names the cause; a file another program is still
        // writing is named as such (a read-only viewer cannot finish it).
        const QString cause = checked.damaged ? QStringLiteral("\n") + DamagedFileMessage(databasePath_, false)
                                              : OpenFailureCause(databasePath_, failure);
        QString message = OpenFailureHeading(text, cause) + QLatin1Char('\n') + cause;
        if (beingWritten) {
            message += QStringLiteral("\n（自動で%1回開き直しましたが、書き込みが終わりませんでした。）").arg(kOpenRetries);
            company_->clear();
        }
        Caution(this, message, QStringLiteral("Caution"));
        return;
    }
    FollowFileBaseHour();
    if (company)
        companyName_ = *company;
    company_->setText(companyName_);
    fileName_->setText(QStringLiteral("FILE NAME : ") + ViewerFileName(databasePath_));
    duties_ = duties;
    {
        const QSignalBlocker block(dutyPicker_);
        dutyPicker_->clear();
        for (const Duty& d : duties_)
            dutyPicker_->addItem(d.name, d.id);
    }
    dutyFilter_ = 0;
    const bool perDuty = SettingsStore().TryRead(keys::Check3).value_or(CheckBox::Clear) == CheckBox::Ticked;
    perDuty_->setChecked(perDuty);
    dutyPicker_->setVisible(perDuty);
    ResetDutyPicker();
    connectionState_ = QStringLiteral("Open");
    // The file as opened: another one put at its path later is told apart.
    openedFileId_ = server ? QByteArray() : FileIdentity(databasePath_);
    fileMissing_ = false;
    dayRead_ = false;
    readTroubleShown_ = false;
    company_->setToolTip(QString());
    Redraw();
    // What could be read is shown; the message says why it may be incomplete.
    if (checked.damaged)
        Caution(this, DamagedFileMessage(databasePath_), QStringLiteral("Caution"));
}

void DailoraWindow::FollowFileBaseHour()
{
    // The file records the base hour its times follow (written with the
    // times); the bars are drawn on that hour whatever the settings say.
    SettingsStore shared;
    const BaseHourFollowUp followUp =
        CompareWithFile(ReadRecordedBaseHour(db_), settingBaseHour_, shared.Read(keys::CmbStartTime));
    baseHour_ = followUp.fileHour;
    timeline_->SetAxisText(TodayAxisText(baseHour_));
    if (!followUp.differs)
        return;
    // Settings left behind by a base-hour change that ended early follow the
    // file the three programs share; a file opened for this run only leaves
    // them alone.
    if (!SameWorkplace(databasePath_, shared.Read(keys::cdbFileName)))
        return;
    const bool saved = SaveFollowedBaseHour(shared, followUp);
    settingBaseHour_ = followUp.fileHour;
    Inform(this, BaseHourFollowedMessage(followUp));
    if (!saved)
        Caution(this, QStringLiteral("基準時刻を設定に保存できませんでした。"), QStringLiteral("Caution"));
}

void DailoraWindow::OpenOtherDatabase()
{
    FileRequest request;
    request.mode = FileDialogMode::Open;
    request.title = QStringLiteral("ファイルを開く");
    request.folder = databaseFolder_;
    request.filter = QStringLiteral("qrdﾌｧｲﾙ (*.qrd);;すべてのﾌｧｲﾙ (*)");
    const QString chosen = AskFileName(this, request);
    if (chosen.isEmpty())
        return;
    // For this run only: the next start opens the stored file again.
    databasePath_ = chosen;
    OpenSharedDatabase();
}

void DailoraWindow::OpenServerWorkplace()
{
    // The main program's own form: the same fields, encryption choices and
    // connection test, and the same keeping of the typed password.
    ServerConnectDialog form(QStringLiteral("サーバーのワークプレースを開く"), this);
    if (IsServerAddress(databasePath_))
        if (const Result<ServerAddress> shown = ParseServerAddress(databasePath_))
            form.SetAddress(*shown);
    if (form.exec() != QDialog::Accepted)
        return;
    const ServerAddress chosen = form.Address();
    // Nothing typed: the password in use (handed over by the main program,
    // sealed, or libpq's file) stays the one used.
    if (!chosen.password.isEmpty() && !KeepServerPassword(chosen, form.SavePassword()))
        Caution(this, QStringLiteral("パスワードを保存できませんでした。このプログラムを終了するまでは記憶しています。"));
    // For this run only: the next start opens the stored workplace again.
    databasePath_ = ServerUri(chosen);
    OpenSharedDatabase();
}

void DailoraWindow::ToggleFileNameLine()
{
    fileName_->setVisible(fileName_->isHidden());
    serverLink_->setVisible(!fileName_->isHidden());
    if (!fileName_->isHidden() && fileName_->text().isEmpty())
        fileName_->setText(QStringLiteral("FILE NAME : "));
}

void DailoraWindow::ResetDutyPicker()
{
    const QSignalBlocker block(dutyPicker_);
    dutyPicker_->setCurrentIndex(-1);
    dutyPicker_->setEditText(kAllDuties);
}

void DailoraWindow::GoToToday()
{
    shownDate_ = QDate::currentDate();
    Redraw();
}

void DailoraWindow::GoToNextDay()
{
    shownDate_ = shownDate_.addDays(1);
    Redraw();
}

void DailoraWindow::GoToPreviousDay()
{
    shownDate_ = shownDate_.addDays(-1);
    Redraw();
}

void DailoraWindow::SetPerDutyView(bool on)
{
    perDuty_->setChecked(on);
    dutyPicker_->setVisible(on);
    dutyFilter_ = 0;
    if (on)
        ResetDutyPicker();
    Redraw();
}

void DailoraWindow::ApplyPickedDuty()
{
    const QString text = dutyPicker_->currentText();
    if (text.isEmpty()) {
        dutyFilter_ = 0;
        Redraw();
        return;
    }
    const int index = dutyPicker_->findText(text, Qt::MatchExactly);
    if (index < 0) {
        // Text that names no duty ("すべての勤務担当" too) goes back to all.
        dutyFilter_ = 0;
        ResetDutyPicker();
        Redraw();
        return;
    }
    dutyFilter_ = dutyPicker_->itemData(index).toInt();
    Redraw();
}

void DailoraWindow::Redraw()
{
    if (connectionState_ != QStringLiteral("Open"))
        return;
    // A write another program makes after these reads is seen at the next
    // look: the mark is taken just before them (on a server with them,
    // beside the window, so a server that stops answering never stops the
    // window's clock there).
    const bool markBeside = follower_ && IsServerAddress(databasePath_);
    if (follower_ && !markBeside)
        follower_->Rebase();
    QList<ScheduleEntry> entries;
    QList<TodayShift> shifts;
    bool entriesRead = false;
    bool shiftsRead = false;
    QString entriesFailure;
    QString shiftsFailure;
    std::optional<ContentMark> mark;
    WithDatabase([&](const QSqlDatabase& db) {
        if (markBeside && !InTransaction(db))
            mark = ReadContentMark(db);
        const DbResult entriesResult = LoadScheduleEntries(db, shownDate_, &entries);
        entriesRead = entriesResult.ok;
        entriesFailure = entriesResult.error;
        // A server that left the first read unanswered is not asked again.
        if (!entriesRead)
            return;
        const DbResult shiftsResult = LoadTodayShifts(db, shownDate_, dutyFilter_, &shifts);
        shiftsRead = shiftsResult.ok;
        shiftsFailure = shiftsResult.error;
    });
    if (!entriesRead || !shiftsRead) {
        KeepDayShown(!entriesRead ? entriesFailure : shiftsFailure);
        return;
    }
    if (markBeside)
        follower_->Rebase(mark);
    dayRead_ = true;
    dayReadAt_ = QTime::currentTime();
    dayReadDate_ = shownDate_;
    dayReadDuty_ = dutyFilter_;
    if (readTroubleShown_) {
        readTroubleShown_ = false;
        company_->setText(companyName_);
        company_->setToolTip(QString());
    }
    if (fileMissing_)
        ShowFileMissingNote();
    ShowTodaysSchedule(entries);
    ShowShiftTimeline(shifts);
}

void DailoraWindow::KeepDayShown(const QString& failure)
{
    // The day last read stays up rather than one that looks empty. The mark
    // the look compares with becomes one no read settles, so the next look
    // that reaches the workplace reads the day again even when nobody
    // wrote meanwhile. Said on the status line, not in a box: the looks come
    // every two seconds while the server stays away.
    if (follower_)
        follower_->Rebase(ContentMark{0, 0, /*settled=*/false});
    const QString cause = ShownFailure(failure, QStringLiteral("今日のシフトの読み込み"));
    QString shortCause = cause.section(QChar(u'。'), 0, 0).section(QChar(u'（'), 0, 0);
    if (shortCause.isEmpty())
        shortCause = QStringLiteral("読み込めませんでした");
    if (dayRead_ && dayReadDate_ == shownDate_ && dayReadDuty_ == dutyFilter_) {
        company_->setText(QStringLiteral("表示は前回読み込んだ内容です（") + dayReadAt_.toString(QStringLiteral("HH:mm")) +
                          QStringLiteral(" 時点。") + shortCause + QStringLiteral("）"));
    } else if (dayRead_) {
        // Another day (or duty) than the one read: its caption is up, and the
        // bars of the day read before would pass for it. Shown as not read.
        ShowTodaysSchedule({});
        ShowShiftTimeline({});
        company_->setText(QStringLiteral("この日のシフトを読み込めませんでした（") + shortCause + QStringLiteral("）"));
    } else {
        // Nothing of this workplace was read yet: another one's day is not left up.
        ShowTodaysSchedule({});
        ShowShiftTimeline({});
        company_->setText(QStringLiteral("今日のシフトを読み込めませんでした（") + shortCause + QStringLiteral("）"));
    }
    company_->setToolTip(QStringLiteral("今日のシフトを読み込めませんでした。\n") + cause +
                         QStringLiteral("\n読み込めるようになると、自動で表示し直します。"));
    readTroubleShown_ = true;
}

void DailoraWindow::ShowTodaysSchedule(const QList<ScheduleEntry>& entries)
{
    schedule_->clear();
    if (entries.isEmpty()) {
        schedule_->hide();
        return;
    }
    for (const ScheduleEntry& e : entries)
        schedule_->addItem(ViewerScheduleLine(e.start, e.content));
    schedule_->show();
}

void DailoraWindow::ShowShiftTimeline(const QList<TodayShift>& shifts)
{
    timeline_->SetAxisText(TodayAxisText(baseHour_));
    UpdateNowLine();
    timeline_->setToolTip(shownDate_.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("　今日のシフト状況"));
    ShowCaption();
    rowCount_ = static_cast<int>(shifts.size());
    ApplyLayout(ViewerLayoutFor(rowCount_, !schedule_->isHidden()));
    if (layout_.scroller) {
        upDown_->SetRange(kViewerSlots, rowCount_, kViewerSlots);
        range_->setText(RowRangeText(1, kViewerSlots, rowCount_));
    }
    QList<ViewerBar> bars;
    for (int i = 0; i < qMin(rowCount_, kViewerSlots); ++i) {
        const TodayShift& s = shifts.at(i);
        if (auto bar = ViewerBarFor(baseHour_, i, s.start, s.end, s.name))
            bars.append(*bar);
    }
    timeline_->SetBars(bars);
}

void DailoraWindow::ShowCaption()
{
    const QString day = ViewerCaption(shownDate_);
    setWindowTitle(IsServerAddress(databasePath_)
                       ? day + QStringLiteral("　－　") + WorkplaceShortName(databasePath_)
                       : day);
}

void DailoraWindow::ScrollShiftRows(int lastRow)
{
    QList<TodayShift> shifts;
    if (connectionState_ != QStringLiteral("Open"))
        return;
    DbResult read;
    WithDatabase([&](const QSqlDatabase& db) { read = LoadTodayShifts(db, shownDate_, dutyFilter_, &shifts); });
    if (!read) {
        KeepDayShown(read.error);
        return;
    }
    const int rows = static_cast<int>(shifts.size());
    const int last = qBound(qMin(rows, kViewerSlots), lastRow, rows);
    const int first = qMax(1, last - kViewerSlots + 1);
    QList<ViewerBar> bars;
    for (int row = first; row <= last; ++row) {
        const TodayShift& s = shifts.at(row - 1);
        if (auto bar = ViewerBarFor(baseHour_, row - first, s.start, s.end, s.name))
            bars.append(*bar);
    }
    timeline_->SetBars(bars);
    range_->setText(RowRangeText(first, last, rows));
}

void DailoraWindow::UpdateNowLine()
{
    const QTime now = clock_();
    timeline_->SetNowX(NowLineX(now, baseHour_));
    clock_label_->setText(now.toString(QStringLiteral("HH:mm")));
}

const QList<ViewerBar>& DailoraWindow::Bars() const { return timeline_->Bars(); }

QStringList DailoraWindow::ScheduleLines() const
{
    QStringList lines;
    if (schedule_->isHidden())
        return lines;
    for (int i = 0; i < schedule_->count(); ++i)
        lines << schedule_->item(i)->text();
    return lines;
}

QString DailoraWindow::RowRange() const { return range_->isHidden() ? QString() : range_->text(); }

double DailoraWindow::NowX() const { return timeline_->NowX(); }

void DailoraWindow::ShowFileMissingNote()
{
    // A wall viewer is read by whoever passes: the day shown says itself
    // that it is no longer followed, for as long as the file is away.
    company_->setText(QStringLiteral("ファイルが見つかりません。表示は、移動または削除される前のファイルの内容です"));
    company_->setToolTip(QStringLiteral("開いているファイルが見つかりません（移動または削除された可能性があります）。\n") +
                         QDir::toNativeSeparators(databasePath_) +
                         QStringLiteral("\nファイルが元の場所に戻ると、自動で表示し直します。"));
}

void DailoraWindow::CheckFileStillThere()
{
    // The checks go on while a box about the file is up: it is answered first.
    if (fileBoxUp_ || connectionState_ != QStringLiteral("Open") || openedFileId_.isEmpty() ||
        IsServerAddress(databasePath_))
        return;
    const QByteArray now = FileIdentity(databasePath_);
    if (now == openedFileId_) {
        if (fileMissing_) {
            // Moved back: followed again as it was, the note gone.
            fileMissing_ = false;
            company_->setText(companyName_);
            company_->setToolTip(QString());
            Redraw();
        }
        return;
    }
    if (now.isEmpty()) {
        // Still readable on the open handle: the old day stays shown, said
        // once in a box and on the status line for as long as it lasts.
        if (!fileMissing_) {
            fileMissing_ = true;
            ShowFileMissingNote();
            fileBoxUp_ = true;
            Caution(this,
                    QStringLiteral("開いているファイルが見つかりません（移動または削除された可能性があります）。\n") +
                        QDir::toNativeSeparators(databasePath_) +
                        QStringLiteral("\n\n表示しているのは、移動または削除される前のファイルの内容です。ファイルを元の場所に戻すか、"
                                       "会社名をクリックして出る「FILE NAME」の行から、移動先のファイルを開いてください。"),
                    QStringLiteral("Caution"));
            fileBoxUp_ = false;
        }
        return;
    }
    // Another file is at the path now (one moved over it, or a copy put
    // back after the file had gone, as a restore does): the viewer shows
    // what is there, and says so. Opened again, its identity is the new file's.
    fileBoxUp_ = true;
    Caution(this,
            QStringLiteral("開いているファイルが、別のファイルに置き換えられました。\n") +
                QDir::toNativeSeparators(databasePath_) +
                QStringLiteral("\n\n置き換えたファイルを開き直して表示します。"),
            QStringLiteral("Caution"));
    fileBoxUp_ = false;
    retriesLeft_ = kOpenRetries;
    TryOpenDatabase();
}

void DailoraWindow::done(int result)
{
    // The position is kept unless the window is minimised; a settings file
    // that takes it is told, not dropped in silence.
    if (!isMinimized()) {
        SettingsStore own(QStringLiteral("Dailora"));
        bool written = own.Write(kViewerLeft, x() * kTwipsPerPx);
        written = own.Write(kViewerTop, y() * kTwipsPerPx) && written;
        written = own.Sync() && written;
        if (!written)
            Caution(this, SettingsWriteFailureText(own.FilePath()), QStringLiteral("Caution"));
    }
    fileCheck_->stop();
    timer_->stop();
    retryTimer_->stop();
    CloseConnection();
    connectionState_.clear();
    QDialog::done(result);
}

}  // namespace divez
