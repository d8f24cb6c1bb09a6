#pragma once

#include "data/payroll_rules.h"
#include "core/shifts/hour_options.h"
#include "support/fixture.h"
#include "workplace/session_state.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace divez::test {

// The payroll rules of the worked examples: early morning 05:00-08:00, late
// night 22:00-05:00, no special-allowance window, overtime after 8 hours.
inline PayrollRules AttendanceRules()
{
    PayrollSettingsRow row;
    row.CompanyName = QStringLiteral("テスト商店");
    row.TaxRate = 3.063;
    row.OvertimeThreshold = QStringLiteral("08:00");
    row.NightStart = QStringLiteral("22:00");
    row.NightEnd = QStringLiteral("05:00");
    row.EarlyStart = QStringLiteral("05:00");
    row.EarlyEnd = QStringLiteral("08:00");
    row.SpecialStart = QStringLiteral("00:00");
    row.SpecialEnd = QStringLiteral("00:00");
    row.SpecialAmount = 0;
    PayrollRules rules;
    DerivePayrollRules(row, rules);
    return rules;
}

// The session an attendance book opens with in the tests: the worked
// examples' rules over `from`..`to`, a window of its own size.
inline void SetBookSession(SessionState& session, const QDate& from, const QDate& to)
{
    session.Period = {from, to};
    session.Payroll = AttendanceRules();
    session.CompanyName = QStringLiteral("テスト商店");
    session.BaseHour = 5;
    session.AxisChoice = QStringLiteral("午前５時");
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = 15000;
    session.Geometry.Height = 9000;
}

// Unit 15 or 30 minutes, grace rounding on or off, grace minutes, base hour.
inline HourOptions Options(int unit = 15, bool grace = false, int graceMinutes = 0, int baseHour = 5)
{
    HourOptions o;
    o.unitMinutes = unit;
    o.graceRounding = grace;
    o.roundingGraceMinutes = graceMinutes;
    o.baseHour = baseHour;
    return o;
}

// A stored value as the file writes it out in text: a real number keeps its
// ".0" ("7.0"), which a server's double precision drops; NULL is empty.
inline QString AsFileShowsIt(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() != QMetaType::Double)
        return value.toString();
    QString text = QString::number(value.toDouble(), 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The first row of `sql`, each column as the file writes it out; empty when
// there is no row.
inline QStringList StoredRow(const TempWorkplace& wp, const QString& sql)
{
    QSqlQuery q(wp.db());
    QStringList row;
    if (!q.exec(sql) || !q.next())
        return row;
    for (int i = 0; i < q.record().count(); ++i)
        row << AsFileShowsIt(q.value(i));
    return row;
}

// The keys of the rows left in 出勤簿, in order, as "1,5,6".
inline QString AttendanceKeysLeft(const TempWorkplace& wp)
{
    QSqlQuery q(wp.db());
    QStringList ids;
    if (q.exec(QStringLiteral("SELECT ID FROM 出勤簿 ORDER BY ID")))
        while (q.next())
            ids << q.value(0).toString();
    return ids.join(QLatin1Char(','));
}

// Makes every `event` (INSERT or UPDATE) on 出勤簿 fail, as a write the
// workplace refuses; AllowAttendanceWrites takes that away again. A file
// refuses through an SQLite trigger, a server through a PL/pgSQL one.
inline void RefuseAttendanceWrites(const TempWorkplace& wp, const QString& event)
{
    QSqlQuery q(wp.db());
    if (wp.onServer()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON 出勤簿 FOR EACH ROW "
                                          "EXECUTE FUNCTION refuse_write()")
                               .arg(event)))
            << q.lastError().text().toStdString();
        return;
    }
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON 出勤簿 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(event)))
        << q.lastError().text().toStdString();
}

inline void AllowAttendanceWrites(const TempWorkplace& wp)
{
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(wp.onServer() ? QStringLiteral("DROP TRIGGER refuse ON 出勤簿")
                                     : QStringLiteral("DROP TRIGGER refuse")))
        << q.lastError().text().toStdString();
}

}  // namespace divez::test
