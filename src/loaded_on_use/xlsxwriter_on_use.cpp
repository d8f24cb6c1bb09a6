// libxlsxwriter, for the workbooks the export and the transfers write.
#include "loaded_on_use/on_use.h"

#include <xlsxwriter.h>

namespace {
// One name for all wrappers, so a workbook made by one can be handed to the others.
const char kXlsxWriter[] = "libxlsxwriter.so.4";
}  // namespace

void format_set_num_format(lxw_format *format, const char *num_format)
{
    DIVEZ_ON_USE(kXlsxWriter, format_set_num_format);
    real(format, num_format);
}

char *lxw_strerror(lxw_error error_num)
{
    DIVEZ_ON_USE(kXlsxWriter, lxw_strerror);
    return real(error_num);
}

// The format belongs to the workbook and is released when that is closed; it is not freed by
// itself.
lxw_format *workbook_add_format(lxw_workbook *workbook)
{
    DIVEZ_ON_USE(kXlsxWriter, workbook_add_format);
    return real(workbook);
}

lxw_worksheet *workbook_add_worksheet(lxw_workbook *workbook, const char *sheetname)
{
    DIVEZ_ON_USE(kXlsxWriter, workbook_add_worksheet);
    return real(workbook, sheetname);
}

// The file is put together and written here, so a full disk or a bad path shows up in this result.
// The workbook, its sheets and its formats are gone afterwards, even on failure.
lxw_error workbook_close(lxw_workbook *workbook)
{
    DIVEZ_ON_USE(kXlsxWriter, workbook_close);
    return real(workbook);
}

lxw_workbook *workbook_new(const char *filename)
{
    DIVEZ_ON_USE(kXlsxWriter, workbook_new);
    return real(filename);
}

// Rows and columns count from 0, so row 0 and column 1 is cell B1; the same holds for the two
// functions below.
lxw_error worksheet_write_boolean(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, int value, lxw_format *format)
{
    DIVEZ_ON_USE(kXlsxWriter, worksheet_write_boolean);
    return real(worksheet, row, col, value, format);
}

lxw_error worksheet_write_number(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format *format)
{
    DIVEZ_ON_USE(kXlsxWriter, worksheet_write_number);
    return real(worksheet, row, col, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t col, const char *string, lxw_format *format)
{
    DIVEZ_ON_USE(kXlsxWriter, worksheet_write_string);
    return real(worksheet, row, col, string, format);
}

