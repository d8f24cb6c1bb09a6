#pragma once

// The shift bar chart: a renderer that paints bars on any QPainter (screen,
// printer, PDF, image) and a widget that only turns clicks into rows and
// times. Both work from one LayoutProfile; all geometry is in twips and comes
// from axis_geometry.h.

#include "chart/layout_profile.h"

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QPaintDevice;
class QPainter;

namespace divez {

// A row without a name is an undecided shift; a name that belongs to no
// active employee (retired, deleted, renamed) is unlisted.
enum class BarKind { Named, Unassigned, Unlisted };

struct BarItem {
    QString start;          // stored start text, possibly "ehh:mm"
    QString end;
    QString label;          // the name, or what heads the bar on the per-employee screens
    BarKind kind = BarKind::Named;
    bool current = false;   // the grid's current row
    bool highlighted = false;  // the day editor's marked employee (name label colour)
    int slot = 0;           // row position in the chart, 0 = first row shown
    int row = -1;           // model row it came from
    // The work-record chart: a box colour of its own, the planned shift as a
    // line in the same slot (empty start: none), and rows that show only the
    // planned line.
    std::optional<QColor> fill;
    bool boxHidden = false;
    QString plannedStart;
    QString plannedEnd;
    // On the fixed 0-24 axis of the schedule screens a bar is as wide as its
    // worked hours plus the break rounded up to the calculation unit (0 when
    // that is negative), not the span between its clock times; such a bar is
    // shown even when it has no width. Unset: the span of the times.
    std::optional<double> widthHours;
};

// The chart's colours, as the screens have always shown them.
namespace chart_colours {
inline const QColor kNamed{192, 192, 255};             // light blue
inline const QColor kUnassigned{255, 192, 192};        // light red
inline const QColor kCurrent{230, 230, 242};           // very pale blue-grey
inline const QColor kCurrentUnassigned{255, 232, 232}; // very pale pink
inline const QColor kUnlisted{255, 255, 192};          // light yellow
inline const QColor kHourLine{239, 239, 239};
inline const QColor kRule{160, 160, 160};
inline const QColor kCaptionBack{230, 230, 242};
inline const QColor kHighlightName{255, 128, 128};     // salmon red
inline const QColor kPlannedLine{255, 128, 128};       // light red line of a planned shift
inline const QColor kActualWithShift{192, 192, 255};   // light blue
inline const QColor kActualWithoutShift{230, 230, 242};  // pale
}  // namespace chart_colours

QColor BarColour(const LayoutProfile& profile, const BarItem& bar);

// The break in hours as the 0-24 bars add it: 1 to 360 minutes rounded up to
// the unit (15 or 30 minutes), anything else (none, negative, more than six
// hours) nothing.
double RoundedBreakHours(int breakMinutes, int unitMinutes);
QString BarText(const LayoutProfile& profile, const BarItem& bar);

// Columns the chart reads, found by header name.
struct ChartColumns {
    QString start = QStringLiteral("出勤時刻");
    QString end = QStringLiteral("退勤時刻");
    QString name = QStringLiteral("氏名");
    QString hours = QStringLiteral("勤務時間");
    QString breakMinutes = QStringLiteral("休憩時間");
};

struct BarSource {
    ChartColumns columns;
    int firstRow = 0;       // grid's top visible row, or the chart's own row scroll
    int currentRow = -1;
    std::optional<QSet<QString>> activeNames;  // unset: every name counts as listed
    QString highlightName;
    int unitMinutes = 15;   // CalculationUnit, for the break of hour-wide bars
    // What heads a bar; by default the name column.
    std::function<QString(const QAbstractItemModel&, int row)> label;
};

// The bars of the rows in view, read by index: the model's current row is
// never moved to draw.
QList<BarItem> BarsFromModel(const QAbstractItemModel& model, const LayoutProfile& profile,
                             const BarSource& source);

// A bar's text as the charts draw it, in twips: whole from `start` (just
// inside the bar's left end) where the room to its right holds it, else
// moved left so that it stands whole beside or over the bar's end, and cut
// with "…" to the room only where even the whole room is too narrow
// (PlaceBarLabel). `metrics` measure in units of `twipsPerUnit` twips.
struct FittedBarText {
    QString text;       // as drawn
    double left = 0;    // twips
    double width = 0;   // twips, of the text as drawn
    bool cut = false;
};
FittedBarText FitBarText(const QString& whole, const QFontMetricsF& metrics, double twipsPerUnit, double start,
                         const BarTextRoom& room);

// Paints one chart. Not a QObject; cheap to copy; use from the GUI thread
// (QFont and QPainter are).
class ShiftChartRenderer {
public:
    explicit ShiftChartRenderer(LayoutProfile profile = {});

    const LayoutProfile& profile() const { return profile_; }
    void setBaseHour(int hour) { baseHour_ = hour; }
    int baseHour() const { return baseHour_; }
    // Hour scroll; clamped to the profile's range.
    void setScrollValue(int value);
    int scrollValue() const { return scroll_; }
    // 15 at 96 dpi; a printer passes its own.
    void setTwipsPerUnit(double twips) { twipsPerUnit_ = twips; }
    double twipsPerUnit() const { return twipsPerUnit_; }
    // Back colour of the hour-caption strip on the day views; an opener may
    // give its own so the strip matches it. An invalid colour restores the
    // chart's own.
    void setCaptionColour(const QColor& colour)
    {
        captionColour_ = colour.isValid() ? colour : chart_colours::kCaptionBack;
    }
    QColor captionColour() const { return captionColour_; }

    AxisFrame frame() const { return profile_.Frame(baseHour_, scroll_); }
    QSizeF sizeInUnits() const;

    // Chart twips <-> painter coordinates for a chart drawn into target.
    QPointF ToUnits(const QRectF& target, QPointF twips) const;
    QRectF ToUnits(const QRectF& target, const QRectF& twips) const;
    QPointF ToTwips(const QRectF& target, QPointF units) const;

    // Where a bar is drawn, in chart twips; nothing when its times cannot be
    // read or it has no width and is not an hour-wide bar.
    std::optional<QRectF> BarRectOf(const BarItem& bar) const;

    // A bar's text as it is drawn into target (painter coordinates): whole,
    // beside or over the bar's end where the bar is too short for it, moved
    // left where the chart ends first, and cut with "…" only where its row
    // has no room for it whole. Nothing for a bar that is not drawn.
    struct DrawnBarText {
        QString text;   // as drawn
        QString whole;  // the bar's whole text
        QRectF rect;    // where it stands
        bool cut = false;
    };
    std::optional<DrawnBarText> BarTextIn(const QRectF& target, const BarItem& bar,
                                          const QPaintDevice* device) const;
    // The name beside a bar on the charts that show one (rect: its box, in
    // which it is aligned): cut with "…" where the box is too narrow for it.
    std::optional<DrawnBarText> NameTextIn(const QRectF& target, const BarItem& bar,
                                           const QPaintDevice* device) const;

    // Paints the axis captions, hour lines, row rules, names and bars; rowCount
    // (all rows of the day) decides how far the hour lines reach.
    void Paint(QPainter& painter, const QRectF& target, const QList<BarItem>& bars, int rowCount) const;

private:
    LayoutProfile profile_;
    int baseHour_ = 0;
    int scroll_ = 0;
    double twipsPerUnit_ = kTwipsPerPixel;
    QColor captionColour_ = chart_colours::kCaptionBack;
};

// The chart on a screen. It owns no data: it reads the bars from the grid's
// model and reports clicks; moving the current row is the screen's business.
class ShiftChart : public QWidget {
    Q_OBJECT
public:
    explicit ShiftChart(const LayoutProfile& profile, QWidget* parent = nullptr);

    const ShiftChartRenderer& renderer() const { return renderer_; }
    void setModel(QAbstractItemModel* model, const ChartColumns& columns = {});
    void setBaseHour(int hour);
    void setScrollValue(int value);
    void setFirstRow(int row);
    void setCurrentRow(int row);
    void setActiveNames(const QStringList& names);
    void setHighlightName(const QString& name);
    void setLabelProvider(std::function<QString(const QAbstractItemModel&, int)> label);
    void setCaptionColour(const QColor& colour);
    // CalculationUnit in minutes (15 or 30), for the hour-wide bars' break.
    void setUnitMinutes(int minutes);
    // Bars given whole instead of read from a model (the work-record chart);
    // rowCount decides how far the hour lines reach.
    void setBars(const QList<BarItem>& bars, int rowCount);

    QList<BarItem> bars() const;
    QSize sizeHint() const override;

signals:
    // A click on row k's band when the row exists (bar or not).
    void rowClicked(int modelRow, double businessHour);
    void rowDoubleClicked(int modelRow, double businessHour);
    // A click outside every existing row.
    void chartClicked(double businessHour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Over a bar or a name whose text is cut, the whole text.
    bool event(QEvent* event) override;

private:
    int RowAt(QPointF pos, double* hour) const;
    int RowCount() const;

    ShiftChartRenderer renderer_;
    QPointer<QAbstractItemModel> model_;
    BarSource source_;
    QList<QMetaObject::Connection> connections_;
    std::optional<QList<BarItem>> fixedBars_;
    int fixedRowCount_ = 0;
};

}  // namespace divez
