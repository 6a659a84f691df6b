/*
 * Exports a small sample table to xlsx and xls in a temporary folder, reads the bytes back and
 * takes them apart with minimal readers written here, so the check does not lean on the exporter.
 * The xlsx way goes from ReadFile through ZipMember to text searches in the XML parts; the xls way
 * goes through BiffRecords into maps keyed by row and column. The fixture makes the folder before
 * each test and removes it afterwards.
 */
#include "shell/SpreadsheetExport.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads a little-endian number of up to four bytes, highest byte first: 2E 00 gives 46. The cast
// matters, since a signed 0xE7 would set the upper bits. The caller keeps the range inside the
// string.
uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// One member of a zip file, found through the central directory and inflated.
std::string ZipMember(const std::string& zip, const std::string& name) {
  // The end record stands at the tail of a zip, hence the backward search; it holds the entry
  // count at 10 and the directory's offset at 16.
  size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) return {};
  size_t at = Le(zip, eocd + 16, 4);
  for (uint32_t n = Le(zip, eocd + 10, 2); n > 0; --n) {
    uint32_t method = Le(zip, at + 10, 2), csize = Le(zip, at + 20, 4), usize = Le(zip, at + 24, 4);
    uint32_t nameLen = Le(zip, at + 28, 2), extra = Le(zip, at + 30, 2), comment = Le(zip, at + 32, 2);
    uint32_t local = Le(zip, at + 42, 4);
    if (zip.compare(at + 46, nameLen, name) == 0) {
      // The local header has its own name and extra lengths, which may differ from the
      // directory's. With a 24-byte name and no extra field the data starts at 30 + 24 = 54 past
      // the header.
      size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
      if (method == 0) return zip.substr(data, csize);
      std::string out(usize, '\0');
      z_stream z{};
      // Negative window bits mean raw deflate: zip members carry no zlib header.
      inflateInit2(&z, -15);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
      z.avail_in = csize;
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = usize;
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
      return out;
    }
    at += 46 + nameLen + extra + comment;
  }
  return {};
}

struct BiffRecord {
  uint16_t id;
  std::string data;
};

std::vector<BiffRecord> BiffRecords(const std::string& bytes) {
  std::vector<BiffRecord> records;
  // Four header bytes, then the payload. One to three stray bytes at the end are ignored, and
  // substr shortens a payload that is cut off.
  for (size_t at = 0; at + 4 <= bytes.size();) {
    uint16_t id = static_cast<uint16_t>(Le(bytes, at, 2));
    uint16_t len = static_cast<uint16_t>(Le(bytes, at + 2, 2));
    records.push_back({id, bytes.substr(at + 4, len)});
    at += 4 + len;
  }
  return records;
}

shell::SpreadsheetTable SampleTable() {
  shell::SpreadsheetTable t;
  t.captions = {"Número", "Emitente", "Data"};
  t.rows.push_back({shell::SpreadsheetCell::Number(12.5, "#,##0.00"),
                    shell::SpreadsheetCell::Text("Transportes Ação"),
                    shell::SpreadsheetCell::Number(46000, "dd/mm/yyyy")});
  // The default cell leaves a gap in the middle of the row, and the number has no format of its
  // own.
  t.rows.push_back({shell::SpreadsheetCell::Number(7), shell::SpreadsheetCell{},
                    shell::SpreadsheetCell::Text("x")});
  return t;
}

class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("norva-xls-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

TEST_F(SpreadsheetTest, XlsxHoldsCaptionsTextsAndNumbers) {
  fs::path file = dir / "grid.xlsx";
  shell::WriteXlsx(SampleTable(), file.string());
  std::string zip = ReadFile(file);
  std::string sheet = ZipMember(zip, "xl/worksheets/sheet1.xml");
  std::string strings = ZipMember(zip, "xl/sharedStrings.xml");
  // ZipMember gives an empty string for a member it does not find, so a wrong part name stops
  // here.
  ASSERT_FALSE(sheet.empty());
  EXPECT_NE(strings.find("Número"), std::string::npos);
  EXPECT_NE(strings.find("Transportes Ação"), std::string::npos);
  EXPECT_NE(sheet.find("<v>12.5</v>"), std::string::npos);
  EXPECT_NE(sheet.find("<v>46000</v>"), std::string::npos);
  EXPECT_NE(ZipMember(zip, "xl/styles.xml").find("dd/mm/yyyy"), std::string::npos);
}

TEST_F(SpreadsheetTest, XlsIsABiffWorksheetWithCellsInPlace) {
  fs::path file = dir / "grid.xls";
  shell::WriteXls(SampleTable(), file.string());
  auto records = BiffRecords(ReadFile(file));
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front().id, 0x0009);
  EXPECT_EQ(records.back().id, 0x000A);
  std::vector<std::string> formats;
  std::map<std::pair<int, int>, std::string> labels;
  std::map<std::pair<int, int>, std::pair<double, int>> numbers;
  for (const auto& r : records) {
    // The first byte is the text's length. The order of these records is the index that number
    // cells refer to.
    if (r.id == 0x001E) formats.push_back(r.data.substr(1));
    // Row, column, three attribute bytes and a length byte come before the text: 2 + 2 + 3 + 1 =
    // 8.
    if (r.id == 0x0004)
      labels[{int(Le(r.data, 0, 2)), int(Le(r.data, 2, 2))}] = r.data.substr(8);
    if (r.id == 0x0003) {
      double v;
      // The double starts at the odd offset 7, so it is copied out instead of read through a cast
      // pointer.
      std::memcpy(&v, r.data.data() + 7, 8);
      numbers[{int(Le(r.data, 0, 2)), int(Le(r.data, 2, 2))}] = {v, r.data[5] & 0x3F};
    }
  }
  EXPECT_EQ(labels[std::make_pair(0, 0)], "N\xFAmero");  // Windows-1252
  EXPECT_EQ(labels[std::make_pair(1, 1)], "Transportes A\xE7\xE3o");
  EXPECT_EQ(labels[std::make_pair(2, 2)], "x");
  // The empty cell writes no label. Captions take row 0, so the second data row is row 2.
  EXPECT_FALSE(labels.count({2, 1}));
  ASSERT_TRUE(numbers.count({1, 0}));
  EXPECT_EQ(numbers[std::make_pair(1, 0)].first, 12.5);
  EXPECT_EQ(formats.at(numbers[std::make_pair(1, 0)].second), "#,##0.00");
  EXPECT_EQ(formats.at(numbers[std::make_pair(1, 2)].second), "dd/mm/yyyy");
  EXPECT_EQ(formats.at(numbers[std::make_pair(2, 0)].second), "General");
}

TEST_F(SpreadsheetTest, UnwritablePathRaises) {
  // The folder "no" does not exist, so the file cannot be created.
  EXPECT_ANY_THROW(shell::WriteXls(SampleTable(), (dir / "no" / "x.xls").string()));
  EXPECT_ANY_THROW(shell::WriteXlsx(SampleTable(), (dir / "no" / "x.xlsx").string()));
}
