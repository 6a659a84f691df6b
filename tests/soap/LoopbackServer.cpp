/*
 * Runs small HTTP servers on loopback for the proxy tests and builds the SOAP envelopes they
 * answer with. LoopbackSoapServer and ServiceStandIn each own a LoopbackHTTP, which calls their
 * Received for a POST on a server thread while the test sets replies and reads results from its
 * own; a mutex guards what they share. ServiceStandIn puts a request through a chain of checks,
 * and the first that fails decides the answer. DroppingServer works on a bare socket, since it
 * must break off without any HTTP reply.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pugixml.hpp>
#include <sstream>

// Binding comes before the thread starts, so port_ is set once and is known to URL(). The wait at
// the end means that a constructed server already takes connections.
LoopbackHTTP::LoopbackHTTP(Handler post) {
  server_.Post(".*", std::move(post));
  port_ = server_.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

// stop() makes the listening call return. Without it join() would wait forever, and without join()
// destroying the running thread would end the process.
LoopbackHTTP::~LoopbackHTTP() {
  server_.stop();
  thread_.join();
}

std::string LoopbackHTTP::URL(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// The handler captures this, and requests can come in as soon as http_ exists. As the last member
// it is built after the mutex and the fields that Received uses.
LoopbackSoapServer::LoopbackSoapServer()
    : http_(std::make_unique<LoopbackHTTP>(
          [this](const httplib::Request& req, httplib::Response& res) { Received(req, res); })) {}

void LoopbackSoapServer::Received(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mutex_);
  ++requests_;
  body_ = req.body;
  // The header is kept as it came, with any quotes around the action.
  action_ = req.get_header_value("SOAPAction");
  contentType_ = req.get_header_value("Content-Type");
  res.status = status_;
  res.set_content(reply_, "text/xml; charset=utf-8");
}

std::string LoopbackSoapServer::URL() const { return http_->URL("/soap"); }

// Holds for every later request until it is called again. Before the first call the answer is
// status 200 with an empty body.
void LoopbackSoapServer::Answer(int status, std::string body) {
  std::lock_guard lock(mutex_);
  status_ = status;
  reply_ = std::move(body);
}

std::string LoopbackSoapServer::LastBody() const {
  std::lock_guard lock(mutex_);
  return body_;
}

std::string LoopbackSoapServer::LastSOAPAction() const {
  std::lock_guard lock(mutex_);
  return action_;
}

std::string LoopbackSoapServer::LastContentType() const {
  std::lock_guard lock(mutex_);
  return contentType_;
}

int LoopbackSoapServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

DroppingServer::DroppingServer() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reports in network byte
  // order.
  addr.sin_port = 0;
  ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  ::listen(socket_, 4);
  // Serves a single connection: it accepts, reads once and closes. Whatever the size of the
  // request, the client sees the connection end with no reply.
  thread_ = std::thread([this] {
    int client = ::accept(socket_, nullptr, nullptr);
    // accept fails when the destructor shuts the socket down before any client has come, and the
    // thread then ends.
    if (client < 0) return;
    char buf[4096];
    (void)::recv(client, buf, sizeof buf, 0);
    ::close(client);
  });
}

// Shutting the listening socket down wakes a thread still blocked in accept; otherwise join()
// would hang in a test that never connected.
DroppingServer::~DroppingServer() {
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
  thread_.join();
}

std::string DroppingServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/soap";
}

// The body is inserted as it stands, so it must be well-formed XML with its text already escaped.
// It may use the prefixes s, xsi and xsd declared here.
std::string Envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><s:Body>" +
         body + "</s:Body></s:Envelope>";
}

namespace {

// XML 1.0 character data: what a strict parser accepts once the references are resolved.
bool StrictText(const char* text) {
  std::string_view s = text;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // A reference such as &#1; reaches this point as the raw control character. XML 1.0 allows
      // only tab, line feed and carriage return below 0x20.
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 means 2 bytes, 0xE2 means 3. A
    // continuation byte such as 0xA7 in lead position gives 0 and is refused.
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (!length || i + length > s.size()) return false;
    // Every further byte must have the form 10xxxxxx. In "ç", which is C3 A7, the second byte
    // masked with 0xC0 gives 0x80 and passes.
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Checks attribute values, text and CDATA of the whole tree depth first, and stops at the first
// thing that XML 1.0 or SOAP would not allow.
bool StrictTree(const pugi::xml_node& node) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (!StrictText(a.value())) return false;
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    // This node exists only because the document is parsed with parse_doctype; with the default
    // options the declaration would be dropped unnoticed.
    if (n.type() == pugi::node_doctype) return false;
    if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !StrictText(n.value()))
      return false;
    if (!StrictTree(n)) return false;
  }
  return true;
}

// Climbs from the element to its ancestors until one declares the prefix, so the nearest
// declaration wins. An empty answer means no namespace or an undeclared prefix.
std::string Resolve(pugi::xml_node node, const std::string& prefix) {
  const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  for (; node && node.type() == pugi::node_element; node = node.parent())
    if (pugi::xml_attribute a = node.attribute(attr.c_str())) return a.value();
  return {};
}

// Answers the pair of namespace and local name: "s:Body" looks up the prefix s and keeps "Body",
// while a name without a colon uses the default namespace.
std::pair<std::string, std::string> QName(const pugi::xml_node& e) {
  std::string name = e.name();
  std::size_t colon = name.find(':');
  std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
  return {Resolve(e, prefix), colon == std::string::npos ? name : name.substr(colon + 1)};
}

const char* EnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";

}  // namespace

// The fragment uses the prefix s without declaring it, which works because Envelope declares it
// around the text. The prefix a is declared on faultcode itself, so codes like
// a:ActionNotSupported resolve.
std::string FaultEnvelope(const std::string& code, const std::string& message) {
  pugi::xml_document doc;
  pugi::xml_node fault = doc.append_child("s:Fault");
  pugi::xml_node c = fault.append_child("faultcode");
  c.append_attribute("xmlns:a") = "http://schemas.microsoft.com/ws/2005/05/addressing/none";
  c.text().set(code.c_str());
  pugi::xml_node m = fault.append_child("faultstring");
  m.append_attribute("xml:lang") = "pt-BR";
  m.text().set(message.c_str());
  std::ostringstream out;
  // Envelope writes the XML declaration, and a second one inside the body would make the reply
  // malformed.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return Envelope(out.str());
}

ServiceStandIn::ServiceStandIn()
    : http_(std::make_unique<LoopbackHTTP>(
          [this](const httplib::Request& req, httplib::Response& res) { Received(req, res); })) {}

void ServiceStandIn::Received(const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(mutex_);
  // Stored before any check, so LastBody also shows a refused request.
  body_ = req.body;
  auto refuse = [this, &res](int status, const std::string& body) {
    ++refused_;
    res.status = status;
    res.set_content(body, body.empty() ? "text/html" : "text/xml; charset=utf-8");
  };
  // rfind from position 0 is a prefix test, so "text/xml; charset=utf-8" passes.
  if (req.get_header_value("Content-Type").rfind("text/xml", 0) != 0)
    return refuse(415, "");
  pugi::xml_document doc;
  if (!doc.load_buffer(req.body.data(), req.body.size(),
                       pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8) ||
      !StrictTree(doc))
    return refuse(400, "");
  pugi::xml_node env = doc.document_element();
  // Stays null both when the root is not a SOAP 1.1 Envelope and when it has no Body in that
  // namespace, so one fault covers both.
  pugi::xml_node body;
  if (QName(env) == std::pair<std::string, std::string>{EnvelopeNS, "Envelope"})
    for (pugi::xml_node n = env.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && QName(n).second == "Body" && QName(n).first == EnvelopeNS)
        body = n;
  if (!body) return refuse(500, FaultEnvelope("s:VersionMismatch", "Not a SOAP 1.1 envelope."));
  std::string action = req.get_header_value("SOAPAction");
  // An action arrives quoted or bare, and one pair of quotes is taken off. A lone quote mark is
  // both front and back, so the size test leaves it alone.
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
    action = action.substr(1, action.size() - 2);
  // Points into operations_, which Offer could reallocate; the lock held until the end of the
  // method keeps it valid.
  const Operation* op = nullptr;
  for (const Operation& o : operations_)
    if (o.action == action) op = &o;
  if (!op)
    return refuse(500, FaultEnvelope("a:ActionNotSupported",
                                     "The message with Action '" + action +
                                         "' cannot be processed at the receiver, due to a "
                                         "ContractFilter mismatch at the EndpointDispatcher."));
  pugi::xml_node request = body.first_child();
  while (request && request.type() != pugi::node_element) request = request.next_sibling();
  if (!request || QName(request) != std::pair<std::string, std::string>{op->ns, op->name})
    return refuse(500, FaultEnvelope("s:Client", "Error in deserializing body of request message "
                                                 "for operation '" + op->name + "'."));
  ++accepted_;
  res.status = op->status;
  res.set_content(op->reply, "text/xml; charset=utf-8");
}

std::string ServiceStandIn::URL() const { return http_->URL("/service.svc"); }

// An operation with a known action replaces the earlier one, so each action has one entry and a
// test can change the reply between calls.
void ServiceStandIn::Offer(Operation operation) {
  std::lock_guard lock(mutex_);
  for (Operation& o : operations_)
    if (o.action == operation.action) {
      o = std::move(operation);
      return;
    }
  operations_.push_back(std::move(operation));
}

std::string ServiceStandIn::LastBody() const {
  std::lock_guard lock(mutex_);
  return body_;
}

int ServiceStandIn::Accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

int ServiceStandIn::Refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}
