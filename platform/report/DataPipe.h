#pragma once
// The records a report prints, one detail band per record. Field texts come formatted for display.
#include <string>

namespace report {

class DataPipe {
 public:
  virtual ~DataPipe() = default;
  virtual void First() = 0;
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  virtual std::string Text(const std::string& field) const = 0;
  // Back one record; false when the pipe cannot go back (it stays where it is).
  virtual bool Prior() { return false; }
};

// Exactly one record without fields: what a report of one sheet prints over.
class OneRecordPipe : public DataPipe {
 public:
  void First() override { eof_ = false; }
  bool Eof() const override { return eof_; }
  void Next() override { eof_ = true; }
  std::string Text(const std::string&) const override { return {}; }

 private:
  bool eof_ = false;
};

}  // namespace report
