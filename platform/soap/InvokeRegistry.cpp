/*
 * Keeps what the bindings register about interfaces, their methods and parameters, and answers the
 * lookups for calls. Registrations come as direct Register calls or as tables of rows, which
 * RegisterTable only stores and counts; the rows are applied when a lookup or direct call concerns
 * their unit. An interface must be registered before its options, action and methods, and a method
 * before its parameters, or the registration is refused. The Register and lookup methods take
 * mutex_, and the helpers behind them rely on it being held.
 */
#include "InvokeRegistry.h"

#include "DeferredRegistration.h"
#include "Remotable.h"

namespace soap {

// Matches the internal name, not the wire name. Null means no registration, which the proxy takes
// as the defaults.
const TParamEntry* TMethodEntry::FindParam(const std::string& name) const {
  for (const TParamEntry& p : Params)
    if (p.Name == name) return &p;
  return nullptr;
}

// The pointer holds only until a method is added to this entry, which may move the vector's
// elements.
const TMethodEntry* TInterfaceEntry::FindMethod(const std::string& name) const {
  for (const TMethodEntry& m : Methods)
    if (m.Name == name) return &m;
  return nullptr;
}

std::string TInterfaceEntry::SOAPAction(const std::string& operation) const {
  static const std::string marker = "%operationName%";
  std::string action = SOAPActionTemplate;
  // The search goes on after the inserted text, so an operation that itself holds the marker
  // cannot loop for ever. "urn:x/%operationName%" with GetUser gives "urn:x/GetUser".
  for (std::size_t at = action.find(marker); at != std::string::npos;
       at = action.find(marker, at + operation.size()))
    action.replace(at, marker.size(), operation);
  return action;
}

std::size_t TInterfaceEntry::ParamCount() const {
  std::size_t n = 0;
  for (const TMethodEntry& m : Methods) n += m.Params.size();
  return n;
}

namespace {

// The entry of that name, added at the end when there is none yet.
template <class Entry>
Entry& FindOrAdd(std::vector<Entry>& entries, std::string_view name) {
  // Registering a name again reuses its entry instead of adding a second one. The returned
  // reference holds until the next addition to the vector.
  for (Entry& e : entries)
    if (e.Name == name) return e;
  entries.emplace_back();
  entries.back().Name = name;
  return entries.back();
}

}  // namespace

// Interfaces are told apart by the address of their TIntfInfo, not by name; what is the refused
// call, for the message.
TInterfaceEntry& TInvokableClassRegistry::Require(const TIntfInfo& Info, const char* what) {
  for (auto& e : entries_)
    if (e->Info == &Info) return *e;
  throw ESOAPRegistryError("%s for %s refused: the interface is not registered",
                           {what, Info.Name});
}

void TInvokableClassRegistry::RegisterInterface(const TIntfInfo& Info,
                                                const std::string& Namespace,
                                                const std::string& WSDLEncoding,
                                                const std::string& Doc,
                                                const std::string& ExtName) {
  std::lock_guard lock(mutex_);
  // Table rows of the unit go in first, so this call builds on what they register and its values
  // win over theirs.
  ReadTables(Info.Unit);
  // Counted before the checks, so a refused call counts too.
  Counted(Info);
  AddInterface(Info, Namespace, WSDLEncoding, Doc, ExtName);
}

void TInvokableClassRegistry::AddInterface(const TIntfInfo& Info, std::string_view Namespace,
                                           std::string_view WSDLEncoding, std::string_view Doc,
                                           std::string_view ExtName) {
  TInterfaceEntry* entry = nullptr;
  // The same TIntfInfo registered again updates its entry; a different one with the same name and
  // unit is refused as a duplicate.
  for (auto& e : entries_) {
    if (e->Info == &Info) entry = e.get();
    else if (std::string_view(e->Info->Name) == Info.Name && std::string_view(e->Info->Unit) == Info.Unit)
      throw ESOAPRegistryError("the interface %s of %s is registered twice", {Info.Name, Info.Unit});
  }
  if (!entry) {
    // Entries are held by pointer, so the addresses Find hands out stay good when the vector
    // grows.
    entries_.push_back(std::make_unique<TInterfaceEntry>());
    entry = entries_.back().get();
    entry->Info = &Info;
  }
  // Only these four fields are overwritten; methods, options and action registered earlier remain.
  entry->Namespace = Namespace;
  entry->WSDLEncoding = WSDLEncoding;
  entry->Doc = Doc;
  entry->ExtName = ExtName;
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const TIntfInfo& Info,
                                                        const std::string& DefSOAPAction) {
  std::lock_guard lock(mutex_);
  ReadTables(Info.Unit);
  Counted(Info);
  TInterfaceEntry& e = Require(Info, "RegisterDefaultSOAPAction");
  e.SOAPActionTemplate = DefSOAPAction;
  e.HasSOAPAction = true;
}

void TInvokableClassRegistry::RegisterInvokeOptions(const TIntfInfo& Info,
                                                    TIntfInvokeOption InvokeOption) {
  std::lock_guard lock(mutex_);
  ReadTables(Info.Unit);
  Counted(Info);
  // InvokeOption is a bit number, so a value of 2 sets the mask 4; repeated calls add to the
  // options already set.
  Require(Info, "RegisterInvokeOptions").InvokeOptions |= 1u << InvokeOption;
}

void TInvokableClassRegistry::RegisterMethodInfo(const TIntfInfo& Info,
                                                 const std::string& InternalName,
                                                 const std::string& ExternalName,
                                                 const std::string& ReturnName,
                                                 unsigned XMLOptions) {
  std::lock_guard lock(mutex_);
  ReadTables(Info.Unit);
  Counted(Info);
  AddMethodInfo(Info, InternalName, ExternalName, ReturnName, XMLOptions);
}

void TInvokableClassRegistry::AddMethodInfo(const TIntfInfo& Info, std::string_view InternalName,
                                            std::string_view ExternalName,
                                            const std::string& ReturnName, unsigned XMLOptions) {
  // Parsed before the entry is touched, so a malformed text raises and leaves the method as it
  // was. ReturnName is a whole attribute text here, not a bare name.
  TAttributeText attributes(ReturnName);
  TInterfaceEntry& e = Require(Info, "RegisterMethodInfo");
  TMethodEntry& method = FindOrAdd(e.Methods, InternalName);
  method.ExternalName = ExternalName;
  method.ReturnAttributes = std::move(attributes);
  method.Options = XMLOptions;
}

void TInvokableClassRegistry::RegisterParamInfo(const TIntfInfo& Info,
                                                const std::string& MethodName,
                                                const std::string& InternalParamName,
                                                const std::string& ExternalParamName,
                                                const std::string& Namespace,
                                                unsigned XMLOptions) {
  std::lock_guard lock(mutex_);
  ReadTables(Info.Unit);
  Counted(Info);
  AddParamInfo(Info, MethodName, InternalParamName, ExternalParamName, Namespace, XMLOptions);
}

void TInvokableClassRegistry::AddParamInfo(const TIntfInfo& Info, std::string_view MethodName,
                                           std::string_view InternalParamName,
                                           std::string_view ExternalParamName,
                                           const std::string& Namespace, unsigned XMLOptions) {
  // Namespace is an attribute text as well, and is parsed first for the same reason.
  TAttributeText attributes(Namespace);
  TInterfaceEntry& e = Require(Info, "RegisterParamInfo");
  // FindOrAdd keeps method names unique within an entry, so a search from the end finds the same
  // method as one from the start.
  TMethodEntry* method = nullptr;
  // Parameters follow their method, so the search starts from the last one.
  for (auto m = e.Methods.rbegin(); m != e.Methods.rend() && !method; ++m)
    if (m->Name == MethodName) method = &*m;
  if (!method)
    throw ESOAPRegistryError("RegisterParamInfo for %s.%s refused: the method is not registered",
                             {Info.Name, std::string(MethodName)});
  TParamEntry& param = FindOrAdd(method->Params, InternalParamName);
  param.ExternalName = ExternalParamName;
  param.Attributes = std::move(attributes);
  param.Options = XMLOptions;
}

// Applies one stored row as the matching Register call would, but without counting it, since
// RegisterTable already has, and without reading tables, since it runs from within such a read.
void TInvokableClassRegistry::Apply(const TInvokeRow& r) {
  switch (r.Call) {
    case TInvokeRow::Interface: AddInterface(*r.Info, r.A, r.B, r.C, r.D); break;
    case TInvokeRow::DefaultSOAPAction: {
      TInterfaceEntry& e = Require(*r.Info, "RegisterDefaultSOAPAction");
      e.SOAPActionTemplate = r.A;
      e.HasSOAPAction = true;
      break;
    }
    case TInvokeRow::InvokeOptions:
      // Options is a bit number in this kind of row, but a ready mask in the MethodInfo and
      // ParamInfo rows.
      Require(*r.Info, "RegisterInvokeOptions").InvokeOptions |= 1u << r.Options;
      break;
    case TInvokeRow::MethodInfo: AddMethodInfo(*r.Info, r.A, r.B, r.C, r.Options); break;
    case TInvokeRow::ParamInfo: AddParamInfo(*r.Info, r.A, r.B, r.C, r.D, r.Options); break;
  }
}

void TInvokableClassRegistry::RegisterTable(const TInvokeRow* rows, std::size_t count) {
  std::lock_guard lock(mutex_);
  // No row is applied here. The callback gets a run of rows with their unit, and a run of 12 adds
  // 12 to the total and to that unit's count.
  tables_.Keep(rows, count, [this](std::string_view unit, const TInvokeRow* first, const TInvokeRow* end) {
    calls_ += static_cast<std::uint64_t>(end - first);
    // Looked up by the view first, so a string is built only for a unit not counted yet.
    auto u = unitCalls_.find(unit);
    if (u == unitCalls_.end()) u = unitCalls_.emplace(std::string(unit), 0).first;
    u->second += static_cast<std::uint64_t>(end - first);
  });
}

// Lookups are const but may have to apply waiting rows, hence the const_cast; the caller holds the
// lock.
void TInvokableClassRegistry::ReadTables(std::string_view unit) const {
  auto* self = const_cast<TInvokableClassRegistry*>(this);
  tables_.Take(unit, [self](const TInvokeRow& r) { self->Apply(r); });
}

void TInvokableClassRegistry::ReadAllTables() const {
  auto* self = const_cast<TInvokableClassRegistry*>(this);
  tables_.TakeAll([self](const TInvokeRow& r) { self->Apply(r); });
}

const TInterfaceEntry* TInvokableClassRegistry::Find(const TIntfInfo& Info) const {
  std::lock_guard lock(mutex_);
  // Info tells the unit, so only that unit's tables are asked for.
  ReadTables(Info.Unit);
  for (auto& e : entries_)
    if (e->Info == &Info) return e.get();
  return nullptr;
}

const TInterfaceEntry* TInvokableClassRegistry::FindByName(const std::string& name) const {
  std::lock_guard lock(mutex_);
  // A name does not tell its unit, so the tables of all units must be read before the search.
  ReadAllTables();
  // An external name replaces the internal one here: an interface that has one is not found under
  // its own name.
  for (auto& e : entries_)
    if (name == (e->ExtName.empty() ? e->Info->Name : e->ExtName)) return e.get();
  return nullptr;
}

const TInterfaceEntry* TInvokableClassRegistry::FindByNamespace(const std::string& ns) const {
  std::lock_guard lock(mutex_);
  ReadAllTables();
  // Interfaces may share a namespace; the one entered first is returned.
  for (auto& e : entries_)
    if (e->Namespace == ns) return e.get();
  return nullptr;
}

std::vector<std::string> TInvokableClassRegistry::InterfaceNames() const {
  std::lock_guard lock(mutex_);
  ReadAllTables();
  std::vector<std::string> names;
  // These are the internal names, even where an external one is set.
  for (auto& e : entries_) names.emplace_back(e->Info->Name);
  return names;
}

std::vector<std::string> TInvokableClassRegistry::InterfaceNames(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  ReadTables(unit);
  std::vector<std::string> names;
  for (auto& e : entries_)
    if (unit == e->Info->Unit) names.emplace_back(e->Info->Name);
  return names;
}

std::uint64_t TInvokableClassRegistry::CallCount() const {
  std::lock_guard lock(mutex_);
  // Includes table rows not applied yet, since RegisterTable counts them on arrival, so no table
  // has to be read.
  return calls_;
}

std::uint64_t TInvokableClassRegistry::CallCount(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = unitCalls_.find(unit);
  return it == unitCalls_.end() ? 0 : it->second;
}

// Counts a call; the caller holds the lock.
void TInvokableClassRegistry::Counted(const TIntfInfo& Info) {
  ++calls_;
  ++unitCalls_[Info.Unit];
}

TInvokableClassRegistry& InvRegistry() {
  // Must stay outside the initialiser of the static below: queued units call InvRegistry
  // themselves, and that nested call passes straight through here and builds the registry they
  // fill.
  detail::RunDeferredRegistrations();
  static TInvokableClassRegistry registry;
  return registry;
}

}  // namespace soap
