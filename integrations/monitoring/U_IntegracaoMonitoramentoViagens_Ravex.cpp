// The Ravex operations of the trip-monitoring screen: the common steps of a call, the master
// data, the orders, and the billed trip with its deliveries, invoices and their items.
#include "U_IntegracaoMonitoramentoViagens.h"

#include <algorithm>

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"

using namespace monitoramento;
using Form = TF_IntegracaoMonitoramentoViagens;

// each operation names only the members of its Ravex description that it sets; the others keep
// their defaults
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace monitoramento {

// The keys come from the form's fields, so a caller must set vSequencialNota and
// vSequencialRomaneio first. Despite its name, vSequencialNota holds the ID_NOTA_FISCAL here, not
// the SEQUENCIAL_NOTA_SAIDA. The dataset is closed first so that it runs again with the new keys
// and sees ids stored since the last opening. A vCodigoEmpresa of 0 matches any company, through
// the DECODE of the statement.
void AbreItensNota(Form& f) {
  f.Q_ItensNotasFiscais->Close();
  f.Q_ItensNotasFiscais->ParamByName("id_nota_fiscal")->SetAsFloat(f.vSequencialNota);
  f.Q_ItensNotasFiscais->ParamByName("sequencial_romaneio")->SetAsFloat(f.vSequencialRomaneio);
  f.Q_ItensNotasFiscais->ParamByName("codigo_empresa")->SetAsInteger(f.vCodigoEmpresa);
  f.Q_ItensNotasFiscais->Open();
}

// Counts lead bytes and takes the continuation bytes (10xxxxxx) along with them, so a multi-byte
// character is not cut in half. For "ação" and n = 2, the first step takes the one byte of "a" and
// the second takes the two bytes of "ç", giving i = 3 and the result "aç". A shorter text comes
// back whole, and n = 0 gives an empty one.
std::string PrimeirosCaracteres(const std::string& texto, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < texto.size(); ++k) {
    ++i;
    while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
  }
  return texto.substr(0, i);
}

// Works on its own copy, so the caller's text stays as it was. The text must carry no thousands
// separator: "1234,5" becomes "1234.5", but "1.234,5" would become "1.234.5".
std::string Ponto(std::string texto) {
  for (char& c : texto)
    if (c == ',') c = '.';
  return texto;
}

}  // namespace monitoramento

namespace {

// The value is taken as text, so a number read this way enters a JSON body as a quoted string,
// with whatever decimal separator AsString gives. CampoPonto is for the members that must go with
// a point.
std::string Campo(TQuery* q, const char* nome) { return q->FieldByName(nome)->AsString(); }
std::string CampoPonto(TQuery* q, const char* nome) { return Ponto(Campo(q, nome)); }


}  // namespace

// ---- the common steps ------------------------------------------------------------------------

Form::Pendencia Form::VerificaRecurso(double AIdAPI, const std::string& ARecurso, const std::string& ANome) {
  // The row opened here is shared state: Recurso() takes the call's address from it and
  // ChamadaTrafegus the application code. This check therefore has to run before either of them,
  // and again whenever the resource changes.
  Q_ParametrosIntegracao->Close();
  Q_ParametrosIntegracao->ParamByName("nome_recurso")->SetAsString(ARecurso);
  Q_ParametrosIntegracao->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ParametrosIntegracao->Open();
  // Fills the form's failure fields for a stop that happens before any request is sent, which is
  // why the status is set here and not read from an answer. vJsonEnvio is cleared so that the body
  // of an earlier call is not kept with this failure.
  auto pendente = [&](const char* identificador, const std::string& linha) {
    vStatusCode = 999;
    vRecurso = ANome;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(linha, clRed);
  };
  // a resource without its row is told as such, not as missing credentials
  const bool semRecurso = Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString() != AnsiUpperCase(ARecurso);
  // The resource counts as found only when the name read back equals the upper-case form of the
  // one asked for, so "obterEstado" needs a row that reads "OBTERESTADO". For a row that is found,
  // a null user or a null password alone is enough to stop the call.
  if (!semRecurso &&
      (Q_ParametrosIntegracao->FieldByName("usuario")->IsNull() || Q_ParametrosIntegracao->FieldByName("senha")->IsNull())) {
    pendente("Autenticação Pendente", "Atenção, recurso login não parametrizado no Console de Integração");
    return Pendencia::autenticacao;
  }
  if (semRecurso) {
    pendente("Recurso Pendente", "Atenção, recurso " + ARecurso + " não parametrizado na API " + FloatToStr(AIdAPI) +
                                     ", verifique no console de Integração.");
    return Pendencia::recurso;
  }
  return Pendencia::nenhuma;
}

// Gives the address of the resource checked last, not of a fixed one. After enviarNotasFiscais has
// sent an item, for instance, it is the items' address, so an operation reads it only after its
// own VerificaRecurso.
std::string Form::Recurso() const { return Q_ParametrosIntegracao->FieldByName("recurso")->AsString(); }

// Returns normally for a status below 500 whose body is a JSON object, even a 400 or 404; Sucesso
// then tells acceptance from refusal. A 5xx, a body that is not JSON and JSON that is not an
// object are thrown as exceptions.
void Form::Executa(Chamada& c) {
  // A Chamada may be executed more than once, so the former answer and both parsed documents go
  // first. With asciiLido left true, CampoResposta would go on answering from the earlier
  // document.
  c.status = 0;
  c.resposta.clear();
  c.json.reset();
  c.ascii.reset();
  c.asciiLido = false;
  restClient->BaseURL = c.url;
  // The request object is shared by the calls. Without this reset, a header added for an earlier
  // one, such as "X-App-Trafegus", could travel with the next. The method, timeout, body and
  // header have to be set after it.
  restRequest->ResetToDefaults();
  restRequest->Method = c.metodo;
  restRequest->Timeout = 30000;
  restRequest->AddBody(c.corpo, "application/json");
  if (!c.aplicacao.empty())
    restRequest->AddParameter("X-App-Trafegus", c.aplicacao, TRESTRequestParameterKind::pkHTTPHEADER);
  restRequest->Execute();
  if (restResponse->StatusCode() >= 500)
    throw Exception("HTTP " + std::to_string(restResponse->StatusCode()) + " " + restResponse->StatusText());
  // Set only past the 5xx test, so such an answer leaves the call with status 0 and an empty text,
  // and Falha records those. They are set before the parsing, however, so an answer that is not
  // JSON still appears in the failure line.
  c.status = restResponse->StatusCode();
  c.resposta = restResponse->Content();
  auto json = std::make_shared<TJSONObject>();
  try {
    *json = TJSONObject::parse(c.resposta);
  } catch (const std::exception&) {
    throw Exception("A resposta não é um objeto JSON");
  }
  // A list such as [] or a bare number parses without error but has no members to look up, so it
  // is turned down with the same message as a text that is not JSON.
  if (!json->is_object()) throw Exception("A resposta não é um objeto JSON");
  // Reached only with an object in hand. GravaIdRavex relies on this and dereferences c.json
  // without testing it.
  c.json = std::move(json);
}

// Parses on the first request for a member and keeps the result in the call's mutable fields,
// which is how a const call can be filled in. An empty result can mean that the text did not
// parse, that the member is absent or that its value is empty; callers cannot tell these apart.
std::string Form::CampoResposta(const Chamada& c, const std::string& chave) const {
  if (!c.asciiLido) {
    // Marked before the attempt, so a text that fails to parse is not tried again for each member
    // asked for.
    c.asciiLido = true;
    const bool ascii =
        std::all_of(c.resposta.begin(), c.resposta.end(), [](unsigned char ch) { return ch < 0x80; });
    if (ascii && c.json) {
      c.ascii = c.json;
    } else if (auto doc = std::make_shared<TJSONObject>(); DocumentoAscii(c.resposta, *doc)) {
      c.ascii = std::move(doc);
    }
  }
  return c.ascii ? BuscaCampo(*c.ascii, chave) : std::string();
}

// Both conditions are needed: a 201 with success true is a refusal, and so is a 200 with success
// false. A refusal is not an exception; ChamaRavex deals with it according to the operation's
// `recusa`.
bool Form::Sucesso(const Chamada& c) const { return c.status == 200 && CampoResposta(c, "success") == "true"; }

// Logs the call's own status and body. The longer overload is for a caller whose row must show
// something else, such as a Pathfind operation without a document, which logs the address as the
// text sent.
void Form::Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                    const std::string& AIdentificador, int AOperacao) {
  GravaLogIntegracao(ARecurso, AOperacao, AIdAPI, c.status, AChave, c.corpo, c.resposta, AIdentificador);
}

void Form::Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                    const std::string& AIdentificador, int AOperacao, int AStatus, const std::string& AEnvio) {
  GravaLogIntegracao(ARecurso, AOperacao, AIdAPI, AStatus, AChave, AEnvio, c.resposta, AIdentificador);
}

// Needs the Trafegus resource to be the one VerificaRecurso opened last, since the code is read
// from that row. An empty code is accepted: Executa then leaves the header out.
Form::Chamada Form::ChamadaTrafegus(std::string url, TRESTRequestMethod metodo, std::string corpo) const {
  Chamada c{std::move(url), metodo, std::move(corpo)};
  // the application code the provider assigned: the API's domain in the console
  c.aplicacao = Q_ParametrosIntegracao->FieldByName("operador")->AsString();
  return c;
}

// Only fills the form's failure fields and shows the red line. It writes no log row and does not
// stop the flow, so the caller decides whether to abort, answer false or log the failure itself.
void Form::Falha(const Chamada& c, const std::string& ARecurso, const std::string& AIdentificador,
                 const std::string& ALinha) {
  vStatusCode = c.status;
  vRecurso = ARecurso;
  vJsonEnvio = c.corpo;
  vIdentificador = AIdentificador;
  exibirLog(ALinha, clRed);
}

// The statement must name its value :valor and its key as chaveNome says. The value is bound as
// text whatever the column, while the key keeps the type held in the Variant.
void Form::Atualiza(const std::string& sql, const std::string& valor, const std::string& chaveNome, const Variant& chave) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("valor")->SetAsString(valor);
  q->ParamByName(chaveNome)->SetValue(chave);
  q->ExecSQL();
}

// ---- one Ravex operation ---------------------------------------------------------------------

bool Form::ChamaRavex(const Ravex& r, double AIdAPI, const std::string& ARecurso, const std::function<Chamada()>& pedido,
                      const std::function<std::string(const Chamada&)>& grava) {
  // Runs the steps in a fixed order: the check, `pedido`, the request, `grava`, the green line,
  // the log row. `pedido` builds the call only after the check because it reads Recurso(). `grava`
  // stores what a success brings and returns the key of the log row.
  if (!r.progresso.empty()) exibirLog(r.progresso, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    if (r.estilo != Ravex::Estilo::E) Abort();
    vErro = true;
    return false;
  }
  if (!r.progressoDepois.empty()) exibirLog(r.progressoDepois, clBlack);
  // Built outside the try, so an error while reading datasets for the body goes straight to the
  // caller; it is not recorded as a failure of the provider.
  Chamada c = pedido();
  // The try covers `grava` as well as the request. An accepted call whose id cannot be stored
  // therefore ends as a failure too, with the answer in the red line.
  try {
    Executa(c);
    if (!Sucesso(c)) {
      switch (r.recusa) {
        case Ravex::Recusa::falha:
          // Abort raises an exception, which the catch below takes, so the refusal is recorded by
          // Falha like any other failure. It does not return, hence no break before the next case.
          Abort();
        case Ravex::Recusa::aviso:
          // This refusal and those below return before `grava` and Registra: nothing is stored, no
          // log row is written and the answer is true. A caller that must know whether the record
          // was found or accepted cannot go by the result alone.
          exibirLog(r.aviso, clHighlight);
          return true;
        case Ravex::Recusa::resposta:
          exibirLog(c.resposta, clRed);
          vErro = true;
          return true;
        case Ravex::Recusa::linha:
          exibirLog(c.resposta, clRed);
          return true;
        case Ravex::Recusa::aceita:
          return true;
      }
    }
    if (r.status200) vStatusCode = 200;
    // Stored before the green line and the log row, so that neither reports a success when the id
    // is missing or its update fails.
    const std::string chave = grava(c);
    if (!r.verde.empty()) exibirLog(r.verde, clGreen);
    // With identificadorDe set to "data", an answer holding "data": 4711 gives the row the
    // identifier "4711" in place of the fixed text.
    Registra(c, ARecurso, AIdAPI, chave, r.identificadorDe ? CampoResposta(c, r.identificadorDe) : r.identificador);
    return true;
  } catch (const std::exception&) {
    Falha(c, r.recursoFalha.empty() ? ARecurso : r.recursoFalha, r.pendente, r.falha + c.resposta + r.sufixo);
    // An Abort raised inside the catch leaves the method, so the operations of style A return only
    // on success or on a refusal their `recusa` tolerates. The form's failure fields are already
    // filled by Falha at this point.
    if (r.estilo == Ravex::Estilo::A) Abort();
    if (r.estilo == Ravex::Estilo::E) vErro = true;
    return false;
  }
}

// Meant to be called from a `grava`: what it throws is caught by ChamaRavex and becomes a failure
// of the operation. The id is also returned, for the operations that use it as the key of their
// log row.
std::string Form::GravaIdRavex(const Chamada& c, const char* membro, const std::string& sql, const Variant& chave) {
  const std::string id = CampoResposta(c, membro);
  // a success without the id it made (none, null, an object) is a failure: stored empty, the
  // record would be posted again at once
  bool valido = !Trim(id).empty();
  // For "data" the top-level member itself must be a number or a string: "data": 815 passes,
  // "data": {"id": 815} does not. An "id" is taken wherever the search finds it. The string_view
  // makes this a comparison of text, since two const char pointers would be compared by address.
  if (valido && std::string_view(membro) == "data") {
    const auto valor = c.json->find(membro);
    valido = valor != c.json->end() && (valor->is_number() || valor->is_string());
  }
  if (!valido) throw Exception(std::string("A resposta da Ravex não trouxe o identificador \"") + membro + "\"");
  Atualiza(sql, id, "chave", chave);
  return id;
}

namespace {

// Shared by the creation and the change of the same record. The parameter names :valor and :chave
// are fixed by GravaIdRavex, so a statement given to it has to use them.
constexpr const char* kIdCliente = "UPDATE NORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_CLIENTE = :chave";
constexpr const char* kIdEquipamento =
    "UPDATE NORVA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_EQUIPAMENTO = :chave";

}  // namespace

// ---- master data -----------------------------------------------------------------------------

bool Form::enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso) {
  // Filled while the request is built and used once it has succeeded, so the log row is keyed by
  // the type's Ravex id as the dataset held it before the call. The new id is stored under
  // vSequencialTipoCliente, which the caller must set together with vDescricaoTipoCliente.
  std::string chave;
  return ChamaRavex(
      {.progresso = "Enviando Tipo de Cliente...",
       .verde = "Tipo de Cliente enviado com sucesso...",
       .identificador = "Confirmação de Envio do Grupo de Referência Concluído",
       .pendente = "Envio de Grupo de Referência Pendente",
       .falha = "Atenção! Falha no Envio do Grupo de Referência - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["nome"] = vDescricaoTipoCliente;
        Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
        chave = Campo(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex");
        return c;
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data",
                "UPDATE NORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_TIPO_CLIENTE = :chave",
                Variant(vSequencialTipoCliente));
        return chave;
      });
}

namespace {

// Where a state's and a city's ids go: the order's delivery place when it has a state, else its
// customer; the update and its key.
std::pair<std::string, Variant> Localizacao(Form& f, const char* coluna) {
  // The order's statement takes the state from the delivery place and falls back on the
  // customer's, and identificaUF tells which one it was. An order with a delivery place that has
  // no state therefore sends the id to the customer, where the state came from.
  const bool local = Campo(f.Q_Pedido, "identificaUF") == "localEntrega" &&
                     !f.Q_Pedido->FieldByName("sequencial_local_entrega")->IsNull();
  return {local ? std::string("UPDATE NORVA_FIN.LOCAL_ENTREGA SET ") + coluna +
                      " = :valor WHERE SEQUENCIAL_LOCAL_ENTREGA = :chave"
                : std::string("UPDATE NORVA_FIN.CLIENTE SET ") + coluna + " = :valor WHERE CODIGO_CLIENTE = :chave",
          Variant(f.Q_Pedido->FieldByName(local ? "sequencial_local_entrega" : "codigo_cliente")->AsFloat())};
}

}  // namespace

// Looks the state up by its abbreviation, with the country fixed as "Brasil", and stores the id
// where Localizacao points. A state the provider does not know leaves the stored id as it was and
// still answers true.
bool Form::ObterEstado(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Buscando Estado...",
       .estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::aviso,
       .aviso = "Estado não encontrada",
       .verde = "Estado encontrado com sucesso...",
       .identificador = "ObterEstado",
       .pendente = "Localiza ObterEstado Pendente",
       .falha = "Atenção! Falha no ObterEstado - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        return Chamada{
            SubstituiParametroUrl(SubstituiParametroUrl(Recurso(), "sigla", Campo(Q_Pedido, "UF")), "pais", "Brasil")};
      },
      [&](const Chamada& c) {
        const auto [sql, chave] = Localizacao(*this, "ID_UF_RAVEX");
        GravaIdRavex(c, "id", sql, chave);
        return Campo(Q_Pedido, "sequencial_pedido");
      });
}

// The state's Ravex id is part of the address and comes from the open Q_Pedido. ObterEstado must
// have stored it and the dataset must have been read again since, or the search goes out with the
// old value. The progress line comes after the check, so it is not shown when the resource is
// pending.
bool Form::ObterCidade(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progressoDepois = "Buscando Cidade...",
       .estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::aviso,
       .aviso = "Cidade não encontrada",
       .verde = "Cidade encontrado com sucesso...",
       .identificador = "ObterCidade",
       .pendente = "Localiza ObterCidade Pendente",
       .falha = "Atenção! Falha no ObterCidade - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        return Chamada{SubstituiParametroUrl(
            SubstituiParametroUrl(Recurso(), "estadoId", Campo(Q_Pedido, "id_uf_ravex")), "nome", Campo(Q_Pedido, "cidade"))};
      },
      [&](const Chamada& c) {
        const auto [sql, chave] = Localizacao(*this, "ID_CIDADE_RAVEX");
        GravaIdRavex(c, "id", sql, chave);
        return Campo(Q_Pedido, "sequencial_pedido");
      });
}

namespace {

// The body shared by the creation and the change of a customer; only the creation sends cidadeId.
// grupoReferenciaId is the Ravex id of the customer's type, so enviarGrupoReferencia has to come
// first for a type not yet registered. A customer without a position goes with latitude and
// longitude 0, from the statement's NVL.
TJSONObject CorpoPontoReferencia(TQuery* q, bool comCidade) {
  TJSONObject corpo;
  corpo["codigo"] = Campo(q, "CODIGO_CLIENTE");
  corpo["tipoPessoa"] = "F";
  corpo["cnPjCpf"] = Campo(q, "CGC");
  corpo["numeroIdentificacao"] = Campo(q, "INSCRICAO_ESTADUAL");
  corpo["nome"] = Campo(q, "RAZAO_SOCIAL");
  corpo["telefone"] = Campo(q, "TELEFONE");
  corpo["email"] = Campo(q, "E_MAIL");
  corpo["contato"] = Campo(q, "CONTATO");
  corpo["endereco"] = Campo(q, "ENDERECO");
  corpo["complemento"] = "";
  corpo["bairro"] = Campo(q, "BAIRRO");
  corpo["cep"] = Campo(q, "CEP");
  corpo["latitude"] = Campo(q, "latitude");
  corpo["longitude"] = Campo(q, "longitude");
  corpo["grupoReferenciaId"] = Campo(q, "grupoReferenciaId");
  if (comCidade) corpo["cidadeId"] = Campo(q, "id_cidade_Ravex");
  return corpo;
}

}  // namespace

// The customer's data come from Q_Pedido while the id is stored under vCodigoCliente, so both must
// refer to the same customer. The city's id must already be in the open row. The new id is also
// the key of the log row.
bool Form::enviarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Enviando Ponto de Referencia...",
       .status200 = true,
       .verde = "Ponto de Referência enviado com sucesso...",
       .identificador = "Envio de Ponto de Referência Concluído",
       .pendente = "Envio de Ponto de Referência Pendente",
       .falha = "Atenção! Falha no Envio do Ponto de Referência - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] { return Chamada{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(CorpoPontoReferencia(Q_Pedido, true))}; },
      [&](const Chamada& c) { return GravaIdRavex(c, "data", kIdCliente, Variant(vCodigoCliente)); });
}

// The customer's id is appended straight to the configured address, which must therefore end where
// a path segment can begin. The answer names the record in "id", not in "data" as the creation
// does, and that id is stored again.
bool Form::alterarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Alterando Ponto de Referência...",
       .status200 = true,
       .verde = "Ponto de Referência alterado com sucesso...",
       .identificador = "Update de Ponto de Referência Concluído",
       .pendente = FloatToStr(vSequencialRomaneio),
       .falha = "Atenção! Falha na Alteração do Ponto de Referência - "},
      AIdAPI, ARecurso,
      [&] {
        return Chamada{Recurso() + CodificaValorUrl(Campo(Q_Pedido, "pontoReferenciaId")), TRESTRequestMethod::rmPUT,
                       JsonCompacto(CorpoPontoReferencia(Q_Pedido, false))};
      },
      [&](const Chamada& c) { return GravaIdRavex(c, "id", kIdCliente, Variant(vCodigoCliente)); });
}

// The body comes from the current row of Q_ItemPedido and the id is stored under
// vSequencialProduto, so the caller keeps the two in step. Style A2 makes a failure answer false
// instead of aborting, which leaves the caller to decide about the remaining products.
bool Form::enviarProdutos(double AIdAPI, const std::string& ARecurso) {
  const std::string produto = FloatToStr(vSequencialProduto);
  return ChamaRavex(
      {.progresso = "Enviando Produto: " + produto,
       .estilo = Ravex::Estilo::A2,
       .verde = "Produto: " + produto + " enviado com sucesso!",
       .identificador = "Envio de Produto Concluído",
       .pendente = "Envio de Produto Pendente",
       .falha = "Atenção! Falha no Envio do Produto - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["codigo"] = Campo(Q_ItemPedido, "codigo_produto");
        corpo["descricao"] = Campo(Q_ItemPedido, "descricao");
        corpo["unidade"] = Campo(Q_ItemPedido, "unidade_medida_indea");
        corpo["pesoLiquido"] = Campo(Q_ItemPedido, "peso_liquido");
        corpo["pesoBruto"] = Campo(Q_ItemPedido, "peso_bruto");
        return Chamada{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data", "UPDATE NORVA_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_PRODUTO = :chave",
                Variant(vSequencialProduto));
        return produto;
      });
}

// The id is stored on the fleet type, so the vehicles of that type share it and enviarVeiculoRavex
// can send it as tipoVeiculoId. The tare sent is the highest among the type's vehicles: with 7000
// and 7400 registered, 7400 goes.
bool Form::enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso) {
  std::string tipo;
  return ChamaRavex(
      {.progresso = "Enviando Tipo Veículo...",
       .verde = "Tipo Veículo enviado com sucesso...",
       .identificador = "Envio de Tipo Veículo Concluído",
       .pendente = "Envio de Tipo Veículo Pendente",
       .falha = "Atenção! Falha no Envio do Tipo Veículo - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["nome"] = Campo(Q_TipoVeiculo, "nome");
        corpo["peso"] = Campo(Q_TipoVeiculo, "peso");
        corpo["cubagem"] = Campo(Q_TipoVeiculo, "cubagem");
        corpo["tara"] = Campo(Q_TipoVeiculo, "tara");
        corpo["descricao"] = "";
        corpo["ehCavalo"] = false;
        Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
        tipo = Campo(Q_TipoVeiculo, "codigo_tipo");
        return c;
      },
      [&](const Chamada& c) {
        // The key is passed as the field's own value, keeping the column's type; the text form in
        // `tipo` serves only the log row.
        GravaIdRavex(c, "data", "UPDATE NORVA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_TIPO = :chave",
                Q_TipoVeiculo->FieldByName("codigo_tipo")->Value());
        return tipo;
      });
}

// The method answers true for an unknown carrier too, so the caller has to read
// vExisteTransportadora. It is cleared on entry to keep the result of an earlier search from
// showing through.
bool Form::localizarTransportadora(double AIdAPI, const std::string& ARecurso) {
  // a refusal is a carrier the provider does not know
  vExisteTransportadora = false;
  return ChamaRavex(
      {.progresso = "Localizando Transportadora...",
       .recusa = Ravex::Recusa::aceita,
       .verde = "Atualização Transportadora enviado com sucesso...",
       .identificadorDe = "id",
       .pendente = "Consulta de Transportadora Pendente",
       .falha = "Atenção! Falha na Consulta da Transportadora - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso, [&] { return Chamada{Recurso() + CodificaValorUrl(Campo(Q_TipoVeiculo, "CNPJ_CPF"))}; },
      [&](const Chamada& c) {
        // The document number searched came from Q_TipoVeiculo but the id is stored under the
        // owner in Q_Veiculo, so both datasets must be open on the same vehicle.
        vExisteTransportadora = true;
        GravaIdRavex(c, "id",
                "UPDATE NORVA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_PROPRIETARIO = :chave",
                Q_Veiculo->FieldByName("codigo_proprietario")->Value());
        return Campo(Q_Veiculo, "codigo_proprietario");
      });
}

// The carrier's and the type's Ravex ids are read from the open Q_Veiculo, so they must have been
// stored and the dataset read again before this call. The axles follow from the wheel arrangement
// in the statement: '02' and '05' give 2, any other value gives 3.
bool Form::enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Enviando Veículo",
       .verde = "Veículo enviado com sucesso...",
       .identificadorDe = "data",
       .pendente = "Envio de Veículo Pendente",
       .falha = "Atenção! Falha no Envio do Veículo - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["transportadoraId"] = Campo(Q_Veiculo, "transportadorid");
        corpo["tipoVeiculoId"] = Campo(Q_Veiculo, "tipoVeiculoId");
        corpo["frota"] = Campo(Q_Veiculo, "frota");
        corpo["placa"] = Campo(Q_Veiculo, "placa");
        corpo["peso"] = CampoPonto(Q_Veiculo, "peso");
        corpo["cubagem"] = Campo(Q_Veiculo, "cubagem");
        corpo["tara"] = CampoPonto(Q_Veiculo, "tara");
        corpo["eixos"] = Campo(Q_Veiculo, "tipo_rodado");
        corpo["spot"] = false;
        corpo["estrangeiro"] = false;
        return Chamada{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data", kIdEquipamento, Q_Veiculo->FieldByName("CODIGO_EQUIPAMENTO")->Value());
        return Campo(Q_Veiculo, "CODIGO_EQUIPAMENTO");
      });
}

// Sends neither the carrier nor the plate, only the type and the measures. The answer must still
// bring the id in "data": an accepted change without it ends as a failure.
bool Form::alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Enviando Atualização Veículo...",
       .verde = "Veículo enviado com sucesso...",
       .identificadorDe = "data",
       .pendente = "Atualização de Veículo Pendente",
       .falha = "Atenção! Falha na Atualização do Veículo - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["tipoVeiculoId"] = Campo(Q_Veiculo, "tipoVeiculoId");
        corpo["frota"] = Campo(Q_Veiculo, "frota");
        corpo["peso"] = Campo(Q_Veiculo, "peso");
        corpo["cubagem"] = Campo(Q_Veiculo, "cubagem");
        corpo["tara"] = Campo(Q_Veiculo, "tara");
        corpo["spot"] = true;
        // the vehicle's own id: the owner's would update another record
        return Chamada{Recurso() + CodificaValorUrl(Campo(Q_Veiculo, "equipamentoId")), TRESTRequestMethod::rmPUT,
                       JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data", kIdEquipamento, Q_Veiculo->FieldByName("CODIGO_EQUIPAMENTO")->Value());
        return Campo(Q_Veiculo, "CODIGO_EQUIPAMENTO");
      });
}

// ---- orders ----------------------------------------------------------------------------------

namespace {

// A weight sum as the mask 'FM9999999999999d00' writes it, with the point.
std::string PesoPedido(TField* campo) {
  // The mask has no digit before the separator for values below one, so that zero is taken off:
  // 0.5 gives "0,50", then ",50" and finally ".50", while 12.3 gives "12.30". Zero itself becomes
  // ".00". A null weight gives an empty text, not a zero.
  if (campo->IsNull()) return {};
  std::string texto = FormatFloat("0.00", campo->AsFloat());
  if (texto.rfind("0,", 0) == 0) texto.erase(0, 1);
  return Ponto(texto);
}

}  // namespace

bool Form::enviarPedido(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Enviando Pedido",
       .estilo = Ravex::Estilo::A2,
       .status200 = true,
       .identificador = "Confirmação de Envio do Pedido Concluído",
       .pendente = "Envio de Pedido Pendente",
       .falha = "Atenção! Falha no Envio do Pedido - ",
       .sufixo = kVerique},
      AIdAPI, ARecurso,
      [&] {
        // The weights are read again for each order because the dataset keeps the result of the
        // previous one. They are selected by vSequencialPedido while the rest of the body comes
        // from Q_Pedido, so the two must name the same order.
        Q_Peso->Close();
        Q_Peso->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
        Q_Peso->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
        Q_Peso->Open();
        TJSONObject corpo;
        corpo["numero"] = Campo(Q_Pedido, "SEQUENCIAL_PEDIDO");
        corpo["estimativaEntrega"] = DataRavex(Q_Pedido->FieldByName("DATA_ENTREGA")->AsDateTime());
        corpo["dataPedido"] = DataRavex(Q_Pedido->FieldByName("DATA_EMISSAO")->AsDateTime());
        // the first product's weight, for gross and net alike
        corpo["pesoBruto"] = PesoPedido(Q_Peso->FieldByName("PESO_BRUTO"));
        corpo["pesoLiquido"] = PesoPedido(Q_Peso->FieldByName("PESO_BRUTO"));
        corpo["valorPedido"] = CampoPonto(Q_Pedido, "valor");
        corpo["observacoes"] = Campo(Q_Pedido, "OBSERVACAO");
        corpo["unidadeId"] = Campo(Q_Parametros, "id_empresa_ravex");
        corpo["pontoReferenciaId"] = Campo(Q_Pedido, "pontoReferenciaId");
        return Chamada{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        // The id stored here is what enviarItensPedido puts in its address, so an order has to be
        // accepted before its items can be sent.
        return GravaIdRavex(c, "data",
                       "UPDATE NORVA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_PEDIDO = :chave",
                       Variant(vSequencialPedido));
      });
}

// The order's and the product's Ravex ids come from the current row of Q_ItemPedido. They must
// have been stored before that dataset was opened, or the address and produtoId go out with the
// values it read earlier. The item's id is stored under vSequencialItemPedido, which the caller
// sets to match the row.
bool Form::enviarItensPedido(double AIdAPI, const std::string& ARecurso) {
  const std::string item = FloatToStr(vSequencialItemPedido);
  return ChamaRavex(
      {.progresso = "Enviando Item: " + item,
       .estilo = Ravex::Estilo::A2,
       .verde = "Itens do Pedido: " + item + " enviado com sucesso...",
       .identificador = "Confirmação de Envio de Itens do Pedido Concluído",
       .pendente = "Envio de Itens do Pedido Pendente",
       .falha = "Atenção! Falha no Envio de Itens do Pedido - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        TJSONObject corpo;
        corpo["quantidade"] = Campo(Q_ItemPedido, "quantidade");
        corpo["valorUnitario"] = CampoPonto(Q_ItemPedido, "valor_unitario");
        corpo["produtoId"] = Campo(Q_ItemPedido, "prod_integracao_ravex");
        return Chamada{SubstituiParametroUrl(Recurso(), "id_pedido", Campo(Q_ItemPedido, "ped_integracao_ravex")),
                       TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data",
                "UPDATE NORVA_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_ITEM_PEDIDO = :chave",
                Variant(vSequencialItemPedido));
        return item;
      });
}

// ---- the billed trip -------------------------------------------------------------------------

bool Form::localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso) {
  // The load's number is both the last part of the address and the key of the log row. It is the
  // same value enviarViagemFaturada sends as "identificador", which is what makes the trip
  // findable. Nothing is stored, and a trip not found also answers true, with vErro untouched.
  std::string identificador;
  return ChamaRavex(
      {.progresso = "Localizando Viagem Faturada",
       .estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::aviso,
       .aviso = "Viagem Faturada não encontrada",
       .verde = "Viagem Faturada encontrada",
       .identificador = "Localiza Viagem Faturada",
       .pendente = "Localiza Viagem Faturada Pendente",
       .falha = "Atenção! Falha no Localiza Viagem Faturada - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        identificador = Campo(Q_ViagemFaturada, "identificador");
        return Chamada{Recurso() + CodificaValorUrl(identificador)};
      },
      [&](const Chamada&) { return identificador; });
}

// A refusal answers true but sets vErro, so a caller has to test vErro before going on to the
// deliveries.
bool Form::enviarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.progresso = "Enviando Viagem Faturada",
       .estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::resposta,
       .verde = "Viagem Faturada enviada com sucesso",
       .identificador = "Confirmação de Envio de Viagem Faturada Concluído",
       .pendente = "Envio de Viagem Faturada Pendente",
       .falha = "Atenção! Falha no Envio de Viagem Faturada - ",
       .sufixo = kVerique},
      AIdAPI, ARecurso,
      [&] {
        const TDateTime inicio = RetornaDataServidor();
        // A TDateTime counts days, so adding 1 puts the estimated end one day after the start.
        const TDateTime fim = RetornaDataServidor() + 1;
        TQuery* q = Q_ViagemFaturada;
        TJSONObject corpo;
        corpo["identificador"] = Campo(q, "identificador");
        corpo["estimativaInicio"] = DataRavex(inicio);
        corpo["estimativaFim"] = DataRavex(fim);
        corpo["temperaturaMinima"] = Campo(q, "temperaturaminima");
        corpo["temperaturaMaxima"] = Campo(q, "temperaturamaxima");
        corpo["produto"] = "";
        corpo["observacoes"] = "";
        corpo["tipo"] = Campo(q, "tipo");
        corpo["pesoBrutoTotal"] = CampoPonto(q, "pesobrutototal");
        corpo["pesoLiquidoTotal"] = CampoPonto(q, "pesoliquidototal");
        corpo["valor"] = CampoPonto(q, "valor");
        corpo["numeroOrdemCarregamento"] = "";
        corpo["kmEstimado"] = Campo(q, "kmestimado");
        corpo["quantidadeCaixas"] = Campo(q, "quantidadecaixas");
        corpo["possuiOrdemEspecial"] = false;
        corpo["divisaoEmpresarial"] = Campo(q, "divisaoempresarial");
        corpo["computarIndicador"] = true;
        // The same name serves as JSON member and as column, differing only in case. An alias
        // changed in the trip's statement must be changed here too.
        for (const char* k : {"origemId", "destinoId", "tabelaFreteId", "motoristaId"}) corpo[k] = Campo(q, k);
        corpo["embarcadorId"] = Campo(q, "Id_Embarcador_Ravex");
        for (const char* k : {"unidadeId", "cooperativaId", "transportadoraId", "veiculoId", "viagemPlanejadaId", "projetoId"})
          corpo[k] = Campo(q, k);
        return Chamada{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        // The deliveries' addresses are built from this id. The statement gives '0' for a load
        // without one, so Q_ViagemFaturada has to be opened again after this update for
        // enviarEntrega to see the real value.
        GravaIdRavex(c, "data",
                "UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :valor WHERE SEQUENCIAL_ROMANEIO = :chave",
                Variant(vSequencialRomaneio));
        return std::string();
      });
}

bool Form::localizarEntrega(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::aviso,
       .aviso = "Entrega não encontrada",
       .verde = "Entrega encontrada",
       .identificador = "Localiza Entrega",
       .pendente = "Localiza Entrega Pendente",
       .falha = "Atenção! Falha no Localiza Entrega - ",
       .sufixo = kVerifique},
      AIdAPI, ARecurso,
      [&] {
        // The placeholder speaks of the order, but the value put there is the Ravex id of the
        // order's customer. The trip's id comes from Q_ViagemFaturada and the customer's from the
        // current row of Q_Entregas.
        return Chamada{SubstituiParametroUrl(
            SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
            "id_integracao_ravex_pedido", Campo(Q_Entregas, "pontoReferenciaID"))};
      },
      [&](const Chamada&) { return Campo(Q_ViagemFaturada, "identificador"); });
}

// Sends the current row of Q_Entregas and stores the id under vSequencialPedido, which the caller
// must set from the same row. As with the trip, a refusal answers true and is told only by vErro.
bool Form::enviarEntrega(double AIdAPI, const std::string& ARecurso) {
  return ChamaRavex(
      {.estilo = Ravex::Estilo::E,
       .recusa = Ravex::Recusa::resposta,
       .verde = "Entrega enviada com sucesso",
       .identificador = "Confirmação de Envio de Entrega Concluído",
       .pendente = "Envio de Entrega Pendente",
       .falha = "Atenção! Falha no Envio de Entrega - ",
       .sufixo = kVerique},
      AIdAPI, ARecurso,
      [&] {
        TQuery* q = Q_Entregas;
        TJSONObject corpo;
        // The sequence runs against the loading order, so what was loaded last is delivered first:
        // of three orders loaded as 1, 2 and 3, the third gets sequence 1.
        corpo["sequencia"] = Campo(q, "sequencia");
        corpo["quantidadeEstimadaNotasFiscais"] = Campo(q, "quantidadeestimadanotasfiscais");
        corpo["latitude"] = Campo(q, "latitude");
        corpo["longitude"] = Campo(q, "longitude");
        corpo["dataEstimadaInicioEntrega"] = nullptr;
        corpo["dataEstimadaFimEntrega"] = nullptr;
        corpo["pesoBruto"] = CampoPonto(q, "PESO_BRUTO");
        corpo["pesoLiquido"] = CampoPonto(q, "PESO_LIQUIDO");
        corpo["cubagem"] = 0;
        corpo["tipoCliente"] = Campo(q, "tipocliente");
        corpo["cidade"] = Campo(q, "cidade");
        corpo["bairro"] = Campo(q, "bairro");
        corpo["pontoReferenciaId"] = Campo(q, "pontoReferenciaID");
        corpo["agendamentoDataHora"] = nullptr;
        return Chamada{
            SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
            TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data",
                "UPDATE NORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :valor WHERE SEQUENCIAL_PEDIDO = :chave",
                Variant(vSequencialPedido));
        return FloatToStr(vSequencialPedido);
      });
}

// Sends the invoice and, only if it was accepted, its items. The caller sets vSequencialNota to
// the id_nota_fiscal of the current row, since both the invoice's update and the opening of its
// items depend on it.
bool Form::enviarNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  const bool enviada = ChamaRavex(
      {.estilo = Ravex::Estilo::A2,
       .verde = "Nota Fiscal enviada com sucesso",
       .identificador = "Confirmação de Envio de Nota Fiscal Concluído",
       .pendente = "Envio de Notas Fiscais Pendente",
       .falha = "Atenção! Falha no Envio de Notas Fiscais - ",
       .sufixo = kVerique},
      AIdAPI, ARecurso,
      [&] {
        TQuery* q = Q_NotasFiscais;
        TJSONObject corpo;
        corpo["sequencia"] = Campo(q, "sequencia");
        corpo["numero"] = Campo(q, "numero");
        corpo["serie"] = Campo(q, "serie");
        corpo["tipoOperacao"] = Campo(q, "tipoOcorrencia");
        corpo["estimativaInicio"] = nullptr;
        corpo["estimativaFim"] = nullptr;
        corpo["pesoBruto"] = CampoPonto(q, "pesoBruto");
        corpo["pesoLiquido"] = CampoPonto(q, "pesoLiquido");
        corpo["cubagem"] = 0;
        corpo["valor"] = CampoPonto(q, "valor");
        corpo["quantidadeCaixas"] = CampoPonto(q, "quantidadeCaixas");
        corpo["observacoes"] = nullptr;
        corpo["numeroOrdem"] = nullptr;
        corpo["ordemEspecial"] = false;
        // An invoice without an authorised CT-e has these columns null from the outer join, and
        // the three members are then left out altogether. The number is tested because the value
        // cannot tell: the statement turns its null into 0.
        if (!q->FieldByName("numeroCte")->IsNull()) {
          corpo["numeroCte"] = Campo(q, "numeroCte");
          corpo["dataEmissaoCte"] = DataRavex(q->FieldByName("dataEmissaoCte")->AsDateTime());
          corpo["valorCte"] = CampoPonto(q, "valorCte");
        }
        corpo["remetenteId"] = Campo(q, "remetendeId");
        corpo["quantidadeEstimadaItens"] = CampoPonto(q, "quantidadeEstimadaItens");
        corpo["gerenteId"] = 0;
        corpo["supervisorId"] = 0;
        corpo["vendedorId"] = 0;
        corpo["numeroPedido"] = Campo(q, "numeroPedido");
        // The column numeroPedido holds the delivery's Ravex id, not the order's number, which is
        // why it fits the address as well as the body. enviarEntrega must have stored it before
        // Q_NotasFiscais was opened.
        return Chamada{SubstituiParametroUrl(
                           SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(q, "id_viagem_monitoramento")),
                           "id_entrega_monitoramento", Campo(q, "numeroPedido")),
                       TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data",
                "UPDATE NORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_NOTA_FISCAL = :chave",
                Variant(vSequencialNota));
        return FloatToStr(vSequencialNota);
      });
  if (!enviada) return false;
  openQuerys("MonitoramentoRavex");
  // Comes after the invoice's update, because the items' statement also reads the invoice's new id
  // and each item's address is built from it.
  AbreItensNota(*this);
  exibirLog("Enviando Itens da Nota Fiscal", clBlack);
  for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
    const std::string item = Campo(Q_ItensNotasFiscais, "id_item_nota");
    // Items that already have an id are skipped, so sending again resumes where an earlier run
    // stopped: if items 1 and 2 of four were stored, only 3 and 4 go out.
    if (Q_ItensNotasFiscais->FieldByName("id_integracao_monitoramento")->IsNull()) {
      vSequencialItemNota = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsFloat();
      exibirLog("Item Nota Fiscal: " + item, clBlack);
      // False means a failure, not a refusal, and the remaining items are then left without an id.
      // The invoice itself was accepted, so the method still answers true.
      if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) break;
    } else {
      exibirLog("Item Nota Fiscal: " + item + " já está integrado com Ravex", clHighlight);
    }
  }
  return true;
}

// A refused item gets no id, so a later pass of the loop in enviarNotasFiscais finds it still to
// be sent. The id of an accepted one is stored under vSequencialItemNota, which that loop sets
// just before the call.
bool Form::enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  // a refusal is a red line: the next item is still sent
  return ChamaRavex(
      {.estilo = Ravex::Estilo::A2,
       .recusa = Ravex::Recusa::linha,
       .verde = "Itens da Nota Fiscal enviado com sucesso...",
       .identificador = "Envio Itens da Nota Fiscal Concluído",
       .pendente = "Envio de Itens da Nota Fiscal Pendente",
       .falha = "Atenção! Falha no Envio de Itens da Nota Fiscal - ",
       .sufixo = kVerique},
      AIdAPI, ARecurso,
      [&] {
        TQuery* q = Q_ItensNotasFiscais;
        TJSONObject corpo;
        for (const char* k : {"sequencia", "referenciaItem", "descricaoItem", "unidade"}) corpo[k] = Campo(q, k);
        // Kept apart from the texts above because these are decimal values: "12,5" goes as "12.5",
        // whereas a comma inside a description must stay.
        for (const char* k : {"valorUnitario", "quantidade", "pesoBruto", "pesoLiquido"}) corpo[k] = CampoPonto(q, k);
        corpo["prioridade"] = Campo(q, "prioridade");
        corpo["validoAte"] = nullptr;
        corpo["dataFabricacao"] = nullptr;
        corpo["produtoId"] = Campo(q, "produtoId");
        // The address needs three ids, of the trip, the delivery and the invoice, each filled into
        // the result of the previous step. They come from the item's own row, so no other dataset
        // has to be positioned for this.
        std::string url = SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(q, "id_viagem_monitoramento"));
        url = SubstituiParametroUrl(url, "id_entrega_monitoramento", Campo(q, "id_entrega_monitoramento"));
        url = SubstituiParametroUrl(url, "id_integracao_monitoramento_nota", Campo(q, "id_monitoramento_nota"));
        return Chamada{url, TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
      },
      [&](const Chamada& c) {
        GravaIdRavex(c, "data",
                "UPDATE NORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_ITEM_NOTA = :chave",
                Variant(vSequencialItemNota));
        return FloatToStr(vSequencialItemNota);
      });
}

// Goes from the load to its deliveries, its invoices and each invoice's items. It moves
// vSequencialPedido, vSequencialNota and vSequencialItemNota along as it goes, so a caller must
// set them again before relying on them.
void Form::LimpaIdsViagem() {
  Atualiza("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :valor WHERE SEQUENCIAL_ROMANEIO = :chave", "",
           "chave", Variant(vSequencialRomaneio));
  openQuerys("MonitoramentoRavex");
  for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
    vSequencialPedido = Q_Entregas->FieldByName("sequencial_pedido")->AsFloat();
    Atualiza("UPDATE NORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :valor WHERE SEQUENCIAL_PEDIDO = :chave", "",
             "chave", Variant(vSequencialPedido));
  }
  for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
    // Has to be set before AbreItensNota, which selects the items by it; otherwise the items of
    // the previous invoice would be opened. The outer loop keeps its place because only the items'
    // dataset is reopened.
    vSequencialNota = Q_NotasFiscais->FieldByName("id_nota_fiscal")->AsFloat();
    Atualiza("UPDATE NORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_NOTA_FISCAL = :chave", "",
             "chave", Variant(vSequencialNota));
    AbreItensNota(*this);
    for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
      vSequencialItemNota = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsFloat();
      Atualiza("UPDATE NORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_ITEM_NOTA = :chave", "",
               "chave", Variant(vSequencialItemNota));
    }
  }
}

bool Form::cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  // a refusal leaves every id in place, the answer in red
  return ChamaRavex(
      {.progresso = "Cancelando Viagem Faturada",
       .estilo = Ravex::Estilo::A2,
       .recusa = Ravex::Recusa::linha,
       .status200 = true,
       .verde = "Viagem Faturada cancelada com sucesso",
       .identificador = "Cancelamento Viagem Faturada Concluído",
       .pendente = "Cancelamento de Viagem Faturada Pendente",
       .falha = "Atenção! Falha no Cancelamento da Viagem Faturada - ",
       .sufixo = kVerique,
       .recursoFalha = "cancelarViagemFaturada"},
      AIdAPI, ARecurso,
      [&] {
        // Opens the datasets again before building the address, so the trip to cancel is the one
        // stored now and not one read when the screen was opened.
        openQuerys("MonitoramentoRavex");
        TJSONObject corpo;
        corpo["motivoId"] = 20020;
        return Chamada{
            SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
            TRESTRequestMethod::rmPUT, JsonCompacto(corpo)};
      },
      [&](const Chamada&) {
        // Runs only once the provider has accepted the cancellation; cleared earlier, the trip's
        // id would be lost for another attempt if the provider refused. An error in the clearing
        // counts as a failure of the operation and answers false.
        LimpaIdsViagem();
        return std::string();
      });
}
