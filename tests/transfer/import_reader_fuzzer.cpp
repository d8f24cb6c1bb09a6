// Fuzz target of the import-file reading: arbitrary bytes go through the
// CP932 decoding, the line and field splitting, every field reader and the
// hour recompute, and through the mapping-file parser. Built and run by
// scripts/fuzz_import_reader with libFuzzer and the address and undefined
// behaviour sanitizers; a crash or a sanitizer report is a failure.
#include "core/transfer/column_mapping.h"
#include "core/transfer/import_fields.h"
#include "core/transfer/imported_hours.h"
#include "core/transfer/table_text.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace divez;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TableText table = ParseTableText(bytes);
    ImportHourSettings hours;
    hours.rules.NightWindowStart = 22;
    hours.rules.NightWindowEnd = 5;
    hours.rules.EarlyWindowStart = 5;
    hours.rules.EarlyWindowEnd = 8;
    hours.rules.OvertimeThreshold = 8;
    for (const QString& record : table.records) {
        const Result<QStringList> fields = SplitImportLine(record);
        if (!fields)
            continue;
        for (int column = 0; column <= fields->size() + 1 && column < 16; ++column) {
            const QString field = FieldAt(*fields, column);
            (void)ReadWholeNumber(field);
            (void)ReadDecimal(field);
            (void)ReadImportDate(field);
            (void)ReadImportTime(field, true);
            (void)ReadYesNo(field);
        }
        const ShiftHourColumns c =
            RecomputeImportedHours(FieldAt(*fields, 1), FieldAt(*fields, 2), FieldAt(*fields, 3), hours);
        if (c.worked < 0 || c.overtime < 0 || c.earlyMorning < 0 || c.lateNight < 0)
            __builtin_trap();  // no imported row may carry negative hours
    }
    bool complete = false;
    (void)ParseMapping(DecodeCp932(bytes), 12, {}, &complete);
    return 0;
}
