#pragma once
// A misbehaving Manager eDoc on loopback: every request goes on to the stand-in, and a test can
// act while a request is held (another station's write) or change the answer it carries back
// (cut it, add lines).
#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

// A write of another station on the database file `banco` that waits little for the lock: empty
// when it went through, else its error.
std::string EscritaDeOutraEstacao(const std::string& banco, const std::string& sql, int esperaMs = 200);

class ManagerIntermediario {
 public:
  // Before the request goes on; the stand-in's answer is in `res` when `depois` runs.
  std::function<void(const httplib::Request&)> antes;
  std::function<void(const httplib::Request&, httplib::Response&)> depois;

  explicit ManagerIntermediario(int portaManager);
  ~ManagerIntermediario();
  int Porta() const { return porta_; }

 private:
  void Repassa(const httplib::Request& req, httplib::Response& res, const std::string& corpo);
  httplib::Server server_;
  std::thread thread_;
  int portaManager_ = 0;
  int porta_ = 0;
};
