#pragma once
// A SOAP service stand-in on loopback for the proxy tests: it answers every POST with the reply
// it was given and keeps what it received. DroppingServer accepts a connection, reads the request
// and closes without answering.
#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on a free loopback port that hands every POST to `post`, listening on a thread
// of its own from its construction to its destruction.
class LoopbackHTTP {
public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  explicit LoopbackHTTP(Handler post);
  ~LoopbackHTTP();
  std::string URL(const std::string& path) const;

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

class LoopbackSoapServer {
public:
  LoopbackSoapServer();
  std::string URL() const;
  void Answer(int status, std::string body);

  std::string LastBody() const;
  std::string LastSOAPAction() const;
  std::string LastContentType() const;
  int Requests() const;

private:
  void Received(const httplib::Request& req, httplib::Response& res);
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string reply_, body_, action_, contentType_;
  int requests_ = 0;
  std::unique_ptr<LoopbackHTTP> http_;  // last: stops before the rest goes
};

class DroppingServer {
public:
  DroppingServer();
  ~DroppingServer();
  std::string URL() const;

private:
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A stand-in of a service that refuses what the real one refuses, as a WCF or SOAP server does:
// a request that is not text/xml (415), not well-formed XML 1.0 or carrying a document type
// declaration (400), not a SOAP 1.1 envelope (a VersionMismatch fault), a SOAPAction that names no
// operation of the service (an ActionNotSupported fault), a body whose element is not the action's
// operation in its namespace (a Client fault). Faults come with status 500. An accepted request
// gets the reply given for its operation.
class ServiceStandIn {
public:
  struct Operation {
    std::string action;     // the SOAPAction header's value, without quotes
    std::string ns, name;   // the body's request element
    std::string reply;      // the whole reply envelope
    int status = 200;
  };
  ServiceStandIn();
  std::string URL() const;
  void Offer(Operation operation);

  // What the stand-in received last, and how many requests it took in and refused.
  std::string LastBody() const;
  int Accepted() const;
  int Refused() const;

private:
  void Received(const httplib::Request& req, httplib::Response& res);
  mutable std::mutex mutex_;
  std::vector<Operation> operations_;
  std::string body_;
  int accepted_ = 0, refused_ = 0;
  std::unique_ptr<LoopbackHTTP> http_;  // last: stops before the rest goes
};

// A SOAP 1.1 fault envelope, as a WCF service answers it.
std::string FaultEnvelope(const std::string& code, const std::string& message);

// A SOAP 1.1 envelope around a body text.
std::string Envelope(const std::string& body);
