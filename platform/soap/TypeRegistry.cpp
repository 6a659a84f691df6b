/*
 * Keeps, per unit, the namespace and name under which each type travels, and the item names of
 * array properties. Tables are attached with sorted indexes and mostly left unread: FindLocked and
 * FindPropLocked make an entry at its first lookup, while Insert and InsertPropName make or change
 * entries at once. Both ways must give the same outcome, with the last registration supplying the
 * values and the first one the place in the order. The outer methods take the mutex; FindLocked,
 * FindPropLocked, Insert, Attach and the other inner ones expect it to be held.
 */
#include "TypeRegistry.h"

#include "AttributeText.h"
#include "DeferredRegistration.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace soap {

namespace {

// A string_view must not be built from a null pointer, so a column left null counts as empty.
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// The name that travels for a class or type row: the external name, else the name, else the
// type's own name.
std::string_view XMLNameOf(const TTypeRow& r) {
  // With B "TAddress" and C "Address" the row travels as Address. The Names index of a table is
  // sorted by this result, so a change here calls for newly sorted indexes.
  if (!Text(r.C).empty()) return r.C;
  if (!Text(r.B).empty()) return r.B;
  return r.Info->Name;
}

using TypeKey = std::string_view;
using PairKey = std::pair<std::string_view, std::string_view>;
// The keys are views into the row's own strings, so comparing them during a search copies nothing.
TypeKey TypeKeyOf(const TTypeRow& r) { return Text(r.Info->Name); }
PairKey NameKeyOf(const TTypeRow& r) { return {Text(r.A), XMLNameOf(r)}; }
PairKey PropKeyOf(const TTypeRow& r) { return {Text(r.Info->Name), Text(r.A)}; }

// The positions of an index whose rows have the key.
template <class Key, class KeyOf>
std::pair<const std::uint32_t*, const std::uint32_t*> Range(const std::uint32_t* index, std::size_t n,
                                                            const TTypeRow* rows, KeyOf keyOf,
                                                            const Key& key) {
  // Binary search, so the index must be sorted by the same keyOf. With keys A, B, B, C the key B
  // gives positions 1 up to, not including, 3. A missing index gives an empty range.
  if (!index) return {nullptr, nullptr};
  const std::uint32_t* lo = std::lower_bound(
      index, index + n, key, [&](std::uint32_t i, const Key& k) { return keyOf(rows[i]) < k; });
  // upper_bound passes the key first and the element second, the reverse of lower_bound. Starting
  // at `lo` skips what is already known to be smaller.
  const std::uint32_t* hi = std::upper_bound(
      lo, index + n, key, [&](const Key& k, std::uint32_t i) { return k < keyOf(rows[i]); });
  return {lo, hi};
}

// The kind of row decides what its columns mean: A is the property name and B its external text
// here, while in a type row A is the namespace, B the name and C the external name.
bool IsProp(const TTypeRow& r) { return r.Call == TRegistration::ExternalPropName; }

}  // namespace

TTypeEntry* TRemotableTypeRegistry::FindLocked(const TTypeInfo& info) const {
  // An entry already made holds the current values, including those of later calls, so the tables
  // are not asked again.
  auto it = byInfo_.find(&info);
  if (it != byInfo_.end()) return it->second;
  auto unit = tables_.find(Text(info.Unit));
  if (unit == tables_.end()) return nullptr;
  const TTypeRow* last = nullptr;
  std::size_t order = 0;
  // Tables are visited in the order they were attached, and a later one overwrites `last`, just as
  // a later call would have.
  for (const TAttached& a : unit->second) {
    const TTypeTable& t = *a.Table;
    auto [lo, hi] = Range(t.Types, t.TypeCount, t.Rows, TypeKeyOf, Text(info.Name));
    for (const std::uint32_t* p = lo; p != hi; ++p) {
      // The index is sorted by type name, and different descriptions can share a name, so the
      // address decides.
      if (t.Rows[*p].Info != &info) continue;
      if (!last) {
        // The index leads to the type's last row, but its place is that of the first, so the rows
        // are scanned from the top. With Base 40, a first row at 3 and a last at 9, the order is
        // 43 and the values come from row 9. The scan ends because a matching row is known to
        // exist.
        std::size_t first = 0;
        while (t.Rows[first].Info != &info || IsProp(t.Rows[first])) ++first;
        order = a.Base + first;
      }
      last = &t.Rows[*p];
      break;
    }
  }
  // A failed lookup is not remembered, so a table attached later can still supply the type.
  if (!last) return nullptr;
  // Each entry has its own allocation, so the pointers in byInfo_ and byName_ and those given to
  // callers stay good when types_ grows.
  types_.push_back(std::make_unique<TTypeEntry>());
  TTypeEntry* entry = types_.back().get();
  entry->Info = &info;
  entry->Order = order;
  entry->URI = Text(last->A);
  entry->Name = Text(last->B).empty() ? Text(info.Name) : Text(last->B);
  entry->ExtName = Text(last->C);
  byInfo_[&info] = entry;
  // Several types may share one key; FindClass and FindType choose among them.
  byName_.emplace(Key(info.Unit, entry->URI, entry->XMLName()), entry);
  return entry;
}

const TExternalPropEntry* TRemotableTypeRegistry::FindPropLocked(const TTypeInfo& info,
                                                                 std::string_view property) const {
  // Entries made by a call or an earlier lookup come first and so override the tables.
  for (const TExternalPropEntry& e : props_)
    if (e.Class == &info && e.Property == property) return &e;
  auto unit = tables_.find(Text(info.Unit));
  if (unit == tables_.end()) return nullptr;
  // Newest table first, because the search stops at the first hit, and the last registration must
  // win.
  for (auto a = unit->second.rbegin(); a != unit->second.rend(); ++a) {
    const TTypeTable& t = *a->Table;
    auto [lo, hi] = Range(t.Props, t.PropCount, t.Rows, PropKeyOf, PairKey{Text(info.Name), property});
    for (const std::uint32_t* p = lo; p != hi; ++p) {
      const TTypeRow& r = t.Rows[*p];
      if (r.Info != &info) continue;
      // The result is kept for the next lookup. The pointer returned leads into props_ and is
      // meant for use under the lock; ItemName copies the string out before letting go.
      props_.push_back({&info, std::string(property), r.B, TAttributeText(r.B).Value("ArrayItemName")});
      return &props_.back();
    }
  }
  return nullptr;
}

std::string TRemotableTypeRegistry::Key(const char* unit, const std::string& uri,
                                        const std::string& xmlName) {
  // The line feeds keep the parts apart: without them unit "A" with namespace "BC" and unit "AB"
  // with namespace "C" would give the same key.
  std::string key = unit;
  key += '\n';
  key += uri;
  key += '\n';
  key += xmlName;
  return key;
}

void TRemotableTypeRegistry::Unindex(TTypeEntry* entry) {
  // The key is built from the entry's present values, so this has to run before the namespace or
  // names change; afterwards the old position could not be found.
  auto range = byName_.equal_range(Key(entry->Info->Unit, entry->URI, entry->XMLName()));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == entry) {
      // Only this entry goes; others under the same key stay. The iterator is dead after the
      // erase, hence the immediate return.
      byName_.erase(it);
      return;
    }
}

// Counts a call; the caller holds the lock.
void TRemotableTypeRegistry::Counted(const TRegistration& call) {
  ++calls_;
  ++unitCalls_[call.Info->Unit];
  // The observer is called with the lock held.
  if (observer_) observer_(call);
}

void TRemotableTypeRegistry::Register(const TTypeInfo& info, TRegistration::TCall call,
                                      const std::string& uri, const std::string& name,
                                      const std::string& extName, bool isScalar,
                                      TObjectMultiReference multiRef) {
  std::lock_guard lock(mutex_);
  Counted({call, &info, info.Name});
  Insert(info, call, uri, name, extName, isScalar, multiRef);
}

void TRemotableTypeRegistry::Insert(const TTypeInfo& info, TRegistration::TCall call,
                                    std::string_view uri, std::string_view name,
                                    std::string_view extName, bool isScalar,
                                    TObjectMultiReference multiRef, bool byItself) {
  // FindLocked also brings in a type known only from a table, so a repeated registration changes
  // its values but keeps its first place.
  TTypeEntry* entry = FindLocked(info);
  if (entry) {
    Unindex(entry);
  } else {
    types_.push_back(std::make_unique<TTypeEntry>());
    entry = types_.back().get();
    entry->Info = &info;
    // Single calls and table rows draw from the same counter, so their places can be compared.
    entry->Order = places_++;
    byInfo_[&info] = entry;
    if (byItself) events_.push_back({nullptr, {call, &info, info.Name}});
  }
  entry->URI = uri;
  entry->Name = name.empty() ? std::string_view(info.Name) : name;
  entry->ExtName = extName;
  entry->IsScalar = isScalar;
  entry->MultiRefOpt = multiRef;
  byName_.emplace(Key(info.Unit, entry->URI, entry->XMLName()), entry);
}

void TRemotableTypeRegistry::Attach(const TTypeTable& table) {
  if (table.Count == 0) return;
  // The first row's unit stands for the whole table, so the rows of one table must share a unit.
  // The table and its rows are kept by pointer and must outlive the registry's use of them.
  const std::string_view unit = table.Rows[0].Info->Unit;
  calls_ += table.Count;
  auto u = unitCalls_.find(unit);
  if (u == unitCalls_.end()) u = unitCalls_.emplace(std::string(unit), 0).first;
  u->second += table.Count;
  if (observer_)
    for (const TTypeRow* o = table.Rows; o != table.Rows + table.Count; ++o)
      observer_({o->Call, o->Info, IsProp(*o) ? o->A : o->Info->Name});
  // Entries made already (looked up, or registered by themselves) take the table's rows now, as
  // the calls would have changed them; the rest is read from the table when looked up.
  const bool made = !byInfo_.empty() || !props_.empty();
  auto t = tables_.find(unit);
  if (t == tables_.end()) t = tables_.emplace(std::string(unit), std::vector<TAttached>{}).first;
  // The base is taken before the counter moves on. At 40, a table of 10 rows gets places 40 to 49,
  // and the next registration gets 50.
  t->second.push_back({&table, places_});
  places_ += table.Count;
  events_.push_back({&table, {}});
  // With no entry made yet there is nothing to update, and attaching does not walk the rows for
  // it.
  if (!made) return;
  for (const TTypeRow* r = table.Rows; r != table.Rows + table.Count; ++r) {
    if (!IsProp(*r)) {
      // A type without an entry is skipped: FindLocked will read it from the table when it is
      // wanted.
      if (byInfo_.count(r->Info)) Insert(*r->Info, r->Call, Text(r->A), Text(r->B), Text(r->C), false, ocDefault, false);
      continue;
    }
    for (TExternalPropEntry& e : props_)
      if (e.Class == r->Info && e.Property == Text(r->A)) {
        e.ExternalName = r->B;
        e.ItemName = TAttributeText(r->B).Value("ArrayItemName");
      }
  }
}

void TRemotableTypeRegistry::RegisterTable(const TTypeTable& table) {
  std::lock_guard lock(mutex_);
  Attach(table);
}

void TRemotableTypeRegistry::RegisterTable(const TTypeRow* rows, std::size_t count) {
  std::lock_guard lock(mutex_);
  // The rows are split into runs of one unit. A run is checked as a whole before it is attached,
  // but runs before it are attached already when a later one raises.
  for (const TTypeRow* first = rows; first != rows + count;) {
    const std::string_view unit = first->Info->Unit;
    const TTypeRow* end = first;
    while (end != rows + count && unit == end->Info->Unit) ++end;
    // Checked as the calls are: kinds, and item names of registered classes' arrays.
    for (const TTypeRow* r = first; r != end; ++r) {
      const TTypeInfo& info = *r->Info;
      if (r->Call == TRegistration::XSClass && info.Kind != TTypeKind::Class)
        throw ESOAPRegistryError("RegisterXSClass refused: %s is not a class", {info.Name});
      if (r->Call == TRegistration::XSInfo && info.Kind == TTypeKind::Class)
        throw ESOAPRegistryError("RegisterXSInfo refused: %s is a class", {info.Name});
      if (!IsProp(*r)) continue;
      // The class may be known from before or from a type row earlier in this run, so within a
      // table a class must come ahead of its item names.
      bool registered = FindLocked(info) != nullptr;
      for (const TTypeRow* c = first; c != r && !registered; ++c) registered = c->Info == &info && !IsProp(*c);
      CheckPropName(info, r->A, r->B, registered);
    }
    // The indexes, as the generator sorts them.
    std::map<const TTypeInfo*, std::uint32_t> lastType;
    // Assigning by key leaves the position of the last row for each type and each property, which
    // is what the lookups expect of an index.
    std::map<std::pair<const TTypeInfo*, std::string_view>, std::uint32_t> lastProp;
    for (const TTypeRow* r = first; r != end; ++r) {
      // Positions count from the start of the run, because that is where the Rows of its table
      // begin.
      const auto i = static_cast<std::uint32_t>(r - first);
      if (IsProp(*r)) lastProp[{r->Info, Text(r->A)}] = i;
      else lastType[r->Info] = i;
    }
    std::vector<std::uint32_t> types, names, props;
    for (const auto& [info, i] : lastType) types.push_back(i);
    for (const auto& [key, i] : lastProp) props.push_back(i);
    // Both indexes hold the same rows in different orders, so one TypeCount serves them both.
    names = types;
    auto by = [first](auto keyOf) {
      return [first, keyOf](std::uint32_t a, std::uint32_t b) { return keyOf(first[a]) < keyOf(first[b]); };
    };
    std::stable_sort(types.begin(), types.end(), by(TypeKeyOf));
    std::stable_sort(names.begin(), names.end(), by(NameKeyOf));
    std::stable_sort(props.begin(), props.end(), by(PropKeyOf));
    // The indexes are moved into indexes_ to keep them alive, and their addresses are taken only
    // after the move.
    indexes_.push_back(std::move(types));
    const std::uint32_t* t = indexes_.back().data();
    indexes_.push_back(std::move(names));
    const std::uint32_t* n = indexes_.back().data();
    indexes_.push_back(std::move(props));
    // No item names give a null index, which Range takes as empty.
    const std::uint32_t* p = indexes_.back().empty() ? nullptr : indexes_.back().data();
    indexed_.push_back(std::make_unique<TTypeTable>(TTypeTable{first, static_cast<std::size_t>(end - first), t, n,
                                                               lastType.size(), p, lastProp.size()}));
    Attach(*indexed_.back());
    first = end;
  }
}

void TRemotableTypeRegistry::RegisterXSClass(const TTypeInfo& AClass, const std::string& URI,
                                             const std::string& Name, const std::string& ExtName,
                                             bool IsScalar, TObjectMultiReference MultiRefOpt) {
  // The kind is tested before Register, so a refused call is neither counted nor shown to the
  // observer.
  if (AClass.Kind != TTypeKind::Class)
    throw ESOAPRegistryError("RegisterXSClass refused: %s is not a class", {AClass.Name});
  Register(AClass, TRegistration::XSClass, URI, Name, ExtName, IsScalar, MultiRefOpt);
}

void TRemotableTypeRegistry::RegisterXSInfo(const TTypeInfo& Info, const std::string& URI,
                                            const std::string& Name,
                                            const std::string& ExtName) {
  // The reverse of the test in RegisterXSClass: each type has just one way in.
  if (Info.Kind == TTypeKind::Class)
    throw ESOAPRegistryError("RegisterXSInfo refused: %s is a class", {Info.Name});
  Register(Info, TRegistration::XSInfo, URI, Name, ExtName, false, ocDefault);
}

void TRemotableTypeRegistry::RegisterExternalPropName(const TTypeInfo& Info,
                                                      const std::string& InternalName,
                                                      const std::string& ExternalName) {
  std::lock_guard lock(mutex_);
  // The call is counted before it is checked, so a refused one counts too.
  Counted({TRegistration::ExternalPropName, &Info, InternalName});
  CheckPropName(Info, InternalName, ExternalName, FindLocked(Info) != nullptr);
  InsertPropName(Info, InternalName, ExternalName);
}

void TRemotableTypeRegistry::CheckPropName(const TTypeInfo& Info, const std::string& InternalName,
                                           const std::string& ExternalName, bool registered) {
  TAttributeText attributes(ExternalName);
  if (!registered || Info.Kind != TTypeKind::Class)
    throw ESOAPRegistryError(
        "RegisterExternalPropName for %s.%s refused: the class is not registered",
        {Info.Name, InternalName});
  const TPropInfo* prop = nullptr;
  // The property must be in the table of Info itself. A descendant still gets the item name, since
  // ItemName climbs to its ancestors.
  for (int i = 0; i < Info.PropCount; ++i)
    if (InternalName == Info.Props[i].Name) prop = &Info.Props[i];
  if (!prop || !IsArrayKind(prop->Kind))
    throw ESOAPRegistryError(
        "RegisterExternalPropName for %s.%s refused: no array property of that name",
        {Info.Name, InternalName});
  if (!attributes.Has("ArrayItemName"))
    throw ESOAPRegistryError("RegisterExternalPropName for %s.%s refused: '%s' names no item",
                             {Info.Name, InternalName, ExternalName});
}

void TRemotableTypeRegistry::InsertPropName(const TTypeInfo& Info, const std::string& InternalName,
                                            const std::string& ExternalName) {
  TAttributeText attributes(ExternalName);
  // A repeated call changes the entry in place and adds no event. A name known only from a table
  // gets an entry of its own, which FindPropLocked then finds ahead of the table's row.
  for (TExternalPropEntry& e : props_) {
    if (e.Class == &Info && e.Property == InternalName) {
      e.ExternalName = ExternalName;
      e.ItemName = attributes.Value("ArrayItemName");
      return;
    }
  }
  props_.push_back({&Info, InternalName, ExternalName, attributes.Value("ArrayItemName")});
  events_.push_back({nullptr, {TRegistration::ExternalPropName, &Info, InternalName}});
}

const TTypeEntry* TRemotableTypeRegistry::Find(const TTypeInfo& info) const {
  std::lock_guard lock(mutex_);
  // The entry stays where it is after the lock is released, though a later registration of the
  // type can change its fields.
  return FindLocked(info);
}

void TRemotableTypeRegistry::FindNamed(const std::string& unit, const std::string& uri,
                                       const std::string& xmlName) const {
  auto u = tables_.find(unit);
  if (u == tables_.end()) return;
  for (const TAttached& a : u->second) {
    const TTypeTable& t = *a.Table;
    auto [lo, hi] = Range(t.Names, t.TypeCount, t.Rows, NameKeyOf, PairKey{uri, xmlName});
    // Makes entries for the rows with this name, so that byName_ knows them. A later table may
    // have renamed the type; FindLocked then files it under its final name, which is why FindClass
    // asks byName_ and not these rows.
    for (const std::uint32_t* p = lo; p != hi; ++p) FindLocked(*t.Rows[*p].Info);
  }
}

const TTypeInfo* TRemotableTypeRegistry::FindClass(const std::string& unit,
                                                   const std::string& uri,
                                                   const std::string& xmlName) const {
  std::lock_guard lock(mutex_);
  FindNamed(unit, uri, xmlName);
  const TTypeEntry* found = nullptr;
  auto range = byName_.equal_range(Key(unit.c_str(), uri, xmlName));
  for (auto it = range.first; it != range.second; ++it) {
    const TTypeEntry* e = it->second;
    if (e->Info->Kind != TTypeKind::Class) continue;
    // A class without a parent wins over its namesakes whatever its place; among descendants the
    // earliest registered wins. Orders 12 and 7, both with parents, give 7.
    if (!e->Info->Parent) return e->Info;
    if (!found || e->Order < found->Order) found = e;
  }
  return found ? found->Info : nullptr;
}

const TTypeInfo* TRemotableTypeRegistry::FindType(const std::string& unit,
                                                  const std::string& uri,
                                                  const std::string& xmlName) const {
  // Classes go first. The lock is taken only after FindClass has released it, and FindClass has
  // already brought the matching table rows into byName_.
  if (const TTypeInfo* cls = FindClass(unit, uri, xmlName)) return cls;
  std::lock_guard lock(mutex_);
  const TTypeEntry* found = nullptr;
  auto range = byName_.equal_range(Key(unit.c_str(), uri, xmlName));
  for (auto it = range.first; it != range.second; ++it)
    if (!found || it->second->Order < found->Order) found = it->second;
  return found ? found->Info : nullptr;
}

std::string TRemotableTypeRegistry::ItemName(const TTypeInfo& classInfo,
                                             const std::string& property) const {
  std::lock_guard lock(mutex_);
  // The nearest class with a name for the property wins. An empty result leaves the choice of item
  // name to the writer.
  for (const TTypeInfo* c = &classInfo; c; c = c->Parent)
    if (const TExternalPropEntry* e = FindPropLocked(*c, property)) return e->ItemName;
  return {};
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  return RegistrationsLocked(&unit);
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations() const {
  std::lock_guard lock(mutex_);
  return RegistrationsLocked(nullptr);
}

// The first call of each type and of each item name, in the order they came.
std::vector<TRegistration> TRemotableTypeRegistry::RegistrationsLocked(const std::string* unit) const {
  std::vector<TRegistration> out;
  std::unordered_set<const TTypeInfo*> types;
  std::set<std::pair<const TTypeInfo*, std::string>> props;
  auto add = [&](TRegistration::TCall call, const TTypeInfo* info, const char* name) {
    // A null `unit` lets every unit through.
    if (unit && *unit != info->Unit) return;
    // The insertion tells whether the type or property is new, so repeats are dropped and the
    // first call keeps its place.
    if (call == TRegistration::ExternalPropName ? props.emplace(info, name).second : types.insert(info).second)
      out.push_back({call, info, name});
  };
  for (const TEvent& e : events_) {
    if (!e.Table) {
      add(e.Call.Call, e.Call.Info, e.Call.Name.c_str());
      continue;
    }
    // A table was stored as a single event and is spread into its rows only here, at the place
    // where it was attached.
    for (const TTypeRow* r = e.Table->Rows; r != e.Table->Rows + e.Table->Count; ++r)
      add(r->Call, r->Info, IsProp(*r) ? r->A : r->Info->Name);
  }
  return out;
}

std::uint64_t TRemotableTypeRegistry::CallCount() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::uint64_t TRemotableTypeRegistry::CallCount(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = unitCalls_.find(unit);
  // An unknown unit counts as 0 and is not added to the map.
  return it == unitCalls_.end() ? 0 : it->second;
}

void TRemotableTypeRegistry::SetCallObserver(std::function<void(const TRegistration&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

TRemotableTypeRegistry& RemClassRegistry() {
  // Deferred registrations are run on each access, ahead of the registry being handed out. The
  // registry is a local static, made at first use, so it does not depend on the order in which
  // other static objects are initialised.
  detail::RunDeferredRegistrations();
  static TRemotableTypeRegistry registry;
  return registry;
}

}  // namespace soap
