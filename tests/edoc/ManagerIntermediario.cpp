#include "ManagerIntermediario.h"

ManagerIntermediario::ManagerIntermediario(int portaManager) : portaManager_(portaManager) {
  const auto repassa = [this](const httplib::Request& req, httplib::Response& res) { Repassa(req, res); };
  server_.Get(".*", repassa);
  server_.Post(".*", repassa);
  porta_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

ManagerIntermediario::~ManagerIntermediario() {
  server_.stop();
  thread_.join();
}

void ManagerIntermediario::Repassa(const httplib::Request& req, httplib::Response& res) {
  if (antes) antes(req);
  httplib::Client manager("127.0.0.1", portaManager_);
  httplib::Headers cabecalhos;
  for (const auto& [nome, valor] : req.headers)
    if (nome == "Cookie") cabecalhos.emplace(nome, valor);
  const std::string alvo = req.target.empty() ? req.path : req.target;
  const auto r = req.method == "POST"
                     ? manager.Post(alvo, cabecalhos, req.body, req.get_header_value("Content-Type"))
                     : manager.Get(alvo, cabecalhos);
  if (!r) {
    res.status = 502;
    return;
  }
  res.status = r->status;
  res.set_content(r->body, r->get_header_value("Content-Type"));
  if (depois) depois(req, res);
}
