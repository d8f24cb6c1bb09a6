#pragma once
// The texts of the weekday shift table, without widgets or SQL: columns and
// headings, one line per template row, the seven cell texts with the
// after-midnight option and the people off, and the printed page's layout.

#include "calendars/weekday_table_store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace divez {

// The weekday number (1 = Monday … 7 = Sunday) shown in a column 0-6, and
// the column of a weekday number.
int WeekdayOfColumn(int column, bool weekStartsMonday);
int ColumnOfWeekday(int weekday, bool weekStartsMonday);
// "月" … "日" of a weekday number.
QString WeekdayMark(int weekday);

// A start without its after-midnight marker.
QString ShownStart(const QString& start);
bool IsMarkedStart(const QString& start);

// " 09:00 - 17:00  佐藤": a blank, the start, " - ", the end and, with a name,
// two blanks and the name (nickname or the row's name); undecided-only lists
// carry no name part at all.
QString TemplateLineText(const TemplateLine& row, bool withNamePart, bool nicknames);

struct WeekdayCellOptions {
    bool unassignedOnly = false;   // 未定のシフト
    bool midnightNextDay = false;  // a marked start counts for the next weekday
    bool nicknames = true;
    bool showOff = false;          // 休日予定者を表示
    std::optional<int> chosenEmployee;
};

// An active employee for the people-off lines.
struct OffCandidate {
    int id = 0;
    QString name;
    QString nickname;
};

using WeekdayCells = std::array<QString, 7>;  // index weekday - 1

// The seven cell texts: each starts with a line of two blanks; lines end
// with CR LF. `rows` are the shown rows of every weekday in query order;
// `offRows` the rows that take people off the off lists (the duty and
// employee filters applied, undecided-only ignored); people are matched by
// 氏名ID, so a renamed employee or a shared nickname never hides anyone.
WeekdayCells BuildWeekdayCells(const QList<TemplateLine>& rows, const WeekdayCellOptions& options,
                               const QList<TemplateLine>& offRows = {},
                               const QList<OffCandidate>& candidates = {});

// The printed lines of each weekday (index weekday - 1), always with the
// nickname; the after-midnight option as on the screen.
std::array<QStringList, 7> WeekdayPrintLines(const QList<TemplateLine>& rows, bool unassignedOnly,
                                             bool midnightNextDay);

// "今日のシフト" style heading of the hours summary:
// " 5 / 1 (水) ～  5 / 31 (金) までの勤務時間集計".
QString HoursSummaryHeading(const QDate& from, const QDate& to);

// A stored sum in its plain form ("7.5", "8"); empty for no value.
QString PlainNumber(const std::optional<double>& value);

}  // namespace divez
