/*
 * Carries parameter values between code, fields and the server. A parameter keeps a variant, the
 * data type that steers its conversion, and a flag telling whether code gave the value. A list is
 * in one of two states: a shared parsed statement whose parameters are not made yet, or the made
 * objects; access to a parameter turns the first into the second. Around an execution, MakeBinds
 * copies the list into binds and TakeOutValues brings results back, matched by position, so the
 * list must not change in between.
 */
#include "rtl/SysUtils.h"
#include "Param.h"

#include "Field.h"
#include "SqlText.h"
#include "Values.h"

using namespace db::detail;

namespace {

// Null and empty variants fall to ftUnknown, which leaves the type open for a later value to
// decide.
TFieldType TypeOfVariant(const Variant& v) {
  switch (v.VType()) {
    case varSmallint: case varShortInt: case varByte: case varWord: return ftSmallint;
    case varInteger: case varLongWord: return ftInteger;
    case varInt64: case varUInt64: return ftLargeint;
    case varSingle: case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varOleStr: case varString: case varUString: return ftString;
    default: return ftUnknown;
  }
}

}  // namespace

void TParam::SetValue(const Variant& value) {
  value_ = value;
  // A type already set wins over the variant's own: an ftString parameter given the integer 5
  // stays ftString, and ToServer converts by that type.
  if (dataType_ == ftUnknown) dataType_ = TypeOfVariant(value);
  // An empty variant makes the parameter unbound again, so a detail query may fill it from its
  // master.
  bound_ = !value.IsEmpty();
}

// Type and bound flag stay as they were: a parameter that code had set remains set, now to null,
// and a master does not replace it.
void TParam::Clear() { value_ = Null(); }

// Like the other typed getters, gives a neutral value for null (empty text, 0, false) instead of
// converting it; callers that must tell null from zero ask IsNull.
std::string TParam::AsString() const { return IsNull() ? std::string() : value_.AsString(); }
void TParam::SetAsString(const std::string& value) {
  dataType_ = ftString;
  value_ = Variant(value);
  bound_ = true;
}
int TParam::AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
void TParam::SetAsInteger(int value) {
  dataType_ = ftInteger;
  value_ = Variant(value);
  bound_ = true;
}
int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : value_.AsInt64(); }
void TParam::SetAsLargeInt(int64_t value) {
  dataType_ = ftLargeint;
  value_ = Variant(static_cast<long long>(value));
  bound_ = true;
}
double TParam::AsFloat() const { return IsNull() ? 0 : value_.AsDouble(); }
void TParam::SetAsFloat(double value) {
  dataType_ = ftFloat;
  value_ = Variant(value);
  bound_ = true;
}
::Currency TParam::AsCurrency() const { return IsNull() ? ::Currency() : value_.AsCurrency(); }
void TParam::SetAsCurrency(::Currency value) {
  dataType_ = ftCurrency;
  value_ = Variant(value);
  bound_ = true;
}
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime(); }
void TParam::SetAsDateTime(TDateTime value) {
  dataType_ = ftDateTime;
  value_ = Variant::FromDateTime(value);
  bound_ = true;
}
void TParam::SetAsDate(TDateTime value) {
  dataType_ = ftDate;
  value_ = Variant::FromDateTime(value);
  bound_ = true;
}
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }
void TParam::SetAsBoolean(bool value) {
  dataType_ = ftBoolean;
  value_ = Variant(value);
  bound_ = true;
}
// The explicit copy is a temporary, which selects the && overload; passing `value` itself would
// call this same function without end.
void TParam::SetAsMemo(const std::string& value) { SetAsMemo(std::string(value)); }
void TParam::SetAsMemo(std::string&& value) {
  dataType_ = ftMemo;
  value_ = Variant(std::move(value));
  bound_ = true;
}
void TParam::SetAsBlob(const std::string& bytes) {
  dataType_ = ftBlob;
  value_ = Variant::FromAnsiString(bytes);
  bound_ = true;
}

void TParam::AssignField(const TField* field) { AssignFieldValue(field, field->Value()); }

// Marks the parameter as bound even when the value is null. A caller that wants it to keep
// following a master must clear the flag afterwards, as TQuery::SetParamsFromMaster does.
void TParam::AssignFieldValue(const TField* field, const Variant& value) {
  dataType_ = field->DataType();
  value_ = value;
  bound_ = true;
}

void TParam::Assign(const TParam& source) {
  name_ = source.name_;
  dataType_ = source.dataType_;
  paramType_ = source.paramType_;
  value_ = source.value_;
  bound_ = source.bound_;
}

oracle::Value TParam::ToServer() const {
  // Null is sent without consulting the data type, so a parameter still at ftUnknown can travel as
  // null.
  if (IsNull()) return oracle::Value::Null();
  return FromVariant(value_, dataType_);
}

void TParam::FromServer(const oracle::Value& value) {
  // A null result leaves an unknown type unknown, so the first value that is not null decides it;
  // a type set earlier is kept.
  if (dataType_ == ftUnknown && !value.IsNull()) dataType_ = TypeOfValue(value);
  value_ = ToVariant(value, dataType_);
  bound_ = true;
}

int TParams::Count() const {
  // The parsed names already give the count, so asking for it makes no parameter.
  return unmade_ ? static_cast<int>(unmade_->names.size()) : static_cast<int>(items_.size());
}

void TParams::Clear() {
  items_.clear();
  unmade_.reset();
}

void TParams::Make() const {
  if (!unmade_) return;
  // The names are taken out of unmade_ first, which switches Count to items_; the local pointer
  // keeps them alive through the loop. Parameters are made in the order of the names, so positions
  // match the statement's.
  const std::shared_ptr<const ParsedSql> parsed = std::move(unmade_);
  unmade_.reset();
  items_.clear();
  items_.reserve(parsed->names.size());
  for (const std::string& name : parsed->names) items_.push_back(std::make_unique<TParam>(name, ftUnknown, ptUnknown));
}

TParam* TParams::Items(int index) const {
  Make();
  if (index < 0 || index >= Count()) DatabaseError("Parameter index out of range");
  return items_[static_cast<size_t>(index)].get();
}

// Returns the first match when CreateParam has added a name twice, and null when there is none.
TParam* TParams::FindParam(const std::string& name) const {
  Make();
  for (const auto& p : items_)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& name) const {
  TParam* p = FindParam(name);
  if (!p) DatabaseError("Parameter '" + name + "' not found");
  return p;
}

TParam* TParams::CreateParam(TFieldType dataType, const std::string& name, TParamType paramType) {
  Make();
  // The list holds pointers, so its growth does not move parameters that callers already hold.
  items_.push_back(std::make_unique<TParam>(name, dataType, paramType));
  return items_.back().get();
}

void TParams::Assign(const TParams& source) {
  // Clearing the items below would otherwise destroy the source itself.
  if (&source == this) return;
  items_.clear();
  unmade_ = source.unmade_;  // not made there either: the same names, nothing given yet
  if (unmade_) return;
  for (const auto& p : source.items_) {
    // New objects replace the old ones, so pointers obtained from this list before the call no
    // longer hold.
    auto copy = std::make_unique<TParam>();
    copy->Assign(*p);
    items_.push_back(std::move(copy));
  }
}

void TParams::AssignValues(const TParams& source) {
  if (source.unmade_) return;  // none of its parameters was asked for: no value or type to take
  Make();
  for (const auto& p : items_)
    if (const TParam* s = source.FindParam(p->Name())) {
      // Names match ignoring case, and Assign copies the source's name too; the name is put back
      // so that this list keeps its own spelling. Direction and bound flag do come over with the
      // value.
      std::string name = p->Name();
      p->Assign(*s);
      p->SetName(name);
    }
}

// Compares position by position, so the same parameters in another order are unequal. Values are
// compared in the form they travel in, and directions are not looked at.
bool TParams::IsEqual(const TParams& other) const {
  Make();
  other.Make();
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TParam* a = Items(i);
    const TParam* b = other.Items(i);
    if (!SameText(a->Name(), b->Name()) || a->DataType() != b->DataType() ||
        !SameValue(a->ToServer(), b->ToServer()))
      return false;
  }
  return true;
}

std::string TParams::ParseSQL(const std::string& sql) {
  std::shared_ptr<const ParsedSql> parsed = KeptParseSqlParams(sql);
  items_.clear();
  unmade_.reset();
  // A statement without parameters leaves both states empty, and Count gives 0 from items_.
  if (!parsed->names.empty()) unmade_ = parsed;
  return parsed->text;
}

namespace db::detail {

std::vector<oracle::Bind> MakeBinds(const TParams& params) {
  std::vector<oracle::Bind> binds;
  binds.reserve(static_cast<size_t>(params.Count()));
  for (int i = 0; i < params.Count(); ++i) {
    const TParam* p = params.Items(i);
    oracle::Bind b;
    b.name = p->Name();
    b.value = p->ToServer();
    switch (p->ParamType()) {
      case ptOutput:
      case ptResult:
        b.direction = oracle::BindDirection::Out;
        break;
      case ptInputOutput:
        b.direction = oracle::BindDirection::InOut;
        break;
      default:
        // Parameters made from a statement have direction ptUnknown, so they go in only, unless
        // code sets another direction.
        b.direction = oracle::BindDirection::In;
        break;
    }
    binds.push_back(std::move(b));
  }
  return binds;
}

void TakeOutValues(TParams& params, const std::vector<oracle::Bind>& binds) {
  // Stops at the shorter of the two lists. Input parameters are skipped, which keeps their values
  // and bound flags untouched.
  for (size_t i = 0; i < binds.size() && static_cast<int>(i) < params.Count(); ++i)
    if (binds[i].direction != oracle::BindDirection::In) params.Items(static_cast<int>(i))->FromServer(binds[i].value);
}

}  // namespace db::detail
