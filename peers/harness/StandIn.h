#pragma once
// The harness every outside service's stand-in is built on: an HTTP(S) server on loopback (cpp-httplib)
// with an accounts file, answers scripted per operation (status, body, delay, dropped connection),
// a recorder of the requests served that tests read, the /control/* endpoints behind a token, and
// a log in which Authorization headers, passwords, tokens and "uuid" values are masked.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace standin {

struct Account {
  std::string usuario;
  std::string senha;
  std::string token;  // a bearer token the account may present instead
};

// A scripted answer: the next `times` requests of `operation` (-1: all) get it instead of the real one.
struct Script {
  std::string operation;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  int delay_ms = 0;   // waits before answering (or before dropping)
  bool drop = false;  // closes the connection without an answer
  int times = 1;
};

struct Recorded {
  long long sequence = 0;
  std::string operation;  // the operation the request matched, empty for none
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, secrets masked
  std::string body;   // as received, secrets masked
  int status = 0;     // 0: the connection was dropped
  std::string answer;
  std::string account;  // usuario of the account that authenticated, empty for none
  std::string Header(const std::string& name) const;
};

struct Options {
  std::string name = "stand-in";  // in log lines and messages
  std::string host = "127.0.0.1";
  int port = 0;                   // 0: a free port
  std::vector<Account> accounts;
  std::string control_token;      // empty: a random one
  std::string log_file;           // empty: no log file
  std::string tls_certificate;    // PEM files: serve HTTPS when both are set
  std::string tls_private_key;
  size_t max_body_bytes = 4u << 20;
  size_t record_capacity = 10000;
};

// What a handler of an operation gives back.
struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers{};  // more answer headers (Location ...)
};

struct Call {
  const httplib::Request& request;
  const Account* account;  // the account the request authenticated as, if any
};

using Handler = std::function<Reply(const Call&)>;

class Server {
 public:
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // An operation: requests whose path matches `path_regex` exactly. Requests of another method go to
  // `on_method` when set. Register before start().
  void on(const std::string& method, const std::string& path_regex, const std::string& operation, Handler handler);
  // What every request that no operation matches gets (default: 404).
  void otherwise(Handler handler) { otherwise_ = std::move(handler); }
  // A control request of the stand-in's own, "/control/<what>" behind the same token (not
  // recorded). Register before start().
  void on_control(const std::string& method, const std::string& what, Handler handler);

  int start();  // binds and serves on a thread of its own; the port
  void stop();
  int port() const { return port_; }
  std::string base_url() const;
  const std::string& control_token() const { return options_.control_token; }
  bool tls() const;

  void script(Script s);
  void clear_scripts();
  std::vector<Recorded> requests() const;
  void clear_requests();
  void add_account(Account a);

  // The account whose Basic credentials the request carries, or null.
  const Account* basic_account(const httplib::Request& req) const;
  // The account whose token the request carries as "Bearer ...", or null.
  const Account* bearer_account(const httplib::Request& req) const;
  // Every password and token of the accounts: what the log masks wherever it stands.
  std::vector<std::string> secrets() const;

 private:
  struct Route;
  struct Http;
  void serve(const httplib::Request& req, httplib::Response& res);
  void control(const httplib::Request& req, httplib::Response& res);
  std::optional<Script> take_script(const std::string& operation);
  void record(const httplib::Request& req, const std::string& operation, int status, const std::string& answer,
              const Account* account);

  Options options_;
  std::vector<Route> routes_;
  Handler otherwise_;
  std::vector<std::tuple<std::string, std::string, Handler>> controls_;
  mutable std::mutex mutex_;
  std::vector<Script> scripts_;
  std::vector<Recorded> recorded_;
  long long sequence_ = 0;
  std::unique_ptr<Http> http_;
  int port_ = 0;
};

// Reads an accounts file: a JSON list of {"usuario", "senha", "token"}.
std::vector<Account> read_accounts(const std::string& path);
// Writes the control token to a file only its owner can read, made anew.
void write_token_file(const std::string& path, const std::string& token);
// A random token of `length` letters and digits.
std::string random_token(size_t length);
// Compares two secrets looking at every byte whatever differs.
bool same_secret(const std::string& a, const std::string& b);

// The loopback address `host` stands for, as numbers; empty when it does not resolve or any address it
// resolves to is not loopback.
std::string loopback_address(const std::string& host);
bool is_loopback(const std::string& host);

// Masking of what a log keeps: an Authorization value keeps only its scheme; every given secret,
// the values of JSON members and form fields named like a password, token or uuid become "***".
std::string mask_authorization(const std::string& value);
std::string mask_text(std::string text, const std::vector<std::string>& secrets);

// Makes a self-signed certificate for 127.0.0.1 and "localhost" (PEM files), for tests of HTTPS.
void make_test_certificate(const std::string& certificate_file, const std::string& key_file);

// Runs a stand-in program: blocks the stop signals, starts, writes the token file, prints
// "<name> listening on host:port", waits for SIGINT or SIGTERM, stops.
int run_until_signalled(Server& server, const std::string& token_file);

// The raw path's segments after `prefix` (empty when the path does not start with it), each
// percent-decoded on its own: an encoded "/" stays inside its segment.
std::vector<std::string> path_segments(const httplib::Request& req, const std::string& prefix);

// A path as a regular expression that matches it alone (for Server::on).
std::string regex_quoted(const std::string& path);

// A port as a program's option gives it: a number from 0 to 65535, else std::runtime_error.
int port_number(const std::string& text);
// The options every stand-in program takes: --host, --port, --accounts, --control-token-file and
// --log, their value taken by `next`; false when `arg` is none of them.
bool read_common_option(const std::string& arg, const std::function<std::string()>& next, Options& server,
                        std::string& token_file);
// The main of a stand-in program: the common options into `server`, the program's own options
// through `own` (true when it took `arg`, whose value `next` gives), then `serve` runs with the
// control-token file until signalled. "--help" calls `usage`; a bad option prints the error and
// `usage` and gives 2.
int run_program(int argc, char** argv, const std::string& name, const std::function<void()>& usage, Options& server,
                const std::function<bool(const std::string& arg, const std::function<std::string()>& next)>& own,
                const std::function<int(const std::string& token_file)>& serve);
// The main of a stand-in program whose one option of its own is "--data FILE": the common options into
// `server`, the data file read by `read_data`, then `make` serves until signalled. "--help" prints
// `usage`; a bad option prints the error and `usage` and gives 2.
int run_program_with_data(int argc, char** argv, const std::string& name, const char* usage, Options& server,
                          const std::function<void(const std::string& path)>& read_data,
                          const std::function<std::unique_ptr<Server>()>& make);

}  // namespace standin
