// CT-e at the stand-in: the layouts the authority takes (a numbered batch before 4.00, one CT-e
// per request from 4.00 on), and the accounts whose CT-e are rejected or whose service is paused.
#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {

// The e-mail line comes after salvarCTe, outside the CT-e block. The versao given here is the
// CT-e's own and may differ from the batch's, which one refusal case depends on.
std::vector<std::string> Cte(const std::string& key, const std::string& versao) {
  return {"incluirCTe", "versao_2=" + versao, "id_3=CTe" + key, "vTPrest_228=350.00", "salvarCTe",
          "emaildestinatario=tomador@exemplo.com.br"};
}

// Puts the batch lines first, then Formato, then the CT-e in order. An empty frame gives a text
// without a batch, the form that 4.00 requires.
std::string Texto(const std::vector<std::string>& frame, const std::vector<std::vector<std::string>>& ctes) {
  std::vector<std::string> l = frame;
  l.push_back("Formato=tx2");
  for (const auto& c : ctes) l.insert(l.end(), c.begin(), c.end());
  return join_lines(l);
}

// The default id 7 is checked later as the lote of a stored document, so the two must change
// together.
std::vector<std::string> Lote(const std::string& versao, const std::string& id = "7") {
  return {"incluirenviCTe", "idLote=" + id, "versao=" + versao, "salvarenviCTe"};
}

struct CTeManager : PeerTest {};

TEST_F(CTeManager, LayoutsTheAuthorityTakes) {
  const std::string a = make_key("57", 101), b = make_key("57", 102);
  // Each refused case breaks one rule and looks for a fragment of its message, so the wording
  // around it may change. The keys differ from case to case, which lets the storage checks below
  // tell the texts apart.
  const struct {
    std::string texto;
    const char* recusa;  // part of the refusal, nullptr when taken
  } casos[] = {
      {Texto(Lote("3.00"), {Cte(a, "3.00"), Cte(b, "3.00")}), nullptr},
      {Texto({}, {Cte(make_key("57", 103), "4.00")}), nullptr},
      {Texto(Lote("4.00"), {Cte(make_key("57", 104), "4.00")}), "não é aceito em lote"},
      {Texto({}, {Cte(make_key("57", 105), "4.00"), Cte(make_key("57", 106), "4.00")}), "um CT-e por requisição"},
      {Texto({}, {Cte(make_key("57", 107), "3.00")}), "deve ser enviado em lote"},
      {Texto({"incluirenviCTe", "versao=3.00", "salvarenviCTe"}, {Cte(make_key("57", 108), "3.00")}), "idLote"},
      {Texto(Lote("2.00"), {Cte(make_key("57", 109), "3.00")}), "difere da versão do lote"},
      {Texto(Lote("3.00"), {{"incluirCTe", "id_3=CTe" + make_key("57", 110), "salvarCTe"}}), "versao_2"},
  };
  for (const auto& caso : casos) {
    const std::string resposta = c.post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", caso.texto}});
    if (!caso.recusa) {
      EXPECT_EQ(resposta.find("EXCEPTION"), std::string::npos) << resposta;
    } else {
      // A refusal has to begin with this exception prefix, hence rfind at position 0; an accepted
      // answer must not contain the word EXCEPTION at all.
      EXPECT_EQ(resposta.rfind("EXCEPTION|EspdManTX2Exception|", 0), 0u) << resposta;
      EXPECT_NE(resposta.find(caso.recusa), std::string::npos) << resposta;
    }
  }
  EXPECT_EQ(peer.server->document(a)->lote, "7");
  EXPECT_EQ(peer.server->document(b)->situacao, "AUTORIZADA");
  // make_key is deterministic, so the same arguments rebuild the key of the 4.00 text that was
  // refused for being in a batch.
  EXPECT_FALSE(peer.server->document(make_key("57", 104)).has_value()) << "a refused text stores nothing";
}

TEST(CTeManagerAccounts, RejectedAndPausedAccounts) {
  // Zero leaves a setting off, so each row turns on either a rejection or a pause. A pause must
  // leave the document ENVIADA with 108 or 109 as its cstat, not REJEITADA.
  const struct {
    int rejeicao, paralisacao;
    const char* situacao;
    const char* cstat;
    const char* resolve;
  } casos[] = {
      {539, 0, "REJEITADA", "539", "539"},
      {0, 109, "ENVIADA", "109", "109|Serviço Paralisado sem Previsão"},
      {0, 108, "ENVIADA", "108", "108|Serviço Paralisado Momentaneamente"},
  };
  for (const auto& c : casos) {
    Account acc = account();
    acc.rejeicao_cte = c.rejeicao;
    acc.paralisacao_cte = c.paralisacao;
    // Built after the account is filled in, since the settings are handed over here. A new server
    // per row also lets key 200 be used each time.
    Peer peer({}, acc);
    const std::string key = make_key("57", 200);
    peer.client->post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", Texto({}, {Cte(key, "4.00")})}});
    EXPECT_EQ(peer.server->document(key)->situacao, c.situacao);
    EXPECT_EQ(peer.server->document(key)->cstat, c.cstat);
    EXPECT_NE(peer.client->post_form("/ManagerAPIWeb/cte/resolve", {{"chaveNota", key}}).find(c.resolve),
              std::string::npos);
  }
}

}  // namespace
