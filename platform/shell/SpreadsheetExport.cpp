/*
 * Writes tables of cells to .xls and .xlsx files. The .xlsx path only hands the sheets to a
 * library loaded at the first call and turns its error text into an exception. The .xls path
 * checks the size, numbers the distinct cell formats, builds the whole BIFF2 record stream in
 * memory and writes it in one go, so a table refused for its size leaves a file already at the
 * path untouched.
 */
#include "SpreadsheetExport.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "LazyEntries.h"
#include "rtl/LazyLibrary.h"

namespace shell {

namespace {

// The record stream of an Excel 2.1 worksheet (BIFF2): one record is a 16-bit id, a 16-bit length
// and the data, all little-endian.
class Biff2Writer {
 public:
  void Record(uint16_t id, const std::string& data) {
    Put16(out_, id);
    Put16(out_, static_cast<uint16_t>(data.size()));
    out_ += data;
  }
  static void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  // Converts to ANSI first and cuts afterwards, since the one-byte length counts converted bytes
  // and cannot exceed 255: "Arial" becomes a byte 5 and five characters.
  static std::string ShortText(const std::string& utf8) {
    std::string bytes = TEncoding::ANSI().GetBytes(utf8);
    if (bytes.size() > 255) bytes.resize(255);
    return std::string(1, static_cast<char>(bytes.size())) + bytes;
  }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

constexpr uint16_t kBof = 0x0009, kEof = 0x000A, kDimensions = 0x0000, kLabel = 0x0004,
                   kNumber = 0x0003, kFont = 0x0031, kFormat = 0x001E, kCodepage = 0x0042;
// The caption row counts toward the row limit, so 16383 data rows fit. 64 formats is what the
// six-bit index in a cell's head can name.
constexpr size_t kBiff2MaxRows = 16384, kBiff2MaxColumns = 256, kBiff2MaxFormats = 64;

}  // namespace

void WriteXlsx(const SpreadsheetTable& table, const std::string& path) {
  WriteXlsx(std::vector<SpreadsheetTable>{table}, path);
}

void WriteXlsx(const std::vector<SpreadsheetTable>& sheets, const std::string& path) {
  // Both statics are set up once. The sheets and the error text cross as C++ objects, so the
  // library must be built with the same types and runtime.
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::Own, "libnorva_xlsx.so", "the spreadsheet export");
  static const auto write = library.Function<WriteXlsxEntry>(kWriteXlsxEntry);
  std::string error;
  if (!write(&sheets, path.c_str(), &error)) throw EFCreateError(error);
}

void WriteXls(const SpreadsheetTable& table, const std::string& path) {
  size_t columns = table.captions.size();
  for (const auto& row : table.rows) columns = std::max(columns, row.size());
  if (table.rows.size() + 1 > kBiff2MaxRows || columns > kBiff2MaxColumns)
    throw Exception("The grid is too large for the .xls format");

  std::vector<std::string> formatList{"General"};
  std::map<std::string, uint8_t> formatIndex{{"", 0}, {"General", 0}};
  for (const auto& row : table.rows)
    for (const auto& cell : row)
      if (!formatIndex.count(cell.format)) {
        // With the list full, a further format gets no index and its cells fall back to General
        // below.
        if (formatList.size() == kBiff2MaxFormats) break;
        formatIndex[cell.format] = static_cast<uint8_t>(formatList.size());
        formatList.push_back(cell.format);
      }

  Biff2Writer w;
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  w.Record(kBof, std::string("\x02\x00\x10\x00", 4));
  std::string codepage;
  Biff2Writer::Put16(codepage, 1252);
  w.Record(kCodepage, codepage);
  std::string font;
  Biff2Writer::Put16(font, 200);  // 10 points, in twentieths
  Biff2Writer::Put16(font, 0);
  w.Record(kFont, font + Biff2Writer::ShortText("Arial"));
  // Cells refer to formats by position among these records, so the order must be that of
  // formatList.
  for (const auto& f : formatList) w.Record(kFormat, Biff2Writer::ShortText(f));
  std::string dims;
  Biff2Writer::Put16(dims, 0);
  // The bounds are the first row and one past the last: ten data rows and the caption give 0 and
  // 11.
  Biff2Writer::Put16(dims, static_cast<uint16_t>(table.rows.size() + 1));
  Biff2Writer::Put16(dims, 0);
  Biff2Writer::Put16(dims, static_cast<uint16_t>(columns));
  w.Record(kDimensions, dims);

  // Row, column and three attribute bytes; the format index sits in the low six bits of the
  // second.
  auto cellHead = [](size_t row, size_t col, uint8_t format) {
    std::string s;
    Biff2Writer::Put16(s, static_cast<uint16_t>(row));
    Biff2Writer::Put16(s, static_cast<uint16_t>(col));
    s += '\0';
    s += static_cast<char>(format & 0x3F);
    s += '\0';
    return s;
  };
  for (size_t c = 0; c < table.captions.size(); ++c)
    w.Record(kLabel, cellHead(0, c, 0) + Biff2Writer::ShortText(table.captions[c]));
  // An Empty cell matches neither branch below and writes no record.
  for (size_t r = 0; r < table.rows.size(); ++r)
    for (size_t c = 0; c < table.rows[r].size(); ++c) {
      const SpreadsheetCell& cell = table.rows[r][c];
      auto it = formatIndex.find(cell.format);
      uint8_t format = it == formatIndex.end() ? 0 : it->second;
      if (cell.kind == SpreadsheetCell::Kind::Text) {
        w.Record(kLabel, cellHead(r + 1, c, format) + Biff2Writer::ShortText(cell.text));
      } else if (cell.kind == SpreadsheetCell::Kind::Number) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &cell.number, 8);  // IEEE double, little-endian on this target
        w.Record(kNumber, cellHead(r + 1, c, format) + bytes);
      }
    }
  w.Record(kEof, {});

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot write " + path);
  out.write(w.Bytes().data(), static_cast<std::streamsize>(w.Bytes().size()));
  if (!out) throw EFCreateError("Cannot write " + path);
}

}  // namespace shell
