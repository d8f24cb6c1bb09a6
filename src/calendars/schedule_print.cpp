#include "calendars/schedule_print.h"
#include "printing/print_job.h"

#include "calendars/month_frame.h"
#include "data/holidays.h"
#include "core/printing/column_text.h"
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "core/printing/rounded_box.h"
#include "printing/print_dialog.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace divez {

namespace {

constexpr int kA4 = 9;
constexpr double kFrameBottom = 195;

bool IsMarked(const std::optional<QString>& start) { return start && start->startsWith(QLatin1Char('e')); }
QString Shown(const QString& start) { return start.startsWith(QLatin1Char('e')) ? start.mid(1, 5) : start; }

QString TimedLine(const ScheduleEntryRow& e)
{
    return QLatin1Char(' ') + Shown(*e.start) + QStringLiteral("  ") + e.content.value_or(QString());
}

QString DayLine(const ScheduleEntryRow& e)
{
    return e.start ? TimedLine(e) : QLatin1Char(' ') + e.content.value_or(QString());
}

QString WeeklyLine(const ScheduleEntryRow& e)
{
    return e.start ? TimedLine(e) : QStringLiteral("  ") + e.content.value_or(QString());
}

void SetUpPage(PrintCanvas& canvas, bool landscape)
{
    // The paper is set here, not left to the printer's default, so the
    // millimetre layout always lands on the sheet it was drawn for.
    if (!canvas.SetPaperSize(kA4))
        canvas.SetPageSize(QPageSize(QPageSize::A4));
    canvas.SetOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void DrawMonthFrame(PrintCanvas& canvas, const MonthPrintCells& cells, bool compact, const QString& fontName,
                const QDate& today, bool weekStartsMonday)
{
    const double band = compact ? 15 : 20;
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(2);
    canvas.FilledBox(5, 10, 285, band, QColor(224, 224, 224));
    canvas.Box(5, 10, 285, band, Qt::black);
    canvas.Box(5, band, 285, kFrameBottom, Qt::black);
    canvas.SetDrawWidth(1);
    for (int c = 1; c < 7; ++c)
        canvas.Line(5 + 40 * c, 10, 5 + 40 * c, kFrameBottom, Qt::black);
    canvas.SetFont(fontName, 11);
    canvas.PrintAt(10, 5, cells.first.toString(QStringLiteral("yyyy/MM")) + QStringLiteral("月　　予定表"));
    canvas.SetFontSize(9);
    canvas.PrintAt(250, 5, QStringLiteral("DATE : ") + today.toString(QStringLiteral("yyyy/MM/dd")));
    static const char16_t* const sunday[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    static const char16_t* const monday[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    for (int c = 0; c < 7; ++c)
        canvas.PrintAt(22 + 40 * c, compact ? 12 : 15, QString::fromUtf16(weekStartsMonday ? monday[c] : sunday[c]));
}

QString DateLabel(const QDate& d)
{
    return d.toString(QStringLiteral("MM/dd (")) + WeekdayLetter(d) + QLatin1Char(')');
}

void ListHeader(PrintCanvas& canvas, const QDate& from, const QDate& to, bool landscape, const QString& fontName,
                const QDateTime& now)
{
    const double right = landscape ? 285 : 200;
    const double bottom = landscape ? 195 : 285;
    canvas.SetFont(fontName, 11);
    canvas.PrintAt(10, 5, QStringLiteral("　予定表　期間 ") + from.toString(QStringLiteral("yyyy/MM/dd")) +
                              QStringLiteral(" ～ ") + to.toString(QStringLiteral("yyyy/MM/dd")));
    canvas.SetFontSize(9);
    canvas.PrintAt(landscape ? 230 : 150, 5,
                   QStringLiteral("DATE : ") + now.date().toString(QStringLiteral("yyyy/MM/dd")) +
                       QStringLiteral("   ") + now.time().toString(QStringLiteral("HH:mm:ss")));
    canvas.SetDrawStyle(LineStyle::Solid);
    canvas.SetDrawWidth(2);
    DrawRoundedBox(canvas, 10, 10, float(right), float(bottom), 1, Qt::black);
    canvas.SetDrawWidth(1);
    canvas.Line(30, 10, 30, bottom, Qt::black);
    canvas.Line(50, 10, 50, bottom, Qt::black);
    canvas.PrintAt(13, 11, QStringLiteral("日　付"));
    canvas.PrintAt(31, 11, QStringLiteral("予定時間"));
    canvas.PrintAt(55, 11, QStringLiteral("内容"));
}

// The content over the entry's two lines up to the frame: smaller and then
// cut with "…" only when two lines do not hold it.
void EntryText(PrintCanvas& canvas, double t, const ScheduleEntryRow& e, double right = 200)
{
    canvas.SetFontSize(9);
    if (e.start && !e.start->isEmpty())
        PrintWholeInColumn(canvas, 32, t + 15, 49.5, Shown(*e.start));
    if (e.end && !e.end->isEmpty())
        PrintWholeInColumn(canvas, 41, t + 18, 49.5, *e.end);
    if (e.content && !e.content->isEmpty()) {
        const FittedLines lines = FitColumnLines(canvas, *e.content, {right - 52.5, right - 52.5});
        for (qsizetype i = 0; i < lines.lines.size(); ++i)
            PrintFittedText(canvas, 52, t + 15 + 3 * double(i),
                            FittedText{lines.lines.at(i), lines.size, 0, lines.smaller, false});
    }
}

void Rule(PrintCanvas& canvas, double x1, double x2, double y, LineStyle style, int width)
{
    canvas.SetDrawStyle(style);
    canvas.SetDrawWidth(width);
    canvas.Line(x1, y, x2, y, Qt::black);
}

}  // namespace

MonthLayout MonthPrintCells::Layout() const
{
    const int sum = maxDayLines + maxWeeklyLines;
    if (rows == 6)
        return sum <= 9 ? MonthLayout::FixedSixWeeks : MonthLayout::FlowingSixWeeks;
    return sum <= 10 ? MonthLayout::FixedFiveWeeks : MonthLayout::FlowingFiveWeeks;
}

MonthPrintCells BuildMonthPrintCells(const QDate& anyDayOfMonth, const CalendarSource& source)
{
    MonthPrintCells m;
    const MonthFrame frame = MonthFrameFor(anyDayOfMonth, source.weekStartsMonday);
    m.first = frame.start;
    m.last = frame.end;
    m.showWeekly = source.showWeekly;
    m.weekStartsMonday = source.weekStartsMonday;
    m.firstColumn = frame.offset;
    m.rows = frame.weekRows;
    auto cell = [&](const QDate& d) { return m.firstColumn + d.day(); };
    for (QDate d = m.first; d <= m.last; d = d.addDays(1)) {
        const QString holiday = HolidayNameWithSubstitute(d);
        m.dayLines[size_t(cell(d))] = {QStringLiteral("  ") + QString::number(d.day()) +
                                       (holiday.isEmpty() ? QStringLiteral(" 日") : QStringLiteral(" 日　") + holiday)};
    }
    const QDate dayBefore = m.first.addDays(-1);
    for (const ScheduleEntryRow& e : source.dated) {
        QDate day = e.date;
        if (day == dayBefore) {
            if (!source.nextDayForMarked || !IsMarked(e.start))
                continue;
            day = m.first;
        } else {
            if (day < m.first || day > m.last)
                continue;
            if (source.nextDayForMarked && IsMarked(e.start))
                day = day.addDays(1);
            if (day > m.last)
                continue;
        }
        QStringList& lines = m.dayLines[size_t(cell(day))];
        lines.append(DayLine(e));
        m.maxDayLines = std::max(m.maxDayLines, int(lines.size()) - 1);
    }
    if (source.showWeekly) {
        std::array<QStringList, 43> carried;
        std::array<QStringList, 43> own;
        auto rowsOf = [&](const QDate& day) {
            QList<const ScheduleEntryRow*> rows;
            for (const ScheduleEntryRow& e : source.weekly) {
                if (e.date == WeeklyDateOf(day) && e.content)
                    rows.append(&e);
            }
            return rows;
        };
        if (source.nextDayForMarked) {
            int n = 0;
            for (const ScheduleEntryRow* e : rowsOf(dayBefore)) {
                if (IsMarked(e->start)) {
                    carried[size_t(cell(m.first))].append(WeeklyLine(*e));
                    ++n;
                }
            }
            m.maxWeeklyLines = std::max(n, 1);
        }
        for (QDate d = m.first; d <= m.last; d = d.addDays(1)) {
            int count = 0;
            for (const ScheduleEntryRow* e : rowsOf(d)) {
                if (IsMarked(e->start) && source.nextDayForMarked) {
                    if (d == m.last)
                        continue;
                    carried[size_t(cell(d.addDays(1)))].append(WeeklyLine(*e));
                } else {
                    own[size_t(cell(d))].append(WeeklyLine(*e));
                }
                ++count;
            }
            m.maxWeeklyLines = std::max(m.maxWeeklyLines, count);
        }
        for (size_t n = 1; n < 43; ++n) {
            m.weeklyLines[n] = carried[n] + own[n];
            m.maxWeeklyLines = std::max(m.maxWeeklyLines, int(m.weeklyLines[n].size()));
        }
    }
    return m;
}

void DrawMonthCalendar(PrintCanvas& canvas, const MonthPrintCells& cells, const QString& fontName, const QDate& today)
{
    const MonthLayout layout = cells.Layout();
    const bool fixed = layout == MonthLayout::FixedFiveWeeks || layout == MonthLayout::FixedSixWeeks;
    const bool six = layout == MonthLayout::FixedSixWeeks || layout == MonthLayout::FlowingSixWeeks;
    const bool compact = layout != MonthLayout::FixedFiveWeeks;
    const bool weekStartsMonday = cells.weekStartsMonday;
    SetUpPage(canvas, true);
    auto frame = [&] { DrawMonthFrame(canvas, cells, compact, fontName, today, weekStartsMonday); };
    frame();
    const int rowCount = six ? 6 : 5;
    const int m = cells.maxDayLines;
    const int w = cells.maxWeeklyLines;
    const int s = m + w;
    auto pageBreakBefore = [&](int row) {  // row counted from 0
        if (layout == MonthLayout::FlowingFiveWeeks)
            return (row == 2 && s >= 19) || (row == 3 && s >= 14 && s <= 18) ||
                   (row == 4 && ((s >= 11 && s <= 13) || s >= 19));
        if (layout == MonthLayout::FlowingSixWeeks)
            return (row == 3 && s >= 15) || (row == 4 && s >= 11 && s <= 14) || (row == 5 && s == 10);
        return false;
    };
    const double weeklyOffset = fixed ? 2 : 1.5;
    // From a row's top to the foot of its last printed line.
    const double below = cells.showWeekly ? 4 + 3.0 * w : 3;
    auto rowHeight = [&](int dayLines) { return 3.0 * dayLines + below; };

    double top = six ? (fixed ? 15 : 20) : (fixed ? 20 : 15);
    // When the fullest day does not fit on a page, each week row takes the
    // height of its own fullest day, so the quiet weeks do not take a page
    // each, and rows go on to the next page where they stop fitting.
    const bool overflow = !fixed && top + rowHeight(m) > kFrameBottom;
    auto linesOfRow = [&](int r) {
        if (!overflow)
            return m;
        int most = 1;
        for (int c = 0; c < 7; ++c)
            most = std::max(most, int(cells.dayLines[size_t(7 * r + c + 1)].size()) - 1);
        return most;
    };
    double end = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (r > 0) {
            if (fixed) {
                top = (six ? 15 : 20) + r * (six ? 30 : 35);
            } else {
                double next = (six && r == 1) ? end + 3 : end + (s <= 19 ? 3 : 0);
                // A row that would reach below the frame goes on to the next page.
                if ((!overflow && pageBreakBefore(r)) || next + rowHeight(linesOfRow(r)) > kFrameBottom) {
                    canvas.NewPage();
                    frame();
                    end = 17;
                    next = end + (s <= 19 ? 3 : 0);
                }
                top = next;
            }
            Rule(canvas, 5, 285, top, LineStyle::Solid, 1);
        }
        // Lines a row can show before the frame's bottom; a day with more
        // ends with a line that says how many are not shown.
        const int rowLines = linesOfRow(r);
        int shownLines = fixed ? (six ? 9 : 10) : rowLines;
        if (!fixed && top + rowHeight(shownLines) > kFrameBottom)
            shownLines = std::max(1, int((kFrameBottom - below - top) / 3));
        canvas.SetFontSize(9);
        for (int c = 0; c < 7; ++c) {
            const QStringList& lines = cells.dayLines[size_t(7 * r + c + 1)];
            const int entries = int(lines.size()) - 1;
            for (int j = 0; j <= shownLines && j < lines.size(); ++j) {
                QString text = lines[j];
                if (j == shownLines && entries > shownLines)
                    text = QStringLiteral(" …他") + QString::number(entries - shownLines + 1) + QStringLiteral("件");
                PrintInColumn(canvas, 7 + 40 * c, top + 3 * j, 44.5 + 40 * c, text);
            }
        }
        const int dayLinesUsed = fixed ? m : std::min(rowLines, shownLines);
        end = top + 3.0 * dayLinesUsed;
        if (cells.showWeekly) {
            const double dotted = top + 3.0 * dayLinesUsed + 3;
            Rule(canvas, 5, 285, dotted, LineStyle::Dot, 1);
            canvas.SetFontSize(7);
            for (int c = 0; c < 7; ++c) {
                const QStringList& lines = cells.weeklyLines[size_t(7 * r + c + 1)];
                for (int j = 1; j <= w && j <= lines.size(); ++j)
                    PrintInColumn(canvas, 7 + 40 * c, dotted + 3 * j - weeklyOffset, 44.5 + 40 * c, lines[j - 1]);
            }
            end = dotted + 3.0 * w - 1;
        }
    }
}

void DrawWeekScheduleList(PrintCanvas& canvas, const QDate& firstDay, const CalendarSource& source,
                          const QString& fontName, const QDateTime& now)
{
    SetUpPage(canvas, false);
    const QDate lastDay = firstDay.addDays(6);
    double t = 2;
    ListHeader(canvas, firstDay, lastDay, false, fontName, now);
    auto weeklyOf = [&](const QDate& day) {
        QList<ScheduleEntryRow> rows;
        for (const ScheduleEntryRow& e : source.weekly) {
            if (e.date == WeeklyDateOf(day))
                rows.append(e);
        }
        return rows;
    };
    auto datedOf = [&](const QDate& day) {
        QList<ScheduleEntryRow> rows;
        for (const ScheduleEntryRow& e : source.dated) {
            if (e.date == day)
                rows.append(e);
        }
        return rows;
    };
    for (QDate d = firstDay; d <= lastDay; d = d.addDays(1)) {
        int regular = 0;
        int weekly = 0;
        auto dayStart = [&] {
            Rule(canvas, 10, 200, t + 13, LineStyle::Solid, 2);
            canvas.SetFontSize(9);
            canvas.PrintAt(12, t + 15, DateLabel(d));
        };
        auto newPage = [&] {
            canvas.NewPage();
            ListHeader(canvas, firstDay, lastDay, false, fontName, now);
            t = 2;
            dayStart();
        };
        if (t > 265) {
            canvas.NewPage();
            ListHeader(canvas, firstDay, lastDay, false, fontName, now);
            t = 2;
        }
        dayStart();
        auto regularEntry = [&](const ScheduleEntryRow& e) {
            if (t > 265) {
                newPage();
                regular = 0;
            }
            if (regular != 0)
                Rule(canvas, 30, 200, t + 13, LineStyle::Dot, 1);
            EntryText(canvas, t, e);
            t += 10;
            ++regular;
        };
        auto weeklyEntry = [&](const ScheduleEntryRow& e) {
            if (t > 265) {
                newPage();
                weekly = std::max(weekly, 1);
            }
            if (weekly == 0)
                Rule(canvas, 30, 200, t + 13, LineStyle::Solid, 1);
            EntryText(canvas, t, e);
            t += 5;
            ++weekly;
        };
        if (source.nextDayForMarked) {
            for (const ScheduleEntryRow& e : datedOf(d.addDays(-1))) {
                if (IsMarked(e.start))
                    regularEntry(e);
            }
        }
        if (source.showWeekly && source.nextDayForMarked) {
            for (const ScheduleEntryRow& e : weeklyOf(d.addDays(-1))) {
                if (IsMarked(e.start))
                    weeklyEntry(e);
            }
            t += 2;
        }
        int own = 0;
        for (const ScheduleEntryRow& e : datedOf(d)) {
            if (source.nextDayForMarked && IsMarked(e.start))
                continue;
            regularEntry(e);
            ++own;
        }
        if (own == 0)
            t += 10;
        if (source.showWeekly) {
            for (const ScheduleEntryRow& e : weeklyOf(d)) {
                if (source.nextDayForMarked && IsMarked(e.start))
                    continue;
                weeklyEntry(e);
            }
            t += 2;
        }
    }
}

void DrawPeriodScheduleList(PrintCanvas& canvas, const QList<ScheduleEntryRow>& rows, const QDate& from,
                            const QDate& to, bool landscape, const QString& fontName, const QDateTime& now)
{
    if (rows.isEmpty())
        return;
    SetUpPage(canvas, landscape);
    const double right = landscape ? 285 : 200;
    const double limit = landscape ? 175 : 265;
    QDate previous = rows.first().date;
    double t = 2;
    bool first = true;
    for (const ScheduleEntryRow& e : rows) {
        if (first || t > limit) {
            if (t > limit)
                canvas.NewPage();
            t = 2;
            ListHeader(canvas, from, to, landscape, fontName, now);
        }
        first = false;
        canvas.SetFontSize(9);
        if (e.date != previous) {
            Rule(canvas, 10, right, t + 13, LineStyle::Solid, 1);
            canvas.PrintAt(12, t + 15, DateLabel(e.date));
        } else if (t == 2) {
            Rule(canvas, 10, right, t + 13, LineStyle::Solid, 2);
        } else {
            Rule(canvas, 10, right, t + 13, LineStyle::Dot, 1);
        }
        if (t == 2)
            canvas.PrintAt(12, t + 15, DateLabel(e.date));
        EntryText(canvas, t, e, right);
        t += 10;
        previous = e.date;
    }
    Rule(canvas, 10, right, t + 13, LineStyle::Dot, 1);
}

namespace {

// `pdfName` is the name a print to PDF proposes (PdfFileProposal); empty:
// the screen's title.
bool ConfirmPrint(const ScreenContext& context, QWidget* parent, const QString& pdfName = {})
{
    if (!context.printer || !context.printers || !context.session)
        return false;
    context.session->PrintConfirmed = false;
    PrintDialog dialog(*context.session, *context.printer, *context.printers, parent);
    if (!pdfName.isEmpty())
        dialog.ProposePdfName(pdfName);
    dialog.exec();
    return context.session->PrintConfirmed;
}

template <class Draw>
void PrintWith(const ScreenContext& context, QWidget* parent, const QString& document, Draw draw)
{
    QString error;
    auto canvas = OpenPrintCanvas(*context.printer, *context.printers, document, &error);
    if (!canvas) {
        Caution(parent, QStringLiteral("印刷できませんでした。\n") + error);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    draw(*canvas);
    const bool ended = canvas->EndDoc();
    QApplication::restoreOverrideCursor();
    if (!ended)
        Caution(parent, QStringLiteral("印刷できませんでした。\n") + canvas->ErrorString());
    else
        TellPrintDone(parent, canvas->PagesPrinted(), context.printer->PdfTarget());
}

QString FontOf(const ScreenContext& context)
{
    return context.session ? context.session->PrintFontName : QStringLiteral("ＭＳ ゴシック");
}

}  // namespace

void RunMonthCalendarPrint(const ScreenContext& context, const MonthPrintInput& input, QWidget* parent)
{
    const QDate first(input.month.year(), input.month.month(), 1);
    if (!ConfirmPrint(context, parent, PdfFileProposal(QStringLiteral("予定表"), first, first.addMonths(1).addDays(-1))))
        return;
    const MonthPrintCells cells = BuildMonthPrintCells(input.month, input.source);
    PrintWith(context, parent, QStringLiteral("予定表"), [&](PrintCanvas& canvas) {
        DrawMonthCalendar(canvas, cells, FontOf(context), QDate::currentDate());
    });
}

void RunWeekListPrint(const ScreenContext& context, const QDate& firstDay, const CalendarSource& source,
                      QWidget* parent)
{
    if (!ConfirmPrint(context, parent, PdfFileProposal(QStringLiteral("予定表"), firstDay, firstDay.addDays(6))))
        return;
    PrintWith(context, parent, QStringLiteral("予定表"), [&](PrintCanvas& canvas) {
        DrawWeekScheduleList(canvas, firstDay, source, FontOf(context), QDateTime::currentDateTime());
    });
}

bool RunPeriodListPrint(const ScreenContext& context, const QList<ScheduleEntryRow>& rows, const QDate& from,
                        const QDate& to, bool* landscape, QWidget* parent)
{
    if (rows.isEmpty()) {
        Inform(parent, QStringLiteral("この期間に該当する予定がありません。"));
        return false;
    }
    if (AskYesNo(parent, QStringLiteral("横書きで印刷します。よろしいですか？　縦書きの場合は「いいえ」を選択してください。"))) {
        *landscape = true;
    } else if (AskYesNo(parent, QStringLiteral("縦書きで印刷します。よろしいですか？"))) {
        *landscape = false;
    } else {
        return false;
    }
    if (!ConfirmPrint(context, parent))
        return false;
    const bool across = *landscape;
    PrintWith(context, parent, QStringLiteral("予定表"), [&](PrintCanvas& canvas) {
        DrawPeriodScheduleList(canvas, rows, from, to, across, FontOf(context), QDateTime::currentDateTime());
    });
    return true;
}

}  // namespace divez
