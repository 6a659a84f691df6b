#include "TypeRegistry.h"

#include "AttributeText.h"
#include "DeferredRegistration.h"

namespace soap {

TTypeEntry* TRemotableTypeRegistry::FindLocked(const TTypeInfo& info) const {
  auto it = byInfo_.find(&info);
  return it == byInfo_.end() ? nullptr : it->second;
}

std::string TRemotableTypeRegistry::Key(const char* unit, const std::string& uri,
                                        const std::string& xmlName) {
  std::string key = unit;
  key += '\n';
  key += uri;
  key += '\n';
  key += xmlName;
  return key;
}

void TRemotableTypeRegistry::Unindex(TTypeEntry* entry) {
  auto range = byName_.equal_range(Key(entry->Info->Unit, entry->URI, entry->XMLName()));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == entry) {
      byName_.erase(it);
      return;
    }
}

// Counts a call; the caller holds the lock.
void TRemotableTypeRegistry::Counted(const TRegistration& call) {
  ++calls_;
  ++unitCalls_[call.Info->Unit];
  if (observer_) observer_(call);
}

void TRemotableTypeRegistry::Register(const TTypeInfo& info, TRegistration::TCall call,
                                      const std::string& uri, const std::string& name,
                                      const std::string& extName, bool isScalar,
                                      TObjectMultiReference multiRef) {
  std::lock_guard lock(mutex_);
  ReadTables(info.Unit);
  Counted({call, &info, info.Name});
  Insert(info, call, uri, name, extName, isScalar, multiRef);
}

void TRemotableTypeRegistry::Insert(const TTypeInfo& info, TRegistration::TCall call,
                                    std::string_view uri, std::string_view name,
                                    std::string_view extName, bool isScalar,
                                    TObjectMultiReference multiRef) {
  TTypeEntry* entry = FindLocked(info);
  if (entry) {
    Unindex(entry);
  } else {
    types_.push_back(std::make_unique<TTypeEntry>());
    entry = types_.back().get();
    entry->Info = &info;
    entry->Order = types_.size() - 1;
    byInfo_[&info] = entry;
    order_.push_back({call, &info, info.Name});
  }
  entry->URI = uri;
  entry->Name = name.empty() ? std::string_view(info.Name) : name;
  entry->ExtName = extName;
  entry->IsScalar = isScalar;
  entry->MultiRefOpt = multiRef;
  byName_.emplace(Key(info.Unit, entry->URI, entry->XMLName()), entry);
}

void TRemotableTypeRegistry::RegisterTable(const TTypeRow* rows, std::size_t count) {
  std::lock_guard lock(mutex_);
  tables_.Keep(rows, count, [this](std::string_view unit, const TTypeRow* first, const TTypeRow* end) {
    calls_ += static_cast<std::uint64_t>(end - first);
    auto u = unitCalls_.find(unit);
    if (u == unitCalls_.end()) u = unitCalls_.emplace(std::string(unit), 0).first;
    u->second += static_cast<std::uint64_t>(end - first);
    if (observer_)
      for (const TTypeRow* o = first; o != end; ++o)
        observer_({o->Call, o->Info, o->Call == TRegistration::ExternalPropName ? o->A : o->Info->Name});
  });
}

void TRemotableTypeRegistry::Read(const TTypeRow& r) {
  if (r.Call == TRegistration::ExternalPropName)
    InsertPropName(*r.Info, r.A, r.B);
  else
    Insert(*r.Info, r.Call, r.A, r.B, r.C, false, ocDefault);
}

void TRemotableTypeRegistry::ReadTables(std::string_view unit) const {
  auto* self = const_cast<TRemotableTypeRegistry*>(this);
  tables_.Take(unit, [self](const TTypeRow& r) { self->Read(r); });
}

void TRemotableTypeRegistry::ReadAllTables() const {
  auto* self = const_cast<TRemotableTypeRegistry*>(this);
  tables_.TakeAll([self](const TTypeRow& r) { self->Read(r); });
}

void TRemotableTypeRegistry::RegisterXSClass(const TTypeInfo& AClass, const std::string& URI,
                                             const std::string& Name, const std::string& ExtName,
                                             bool IsScalar, TObjectMultiReference MultiRefOpt) {
  if (AClass.Kind != TTypeKind::Class)
    throw ESOAPRegistryError("RegisterXSClass refused: %s is not a class", {AClass.Name});
  Register(AClass, TRegistration::XSClass, URI, Name, ExtName, IsScalar, MultiRefOpt);
}

void TRemotableTypeRegistry::RegisterXSInfo(const TTypeInfo& Info, const std::string& URI,
                                            const std::string& Name,
                                            const std::string& ExtName) {
  if (Info.Kind == TTypeKind::Class)
    throw ESOAPRegistryError("RegisterXSInfo refused: %s is a class", {Info.Name});
  Register(Info, TRegistration::XSInfo, URI, Name, ExtName, false, ocDefault);
}

void TRemotableTypeRegistry::RegisterExternalPropName(const TTypeInfo& Info,
                                                      const std::string& InternalName,
                                                      const std::string& ExternalName) {
  std::lock_guard lock(mutex_);
  ReadTables(Info.Unit);
  Counted({TRegistration::ExternalPropName, &Info, InternalName});
  InsertPropName(Info, InternalName, ExternalName);
}

void TRemotableTypeRegistry::InsertPropName(const TTypeInfo& Info, const std::string& InternalName,
                                            const std::string& ExternalName) {
  TAttributeText attributes(ExternalName);
  if (!FindLocked(Info) || Info.Kind != TTypeKind::Class)
    throw ESOAPRegistryError(
        "RegisterExternalPropName for %s.%s refused: the class is not registered",
        {Info.Name, InternalName});
  const TPropInfo* prop = nullptr;
  for (int i = 0; i < Info.PropCount; ++i)
    if (InternalName == Info.Props[i].Name) prop = &Info.Props[i];
  if (!prop || !IsArrayKind(prop->Kind))
    throw ESOAPRegistryError(
        "RegisterExternalPropName for %s.%s refused: no array property of that name",
        {Info.Name, InternalName});
  if (!attributes.Has("ArrayItemName"))
    throw ESOAPRegistryError("RegisterExternalPropName for %s.%s refused: '%s' names no item",
                             {Info.Name, InternalName, ExternalName});
  for (TExternalPropEntry& e : props_) {
    if (e.Class == &Info && e.Property == InternalName) {
      e.ExternalName = ExternalName;
      e.ItemName = attributes.Value("ArrayItemName");
      return;
    }
  }
  props_.push_back({&Info, InternalName, ExternalName, attributes.Value("ArrayItemName")});
  order_.push_back({TRegistration::ExternalPropName, &Info, InternalName});
}

const TTypeEntry* TRemotableTypeRegistry::Find(const TTypeInfo& info) const {
  std::lock_guard lock(mutex_);
  ReadTables(info.Unit);
  return FindLocked(info);
}

const TTypeInfo* TRemotableTypeRegistry::FindClass(const std::string& unit,
                                                   const std::string& uri,
                                                   const std::string& xmlName) const {
  std::lock_guard lock(mutex_);
  ReadTables(unit);
  const TTypeEntry* found = nullptr;
  auto range = byName_.equal_range(Key(unit.c_str(), uri, xmlName));
  for (auto it = range.first; it != range.second; ++it) {
    const TTypeEntry* e = it->second;
    if (e->Info->Kind != TTypeKind::Class) continue;
    if (!e->Info->Parent) return e->Info;
    if (!found || e->Order < found->Order) found = e;
  }
  return found ? found->Info : nullptr;
}

const TTypeInfo* TRemotableTypeRegistry::FindType(const std::string& unit,
                                                  const std::string& uri,
                                                  const std::string& xmlName) const {
  if (const TTypeInfo* cls = FindClass(unit, uri, xmlName)) return cls;
  std::lock_guard lock(mutex_);
  ReadTables(unit);
  const TTypeEntry* found = nullptr;
  auto range = byName_.equal_range(Key(unit.c_str(), uri, xmlName));
  for (auto it = range.first; it != range.second; ++it)
    if (!found || it->second->Order < found->Order) found = it->second;
  return found ? found->Info : nullptr;
}

std::string TRemotableTypeRegistry::ItemName(const TTypeInfo& classInfo,
                                             const std::string& property) const {
  std::lock_guard lock(mutex_);
  for (const TTypeInfo* c = &classInfo; c; c = c->Parent) ReadTables(c->Unit);
  for (const TTypeInfo* c = &classInfo; c; c = c->Parent)
    for (const TExternalPropEntry& e : props_)
      if (e.Class == c && e.Property == property) return e.ItemName;
  return {};
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  ReadTables(unit);
  std::vector<TRegistration> out;
  for (const TRegistration& r : order_)
    if (unit == r.Info->Unit) out.push_back(r);
  return out;
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations() const {
  std::lock_guard lock(mutex_);
  ReadAllTables();
  return order_;
}

std::uint64_t TRemotableTypeRegistry::CallCount() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::uint64_t TRemotableTypeRegistry::CallCount(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = unitCalls_.find(unit);
  return it == unitCalls_.end() ? 0 : it->second;
}

void TRemotableTypeRegistry::SetCallObserver(std::function<void(const TRegistration&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

TRemotableTypeRegistry& RemClassRegistry() {
  detail::RunDeferredRegistrations();
  static TRemotableTypeRegistry registry;
  return registry;
}

}  // namespace soap
