#pragma once
// The answer texts of the Manager eDoc: exception answers, delimited consultation lines, the
// service status and the configuration.
#include <stdexcept>
#include <string>
#include <vector>

#include "Documents.h"

namespace manager_edoc {

// A failure the server reports as "EXCEPTION" + delimiter + class + delimiter + text.
class ManagerError : public std::runtime_error {
 public:
  ManagerError(std::string exception_class, const std::string& message)
      : std::runtime_error(message), exception_class_(std::move(exception_class)) {}
  const std::string& exception_class() const { return exception_class_; }

 private:
  std::string exception_class_;
};

std::string exception_answer(const std::string& delimiter, const std::string& exception_class,
                             const std::string& message);
// Fields joined by the delimiter; a delimiter or line break inside a value becomes a blank.
std::string join_fields(const std::vector<std::string>& fields, const std::string& delimiter);
// Value of a consultation field ("Campos") of a document; throws ManagerError for an unknown name.
std::string field_value(const Document& doc, const std::string& campo);

struct StatusFigures {
  long long documents = 0, authorised = 0, rejected = 0, pending = 0, cancelled = 0;
};
// "AMBIENTE=", "MODOATUAL=", "SCAN=", "NORMAL=" and "[Estatística]", in this order.
std::string status_text(const std::string& ambiente, const std::string& mode, bool paralysed,
                        const StatusFigures& figures);
std::string config_text(const std::string& ambiente, const std::string& mode, bool automatic_numbering,
                        bool taxable_unit);

}  // namespace manager_edoc
