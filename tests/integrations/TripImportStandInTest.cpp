// The trip-import service's stand-in refuses what the service refuses: faults for what it cannot
// read, business refusals (Id 0) for what it will not do, 405 for anything but POST.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/CurlTransfer.h"
#include "peers/tripimport/TripImportServer.h"
#include "soap/Transport.h"

namespace {

const std::string kNs = "http://viagens.example/sivirafull/Service.asmx";

// Puts `ns` in place of the first %NS% in a copy of `corpo`; 4 is the length of that marker. A
// body without the marker makes find return npos, and replace then throws std::out_of_range.
std::string Envelope(const std::string& corpo, const std::string& ns = kNs) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
         "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
         std::string(corpo).replace(corpo.find("%NS%"), 4, ns) + "</soap:Body></soap:Envelope>";
}

// A minimal trip the schema takes.
std::string Importa(const std::string& login, const std::string& senha, const std::string& identificador,
                    const std::string& falta = "") {
  std::string viagem = "<Identificador>" + identificador +
                       "</Identificador><EstimativaInicio>2026-12-21T14:30:00.000Z</EstimativaInicio>"
                       "<EstimativaFim>2026-12-21T14:30:00.000Z</EstimativaFim><ViagemPrioritaria>0</ViagemPrioritaria>"
                       "<QtdCaixas>0</QtdCaixas><PossuiOrdemEspecial>false</PossuiOrdemEspecial>";
  // `falta` names one element to leave out, tags included. The closing tag is the name plus three
  // characters, so for EstimativaFim the cut ends 13 + 3 = 16 characters past the start of
  // "</EstimativaFim>". The name must be one of the elements above, or erase throws.
  if (!falta.empty()) {
    const size_t a = viagem.find("<" + falta + ">");
    viagem.erase(a, viagem.find("</" + falta + ">") + falta.size() + 3 - a);
  }
  // %NS% stays unresolved here, so that Envelope can send the same trip under the right namespace
  // or a wrong one.
  return "<ImportarViagem xmlns=\"%NS%\"><Login>" + login + "</Login><Senha>" + senha + "</Senha><Viagem>" + viagem +
         "</Viagem></ImportarViagem>";
}

// The same trip with one delivery, one invoice and one item numbered `sequencia`.
std::string ImportaItem(const std::string& sequencia) {
  const std::string d = "<EstimativaInicio>2026-12-21T14:30:00.000Z</EstimativaInicio>"
                        "<EstimativaFim>2026-12-21T14:30:00.000Z</EstimativaFim>";
  std::string item = "<Item><Sequencia>" + sequencia + "</Sequencia>";
  for (const char* k : {"Quantidade", "ValorUnitario", "PesoUnitario", "PesoTotalBruto", "PesoTotalLiquido",
                        "PesoLiquidoUnitario", "CubagemUnitaria"})
    item += std::string("<") + k + ">1</" + k + ">";
  item += "<DiasValidade>0</DiasValidade></Item>";
  const std::string entregas = "<Entregas><Entrega><Sequencia>1</Sequencia>" + d +
                               "<NotasFiscais><NotaFiscal><Sequencia>1</Sequencia>" + d + "<Itens>" + item +
                               "</Itens><QtdCaixas>0</QtdCaixas><OrdemEspecial>false</OrdemEspecial></NotaFiscal>"
                               "</NotasFiscais><QtdCaixas>0</QtdCaixas></Entrega></Entregas>";
  // Identifier 2 keeps this trip apart from the trip numbered 1 that the fault test imports just
  // before it; an identifier still open would be refused with Id 0.
  std::string corpo = Importa("viagens", "senha-certa", "2");
  // The deliveries land between EstimativaFim and ViagemPrioritaria, not at the end of Viagem.
  corpo.insert(corpo.find("<ViagemPrioritaria>"), entregas);
  return corpo;
}

class TripImportStandInTest : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so every test gets its own server with no
  // trips, and Ids start again at 4711.
  void SetUp() override {
    tripimport::Options o;
    o.server.accounts = {{"viagens", "senha-certa", ""}};
    o.service_namespace = kNs;
    server = tripimport::make_server(o);
    server->start();
    url = server->base_url() + "/sivirafull/Service.asmx";
  }
  // Builds an action that matches the operation name. Cases that need action and body to disagree
  // call soap::PostSOAP directly.
  soap::THTTPReply Post(const std::string& operacao, const std::string& corpo) {
    return soap::PostSOAP(url, kNs + "/" + operacao, corpo, soap::THTTPSettings{});
  }
  std::unique_ptr<standin::Server> server;
  std::string url;
};

}  // namespace

TEST_F(TripImportStandInTest, ImportsOnceAndCancelsOnce) {
  // The steps share one server and depend on their order. The first import takes Id 4711, the
  // repeat and the wrong password take none, and the cancellation frees identifier 77, so the last
  // import gets 4712. Some expected texts stop early because they are only searched for inside the
  // reply.
  const struct {
    const char* operacao;
    std::string corpo;
    const char* resposta;
  } passos[] = {
      {"ImportarViagem", Importa("viagens", "senha-certa", "77"), "<Id>4711</Id><Mensagem>Viagem importada com sucesso."},
      {"ImportarViagem", Importa("viagens", "senha-certa", "77"),
       "<Id>0</Id><Mensagem>Já existe uma viagem em aberto com o identificador 77 (Id 4711).</Mensagem>"},
      {"ImportarViagem", Importa("viagens", "senha-errada", "78"), "<Id>0</Id><Mensagem>Usuário ou senha inválidos."},
      {"CancelarViagem",
       "<CancelarViagem xmlns=\"%NS%\"><Login>viagens</Login><Senha>senha-certa</Senha><IdViagem>4711</IdViagem>"
       "<Identificador>77</Identificador></CancelarViagem>",
       "<Id>4711</Id><Mensagem>Viagem cancelada com sucesso.</Mensagem><Identificador>77</Identificador>"},
      {"CancelarViagem",
       "<CancelarViagem xmlns=\"%NS%\"><Login>viagens</Login><Senha>senha-certa</Senha><IdViagem>4711</IdViagem>"
       "</CancelarViagem>",
       "<Id>0</Id><Mensagem>Viagem 4711 já está cancelada.</Mensagem>"},
      {"CancelarViagem",
       "<CancelarViagem xmlns=\"%NS%\"><Login>viagens</Login><Senha>senha-certa</Senha><IdViagem>9</IdViagem>"
       "</CancelarViagem>",
       "<Id>0</Id><Mensagem>Viagem 9 não encontrada.</Mensagem>"},
      // once cancelled, the identifier may be imported again
      {"ImportarViagem", Importa("viagens", "senha-certa", "77"), "<Id>4712</Id>"},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(p.resposta);
    const soap::THTTPReply r = Post(p.operacao, Envelope(p.corpo));
    // Business refusals also come with status 200; only the Id and message in the body tell them
    // from a success.
    EXPECT_EQ(r.Status, 200);
    EXPECT_NE(r.Body.find(p.resposta), std::string::npos) << r.Body;
  }
}

TEST_F(TripImportStandInTest, FaultsForWhatItCannotRead) {
  // "wrong action" sends an ImportarViagem body under another action, while "another operation"
  // has the two agree and so reaches a different fault. "bad date" overwrites the first timestamp,
  // 24 characters long, which is why the fault names EstimativaInicio and not EstimativaFim.
  const struct {
    const char* caso;
    std::string acao;
    std::string corpo;
    const char* falha;
  } casos[] = {
      {"wrong action", kNs + "/Autenticar", Envelope(Importa("viagens", "senha-certa", "1")),
       "did not recognize the value of HTTP Header SOAPAction"},
      {"wrong namespace", kNs + "/ImportarViagem", Envelope(Importa("viagens", "senha-certa", "1"), "urn:outro"),
       "did not recognize the namespace of the element ImportarViagem"},
      {"another operation", kNs + "/Autenticar",
       Envelope("<Autenticar xmlns=\"%NS%\"><Login>viagens</Login><Senha>senha-certa</Senha></Autenticar>"),
       "The operation Autenticar is not available"},
      {"not XML", kNs + "/ImportarViagem", "<soap:Envelope><soap:Body>", "There is an error in XML document."},
      {"required element", kNs + "/ImportarViagem", Envelope(Importa("viagens", "senha-certa", "1", "EstimativaFim")),
       "The element EstimativaFim of Viagem is required."},
      {"bad date", kNs + "/ImportarViagem",
       Envelope(Importa("viagens", "senha-certa", "1")).replace(
           Envelope(Importa("viagens", "senha-certa", "1")).find("2026-12-21T14:30:00.000Z"), 24, "21/12/2026"),
       "'21/12/2026' is not a valid dateTime of EstimativaInicio."},
      // an item's sequence is the service's byte
      {"item past a byte", kNs + "/ImportarViagem", Envelope(ImportaItem("256")), "'256' is not a valid value of Sequencia."},
      {"negative item", kNs + "/ImportarViagem", Envelope(ImportaItem("-1")), "'-1' is not a valid value of Sequencia."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const soap::THTTPReply r = soap::PostSOAP(url, c.acao, c.corpo, soap::THTTPSettings{});
    // Faults carry status 500, unlike the refusals, which arrive as 200.
    EXPECT_EQ(r.Status, 500);
    EXPECT_NE(r.Body.find("<soap:Fault>"), std::string::npos) << r.Body;
    EXPECT_NE(r.Body.find(c.falha), std::string::npos) << r.Body;
  }
  // Receiving 4711, the first Id, shows that no faulted request above used one up.
  EXPECT_EQ(Post("ImportarViagem", Envelope(Importa("viagens", "senha-certa", "1"))).Body.find("<Id>4711</Id>") !=
                std::string::npos,
            true)
      << "nothing of the above was imported";
  // 255 is the largest sequence a byte holds, so it passes where 256 faulted, and the trip takes
  // the next Id.
  EXPECT_NE(Post("ImportarViagem", Envelope(ImportaItem("255"))).Body.find("<Id>4712</Id>"), std::string::npos);
}

TEST_F(TripImportStandInTest, OnlyPost) {
  for (const char* metodo : {"GET", "PUT", "DELETE"}) {
    net::CurlExchange x;
    x.method = metodo;
    x.url = url;
    // GET goes without a body, while PUT and DELETE carry a small one; 405 is expected either way.
    x.hasBody = std::string(metodo) != "GET";
    x.body = x.hasBody ? "<x/>" : "";
    net::CurlHandle h;
    EXPECT_EQ(h.Perform(x).status, 405) << metodo;
  }
}
