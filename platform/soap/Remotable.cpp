/*
 * Answers the runtime's questions about the constant type descriptions and controls how message
 * objects are released. Enumeration values are converted both ways between ordinal and wire text,
 * and a type's ancestry is followed along its Parent links. One process-wide observer is shared by
 * all message objects and is told of each destruction from the base destructor.
 */
#include "Remotable.h"

#include <atomic>

namespace soap {

namespace {
std::atomic<TDestroyObserver> destroyObserver{nullptr};
}

bool IsArrayKind(TKind kind) {
  // ByteArray is left out: it travels as one element, so ReadValue decodes it itself instead of
  // passing it to ReadArray.
  switch (kind) {
    case TKind::StringArray:
    case TKind::Int32Array:
    case TKind::AnyTypeArray:
    case TKind::EnumArray:
    case TKind::ObjectArray:
      return true;
    default:
      return false;
  }
}

const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::String: return "string";
    case TKind::Int32: return "int";
    case TKind::Int64: return "long";
    case TKind::Int16: return "short";
    case TKind::Byte: return "unsignedByte";
    case TKind::Double: return "double";
    case TKind::Boolean: return "boolean";
    case TKind::DateTime: return "dateTime";
    case TKind::Decimal: return "decimal";
    case TKind::AnyType: return "anyType";
    case TKind::ByteArray: return "base64Binary";
    case TKind::XMLDocument: return "schema";
    case TKind::Enum: return "enumeration";
    case TKind::Object: return "class";
    case TKind::StringArray:
    case TKind::Int32Array:
    case TKind::AnyTypeArray:
    case TKind::EnumArray:
    case TKind::ObjectArray: return "array";
  }
  return "?";
}

const char* EnumText(const TTypeInfo& info, int ordinal) {
  if (ordinal < 0 || ordinal >= info.ValueCount)
    throw EConvertError("%d is not a value of the enumeration %s", {ordinal, info.Name});
  return info.Values[ordinal];
}

int EnumOrdinal(const TTypeInfo& info, const std::string& text) {
  // The comparison is exact and in ordinal order: case counts, and of two equal texts the lower
  // ordinal wins.
  for (int i = 0; i < info.ValueCount; ++i)
    if (text == info.Values[i]) return i;
  throw EConvertError("'%s' is not a value of the enumeration %s", {text, info.Name});
}

bool InheritsFrom(const TTypeInfo* type, const TTypeInfo* base) {
  for (; type; type = type->Parent)
    if (type == base) return true;
  return false;
}

void SetDestroyObserver(TDestroyObserver observer) { destroyObserver = observer; }

TRemotable::~TRemotable() {
  // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
  // The derived parts are already gone here, so the observer must not call ClassInfo().
  if (TDestroyObserver observer = destroyObserver.load()) observer(this);
}

void TObjectArrayBase::Clear() {
  for (auto& slot : items_) {
    std::unique_ptr<TRemotable> item = std::move(slot);
    item.reset();
  }
  items_.clear();
}

ERemotableException::ERemotableException(std::string message, std::string faultCode,
                                         std::string faultActor, std::string faultDetail)
    : ESOAPError(std::move(message)),
      faultCode_(std::move(faultCode)),
      faultActor_(std::move(faultActor)),
      faultDetail_(std::move(faultDetail)) {}

}  // namespace soap
