#pragma once

// Where a row of a long dated read lies without reading the rows before it.
// The read's rows are counted per day once (a grouped count along the date
// index); from those counts any row's day follows, and how many rows of
// that day come before it. A screen then reads the page holding a row as
// "the rows from that day on, less the ones of that day before it", so a
// page costs at most a day's rows more than its own wherever it lies in a
// period of years. Plain values, any thread.

#include <QList>
#include <QVariant>

namespace divez {

// One day's rows in a read: the day as the table stores it.
struct DayRows {
    QVariant day;
    int rows = 0;
};

class DayPages {
public:
    // Where a row lies: its day and how many rows of that day come before it.
    struct Place {
        QVariant day;
        int before = 0;
    };

    DayPages() = default;
    // The days in the read's order.
    explicit DayPages(QList<DayRows> days);

    int Total() const { return starts_.isEmpty() ? 0 : starts_.last(); }
    // The place of the row `ordinal` (from 0); an ordinal outside the read
    // gives an invalid day.
    Place PlaceOf(int ordinal) const;
    // The row at `ordinal` has left the read: the rows after it move up one.
    void Drop(int ordinal);

private:
    QList<DayRows> days_;
    QList<int> starts_;  // each day's first ordinal, then the total
};

}  // namespace divez
