/*
 * Registers receivable titles as slips with the PlugBoleto HTTP service, fetches the slips as
 * PDFs, and stores them in the database or writes a batch to disk for printing. The steps are tied
 * together by the integration id: inclusion writes it on the title, and both the query and the
 * batch print start from it. Fetching takes three calls: ask for the situation of the ids, request
 * a print protocol for the printable ones, then poll that protocol until a PDF arrives. Writes go
 * through one helper that commits each of them on the shared connection, so a later failure does
 * not undo slips and ids recorded earlier in the run.
 */
#include "U_PlugBoleto.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "U_DeDadosParaJSON.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "net/FormEncoding.h"
#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "rtl/Encoding.h"
#include "shell/Shell.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace {

using json = nlohmann::json;

const char* const kCaixaAviso = ".:: Advertência ::.";

// An unset variable and one holding only blanks both come back as empty text, so callers need a
// single test for "not configured".
std::string Ambiente(const char* nome) {
  const char* valor = std::getenv(nome);
  return valor ? Trim(valor) : std::string();
}

// The body as the service takes it: the workstation's code page.
std::string Ansi(const std::string& texto) { return TEncoding::ANSI().GetBytes(texto); }

// A reply of the service, parsed; an unreadable one is an error of the run.
json Resposta(const std::string& texto) {
  // The library's parse error is turned into the application's own exception, quoting at most the
  // first 200 bytes of the reply so that a long HTML page does not fill the message.
  try {
    return json::parse(texto);
  } catch (const json::exception&) {
    throw Exception("A resposta do PlugBoleto não pôde ser lida: " + texto.substr(0, 200));
  }
}

// Lookups can be chained without checks: a missing member, or a parent that is not an object,
// yields a shared null that can itself be searched. The result is a reference into `objeto`, so a
// caller passing a temporary must copy it within the same statement, as the callers reading
// "_dados" straight from a parsed reply do.
const json& Membro(const json& objeto, const char* nome) {
  static const json nada;
  if (!objeto.is_object()) return nada;
  const auto it = objeto.find(nome);
  return it == objeto.end() ? nada : *it;
}

// A member read as text whatever its JSON type ("" for null or absent).
std::string Texto(const json& valor) {
  if (valor.is_null()) return {};
  if (valor.is_string()) return valor.get<std::string>();
  return valor.dump();
}

std::string Encode(const std::string& id) { return net::FormEncode(id); }

// Blocks the calling thread for the whole interval and handles window messages only afterwards.
// Event handlers can therefore run in the middle of a download loop.
void Espera(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (Application) Application->ProcessMessages();
}

void Aviso(const std::string& texto) { Application->MessageBox(texto, kCaixaAviso, MB_ICONWARNING | MB_OK); }

// A write of its own, committed at once: what it records survives whatever the run does next.
void Grava(const std::function<void()>& escrita) {
  // A transaction that is already open is joined, not nested, and the commit here ends it along
  // with any row lock it holds. The E-DOC branch of the query relies on this to release its lock
  // together with the insert.
  TDatabase* conexao = DataModule_Library->Database1;
  if (!conexao->InTransaction()) conexao->StartTransaction();
  try {
    escrita();
    conexao->Commit();
  } catch (...) {
    if (conexao->InTransaction()) conexao->Rollback();
    throw;
  }
}

// Empty text covers both a title that does not exist and one without an id; the inclusion treats
// the two alike and sends the slip.
std::string IdGravado(const Variant& titulo) {
  auto q = framework::ConsultaAvulsa(
      "SELECT ID_INTEGRACAO_PLUGBOLETO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q->ParamByName("SEQ")->SetValue(titulo);
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}

// The title gets the id together with the remittance type its account has at this moment, so a
// later change to the account does not alter it. An account that is not found gives an empty type.
void GravaId(const Variant& titulo, const Variant& conta, const std::string& id) {
  auto tipo = framework::ConsultaAvulsa(
      "SELECT TIPO_REMESSA FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQ");
  tipo->ParamByName("SEQ")->SetValue(conta);
  tipo->Open();
  const std::string tipoRemessa = tipo->IsEmpty() ? std::string() : tipo->Fields(0)->AsString();
  Grava([&] {
    auto q = framework::ConsultaAvulsa(
        "UPDATE NORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID, TIPO_REMESSA = :TIPO\n"
        " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
    q->ParamByName("ID")->SetAsString(id);
    q->ParamByName("TIPO")->SetAsString(tipoRemessa);
    q->ParamByName("SEQ")->SetValue(titulo);
    q->ExecSQL();
  });
}

// The failure list's error as the log shows it: the "erros" member as JSON text without braces.
std::string TextoErro(const json& falha) {
  // Text is taken as it is and any other JSON is serialised, so {"campo":"x"} is logged as
  // "campo":"x" while square brackets stay. The replace handler keeps malformed UTF-8 from the
  // service from throwing while an error is being reported. An absent member comes out as the word
  // null.
  const json& erros = Membro(Membro(falha, "_erro"), "erros");
  std::string texto = erros.is_string() ? erros.get<std::string>() : erros.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string limpo;
  for (char c : texto)
    if (c != '{' && c != '}') limpo += c;
  return limpo;
}

// "Ocorreu algum Erro..." for the statuses the print batch stops on.
bool ErroLote(int status) { return status == 400 || status == 401 || status == 403 || status == 404; }

// The situation of the ids, one object per slip the service knows.
json Situacoes(TIdHTTP& http, const TConfiguracaoPlugBoleto& cfg, const std::vector<std::string>& ids) {
  // Each id is encoded on its own and the commas are added afterwards, so the separators stay
  // literal: two ids a and b give "a,b". A reply whose "_dados" is not an array becomes an empty
  // array, which lets callers test only for emptiness.
  std::string lista;
  for (const std::string& id : ids) lista += (lista.empty() ? "" : ",") + Encode(id);
  const json dados = Membro(Resposta(http.Get(cfg.Url + "/api/v1/boletos?IdIntegracao=" + lista)), "_dados");
  return dados.is_array() ? dados : json::array();
}

// The protocol of a print request; an answer that names no usable protocol is the service's
// refusal of the batch.
std::string Protocolo(const json& resposta) {
  // Two outcomes are kept apart: a refusal returns empty text for the caller to handle, while a
  // malformed protocol throws. The character check matters because the protocol is later placed
  // unencoded in the path of the download address.
  const std::string situacao = AnsiUpperCase(Texto(Membro(resposta, "_status")));
  const std::string protocolo = Texto(Membro(Membro(resposta, "_dados"), "protocolo"));
  if (situacao == "FALHA" || situacao == "ERRO" || protocolo.empty()) return {};
  if (!plugboleto::IdentificadorSeguro(protocolo))
    throw Exception("O PlugBoleto respondeu um protocolo de impressão inválido: " + protocolo.substr(0, 60));
  return protocolo;
}

// The print batch of a protocol, fetched until it is a PDF; empty when it never became one.
std::string BaixaLote(TIdHTTP& http, const TConfiguracaoPlugBoleto& cfg, const std::string& protocolo) {
  // The pause comes before each retry but not before the first attempt, so n attempts cost n-1
  // intervals. Readiness is judged by the leading "%PDF-" alone; any other body counts as not
  // ready yet. An HTTP error raised by the request is not retried here and reaches the caller.
  for (int tentativa = 0; tentativa < plugboleto::kTentativasDownload; ++tentativa) {
    if (tentativa > 0) Espera(plugboleto::kIntervaloDownloadMs);
    std::string corpo = http.Get(cfg.UrlImpressao + "/api/v1/boletos/impressao/lote/" + protocolo);
    if (corpo.rfind("%PDF-", 0) == 0) return corpo;
  }
  return {};
}

std::string PedidoImpressao(TDataSet* titulos, const std::vector<std::string>& ids) {
  TStringList lista;
  for (const std::string& id : ids) lista.Add(id);
  std::string corpo;
  montarJSONImpressao(titulos, MapeamentoImpressao, corpo, lista);
  return corpo;
}

bool TemBoletoGravado(const Variant& titulo) {
  auto q = framework::ConsultaAvulsa(
      "SELECT 1 FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q->ParamByName("SEQ")->SetValue(titulo);
  q->Open();
  return !q->IsEmpty();
}

}  // namespace

namespace plugboleto {

// Accepts 1 to 100 letters, digits, hyphens and underscores: "ab-12_x" passes, "a/b" and "a.b" do
// not. Values that pass can go into a URL path or a file name without adding separators. The
// unsigned char matters, since isalnum is undefined for negative values.
bool IdentificadorSeguro(const std::string& Texto) {
  if (Texto.empty() || Texto.size() > 100) return false;
  for (unsigned char c : Texto)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace plugboleto

TConfiguracaoPlugBoleto TConfiguracaoPlugBoleto::Ler() {
  TConfiguracaoPlugBoleto c;
  // These four settings are mandatory, and the first one missing stops the run with its name in
  // the message.
  const std::pair<const char*, std::string*> itens[] = {{"NORVA_PLUGBOLETO_URL", &c.Url},
                                                        {"NORVA_PLUGBOLETO_CNPJ_SH", &c.CnpjSH},
                                                        {"NORVA_PLUGBOLETO_TOKEN_SH", &c.TokenSH},
                                                        {"NORVA_PLUGBOLETO_CNPJ_CEDENTE", &c.CnpjCedente}};
  for (const auto& [nome, valor] : itens) {
    *valor = Ambiente(nome);
    if (valor->empty()) throw Exception("O registro de boletos no PlugBoleto não está configurado: falta " + std::string(nome) + ".");
  }
  // The print address is optional and falls back to the main one. Trailing slashes are stripped
  // after the fallback, so both addresses can be joined to paths that start with a slash without
  // doubling it.
  c.UrlImpressao = Ambiente("NORVA_PLUGBOLETO_URL_IMPRESSAO");
  if (c.UrlImpressao.empty()) c.UrlImpressao = c.Url;
  for (std::string* url : {&c.Url, &c.UrlImpressao})
    while (!url->empty() && url->back() == '/') url->pop_back();
  return c;
}

// The credentials are set as headers on the client itself, so the callers create one client per
// run and reuse it for all their requests.
std::unique_ptr<TIdHTTP> criarClienteHTTPPlugBoleto(const TConfiguracaoPlugBoleto& Configuracao) {
  auto http = std::make_unique<TIdHTTP>();
  http->Request.ContentType = "application/json";
  http->Request.CustomHeaders = {"cnpj-sh: " + Configuracao.CnpjSH, "token-sh: " + Configuracao.TokenSH,
                                 "cnpj-cedente: " + Configuracao.CnpjCedente};
  return http;
}

// Works by exclusion and ignores case: "Salvo" is turned down, while a situation not listed here,
// even an empty one, lets the print request go ahead.
bool situacaoPermiteImpressao(const std::string& Situacao) {
  const std::string s = AnsiUpperCase(Situacao);
  return s != "FALHA" && s != "SALVO" && s != "REJEITADO";
}

// The attributes must be set before the line is added, because they apply to the text inserted
// next. Black lines are plain and other colours bold. Without a log the call does nothing, so
// callers need not test for one.
void exibirLogPlugBoleto(TCustomRichEdit* Log, const std::string& Texto, TColor Cor) {
  if (!Log) return;
  Log->SelAttributes()->SetColor(Cor);
  Log->SelAttributes()->SetStyle(Cor != clBlack ? fsBold : 0);
  Log->Lines()->Add(Texto);
  if (Log->CanFocus()) Log->SetFocus();
}

// The module decides the origin letter and whether the justification is kept: FINANCEIRO stores M
// and GESTAO_VENDAS stores A, both with the justification. Any other module stores an empty origin
// and drops the text passed in.
void gravarBoletoPlugBoleto(const TDadosBoleto& Dados, const std::string& Modulo, const std::string& Justificativa) {
  std::string origem;
  bool comJustificativa = false;
  if (Modulo == "FINANCEIRO") origem = "M", comJustificativa = true;
  if (Modulo == "GESTAO_VENDAS") origem = "A", comJustificativa = true;
  Grava([&] {
    auto q = framework::ConsultaAvulsa(
        "INSERT INTO NORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,\n"
        "  BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)\n"
        "VALUES (NORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQ, :NOME, :PDF, USER, SYSDATE, :ORIGEM, :VALOR, :JUSTIFICATIVA)");
    q->ParamByName("SEQ")->SetAsFloat(Dados.sequencialTitulo);
    q->ParamByName("NOME")->SetAsString(Dados.nomeArquivo);
    q->ParamByName("PDF")->SetAsBlob(Dados.arquivoBoleto);
    q->ParamByName("ORIGEM")->SetAsString(origem);
    q->ParamByName("VALOR")->SetAsFloat(Dados.valorBoleto);
    q->ParamByName("JUSTIFICATIVA")->SetAsString(comJustificativa ? Justificativa : std::string());
    q->ExecSQL();
  });
}

// Sends one request per title, so a refusal by the service concerns a single slip and the loop
// goes on to the next. Messages are collected during the run and written to the log at the end,
// failures first.
void IncluirBoletosPlugBoleto(TDataSet* Titulos, TDataSet* Observacoes, TCustomRichEdit* Log) {
  // Built before the configuration is read, so an empty selection returns quietly even on a
  // workstation where the service is not set up.
  const TJSONPlugBoleto boletos = plugboleto::ArrayBoletos(Titulos, MapeamentoTitulo, Observacoes);
  if (boletos.empty()) return;
  const TConfiguracaoPlugBoleto cfg = TConfiguracaoPlugBoleto::Ler();
  std::vector<std::string> sucessos, falhas;
  auto escreveLog = [&] {
    auto bloco = [&](const std::vector<std::string>& linhas, TColor cor) {
      for (const std::string& l : linhas) exibirLogPlugBoleto(Log, l, cor);
    };
    bloco(falhas, clRed);
    bloco(sucessos, clGreen);
  };
  auto http = criarClienteHTTPPlugBoleto(cfg);
  // The array and the dataset are walked in step: element n must belong to row n. Each path
  // through the loop therefore has to advance the dataset exactly once, including the one that
  // skips a title.
  Titulos->First();
  try {
    for (const TJSONPlugBoleto& elemento : boletos) {
      const std::string nosso = Titulos->FieldByName("NUMERO_TITULO_BANCO")->AsString();
      const Variant titulo = Titulos->FieldByName("SEQUENCIAL_TITULO_RECEBER")->Value();
      const Variant conta = Titulos->FieldByName("SEQ_CONTA_CORRENTE_DEFAULT")->Value();
      // a title with an id is at the bank already: the query that follows takes it
      if (!IdGravado(titulo).empty()) {
        Titulos->Next();
        continue;
      }
      // A success is reported only once the id is stored. If storing fails, the slip exists at the
      // service but the title does not know it, so the id goes into the failure list and the
      // exception ends the run. A later run can recover it through the "already registered" branch
      // below.
      auto registra = [&](const std::string& id, const std::string& linha) {
        try {
          GravaId(titulo, conta, id);
        } catch (const std::exception& e) {
          falhas.push_back("Boleto com título nosso número " + nosso + " foi incluído no PlugBoleto com o id " + id +
                           ", mas o id não foi gravado no título: " + e.what());
          throw;
        }
        sucessos.push_back(linha);
      };
      try {
        // The endpoint takes a batch, so the single slip is wrapped in an array of one. That is
        // why only the first entry of "_sucesso" and of "_falha" is looked at in the reply.
        const std::string resposta = http->Post(cfg.Url + "/api/v1/boletos/lote", Ansi("[" + elemento.dump() + "]"));
        if (http->ResponseCode() == 200) {
          const json dados = Membro(Resposta(resposta), "_dados");
          const json& sucesso = Membro(dados, "_sucesso");
          const json& falha = Membro(dados, "_falha");
          // With no failure entry this is a JSON null, from which the lookups below read empty
          // text instead of indexing an empty array.
          const json primeiraFalha = falha.is_array() && !falha.empty() ? falha[0] : json();
          if (sucesso.is_array() && !sucesso.empty() && !Texto(Membro(sucesso[0], "idintegracao")).empty()) {
            registra(Texto(Membro(sucesso[0], "idintegracao")), "Boleto com título nosso número " + nosso + " foi incluído.");
          } else if (const std::string existente = Texto(Membro(primeiraFalha, "idintegracao")); !existente.empty()) {
            // registered before, by a run that did not get to store the id
            registra(existente, "Boleto com título nosso número " + nosso + " já estava incluído.");
          } else {
            falhas.push_back("Ocorreu um erro:" + TextoErro(primeiraFalha));
          }
        }
      } catch (const EIdHTTPProtocolException& e) {
        // Only HTTP protocol errors are absorbed per title. A lost connection, an unreadable reply
        // or a failed id update passes to the outer handler, which writes the collected log before
        // rethrowing.
        const std::string naoIncluido = "Boleto com título nosso número " + nosso + " não foi incluído. ";
        if (e.ErrorCode() == 400) {
          if (Log) {
            falhas.push_back("Boleto com o título nosso número " + nosso + " não foi incluído. ");
            falhas.push_back(
                "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ");
          } else {
            ShowMessage(e.ErrorMessage());
          }
          Aviso(" Boleto " + nosso + " não Gerado, Verifique os campos Cedente Conta Número, " +
                "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios.");
        } else if (e.ErrorCode() == 403) {
          if (Log) {
            falhas.push_back(naoIncluido);
            falhas.push_back("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
          } else {
            Aviso(" Boleto " + nosso + " não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
          }
        } else {
          const std::string motivo = "O PlugBoleto recusou o pedido: " + e.Message() + ". ";
          if (Log) {
            falhas.push_back(naoIncluido);
            falhas.push_back(motivo);
          } else {
            Aviso(" Boleto " + nosso + " não Gerado, " + motivo);
          }
        }
      }
      Titulos->Next();
    }
  } catch (...) {
    // Slips registered before the failure are already committed, so their lines must still reach
    // the log.
    escreveLog();
    throw;
  }
  escreveLog();
}

// Walks the titles that have an integration id and stores the PDF of each printable slip. Which
// titles qualify depends on the screen: TITULOS_RECEBER stores a new copy on each query, E-DOC
// only when the title has none.
void ConsultarBoletosPlugBoleto(TDataSet* Titulos, const std::string& Modulo, const std::string& Tela,
                                const std::string& Justificativa) {
  std::unique_ptr<TConfiguracaoPlugBoleto> cfg;
  std::unique_ptr<TIdHTTP> http;
  for (Titulos->First(); !Titulos->Eof(); Titulos->Next()) {
    const std::string id = Titulos->FieldByName("ID_INTEGRACAO_PLUGBOLETO")->AsString();
    if (id.empty()) continue;
    const Variant titulo = Titulos->FieldByName("SEQUENCIAL_TITULO_RECEBER")->Value();
    // the manager's screen stores a title's slip once; any other screen but the titles' stores none
    if (Tela != "TITULOS_RECEBER" && (Tela != "E-DOC" || TemBoletoGravado(titulo))) continue;
    // Configuration and client are created for the first title that really needs the service, so a
    // selection with nothing to fetch works without the settings. Later titles reuse both.
    if (!http) {
      cfg = std::make_unique<TConfiguracaoPlugBoleto>(TConfiguracaoPlugBoleto::Ler());
      http = criarClienteHTTPPlugBoleto(*cfg);
    }
    const json situacoes = Situacoes(*http, *cfg, {id});
    // An id the service does not know, or a slip that is not printable, is skipped without a
    // message.
    if (situacoes.empty() || !situacaoPermiteImpressao(Texto(Membro(situacoes[0], "situacao")))) continue;
    const std::string protocolo =
        Protocolo(Resposta(http->Post(cfg->Url + "/api/v1/boletos/impressao/lote", Ansi(PedidoImpressao(Titulos, {id})))));
    // A refused print request stops the whole query, not just this title: the reason is fetched
    // and shown, then Abort leaves the loop. Slips stored for earlier titles remain, each having
    // been committed on its own.
    if (protocolo.empty()) {
      const json falha = Resposta(http->Get(cfg->Url + "/api/v1/boletos?idIntegracao=" + Encode(id)));
      const json& dados = Membro(falha, "_dados");
      Aviso("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.");
      Application->MessageBox(dados.is_array() && !dados.empty() ? Texto(Membro(dados[0], "motivo")) : std::string(),
                              kCaixaAviso, MB_ICONERROR | MB_OK);
      Abort();
    }
    TDadosBoleto boleto;
    boleto.arquivoBoleto = BaixaLote(*http, *cfg, protocolo);
    // Polling ran out without a PDF. Nothing is stored for this title, so a later query can pick
    // it up again, and the loop continues.
    if (boleto.arquivoBoleto.empty()) {
      Aviso("Atenção! O PlugBoleto ainda não entregou o PDF do boleto " + id + ". Consulte-o novamente mais tarde.");
      continue;
    }
    boleto.sequencialTitulo = Titulos->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
    boleto.valorBoleto = Titulos->FieldByName("VALOR")->AsFloat();
    // The id becomes part of the file name only if it passes the character check; one containing a
    // slash, for example, gives a name ending in "_boleto.pdf".
    boleto.nomeArquivo = "pb_" + FormatDateTime("dd-mm-yyyy", Date()) + "_" +
                         (plugboleto::IdentificadorSeguro(id) ? id : std::string("boleto")) + ".pdf";
    TDatabase* conexao = DataModule_Library->Database1;
    try {
      if (Tela == "E-DOC") {
        // the title's row held: a slip another station stored meanwhile stays the title's only one
        if (!conexao->InTransaction()) conexao->StartTransaction();
        auto trava = framework::ConsultaAvulsa(
            "SELECT 1 FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ FOR UPDATE");
        trava->ParamByName("SEQ")->SetAsFloat(boleto.sequencialTitulo);
        trava->Open();
        // The earlier check ran before the network calls, which may take long, so it is repeated
        // under the row lock. If a slip has appeared, the rollback releases the lock and the
        // downloaded PDF is dropped.
        if (TemBoletoGravado(titulo)) {
          conexao->Rollback();
          continue;
        }
      }
      gravarBoletoPlugBoleto(boleto, Modulo, Justificativa);
    } catch (const std::exception& e) {
      // A failed insert has already been rolled back by the write helper; this covers an error in
      // the lock or in the second check, which would otherwise leave the transaction open. The
      // message is shown and the next title is tried.
      if (conexao->InTransaction()) conexao->Rollback();
      Application->MessageBox(e.what(), kCaixaAviso, MB_ICONERROR | MB_OK);
    }
  }
}

void ImprimirLotePlugBoleto(TDataSet* Titulos, const std::string& Acao, TCustomRichEdit* Log, const std::string& Pasta) {
  // The folder is joined to the file name as it stands, so `Pasta` must end with a path separator.
  const std::string arquivo = (Pasta.empty() ? shell::PrivateFolder() : Pasta) + plugboleto::kArquivoLote;
  // Reopening rereads the rows, so that ids an inclusion has just written to the titles are seen.
  Titulos->Close();
  Titulos->Open();
  std::vector<std::string> ids;
  for (Titulos->First(); !Titulos->Eof(); Titulos->Next())
    if (TField* f = Titulos->FieldByName("ID_INTEGRACAO_PLUGBOLETO"); !f->IsNull()) ids.push_back(f->AsString());
  if (ids.empty()) return;
  const TConfiguracaoPlugBoleto cfg = TConfiguracaoPlugBoleto::Ler();
  auto http = criarClienteHTTPPlugBoleto(cfg);
  std::string pdf;
  try {
    const json situacoes = Situacoes(*http, cfg, ids);
    if (situacoes.empty()) exibirLogPlugBoleto(Log, "Não foi possível solicitar os Boletos", clRed);
    std::vector<std::string> imprimiveis;
    // Only slips the service reports and allows to be printed go into the request; the others are
    // left out of the batch without a message. If none remains, the method ends before any file is
    // touched.
    for (const json& s : situacoes)
      if (situacaoPermiteImpressao(Texto(Membro(s, "situacao")))) imprimiveis.push_back(Texto(Membro(s, "idintegracao")));
    if (imprimiveis.empty()) return;
    const std::string protocolo =
        Protocolo(Resposta(http->Post(cfg.Url + "/api/v1/boletos/impressao/lote", Ansi(PedidoImpressao(Titulos, imprimiveis)))));
    if (!protocolo.empty()) pdf = BaixaLote(*http, cfg, protocolo);
  } catch (const EIdHTTPProtocolException& e) {
    // These statuses end the caller's operation too, through Abort after a warning. Other refusals
    // are only logged, and control returns normally.
    if (ErroLote(e.ErrorCode())) {
      Aviso("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ");
      Abort();
    }
    exibirLogPlugBoleto(Log, "O PlugBoleto recusou o lote de impressão: " + e.Message(), clRed);
    return;
  }
  // Reached both when the service gave no protocol and when polling never produced a PDF.
  // Returning here leaves a batch file from an earlier run in place.
  if (pdf.empty()) {
    if (Log)
      exibirLogPlugBoleto(Log, "O PlugBoleto não entregou o PDF do lote de boletos.", clRed);
    else
      Aviso("Atenção! O PlugBoleto não entregou o PDF do lote de boletos. Tente imprimi-lo novamente mais tarde.");
    return;
  }
  std::remove(arquivo.c_str());
  {
    // The inner scope closes the stream before the file is handed on; printing or opening it while
    // still open could meet a locked or incomplete file.
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!saida) throw Exception("Não foi possível gravar o arquivo " + arquivo + ".");
  }
  // An action other than Print or Open just leaves the file in the folder.
  if (Acao == "Print") ImprimeArquivo(arquivo);
  if (Acao == "Open") AbreArquivo(arquivo);
}
