#pragma once
// The remotable-type registry: message classes, enumerations, array and text types with their
// namespace and XML name, and the item names of array properties. One instance per process,
// made on first use (RemClassRegistry()). Lookups by namespace and XML name are scoped to the
// binding unit that asks, so that two bindings registering the same XML names never meet.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KeptTables.h"
#include "Remotable.h"

namespace soap {

enum TObjectMultiReference { ocDefault, ocMultiRef, ocNoMultiRef };

struct TTypeEntry {
  const TTypeInfo* Info = nullptr;
  std::string URI, Name, ExtName;
  bool IsScalar = false;
  TObjectMultiReference MultiRefOpt = ocDefault;
  std::size_t Order = 0;  // place among the registry's entries
  // The name that travels: the external name where one is registered, else the name.
  const std::string& XMLName() const { return ExtName.empty() ? Name : ExtName; }
};

struct TExternalPropEntry {
  const TTypeInfo* Class = nullptr;
  std::string Property, ExternalName, ItemName;
};

// One registration, as the registry received it for the first time.
struct TRegistration {
  enum TCall { XSClass, XSInfo, ExternalPropName } Call;
  const TTypeInfo* Info;
  std::string Name;  // the type's name, or for an item name the property's
};

// One registration as a binding's generator writes it into a constant table: for XSClass and
// XSInfo the namespace, the name and the external name; for ExternalPropName the property and
// the item-name attribute text (C unused).
struct TTypeRow {
  TRegistration::TCall Call;
  const TTypeInfo* Info;
  const char* A;
  const char* B;
  const char* C;
};

class TRemotableTypeRegistry {
public:
  // The rows in order, each counted and observed as the call it stands for. The table is kept
  // as it is and read into the registry at the first lookup that concerns its unit.
  void RegisterTable(const TTypeRow* rows, std::size_t count);
  void RegisterXSClass(const TTypeInfo& AClass, const std::string& URI = {},
                       const std::string& Name = {}, const std::string& ExtName = {},
                       bool IsScalar = false, TObjectMultiReference MultiRefOpt = ocDefault);
  void RegisterXSInfo(const TTypeInfo& Info, const std::string& URI = {},
                      const std::string& Name = {}, const std::string& ExtName = {});
  // ExternalName is the attribute text "[ArrayItemName=\"...\"]". Refused (ESOAPRegistryError)
  // before the class is registered, or for a property that is not one of its arrays.
  void RegisterExternalPropName(const TTypeInfo& Info, const std::string& InternalName,
                                const std::string& ExternalName);

  const TTypeEntry* Find(const TTypeInfo& info) const;
  // The class registered in `unit` under the namespace and XML name; a type class wins over its
  // element class. Null when the unit registered none.
  const TTypeInfo* FindClass(const std::string& unit, const std::string& uri,
                             const std::string& xmlName) const;
  // Any registered type of the unit (class, enumeration, array, text) under the name.
  const TTypeInfo* FindType(const std::string& unit, const std::string& uri,
                            const std::string& xmlName) const;
  // The registered item name of an array property, empty when none is registered.
  std::string ItemName(const TTypeInfo& classInfo, const std::string& property) const;

  // Introspection: the registrations of a unit (or of all units) in the order received.
  std::vector<TRegistration> Registrations(const std::string& unit) const;
  std::vector<TRegistration> Registrations() const;
  // Registration calls received so far (a repeated call counts again), in all or for one unit.
  std::uint64_t CallCount() const;
  std::uint64_t CallCount(const std::string& unit) const;
  // Sees every registration call as it is made, repeated ones included (tests follow the order
  // of a unit's steps with it); it must not call the registry. An empty function stops it.
  void SetCallObserver(std::function<void(const TRegistration&)> observer);

private:
  TTypeEntry* FindLocked(const TTypeInfo& info) const;
  void Register(const TTypeInfo& info, TRegistration::TCall call, const std::string& uri,
                const std::string& name, const std::string& extName, bool isScalar,
                TObjectMultiReference multiRef);
  // The work of the calls, without counting them; the caller holds the lock.
  void Insert(const TTypeInfo& info, TRegistration::TCall call, std::string_view uri,
              std::string_view name, std::string_view extName, bool isScalar,
              TObjectMultiReference multiRef);
  void InsertPropName(const TTypeInfo& Info, const std::string& InternalName,
                      const std::string& ExternalName);
  // Reads the tables kept for a unit (or for all) into the registry; the caller holds the lock.
  // Reading them changes nothing a caller sees: their calls were counted when they came.
  void ReadTables(std::string_view unit) const;
  void ReadAllTables() const;
  void Read(const TTypeRow& row);
  mutable detail::TKeptTables<TTypeRow> tables_;

  static std::string Key(const char* unit, const std::string& uri, const std::string& xmlName);
  void Unindex(TTypeEntry* entry);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<TTypeEntry>> types_;
  std::unordered_map<const TTypeInfo*, TTypeEntry*> byInfo_;
  std::unordered_multimap<std::string, TTypeEntry*> byName_;  // unit, namespace and XML name
  std::vector<TExternalPropEntry> props_;
  std::vector<TRegistration> order_;
  void Counted(const TRegistration& call);
  std::uint64_t calls_ = 0;
  std::map<std::string, std::uint64_t, std::less<>> unitCalls_;
  std::function<void(const TRegistration&)> observer_;
};

TRemotableTypeRegistry& RemClassRegistry();
// The same registry under its other name.
inline TRemotableTypeRegistry& RemTypeRegistry() { return RemClassRegistry(); }

}  // namespace soap
