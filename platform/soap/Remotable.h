#pragma once
// Message objects of the SOAP bindings and the descriptions the runtime reads and writes them by.
// A binding's generated code declares its classes as heirs of TRemotable and describes each one
// (its properties, their kinds, options and fields) in a constant TTypeInfo; the runtime never
// needs anything else to put a message on the wire or to build one from a reply.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Exception.h"

namespace soap {

// Element options of a property or parameter (the values the bindings register).
enum TXMLOption : unsigned {
  xoOptional = 1,     // may be absent; written only once assigned
  xoUnbounded = 2,    // an array whose items stand inline, without a wrapping element
  xoNillable = 4,     // may travel as an empty element with xsi:nil="true"
  xoUnqualified = 8,  // the element is in no namespace
  xoReference = 16,   // a reference to a schema element
};

// What a property, parameter or array item holds.
enum class TKind : std::uint8_t {
  String, Int32, Int64, Int16, Byte, Double, Boolean, DateTime, Decimal, AnyType, Enum, Object,
  StringArray, Int32Array, AnyTypeArray, EnumArray, ObjectArray,
  ByteArray,  // an array of bytes (std::vector<std::uint8_t>), one base64Binary element on the wire
  XMLDocument,  // an embedded XML document (TXMLDocumentRef), its root element on the wire
};
bool IsArrayKind(TKind kind);
const char* KindName(TKind kind);

class TRemotable;
struct TTypeInfo;

// One property of a message class. Field answers the address of the value field; Specified that
// of the assigned flag, for optional properties only.
struct TPropInfo {
  const char* Name;
  TKind Kind;
  const TTypeInfo* Type;  // enumeration, class or array type; null for simple kinds
  unsigned Options;
  void* (*Field)(TRemotable&);
  bool* (*Specified)(TRemotable&);
};

enum class TTypeKind : std::uint8_t { Class, Enumeration, Array, Scalar };

// A type a binding declares: a message class (type class, or element class with its type class
// as Parent), an enumeration, an array type or a text type of its own.
struct TTypeInfo {
  TTypeKind Kind;
  const char* Unit;  // the binding unit that declares it
  const char* Name;  // its name in the binding
  // enumerations: the wire text of each value, by ordinal
  const char* const* Values = nullptr;
  int ValueCount = 0;
  // arrays: the item kind (String, Int32, AnyType, Enum or Object) and type; scalars: the kind
  TKind ItemKind = TKind::String;
  const TTypeInfo* Item = nullptr;
  // classes
  const TTypeInfo* Parent = nullptr;
  const TPropInfo* Props = nullptr;
  int PropCount = 0;
  TRemotable* (*Create)() = nullptr;
};

// The text of an enumeration value, and the value of a text; the latter raises EConvertError
// naming the enumeration and the text when the text is not one of its values.
const char* EnumText(const TTypeInfo& info, int ordinal);
int EnumOrdinal(const TTypeInfo& info, const std::string& text);

// Whether `type` is `base` or one of its heirs.
bool InheritsFrom(const TTypeInfo* type, const TTypeInfo* base);

// Observes every message object being destroyed (tests follow the order of release with it).
using TDestroyObserver = void (*)(const TRemotable*);
void SetDestroyObserver(TDestroyObserver observer);

class TRemotable {
public:
  TRemotable() = default;
  TRemotable(const TRemotable&) = delete;
  TRemotable& operator=(const TRemotable&) = delete;
  virtual ~TRemotable();
  virtual const TTypeInfo& ClassInfo() const = 0;
  std::string ClassName() const { return ClassInfo().Name; }
};

// A class-valued property: the object belongs to the property. Reset frees the object it replaces
// (the runtime's own use, reading a reply); exchange hands it back (a binding's setter). The
// runtime sees it through the untyped base.
class TOwnedBase {
public:
  TRemotable* Get() const { return object_.get(); }
  void Reset(std::unique_ptr<TRemotable> object) { object_ = std::move(object); }
  std::unique_ptr<TRemotable> Release() { return std::move(object_); }

protected:
  std::unique_ptr<TRemotable> object_;
};

template <class T>
class TOwned : public TOwnedBase {
public:
  T* get() const { return static_cast<T*>(object_.get()); }
  void reset(std::unique_ptr<T> object) { object_ = std::move(object); }
  std::unique_ptr<T> exchange(std::unique_ptr<T> object) {
    std::unique_ptr<T> old(static_cast<T*>(object_.release()));
    object_ = std::move(object);
    return old;
  }
};

// An array of objects: every element belongs to the array. Destruction releases the elements in
// index order, clearing each slot before freeing its element.
class TObjectArrayBase {
public:
  TObjectArrayBase() = default;
  TObjectArrayBase(TObjectArrayBase&&) = default;
  TObjectArrayBase& operator=(TObjectArrayBase&& other) {
    if (this != &other) {
      Clear();
      items_ = std::move(other.items_);
    }
    return *this;
  }
  ~TObjectArrayBase() { Clear(); }

  std::size_t Length() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TRemotable* Item(std::size_t i) const { return items_[i].get(); }
  void Append(std::unique_ptr<TRemotable> item) { items_.push_back(std::move(item)); }
  void Clear();

protected:
  std::vector<std::unique_ptr<TRemotable>> items_;
};

template <class T>
class TObjectArray : public TObjectArrayBase {
public:
  TObjectArray() = default;
  std::size_t size() const { return items_.size(); }
  T* operator[](std::size_t i) const { return static_cast<T*>(items_[i].get()); }
  void push_back(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
  void emplace_back() { items_.push_back(std::make_unique<T>()); }
};

// An array of enumeration values, held as ordinals.
class TEnumArrayBase {
public:
  std::vector<std::int32_t>& Ordinals() { return ordinals_; }
  const std::vector<std::int32_t>& Ordinals() const { return ordinals_; }

protected:
  std::vector<std::int32_t> ordinals_;
};

template <class E>
class TEnumArray : public TEnumArrayBase {
public:
  std::size_t size() const { return ordinals_.size(); }
  E operator[](std::size_t i) const { return static_cast<E>(ordinals_[i]); }
  void push_back(E value) { ordinals_.push_back(static_cast<std::int32_t>(value)); }
};

// Errors of the runtime.
NORVA_RTL_EXCEPTION(ESOAPError, Exception);
// A registration that attaches to nothing, or that contradicts an earlier one.
NORVA_RTL_EXCEPTION(ESOAPRegistryError, ESOAPError);
// A message that cannot be written or read (required element unset or missing, bad XML).
NORVA_RTL_EXCEPTION(ESOAPMessageError, ESOAPError);
// The transport failed: no connection, dropped connection, an HTTP error without a fault.
NORVA_RTL_EXCEPTION(ESOAPHTTPException, ESOAPError);

// A SOAP fault answered by the service: its faultstring is the message.
class ERemotableException : public ESOAPError {
public:
  ERemotableException(std::string message, std::string faultCode, std::string faultActor = {},
                      std::string faultDetail = {});
  std::string ClassName() const override { return "ERemotableException"; }
  const std::string& FaultCode() const { return faultCode_; }
  const std::string& FaultActor() const { return faultActor_; }
  const std::string& FaultDetail() const { return faultDetail_; }

private:
  std::string faultCode_, faultActor_, faultDetail_;
};

}  // namespace soap
