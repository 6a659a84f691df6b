#pragma once
// Writing a table of cells to a spreadsheet file: the newer Excel format (.xlsx, through
// libxlsxwriter) and the older binary one (.xls, a BIFF worksheet stream that Excel and
// LibreOffice read). The first row holds the column captions.
#include <string>
#include <vector>

namespace shell {

struct SpreadsheetCell {
  enum class Kind { Empty, Text, Number };
  Kind kind = Kind::Empty;
  std::string text;     // Text: UTF-8
  double number = 0;    // Number; dates are day numbers since 1899-12-30, as spreadsheets count
  std::string format;   // number format of the cell ("dd/mm/yyyy", "#,##0.00"); empty: general

  static SpreadsheetCell Text(std::string t) { return {Kind::Text, std::move(t), 0, {}}; }
  static SpreadsheetCell Number(double n, std::string fmt = {}) {
    return {Kind::Number, {}, n, std::move(fmt)};
  }
};

struct SpreadsheetTable {
  std::string sheetName = "Plan1";
  std::vector<std::string> captions;
  std::vector<std::vector<SpreadsheetCell>> rows;
  std::vector<double> columnWidths;  // in characters, per column; absent or 0: the default width
};

// Both raise Exception when the file cannot be written or the table does not fit the format.
void WriteXlsx(const SpreadsheetTable& table, const std::string& path);
// One workbook with one worksheet per table, in order.
void WriteXlsx(const std::vector<SpreadsheetTable>& sheets, const std::string& path);
void WriteXls(const SpreadsheetTable& table, const std::string& path);

}  // namespace shell
