/*
 * Gives the tests a running server, a client that talks to it over HTTP and ready-made documents
 * to send. Peer registers an account, starts the server and builds a Client whose cookie carries
 * the same account, and PeerTest offers that set to fixtures. The builders start from an access
 * key: make_key forms it, the line builders put it and fields drawn from it into TX2 lines, and
 * join_lines makes the text that is posted. Answers come back as plain text, which fields_of and
 * lines_of cut up. Keys and documents share the emitter kCnpj, so a test that changes one has to
 * change the other.
 */
#pragma once
// Hand-built requests against the Manager eDoc stand-in: a client that sends the cookie line,
// GETs and form POSTs as the module does, and builders of access keys and TX2 batches.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peers/manager_edoc/AccessKey.h"
#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "peers/manager_edoc/Text.h"

namespace edoc_test {

using namespace manager_edoc;

inline const char* kCnpj = "12345678000195";

inline Account account(std::string delimiter = "|") {
  Account a;
  a.cnpj = kCnpj;
  a.grupo = "GRUPO1";
  a.usuario = "norva";
  a.senha = "s&gredo";
  a.delimitador = std::move(delimiter);
  return a;
}

// Values go in unescaped. The default password s&gredo holds the same character that separates the
// pairs, so a reader that cut at each & would lose part of it.
inline std::string cookie_of(const Account& a) {
  return "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario + "&senha=" + a.senha + ";";
}

class Client {
 public:
  Client(int port, std::string cookie) : http_("127.0.0.1", port), cookie_(std::move(cookie)) {
    // Paths arrive complete with their query, such as Filtro=chave= and a key; the library must
    // send them as they are and not encode them again.
    http_.set_url_encode(false);
  }

  // Hands back the whole result, so a test can look at the status, the headers or a transport
  // error; get() keeps just the body.
  httplib::Result raw_get(const std::string& path) { return http_.Get(path.c_str(), headers()); }
  // Posted as the module's client posts: content type "text/html" whatever the body is.
  httplib::Result raw_post(const std::string& path, const std::string& body) {
    return http_.Post(path.c_str(), headers(), body, "text/html");
  }
  std::string get(const std::string& path) { return text_of(raw_get(path)); }
  std::string post(const std::string& path, const std::string& body) { return text_of(raw_post(path, body)); }
  // name=value lines joined with '&', each value URL-encoded.
  std::string post_form(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    // Just the values are encoded, so an & inside one can't be taken for a separator: a = "x y"
    // and b = "1&2" give a=x+y&b=1%262.
    for (const auto& [n, v] : fields) body += (body.empty() ? "" : "&") + n + "=" + form_encode(v);
    return post(path, body);
  }
  // One URL-encoded text of CR LF lines as the whole body (e-mail, NFS-e export).
  std::string post_lines(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [n, v] : fields) text += n + "=" + v + "\r\n";
    // Encoding the joined text also turns its = and line ends into escapes. ChaveNota=9 is sent as
    // ChaveNota%3D9%0D%0A, leaving no bare = or & in the body.
    return post(path, form_encode(text));
  }

 private:
  httplib::Headers headers() const {
    httplib::Headers h{{"Accept", "*/*"}, {"Content-Language", "pt-br"}, {"Content-Encoding", "UFT-8"},
                       {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
    // An empty cookie leaves the header out altogether, which allows requests that name no
    // account.
    if (!cookie_.empty()) h.emplace("Cookie", cookie_);
    return h;
  }
  static std::string text_of(const httplib::Result& r) {
    if (!r) {
      // Marks the test as failed without stopping it, and the caller goes on with an empty text.
      // The HTTP status isn't looked at, so an error answer returns its body like any other.
      ADD_FAILURE() << "transport error " << httplib::to_string(r.error());
      return {};
    }
    return r->body;
  }

  httplib::Client http_;
  std::string cookie_;
};

// A started server with one account and a client that speaks for it.
struct Peer {
  explicit Peer(Options options = {}, Account acc = account()) {
    // The account has to be in the options before the server is built from them, and the port is
    // asked for only once the server has started.
    options.accounts.push_back(acc);
    server = std::make_unique<ManagerServer>(options);
    server->start();
    client = std::make_unique<Client>(server->port(), cookie_of(acc));
    delimiter = acc.delimitador;
  }
  // Declared before the client so that it is destroyed after it, members being torn down in
  // reverse order.
  std::unique_ptr<ManagerServer> server;
  std::unique_ptr<Client> client;
  std::string delimiter;
};

// A fixture with a started peer, its client and its delimiter.
struct PeerTest : ::testing::Test {
  // Must stay the first member: c and d are initialised from it, in order of declaration.
  Peer peer;
  Client& c = *peer.client;
  const std::string d = peer.delimiter;
};

inline std::string pad(long long n, size_t width) {
  std::string s = std::to_string(n);
  // The comparison keeps the unsigned subtraction from wrapping around. A number wider than the
  // field comes back whole, not cut: pad(77, 9) gives 000000077, pad(1234, 3) gives 1234.
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// A key with a correct check digit: UF 35, December 2026, the CNPJ, model, series 1.
inline std::string make_key(const std::string& model, long long numero, const std::string& cnpj = kCnpj,
                            char tp_emis = '1') {
  // The parts must add up to 43 characters before the check digit: 6 + 14 + 2 + 3 + 9 + 1 + 8. The
  // code comes from the number, so equal arguments give equal keys; 101 gives 101 * 7 + 10 = 717,
  // padded to 00000717. Above 14285712 the code needs nine digits and the key grows too long.
  std::string k = "352612" + cnpj + model + "001" + pad(numero, 9) + tp_emis + pad(numero * 7 + 10, 8);
  return k + key_check_digit(k);
}

inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  // The last line gets its CR LF as well, so joined texts can follow one another.
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::vector<std::string> mdfe_lines(const std::string& key, const std::string& lote) {
  // Number and emission type come from the key, but state, series, date and CNPJ are fixed, so a
  // key that differs in those needs its lines replaced. The order matters too, because a test
  // reaches the id_3 line by its index. The unloaded invoice is the key of number 77.
  return {"incluirenviMDFe", "idLote=" + lote, "versao=3.00", "versao_2=3.00", "id_3=MDFe" + key,
          "cUF_5=35", "tpAmb_6=2", "mod_8=58", "serie_9=1", "nMDF_10=" + std::to_string(std::stoll(key.substr(25, 9))),
          "dhEmi_14=2026-12-15T10:00:00-03:00", "tpEmis_15=" + key.substr(34, 1), "CNPJ_26=" + std::string(kCnpj),
          "xNome_28=Transportes Norva Ltda", "vCarga_73=1500.00", "salvarenviMDFe",
          "incluirinfMunCarrega", "cMunCarrega_21=3550308", "xMunCarrega_22=São Paulo", "salvarinfMunCarrega",
          "incluirinfMunDescarga", "cMunDescarga_46=3304557", "xMunDescarga_47=Rio de Janeiro",
          "incluirinfNFe", "chNFe_58=" + make_key("55", 77), "salvarinfNFe", "salvarinfMunDescarga",
          "incluircondutor", "xNome_rodo_13=José da Silva", "CPF_rodo_14=12345678909", "salvarcondutor",
          "incluirseg", "respSeg_153=1", "INCLUIRNAVER", "nAver_159=0001", "SALVARNAVER", "salvarseg"};
}

inline std::string mdfe_batch(const std::vector<std::string>& keys, const std::string& lote) {
  std::vector<std::string> lines{"Formato=tx2"};
  // Formato stands once at the top, while each key brings a complete batch frame, all with the
  // same lote.
  for (const auto& k : keys)
    for (const auto& l : mdfe_lines(k, lote)) lines.push_back(l);
  return join_lines(lines);
}

inline std::string nfe_batch(const std::vector<std::string>& keys, const std::string& lote, bool ignore_mode = false) {
  std::vector<std::string> lines{"NumLote=" + lote, "Formato=tx2"};
  for (const auto& k : keys) {
    for (const auto& l : {"INCLUIR", "versao_A02=4.00"}) lines.push_back(l);
    lines.push_back("ID_A03=NFe" + k);
    // the fields the key is made of, as the key holds them
    lines.push_back("nNF_B08=" + std::to_string(std::stoll(k.substr(25, 9))));
    // Year and month come from the key and the day is fixed: 2612 becomes 2026-12-09.
    lines.push_back("dhEmi_B09=20" + k.substr(2, 2) + "-" + k.substr(4, 2) + "-09T10:00:00-03:00");
    lines.push_back("tpEmis_B22=" + k.substr(34, 1));
    lines.push_back("cDV_B23=" + k.substr(43, 1));
    for (const auto& l : {"natOp_B04=Venda", "mod_B06=55", "serie_B07=1",
                          "tpNF_B11=1", "idDest_B11a=1", "cMunFG_B12=3550308", "tpImp_B21=1",
                          "tpAmb_B24=2", "finNFe_B25=1", "indFinal_B25a=1", "indPres_B25b=1", "procEmi_B26=0",
                          "verProc_B27=1.0", "cMun_C10=3550308", "UF_C12=SP", "IE_C17=123456789", "CRT_C21=3",
                          "indIEDest_E16a=9", "vProd_W07=99.90", "modFrete_X02=9"})
      lines.push_back(l);
    // One item with quantity 1 at 99.90 matches the vProd_W07 and vNF_W16 of 99.90, so changing
    // the price means changing those as well.
    for (const auto& l : {"CNPJ_C02=12345678000195", "xNome_C03=Norva Comércio", "xNome_E04=Cliente Final",
                          "INCLUIRITEM", "nItem_H02=1", "cProd_I02=10", "cEAN_I03=SEM GTIN", "xProd_I04=Produto",
                          "NCM_I05=12019000", "CFOP_I08=5101", "uCom_I09=UN", "qCom_I10=1.0000", "vUnCom_I10a=99.90",
                          "vProd_I11=99.90", "uTrib_I13=UN", "qTrib_I14=1.0000", "vUnTrib_I14a=99.90", "indTot_I17b=1",
                          "orig_N11=0", "SALVARITEM", "INCLUIRPARTE=YA",
                          "tPag_YA02=01", "SALVARPARTE=YA", "vNF_W16=99.90", "EmailDestinatario=cliente@exemplo.com.br",
                          "SALVAR"})
      lines.push_back(l);
  }
  // Added once after the last document, outside any INCLUIR block.
  if (ignore_mode) lines.push_back("ignorarmodo=true");
  return join_lines(lines);
}

inline std::vector<std::string> fields_of(const std::string& line, const std::string& d) {
  return text::split(line, d);
}

inline std::vector<std::string> lines_of(const std::string& answer) {
  std::vector<std::string> lines;
  for (std::string l : text::split(answer, "\n")) {
    // The CR goes first, so that a line holding nothing else counts as empty and is dropped:
    // "a\r\n\r\nb" gives two lines.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

// The MDF-e consultation field list of a send, and of a single key.
inline const char* kMdfeSendFields =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtEncerramento,nprotenc,nlote";
// Differs from the send list in two ways: there is no nlote at the end, and dtencerramento is in
// lower case.
inline const char* kMdfeKeyFields =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtencerramento,nprotenc";

}  // namespace edoc_test
