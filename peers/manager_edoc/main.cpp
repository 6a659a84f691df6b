// manager-edoc-stand-in: the Manager eDoc stand-in as a program of its own.
#include <pthread.h>
#include <signal.h>


#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ManagerServer.h"
#include "peers/harness/StandIn.h"

namespace {

// Goes to stderr even for --help, leaving stdout to the port line.
void usage() {
  std::cerr << "usage: manager-edoc-stand-in [--host 127.0.0.1] [--port N] [--db FILE] [--sat]\n"
               "                             [--delimiter D] [--accounts FILE] [--account CNPJ:GRUPO:USUARIO]\n"
               "                             [--control-token-file FILE] [--max-body BYTES] [--printers A;B]\n"
               "  --accounts FILE  JSON list of {cnpj, grupo, usuario, senha, delimitador, ambiente,\n"
               "                   certificate_expiry, rejeicao_mdfe, rejeicao_cte, paralisacao_cte,\n"
               "                   respostas_nfe, xml_cancelamento_incompleto}\n"
               "  --account ...    one account; its password is read from the environment variable\n"
               "                   MANAGER_EDOC_SENHA\n"
               "  --control-token-file FILE  where the token of /control/* is written at start (without\n"
               "                   it /control/* answers no one)\n"
               "  --max-body BYTES the largest request body taken (default 16777216)\n"
               "  --printers A;B   the printers the Manager drives; print jobs naming another are refused\n";
}

// Accepts the whole text or nothing: from_chars must stop exactly at its end, so "80x", " 80" and
// "" are refused, as are overflow and values outside low to high, both ends included.
long long number_option(const std::string& name, const std::string& text, long long low, long long high) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw std::runtime_error(name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not '" + text + "'");
  return value;
}

// The four fields read with at() are required and raise when absent; those read with value() fall
// back to the default given. An error in one entry raises before anything is returned, so main
// adds the file's accounts together or not at all.
std::vector<manager_edoc::Account> read_accounts(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  nlohmann::json j = nlohmann::json::parse(in);
  std::vector<manager_edoc::Account> list;
  for (const auto& item : j) {
    manager_edoc::Account a;
    a.cnpj = item.at("cnpj").get<std::string>();
    a.grupo = item.at("grupo").get<std::string>();
    a.usuario = item.at("usuario").get<std::string>();
    a.senha = item.at("senha").get<std::string>();
    a.delimitador = item.value("delimitador", std::string("|"));
    a.ambiente = item.value("ambiente", std::string("2"));
    a.certificate_expiry = item.value("certificate_expiry", std::string());
    a.rejeicao_mdfe = item.value("rejeicao_mdfe", 0);
    a.respostas_nfe = item.value("respostas_nfe", std::map<std::string, std::string>());
    a.rejeicao_cte = item.value("rejeicao_cte", 0);
    a.paralisacao_cte = item.value("paralisacao_cte", 0);
    a.xml_cancelamento_incompleto = item.value("xml_cancelamento_incompleto", false);
    list.push_back(a);
  }
  return list;
}


}  // namespace

int main(int argc, char** argv) {
  manager_edoc::Options options;
  std::string token_file;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      // Captures i by reference: taking a value also steps the loop past it, so an option must
      // call this once per value.
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--host") {
        options.host = next();
      } else if (arg == "--port") {
        options.port = static_cast<int>(number_option(arg, next(), 0, 65535));
      } else if (arg == "--db") {
        options.database = next();
      } else if (arg == "--printers") {
        std::stringstream parts(next());
        // Empty names are skipped: "A;;B" gives A and B.
        for (std::string name; std::getline(parts, name, ';');)
          if (!name.empty()) options.printers.push_back(name);
      } else if (arg == "--sat") {
        options.sat = true;
      } else if (arg == "--delimiter") {
        options.delimiter = next();
      } else if (arg == "--accounts") {
        for (auto& a : read_accounts(next())) options.accounts.push_back(a);
      } else if (arg == "--account") {
        std::stringstream parts(next());
        manager_edoc::Account a;
        // Missing parts stay empty: "123:G" gives cnpj 123, grupo G and an empty usuario.
        std::getline(parts, a.cnpj, ':');
        std::getline(parts, a.grupo, ':');
        std::getline(parts, a.usuario, ':');
        // The environment keeps the password out of the argument list, which other processes can
        // read.
        const char* senha = std::getenv("MANAGER_EDOC_SENHA");
        a.senha = senha ? senha : "";
        // Takes the delimiter read so far, so --delimiter reaches this account only when it stands
        // before --account. Accounts from a file carry their own.
        a.delimitador = options.delimiter;
        options.accounts.push_back(a);
      } else if (arg == "--control-token-file") {
        token_file = next();
      } else if (arg == "--max-body") {
        options.max_body_bytes = static_cast<size_t>(number_option(arg, next(), 1024, 1LL << 32));
      } else if (arg == "--help" || arg == "-h") {
        usage();
        return 0;
      } else {
        throw std::runtime_error("unknown option " + arg);
      }
    }
    // The stop signals are blocked before any thread starts and taken with sigwait, so a signal
    // that comes right after the port line can neither kill the program nor be missed.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so this has to come before the
    // server is built.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    manager_edoc::ManagerServer server(options);
    int port = server.start();
    // Written before the port line, so a program waiting for that line finds the token file in
    // place.
    if (!token_file.empty()) standin::write_token_file(token_file, server.control_token());
    std::printf("manager-edoc-stand-in listening on %s:%d\n", options.host.c_str(), port);
    // A piped stdout is block-buffered; without the flush the line would sit in the buffer while
    // sigwait blocks.
    std::fflush(stdout);
    int signal_number = 0;
    // Blocks until SIGINT or SIGTERM. stop() then runs as ordinary code on this thread, free of
    // the limits of a signal handler.
    sigwait(&stop_signals, &signal_number);
    server.stop();
    return 0;
  } catch (const std::exception& e) {
    // Bad options, an unreadable accounts file and exceptions from building or starting the server
    // all end here with status 2.
    std::cerr << "manager-edoc-stand-in: " << e.what() << "\n";
    usage();
    return 2;
  }
}
