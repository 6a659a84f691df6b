#pragma once
// TParam and TParams: the bind parameters of a query or a stored procedure. A parameter has a
// name (":Chave" is "Chave"; names compare ignoring letter case), a data type that decides how its
// value travels to the server (ftString text, ftInteger integer, ftFloat number, ftDateTime date
// ...), a direction, and a value. Setting a value through As... also sets the data type.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Currency.h"
#include "DB.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

#include "oracle/Session.h"

namespace db::detail {
struct ParsedSql;
}

class TParam {
 public:
  TParam() = default;
  TParam(std::string name, TFieldType dataType, TParamType paramType)
      : name_(std::move(name)), dataType_(dataType), paramType_(paramType) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType type) { paramType_ = type; }
  bool Bound() const { return bound_; }  // a value was given by code
  void SetBound(bool bound) { bound_ = bound; }

  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value);
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  void Clear();

  std::string AsString() const;
  void SetAsString(const std::string& value);
  int AsInteger() const;
  void SetAsInteger(int value);
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t value);
  double AsFloat() const;
  void SetAsFloat(double value);
  ::Currency AsCurrency() const;
  void SetAsCurrency(::Currency value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  std::string AsMemo() const { return AsString(); }
  void SetAsMemo(const std::string& value);
  void SetAsMemo(std::string&& value);  // a long text handed over, not copied
  std::string AsBlob() const { return AsString(); }  // bytes
  void SetAsBlob(const std::string& bytes);

  // The field's type and value (the value given instead, for AssignFieldValue).
  void AssignField(const TField* field);
  void AssignFieldValue(const TField* field, const Variant& value);
  void Assign(const TParam& source);  // name, type, direction and value

  // The value as it travels to the server, by the data type.
  oracle::Value ToServer() const;
  // Takes a value the server wrote back (out and in-out parameters).
  void FromServer(const oracle::Value& value);

 private:
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_ = ptUnknown;
  Variant value_;
  bool bound_ = false;
};

class TParams {
 public:
  TParams() = default;
  TParams(const TParams&) = delete;
  TParams& operator=(const TParams&) = delete;

  int Count() const;
  TParam* Items(int index) const;  // by position, as the module copies types between queries
  TParam* operator[](int index) const { return Items(index); }
  TParam* ParamByName(const std::string& name) const;  // "Parameter 'X' not found" when absent
  TParam* FindParam(const std::string& name) const;
  TParam* CreateParam(TFieldType dataType, const std::string& name, TParamType paramType);
  void Clear();
  void Assign(const TParams& source);       // the same parameters, copied
  void AssignValues(const TParams& source);  // values and types of the parameters of equal name
  bool IsEqual(const TParams& other) const;  // same names, types and values
  // Makes one parameter per name used in the statement, in order of first use; returns the
  // statement as it goes to the server.
  std::string ParseSQL(const std::string& sql);

 private:
  // The parameters of a parsed statement are made when one is first asked for: most of a screen's
  // statements never run while it is open.
  void Make() const;
  mutable std::vector<std::unique_ptr<TParam>> items_;
  mutable std::shared_ptr<const db::detail::ParsedSql> unmade_;  // names not made yet
};

namespace db::detail {
// The binds of the parameters, in order, with their directions.
std::vector<oracle::Bind> MakeBinds(const TParams& params);
// Out, in-out and result parameters take the values the server wrote back.
void TakeOutValues(TParams& params, const std::vector<oracle::Bind>& binds);
}  // namespace db::detail
