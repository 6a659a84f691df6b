#include "C_DadosRelatorio.h"

#include "db/Field.h"

namespace framework {

// Reads records by number without moving the dataset, so that the screen's grid stays put.
void DadosRelatorio::First() { recNo_ = 1; }

bool DadosRelatorio::Eof() const {
  return !dataSet_ || !dataSet_->Active() || recNo_ > dataSet_->RecordCount();
}

void DadosRelatorio::Next() { ++recNo_; }

std::string DadosRelatorio::Text(const std::string& field) const {
  TField* f = dataSet_ ? dataSet_->FindField(field) : nullptr;
  return f ? f->DisplayTextAt(recNo_) : std::string();
}

}  // namespace framework
