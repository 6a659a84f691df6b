#pragma once
// The invokable registry: the ports (invokable interfaces) a binding registers, with their
// namespace, SOAP action template, invoke options, and the information of their operations and
// parameters. One instance per process, made on first use (InvRegistry()).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeText.h"
#include "KeptTables.h"

namespace soap {

class THTTPRIO;

// The base of every port type.
class IInvokable {
public:
  virtual ~IInvokable() = default;
};

// What a binding unit asks of the runtime for all its ports: ifDateTimeMillisecondsUTC writes
// every date-time with three digits of milliseconds and, without an offset, "Z".
enum TIntfOption : unsigned { ifDateTimeMillisecondsUTC = 1 };

// The description of a port type: the unit that declares it, its name and identity, and how a
// proxy of it is made over a THTTPRIO.
struct TIntfInfo {
  const char* Unit;
  const char* Name;
  const char* GUID;
  std::unique_ptr<IInvokable> (*CreateProxy)(THTTPRIO&);
  unsigned Options = 0;  // TIntfOption bits
};

enum TIntfInvokeOption { ioDefault = 0, ioDocument = 1, ioLiteral = 2 };

struct TParamEntry {
  std::string Name, ExternalName;
  TAttributeText Attributes;
  unsigned Options = 0;
  std::string WireName() const { return ExternalName.empty() ? Name : ExternalName; }
};

struct TMethodEntry {
  std::string Name, ExternalName;
  TAttributeText ReturnAttributes;
  unsigned Options = 0;
  std::vector<TParamEntry> Params;
  std::string WireName() const { return ExternalName.empty() ? Name : ExternalName; }
  const TParamEntry* FindParam(const std::string& name) const;
};

struct TInterfaceEntry {
  const TIntfInfo* Info = nullptr;
  std::string Namespace, WSDLEncoding, Doc, ExtName;
  std::string SOAPActionTemplate;
  bool HasSOAPAction = false;
  unsigned InvokeOptions = 0;  // bit n set for option of ordinal n
  std::vector<TMethodEntry> Methods;

  bool HasOption(TIntfInvokeOption option) const { return InvokeOptions & (1u << option); }
  const TMethodEntry* FindMethod(const std::string& name) const;
  // The registered template with the operation's name in place of "%operationName%".
  std::string SOAPAction(const std::string& operation) const;
  std::size_t ParamCount() const;
};

// One registration as a binding's generator writes it into a constant table. The texts, by call:
// Interface: namespace, WSDL encoding, documentation, external name; DefaultSOAPAction: the
// action; MethodInfo: internal name, external name, return attribute text; ParamInfo: method,
// internal name, external name, attribute text. Options: the invoke option or the XML options.
struct TInvokeRow {
  enum TCall { Interface, DefaultSOAPAction, InvokeOptions, MethodInfo, ParamInfo } Call;
  const TIntfInfo* Info;
  const char* A;
  const char* B;
  const char* C;
  const char* D;
  unsigned Options;
};

class TInvokableClassRegistry {
public:
  // The rows in order, each counted as the call it stands for. The table is kept as it is and
  // read into the registry at the first lookup that concerns its unit.
  void RegisterTable(const TInvokeRow* rows, std::size_t count);
  void RegisterInterface(const TIntfInfo& Info, const std::string& Namespace = {},
                         const std::string& WSDLEncoding = {}, const std::string& Doc = {},
                         const std::string& ExtName = {});
  void RegisterDefaultSOAPAction(const TIntfInfo& Info, const std::string& DefSOAPAction);
  void RegisterInvokeOptions(const TIntfInfo& Info, TIntfInvokeOption InvokeOption);
  // ReturnName is the return attribute text ("[ReturnName=\"...\"]"). Refused (ESOAPRegistryError)
  // before the port is registered.
  void RegisterMethodInfo(const TIntfInfo& Info, const std::string& InternalName,
                          const std::string& ExternalName, const std::string& ReturnName,
                          unsigned XMLOptions);
  // Namespace is the parameter's attribute text. Refused before the method is registered.
  void RegisterParamInfo(const TIntfInfo& Info, const std::string& MethodName,
                         const std::string& InternalParamName,
                         const std::string& ExternalParamName, const std::string& Namespace,
                         unsigned XMLOptions);

  // Lookups; the entries stay valid while the process runs (nothing is ever withdrawn).
  const TInterfaceEntry* Find(const TIntfInfo& Info) const;
  const TInterfaceEntry* FindByName(const std::string& name) const;
  const TInterfaceEntry* FindByNamespace(const std::string& ns) const;
  std::vector<std::string> InterfaceNames() const;
  std::vector<std::string> InterfaceNames(const std::string& unit) const;
  // Registration calls received so far (a repeated call counts again).
  std::uint64_t CallCount() const;
  std::uint64_t CallCount(const std::string& unit) const;

private:
  TInterfaceEntry& Require(const TIntfInfo& Info, const char* what);
  // The work of the calls, without counting them; the caller holds the lock.
  void AddInterface(const TIntfInfo& Info, std::string_view Namespace, std::string_view WSDLEncoding,
                    std::string_view Doc, std::string_view ExtName);
  void AddMethodInfo(const TIntfInfo& Info, std::string_view InternalName, std::string_view ExternalName,
                     const std::string& ReturnName, unsigned XMLOptions);
  void AddParamInfo(const TIntfInfo& Info, std::string_view MethodName, std::string_view InternalParamName,
                    std::string_view ExternalParamName, const std::string& Namespace, unsigned XMLOptions);
  void Apply(const TInvokeRow& row);
  // Reads the tables kept for a unit (or for all) into the registry; the caller holds the lock.
  // Reading them changes nothing a caller sees: their calls were counted when they came.
  void ReadTables(std::string_view unit) const;
  void ReadAllTables() const;
  mutable detail::TKeptTables<TInvokeRow> tables_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<TInterfaceEntry>> entries_;
  void Counted(const TIntfInfo& Info);
  std::uint64_t calls_ = 0;
  std::map<std::string, std::uint64_t, std::less<>> unitCalls_;
};

TInvokableClassRegistry& InvRegistry();

}  // namespace soap
