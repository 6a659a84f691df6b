#pragma once
// A stand-in of the card checkout service: the token request (Basic, answering a bearer with its
// expiry), and with the bearer the payment links, the payments made through a link, the checkout
// orders, their capture and their cancellation, with the refusals of the real service.
#include <memory>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace checkout {

// A checkout order: what the customer's card authorised, in whole cents.
struct Order {
  std::string orderNumber;
  long long authorized = 0;
  std::string status = "Authorized";  // the payment's status word
  std::string brand = "Visa";
  std::string authorizationCode = "123456";
  std::string createdDate;   // ISO 8601; empty: the moment the stand-in starts
  std::string finishedDate;  // likewise
  long long captured = 0;    // the amount captured, 0 before any capture
  long long voided = 0;
};

// A payment link and the orders paid through it.
struct Link {
  std::string id;
  std::string name;
  long long price = 0;
  std::vector<std::string> orders;
};

struct Options {
  standin::Options server;
  std::string base_path = "/api/public/";  // "v2/token", "v1/products...", "v2/orders..." live under it
  int token_seconds = 1200;                 // the validity of each bearer it issues
  std::vector<Order> orders;
  std::vector<Link> links;
};

// What the stand-in holds now (tests read captures and links from it).
struct State;
struct View {
  std::vector<Order> orders;
  std::vector<Link> links;
  int tokens_issued = 0;
};

class Service {
 public:
  explicit Service(Options options);
  ~Service();
  standin::Server& server() { return *server_; }
  View view() const;
  // Makes every bearer issued so far expired.
  void expire_tokens();

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<standin::Server> server_;
};

// Reads {orders: [...], links: [...]} from a data file into `options`.
void read_data(const std::string& path, Options& options);

}  // namespace checkout
