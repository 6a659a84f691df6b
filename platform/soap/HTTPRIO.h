#pragma once
// The SOAP proxy: turns a call on a registered port into a SOAP 1.1 envelope posted with its
// SOAPAction, and the reply into values. A fault answered by the service raises
// ERemotableException with its faultstring; a transport failure ESOAPHTTPException; a reply that
// does not fit the registrations ESOAPMessageError. Envelopes are never logged or quoted in
// messages: they carry passwords.
#include <memory>
#include <string>
#include <vector>

#include "InvokeRegistry.h"
#include "Remotable.h"
#include "Transport.h"

namespace soap {

enum class TParamDir : std::uint8_t { In, InOut, Out, Result };

// One parameter of a call. Value: for In parameters of the kinds Object, DateTime and Decimal the
// object itself (or null), else the address of the value; for InOut, Out and Result the address
// of a slot in the form a property's field has (TOwnedBase for the owned kinds).
struct TParam {
  const char* Name;
  TKind Kind;
  const TTypeInfo* Type;
  TParamDir Dir;
  void* Value;
};

class THTTPRIO {
public:
  THTTPRIO() = default;
  explicit THTTPRIO(std::string url) : URL(std::move(url)) {}

  std::string URL;
  THTTPSettings HTTPSettings;

  // The port as an interface of this proxy (the proxy must outlive it).
  template <class I>
  std::unique_ptr<I> As() {
    std::unique_ptr<IInvokable> port = I::Info().CreateProxy(*this);
    return std::unique_ptr<I>(static_cast<I*>(port.release()));
  }

  // One call: writes the In and InOut parameters, posts, reads InOut, Out and the Result.
  void Invoke(const TIntfInfo& intf, const std::string& method, std::vector<TParam>& params);

  // The envelope of a request, and reading a reply into the parameters (the two halves of Invoke).
  static std::string BuildRequest(const TInterfaceEntry& port, const std::string& method,
                                  const std::vector<TParam>& params);
  static void ReadReply(const TInterfaceEntry& port, const std::string& method,
                        const std::string& reply, std::vector<TParam>& params,
                        const std::string& charset = {});
};

}  // namespace soap
