#pragma once
// Reading SQL text the way the dataset layer needs: its parameters, and whether it does anything.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"

namespace db::detail {

// A statement's lines (a query's SQL): a string list that keeps, from SetText on, the text its
// lines make (each followed by CR LF, as Text() gives it), so that the statement is read without
// joining the lines again; any other change of the lines makes it again when it is asked. The
// lines SetText gives are made from that text only when they are first read or changed: most
// statements are only ever run.
class SqlLines : public TStringList {
 public:
  void SetText(const std::string& text) override;
  const std::string& JoinedText() const;  // Text()'s value

  int Count() const override {
    MakeLines();
    return TStringList::Count();
  }
  const std::string& Strings(int index) const override {
    MakeLines();
    return TStringList::Strings(index);
  }
  TObject* Objects(int index) const override {
    MakeLines();
    return TStringList::Objects(index);
  }
  int IndexOf(const std::string& s) const override {
    MakeLines();
    return TStringList::IndexOf(s);
  }
  int IndexOfName(const std::string& name) const override {
    MakeLines();
    return TStringList::IndexOfName(name);
  }
  void Clear() override {
    MakeLines();  // told as a change of the lines it had
    TStringList::Clear();
  }

 protected:
  void Changing() override;  // before any change of the list: its lines made first
  void Changed() override;

 private:
  void MakeLines() const {
    if (linesPending_) const_cast<SqlLines*>(this)->MakePendingLines();
  }
  void MakePendingLines();

  mutable std::string joined_;
  mutable bool joinedKnown_ = false;
  bool setting_ = false;       // within SetText: its own changes keep joined_
  bool linesPending_ = false;  // joined_ holds lines the list has not made yet
  bool making_ = false;        // within MakePendingLines: the list does not change, it is read
};

struct ParsedSql {
  std::string text;                // as sent to the server: "::" becomes ":"
  std::vector<std::string> names;  // parameter names in order of first use, one per name
};

// ":name" outside quoted literals ('...', "...") and comments (/* */, --) is a parameter; a name
// is letters, digits, '_', '$', '#' (":1" is the parameter "1"); "::" is a literal colon.
ParsedSql ParseSqlParams(const std::string& sql);
// The same, kept by text: screens set the same statements each time they are made.
std::shared_ptr<const ParsedSql> KeptParseSqlParams(const std::string& sql);

// True when the text holds nothing but blanks and comments.
bool SqlIsBlank(const std::string& sql);
// The first word outside comments, upper-cased ("UPDATE", "BEGIN", "SELECT" ...).
std::string FirstKeyword(const std::string& sql);

// The name after the first FROM outside parentheses ("NORVA_MAT.INTEGRACAO_LOG"), empty when none.
std::string FirstTableAfterFrom(const std::string& sql);

}  // namespace db::detail
