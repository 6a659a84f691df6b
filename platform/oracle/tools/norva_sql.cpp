// norva-sql: the SQL console of the embedded database.
//   norva-sql [--db FILE] [-c "SQL"]
// Statements end with ";" or a line holding "/". Rows print as aligned columns under their
// names; errors go to standard error, and in -c mode the first one ends the program with status 1.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Database.h"
#include "Decimal.h"
#include "DateTime.h"
#include "Nls.h"
#include "Text.h"
#include "Tokenizer.h"

namespace {

std::string Shown(const oracle::Value& v, const oracle::Nls& nls) {
  switch (v.type) {
    case oracle::ValueType::Null: return {};
    case oracle::ValueType::Integer: return std::to_string(v.integer);
    case oracle::ValueType::Number: {
      const auto d = oracle::Decimal::Parse(v.text);
      return d ? oracle::NumberText(*d, nls) : v.text;
    }
    case oracle::ValueType::Date: {
      const bool time = v.date != static_cast<double>(static_cast<int64_t>(v.date));
      return oracle::FormatDate(v.date, time ? nls.dateFormat + " HH24:MI:SS" : nls.dateFormat, nls);
    }
    case oracle::ValueType::Blob: return "<" + std::to_string(v.text.size()) + " bytes>";
    default: return v.text;
  }
}

std::string Padded(const std::string& s, size_t width, bool right) {
  const size_t len = oracle::text::Length(s);
  if (len >= width) return s;
  const std::string fill(width - len, ' ');
  return right ? fill + s : s + fill;
}

void PrintRows(oracle::Cursor& c) {
  const oracle::Nls nls;
  const auto& cols = c.Columns();
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> numeric(cols.size(), false);
  while (c.Next()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < cols.size(); ++i) {
      const auto& v = c.Get(i);
      if (v.type == oracle::ValueType::Integer || v.type == oracle::ValueType::Number) numeric[i] = true;
      row.push_back(Shown(v, nls));
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    std::cout << "\nno rows selected\n\n";
    return;
  }
  std::vector<size_t> width(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    width[i] = oracle::text::Length(cols[i].name);
    for (const auto& r : rows) width[i] = std::max(width[i], oracle::text::Length(r[i]));
  }
  std::string header, rule;
  for (size_t i = 0; i < cols.size(); ++i) {
    header += (i ? " " : "") + Padded(cols[i].name, width[i], numeric[i]);
    rule += (i ? " " : "") + std::string(width[i], '-');
  }
  while (!header.empty() && header.back() == ' ') header.pop_back();
  std::cout << "\n" << header << "\n" << rule << "\n";
  for (const auto& r : rows) {
    std::string line;
    for (size_t i = 0; i < cols.size(); ++i) line += (i ? " " : "") + Padded(r[i], width[i], numeric[i]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << "\n";
  }
  std::cout << "\n" << rows.size() << (rows.size() == 1 ? " row selected.\n\n" : " rows selected.\n\n");
}

std::string Feedback(const std::string& sql, int64_t rows) {
  const auto tokens = oracle::SignificantTokens(sql);
  const std::string first = tokens.empty() ? "" : tokens[0].upper;
  const std::string count = std::to_string(rows) + (rows == 1 ? " row " : " rows ");
  if (first == "INSERT") return count + "created.";
  if (first == "UPDATE") return count + "updated.";
  if (first == "DELETE") return count + "deleted.";
  if (first == "BEGIN" || first == "DECLARE") return "PL/SQL procedure successfully completed.";
  if (first == "COMMIT") return "Commit complete.";
  if (first == "ROLLBACK") return "Rollback complete.";
  return "Statement processed.";
}

int Usage() {
  std::cerr << "usage: norva-sql [--db FILE] [-c \"SQL\"]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string db = ":memory:", command;
  bool haveCommand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--db" && i + 1 < argc) db = argv[++i];
    else if (a == "-c" && i + 1 < argc) command = argv[++i], haveCommand = true;
    else if (a == "-h" || a == "--help") return Usage() - 2;
    else return Usage();
  }
  std::unique_ptr<oracle::Session> session;
  try {
    session = oracle::OpenSession(db);
  } catch (const oracle::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::string script = command;
  if (!haveCommand) script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  bool failed = false;
  std::vector<std::string> statements;
  try {
    statements = oracle::SplitScript(script);
  } catch (const oracle::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  for (const auto& sql : statements) {
    try {
      std::vector<oracle::Bind> binds;
      auto cursor = session->Execute(sql, binds);
      if (cursor) PrintRows(*cursor);
      else std::cout << "\n" << Feedback(sql, session->RowsAffected()) << "\n\n";
    } catch (const oracle::Error& e) {
      std::cerr << e.what() << "\n";
      failed = true;
      if (haveCommand) return 1;
    }
  }
  return failed ? 1 : 0;
}
