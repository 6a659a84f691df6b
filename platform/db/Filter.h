#pragma once
// Filter expressions of datasets: comparisons of fields with literals or other fields
// (=, <>, <, >, <=, >=), IS [NOT] NULL, joined by AND, OR, NOT and parentheses.
// Strings are quoted with '; a trailing * in a string compared with = matches by prefix.
#include <memory>
#include <string>

#include "DB.h"

namespace db::detail {

class FilterNode;

class FilterExpression {
 public:
  // Field names are resolved on the dataset (open); a bad expression raises EDatabaseError.
  FilterExpression(const std::string& text, const TDataSet& dataSet);
  ~FilterExpression();
  // Whether the dataset's active record passes.
  bool Accepts(TFilterOptions options) const;

 private:
  std::unique_ptr<FilterNode> root_;
};

}  // namespace db::detail
