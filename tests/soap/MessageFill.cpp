/*
 * Fills message objects of any class, sends them through the SOAP writer and reader, and checks
 * the order in which they free what they own. Nothing here names a concrete class: the code walks
 * the property table of the type information and reaches each field through an untyped pointer
 * whose real type the property's kind tells. RoundTripEveryClass takes a unit's classes from the
 * type registry, so the unit must be registered first, and uses Fill to give each object content.
 */
#include "MessageFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"
#include "rtl/Variants.h"
#include "soap/XSTypes.h"

// The property table is taken from the topmost ancestor, so an element class is filled through the
// table of its type class. The casts below rely on each kind matching the field's C++ type.
void Fill(soap::TRemotable& o, int depth) {
  const soap::TTypeInfo* info = &o.ClassInfo();
  while (info->Parent) info = info->Parent;
  for (int i = 0; i < info->PropCount; ++i) {
    const soap::TPropInfo& p = info->Props[i];
    void* f = p.Field(o);
    // Makes and fills an object one level shallower. Started at 2, an object gets children filled
    // at 1 and grandchildren filled at 0, which get none of their own.
    auto child = [&](const soap::TTypeInfo* t) {
      std::unique_ptr<soap::TRemotable> c(t->Create());
      Fill(*c, depth - 1);
      return c;
    };
    switch (p.Kind) {
      // The non-ASCII letter makes the round trip cover UTF-8, and the property's name keeps one
      // string distinct from the next.
      case soap::TKind::String: *static_cast<std::string*>(f) = std::string("ç ") + p.Name; break;
      case soap::TKind::Int32: *static_cast<std::int32_t*>(f) = -7; break;
      // Larger than 2147483647, so a value cut to 32 bits anywhere on the way would show.
      case soap::TKind::Int64: *static_cast<std::int64_t*>(f) = 3000000000LL; break;
      case soap::TKind::Int16: *static_cast<std::int16_t*>(f) = 12; break;
      case soap::TKind::Byte: *static_cast<std::uint8_t*>(f) = 255; break;
      case soap::TKind::Double: *static_cast<double*>(f) = 0.1; break;
      case soap::TKind::Boolean: *static_cast<bool*>(f) = true; break;
      case soap::TKind::DateTime: {
        auto dt = std::make_unique<soap::TXSDateTime>();
        dt->XSToNative("2026-12-17T10:20:30-03:00");
        static_cast<soap::TOwnedBase*>(f)->Reset(std::move(dt));
        break;
      }
      case soap::TKind::Decimal:
        static_cast<soap::TOwnedBase*>(f)->Reset(std::make_unique<soap::TXSDecimal>("1234.5600"));
        break;
      case soap::TKind::AnyType: *static_cast<Variant*>(f) = Variant(5); break;
      // Takes the last ordinal, 2 for an enumeration of three values. The bytes are copied because
      // the field's own type is an enumeration unknown here.
      case soap::TKind::Enum: {
        std::int32_t last = p.Type->ValueCount - 1;
        std::memcpy(f, &last, sizeof last);
        break;
      }
      case soap::TKind::Object:
        // At depth 0 an optional object is skipped with continue, which also passes over the
        // Specified flag below; break would mark a missing object as present.
        if (depth > 0) static_cast<soap::TOwnedBase*>(f)->Reset(child(p.Type));
        else if (p.Specified) continue;
        break;
      case soap::TKind::ByteArray:
        *static_cast<std::vector<std::uint8_t>*>(f) = {0, 0xFB, 0xFF, 'n'};
        break;
      case soap::TKind::StringArray: *static_cast<std::vector<std::string>*>(f) = {"a", ""}; break;
      case soap::TKind::Int32Array: *static_cast<std::vector<std::int32_t>*>(f) = {1, -2}; break;
      case soap::TKind::AnyTypeArray:
        *static_cast<std::vector<Variant>*>(f) = {Variant(1), Variant(std::string("x"))};
        break;
      case soap::TKind::EnumArray:
        static_cast<soap::TEnumArrayBase*>(f)->Ordinals() = {0, p.Type->Item->ValueCount - 1};
        break;
      // The null between two objects checks that an empty item keeps its place. At depth 0 the
      // array stays empty, which ends the recursion for classes that contain themselves.
      case soap::TKind::ObjectArray: {
        auto* a = static_cast<soap::TObjectArrayBase*>(f);
        if (depth > 0) {
          a->Append(child(p.Type->Item));
          a->Append(nullptr);
          a->Append(child(p.Type->Item));
        }
        break;
      }
    }
    // Properties without a Specified function have no flag to set. The others must be marked,
    // since the field was written directly and not through its setter.
    if (p.Specified) *p.Specified(o) = true;
  }
}

int RoundTripEveryClass(const std::string& unit) {
  int classes = 0;
  for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations(unit)) {
    if (r.Call != soap::TRegistration::XSClass) continue;
    ++classes;
    SCOPED_TRACE(r.Name);
    std::unique_ptr<soap::TRemotable> empty(r.Info->Create());
    // A new object writes nothing but its required elements; a required value object left
    // unset is refused, never written empty.
    const soap::TTypeInfo* holder = r.Info->Parent ? r.Info->Parent : r.Info;
    bool needsObject = false;
    for (int i = 0; i < holder->PropCount; ++i) {
      const soap::TPropInfo& p = holder->Props[i];
      // A property counts as required when it is neither optional nor nillable. Only value objects
      // and child objects matter, as they can be null while a plain field always has a value.
      needsObject |= !(p.Options & (soap::xoOptional | soap::xoNillable)) &&
                     (p.Kind == soap::TKind::DateTime || p.Kind == soap::TKind::Decimal ||
                      p.Kind == soap::TKind::Object);
    }
    std::string none;
    if (needsObject) {
      EXPECT_THROW(soap::TSOAPWriter::ToXML(*empty), soap::ESOAPMessageError);
    } else {
      none = soap::TSOAPWriter::ToXML(*empty);
    }
    std::unique_ptr<soap::TRemotable> o(r.Info->Create());
    Fill(*o, 2);
    std::string xml = soap::TSOAPWriter::ToXML(*o);
    auto back = soap::TSOAPReader::FromXML(xml, *r.Info);
    EXPECT_EQ(&back->ClassInfo(), r.Info);
    // Comparing the second text with the first covers every property without comparing fields one
    // by one.
    EXPECT_EQ(soap::TSOAPWriter::ToXML(*back), xml);
    // The writer refused the empty object, so there is no text to read back.
    if (needsObject) continue;
    auto backEmpty = soap::TSOAPReader::FromXML(none, *r.Info);
    EXPECT_EQ(soap::TSOAPWriter::ToXML(*backEmpty), none);
  }
  return classes;
}

namespace {
// Kept outside the function because the observer is a plain function and has no object to store
// into.
std::vector<const soap::TRemotable*> released;
void Record(const soap::TRemotable* o) { released.push_back(o); }
}  // namespace

TReleased ExpectReleaseOrder(std::unique_ptr<soap::TRemotable> object) {
  const soap::TTypeInfo* info = &object->ClassInfo();
  while (info->Parent) info = info->Parent;
  // The addresses are gathered while the object is alive; after the release they are only
  // compared, never followed.
  std::vector<const soap::TRemotable*> items, objects;
  for (int i = 0; i < info->PropCount; ++i) {
    const soap::TPropInfo& p = info->Props[i];
    void* f = p.Field(*object);
    if (p.Kind == soap::TKind::ObjectArray) {
      auto* a = static_cast<soap::TObjectArrayBase*>(f);
      for (std::size_t j = 0; j < a->Length(); ++j)
        if (a->Item(j)) items.push_back(a->Item(j));
    } else if (p.Kind == soap::TKind::Object || p.Kind == soap::TKind::DateTime ||
               p.Kind == soap::TKind::Decimal) {
      if (auto* o = static_cast<soap::TOwnedBase*>(f)->Get()) objects.push_back(o);
    }
  }
  std::vector<const soap::TRemotable*> expected = items;
  expected.insert(expected.end(), objects.begin(), objects.end());
  expected.push_back(object.get());
  released.clear();
  // Set only around the reset, so other objects' destruction stays out of the record.
  soap::SetDestroyObserver(&Record);
  object.reset();
  soap::SetDestroyObserver(nullptr);
  std::vector<const soap::TRemotable*> own;
  // Drops the objects that children released in turn and keeps the order of the rest.
  for (const soap::TRemotable* r : released)
    if (std::find(expected.begin(), expected.end(), r) != expected.end()) own.push_back(r);
  EXPECT_EQ(own, expected);
  // The filtered list cannot show a descendant released after the object, so the unfiltered record
  // must end with the object too.
  EXPECT_EQ(released.back(), expected.back());
  return {items.size(), objects.size()};
}
