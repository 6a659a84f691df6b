/*
 * Turns an order id into one HTTP operation of the card checkout and stores its outcome. Every
 * public operation fills an Operacao and hands it to Executar, which reads the order into TPedido,
 * runs the checks, renews the token, sends the request and passes the answer to one of the Gravar
 * methods. Those methods rely on pedido_, and one also on the open TPedido, so they belong inside
 * a run of Executar. The order number used by consultation, capture and cancellation is the one
 * GravarPagamentoLink stores, so the payment is first consulted by link. Failures travel as
 * exceptions up to Executar, which turns them into the returned text.
 */
#include "Cielo.API.Checkout.h"

#include <cctype>
#include <functional>
#include <memory>

#include "db/Field.h"
#include "rtl/DateUtils.h"

namespace {

// Amounts are texts of whole cents: the value with two decimals, its separators removed.
constexpr const char* kPedido = R"(SELECT X.NUMERO_PEDIDO, X.SEQUENCIAL_PEDIDO, X.ID_LINK, X.ORDER_NUMBER_LINK, X.CARTAO_SITUACAO,
       X.TIPO_INTEGRACAO_API, X.ID_INTEGRACAO_API, X.SITUACAO, X.PREC_ACRESC_PRE_AUTORIZADO, X.ID_AUTO_TEXTO_INTEGRACAO,
       X.PARCELAS,
       REPLACE(REPLACE(TO_CHAR(X.ENVIADO, 'fm999G999G999D00'), '.', ''), ',', '') VALOR_ENVIADO,
       REPLACE(REPLACE(TO_CHAR(NVL(X.TITULOS, X.ENVIADO), 'fm999G999G999D00'), '.', ''), ',', '') VALOR_TOTAL_NOTA,
       REPLACE(REPLACE(TO_CHAR(X.PRE_AUTORIZADO, 'fm999G999G999D00'), '.', ''), ',', '') VALOR_TOTAL,
       REPLACE(REPLACE(TO_CHAR(X.PESO, 'fm999G999G990D000'), '.', ''), ',', '') PESO,
       REPLACE(SUBSTR(X.PRODUTOS, 1, 512), '|,', '|') DESCRICAO_PRODUTOS
  FROM (SELECT PE.NUMERO_PEDIDO, PE.SEQUENCIAL_PEDIDO, PE.ID_LINK, PE.ORDER_NUMBER_LINK, PE.CARTAO_SITUACAO,
               EC.TIPO_INTEGRACAO_API, EC.ID_INTEGRACAO_API, PE.SITUACAO, PE.PREC_ACRESC_PRE_AUTORIZADO,
               EC.ID_AUTO_TEXTO_INTEGRACAO, PE.PARCELAS,
               NVL((SELECT H.VALOR FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H
                     WHERE H.ID_HISTORICO_TRANSACAO_CARTAO =
                           (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO) FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H2
                             WHERE H2.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)), 0) ENVIADO,
               (SELECT SUM(T.VALOR) FROM NORVA_FIN.TITULO_RECEBER T
                 WHERE EXISTS (SELECT 1 FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                                  AND (R.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO
                                       OR R.SEQUENCIAL_NOTA_SAIDA IN (SELECT S.SEQUENCIAL_NOTA_SAIDA FROM NORVA_MAT.NOTA_SAIDA S
                                                                       WHERE S.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)))) TITULOS,
               NVL(NORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(PE.SEQUENCIAL_PEDIDO), 0) PRE_AUTORIZADO,
               (SELECT NVL(SUM(I.PESO_TOTAL), 0) FROM NORVA_VEN.V_ITEM_PEDIDO_CARTAO I
                 WHERE I.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) PESO,
               (SELECT LISTAGG(RPAD(SUBSTR(NVL(I.DESCRICAO, ' '), 1, 20), 20) || ' - ' ||
                               TRIM(TO_CHAR(I.PESO_DESCRICAO, '9G999D000')) || '(KG) - ' ||
                               TRIM(TO_CHAR(ROUND(I.VALOR, 2), 'L999G999D00')) || '|', ',')
                         WITHIN GROUP (ORDER BY I.SEQUENCIAL_ITEM_PEDIDO)
                  FROM NORVA_VEN.V_ITEM_PEDIDO_CARTAO I WHERE I.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) PRODUTOS
          FROM NORVA_VEN.PEDIDO PE, NORVA_FIN.ESPECIE_COBRANCA EC
         WHERE EC.ID_ESPECIE_COBRANCA (+) = PE.ID_ESPECIE_COBRANCA
           AND PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) X)";

constexpr const char* kRetornoVazio = "Retorno da API vazio. Por favor verifique.";

// A checkout connection for one operation, freed with it.
struct LiberaModulo {
  // Used by the unique_ptr in place of delete, so the module ends through Free; it is created
  // without an owner, which leaves this pointer as the one that releases it.
  void operator()(TDataModule* m) const { m->Free(); }
};
using TConexaoCheckout = std::unique_ptr<TVendraliCheckoutConn, LiberaModulo>;
TConexaoCheckout NovaConexao() { return TConexaoCheckout(TDataModule::Create<TVendraliCheckoutConn>(nullptr)); }

// The statement runs on the connection of the current operation and belongs to the caller, so it
// must be gone before that connection is.
std::unique_ptr<TFDQuery> Bloco(TVendraliCheckoutConn& conexao, const std::string& sql) {
  auto q = std::make_unique<TFDQuery>(nullptr);
  q->SetConnection(conexao.FDConnection);
  q->SQL().SetText(sql);
  return q;
}

TJSONObject LeJson(const std::string& texto) {
  // Tested before parsing so that an empty answer gives its own message rather than the parser's
  // error.
  if (texto.empty()) throw Exception(kRetornoVazio);
  TJSONObject j = TJSONObject::parse(texto);
  // Callers look members up by name straight away, so an array or a bare value is refused here
  // with the received text in the message.
  if (!j.is_object()) throw Exception("A resposta da API não é um objeto JSON: " + texto);
  return j;
}

// A member as text: strings as they are, numbers by their digits; missing: the JSON error.
std::string Texto(const TJSONObject& j, const char* nome) {
  // The value is only referenced inside j, and at() raises when the member is missing, which ends
  // the whole operation through Executar.
  const TJSONObject& v = j.at(nome);
  if (v.is_string()) return v.get<std::string>();
  // A null becomes empty text, so it passes as an optional text but is still rejected where
  // Inteiro expects a number.
  if (v.is_null()) return {};
  // The number 1500 gives "1500", while 15.0 gives "15.0", which Inteiro then refuses as not
  // whole.
  return v.dump();
}

// A missing member and a null one both come back empty, so callers cannot tell them apart.
std::string TextoOpcional(const TJSONObject& j, const char* nome) { return j.contains(nome) ? Texto(j, nome) : ""; }

// Whole cents (or any whole number) of a member, a text or a number.
long long Inteiro(const std::string& texto, const char* nome) {
  int64_t valor = 0;
  // The whole trimmed text must be a number: " 1500 " gives 1500, "15,00" raises. The name only
  // serves the message.
  if (!TryStrToInt64(Trim(texto), valor))
    throw EConvertError("'" + texto + "' não é um número inteiro válido (" + std::string(nome) + ")");
  return valor;
}

// A path parameter that came from an answer stays one segment of the path.
std::string Segmento(const std::string& texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  // The unsigned type matters: with a signed char, the bytes of accented letters would be
  // negative, which isalnum does not accept and which would index hex out of range.
  for (unsigned char c : texto) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      // High half first, then low half: '/' is 0x2F, so it becomes "%2F" and cannot open a new
      // path segment.
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

}  // namespace

// What sets one operation apart from the others.
struct TCieloCheckout::Operacao {
  // Key under which the connection is asked whether the resource is enabled and what its service
  // name is.
  const char* recurso;
  // Operation letter passed to RequestJson. It need not match the letter given to the saving
  // method: cancellation sends "U" and saves as "D".
  const char* letra;
  // May be null, in which case Executar sends an empty parameter. It runs after verifica, so it
  // can count on what that has checked.
  std::function<std::string(TFDQuery*)> parametro;  // the path parameter
  // Must be set, since Executar calls it without a test; operations with nothing to send use
  // Vazio.
  std::function<TJSONObject(TFDQuery*)> corpo;
  std::function<void(TFDQuery*)> verifica;          // extra checks, raising their message
  bool vigencia = false;                            // the expired-link rule
  // Must be set as well. It runs only when the result is "OK", while TPedido is still open on the
  // order.
  std::function<void(TVendraliCheckoutConn&, const std::string&)> grava;
  bool criacao = false;                             // the pre-authorisation percentage first
};

namespace {

void VerificaLink(TFDQuery* p) {
  // Runs before Link builds the path, so a blank id never yields a path without its segment. Both
  // trim, so spaces alone count as missing.
  if (Trim(p->FieldByName("ID_LINK")->AsString()).empty()) throw Exception("ID Link Checkout Cielo não localizado, Verifique.");
}

void VerificaOrderNumber(TFDQuery* p) {
  // Until a consultation by link has stored the order number there is nothing to look up, so the
  // request is not made.
  if (p->FieldByName("ORDER_NUMBER_LINK")->AsString().empty())
    throw Exception("Order Number Link não gerado para o pedido, Verifique.");
}

// Works on the text columns of the order query: 1234.56 arrives as "123456" and gives 123456.
long long Centavos(TFDQuery* p, const char* campo) { return Inteiro(p->FieldByName(campo)->AsString(), campo); }

void VerificaValores(TFDQuery* p) {
  // With 15000 sent and 15001 invoiced the operation stops here; equal values pass. An order
  // without receivables takes the sent value as its invoice total, so it passes too.
  if (Centavos(p, "VALOR_ENVIADO") < Centavos(p, "VALOR_TOTAL_NOTA"))
    throw Exception(
        "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
}

// Shared by creation and update, which differ only in showDescription. Amount and weight go as the
// digit texts the query produced.
TJSONObject DocumentoLink(TFDQuery* p, bool criacao) {
  TJSONObject d = TJSONObject::object();
  d["Type"] = "Asset";
  d["name"] = "Pedido (" + p->FieldByName("NUMERO_PEDIDO")->AsString() + ")";
  d["description"] = p->FieldByName("DESCRICAO_PRODUTOS")->AsString();
  if (criacao) d["showDescription"] = "true";
  // The pre-authorised amount computed by the database, in cents, not the invoice total that
  // capture uses.
  d["price"] = p->FieldByName("VALOR_TOTAL")->AsString();
  // Three decimals with the separators removed: a weight of 12.5 goes as "12500".
  d["weight"] = p->FieldByName("PESO")->AsString();
  d["shipping"] = TJSONObject{{"type", "Free"}};
  d["SoftDescriptor"] = "Pedido" + p->FieldByName("NUMERO_PEDIDO")->AsString();
  return d;
}

// Stands in for corpo in operations without a document, because Executar needs a callable there.
TJSONObject Vazio(TFDQuery*) { return TJSONObject::object(); }

std::string Link(TFDQuery* p) { return Segmento(Trim(p->FieldByName("ID_LINK")->AsString())); }
std::string OrderNumber(TFDQuery* p) { return Segmento(p->FieldByName("ORDER_NUMBER_LINK")->AsString()); }

// Capture and cancellation name the amount when the invoices differ from what was sent.
std::string Transacao(TFDQuery* p, const std::string& acao) {
  // The action is added after the escaping, so its slash still separates path segments.
  std::string r = OrderNumber(p) + acao;
  // Both columns share one format, so comparing the texts compares the amounts. With 15000 sent
  // and 12000 invoiced, a capture ends in "/capture?amount=12000"; with equal values no amount is
  // named. VerificaValores has already ruled out a larger invoice total.
  if (p->FieldByName("VALOR_ENVIADO")->AsString() != p->FieldByName("VALOR_TOTAL_NOTA")->AsString())
    r += "?amount=" + p->FieldByName("VALOR_TOTAL_NOTA")->AsString();
  return r;
}

}  // namespace

TCieloCheckout::TCieloCheckout(TComponent* AOwner) : TDataModule(AOwner) {
  SetName("CieloCheckout");
  // Both queries belong to this module and live as long as it does, but they have no connection
  // until an operation lends them its own.
  TDadosAPI = new TFDQuery(this);
  TDadosAPI->SetName("TDadosAPI");
  TDadosAPI->SQL().SetText(
      "SELECT ID_INTEGRACAO_API, NOME, TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA, TRIM(TOKEN) TOKEN, VALIDADE_TOKEN"
      "  FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :id_integracao_api");
  TPedido = new TFDQuery(this);
  TPedido->SetName("TPedido");
  // VALOR_ENVIADO is the value of the newest history row of the order, so a row saved by one
  // operation decides the comparison made by the next; a row without a value counts as 0. The
  // charge type is outer joined, so an order without one still returns a row and is told apart
  // from an order that does not exist.
  TPedido->SQL().SetText(kPedido);
}

int TCieloCheckout::RetornaStatusPagamento(const std::string& AStatus) {
  // The words are compared whole after this, so " paid " gives 2. The table holds an accented
  // word, which is why the case conversion must handle more than plain ASCII.
  const std::string s = AnsiUpperCase(Trim(AStatus));
  static const std::pair<const char*, int> palavras[] = {
      {"PENDENTE", 1},  {"PENDING", 1},        {"PAGO", 2},      {"PAID", 2},      {"NEGADO", 3},
      {"DENIED", 3},    {"EXPIRADO", 4},       {"EXPIRED", 4},   {"CANCELADO", 5}, {"CANCELED", 5},
      {"ANULADO", 5},   {"VOIDED", 5},         {"NÃO FINALIZADO", 6}, {"NOT FINISHED", 6},
      {"AUTORIZADO", 7}, {"AUTHORIZED", 7},    {"CHARGEBACK", 8}};
  for (const auto& [palavra, numero] : palavras)
    if (s == palavra) return numero;
  // The methods that save payments write nothing for 0, so a new word is ignored until it is added
  // to the table.
  return 0;
}

std::string TCieloCheckout::getCamposJsonString(const std::string& json, const std::string& value) {
  TJSONObject j;
  try {
    j = TJSONObject::parse(json);
  } catch (const std::exception&) {
    // Text that cannot be parsed is treated like a member that was not found, not as an error.
    return {};
  }
  if (!j.is_object()) return {};
  const std::string procura = AnsiUpperCase(Trim(value));
  // Returns a pointer into j rather than a copy, so j must stay alive and unchanged until the text
  // is taken from it.
  std::function<const TJSONObject*(const TJSONObject&)> busca = [&](const TJSONObject& o) -> const TJSONObject* {
    if (o.is_object()) {
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (AnsiUpperCase(Trim(it.key())) == procura) return &it.value();
        // A nested object is searched to its end before the next sibling: looking for "id" in
        // {"a":{"id":1},"id":2} gives "1".
        if (const TJSONObject* r = busca(it.value())) return r;
      }
    } else if (o.is_array() && !o.empty()) {
      // Later elements are not searched, so a member present only in the second one is not found.
      return busca(o.front());
    }
    return nullptr;
  };
  const TJSONObject* r = busca(j);
  if (!r) return {};
  // Objects and arrays come back as JSON text, and a null member as "null", unlike Texto, which
  // gives an empty text.
  return r->is_string() ? r->get<std::string>() : r->dump();
}

void TCieloCheckout::GerarTokenCheckout(const std::string& AIdAPI, std::string& token, TDateTime& validade) {
  // The token request uses a connection of its own instead of that of the operation that needs the
  // token.
  TConexaoCheckout conexao = NovaConexao();
  std::string resultado = "OK", resposta;
  // Stays 0 when the "Token" resource is not enabled, so the range test below raises although
  // resultado still says "OK".
  int status = 0;
  if (conexao->RecursoHabilitado(AIdAPI, "Token"))
    resultado = conexao->RequestJson(AIdAPI, "I", conexao->RetornaNomeServico(AIdAPI, "Token"), "", "",
                                     TJSONObject::object(), "", status, resposta, "I", TAutenticacao::BASIC, false,
                                     false);
  // Both signs are required: an "OK" with a status outside 200 to 299 still counts as a failure.
  if (resultado != "OK" || status < 200 || status > 299) throw Exception("Falha ao gerar o Token de Autenticação.");
  const TJSONObject j = LeJson(resposta);
  // The type is read next only to insist that the member exists; its value is not used.
  token = Texto(j, "access_token");
  (void)Texto(j, "token_type");
  // Seconds become milliseconds: 3600 gives 3600000, one hour from now by the local clock. Text
  // that is not a whole number raises, so no token without a validity gets stored.
  validade = IncMilliSecond(Now(), Inteiro(Texto(j, "expires_in"), "expires_in") * 1000);
}

void TCieloCheckout::ValidarTokenCheckout(TVendraliCheckoutConn& conexao, const std::string& AIdAPI) {
  try {
    // The query may still hold the row of an earlier run, so it is closed before it changes
    // connection and parameter.
    TDadosAPI->Close();
    TDadosAPI->SetConnection(conexao.FDConnection);
    TDadosAPI->ParamByName("id_integracao_api")->SetAsString(AIdAPI);
    TDadosAPI->Open();
    TField* validade = TDadosAPI->FieldByName("VALIDADE_TOKEN");
    // A null validity counts as expired, and so does one equal to the current moment, since the
    // comparison is strict.
    if (!validade->IsNull() && Now() < validade->AsDateTime()) return;
    std::string token;
    TDateTime novaValidade = 0;
    GerarTokenCheckout(AIdAPI, token, novaValidade);  // a failure stores nothing
    // Token and validity change in one statement, so the stored pair always comes from the same
    // answer.
    auto q = Bloco(conexao,
                   "UPDATE NORVA_MAT.INTEGRACAO_API SET TOKEN = :token, VALIDADE_TOKEN = :validade"
                   " WHERE ID_INTEGRACAO_API = :id");
    q->ParamByName("token")->SetAsString(token);
    q->ParamByName("validade")->SetAsDateTime(novaValidade);
    q->ParamByName("id")->SetAsString(AIdAPI);
    q->ExecSQL();
    conexao.AdicionaSegredo(token);
  } catch (const std::exception&) {
    // Whatever went wrong, in the database or in the request, is reduced to this text, which
    // Executar then returns as the result.
    throw Exception("Falha ao gerar novo token.");
  }
}

bool TCieloCheckout::VerificarVigenciaLink(TVendraliCheckoutConn& conexao, double ASequencialPedido) {
  // An aggregate without GROUP BY gives exactly one row, so the result can be read without testing
  // for an empty set. With no 'A' row the count is 0 and the answer is 0; with both dates null the
  // comparison is not true and the answer is 0 as well.
  auto q = Bloco(conexao,
                 "SELECT CASE WHEN COUNT(*) > 0 AND NVL(MAX(H.VIGENCIA_AUTORIZACAO), MAX(P.DATA_ENTREGA)) >= SYSDATE"
                 "            THEN 1 ELSE 0 END VIGENTE"
                 "  FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H, NORVA_VEN.PEDIDO P"
                 " WHERE H.SEQUENCIAL_PEDIDO = :pedido AND H.OPERACAO = 'A'"
                 "   AND P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO");
  q->ParamByName("pedido")->SetAsFloat(ASequencialPedido);
  q->Open();
  return q->FieldByName("VIGENTE")->AsInteger() == 1;
}

void TCieloCheckout::AtualizarPercentualPreAutorizacao(TVendraliCheckoutConn& conexao, double ASequencialPedido) {
  // The block commits by itself, so the change stays even if the link request that follows fails.
  auto q = Bloco(conexao,
                 "BEGIN\n"
                 "  norva_ven.pkg_pedido.atualiza_perc_pre_autorizacao(:p_sequencial_pedido);\n"
                 "  COMMIT;\n"
                 "END;");
  q->ParamByName("p_sequencial_pedido")->SetAsFloat(ASequencialPedido);
  q->ExecSQL();
}

std::string TCieloCheckout::Executar(const std::string& AIdPedido, std::string& AJsonRetorno, const Operacao& op) {
  std::string resultado;
  try {
    TConexaoCheckout conexao = NovaConexao();
    // Set before anything else because the Gravar methods write to this order. Text that is not a
    // number becomes 0 and goes through the same order lookup.
    pedido_ = StrToFloatDef(AIdPedido, 0);
    // Done before the order is read, so that the amounts fetched below come after the update.
    if (op.criacao && !AIdPedido.empty() && AIdPedido != "0") AtualizarPercentualPreAutorizacao(*conexao, pedido_);
    TPedido->Close();
    TPedido->SetConnection(conexao->FDConnection);
    TPedido->ParamByName("SEQUENCIAL_PEDIDO")->SetAsFloat(pedido_);
    TPedido->Open();
    // Raised inside the try, like the checks below, so the caller gets the message as the returned
    // text.
    if (TPedido->IsEmpty()) throw Exception("Pedido não foi encontrado, Verifique.");
    if (TPedido->FieldByName("TIPO_INTEGRACAO_API")->AsInteger() != 1)
      throw Exception("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
    // The checks come before the token and the request, so a refused order causes no traffic to
    // the API.
    if (op.verifica) op.verifica(TPedido);
    const std::string api = TPedido->FieldByName("ID_INTEGRACAO_API")->AsString();
    // Set ahead of the request because a resource that is not enabled skips it. The answer is then
    // empty: saving methods that parse it fail with kRetornoVazio, while the exclusion, which
    // needs no answer, is still recorded.
    resultado = "OK";
    std::string resposta;
    if (conexao->RecursoHabilitado(api, op.recurso)) {
      // Must come before RequestJson, which is told to authenticate with OAUTH2.
      ValidarTokenCheckout(*conexao, api);
      const std::string servico = conexao->RetornaNomeServico(api, op.recurso);
      const TJSONObject corpo = op.corpo(TPedido);
      // The validity query runs only for operations that have the expired-link rule; the others
      // pass false for both flags.
      const bool vigente = op.vigencia ? VerificarVigenciaLink(*conexao, pedido_) : false;
      int status = 0;
      resultado = conexao->RequestJson(api, op.letra, servico, op.recurso, AIdPedido, corpo,
                                       op.parametro ? op.parametro(TPedido) : std::string(), status, resposta, op.letra,
                                       TAutenticacao::OAUTH2, op.vigencia, vigente);
      // Handed over even when the result is not "OK", so the caller can see the body of a refusal.
      // On a failure before this point the caller's text stays as it was.
      AJsonRetorno = resposta;
    }
    // Must stay ahead of the Close below, since GravarTransacaoCartao still reads the amount from
    // TPedido. An error while saving also replaces the "OK".
    if (resultado == "OK") op.grava(*conexao, resposta);
    TPedido->Close();
    TDadosAPI->Close();
  } catch (const std::exception& e) {
    resultado = e.what();
  }
  // The connection ended with the try block while these queries live on, so neither may keep
  // pointing to it.
  TPedido->SetConnection(nullptr);
  TDadosAPI->SetConnection(nullptr);
  return resultado;
}

// ---- answers ------------------------------------------------------------------------------------

void TCieloCheckout::GravarLinkPagamento(TVendraliCheckoutConn& conexao, const std::string& ALetra,
                                         const std::string& AResposta) {
  // One moment for the whole save, so DATA and DATA_EVENTO of the history row are equal.
  const TDateTime agora = Now();
  // The exclusion does not look at the answer, which may therefore be empty. The other letters
  // share the second block.
  if (ALetra == "D") {
    // Clears the link, so later operations that need one are stopped by VerificaLink. The history
    // row gets status 5, the number RetornaStatusPagamento gives to cancelled, and one commit
    // covers both changes.
    auto q = Bloco(conexao,
                   "BEGIN\n"
                   "  UPDATE NORVA_VEN.PEDIDO SET ID_LINK = NULL, URL_LINK = NULL, CARTAO_SITUACAO = 'C'\n"
                   "   WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                   "  INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
                   "    OPERACAO, DATA, DATA_EVENTO, STATUS)\n"
                   "  VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :pedido, 'C', :agora, :agora, 5);\n"
                   "  COMMIT;\n"
                   "END;");
    q->ParamByName("pedido")->SetAsFloat(pedido_);
    q->ParamByName("agora")->SetAsDateTime(agora);
    q->ExecSQL();
    return;
  }
  const TJSONObject j = LeJson(AResposta);
  const std::string id = Texto(j, "id");
  const std::string url = Texto(j, "shortUrl");
  // Every member is read and checked before the block below runs, so an incomplete answer leaves
  // the order as it was.
  const long long preco = Inteiro(Texto(j, "price"), "price");
  const std::string expira = TextoOpcional(j, "expirationDate");
  // Without an expiration date the link is taken as valid for 360 hours, which is 15 days, from
  // now.
  const TDateTime vigencia = expira.empty() ? IncHour(agora, 360) : LeDataHoraCheckout(expira);
  // The 'A' row is the one VerificarVigenciaLink looks for, and its validity is what that check
  // compares. Status 1 is pending. The price returns from cents to currency here: 123456 is stored
  // as 1234.56.
  auto q = Bloco(conexao,
                 "BEGIN\n"
                 "  UPDATE NORVA_VEN.PEDIDO SET ID_LINK = :id_link, URL_LINK = :url_link, SITUACAO = 'E',\n"
                 "         CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                 "  INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
                 "    OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO)\n"
                 "  VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :pedido, 'A', :agora, :agora, :vigencia,\n"
                 "    :centavos / 100, 1, :url_link);\n"
                 "  NORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:pedido);\n"
                 "  COMMIT;\n"
                 "END;");
  q->ParamByName("id_link")->SetAsString(id);
  q->ParamByName("url_link")->SetAsString(url);
  q->ParamByName("pedido")->SetAsFloat(pedido_);
  q->ParamByName("agora")->SetAsDateTime(agora);
  q->ParamByName("vigencia")->SetAsDateTime(vigencia);
  q->ParamByName("centavos")->SetAsFloat(static_cast<double>(preco));
  q->ExecSQL();
}

void TCieloCheckout::GravarPagamentoLink(TVendraliCheckoutConn& conexao, const std::string& AResposta) {
  const TJSONObject j = LeJson(AResposta);
  const TJSONObject& pedidos = j.at("orders");
  // No order yet means nobody has paid through the link; nothing is written and the operation
  // still ends as "OK".
  if (!pedidos.is_array() || pedidos.empty()) return;
  // Only the first order of the list counts. The references point into j, which must outlive them.
  const TJSONObject& pedido = pedidos.front();
  const TJSONObject& pagamento = pedido.at("payment");
  const std::string orderNumber = TextoOpcional(pedido, "orderNumber");
  // Date, status and price are read before the switch, so a malformed payment raises even when its
  // status would write nothing.
  const TDateTime criado = LeDataHoraCheckout(Texto(pagamento, "createdDate"));
  const int status = RetornaStatusPagamento(Texto(pagamento, "status"));
  const long long preco = Inteiro(Texto(pagamento, "price"), "price");
  // Left unset on purpose of the switch: a case must fill all three or return, because they are
  // bound below without a test.
  const char* situacao;
  const char* cartao;
  const char* operacao;
  switch (status) {
    // Denied cancels the order but keeps 'R' for the card, which tells it apart from expired,
    // cancelled and chargeback, where both become 'C'.
    case 3: situacao = "C", cartao = "R", operacao = "C"; break;
    case 4: case 5: case 8: situacao = "C", cartao = "C", operacao = "C"; break;
    // Paid and authorised count alike and approve the order. The history gets 'P' here, while the
    // consultation by order number writes 'F'.
    case 2: case 7: situacao = "A", cartao = "A", operacao = "P"; break;
    default: return;  // pending, not finished or unknown: nothing written
  }
  const TDateTime agora = Now();
  auto q = Bloco(conexao,
                 "BEGIN\n"
                 "  NORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                 "  UPDATE NORVA_VEN.PEDIDO SET ORDER_NUMBER_LINK = NVL(:order_number, ORDER_NUMBER_LINK),\n"
                 "         SITUACAO = :situacao, CARTAO_SITUACAO = :cartao, DATA_ALTERACAO = :agora\n"
                 "   WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                 "  INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
                 "    OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO)\n"
                 "  VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :pedido, :operacao, :agora, :evento,\n"
                 "    :vigencia, :centavos / 100, :status, NULL);\n"
                 "  COMMIT;\n"
                 "  NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                 "END;");
  // May be empty when the answer lacks it; Oracle takes an empty text as NULL, so the NVL in the
  // update keeps the number already stored.
  q->ParamByName("order_number")->SetAsString(orderNumber);
  q->ParamByName("situacao")->SetAsString(situacao);
  q->ParamByName("cartao")->SetAsString(cartao);
  q->ParamByName("operacao")->SetAsString(operacao);
  q->ParamByName("agora")->SetAsDateTime(agora);
  // The payment's own creation time, while DATA holds the moment of this consultation.
  q->ParamByName("evento")->SetAsDateTime(criado);
  // 15 days counted from now; GravarPagamentoPedido counts the same 360 hours from the end of the
  // payment instead.
  q->ParamByName("vigencia")->SetAsDateTime(IncHour(agora, 360));
  q->ParamByName("centavos")->SetAsFloat(static_cast<double>(preco));
  q->ParamByName("status")->SetAsInteger(status);
  q->ParamByName("pedido")->SetAsFloat(pedido_);
  q->ExecSQL();
}

void TCieloCheckout::GravarPagamentoPedido(TVendraliCheckoutConn& conexao, const std::string& AResposta) {
  const TJSONObject j = LeJson(AResposta);
  const TJSONObject& itens = j.at("cart").at("items");
  // A cart without items, or a first item without a price, is recorded with the value 0 instead of
  // failing.
  std::string unitario = "0";
  if (itens.is_array() && !itens.empty() && itens.front().contains("unitPrice")) unitario = Texto(itens.front(), "unitPrice");
  const TJSONObject& pagamento = j.at("payment");
  const TDateTime criado = LeDataHoraCheckout(Texto(pagamento, "createdDate"));
  // Required like createdDate: Texto raises when the member is missing, and the validity below is
  // counted from it.
  const TDateTime finalizado = LeDataHoraCheckout(Texto(pagamento, "finishedDate"));
  const int status = RetornaStatusPagamento(Texto(pagamento, "status"));
  const std::string autorizacao = TextoOpcional(pagamento, "authorizationCode");
  const std::string bandeira = TextoOpcional(pagamento, "brand");
  const long long preco = Inteiro(unitario, "unitPrice");
  // As in GravarPagamentoLink, but SITUACAO of the order is not touched, so there are only two
  // letters to choose.
  const char* cartao;
  const char* operacao;
  switch (status) {
    case 3: cartao = "R", operacao = "C"; break;
    case 4: case 5: case 8: cartao = "C", operacao = "C"; break;
    case 2: case 7: cartao = "A", operacao = "F"; break;
    default: return;
  }
  // The update skips an order that already has the letter; the '#' lets a null count as different.
  // The history row is inserted either way, so repeated consultations add repeated rows.
  auto q = Bloco(conexao,
                 "BEGIN\n"
                 "  UPDATE NORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :cartao\n"
                 "   WHERE SEQUENCIAL_PEDIDO = :pedido AND NVL(CARTAO_SITUACAO, '#') <> :cartao;\n"
                 "  INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
                 "    OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO)\n"
                 "  VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :pedido, :operacao, :agora, :evento,\n"
                 "    :vigencia, :centavos / 100, :status, :bandeira, :autorizacao);\n"
                 "  COMMIT;\n"
                 "END;");
  q->ParamByName("cartao")->SetAsString(cartao);
  q->ParamByName("operacao")->SetAsString(operacao);
  q->ParamByName("agora")->SetAsDateTime(Now());
  q->ParamByName("evento")->SetAsDateTime(criado);
  // A payment finished on the 1st at 10:00 is valid until the 16th at 10:00.
  q->ParamByName("vigencia")->SetAsDateTime(IncHour(finalizado, 360));
  q->ParamByName("centavos")->SetAsFloat(static_cast<double>(preco));
  q->ParamByName("status")->SetAsInteger(status);
  q->ParamByName("bandeira")->SetAsString(bandeira);
  q->ParamByName("autorizacao")->SetAsString(autorizacao);
  q->ParamByName("pedido")->SetAsFloat(pedido_);
  q->ExecSQL();
}

void TCieloCheckout::GravarTransacaoCartao(TVendraliCheckoutConn& conexao, const std::string& ALetra,
                                           const std::string& AResposta) {
  const TJSONObject j = LeJson(AResposta);
  // The status here is already a number, not a word, so RetornaStatusPagamento is not involved.
  const int status = static_cast<int>(Inteiro(Texto(j, "status"), "status"));
  // Depends on the letter given by the calling operation, "U" for capture and "D" for
  // cancellation, not on the one sent in the request, which is "U" for both.
  const bool captura = ALetra == "U";
  if (captura) {
    const char* motivo = nullptr;
    // These statuses mean the capture did not happen: the exception keeps the order unchanged and
    // its text becomes the result. Statuses 2 and 7 carry on to be saved.
    switch (status) {
      case 1: case 6: motivo = "Transação em processamento"; break;
      case 3: motivo = "Transação não autorizada"; break;
      case 4: motivo = "Transação expirada"; break;
      case 5: motivo = "Transação cancelada pelo logista"; break;
      case 8: motivo = "Transação cancelada pelo cliente"; break;
      default: break;
    }
    if (motivo) throw Exception(std::string("Erro ao capturar a transação: ") + motivo);
  }
  // A number outside the known range writes nothing and leaves the result "OK".
  if (status < 1 || status > 8) return;
  const TDateTime agora = Now();
  auto q = Bloco(conexao,
                 "BEGIN\n"
                 "  UPDATE NORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :cartao WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                 "  INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
                 "    OPERACAO, DATA, DATA_EVENTO, VALOR, STATUS)\n"
                 "  VALUES (NORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :pedido, :operacao, :agora, :agora,\n"
                 "    :centavos / 100, :status);\n"
                 "  COMMIT;\n"
                 "END;");
  // A capture gives card 'A' with history 'V'; a cancellation gives 'C' for both, whichever status
  // from 1 to 8 came back.
  q->ParamByName("cartao")->SetAsString(captura ? "A" : "C");
  q->ParamByName("operacao")->SetAsString(captura ? "V" : "C");
  q->ParamByName("agora")->SetAsDateTime(agora);
  // The amount comes from the order query, not from the answer, which is why TPedido must still be
  // open. It is the invoice total that Transacao names when it differs from the sent value.
  q->ParamByName("centavos")->SetAsFloat(static_cast<double>(Centavos(TPedido, "VALOR_TOTAL_NOTA")));
  q->ParamByName("status")->SetAsInteger(status);
  q->ParamByName("pedido")->SetAsFloat(pedido_);
  q->ExecSQL();
}

// ---- the operations -------------------------------------------------------------------------------

std::string TCieloCheckout::CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // The only operation with no path parameter and no check of its own, since no link exists yet,
  // and the only one that updates the percentage first.
  return Executar(AIdPedido, AJsonRetorno,
                  {"CriarLinkPagamento", "I", nullptr, [](TFDQuery* p) { return DocumentoLink(p, true); }, nullptr,
                   false, [this](TVendraliCheckoutConn& c, const std::string& r) { GravarLinkPagamento(c, "I", r); },
                   true});
}

std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // Sends the document again without showDescription; the answer is saved just as at creation,
  // with a fresh validity row.
  return Executar(AIdPedido, AJsonRetorno,
                  {"AtualizarLinkPagamento", "U", Link, [](TFDQuery* p) { return DocumentoLink(p, false); },
                   VerificaLink, false,
                   [this](TVendraliCheckoutConn& c, const std::string& r) { GravarLinkPagamento(c, "U", r); }});
}

std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // Rewrites id, address and validity from the answer, so the order follows what the API currently
  // holds.
  return Executar(AIdPedido, AJsonRetorno,
                  {"ConsultarLinkPagamento", "G", Link, Vazio, VerificaLink, false,
                   [this](TVendraliCheckoutConn& c, const std::string& r) { GravarLinkPagamento(c, "G", r); }});
}

std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // Needs the stored link id for the path; the save then clears it, so a second exclusion stops at
  // VerificaLink.
  return Executar(AIdPedido, AJsonRetorno,
                  {"ExcluirLinkPagamento", "D", Link, Vazio, VerificaLink, false,
                   [this](TVendraliCheckoutConn& c, const std::string& r) { GravarLinkPagamento(c, "D", r); }});
}

std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // The one operation that uses the expired-link rule, so RequestJson learns whether the link is
  // still valid. The suffix is added after the escaping to keep its slash.
  return Executar(AIdPedido, AJsonRetorno,
                  {kRecursoPagamentosLink, "G", [](TFDQuery* p) { return Link(p) + "/payments"; }, Vazio, VerificaLink,
                   true, [this](TVendraliCheckoutConn& c, const std::string& r) { GravarPagamentoLink(c, r); }});
}

std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido,
                                                                  std::string& AJsonRetorno) {
  // Reads a single payment by the number that ConsultarPagamentoIDLink stored, and also records
  // card brand and authorisation code.
  return Executar(AIdPedido, AJsonRetorno,
                  {"ConsultarPagamentoCheckoutOrderNumber", "G", OrderNumber, Vazio, VerificaOrderNumber, false,
                   [this](TVendraliCheckoutConn& c, const std::string& r) { GravarPagamentoPedido(c, r); }});
}

std::string TCieloCheckout::CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // The body is empty because the amount, when one is needed, travels in the query part built by
  // Transacao.
  return Executar(AIdPedido, AJsonRetorno,
                  {"CapturarTransacao", "U", [](TFDQuery* p) { return Transacao(p, "/capture"); }, Vazio,
                   VerificaValores, false,
                   [this](TVendraliCheckoutConn& c, const std::string& r) { GravarTransacaoCartao(c, "U", r); }});
}

std::string TCieloCheckout::CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  // The request letter is "U", as for a capture, but the answer is saved with "D", which makes
  // GravarTransacaoCartao record a cancellation.
  return Executar(AIdPedido, AJsonRetorno,
                  {"CancelarTransacao", "U", [](TFDQuery* p) { return Transacao(p, "/void"); }, Vazio,
                   [](TFDQuery* p) {
                     // Tested before the amounts, so an order already cancelled gets this message
                     // and no second request is sent.
                     if (p->FieldByName("CARTAO_SITUACAO")->AsString() == "C")
                       throw Exception("A Transação já está cancelado no sistema Cielo, Verifique.");
                     VerificaValores(p);
                   },
                   false, [this](TVendraliCheckoutConn& c, const std::string& r) { GravarTransacaoCartao(c, "D", r); }});
}
