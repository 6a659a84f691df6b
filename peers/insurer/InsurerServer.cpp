/*
 * Answers SOAP requests that endorse a CT-e or cancel its endorsement, and remembers the
 * endorsements in memory. Service::handle checks the envelope and the operation and passes the
 * parameters to averbar, which checks the account, has ler read the document and looks its key up
 * among the endorsements. The outcome is an XML of its own, carried as text inside the SOAP
 * response. A faulty message gets a SOAP fault with status 500, while a refused document gets an
 * ERRO block with status 200. The endorsements and the protocol sequence are shared by the
 * requests, under one mutex.
 */
#include "InsurerServer.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <sstream>

namespace insurer {

namespace {

const char* const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kNs = "urn:ATMWebSvr";

// Elements are matched without their prefix, which each client chooses: "SOAP-ENV:Body" and
// "soap:Body" both give "Body".
std::string local_name(const pugi::xml_node& n) {
  const char* colon = std::strchr(n.name(), ':');
  return colon ? colon + 1 : n.name();
}

// Looks at direct children only. When none matches it returns a null node, whose text pugixml
// reads as empty, so callers can chain calls without a test.
pugi::xml_node child(const pugi::xml_node& parent, const std::string& name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  return {};
}

// The first element below `root` of that local name, at any depth.
pugi::xml_node find(const pugi::xml_node& root, const std::string& name) {
  // Goes depth first: an element's whole subtree is searched before its next sibling, so the match
  // is the first in document order.
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (local_name(c) == name) return c;
    if (pugi::xml_node f = find(c, name)) return f;
  }
  return {};
}

std::string latin1(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_latin1);
  return out.str();
}

// A SOAP envelope in ISO-8859-1 holding `fill`'s body.
template <class F>
std::string envelope(F fill) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // pugixml writes a declaration already in the document as it stands, so this encoding has to
  // agree with the one latin1 saves in.
  decl.append_attribute("encoding") = "ISO-8859-1";
  pugi::xml_node env = doc.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
  env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  fill(env.append_child("SOAP-ENV:Body"));
  return latin1(doc);
}

standin::Reply fault(int status, const std::string& code, const std::string& text) {
  return {status, envelope([&](pugi::xml_node body) {
            pugi::xml_node f = body.append_child("SOAP-ENV:Fault");
            f.append_child("faultcode").text().set(code.c_str());
            f.append_child("faultstring").text().set(text.c_str());
          }),
          "text/xml; charset=ISO-8859-1"};
}

// An endorsement as kept under its document's key. A cancelled one stays in the map, which tells a
// second cancellation from one for a document never endorsed.
struct Averbacao {
  std::string protocolo, data, hora;
  bool cancelada = false;
  std::string numero, serie, cnpj;  // of the CT-e endorsed, which its cancellation event does not carry
};

// What ler reads from the text sent. For a cancellation it sets only chave and cancelamento, and
// averbar fills in the rest from the endorsement kept; when the login fails it is still empty, and
// so are its fields in the answer.
struct Documento {
  std::string chave, numero, serie, cnpj;
  double valor = 0;
  bool cancelamento = false;
};

class Service {
 public:
  explicit Service(Options o) : options_(std::move(o)) {}

  standin::Reply handle(const httplib::Request& req) {
    pugi::xml_document doc;
    // The name counts only within the first 100 bytes, where the XML declaration stands: in the
    // usual one it begins at byte 30. Otherwise the body is read as UTF-8.
    const bool latin = req.body.find("ISO-8859-1") != std::string::npos && req.body.find("ISO-8859-1") < 100;
    if (!doc.load_buffer(req.body.data(), req.body.size(), pugi::parse_default,
                         latin ? pugi::encoding_latin1 : pugi::encoding_utf8))
      return fault(500, "SOAP-ENV:Client", "Bad Request: the message is not XML");
    pugi::xml_node env = doc.document_element();
    pugi::xml_node body = env ? child(env, "Body") : pugi::xml_node();
    pugi::xml_node op;
    // Takes the first element in the body, passing over comments and text. A missing envelope or
    // body leaves op null, which the next test answers.
    for (pugi::xml_node c = body.first_child(); c && !op; c = c.next_sibling())
      if (c.type() == pugi::node_element) op = c;
    if (!op || local_name(env) != "Envelope") return fault(500, "SOAP-ENV:Client", "Bad Request: no SOAP envelope");
    std::string action = req.get_header_value("SOAPAction");
    // SOAP 1.1 clients send this header in quotes: "urn:ATMWebSvr#averbaCTe20" has to lose them
    // before it is compared with the namespace, "#" and the operation's name.
    if (action.size() >= 2 && action.front() == '"') action = action.substr(1, action.size() - 2);
    const std::string operacao = local_name(op);
    if (action != std::string(kNs) + "#" + operacao)
      return fault(500, "SOAP-ENV:Client", "Operation '" + action + "' is not defined in the WSDL for this service");
    if (operacao != "averbaCTe20")
      return fault(500, "SOAP-ENV:Server", "The operation " + operacao + " is not available at this stand-in");
    auto param = [&](const char* nome) { return std::string(child(op, nome).text().get()); };
    // Held over the whole of averbar, so that looking a key up and storing it are one step: two
    // requests at once for the same document cannot both be endorsed.
    std::lock_guard lock(mutex_);
    return resposta(averbar(param("usuario"), param("senha"), param("codatm"), param("xmlCTe")));
  }

 private:
  standin::Reply resposta(const std::string& xml) {
    return {200, envelope([&](pugi::xml_node body) {
              pugi::xml_node r = body.append_child("ns1:averbaCTe20Response");
              r.append_attribute("xmlns:ns1") = kNs;
              pugi::xml_node ret = r.append_child("return");
              ret.append_attribute("xsi:type") = "xsd:string";
              // Set as text, so its markup is escaped ("<" becomes "&lt;") and the client receives
              // one string to parse again.
              ret.text().set(xml.c_str());
            }),
            "text/xml; charset=ISO-8859-1"};
  }

  // The insurer's own XML: the root holding AVERBADO, TESTE or ERRO.
  static std::string xml(const char* bloco, const Documento& d, const std::string& codatm, const Averbacao* protocolo,
                         const char* codigo = nullptr, const std::string& descricao = {},
                         const std::string& valor = {}, const std::string& limite = {}) {
    pugi::xml_document doc;
    pugi::xml_node b = doc.append_child("Averbacao").append_child(bloco);
    b.append_child("NUMDOC").text().set(d.numero.c_str());
    b.append_child("SERIEDOC").text().set(d.serie.c_str());
    b.append_child("FILIALDOC").text().set(codatm.c_str());
    b.append_child("CNPJEMISSOR").text().set(d.cnpj.c_str());
    // PROTOCOLO goes straight under the block on success, but inside ERRODETALHE when an error
    // points to an endorsement already made.
    pugi::xml_node alvo = b;
    if (codigo) {
      alvo = b.append_child("ERRODETALHE");
      alvo.append_child("CODIGO").text().set(codigo);
      alvo.append_child("VALORENVIADO").text().set(valor.c_str());
      alvo.append_child("VALORESPERADO").text().set("");
      alvo.append_child("LIMITE").text().set(limite.c_str());
      alvo.append_child("DESCCOMPLETA").text().set(descricao.c_str());
    }
    if (protocolo) {
      pugi::xml_node p = alvo.append_child("PROTOCOLO");
      p.append_child("DATA").text().set(protocolo->data.c_str());
      p.append_child("HORA").text().set(protocolo->hora.c_str());
      p.append_child("PROTOCOLONUMERO").text().set(protocolo->protocolo.c_str());
    }
    std::ostringstream out;
    // Saved without a declaration and in pugixml's default UTF-8, since it becomes a text node in
    // the envelope, which alone is converted to ISO-8859-1.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

  // Accepts two roots: procEventoCTe, with the cancellation event only, and cteProc, an authorized
  // CT-e. False may leave d partly filled, and averbar still puts what was read in its error.
  static bool ler(const std::string& texto, Documento& d) {
    pugi::xml_document doc;
    if (texto.empty() || !doc.load_string(texto.c_str())) return false;
    pugi::xml_node root = doc.document_element();
    if (local_name(root) == "procEventoCTe") {
      if (std::string(find(root, "tpEvento").text().get()) != "110111") return false;
      d.chave = find(root, "chCTe").text().get();
      d.cancelamento = true;
      return d.chave.size() == 44;
    }
    pugi::xml_node inf = find(root, "infCte");
    if (local_name(root) != "cteProc" || !inf) return false;
    const std::string id = inf.attribute("Id").value();
    // The Id is the key behind the letters "CTe": 47 characters leave the 44 that the last line
    // asks for.
    d.chave = id.rfind("CTe", 0) == 0 ? id.substr(3) : id;
    d.numero = find(inf, "nCT").text().get();
    d.serie = find(inf, "serie").text().get();
    d.cnpj = find(inf, "CNPJ").text().get();
    d.valor = find(inf, "vTotal").text().as_double();
    return d.chave.size() == 44;
  }

  Averbacao novo() {
    Averbacao a;
    // The first number is 6601200001, written "06601200001". Cancellations draw from the same
    // sequence, which starts again with each Service; the caller holds the mutex.
    a.protocolo = "0" + std::to_string(6601200000LL + ++sequencia_);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%d/%m/%Y", &tm);
    a.data = b;
    std::strftime(b, sizeof b, "%H:%M:%S", &tm);
    a.hora = b;
    return a;
  }

  // The first check that fails decides the answer: login, ATM code, document, earlier endorsement,
  // then limit.
  std::string averbar(const std::string& usuario, const std::string& senha, const std::string& codatm,
                      const std::string& texto) {
    Documento d;
    const Conta* conta = nullptr;
    // An empty password matches no account, even one configured without a password. The pointer
    // stays valid because options_ lives as long as the Service.
    for (const Conta& c : options_.contas)
      if (c.usuario == usuario && standin::same_secret(c.senha, senha) && !senha.empty()) conta = &c;
    if (!conta) return xml("ERRO", d, codatm, nullptr, kLoginInvalido, "Usuário ou senha inválidos.");
    if (conta->codatm != codatm) return xml("ERRO", d, codatm, nullptr, kCodigoInvalido, "Código ATM inválido.");
    if (!ler(texto, d)) return xml("ERRO", d, codatm, nullptr, kNaoECTe, "O documento enviado não é um CT-e.");
    const char* ok = conta->teste ? "TESTE" : "AVERBADO";
    auto it = averbacoes_.find(d.chave);
    if (d.cancelamento) {
      if (it == averbacoes_.end())
        return xml("ERRO", d, codatm, nullptr, kNaoAverbado, "CT-e não averbado: não há averbação a cancelar.");
      d.numero = it->second.numero;
      d.serie = it->second.serie;
      d.cnpj = it->second.cnpj;
      if (it->second.cancelada)
        return xml("ERRO", d, codatm, &it->second, kJaAverbado, "O cancelamento deste CT-e já foi averbado.");
      // The entry is marked rather than erased, and the cancellation is answered with a protocol
      // of its own.
      it->second.cancelada = true;
      const Averbacao c = novo();
      return xml(ok, d, codatm, &c);
    }
    // A cancelled endorsement does not count as a duplicate: the document can be endorsed again,
    // and its new entry replaces the old one below.
    if (it != averbacoes_.end() && !it->second.cancelada)
      return xml("ERRO", d, codatm, &it->second, kJaAverbado, "Documento já averbado.");
    char valor[64], limite[64];
    std::snprintf(valor, sizeof valor, "%.2f", d.valor);
    std::snprintf(limite, sizeof limite, "%.2f", options_.limite);
    // A value equal to the limit passes: with a limit of 1000, 1000.00 is endorsed and 1000.01
    // refused.
    if (d.valor > options_.limite)
      return xml("ERRO", d, codatm, nullptr, kAcimaDoLimite, "Valor da mercadoria acima do limite da apólice.", valor,
                 limite);
    Averbacao a = novo();
    a.numero = d.numero, a.serie = d.serie, a.cnpj = d.cnpj;
    averbacoes_[d.chave] = a;
    return xml(ok, d, codatm, &averbacoes_[d.chave]);
  }

  Options options_;
  std::mutex mutex_;
  // Keyed by the 44-character chave; read and changed only with mutex_ held.
  std::map<std::string, Averbacao> averbacoes_;
  long long sequencia_ = 0;
};

}  // namespace

std::unique_ptr<standin::Server> make_server(Options options) {
  // Only the general name is replaced; a name the caller chose stays.
  if (options.server.name == "stand-in") options.server.name = "insurer-stand-in";
  // The passwords are masked in the record and the log.
  for (const Conta& c : options.contas) options.server.accounts.push_back({c.usuario, c.senha, ""});
  // The handler's copy of this pointer keeps the Service, and so its endorsements, alive after
  // this function returns.
  auto service = std::make_shared<Service>(options);
  auto server = std::make_unique<standin::Server>(options.server);
  server->on("POST", standin::regex_quoted(options.path), "soap",
             [service](const standin::Call& c) { return service->handle(c.request); });
  return server;
}

}  // namespace insurer
