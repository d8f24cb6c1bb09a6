/*
 * Turns schedule rows into a time chart: it reads bars from an item model, works out their boxes,
 * colours and texts, and paints them with hour captions, lines and names. Geometry is kept in
 * twips and converted to device units only when drawing or measuring. ShiftChart gathers settings,
 * and each setter only schedules a repaint; paintEvent then rebuilds the bar list and hands it to
 * ShiftChartRenderer::Paint. Tooltips and mouse hits go through the same renderer, so they agree
 * with what was painted for the current base hour, scroll value and first row.
 */
#include "chart/shift_chart.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace divez {

// Bars ---------------------------------------------------------------------

QColor BarColour(const LayoutProfile& profile, const BarItem& bar)
{
    namespace c = chart_colours;
    // The current row's colour wins over the ordinary one. An unlisted bar turns kUnlisted here
    // whatever unlistedYellow says; the flag matters only for rows that are not current.
    if (bar.current) {
        switch (bar.kind) {
        case BarKind::Named: return c::kCurrent;
        case BarKind::Unassigned: return c::kCurrentUnassigned;
        case BarKind::Unlisted: return c::kUnlisted;
        }
    }
    switch (bar.kind) {
    case BarKind::Named: return c::kNamed;
    case BarKind::Unassigned: return c::kUnassigned;
    case BarKind::Unlisted: return profile.unlistedYellow ? c::kUnlisted : c::kUnassigned;
    }
    // Reached only by a kind that none of the cases above names.
    return c::kNamed;
}

// Rounds a break up to the next whole unit and returns it in hours. A break under 1 or over 360
// minutes counts as none.
double RoundedBreakHours(int breakMinutes, int unitMinutes)
{
    // Any unit other than 30 is treated as 15, so a zero or odd setting can't cause a division by
    // zero.
    const int unit = unitMinutes == 30 ? 30 : 15;
    if (breakMinutes < 1 || breakMinutes > 360)
        return 0;
    // The integer division must come before the cast, since it does the rounding. For 35 minutes
    // with unit 15, (35 + 14) / 15 = 3, giving 45 minutes or 0.75; with unit 30, (35 + 29) / 30 =
    // 2, giving 60 minutes or 1.0.
    return double((breakMinutes + unit - 1) / unit * unit) / 60.0;
}

QString BarText(const LayoutProfile& profile, const BarItem& bar)
{
    // Only the displayed copy loses its leading "e"; bar.start keeps it, because the geometry is
    // read from the same string.
    QString start = bar.start;
    if (!profile.showsMarker && start.startsWith(u'e'))
        start = start.mid(1);
    const QString times = start + QStringLiteral(" - ") + bar.end;
    // The leading space is how the screens have always marked a bar without
    // an active employee; users read it as such in copied texts.
    const QString mark = profile.marksUnlisted && bar.kind != BarKind::Named ? QStringLiteral(" ") : QString();
    if (profile.barText == BarTextStyle::TimesOnly)
        return mark + times;
    return mark + bar.label + QStringLiteral("  ") + times;
}

namespace {

// Finds a column by its displayed header text, so the chart doesn't depend on column order. The
// first of several equal headers wins, and -1 means there is none.
int ColumnByName(const QAbstractItemModel& model, const QString& name)
{
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == name)
            return c;
    }
    return -1;
}

QString Text(const QAbstractItemModel& model, int row, int column)
{
    // A column that was not found reads as empty text, which lets callers pass on the -1 from
    // ColumnByName unchecked.
    if (column < 0)
        return {};
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

}  // namespace

// Builds one BarItem for each row in the chosen window, including rows whose times can't be read;
// those are dropped later, when BarRectOf finds no span for them.
QList<BarItem> BarsFromModel(const QAbstractItemModel& model, const LayoutProfile& profile,
                             const BarSource& source)
{
    QList<BarItem> bars;
    const int startCol = ColumnByName(model, source.columns.start);
    const int endCol = ColumnByName(model, source.columns.end);
    const int nameCol = ColumnByName(model, source.columns.name);
    // Start and end are required, and without them there are no bars. A missing name column is
    // tolerated: every name then reads as empty and every bar becomes Unassigned.
    if (startCol < 0 || endCol < 0)
        return bars;
    // Left at -1 unless the profile takes widths from worked hours, which leaves widthHours unset
    // below and the clock span in force.
    const int hoursCol = profile.widthFromHours ? ColumnByName(model, source.columns.hours) : -1;
    const int breakCol = profile.widthFromHours ? ColumnByName(model, source.columns.breakMinutes) : -1;
    const int n = model.rowCount();
    const int slotCount = profile.rows.slotCount;
    // A chart that scrolls its own rows has a fixed set of row boxes (the
    // first `slotCount` rows); the others follow the grid's visible window.
    const bool ownRows = profile.Has(ProfileControl::RowScroll);
    const int first = ownRows ? 0 : qMax(0, source.firstRow);
    const int last = ownRows ? qMin(n, slotCount) : qMin(n, first + slotCount);
    // The window can be empty or even negative, for instance when firstRow lies past the last row,
    // hence the lower bound of 0.
    bars.reserve(qMax(0, last - first));
    for (int r = first; r < last; ++r) {
        BarItem b;
        b.row = r;
        // Slots count from the first visible row. With own rows the loop starts at row 0, so rows
        // scrolled off the top get negative slots: with firstRow 3, row 1 has slot -2, which
        // InView rejects.
        b.slot = r - source.firstRow;
        b.start = Text(model, r, startCol);
        b.end = Text(model, r, endCol);
        const QString name = Text(model, r, nameCol);
        b.label = source.label ? source.label(model, r) : name;
        // The kind follows the name column, not the label, which a label provider may have
        // replaced with something else such as a date. Until a list of active names is set, no
        // name counts as unlisted.
        if (name.isEmpty())
            b.kind = BarKind::Unassigned;
        else if (source.activeNames && !source.activeNames->contains(name))
            b.kind = BarKind::Unlisted;
        b.current = r == source.currentRow;
        // The test for an empty name keeps unassigned rows from lighting up while no highlight
        // name is set.
        b.highlighted = !name.isEmpty() && name == source.highlightName;
        if (hoursCol >= 0) {
            // A row whose worked hours cannot be read keeps the span of its
            // times rather than losing its bar.
            bool ok = false;
            const double worked = Text(model, r, hoursCol).toDouble(&ok);
            if (ok) {
                bool breakOk = false;
                const int breakMinutes = Text(model, r, breakCol).toInt(&breakOk);
                // A break that can't be read, or has no column, adds nothing. Eight worked hours
                // and a 50-minute break at unit 15 make 8 + 1.0 = 9 hours.
                const double hours =
                    worked + (breakOk ? RoundedBreakHours(breakMinutes, source.unitMinutes) : 0.0);
                // Negative totals are held at 0. The width is then set but zero, which BarRectOf
                // still accepts, unlike a clock span of zero.
                b.widthHours = qMax(0.0, hours);
            }
        }
        bars.append(b);
    }
    return bars;
}

// Renderer -----------------------------------------------------------------

ShiftChartRenderer::ShiftChartRenderer(LayoutProfile profile)
    : profile_(std::move(profile))
{
    // The scroll starts at the profile's initial value, which on the fixed-day axes is not 0 (17
    // on the medium ones, for example).
    scroll_ = profile_.scroll.present ? profile_.scroll.initial : 0;
}

void ShiftChartRenderer::setScrollValue(int value)
{
    // Values outside the profile's range are clamped, so 30 on a 17 to 24 scroll becomes 24. A
    // profile without an hour scroll stays at 0 whatever is passed.
    scroll_ = profile_.scroll.present ? qBound(profile_.scroll.minimum, value, profile_.scroll.maximum) : 0;
}

// The profile's chart size at the current scale; sizeHint is built on it.
QSizeF ShiftChartRenderer::sizeInUnits() const
{
    return QSizeF(profile_.chartRect.width() / twipsPerUnit_, profile_.chartRect.height() / twipsPerUnit_);
}

QPointF ShiftChartRenderer::ToUnits(const QRectF& target, QPointF twips) const
{
    // Chart twips start at the target's top left corner. At 15 twips a unit, x = 360 lands 24
    // units right of the target's left edge.
    return target.topLeft() + twips / twipsPerUnit_;
}

QRectF ShiftChartRenderer::ToUnits(const QRectF& target, const QRectF& twips) const
{
    // Only the corner is shifted by the target's position; the size is scaled alone.
    return QRectF(ToUnits(target, twips.topLeft()), twips.size() / twipsPerUnit_);
}

// The inverse of the point version of ToUnits, used to turn mouse positions back into chart
// coordinates.
QPointF ShiftChartRenderer::ToTwips(const QRectF& target, QPointF units) const
{
    return (units - target.topLeft()) * twipsPerUnit_;
}

namespace {

QFont ChartFont(const QString& family, double twips, double twipsPerUnit, bool fixedPitch)
{
    QFont f(family);
    f.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    // Sizing in pixels ties the text to the chart's scale rather than to the screen's font
    // resolution: 180 twips at 15 a unit is 12 pixels. Qt accepts only sizes above 0, hence the
    // minimum of 1.
    f.setPixelSize(qMax(1, qRound(twips / twipsPerUnit)));
    return f;
}

QFont BarFont(double twipsPerUnit) { return ChartFont(QStringLiteral("IPAPGothic"), 180, twipsPerUnit, false); }

// A row scrolled out of the chart (above its first box or below its last)
// has neither a bar nor a name: its box would fall on the hour captions or
// under the chart.
bool InView(const LayoutProfile& profile, const BarItem& bar)
{
    return bar.slot >= 0 && bar.slot < profile.rows.slotCount;
}

// Twips between a bar's text and the bar's left end or the chart's edges.
constexpr double kBarTextPad = 45;

}  // namespace

// Places a bar's text within its room and shortens it if it can't fit. The font metrics work in
// device units while start, room and the results are in twips, so each measurement is converted on
// the way in or out.
FittedBarText FitBarText(const QString& whole, const QFontMetricsF& metrics, double twipsPerUnit, double start,
                         const BarTextRoom& room)
{
    const double width = metrics.horizontalAdvance(whole) * twipsPerUnit;
    const BarLabelPlace place = PlaceBarLabel(start, width, room.left, room.right);
    FittedBarText fitted;
    fitted.cut = place.cut;
    fitted.left = place.left;
    if (!place.cut) {
        fitted.text = whole;
        fitted.width = place.width;
        return fitted;
    }
    fitted.text = metrics.elidedText(whole, Qt::ElideRight, place.width / twipsPerUnit);
    // Measured again because the shortened text usually comes out a little narrower than the space
    // it was allowed.
    fitted.width = metrics.horizontalAdvance(fitted.text) * twipsPerUnit;
    return fitted;
}

// The bar's box in twips, or nothing when it has no usable times. It doesn't check whether the
// slot is in view; callers do that through InView.
std::optional<QRectF> ShiftChartRenderer::BarRectOf(const BarItem& bar) const
{
    std::optional<BarSpan> span = BarGeometry(frame(), bar.start, bar.end);
    if (!span)
        return std::nullopt;
    // Worked hours replace only the width. The left edge still comes from the clock times, so a
    // bar without a span has no box even if its hours are known. Nine hours at a pitch of 536 are
    // 4824 twips.
    if (bar.widthHours)
        span->width = *bar.widthHours * frame().pitch;
    else if (span->width <= 0)
        return std::nullopt;
    return BarRect(profile_.rows, bar.slot, *span);
}

// Decides what a bar's text says, where it stands and whether it was cut. Painting and tooltips
// both call it, so a tooltip appears for exactly the texts that were drawn shortened.
std::optional<ShiftChartRenderer::DrawnBarText> ShiftChartRenderer::BarTextIn(const QRectF& target,
                                                                              const BarItem& bar,
                                                                              const QPaintDevice* device) const
{
    if (!InView(profile_, bar) || bar.boxHidden)
        return std::nullopt;
    const std::optional<QRectF> box = BarRectOf(bar);
    if (!box)
        return std::nullopt;
    // A box wholly left or right of the target gets no text, though its text might have been moved
    // into view. Paint skips the bar itself by the same test.
    const QRectF r = ToUnits(target, *box);
    if (r.right() < target.left() || r.left() > target.right())
        return std::nullopt;
    DrawnBarText drawn;
    drawn.whole = BarText(profile_, bar);
    // The row's room: the chart's width, but where the name beside the bar
    // stands (the names never lie under a bar's text).
    BarTextRoom room{kBarTextPad, target.width() * twipsPerUnit_ - kBarTextPad};
    // The name's place must be worked out just as NameTextIn does it, from the start's whole
    // business hour, or the room would be kept free in the wrong spot.
    if (profile_.Has(ProfileControl::NameLabels) && !bar.label.isEmpty()) {
        if (const auto start = ReadChartTime(bar.start)) {
            const AxisFrame fr = frame();
            const double nameLeft = NameLabelLeft(profile_, StartBusinessHour(fr, *start), fr.baseHour);
            room = RoomBesideName(room.left, room.right, box->left(), box->right(), nameLeft,
                                  nameLeft + profile_.names.width, kBarTextPad);
        }
    }
    // The metrics are taken for the device being drawn on, since text widths can differ between a
    // screen and a printer.
    const QFontMetricsF metrics(BarFont(twipsPerUnit_), device);
    const FittedBarText fitted = FitBarText(drawn.whole, metrics, twipsPerUnit_, box->left() + kBarTextPad, room);
    drawn.cut = fitted.cut;
    drawn.text = fitted.text;
    drawn.rect = QRectF(target.left() + fitted.left / twipsPerUnit_, r.top(), fitted.width / twipsPerUnit_, r.height());
    return drawn;
}

// The name beside a bar, with its box and its shortened text. It needs a readable start but
// ignores boxHidden, so a row with a hidden box keeps its name.
std::optional<ShiftChartRenderer::DrawnBarText> ShiftChartRenderer::NameTextIn(const QRectF& target,
                                                                               const BarItem& bar,
                                                                               const QPaintDevice* device) const
{
    if (!profile_.Has(ProfileControl::NameLabels) || !InView(profile_, bar) || bar.label.isEmpty())
        return std::nullopt;
    const auto start = ReadChartTime(bar.start);
    if (!start)
        return std::nullopt;
    const AxisFrame fr = frame();
    const double left = NameLabelLeft(profile_, StartBusinessHour(fr, *start), fr.baseHour);
    DrawnBarText drawn;
    drawn.whole = bar.label;
    // A box that reaches past the chart ends a little inside it.
    const double right = std::min(left + profile_.names.width, target.width() * twipsPerUnit_ - kBarTextPad);
    // On a 6450-twip chart, an early name at 4680 with width 5775 would reach 10455; it ends at
    // 6450 - 45 = 6405 instead, 1725 wide. The bound of 0 covers a chart so narrow that the name
    // would start beyond its right end.
    drawn.rect = ToUnits(target, QRectF(left, BarTop(profile_.rows, bar.slot), std::max(0.0, right - left),
                                        profile_.rows.barHeight));
    const QFontMetricsF metrics(BarFont(twipsPerUnit_), device);
    // Here both sides are already in device units, as ToUnits has converted the box, so no twips
    // factor is applied.
    drawn.cut = metrics.horizontalAdvance(bar.label) > drawn.rect.width();
    drawn.text = drawn.cut ? metrics.elidedText(bar.label, Qt::ElideRight, drawn.rect.width()) : bar.label;
    return drawn;
}

// Paints from back to front: background, captions, hour lines, rules, names, then bars with their
// texts. The extent comes from target, not from the profile's chartRect, so a larger target shows
// more chart at the same scale.
void ShiftChartRenderer::Paint(QPainter& p, const QRectF& target, const QList<BarItem>& bars, int rowCount) const
{
    namespace c = chart_colours;
    const LayoutProfile& pr = profile_;
    const AxisFrame fr = frame();
    const double chartW = target.width() * twipsPerUnit_;
    const double chartH = target.height() * twipsPerUnit_;
    const double unit = 1.0 / twipsPerUnit_;

    // Paired with the restore at the end, so the clip, pens and fonts set here don't leak into the
    // caller's painter.
    p.save();
    p.setClipRect(target);
    p.fillRect(target, Qt::white);

    // Hour captions, each drawn at its own hour so they line up with the
    // lines whatever the font.
    const QFont captionFont = ChartFont(QStringLiteral("IPAGothic"), 165, twipsPerUnit_, true);
    p.setFont(captionFont);
    if (pr.family == ScreenFamily::DayView)
        p.fillRect(ToUnits(target, QRectF(0, pr.captionTop, chartW, pr.captionHeight)), captionColour_);
    p.setPen(Qt::black);
    // The box is far wider than a caption so that centring on the hour isn't upset by the text's
    // width. A pitch of 240 gives 3 * 360 = 1080 twips, a pitch of 536 gives 1608.
    const double captionBox = 3.0 * qMax(360, pr.axis.pitch);
    for (const HourCaption& cap : AxisCaptions(pr.axis, fr)) {
        const QRectF box(cap.x - captionBox / 2, pr.captionTop, captionBox, pr.captionHeight);
        if (box.right() < 0 || box.left() > chartW)
            continue;
        p.drawText(ToUnits(target, box), Qt::AlignHCenter | Qt::AlignVCenter, cap.text);
    }

    const int n = qMax(0, rowCount);
    // Without a base line, the hour lines start just under the captions, at 120 + 255 = 375 with
    // the default caption measures.
    const double linesTop = pr.axisLineY > 0 ? pr.axisLineY : pr.captionTop + pr.captionHeight;
    const double linesBottom = pr.gridFullHeight ? chartH : HourLineBottom(pr.rows, n);

    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
    p.setPen(QPen(c::kHourLine, 0));
    for (double x : HourLineXs(pr.axis)) {
        if (x < 0 || x > chartW)
            continue;
        p.drawLine(ToUnits(target, QPointF(x, linesTop)), ToUnits(target, QPointF(x, linesBottom)));
    }

    p.setPen(QPen(c::kRule, 0));
    if (pr.axisLineY > 0)
        p.drawLine(ToUnits(target, QPointF(0, pr.axisLineY)), ToUnits(target, QPointF(chartW, pr.axisLineY)));
    if (!pr.gridFullHeight) {
        // Rule 0 always shows; the others only under drawn rows.
        const int ruled = qMax(1, qMin(n, pr.rows.slotCount));
        for (int k = 0; k < ruled; ++k) {
            const double y = RowLineY(pr.rows, k);
            p.drawLine(ToUnits(target, QPointF(0, y)), ToUnits(target, QPointF(chartW, y)));
        }
    }

    p.setFont(BarFont(twipsPerUnit_));
    const auto inView = [&pr](const BarItem& b) { return InView(pr, b); };

    // Names first: the bars lie over them where the two meet.
    if (pr.Has(ProfileControl::NameLabels)) {
        for (const BarItem& b : bars) {
            if (!inView(b) || b.label.isEmpty())
                continue;
            const auto start = ReadChartTime(b.start);
            if (!start)
                continue;
            const double h = StartBusinessHour(fr, *start);
            // This repeats the test in NameLabelLeft and must stay in step with it, or a name
            // would be aligned for one side and placed on the other. With base hour 11 and a limit
            // of 5, a 16:59 start gives 16 - 11 = 5 and is early; 17:00 gives 6 and is late.
            const bool early = std::floor(h) - fr.baseHour <= pr.names.lateAfterHours;
            // A name longer than its box ends with "…" rather than mid-character.
            const auto name = NameTextIn(target, b, p.device());
            if (!name)
                continue;
            p.setPen(b.highlighted ? c::kHighlightName : QColor(Qt::black));
            const Qt::Alignment align =
                (early && pr.names.earlyAlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(name->rect, int(align), name->text);
        }
    }

    const QPen border(QColor(128, 128, 128), 0);
    for (const BarItem& b : bars) {
        if (!inView(b))
            continue;
        // Drawn before the boxHidden test, so a row without an actual box still shows its planned
        // shift.
        if (pr.plannedLineTop > 0 && !b.plannedStart.isEmpty()) {
            if (const auto planned = BarGeometry(fr, b.plannedStart, b.plannedEnd)) {
                // With a first line at 440 and a row pitch of 360, slot 2 has its line at 440 +
                // 720 = 1160.
                const double y = pr.plannedLineTop + double(pr.rows.pitch) * b.slot;
                p.setPen(QPen(c::kPlannedLine, 30 * unit));  // two pixels
                p.drawLine(ToUnits(target, QPointF(planned->left, y)),
                           ToUnits(target, QPointF(planned->left + planned->width, y)));
            }
        }
        if (b.boxHidden)
            continue;
        const std::optional<QRectF> box = BarRectOf(b);
        if (!box)
            continue;
        const QRectF r = ToUnits(target, *box);
        if (r.right() < target.left() || r.left() > target.right())
            continue;
        // A fill set on the bar itself overrides the colour chosen by kind and current row.
        p.fillRect(r, b.fill ? *b.fill : BarColour(pr, b));
        p.setPen(border);
        p.drawRect(r);
        // A text longer than its bar runs on past the bar's end, whole,
        // rather than being cut in the middle of a character.
        if (const auto text = BarTextIn(target, b, p.device())) {
            p.setPen(Qt::black);
            p.drawText(text->rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text->text);
        }
    }
    p.restore();
}

// Widget -------------------------------------------------------------------

ShiftChart::ShiftChart(const LayoutProfile& profile, QWidget* parent)
    : QWidget(parent)
    , renderer_(profile)
{
    setObjectName(QStringLiteral("Picture6"));
    // Paint fills the whole target with white first, so Qt needn't erase the widget beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void ShiftChart::setModel(QAbstractItemModel* model, const ChartColumns& columns)
{
    // The old model's connections go first; otherwise it would keep triggering repaints after
    // being replaced.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    model_ = model;
    source_.columns = columns;
    if (model) {
        // Every kind of change only asks for a repaint. Nothing is cached from the model, so the
        // next paint reads it afresh, header names included.
        auto repaint = [this] { update(); };
        connections_ << connect(model, &QAbstractItemModel::dataChanged, this, repaint)
                     << connect(model, &QAbstractItemModel::rowsInserted, this, repaint)
                     << connect(model, &QAbstractItemModel::rowsRemoved, this, repaint)
                     << connect(model, &QAbstractItemModel::rowsMoved, this, repaint)
                     << connect(model, &QAbstractItemModel::modelReset, this, repaint)
                     << connect(model, &QAbstractItemModel::layoutChanged, this, repaint)
                     << connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
    }
    update();
}

void ShiftChart::setBaseHour(int hour)
{
    renderer_.setBaseHour(hour);
    update();
}

void ShiftChart::setScrollValue(int value)
{
    renderer_.setScrollValue(value);
    update();
}

void ShiftChart::setFirstRow(int row)
{
    // Only the lower end is bounded. A value past the last row simply leaves the chart without
    // bars.
    source_.firstRow = qMax(0, row);
    update();
}

void ShiftChart::setCurrentRow(int row)
{
    // Setting the same row again costs no repaint.
    if (source_.currentRow == row)
        return;
    source_.currentRow = row;
    update();
}

void ShiftChart::setActiveNames(const QStringList& names)
{
    // Once set, even an empty list counts: every named bar is then unlisted.
    source_.activeNames = QSet<QString>(names.begin(), names.end());
    update();
}

void ShiftChart::setHighlightName(const QString& name)
{
    source_.highlightName = name;
    update();
}

void ShiftChart::setLabelProvider(std::function<QString(const QAbstractItemModel&, int)> label)
{
    source_.label = std::move(label);
    update();
}

void ShiftChart::setCaptionColour(const QColor& colour)
{
    renderer_.setCaptionColour(colour);
    update();
}

void ShiftChart::setUnitMinutes(int minutes)
{
    source_.unitMinutes = minutes;
    update();
}

void ShiftChart::setBars(const QList<BarItem>& bars, int rowCount)
{
    // Bars given here take precedence over the model in both bars() and RowCount(), and an empty
    // list does so too. rowCount is passed separately because it decides how many row rules are
    // drawn, whatever the number of bars.
    fixedBars_ = bars;
    fixedRowCount_ = rowCount;
    update();
}

QList<BarItem> ShiftChart::bars() const
{
    if (fixedBars_)
        return *fixedBars_;
    if (!model_)
        return {};
    return BarsFromModel(*model_, renderer_.profile(), source_);
}

int ShiftChart::RowCount() const
{
    if (fixedBars_)
        return fixedRowCount_;
    return model_ ? model_->rowCount() : 0;
}

QSize ShiftChart::sizeHint() const
{
    return renderer_.sizeInUnits().toSize();
}

void ShiftChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    renderer_.Paint(p, QRectF(rect()), bars(), RowCount());
}

bool ShiftChart::event(QEvent* event)
{
    // Tooltips are offered only for texts that were cut. Each bar's name is tried before its own
    // text, and if nothing matches, the event goes on to QWidget.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRectF target(rect());
        for (const BarItem& b : bars()) {
            if (const auto name = renderer_.NameTextIn(target, b, this);
                name && name->cut && name->rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), name->whole, this, name->rect.toAlignedRect());
                return true;
            }
            const auto text = renderer_.BarTextIn(target, b, this);
            if (!text || !text->cut)
                continue;
            const std::optional<QRectF> box = renderer_.BarRectOf(b);
            const QRectF bar = box ? renderer_.ToUnits(target, *box) : QRectF();
            // The whole bar counts as hover area along with its text, since the text may stand
            // partly outside the bar.
            const QRectF over = text->rect.united(bar);
            if (over.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), text->whole, this, over.toAlignedRect());
                return true;
            }
        }
    }
    return QWidget::event(event);
}

// Maps a widget position to a model row, or -1 if there is none. The hour is written in either
// case, so hour must point to a valid double.
int ShiftChart::RowAt(QPointF pos, double* hour) const
{
    const QPointF twips = renderer_.ToTwips(QRectF(rect()), pos);
    const ChartHit hit = HitTest(renderer_.frame(), renderer_.profile().rows, twips);
    *hour = hit.hour;
    if (hit.slot < 0)
        return -1;
    const int n = RowCount();
    const bool ownRows = renderer_.profile().Has(ProfileControl::RowScroll);
    const int row = source_.firstRow + hit.slot;
    // Matches the row window of BarsFromModel: a chart with its own rows never reports a row
    // beyond its boxes. With 20 slots, 30 rows and firstRow 13, slot 8 would be row 21 and gives
    // -1.
    const int last = ownRows ? qMin(n, renderer_.profile().rows.slotCount) : n;
    return row < last ? row : -1;
}

void ShiftChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    double hour = 0;
    const int row = RowAt(event->position(), &hour);
    // A click beside the rows still reports its hour, through chartClicked.
    if (row >= 0)
        emit rowClicked(row, hour);
    else
        emit chartClicked(hour);
}

void ShiftChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    double hour = 0;
    const int row = RowAt(event->position(), &hour);
    // A double click off the rows emits nothing here. Qt delivers an ordinary press first, so
    // rowClicked or chartClicked has already been emitted by then.
    if (row >= 0)
        emit rowDoubleClicked(row, hour);
}

}  // namespace divez
