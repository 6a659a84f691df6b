// libnorva_xlsx.so: the .xlsx writing over libxlsxwriter, opened by WriteXlsx at its first use.
#include <xlsxwriter.h>

#include <exception>
#include <map>
#include <type_traits>

#include "LazyEntries.h"
#include "SpreadsheetExport.h"

namespace {

using shell::SpreadsheetCell;
using shell::SpreadsheetTable;

// False with the message in `error` when the workbook cannot be written.
bool Write(const std::vector<SpreadsheetTable>& sheets, const std::string& path, std::string& error) {
  // Nothing is written at path before workbook_close, which also frees the book and its formats,
  // so each later return has to go through it.
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) {
    error = "Cannot write " + path;
    return false;
  }
  lxw_format* header = workbook_add_format(book);
  format_set_bold(header);
  std::map<std::string, lxw_format*> formats;
  auto formatOf = [&](const std::string& numFormat) -> lxw_format* {
    // A null format leaves the cell with the default one.
    if (numFormat.empty()) return nullptr;
    // operator[] puts a null pointer under a new format text, which the test below replaces; cells
    // of all sheets with "dd/mm/yyyy" then share one workbook format.
    auto& f = formats[numFormat];
    if (!f) {
      f = workbook_add_format(book);
      format_set_num_format(f, numFormat.c_str());
    }
    return f;
  };
  for (const SpreadsheetTable& table : sheets) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.sheetName.c_str());
    // The library refuses a name that is too long, holds characters Excel forbids or repeats an
    // earlier sheet's.
    if (!sheet) {
      workbook_close(book);
      error = "Cannot write " + path + ": invalid worksheet name \"" + table.sheetName + "\"";
      return false;
    }
    for (size_t c = 0; c < table.columnWidths.size(); ++c)
      if (table.columnWidths[c] > 0)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), table.columnWidths[c], nullptr);
    for (size_t c = 0; c < table.captions.size(); ++c)
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.captions[c].c_str(), header);
    for (size_t r = 0; r < table.rows.size(); ++r) {
      // Row 0 holds the captions, so data row 0 goes to sheet row 1.
      const auto row = static_cast<lxw_row_t>(r + 1);
      for (size_t c = 0; c < table.rows[r].size(); ++c) {
        const SpreadsheetCell& cell = table.rows[r][c];
        const auto col = static_cast<lxw_col_t>(c);
        if (cell.kind == SpreadsheetCell::Kind::Text)
          worksheet_write_string(sheet, row, col, cell.text.c_str(), formatOf(cell.format));
        else if (cell.kind == SpreadsheetCell::Kind::Number)
          worksheet_write_number(sheet, row, col, cell.number, formatOf(cell.format));
      }
    }
  }
  if (const lxw_error err = workbook_close(book); err != LXW_NO_ERROR) {
    error = "Cannot write " + path + ": " + lxw_strerror(err);
    return false;
  }
  return true;
}

}  // namespace

// C linkage gives the entry an unmangled name for the lookup at run time. A std::exception becomes
// false and a message here instead of crossing the library boundary; WriteXlsx raises that message
// as EFCreateError.
extern "C" __attribute__((visibility("default"))) bool norva_write_xlsx(const std::vector<SpreadsheetTable>* sheets,
                                                                       const char* path, std::string* error) {
  try {
    return Write(*sheets, path, *error);
  } catch (const std::exception& e) {
    *error = std::string("Cannot write ") + path + ": " + e.what();
  }
  return false;
}

// The caller uses the looked-up symbol as a WriteXlsxEntry, which no linker checks; a changed
// signature fails here at compile time.
static_assert(std::is_same_v<decltype(&norva_write_xlsx), shell::WriteXlsxEntry>);
