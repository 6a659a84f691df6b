/*
 * Passes HTTP requests on to the Manager's port and hands the answers back, with `antes` and
 * `depois` called around the exchange. httplib runs the handlers on its own threads, so both
 * callbacks belong in place before the first request, and what they share with the test needs
 * guarding. A separate helper opens its own database session to write as another station.
 */
#include "ManagerIntermediario.h"

#include "oracle/Database.h"

std::string EscritaDeOutraEstacao(const std::string& banco, const std::string& sql, int esperaMs) {
  oracle::OpenOptions o;
  o.busyTimeoutMs = esperaMs;
  o.createSchema = false;
  o.settingsLinks = false;
  try {
    auto outra = oracle::OpenSession(banco, o);
    outra->Execute(sql);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

ManagerIntermediario::ManagerIntermediario(int portaManager) : portaManager_(portaManager) {
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Repassa(req, res, req.body); });
  // read as it comes: the library would refuse a long form body before the handler sees it
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
    std::string corpo;
    ler([&](const char* dados, size_t tamanho) {
      corpo.append(dados, tamanho);
      return true;
    });
    Repassa(req, res, corpo);
  });
  porta_ = server_.bind_to_any_port("127.0.0.1");
  // The port is bound before the thread starts, so Porta() is valid as soon as the constructor
  // returns.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

ManagerIntermediario::~ManagerIntermediario() {
  // stop makes the listen call return; without it the join would wait for good.
  server_.stop();
  thread_.join();
}

void ManagerIntermediario::Repassa(const httplib::Request& req, httplib::Response& res, const std::string& corpo) {
  if (antes) antes(req);
  httplib::Client manager("127.0.0.1", portaManager_);
  httplib::Headers cabecalhos;
  for (const auto& [nome, valor] : req.headers)
    if (nome == "Cookie") cabecalhos.emplace(nome, valor);
  const std::string alvo = req.target.empty() ? req.path : req.target;
  const auto r = req.method == "POST"
                     ? manager.Post(alvo, cabecalhos, corpo, req.get_header_value("Content-Type"))
                     : manager.Get(alvo, cabecalhos);
  // No answer from the Manager becomes a 502, and depois is not run.
  if (!r) {
    res.status = 502;
    return;
  }
  res.status = r->status;
  res.set_content(r->body, r->get_header_value("Content-Type"));
  if (depois) depois(req, res);
}
