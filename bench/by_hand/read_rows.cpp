// The yardstick of a run by hand: the rows of one statement with two texts
// bound, stepped by SQLite's own C API with every column read (texts as
// stored, numbers as numbers), as the daily screens' bench reads them.
// Prints the median milliseconds of `rounds` reads and the rows.
//   read_rows FILE SQL FIRST SECOND [rounds=15]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: read_rows FILE SQL FIRST SECOND [rounds]\n");
        return 2;
    }
    const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 15;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "read_rows: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<double> ms;
    long rows = 0;
    long long sink = 0;  // keeps the reads from being left out
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, argv[2], -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "read_rows: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        sqlite3_bind_text(st, 1, argv[3], int(std::strlen(argv[3])), SQLITE_STATIC);
        if (sqlite3_bind_parameter_count(st) > 1)
            sqlite3_bind_text(st, 2, argv[4], int(std::strlen(argv[4])), SQLITE_STATIC);
        const int columns = sqlite3_column_count(st);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    sink += (long long)sqlite3_column_double(st, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sink += (long long)(sqlite3_column_text(st, c) != nullptr) + sqlite3_column_bytes(st, c);
                }
            }
        }
        sqlite3_finalize(st);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.3f %ld\n", ms[ms.size() / 2], rows);
    if (sink == 1)
        std::fputs("\n", stderr);
    sqlite3_close(db);
    return 0;
}
