/*
 * Carries one call on a registered port over SOAP 1.1. Invoke looks the port up, has BuildRequest
 * write the In and InOut parameters into an envelope, posts it, and has ReadReply fill the InOut,
 * Out and Result slots from the answer. Both halves take names, namespaces and options from the
 * registry entries through ParamSpec, so request and reply follow the same rules. A fault in the
 * body raises before a slot is filled.
 */
#include "HTTPRIO.h"

#include <pugixml.hpp>
#include <sstream>

#include "SOAPReader.h"
#include "net/CurlTransfer.h"
#include "SOAPWriter.h"
#include "XMLNames.h"

namespace soap {

namespace {

// A port counts as RPC unless it has ioDocument; this decides the default return name, the
// namespaces of the elements and the encodingStyle attribute.
bool RPCStyle(const TInterfaceEntry& port) { return !port.HasOption(ioDocument); }

const TParamEntry* ParamEntry(const TMethodEntry* m, const std::string& name) {
  return m ? m->FindParam(name) : nullptr;
}

// A registered ReturnName wins. Otherwise the result of GetUser is looked for as "return" in RPC
// style and as "GetUserResult" in document style.
std::string ReturnName(const TInterfaceEntry& port, const TMethodEntry* m,
                       const std::string& operation) {
  if (m && m->ReturnAttributes.Has("ReturnName")) return m->ReturnAttributes.Value("ReturnName");
  return RPCStyle(port) ? "return" : operation + "Result";
}

// How a parameter travels: its wire name, namespace, options and item name.
TElementSpec ParamSpec(const TInterfaceEntry& port, const TParamEntry* entry,
                       const std::string& name, unsigned extraOptions) {
  TElementSpec spec;
  // A parameter without a registration travels under its own name, with no options but the extra
  // ones.
  spec.Name = entry ? entry->WireName() : name;
  spec.Options = (entry ? entry->Options : 0) | extraOptions;
  // Only document style qualifies the elements with the port's namespace, and xoUnqualified
  // exempts a single one.
  if (!RPCStyle(port) && !(spec.Options & xoUnqualified)) spec.Namespace = port.Namespace;
  if (entry) spec.ItemName = entry->Attributes.Value("ArrayItemName");
  return spec;
}

// Raises the fault of a reply body, if it holds one.
void RaiseFault(pugi::xml_node body) {
  pugi::xml_node first = body.first_child();
  while (first && first.type() != pugi::node_element) first = first.next_sibling();
  // Anything but a Fault as the first element is an ordinary reply, and the caller goes on.
  if (!first || LocalName(first) != "Fault" || NamespaceOf(first) != SoapEnvelopeNS) return;
  auto text = [&first](const char* name) {
    pugi::xml_node n = FindChild(first, name);
    return n ? TextOf(n) : std::string();
  };
  std::string detail;
  if (pugi::xml_node d = FindChild(first, "detail")) {
    std::ostringstream out;
    // The children of detail are passed on as raw XML, one after another, since their structure
    // depends on the service.
    for (pugi::xml_node c = d.first_child(); c; c = c.next_sibling()) c.print(out, "", pugi::format_raw);
    detail = out.str();
  }
  std::string message = text("faultstring");
  if (message.empty()) message = "The service answered a fault without a message";
  throw ERemotableException(message, text("faultcode"), text("faultactor"), detail);
}

// An envelope of another SOAP version is refused too, because its namespace differs.
pugi::xml_node ReplyBody(const pugi::xml_document& doc) {
  pugi::xml_node env = doc.document_element();
  if (!env || LocalName(env) != "Envelope" || NamespaceOf(env) != SoapEnvelopeNS)
    throw ESOAPMessageError("the reply is not a SOAP 1.1 envelope");
  pugi::xml_node body = FindChild(env, "Body");
  if (!body || NamespaceOf(body) != SoapEnvelopeNS)
    throw ESOAPMessageError("the reply envelope has no body");
  return body;
}

}  // namespace

std::string THTTPRIO::BuildRequest(const TInterfaceEntry& port, const std::string& method,
                                   const std::vector<TParam>& params) {
  // m is null for a method without a registration; the method and parameter names are then written
  // as given.
  const TMethodEntry* m = port.FindMethod(method);
  const bool rpc = RPCStyle(port);
  const bool latin1 = IsLatin1Name(port.WSDLEncoding);
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // The encoding declared here, the one SaveXML is told to write and the charset Invoke gives to
  // PostSOAP rest on the same test of WSDLEncoding and must stay in step.
  decl.append_attribute("encoding") = latin1 ? "ISO-8859-1" : "utf-8";
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = SoapEnvelopeNS;
  env.append_attribute("xmlns:xsd") = XMLSchemaNS;
  env.append_attribute("xmlns:xsi") = XMLSchemaInstanceNS;
  pugi::xml_node body = env.append_child("soap:Body");
  pugi::xml_node op = body.append_child((m ? m->WireName() : method).c_str());
  op.append_attribute("xmlns") = port.Namespace.c_str();
  if (rpc) op.append_attribute("soap:encodingStyle") = SoapEncodingNS;
  TSOAPWriter writer(rpc, port.Info && (port.Info->Options & ifDateTimeMillisecondsUTC)
                              ? TXSDateTimeForm::MillisecondsUTC
                              : TXSDateTimeForm::AsHeld);
  for (const TParam& p : params) {
    if (p.Dir != TParamDir::In && p.Dir != TParamDir::InOut) continue;
    TElementSpec spec = ParamSpec(port, ParamEntry(m, p.Name), p.Name, 0);
    const void* value = p.Value;
    // An InOut slot of these kinds holds a TOwnedBase, while an In parameter already points to the
    // object itself. The writer gets the object in both cases, so the slot is unwrapped first.
    if (p.Dir == TParamDir::InOut &&
        (p.Kind == TKind::Object || p.Kind == TKind::DateTime || p.Kind == TKind::Decimal))
      value = static_cast<const TOwnedBase*>(p.Value)->Get();
    writer.WriteValue(op, spec, p.Kind, p.Type, value);
  }
  return SaveXML(doc, 0, latin1);
}

void THTTPRIO::ReadReply(const TInterfaceEntry& port, const std::string& method,
                         const std::string& reply, std::vector<TParam>& params, const std::string& charset) {
  const TMethodEntry* m = port.FindMethod(method);
  pugi::xml_document doc;
  ParseXML(doc, reply, charset);
  pugi::xml_node body = ReplyBody(doc);
  // Comes before the search for the response element, or a fault would be reported as a missing
  // response.
  RaiseFault(body);
  const std::string operation = m ? m->WireName() : method;
  pugi::xml_node response = FindChild(body, operation + "Response");
  if (!response)
    throw ESOAPMessageError("the reply holds no element %sResponse", {operation});
  TSOAPReader reader(port.Info->Unit, RPCStyle(port));
  for (TParam& p : params) {
    if (p.Dir == TParamDir::In) continue;
    std::string name = p.Dir == TParamDir::Result ? ReturnName(port, m, operation) : p.Name;
    // The options registered for the method belong to its return value, so xoOptional there lets a
    // reply without a result pass.
    unsigned extra = p.Dir == TParamDir::Result && m ? m->Options : 0;
    TElementSpec spec = ParamSpec(port, ParamEntry(m, name), name, extra);
    pugi::xml_node e = FindChild(response, spec.Name);
    if (!e) {
      // An absent optional element leaves its slot as it was.
      if (spec.Options & xoOptional) continue;
      throw ESOAPMessageError("the reply holds no element %s", {spec.Name});
    }
    reader.ReadValue(e, spec, p.Kind, p.Type, p.Value);
  }
}

void THTTPRIO::Invoke(const TIntfInfo& intf, const std::string& method,
                      std::vector<TParam>& params) {
  const TInterfaceEntry* port = InvRegistry().Find(intf);
  if (!port) throw ESOAPError("the interface %s is not registered", {intf.Name});
  if (URL.empty()) throw ESOAPError("no address to call %s.%s at", {intf.Name, method});
  const TMethodEntry* m = port->FindMethod(method);
  std::string envelope = BuildRequest(*port, method, params);
  // The action is built from the wire name, the same one the body's operation element carries.
  THTTPReply reply = PostSOAP(URL, port->SOAPAction(m ? m->WireName() : method), envelope,
                              HTTPSettings, IsLatin1Name(port->WSDLEncoding) ? "ISO-8859-1" : "utf-8");
  // SOAP 1.1 sends faults with HTTP status 500, so the body is searched for one before the status
  // is reported. A body that is not XML, such as a proxy's error page, must not hide the status,
  // hence the parse error that is caught and dropped.
  if (reply.Status < 200 || reply.Status >= 300) {
    pugi::xml_document doc;
    bool parsed = true;
    try {
      ParseXML(doc, reply.Body, net::CharsetOf(reply.ContentType));
    } catch (const ESOAPMessageError&) {
      parsed = false;
    }
    if (parsed) {
      pugi::xml_node env = doc.document_element();
      if (env && LocalName(env) == "Envelope")
        if (pugi::xml_node body = FindChild(env, "Body")) RaiseFault(body);
    }
    throw ESOAPHTTPException("O serviço respondeu com o status HTTP %d à chamada %s.%s.",
                             {static_cast<int>(reply.Status), intf.Name, method});
  }
  ReadReply(*port, method, reply.Body, params, net::CharsetOf(reply.ContentType));
}

}  // namespace soap
