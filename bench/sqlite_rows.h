#pragma once

// The yardsticks' own read of a row by SQLite's C API: every column as the
// type it holds, the way a program that shows the row would take it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace divez::bench {

inline void TakeEveryColumn(sqlite3_stmt* st, int columns)
{
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(st, c));
            break;
        case SQLITE_NULL:
            break;
        default:
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
        }
    }
}

}  // namespace divez::bench
