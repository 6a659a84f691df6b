/*
 * Forwards a report's record walk to the dataset behind the data source. First alone may open a
 * closed dataset; with no dataset, or one still closed, Eof is true, so a walk ends before its
 * first record.
 */
#include "ppDBPipeline.h"

#include "db/DataSet.h"
#include "db/Field.h"

void TppDBPipeline::First() {
  TDataSet* d = DataSet();
  if (!d) return;
  if (!d->Active() && OpenDataSource) d->Open();
  if (d->Active()) d->First();
}

bool TppDBPipeline::Eof() const {
  TDataSet* d = DataSet();
  return !d || !d->Active() || d->Eof();
}

void TppDBPipeline::Next() {
  if (TDataSet* d = DataSet(); d && d->Active()) d->Next();
}

bool TppDBPipeline::Prior() {
  TDataSet* d = DataSet();
  if (!d || !d->Active()) return false;
  d->Prior();
  return true;
}

std::string TppDBPipeline::Text(const std::string& field) const {
  TDataSet* d = DataSet();
  if (!d || !d->Active()) return {};
  TField* f = d->FindField(field);
  return f ? f->DisplayText() : std::string();
}
