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

// A table of one unit's rows with its indexes, sorted by the generator as the registry compares
// (bytes): Types, the last row of each type by the type's name; Names, the same rows by namespace
// and XML name (the external name, else the name, else the type's name); Props, the last row of
// each item name by the class's name and the property. Lookups read them as they are.
struct TTypeTable {
  const TTypeRow* Rows;
  std::size_t Count;
  const std::uint32_t* Types;
  const std::uint32_t* Names;
  std::size_t TypeCount;
  const std::uint32_t* Props;
  std::size_t PropCount;
};

class TRemotableTypeRegistry {
public:
  // The rows in order, each counted and observed as the call it stands for; nothing is inserted:
  // lookups read the table through its indexes. The table stays valid while the process runs.
  void RegisterTable(const TTypeTable& table);
  // The same for rows without indexes: they are checked as the calls would be, and indexed here.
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
  // A table handed over, with the place among the registry's entries of its first row.
  struct TAttached {
    const TTypeTable* Table;
    std::size_t Base;
  };
  // What was handed over, in order: a table, or one call made by itself.
  struct TEvent {
    const TTypeTable* Table;
    TRegistration Call;
  };
  // The entry of the type: made from the unit's tables at its first lookup.
  TTypeEntry* FindLocked(const TTypeInfo& info) const;
  void Register(const TTypeInfo& info, TRegistration::TCall call, const std::string& uri,
                const std::string& name, const std::string& extName, bool isScalar,
                TObjectMultiReference multiRef);
  // The work of the calls, without counting them; the caller holds the lock.
  void Insert(const TTypeInfo& info, TRegistration::TCall call, std::string_view uri,
              std::string_view name, std::string_view extName, bool isScalar,
              TObjectMultiReference multiRef, bool byItself = true);
  // Raises as RegisterExternalPropName refuses; `registered`: the class is.
  static void CheckPropName(const TTypeInfo& Info, const std::string& InternalName,
                            const std::string& ExternalName, bool registered);
  void InsertPropName(const TTypeInfo& Info, const std::string& InternalName,
                      const std::string& ExternalName);
  void Attach(const TTypeTable& table);
  // Makes the entries the unit's tables hold under the namespace and XML name.
  void FindNamed(const std::string& unit, const std::string& uri, const std::string& xmlName) const;
  const TExternalPropEntry* FindPropLocked(const TTypeInfo& info, std::string_view property) const;
  std::vector<TRegistration> RegistrationsLocked(const std::string* unit) const;

  static std::string Key(const char* unit, const std::string& uri, const std::string& xmlName);
  void Unindex(TTypeEntry* entry);

  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<TTypeEntry>> types_;
  mutable std::unordered_map<const TTypeInfo*, TTypeEntry*> byInfo_;
  mutable std::unordered_multimap<std::string, TTypeEntry*> byName_;  // unit, namespace and XML name
  mutable std::vector<TExternalPropEntry> props_;
  std::map<std::string, std::vector<TAttached>, std::less<>> tables_;  // by unit
  std::vector<std::unique_ptr<TTypeTable>> indexed_;                   // tables indexed here
  std::vector<std::vector<std::uint32_t>> indexes_;
  std::vector<TEvent> events_;
  std::size_t places_ = 0;  // places handed out among the entries
  void Counted(const TRegistration& call);
  std::uint64_t calls_ = 0;
  std::map<std::string, std::uint64_t, std::less<>> unitCalls_;
  std::function<void(const TRegistration&)> observer_;
};

TRemotableTypeRegistry& RemClassRegistry();
// The same registry under its other name.
inline TRemotableTypeRegistry& RemTypeRegistry() { return RemClassRegistry(); }

}  // namespace soap
