#include "rtl/SysUtils.h"
#include "SqlText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "DB.h"

namespace db::detail {

namespace {

bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// Length of a quoted literal or comment starting at i (0 when none starts there).
size_t SkipLength(const std::string& s, size_t i) {
  char c = s[i];
  if (c == '\'' || c == '"') {
    size_t end = s.find(c, i + 1);
    return (end == std::string::npos ? s.size() : end + 1) - i;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    size_t end = s.find("*/", i + 2);
    return (end == std::string::npos ? s.size() : end + 2) - i;
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    size_t end = s.find('\n', i + 2);
    return (end == std::string::npos ? s.size() : end) - i;
  }
  return 0;
}

bool IsComment(const std::string& s, size_t i) {
  return i + 1 < s.size() && ((s[i] == '/' && s[i + 1] == '*') || (s[i] == '-' && s[i + 1] == '-'));
}

}  // namespace

ParsedSql ParseSqlParams(const std::string& sql) {
  ParsedSql out;
  out.text.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    if (size_t skip = SkipLength(sql, i)) {
      out.text.append(sql, i, skip);
      i += skip;
      continue;
    }
    char c = sql[i];
    if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out.text += ':';
      i += 2;
      continue;
    }
    if (c == ':' && i + 1 < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i + 1]))) {
      size_t start = i + 1, end = start;
      while (end < sql.size() && IsNameChar(static_cast<unsigned char>(sql[end]))) ++end;
      std::string name = sql.substr(start, end - start);
      bool known = false;
      for (const std::string& n : out.names)
        if (SameText(n, name)) known = true;
      if (!known) out.names.push_back(name);
      out.text += ':';
      out.text += name;
      i = end;
      continue;
    }
    // Up to the next character that may start a literal, a comment or a parameter, in one piece.
    const size_t next = std::min(sql.find_first_of("'\"/-:", i + 1), sql.size());
    out.text.append(sql, i, next - i);
    i = next;
  }
  return out;
}

std::shared_ptr<const ParsedSql> KeptParseSqlParams(const std::string& sql) {
  // emptied when it holds this many bytes of text: statements made at run time do not pile up
  constexpr size_t kKeptBytes = 4 << 20;
  // one for the process, not per thread: a thread's own object with a destructor would keep the
  // module that holds it loaded after its dlclose
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const ParsedSql>> kept;
  static size_t keptBytes = 0;
  {
    std::lock_guard lock(mutex);
    if (auto it = kept.find(sql); it != kept.end()) return it->second;
  }
  auto parsed = std::make_shared<const ParsedSql>(ParseSqlParams(sql));
  std::lock_guard lock(mutex);
  if (keptBytes + 2 * sql.size() > kKeptBytes) {
    kept.clear();
    keptBytes = 0;
  }
  if (kept.emplace(sql, parsed).second) keptBytes += 2 * sql.size();
  return parsed;
}

void SqlLines::SetText(const std::string& text) {
  if (Sorted()) {
    TStringList::SetText(text);
    return;
  }
  // the lines replaced are made only for one who hears the list change
  if (OnChanging) MakeLines();
  linesPending_ = false;
  setting_ = true;
  BeginUpdate();
  Clear();
  // a line ends at CR LF, LF or CR; a break at the very end opens no further line
  const char* p = text.data();
  const char* const end = p + text.size();
  auto find = [](const char* from, const char* to, char c) {
    const void* at = std::memchr(from, c, static_cast<size_t>(to - from));
    return at ? static_cast<const char*>(at) : to;
  };
  joined_.clear();
  joined_.reserve(text.size() + text.size() / 16 + 2);
  const char* lf = find(p, end, '\n');
  while (p < end) {
    if (lf < p) lf = find(p, end, '\n');
    const char* q = find(p, lf, '\r');  // a CR before the LF ends the line first
    joined_.append(p, q);
    joined_ += "\r\n";
    if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    p = q + 1;
  }
  joinedKnown_ = true;
  linesPending_ = !joined_.empty();
  EndUpdate();
  setting_ = false;
}

void SqlLines::MakePendingLines() {
  linesPending_ = false;
  making_ = true;
  // each line of joined_ ends at its CR LF, and holds no other break
  const char* p = joined_.data();
  const char* const end = p + joined_.size();
  int lines = 0;
  for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)))); ++q)
    ++lines;
  try {
    SetCapacity(lines);
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      Add(std::string(p, cr));
      p = cr + 2;
    }
  } catch (...) {
    making_ = false;
    throw;
  }
  making_ = false;
}

const std::string& SqlLines::JoinedText() const {
  if (!joinedKnown_) {
    joined_ = Text();
    joinedKnown_ = true;
  }
  return joined_;
}

void SqlLines::Changing() {
  if (making_) return;
  MakeLines();
  TStringList::Changing();
}

void SqlLines::Changed() {
  if (making_) return;
  if (!setting_) joinedKnown_ = false;
  if (UpdateCount() == 0) setting_ = false;  // told now: what its listeners change counts again
  TStringList::Changed();
}

bool SqlIsBlank(const std::string& sql) { return FirstKeyword(sql).empty(); }

std::string FirstKeyword(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size()) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c) || c == '(') {
      ++i;
    } else if (IsComment(sql, i)) {
      i += SkipLength(sql, i);
    } else {
      std::string word;
      while (i < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
      return word.empty() ? std::string(1, static_cast<char>(c)) : word;
    }
  }
  return std::string();
}

std::string FirstTableAfterFrom(const std::string& sql) {
  int depth = 0;
  bool afterFrom = false;
  size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] != '"' && SkipLength(sql, i)) {
      i += SkipLength(sql, i);
      continue;
    }
    char c = sql[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (IsNameChar(static_cast<unsigned char>(c)) || c == '"') {
      size_t start = i;
      while (i < sql.size() && (IsNameChar(static_cast<unsigned char>(sql[i])) || sql[i] == '.' || sql[i] == '"')) ++i;
      std::string word = sql.substr(start, i - start);
      if (afterFrom) return word;
      if (depth == 0 && SameText(word, "FROM")) afterFrom = true;
      continue;
    }
    ++i;
  }
  return std::string();
}

}  // namespace db::detail
