#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackSoapServer::LoopbackSoapServer() {
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++requests_;
    body_ = req.body;
    action_ = req.get_header_value("SOAPAction");
    contentType_ = req.get_header_value("Content-Type");
    res.status = status_;
    res.set_content(reply_, "text/xml; charset=utf-8");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

LoopbackSoapServer::~LoopbackSoapServer() {
  server_.stop();
  thread_.join();
}

std::string LoopbackSoapServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/soap";
}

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
  addr.sin_port = 0;
  ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  ::listen(socket_, 4);
  thread_ = std::thread([this] {
    int client = ::accept(socket_, nullptr, nullptr);
    if (client < 0) return;
    char buf[4096];
    (void)::recv(client, buf, sizeof buf, 0);
    ::close(client);
  });
}

DroppingServer::~DroppingServer() {
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
  thread_.join();
}

std::string DroppingServer::URL() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/soap";
}

std::string Envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><s:Body>" +
         body + "</s:Body></s:Envelope>";
}
