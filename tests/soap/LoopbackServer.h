#pragma once
// A SOAP service stand-in on loopback for the proxy tests: it answers every POST with the reply
// it was given and keeps what it received. DroppingServer accepts a connection, reads the request
// and closes without answering.
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

class LoopbackSoapServer {
public:
  LoopbackSoapServer();
  ~LoopbackSoapServer();
  std::string URL() const;
  void Answer(int status, std::string body);

  std::string LastBody() const;
  std::string LastSOAPAction() const;
  std::string LastContentType() const;
  int Requests() const;

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string reply_, body_, action_, contentType_;
  int requests_ = 0;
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

// A SOAP 1.1 envelope around a body text.
std::string Envelope(const std::string& body);
