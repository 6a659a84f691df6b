#include "TypeRegistry.h"

#include "AttributeText.h"

namespace soap {

TTypeEntry* TRemotableTypeRegistry::FindLocked(const TTypeInfo& info) const {
  for (auto& e : types_)
    if (e->Info == &info) return e.get();
  return nullptr;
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
  Counted({call, &info, info.Name});
  TTypeEntry* entry = FindLocked(info);
  if (!entry) {
    types_.push_back(std::make_unique<TTypeEntry>());
    entry = types_.back().get();
    entry->Info = &info;
    order_.push_back({call, &info, info.Name});
  }
  entry->URI = uri;
  entry->Name = name.empty() ? info.Name : name;
  entry->ExtName = extName;
  entry->IsScalar = isScalar;
  entry->MultiRefOpt = multiRef;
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
  TAttributeText attributes(ExternalName);
  std::lock_guard lock(mutex_);
  Counted({TRegistration::ExternalPropName, &Info, InternalName});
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
  return FindLocked(info);
}

const TTypeInfo* TRemotableTypeRegistry::FindClass(const std::string& unit,
                                                   const std::string& uri,
                                                   const std::string& xmlName) const {
  std::lock_guard lock(mutex_);
  const TTypeInfo* found = nullptr;
  for (auto& e : types_) {
    if (e->Info->Kind != TTypeKind::Class || unit != e->Info->Unit || e->URI != uri ||
        e->XMLName() != xmlName)
      continue;
    if (!e->Info->Parent) return e->Info;
    if (!found) found = e->Info;
  }
  return found;
}

const TTypeInfo* TRemotableTypeRegistry::FindType(const std::string& unit,
                                                  const std::string& uri,
                                                  const std::string& xmlName) const {
  if (const TTypeInfo* cls = FindClass(unit, uri, xmlName)) return cls;
  std::lock_guard lock(mutex_);
  for (auto& e : types_)
    if (e->Info->Kind != TTypeKind::Class && unit == e->Info->Unit && e->URI == uri &&
        e->XMLName() == xmlName)
      return e->Info;
  return nullptr;
}

std::string TRemotableTypeRegistry::ItemName(const TTypeInfo& classInfo,
                                             const std::string& property) const {
  std::lock_guard lock(mutex_);
  for (const TTypeInfo* c = &classInfo; c; c = c->Parent)
    for (const TExternalPropEntry& e : props_)
      if (e.Class == c && e.Property == property) return e.ItemName;
  return {};
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  std::vector<TRegistration> out;
  for (const TRegistration& r : order_)
    if (unit == r.Info->Unit) out.push_back(r);
  return out;
}

std::vector<TRegistration> TRemotableTypeRegistry::Registrations() const {
  std::lock_guard lock(mutex_);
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
  static TRemotableTypeRegistry registry;
  return registry;
}

}  // namespace soap
