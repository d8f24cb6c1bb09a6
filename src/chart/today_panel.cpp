#include "chart/today_panel.h"
#include "data/query_rows.h"

#include "data/content_mark.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "workplace/session_state.h"
#include "chart/axis_geometry.h"
#include "chart/layout_profile.h"
#include "chart/shift_chart.h"
#include "ui/click_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QListWidget>
#include <QScrollBar>
#include <QSqlError>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace divez {
namespace {

constexpr int kTwipsPerPx = 15;
// The logged-in viewport: the timeline never needs more room than this.
constexpr int kLeastViewportTwips = 2415;
constexpr int kViewportWidth = 6570;
constexpr int kRowPitch = 360;

const LayoutProfile& PanelProfile()
{
    // The table always has the main window's profile; a missing entry would
    // be a build fault, so fall back to an empty profile rather than crash.
    static const LayoutProfile fallback;
    const LayoutProfile* p = ProfileFor(u"frmAMain");
    return p ? *p : fallback;
}

}  // namespace

// ---- Geometry and texts ----------------------------------------------------

QString TodayAxisText(int baseHour)
{
    QString text;
    for (int i = 0; i <= 24; i += 3) {
        const int h = i + baseHour;
        const int shown = h <= 24 ? h : h - 24;
        text += QStringLiteral("%1:00  ").arg(shown, 3);
    }
    return text;
}

std::optional<TodayBar> TodayBarGeometry(int baseHour, int index, const QString& start,
                                         const QString& end, const std::optional<QString>& name)
{
    const LayoutProfile& profile = PanelProfile();
    const AxisFrame frame = profile.Frame(baseHour, 0);
    const auto span = BarGeometry(frame, start, end);
    if (!span)
        return std::nullopt;
    TodayBar bar;
    bar.left = span->left;
    bar.width = span->width;
    bar.top = 120 + kRowPitch * index;
    bar.nameTop = 150 + kRowPitch * index;
    bar.nameLeft = NameLabelLeft(profile, span->startHour, baseHour);
    const QString shownStart = start.startsWith(u'e') ? start.mid(1) : start;
    bar.text = shownStart + QStringLiteral(" - ") + end;
    bar.unassigned = !name.has_value();
    bar.name = name.value_or(QString());
    return bar;
}

int TodayRowsTop(int scrollValue) { return 350 - kRowPitch * scrollValue; }

QString TodayHeading(const QDate& today)
{
    static const char16_t* const days[] = {u" (月） 今日のシフト状況", u" (火） 今日のシフト状況",
                                           u" (水） 今日のシフト状況", u" (木） 今日のシフト状況",
                                           u" (金） 今日のシフト状況", u" (土） 今日のシフト状況",
                                           u" (日） 今日のシフト状況"};
    if (!today.isValid())
        return {};
    return QStringLiteral("  ") + today.toString(QStringLiteral("MM / dd")) +
           QString::fromUtf16(days[today.dayOfWeek() - 1]);
}

QString TodayTooltip(const QDate& today)
{
    return ToShownDate(today) + QStringLiteral("　今日のシフト状況");
}

QString ScheduleLine(const std::optional<QString>& start, const QString& content)
{
    if (!start)
        return QStringLiteral("   ") + content;
    return QStringLiteral("   ") + *start + QStringLiteral("  ") + content;
}

QStringList OffTodayNames(const QStringList& activeNames, const QList<std::optional<QString>>& shiftNames)
{
    QStringList off = activeNames;
    for (const auto& name : shiftNames) {
        if (name)
            off.removeOne(*name);
    }
    return off;
}

// ---- The panel -------------------------------------------------------------

TodayPanelInputs TodayPanelInputsFrom(const SessionState& session, const QDate& today)
{
    TodayPanelInputs in;
    in.panelDate = session.TodayPanelDate.isValid() ? session.TodayPanelDate : today;
    in.today = today;
    in.baseHour = session.BaseHour;
    in.pickerDutyId = session.PickerDutyId;
    in.activeEmployeeNames = session.ActiveEmployeeNames;
    return in;
}

void TodayPanel::Redraw(const SessionState& session)
{
    const TodayPanelInputs in = TodayPanelInputsFrom(session);
    DrawTodayTimeline(in);
    ShowTodaysSchedule(in.panelDate);
}

TodayPanel::TodayPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("Label4"));
    trouble_ = new QLabel(this);
    trouble_->setObjectName(QStringLiteral("lblTodayNotRead"));
    trouble_->setWordWrap(true);
    QPalette warning = trouble_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    trouble_->setPalette(warning);
    trouble_->hide();
    waiting_ = new QLabel(QStringLiteral("今日のシフトを読み込んでいます。応答を待っています…"), this);
    waiting_->setObjectName(QStringLiteral("lblTodayWaiting"));
    waiting_->hide();

    chart_ = new ShiftChart(PanelProfile(), this);  // names itself Picture6
    chart_->setFocusPolicy(Qt::ClickFocus);
    chart_->setFixedWidth(kViewportWidth / kTwipsPerPx);
    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("出勤時刻"), QStringLiteral("退勤時刻"), QStringLiteral("氏名")});
    chart_->setModel(model_);
    connect(chart_, &ShiftChart::rowClicked, this, [this] { emit dayEditorRequested(today_); });
    connect(chart_, &ShiftChart::chartClicked, this, [this] { emit dayEditorRequested(today_); });

    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("VScroll2"));
    scroll_->setRange(0, 15);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { ShowRowsFrom(v); });

    schedule_ = new QListWidget(this);
    schedule_->setObjectName(QStringLiteral("List1"));
    schedule_->setToolTip(QStringLiteral("今日の予定"));
    schedule_->setMaximumHeight(90);
    schedule_->viewport()->installEventFilter(this);
    schedule_->hide();

    auto* caption = new ClickLabel(QStringLiteral("　今日の休日者状況　　"), this);
    caption->setObjectName(QStringLiteral("Label7"));
    caption->setCursor(Qt::PointingHandCursor);
    offCaption_ = caption;
    // Its trailing blanks may give way: the window's default width has no
    // room to spare beside the timeline.
    QString inked = caption->text();
    while (inked.endsWith(QChar(0x3000)) || inked.endsWith(QLatin1Char(' ')))
        inked.chop(1);
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(inked) + 2 * caption->margin());
    offToday_ = new QListWidget(this);
    offToday_->setObjectName(QStringLiteral("lstStaff"));
    offToday_->setToolTip(QStringLiteral("休日予定者リスト"));
    // Shown, the list stands beside the timeline and scrolls within its
    // height: it never makes the row taller than the timeline, which would
    // open an empty band between the timeline and the schedule list.
    offToday_->setSizePolicy(offToday_->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    offToday_->hide();
    connect(caption, &ClickLabel::clicked, this, [this] { offToday_->setVisible(offToday_->isHidden()); });

    auto* side = new QVBoxLayout;
    side->addWidget(offCaption_);
    side->addWidget(offToday_, 1);
    side->addStretch();

    auto* rows = new QHBoxLayout;
    rows_ = rows;
    rows->setSpacing(0);
    rows->addWidget(chart_);
    rows->addWidget(scroll_);
    rows->setAlignment(chart_, Qt::AlignTop);
    rows->setAlignment(scroll_, Qt::AlignTop);
    rows->addSpacing(6);
    rows->addLayout(side, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(heading_);
    outer->addWidget(trouble_);
    outer->addWidget(waiting_);
    outer->addLayout(rows, 1);
    outer->addWidget(schedule_);

    SetViewportHeight(2415);
    SetScheduleListColor(15658751);
}

void TodayPanel::SetViewportHeight(int twips)
{
    // A taller viewport takes the room the window has, never more: the
    // window keeps its size, and the timeline needs no more than the
    // logged-in layout's height.
    const int px = qMax(1, twips / kTwipsPerPx);
    const int least = qMin(px, kLeastViewportTwips / kTwipsPerPx);
    for (QWidget* w : std::initializer_list<QWidget*>{chart_, scroll_}) {
        w->setMinimumHeight(least);
        w->setMaximumHeight(px);
        w->setSizePolicy(w->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // A fixed height keeps to the top of its row; a range fills the row
        // up to its largest height.
        rows_->setAlignment(w, least == px ? Qt::AlignTop : Qt::Alignment());
    }
}

void TodayPanel::SetScheduleListColor(int bgr)
{
    QPalette pal = schedule_->palette();
    pal.setColor(QPalette::Base, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    schedule_->setPalette(pal);
}

void TodayPanel::HideOffTodayList() { offToday_->hide(); }

QString TodayPanel::Heading() const { return heading_->text(); }

QStringList TodayPanel::OffTodayList() const
{
    QStringList names;
    for (int i = 0; i < offToday_->count(); ++i)
        names.append(offToday_->item(i)->text());
    return names;
}

QStringList TodayPanel::ScheduleLines() const
{
    QStringList lines;
    for (int i = 0; i < schedule_->count(); ++i)
        lines.append(schedule_->item(i)->text());
    return lines;
}

void TodayPanel::SetDatabase(const QSqlDatabase& db)
{
    const bool same = db.isValid() == db_.isValid() && db.connectionName() == db_.connectionName() &&
                      db.databaseName() == db_.databaseName() && db.hostName() == db_.hostName() &&
                      db.port() == db_.port();
    db_ = db;
    if (same)
        return;
    readDate_.reset();
    ClearRows();
    offToday_->clear();
    schedule_->clear();
    schedule_->hide();
    ShowReadTrouble(QString(), false);
}

void TodayPanel::ClearRows()
{
    drawn_.clear();
    bars_.clear();
    scroll_->setValue(0);
    ShowRowsFrom(0);
}

void TodayPanel::ShowRowsFrom(int scrollValue)
{
    // The chart draws its rows from the first one it is given, so the rows
    // scrolled out of sight are simply left out: the rows picture's top of
    // 350 - 360 * value comes out the same, and nothing of a hidden row can
    // reach into the axis strip.
    model_->removeRows(0, model_->rowCount());
    for (int i = qMax(0, scrollValue); i < drawn_.size(); ++i) {
        const TodayShift& s = drawn_.at(i);
        auto* name = new QStandardItem(s.name.value_or(QString()));
        model_->appendRow({new QStandardItem(s.start), new QStandardItem(s.end), name});
    }
}

void TodayPanel::Read(const std::function<void(const QSqlDatabase&)>& work)
{
    if (!beside_) {
        beside_ = std::make_unique<ServerWorkBeside>(true);
        // The window paints while a read waits beside it (another
        // program holding the file, a server slow to answer), but takes no
        // clicks until it ends: said while it lasts.
        beside_->SetWaitNotice([this](bool waiting) { waiting_->setVisible(waiting); });
    }
    beside_->Run(db_, work);
}

void TodayPanel::TellLookTrouble(const QString& cause)
{
    if (drawing_ || cause.isEmpty())
        return;
    ShowReadTrouble(cause, readDate_.has_value());
}

QString TodayPanel::ReadTrouble() const { return trouble_->isHidden() ? QString() : trouble_->text(); }

void TodayPanel::ShowReadTrouble(const QString& failure, bool kept)
{
    if (failure.isEmpty()) {
        trouble_->hide();
        trouble_->setToolTip(QString());
        return;
    }
    const QString cause = ShownFailure(failure, QStringLiteral("今日のシフトの読み込み"));
    QString shortCause = cause.section(QChar(u'。'), 0, 0).section(QChar(u'（'), 0, 0);
    if (shortCause.isEmpty())
        shortCause = QStringLiteral("読み込めませんでした");
    trouble_->setText(kept ? QStringLiteral("今日のシフトを読み込めませんでした。表示は %1 に読み込んだ内容です（%2）。")
                                 .arg(readAt_.toString(QStringLiteral("HH:mm")), shortCause)
                           : QStringLiteral("今日のシフトを読み込めませんでした（シフトがないという意味ではありません。%1）。")
                                 .arg(shortCause));
    trouble_->setToolTip(cause + QStringLiteral("\n読み込めるようになると、自動で表示し直します。"));
    trouble_->show();
}

void TodayPanel::DrawTodayTimeline(const TodayPanelInputs& in)
{
    // A drawing asked for while a read waits (the window's loop goes on
    // meanwhile) follows once it has ended, with the latest inputs.
    if (drawing_) {
        pending_ = in;
        return;
    }
    drawing_ = true;
    today_ = in.today;
    panelDate_ = in.panelDate;
    baseHour_ = in.baseHour;
    axisText_ = TodayAxisText(in.baseHour);
    chart_->setBaseHour(in.baseHour);
    chart_->setAccessibleDescription(axisText_);

    QList<TodayShift> shifts;
    DbResult result = DbResult::Fail(QString());
    Read([&](const QSqlDatabase& db) { result = LoadTodayShifts(db, in.panelDate, in.pickerDutyId, &shifts); });
    const bool read = result.ok;

    chart_->setToolTip(TodayTooltip(in.today));
    heading_->setText(TodayHeading(in.today));

    if (!read) {
        // Not a day without shifts: the same day's bars stay up, said to
        // be the last read; another day is said not to be read.
        const bool kept = readDate_ && *readDate_ == in.panelDate && readDutyId_ == in.pickerDutyId;
        if (!kept) {
            readDate_.reset();
            drawn_.clear();
            bars_.clear();
            scroll_->setValue(0);
            ShowRowsFrom(0);
        }
        ShowReadTrouble(result.error.isEmpty() ? QStringLiteral("読み込めませんでした。") : result.error, kept);
        lastInputs_ = in;
        ReadAgainLater();
        FinishDrawing();
        return;
    }
    ShowReadTrouble(QString(), false);
    if (retry_) {
        retry_->deleteLater();
        retry_ = nullptr;
    }
    readDate_ = in.panelDate;
    readDutyId_ = in.pickerDutyId;
    readAt_ = QTime::currentTime();

    drawn_.clear();
    bars_.clear();
    scroll_->setValue(0);

    drawn_ = shifts.mid(0, kTodayRows);
    for (int i = 0; i < drawn_.size(); ++i) {
        const TodayShift& s = drawn_.at(i);
        if (auto bar = TodayBarGeometry(in.baseHour, i, s.start, s.end, s.name))
            bars_.append(*bar);
    }
    ShowRowsFrom(0);

    // A day without shifts lists every active employee as off; a query that
    // could not run leaves the list as it was.
    if (read) {
        QList<std::optional<QString>> names;
        names.reserve(shifts.size());
        for (const TodayShift& s : shifts)
            names.append(s.name);
        offToday_->clear();
        offToday_->addItems(OffTodayNames(in.activeEmployeeNames, names));
    }
    FinishDrawing();
}

void TodayPanel::ReadAgainLater()
{
    if (!retry_)
        retry_ = new ContentFollower(this, [this] { return db_; }, [this] {
            DrawTodayTimeline(lastInputs_);
            ShowTodaysSchedule(lastInputs_.panelDate);
        });
    // A mark no look equals: the first look that reaches the workplace
    // counts as a change.
    retry_->Rebase(ContentMark{0, 0, /*settled=*/false});
}

void TodayPanel::FinishDrawing()
{
    drawing_ = false;
    if (!pending_)
        return;
    const TodayPanelInputs next = *pending_;
    pending_.reset();
    DrawTodayTimeline(next);
}

void TodayPanel::ShowTodaysSchedule(const QDate& panelDate)
{
    panelDate_ = panelDate;
    // Asked for during another read (the window's loop goes on meanwhile):
    // the drawing under way ends first; the list is read at the next one.
    if (drawing_)
        return;
    QList<ScheduleEntry> entries;
    bool read = false;
    drawing_ = true;
    Read([&](const QSqlDatabase& db) { read = LoadScheduleEntries(db, panelDate, &entries).ok; });
    // Not read: the list stays as it was.
    if (!read) {
        FinishDrawing();
        return;
    }
    schedule_->clear();
    if (entries.isEmpty()) {
        schedule_->hide();
        FinishDrawing();
        return;
    }
    for (const ScheduleEntry& e : entries)
        schedule_->addItem(ScheduleLine(e.start, e.content));
    schedule_->show();
    FinishDrawing();
}

bool TodayPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == schedule_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        schedule_->isEnabled())
        emit scheduleBookRequested(panelDate_);
    return QWidget::eventFilter(watched, event);
}

}  // namespace divez
