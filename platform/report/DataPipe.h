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
};

}  // namespace report
