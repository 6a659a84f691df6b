// 200 clients at once for a few seconds on loopback: most well-formed (some posting bodies of
// megabytes), some sending malformed requests, some trickling their request byte by byte. Every
// well-formed request is answered, and the server's memory stays bounded.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "EdocTestSupport.h"
#include "RawSocket.h"

using namespace edoc_test;

namespace {

using Clock = std::chrono::steady_clock;

// Bytes the program holds allocated (what malloc keeps free for later is not counted).
size_t allocated_bytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

const std::string kMalformed[] = {
    "GARBAGE\r\n\r\n",
    "GET\r\n\r\n",
    "GET /ManagerAPIWeb/mdfe/status HTTP/1.1\r\nNo colon here\r\n\r\n",
    "POST /ManagerAPIWeb/mdfe/descarta HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
    "POST /ManagerAPIWeb/mdfe/descarta HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\nabc",
    "POST /ManagerAPIWeb/mdfe/descarta HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n",
    "GET /" + std::string(100000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
    "GET /ManagerAPIWeb/mdfe/status HTTP/1.1\r\nHost: x\r\nCookie: " + std::string(200000, ';') + "\r\n\r\n",
    std::string("\0\xff\xfe\r\n\r\n", 6),
};

TEST(EdocLoad, TwoHundredClientsWithMalformedAndSlowOnesAreAllAnswered) {
  Peer peer;
  const int port = peer.server->port();
  const std::string cookie = cookie_of(account());
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  const size_t before = allocated_bytes();
  std::atomic<long> sent{0}, answered{0}, slow_sent{0}, slow_answered{0}, malformed{0};
  std::vector<std::thread> clients;
  for (int n = 0; n < 200; ++n) {
    clients.emplace_back([&, n] {
      if (n % 8 == 1) {  // malformed: the connection is answered or closed, never kept
        for (size_t k = static_cast<size_t>(n); Clock::now() < deadline; ++k) {
          RawSocket s(port);
          s.send(kMalformed[k % std::size(kMalformed)]);
          s.receive(2000);
          ++malformed;
        }
      } else if (n % 8 == 2) {  // slow: a well-formed request sent a byte at a time
        while (Clock::now() < deadline) {
          RawSocket s(port);
          const std::string request =
              "GET /ManagerAPIWeb/mdfe/status HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\nConnection: close\r\n\r\n";
          ++slow_sent;
          bool ok = true;
          for (char c : request) {
            ok = ok && s.send(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
          }
          const std::string answer = s.receive(60000);
          if (ok && answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("MODOATUAL=") != std::string::npos) ++slow_answered;
        }
      } else {  // well-formed, on kept-alive connections; some post large bodies
        httplib::Client http("127.0.0.1", port);
        http.set_read_timeout(60, 0);
        http.set_write_timeout(60, 0);
        http.set_connection_timeout(60, 0);
        const httplib::Headers headers{{"Cookie", cookie}};
        const std::string big = "chaveNota=" + std::string(2u << 20, '7');
        while (Clock::now() < deadline) {
          ++sent;
          if (n % 16 == 3) {
            auto r = http.Post("/ManagerAPIWeb/mdfe/descarta", headers, big, "text/html");
            if (r && r->status == 200 && r->body.find("Exception") != std::string::npos) ++answered;
          } else {
            auto r = http.Get("/ManagerAPIWeb/mdfe/status", headers);
            if (r && r->status == 200 && r->body.find("MODOATUAL=") != std::string::npos) ++answered;
          }
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_GT(sent.load(), 0);
  EXPECT_EQ(answered.load(), sent.load());
  EXPECT_EQ(slow_answered.load(), slow_sent.load());
  EXPECT_GT(malformed.load(), 0);
  // the log keeps prefixes of the bodies within its total: the large posts leave no trace in memory
  EXPECT_LT(allocated_bytes(), before + Options{}.log_total_bytes + (32u << 20)) << "before: " << before;
  EXPECT_LE(peer.server->requests().size(), 10000u);
}

}  // namespace
