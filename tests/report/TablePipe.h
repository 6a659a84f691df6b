#pragma once
// Rows of named text fields for the report tests.
#include <map>
#include <string>
#include <vector>

#include "report/Band.h"
#include "report/DataPipe.h"

class TablePipe : public report::DataPipe {
 public:
  std::vector<std::map<std::string, std::string>> rows;
  void First() override { pos_ = 0; }
  bool Eof() const override { return pos_ >= rows.size(); }
  void Next() override { ++pos_; }
  std::string Text(const std::string& field) const override { return rows.at(pos_).at(field); }

 private:
  size_t pos_ = 0;
};

// Adds an item of the given box to the band.
template <class T>
T& Place(report::Band& band, double left, double width, double height) {
  T& item = band.Add<T>();
  item.left = left;
  item.width = width;
  item.height = height;
  return item;
}

// Runs a shell command and returns what it printed.
std::string RunCommand(const std::string& command);
