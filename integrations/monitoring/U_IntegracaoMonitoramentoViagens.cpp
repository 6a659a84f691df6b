/*
 * Runs the monitoring operations of one load over REST for the layouts "P", "T" and "X", from a
 * form with a button per operation. FormShow reads the parameters and picks the API id by layout;
 * each operation button goes through Executa, which disables the buttons, clears the texts of the
 * previous call and starts a dispatcher. The dispatchers shown here validate the load,
 * authenticate, and then run the provider's steps, where return values and vErro decide whether
 * the next one starts. Members and open queries carry the current load, order and invoice between
 * steps, so their order matters. Helpers search JSON replies, write the integration log, and
 * format dates and URL values.
 */
#include "U_IntegracaoMonitoramentoViagens.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "U_IntegracaoMonitoramentoViagens_SQL.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "rtl/DateUtils.h"
#include "ui/Dialogs.h"

// The constructor leaves this pointer alone; the form's creator has to set it if the form is to be
// found here.
TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

using namespace monitoramento;

namespace {

// There is one API id column per layout, and FormShow copies the matching one into vIdApi.
constexpr const char* kParametros =
    "SELECT P.LAYOUT_INTEGRACAO, P.ID_API_CARGA_PATHFIND, P.ID_API_CARGA_TRAFEGUS, P.CODIGO_PGR_PADRAO,"
    "       P.ID_API_RAVEX, P.ID_EMPRESA_RAVEX, P.ID_EMBARCADOR_RAVEX"
    "  FROM NORVA_VEN.PARAMETROS P"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa";

// RECURSO joins the API's address and the resource's path with nothing between them, so the slash
// must be in one of the two columns. The resource name is compared without regard to case and
// returned in upper case, which Autenticacao relies on. The quotes keep the mixed case of the
// dataInicial alias.
constexpr const char* kParametrosIntegracao =
    "SELECT A.ID_INTEGRACAO_API, A.NOME INTEGRACAO, TRIM(A.DOMINIO) OPERADOR, TRIM(A.USUARIO) USUARIO,"
    "       TRIM(A.SENHA) SENHA, TRIM(A.TOKEN) TOKEN, UPPER(R.NOME_RECURSO) NOME_RECURSO,"
    "       A.URL || R.STORED_PROCEDURE RECURSO, R.ID_INTEGRACAO_RECURSO, R.PONTEIRO_INTEGRACAO \"dataInicial\""
    "  FROM NORVA_MAT.INTEGRACAO_RECURSO R, NORVA_MAT.INTEGRACAO_API A"
    " WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
    "   AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)"
    "   AND A.ID_INTEGRACAO_API = :id_integracao_api";

// The token is renewed only by a token request that succeeded: its validity is the API's own column.
constexpr const char* kValidaToken =
    "SELECT A.NOME INTEGRACAO, TRIM(A.TOKEN) TOKEN, A.VALIDADE_TOKEN"
    "  FROM NORVA_MAT.INTEGRACAO_API A"
    " WHERE A.ID_INTEGRACAO_API = :id_integracao_api";

constexpr const char* kNaoParametrizada =
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
    "Comerciais, aba Sistema Monitoramento";

// The form is passed as owner and the panel as parent. Visibility has to be set here, before
// Dispoe, which gives room to visible buttons only.
TButton* CriaBotao(TComponent* owner, TWinControl* parent, const char* nome, const char* caption, bool visivel) {
  auto* b = framework::Cria<TButton>(owner, nome, parent);
  b->SetCaption(caption);
  b->SetVisible(visivel);
  return b;
}

TDBText* CriaTexto(TComponent* owner, TWinControl* parent, const char* nome, TDataSource* ds, const char* campo) {
  auto* t = framework::Cria<TDBText>(owner, nome, parent);
  t->SetDataSource(ds);
  t->SetDataField(campo);
  return t;
}

}  // namespace

// The load's header on top, the row of operations under it, the progress filling the rest.
void TF_IntegracaoMonitoramentoViagens::Dispoe() {
  // Needs every control to exist already, since it goes through all of them without a null test.
  SetBounds(Left(), Top(), 620, 400);
  SetPosition(poScreenCenter);
  pnlRomaneio->SetBounds(0, 0, 620, 58);
  pnlRomaneio->SetAlign(alTop);
  lblRomaneio->SetBounds(8, 10, 90, 13);
  dbRomaneio->SetBounds(104, 10, 100, 13);
  lblPlaca->SetBounds(220, 10, 50, 13);
  dbPlaca->SetBounds(276, 10, 100, 13);
  lblTransportador->SetBounds(8, 34, 90, 13);
  dbCodTransportador->SetBounds(104, 34, 70, 13);
  dbTransportador->SetBounds(180, 34, 430, 13);
  pnlOperacoes->SetBounds(0, 58, 620, 42);
  pnlOperacoes->SetAlign(alTop);
  lblOperacoes->SetBounds(8, 14, 70, 13);
  // A hidden button gets its bounds but does not move the position on. With the first three
  // visible they land at 84, 194 and 304, and the hidden ones all share 414.
  int esquerda = 84;
  for (TButton* b : {btn_Envia, btnCorrige, btnCancela, btnEnviaCarga, btnProcessaRetorno, btnCancelaRota,
                     btnEnviaPedidos, Button1}) {
    b->SetBounds(esquerda, 8, 104, 25);
    if (b->Visible()) esquerda += 110;
  }
  // The heights 58, 42 and 300 add up to the form's 400; once aligned, this box takes what the two
  // top panels leave.
  gbProgresso->SetBounds(0, 100, 620, 300);
  gbProgresso->SetAlign(alClient);
  memoRetorno->SetBounds(2, 15, 616, 283);
  memoRetorno->SetAlign(alClient);
  memoRetorno->SetScrollBars(ssVertical);
  memoRetorno->SetReadOnly(true);
}

// Builds queries, controls, handlers and REST objects in code. The queries are opened later, by
// FormShow and the operations, once the company and load numbers are set.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_IntegracaoMonitoramentoViagens");
  SetCaption("Integração Monitoramento de Viagens");
  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros", kParametros);
  Q_ParametrosIntegracao = framework::CriaConsulta(this, "Q_ParametrosIntegracao", kParametrosIntegracao);
  Q_ValidaToken = framework::CriaConsulta(this, "Q_ValidaToken", kValidaToken);
  Q_Romaneio = framework::CriaConsulta(this, "Q_Romaneio", kRomaneio);
  DS_Romaneio = framework::Cria<TDataSource>(this, "DS_Romaneio");
  DS_Romaneio->SetDataSet(Q_Romaneio);
  Q_ValidaStatusRomaneio = framework::CriaConsulta(this, "Q_ValidaStatusRomaneio", kValidaStatusRomaneio);
  Q_ValidaRotaIdRomaneio = framework::CriaConsulta(this, "Q_ValidaRotaIdRomaneio", kValidaRotaIdRomaneio);
  Q_ValidaRotaMonitoramentoPOI =
      framework::CriaConsulta(this, "Q_ValidaRotaMonitoramentoPOI", kValidaRotaMonitoramentoPOI);

  pnlRomaneio = framework::Cria<TPanel>(this, "pnlRomaneio", this);
  lblRomaneio = framework::Cria<TLabel>(this, "lblRomaneio", pnlRomaneio);
  lblRomaneio->SetCaption("Romaneio:");
  dbRomaneio = CriaTexto(this, pnlRomaneio, "dbRomaneio", DS_Romaneio, "sequencial_romaneio");
  lblTransportador = framework::Cria<TLabel>(this, "lblTransportador", pnlRomaneio);
  lblTransportador->SetCaption("Transportador:");
  dbCodTransportador = CriaTexto(this, pnlRomaneio, "dbCodTransportador", DS_Romaneio, "id_entidade_motorista");
  dbTransportador = CriaTexto(this, pnlRomaneio, "dbTransportador", DS_Romaneio, "nome");
  lblPlaca = framework::Cria<TLabel>(this, "lblPlaca", pnlRomaneio);
  lblPlaca->SetCaption("Placa:");
  dbPlaca = CriaTexto(this, pnlRomaneio, "dbPlaca", DS_Romaneio, "placa_veiculo");
  pnlOperacoes = framework::Cria<TPanel>(this, "pnlOperacoes", this);
  lblOperacoes = framework::Cria<TLabel>(this, "lblOperacoes", pnlOperacoes);
  lblOperacoes->SetCaption("Operações");
  btn_Envia = CriaBotao(this, pnlOperacoes, "btn_Envia", "Envia", true);
  btnCorrige = CriaBotao(this, pnlOperacoes, "btnCorrige", "Resolve", true);
  btnCancela = CriaBotao(this, pnlOperacoes, "btnCancela", "Cancela", true);
  btnEnviaCarga = CriaBotao(this, pnlOperacoes, "btnEnviaCarga", "Envia Carga", false);
  btnProcessaRetorno = CriaBotao(this, pnlOperacoes, "btnProcessaRetorno", "Processa Retorno", false);
  btnCancelaRota = CriaBotao(this, pnlOperacoes, "btnCancelaRota", "Cancelar Rotas", false);
  btnEnviaPedidos = CriaBotao(this, pnlOperacoes, "btnEnviaPedidos", "Envia Pedidos", false);
  Button1 = CriaBotao(this, pnlOperacoes, "Button1", "Button1", false);
  gbProgresso = framework::Cria<TGroupBox>(this, "gbProgresso", this);
  gbProgresso->SetCaption(" Progresso ");
  memoRetorno = framework::Cria<TRichEdit>(this, "memoRetorno", gbProgresso);
  // Comes after the last control is created, because the layout reads each of them.
  Dispoe();

  btn_Envia->OnClick = [this](TObject* s) { btn_EnviaClick(s); };
  btnCorrige->OnClick = [this](TObject* s) { btnCorrigeClick(s); };
  btnCancela->OnClick = [this](TObject* s) { btnCancelaClick(s); };
  btnEnviaCarga->OnClick = [this](TObject* s) { btnEnviaCargaClick(s); };
  btnProcessaRetorno->OnClick = [this](TObject* s) { btnProcessaRetornoClick(s); };
  btnCancelaRota->OnClick = [this](TObject* s) { btnCancelaRotaClick(s); };
  btnEnviaPedidos->OnClick = [this](TObject* s) { btnEnviaPedidosClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };

  restClient = std::make_unique<TRESTClient>();
  restResponse = std::make_unique<TRESTResponse>();
  // The request works through raw pointers to the client and the response, so both are created
  // first and must live as long as it is used.
  restRequest = std::make_unique<TRESTRequest>(restClient.get());
  restRequest->Response = restResponse.get();
  // Both authenticators are kept for the life of the form; Autenticacao fills one of them by
  // layout and hands its raw pointer to restClient.
  HTTPBasicAuthenticator = std::make_unique<THTTPBasicAuthenticator>("", "");
  OAuth2Authenticator = std::make_unique<TOAuth2Authenticator>();

  Q_BuscaAjudanteRomaneio = framework::CriaConsulta(this, "Q_BuscaAjudanteRomaneio", kBuscaAjudanteRomaneio);
  Q_InserirViagemTrafegus = framework::CriaConsulta(this, "Q_InserirViagemTrafegus", kInserirViagemTrafegus);
  DS_InserirViagemTrafegus = framework::Cria<TDataSource>(this, "DS_InserirViagemTrafegus");
  DS_InserirViagemTrafegus->SetDataSet(Q_InserirViagemTrafegus);
  Q_VeiculoTrafegus = framework::CriaConsulta(this, "Q_VeiculoTrafegus", kVeiculoTrafegus);
  Q_MotoristaTrafegus = framework::CriaConsulta(this, "Q_MotoristaTrafegus", kMotoristaTrafegus);
  Q_OrigemEmpresaTrafegus = framework::CriaConsulta(this, "Q_OrigemEmpresaTrafegus", kOrigemEmpresaTrafegus);
  Q_LocalEntregaTrafegus = framework::CriaConsulta(this, "Q_LocalEntregaTrafegus", kLocalEntregaTrafegus);
  Q_ClienteUltimaEntregaTrafegus =
      framework::CriaConsulta(this, "Q_ClienteUltimaEntregaTrafegus", kClienteUltimaEntregaTrafegus);
  Q_ConhecimentosTrafegus = framework::CriaConsulta(this, "Q_ConhecimentosTrafegus", kConhecimentosTrafegus);
  Q_ConhecimentoUltimaEntregaTrafegus =
      framework::CriaConsulta(this, "Q_ConhecimentoUltimaEntregaTrafegus", kConhecimentoUltimaEntregaTrafegus);
  Q_NFeConhecimentosTrafegus = framework::CriaConsulta(this, "Q_NFeConhecimentosTrafegus", kNFeConhecimentosTrafegus);

  Q_Pedido = framework::CriaConsulta(this, "Q_Pedido", kPedido);
  Q_ValidaClienteRavex = framework::CriaConsulta(this, "Q_ValidaClienteRavex", kValidaClienteRavex);
  Q_ItemPedido = framework::CriaConsulta(this, "Q_ItemPedido", kItemPedido);
  Q_Peso = framework::CriaConsulta(this, "Q_Peso", kPeso);
  Q_TipoVeiculo = framework::CriaConsulta(this, "Q_TipoVeiculo", kTipoVeiculo);
  Q_Veiculo = framework::CriaConsulta(this, "Q_Veiculo", kVeiculo);
  Q_ViagemFaturada = framework::CriaConsulta(this, "Q_ViagemFaturada", kViagemFaturada);
  Q_Entregas = framework::CriaConsulta(this, "Q_Entregas", kEntregas);
  Q_NotasFiscais = framework::CriaConsulta(this, "Q_NotasFiscais", kNotasFiscais);
  Q_ItensNotasFiscais = framework::CriaConsulta(this, "Q_ItensNotasFiscais", kItensNotasFiscais);
  Q_PedidoIntegracao = framework::CriaConsulta(this, "Q_PedidoIntegracao",
                                               "SELECT ID_PEDIDO_INTEGRACAO, SITUACAO_INTEGRACAO"
                                               "  FROM NORVA_VEN.PEDIDO_INTEGRACAO"
                                               " WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido");
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() {
  // Another instance may be registered in the global pointer, so it is cleared only when it holds
  // this form's address.
  if (F_IntegracaoMonitoramentoViagens == this) F_IntegracaoMonitoramentoViagens = nullptr;
}

// Reopens a query for the current load. The company and load are bound only where the statement
// has those parameters, so one function serves statements with either, both or neither. Names in
// extras must exist in the statement; they are bound last and so override the two standard values.
void TF_IntegracaoMonitoramentoViagens::AbreConsulta(TQuery* q, const std::vector<std::pair<std::string, Variant>>& extras) {
  q->Close();
  if (TParam* p = q->Params().FindParam("codigo_empresa")) p->SetAsInteger(vCodigoEmpresa);
  if (TParam* p = q->Params().FindParam("sequencial_romaneio")) p->SetAsFloat(vSequencialRomaneio);
  for (const auto& [nome, valor] : extras) q->ParamByName(nome)->SetValue(valor);
  q->Open();
}

void TF_IntegracaoMonitoramentoViagens::FormShow(TObject*) {
  AbreConsulta(Q_Parametros);
  const std::string layout = Q_Parametros->FieldByName("layout_integracao")->AsString();
  // The three tests exclude one another. Any other layout leaves vIdApi as it was.
  if (layout == "P") vIdApi = Q_Parametros->FieldByName("id_api_carga_pathfind")->AsInteger();
  if (layout == "T") vIdApi = Q_Parametros->FieldByName("id_api_carga_trafegus")->AsInteger();
  if (layout == "X") vIdApi = Q_Parametros->FieldByName("id_api_ravex")->AsInteger();
  // Layout "X" reads the load only when the form was opened for "Faturamento"; otherwise
  // Q_Romaneio is not opened here, which is why later code tests Active before reading it.
  if (layout == "X" && vForm != "Faturamento") return;
  AbreConsulta(Q_Romaneio);
  if (layout == "P") {
    // The constructor bound this text to id_entidade_motorista; layout "P" shows a different
    // driver code in the same place.
    dbCodTransportador->SetDataField("codigo_motorista");
    dbTransportador->SetDataField("nome");
  }
  if (layout == "T") {
    // OperacaoEnvia reads possui_entregador from this query without opening it there, so it has to
    // be open before the button is used.
    AbreConsulta(Q_BuscaAjudanteRomaneio);
    AbreConsulta(Q_InserirViagemTrafegus);
  }
}

void TF_IntegracaoMonitoramentoViagens::HabilitaBotoes(bool habilita) {
  for (TButton* b : {btn_Envia, btnCorrige, btnCancela, btnEnviaCarga, btnProcessaRetorno, btnCancelaRota,
                     btnEnviaPedidos})
    b->SetEnabled(habilita);
}

// The common frame of all operation buttons. acao is kept in actionButton, and
// ValidaParametrizacao compares it with "Envia", "Resolve" and "Cancela", so those texts must
// match exactly. The dispatcher's returned string is dropped; results travel through the members
// and the log. recursoDaFalha chooses the resource name under which an exception is logged.
void TF_IntegracaoMonitoramentoViagens::Executa(
    const std::string& acao, std::string (TF_IntegracaoMonitoramentoViagens::*dispatcher)(double, const std::string&),
    bool recursoDaFalha) {
  actionButton = acao;
  // An exception is logged with these texts, so anything left from the previous call would be
  // recorded as part of this one.
  vRecurso.clear();
  vJsonEnvio.clear();
  vJsonRetorno.clear();
  vIdentificador.clear();
  // one dispatch at a time: a line's message processing never starts a second one
  HabilitaBotoes(false);
  // Declared outside the try, so the buttons come back on every way out, even when writing the log
  // in the catch block throws.
  struct Reabilita {
    TF_IntegracaoMonitoramentoViagens* f;
    ~Reabilita() { f->HabilitaBotoes(true); }
  } reabilita{this};
  try {
    (this->*dispatcher)(vIdApi, Q_Parametros->Active() ? Q_Parametros->FieldByName("layout_integracao")->AsString()
                                                       : std::string());
  } catch (const std::exception& e) {
    // The error text takes the place of the reply, so the log row shows it in its return columns.
    vJsonRetorno = e.what();
    exibirLog(vJsonRetorno, clBlack);
    // A closed query has no field to read, so vRecurso is used then as well. Otherwise the failure
    // goes under the resource that Q_ParametrosIntegracao was last opened for.
    const std::string recurso = recursoDaFalha || !Q_ParametrosIntegracao->Active()
                                    ? vRecurso
                                    : Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString();
    GravaLogIntegracao(recurso, 0, vIdApi, vStatusCode, FloatToStr(vSequencialRomaneio), vJsonEnvio, vJsonRetorno,
                       vIdentificador);
  }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(TObject*) {
  // The one button that passes true: sending runs through several resources, and the failure is
  // logged under vRecurso.
  Executa("Envia", &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia, true);
}
void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(TObject*) {
  Executa("Resolve", &TF_IntegracaoMonitoramentoViagens::OperacaoResolve, false);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(TObject*) {
  // Asked before Executa, so a refusal clears no texts and disables no buttons.
  if (MessageDlg("Atenção! Confirma o cancelamento?!", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) return;
  Executa("Cancela", &TF_IntegracaoMonitoramentoViagens::OperacaoCancela, false);
}
void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(TObject*) {
  Executa("Envia Carga", &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga, false);
}
void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(TObject*) {
  Executa("Processa Retorno", &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno, false);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(TObject*) {
  Executa("Cancela Rota", &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas, false);
}
void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(TObject*) {
  Executa("Envia Pedido", &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido, false);
}

// Reads the stored status afresh on each call and leaves the query open for OperacaoResolve and
// OperacaoCancela. The column is text: " 2 " gives 2, while a blank or a letter such as "A" gives
// 0, which the checks treat as not sent.
int TF_IntegracaoMonitoramentoViagens::StatusMonitoramento() {
  AbreConsulta(Q_ValidaStatusRomaneio);
  return StrToIntDef(Trim(Q_ValidaStatusRomaneio->FieldByName("status_monitoramento")->AsString()), 0);
}

// Stored as text, the form StatusMonitoramento parses back. A status query that is already open
// has to be reopened to see the new value.
void TF_IntegracaoMonitoramentoViagens::GravaStatusMonitoramento(int status) {
  Atualiza("UPDATE NORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :valor WHERE SEQUENCIAL_ROMANEIO = :chave",
           std::to_string(status), "chave", Variant(vSequencialRomaneio));
}

// Gathers failures instead of stopping at the first, so several messages can appear for one click.
// It sets vErro but never clears it; OperacaoEnvia clears it before calling.
bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const std::string& AIntegracao) {
  bool resultado = true;
  auto falha = [&](const std::string& mensagem) {
    exibirLog(mensagem, clRed);
    vErro = true;
    resultado = false;
  };
  const int status = StatusMonitoramento();
  // The same number means different things per layout. As the messages show, 3 is a released trip
  // for "P" and a cancelled one for "T", so "P" demands 3 for a cancellation and "T" refuses it.
  const bool pathfind = AIntegracao == "P", trafegus = AIntegracao == "T";
  const std::string& acao = actionButton;
  if (pathfind) {
    if (Q_Parametros->FieldByName("id_api_carga_pathfind")->IsNull())
      falha(kNaoParametrizada);
    else if (status != 3 && acao == "Cancela")
      falha("Atenção viagem não liberada!");
  }
  if (trafegus) {
    if (Q_Parametros->FieldByName("id_api_carga_trafegus")->IsNull())
      falha(kNaoParametrizada);
    else if (Q_Parametros->FieldByName("codigo_pgr_padrao")->IsNull())
      falha("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique "
            "nos Parâmetros Comerciais, aba Sistema Monitoramento");
    if (status == 1 && acao == "Envia") falha("Atenção Viagem Agendada, utilize a opção resolve!");
    if (status == 3 && acao == "Cancela") falha("Atenção, Viagem Cancelada");
  }
  if (AIntegracao == "X" && Q_Parametros->FieldByName("id_api_ravex")->IsNull()) falha(kNaoParametrizada);
  // For "P" with status 2, "Envia" is refused with a pointer to Resolve, while "Resolve" passes
  // these tests and OperacaoResolve goes on to consult the release.
  if (pathfind || trafegus) {
    if (status == 0 && acao == "Resolve") falha("Atenção, viagem não enviada, utilize o botão Envia");
    if (status == 3 && (acao == "Envia" || acao == "Resolve"))
      falha(pathfind ? "Viagem Liberada" : "Atenção Viagem Cancelada");
    if (status == 2 && acao == "Envia")
      falha(pathfind ? "Viagem em Liberação, utilize a opção Resolve" : "Atenção Viagem Enviada!");
  }
  if (pathfind) {
    // The two queries are read in opposite ways: a row here is an order lacking its monitoring id
    // and means failure, while the POI query has to return a row.
    AbreConsulta(Q_ValidaRotaIdRomaneio);
    if (!Q_ValidaRotaIdRomaneio->IsEmpty())
      falha("Atenção, pedido " + Q_ValidaRotaIdRomaneio->FieldByName("sequencial_pedido")->AsString() +
            " não possui id de monitoramento informado ");
    AbreConsulta(Q_ValidaRotaMonitoramentoPOI);
    // the POI check names the load's first order: the route check found every order with a route
    if (resultado && Q_ValidaRotaMonitoramentoPOI->IsEmpty())
      falha("Atenção, pedido " +
            (Q_Romaneio->Active() && !Q_Romaneio->IsEmpty()
                 ? FloatToStr(Q_Romaneio->FieldByName("sequencial_pedido")->AsFloat())
                 : std::string()) +
            " não possui poi de monitoramento informado ");
  }
  return resultado;
}

// Opens the resource's parameters, checks them and attaches the authenticator that later requests
// use. Layouts "P" and "X" work with a bearer token, kept in the API's row and reused until its
// validity passes; other layouts use basic authentication. Q_ParametrosIntegracao stays open on
// this resource afterwards.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const std::string& ARecurso) {
  bool resultado = true;
  const std::string layout = Q_Parametros->FieldByName("layout_integracao")->AsString();
  Q_ParametrosIntegracao->Close();
  Q_ParametrosIntegracao->ParamByName("nome_recurso")->SetAsString(ARecurso);
  Q_ParametrosIntegracao->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ParametrosIntegracao->Open();
  // Neither this test nor the next returns at once, so a resource that is missing altogether can
  // give both messages.
  if (Q_ParametrosIntegracao->FieldByName("usuario")->IsNull() || Q_ParametrosIntegracao->FieldByName("senha")->IsNull()) {
    exibirLog("Atenção, recurso login não parametrizado no Console de Integração", clRed);
    vErro = true;
    resultado = false;
  }
  // The query returns the name in upper case, so "Authenticate" has to be compared as
  // "AUTHENTICATE".
  if (Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString() != AnsiUpperCase(ARecurso)) {
    exibirLog("Atenção, recurso " + ARecurso + " não parametrizado na API " + FloatToStr(AIdAPI) +
                  ", verifique no console de Integração.",
              clRed);
    vErro = true;
    resultado = false;
  }
  if (!resultado) return false;
  const std::string usuario = Q_ParametrosIntegracao->FieldByName("usuario")->AsString();
  const std::string senha = Q_ParametrosIntegracao->FieldByName("senha")->AsString();
  // No request is made on this path; basic authentication sends the credentials with each later
  // request.
  if (layout != "P" && layout != "X") {
    HTTPBasicAuthenticator->Username = usuario;
    HTTPBasicAuthenticator->Password = senha;
    restClient->Authenticator = HTTPBasicAuthenticator.get();
    return true;
  }

  Q_ValidaToken->Close();
  Q_ValidaToken->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ValidaToken->Open();
  // A null in either column forces a new token. The validity is compared with this machine's
  // clock, the same one used to compute it when the token is stored.
  if (!Q_ValidaToken->FieldByName("token")->IsNull() && !Q_ValidaToken->FieldByName("validade_token")->IsNull() &&
      Now() <= Q_ValidaToken->FieldByName("validade_token")->AsDateTime()) {
    accessToken = Q_ValidaToken->FieldByName("token")->AsString();
  } else {
    const bool pathfind = layout == "P";
    const std::string membro = pathfind ? "token" : "access_token";
    std::string resposta, envio = "{}";
    int status = 0;
    try {
      restClient->BaseURL = Q_ParametrosIntegracao->FieldByName("recurso")->AsString();
      // Detached first, so the request for a new token does not carry the authenticator of an
      // earlier call.
      restClient->Authenticator = nullptr;
      // The request object is shared by all calls; without the reset, a body or parameter from an
      // earlier one could go along. It must precede the settings below.
      restRequest->ResetToDefaults();
      restRequest->Method = TRESTRequestMethod::rmPOST;
      restRequest->Timeout = 30000;
      if (pathfind) {
        TJSONObject login;
        login["operationCode"] = Q_ParametrosIntegracao->FieldByName("operador")->AsString();
        login["userCode"] = usuario;
        // The copy for the log is taken before the password goes into the object, so it holds the
        // operator and user codes only.
        envio = JsonCompacto(login);
        login["uuid"] = senha;
        restRequest->AddBody(JsonCompacto(login), "application/json");
      } else {
        // These go as request parameters, not as a JSON body, so the log copy for this layout
        // stays "{}".
        restRequest->AddParameter("password", senha);
        restRequest->AddParameter("username", usuario);
        restRequest->AddParameter("grant_type", "password");
      }
      restRequest->Execute();
      resposta = restResponse->Content();
      status = restResponse->StatusCode();
      TJSONObject json = TJSONObject::parse(resposta);
      // Success is judged by the token itself: the reply must be an object with a string under the
      // expected name, whatever the status code says.
      if (!json.is_object() || !json.contains(membro) || !json[membro].is_string())
        throw Exception("A resposta não traz o token de acesso");
      const std::string token = json[membro].get<std::string>();
      // The reply is logged further down; removing the token first keeps it out of the log table.
      json.erase(membro);
      auto grava = framework::ConsultaAvulsa(
          "UPDATE NORVA_MAT.INTEGRACAO_API SET TOKEN = :token, VALIDADE_TOKEN = :validade"
          " WHERE ID_INTEGRACAO_API = :id");
      grava->ParamByName("token")->SetAsString(token);
      // A token obtained at 10:00 is reused until 12:00, without asking the service in between.
      grava->ParamByName("validade")->SetAsDateTime(IncMinute(Now(), 120));
      grava->ParamByName("id")->SetAsFloat(Q_ParametrosIntegracao->FieldByName("id_integracao_api")->AsFloat());
      grava->ExecSQL();
      // Assigned after the update, so a token that could not be stored counts as a failed
      // authentication.
      accessToken = token;
      GravaLogIntegracao("Authenticate", 0, AIdAPI, status, FloatToStr(vSequencialRomaneio), envio, JsonCompacto(json),
                         "Atualização Token");
    } catch (const std::exception&) {
      // A service may echo what it received, so the reply passes through OcultaSegredos with the
      // password before it is shown or logged.
      const std::string texto = OcultaSegredos(resposta, {senha});
      exibirLog("Erro ao executar " + texto, clRed);
      vErro = true;
      resultado = false;
      // 999 is not an answer from the service but a local code, which LogRecurso::Grava turns into
      // a pending failure.
      GravaLogIntegracao("Authenticate", 0, AIdAPI, 999, FloatToStr(vSequencialRomaneio), envio, texto,
                         "Atualização Token Falha");
    }
  }
  // This part also runs after a failed token request, so callers must go by the result and not by
  // an authenticator being attached.
  OAuth2Authenticator->TokenType = TOAuth2TokenType::ttBEARER;
  OAuth2Authenticator->AccessToken = accessToken;
  restClient->Authenticator = OAuth2Authenticator.get();
  return resultado;
}

// Sends the whole load. Every path returns an empty string; what counts is vViagemFaturada, set in
// this method when the "P" confirmation and release request both succeed, or at the very end of
// the "X" sequence. Each early return there leaves it false.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const std::string& AIntegracao) {
  vViagemFaturada = false;
  // The checks below only ever raise this flag, so without the reset an error from an earlier
  // click would stop this one.
  vErro = false;
  // Validation comes first, so no token is requested for a load that may not be sent.
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate") || vErro) return {};
  if (AIntegracao == "P") {
    exibirLog("Integração Monitoramento de Viagens..", clBlack);
    // the release requested is the whole send: the provider decides the release itself
    if (ConfirmarCarregamento(AIdAPI, "confirmarCarregamento") && LiberarViagem(AIdAPI, "consultarliberacaoViagem"))
      vViagemFaturada = true;
    return {};
  }
  if (AIntegracao == "T") {
    // Vehicle, driver, helper and carrier are looked up before the trip is inserted. Each step has
    // to return true and also leave vErro false, or the trip is not created.
    if (!BuscarVeiculoTrafegus(AIdAPI, "BuscarVeiculo") || vErro) return {};
    if (!BuscarMotorista(AIdAPI, "BuscarMotorista") || vErro) return {};
    if (Q_BuscaAjudanteRomaneio->FieldByName("possui_entregador")->AsInteger() == 1 &&
        (!BuscarAjudante(AIdAPI, "BuscarAjudante") || vErro))
      return {};
    if (!BuscarTransportador(AIdAPI, "BuscarTransportador") || vErro) return {};
    if (!InserirViagem(AIdAPI, "InserirViagem") || vErro) return {};
    // Last step, so its result stops nothing. A load left at status 1 can be taken up again by
    // OperacaoResolve, which calls the same step.
    AtualizarViagem(AIdAPI, "AtualizarViagem");
    return {};
  }
  if (AIntegracao != "X") return {};
  openQuerys("MonitoramentoRavex");
  if (!localizarViagemFaturadaIdentificador(AIdAPI, "localizarViagemFaturadaIdentificador")) return {};
  // The id is compared as text: "0" makes the trip be sent, and any other value is taken as
  // already integrated.
  if (Q_ViagemFaturada->FieldByName("id_monitoramento")->AsString() == "0") {
    if (!enviarViagemFaturada(AIdAPI, "enviarViagemFaturada")) return {};
    openQuerys("MonitoramentoRavex");
  } else {
    exibirLog("Viagem já está integrado com Ravex", clHighlight);
  }
  if (vErro) return {};
  // Reopened so that the loops below work on rows as they stand after the trip step, with the
  // deliveries at the first one.
  openQuerys("MonitoramentoRavex");
  for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
    // The steps receive only the API id and a resource name, so the current delivery has to reach
    // them through this member or the open query.
    vSequencialPedido = Q_Entregas->FieldByName("sequencial_pedido")->AsFloat();
    const std::string numero = FloatToStr(vSequencialPedido);
    exibirLog("Localizando Entrega: " + numero, clBlack);
    // A failed lookup ends the whole sending, and later deliveries are not touched. A new run
    // begins again from the first delivery.
    if (!localizarEntrega(AIdAPI, "localizarEntrega")) return {};
    exibirLog("Enviando Entrega", clBlack);
    if (!Q_Entregas->FieldByName("id_entrega_monitoramento")->IsNull() || vErro) {
      exibirLog(vSequencialPedido == 0 ? "Entrega já está integrado com Ravex"
                                       : "Entrega do pedido: " + numero + " já está integrado com Ravex",
                clHighlight);
    } else {
      exibirLog("Entrega do pedido: " + numero, clBlack);
      if (!enviarEntrega(AIdAPI, "enviarEntregas")) return {};
    }
  }
  if (vErro) return {};
  openQuerys("MonitoramentoRavex");
  exibirLog("Enviando Notas Fiscais", clBlack);
  // a send reopens the list: each invoice is posted at most once a run, whatever the answers say
  std::set<double> postadas;
  for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
    const std::string documento = "Nota Fiscal Documento: " + Q_NotasFiscais->FieldByName("numero")->AsString() +
                                  " Série: " + Q_NotasFiscais->FieldByName("serie")->AsString();
    vSequencialNota = Q_NotasFiscais->FieldByName("id_nota_fiscal")->AsFloat();
    if (Q_NotasFiscais->FieldByName("id_monitoramento_nota")->IsNull()) {
      // insert reports false for an invoice already in the set. If invoice 10 was posted, the list
      // reopened and 10 turns up again without an id, the run stops with a message instead of
      // posting it in an endless loop.
      if (!postadas.insert(vSequencialNota).second) {
        exibirLog("Atenção! " + documento + " enviada sem o identificador da Ravex gravado, verifique no console de integração",
                  clRed);
        return {};
      }
      exibirLog(documento, clBlack);
      if (!enviarNotasFiscais(AIdAPI, "enviarNotasFiscais")) return {};
      // Passes over the item check, which is meant for invoices that already have their id.
      continue;
    }
    exibirLog(documento + " já está integrado com Ravex", clHighlight);
    // An invoice with an id may still have items without one, for example when an earlier run
    // stopped between them; just those items are sent.
    AbreItensNota(*this);
    exibirLog("Verificando Itens Pendentes de Nota Fiscal Integrada", clBlack);
    for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
      const std::string item = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsString();
      if (Q_ItensNotasFiscais->FieldByName("id_integracao_monitoramento")->IsNull()) {
        vSequencialItemNota = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsFloat();
        exibirLog("Item Nota Fiscal: " + item, clBlack);
        if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) return {};
      } else {
        exibirLog("Item Nota Fiscal: " + item + " já está integrado com Ravex", clHighlight);
      }
    }
  }
  exibirLog("Notas Fiscal Concluída", clGreen);
  // the trip, its deliveries and its invoices are all at the provider
  vViagemFaturada = true;
  return {};
}

// Moves a load on from where it stopped: for "P", status 1 asks for the release and status 2
// consults it; for "T", status 1 repeats the update. With any other status nothing is called.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  // Read from the query that ValidaParametrizacao opened, and held in a constant. After a
  // successful LiberarViagem it is still 1, so the consultation waits for the next click.
  const int status = StrToIntDef(Trim(Q_ValidaStatusRomaneio->FieldByName("status_monitoramento")->AsString()), 0);
  if (AIntegracao == "P") {
    if (status == 1 && !LiberarViagem(AIdAPI, "liberarViagem")) return {};
    if (status == 2) ConsultarLiberacaoViagem(AIdAPI, "consultaliberacaoViagem");
  }
  if (AIntegracao == "T" && status == 1) AtualizarViagem(AIdAPI, "AtualizarViagem");
  return {};
}

// The user has confirmed already. For "P" the validation let only status 3 through, so none is
// tested here; "T" calls the service for 1 and 2, and "X" calls it without looking at the status.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  const int status = StrToIntDef(Trim(Q_ValidaStatusRomaneio->FieldByName("status_monitoramento")->AsString()), 0);
  if (AIntegracao == "P") ReverterLiberacaoViagem(AIdAPI, "reverterliberacaoViagem");
  if (AIntegracao == "T" && (status == 1 || status == 2)) CancelarViagem(AIdAPI, "cancelarViagem");
  if (AIntegracao == "X") cancelarViagemFaturada(AIdAPI, "cancelarViagemFaturada");
  return {};
}

// Opens the group of queries a process needs; an unknown process name opens nothing.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const std::string& vProcesso) {
  if (vProcesso == "EnviaPedidoRavex") {
    vSequencialPedido = vPedidoCorrente;
    Q_Pedido->Close();
    Q_Pedido->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
    Q_Pedido->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
    Q_Pedido->Open();
    Q_ValidaClienteRavex->Close();
    // Q_Pedido must be open by now, since the customer code comes from its row. The two members
    // below take what the customer query found, not the order's own column.
    Q_ValidaClienteRavex->ParamByName("codigo_cliente")->SetAsInteger(Q_Pedido->FieldByName("CODIGO_CLIENTE")->AsInteger());
    Q_ValidaClienteRavex->Open();
    vCodigoCliente = Q_ValidaClienteRavex->FieldByName("codigo_cliente")->AsFloat();
    vSequencialTipoCliente = Q_ValidaClienteRavex->FieldByName("sequencial_tipo_cliente")->AsFloat();
  } else if (vProcesso == "MonitoramentoRavex") {
    // The three are reopened together and start again at their first row, so a loop over one of
    // them loses its place when this is called inside it.
    for (TQuery* q : {Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais}) {
      q->Close();
      q->ParamByName("sequencial_romaneio")->SetAsFloat(vSequencialRomaneio);
      q->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
      q->Open();
    }
  }
}

// LogGerenciador, when set, gets the line first, and returning true means it took it; otherwise
// the line goes to the form's own memo. Processing messages keeps the window alive but also
// delivers clicks, which is why Executa disables the buttons.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const std::string& texto, TColor cor) {
  if (LogGerenciador && LogGerenciador(texto, cor)) return;
  memoRetorno->SelAttributes()->SetColor(cor);
  memoRetorno->SelAttributes()->SetStyle(cor != clBlack ? fsBold : 0);
  memoRetorno->Lines()->Add(texto);
  Application->ProcessMessages();
}

namespace monitoramento {

// Parses a reply without letting a parse error out. doc is assigned only after a successful parse,
// so on false it keeps its former content.
bool DocumentoAscii(const std::string& json, TJSONObject& doc) {
  try {
    // the ASCII encoding: a character outside it becomes "?"
    std::string ascii;
    ascii.reserve(json.size());
    for (size_t i = 0; i < json.size();) {
      const unsigned char c = static_cast<unsigned char>(json[i]);
      // The first byte gives the length of a UTF-8 character, so each one becomes a single "?":
      // the four bytes of "São" turn into "S?o". A stray continuation byte counts as one.
      const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      ascii += c < 0x80 ? static_cast<char>(c) : '?';
      i += n;
    }
    doc = TJSONObject::parse(ascii);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Searches depth first for a field name, ignoring case and surrounding spaces, and returns the
// first match. Of an array only the first element is entered: {"a":[{"id":7},{"id":8}]} gives "7"
// for "id". A field that holds an object or array is searched but never returned itself. An empty
// result can mean not found, an empty value or an abandoned search.
std::string BuscaCampo(const TJSONObject& doc, const std::string& value) {
  if (!doc.is_object()) return {};
  std::string achado;
  // Held in a named std::function so that the lambda can call itself.
  std::function<bool(const TJSONObject&)> busca = [&](const TJSONObject& o) -> bool {
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (it->is_object()) {
        if (busca(*it)) return true;
      } else if (it->is_array()) {
        // Such an array ends the whole search, not just this branch: {"a":[1],"id":7} gives an
        // empty result for "id".
        if (it->empty() || !(*it)[0].is_object()) throw Exception("array sem objeto");
        if (busca((*it)[0])) return true;
      } else if (SameText(Trim(it.key()), value)) {
        // Strings come without quotes; other values keep their JSON text, so a null comes back as
        // the word "null".
        achado = it->is_string() ? it->get<std::string>() : it->dump();
        return true;
      }
    }
    return false;
  };
  try {
    busca(doc);
    return achado;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace monitoramento

// Text that cannot be parsed gives an empty string, just like a missing field. Characters outside
// ASCII have already become "?" in the value returned.
std::string TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const std::string& json, const std::string& value) {
  TJSONObject doc;
  return DocumentoAscii(json, doc) ? BuscaCampo(doc, value) : std::string();
}

// A sequence name cannot be bound as a parameter, so it becomes part of the statement and has to
// be a plain identifier. Each call uses up a number, even if the caller then discards it. A double
// holds whole numbers exactly up to 2^53.
double TF_IntegracaoMonitoramentoViagens::Sequence(const std::string& ANome_Sequence) {
  try {
    auto q = framework::ConsultaAvulsa("SELECT " + Trim(ANome_Sequence) + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q->Open();
    return q->FieldByName("SEQUENCIAL")->AsFloat();
  } catch (const std::exception&) {
    throw Exception("Sequence " + Trim(ANome_Sequence) + " não existe!");
  }
}

// Looks the resource up once, so several log rows can be written through one object. A resource
// not registered for this API leaves existe_ false, and the writing methods then do nothing.
TF_IntegracaoMonitoramentoViagens::LogRecurso::LogRecurso(const std::string& ARecurso, double AIdAPI) {
  auto recurso = framework::ConsultaAvulsa(
      "SELECT R.ID_INTEGRACAO_RECURSO FROM NORVA_MAT.INTEGRACAO_RECURSO R"
      " WHERE UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso) AND R.ID_INTEGRACAO_API = :id_api");
  recurso->ParamByName("nome_recurso")->SetAsString(ARecurso);
  recurso->ParamByName("id_api")->SetAsFloat(AIdAPI);
  recurso->Open();
  existe_ = !recurso->IsEmpty();
  ultimo_ = Now();
  if (existe_) id_ = recurso->FieldByName("ID_INTEGRACAO_RECURSO")->AsFloat();
}

TF_IntegracaoMonitoramentoViagens::LogRecurso::~LogRecurso() = default;

void TF_IntegracaoMonitoramentoViagens::LogRecurso::Grava(int AOperacao, int AStatus, const std::string& AChave,
                                                          const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                                                          const std::string& AIdentificador) {
  if (!existe_) return;
  static const char* const operacoes[] = {"I", "U", "G", "D", "P"};
  // An index outside 0 to 4 counts as 4: both -1 and 7 give "P".
  const std::string palavra = PalavraLogIntegracao(operacoes[AOperacao < 0 || AOperacao > 4 ? 4 : AOperacao]);
  TSituacaoIntegracao situacao = SituacaoIntegracao(AStatus);
  // Overrides the usual mapping for the local failure code and sets the resolve flag to 1.
  if (AStatus == 999) situacao = {"Integração Pendente (Falha)", "", 1};
  // The statement is created at the first row and kept for later ones. The resource id never
  // changes within the object, so it is bound just this once.
  if (!insere_) {
    insere_ = framework::ConsultaAvulsa(
        "INSERT INTO NORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR,"
        " CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
        " VALUES (NORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL, :recurso, :momento, :identificador, :chave, :situacao, :envio,"
        " :retorno, :mensagem, :resolve)");
    insere_->ParamByName("recurso")->SetAsFloat(id_);
  }
  ultimo_ = Now();
  escrito_ = true;
  insere_->ParamByName("momento")->SetAsDateTime(ultimo_);
  // The operation's word follows the identifier after a space, and stands alone when there is no
  // identifier.
  insere_->ParamByName("identificador")->SetAsString(AIdentificador.empty() ? palavra : AIdentificador + " " + palavra);
  insere_->ParamByName("chave")->SetAsString(AChave);
  insere_->ParamByName("situacao")->SetAsString(situacao.situacao);
  // the texts of the row before stay bound when they repeat (the orders of one route)
  if (!ligado_ || AJsonEnvio != envio_) {
    insere_->ParamByName("envio")->SetAsMemo(AJsonEnvio);
    envio_ = AJsonEnvio;
  }
  if (!ligado_ || AJsonRetorno != retorno_) {
    insere_->ParamByName("retorno")->SetAsMemo(AJsonRetorno);
    // The message is the start of the same reply, so it changes only when the reply does and is
    // bound in the same branch.
    insere_->ParamByName("mensagem")->SetAsMemo(PrimeirosCaracteres(AJsonRetorno, 2000));
    retorno_ = AJsonRetorno;
  }
  // Until the first row is bound, an empty text would equal the remembered one and its parameter
  // would be left without a value; this flag forces the first binding.
  ligado_ = true;
  insere_->ParamByName("resolve")->SetAsInteger(situacao.resolve);
  insere_->ExecSQL();
}

// Stores the time of the last row written, as text, where "nn" is the format code for minutes.
// Without a row nothing moves.
void TF_IntegracaoMonitoramentoViagens::LogRecurso::MovePonteiro() {
  if (!existe_ || !escrito_) return;
  auto move = framework::ConsultaAvulsa(
      "UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro WHERE ID_INTEGRACAO_RECURSO = :recurso");
  move->ParamByName("ponteiro")->SetAsString(FormatDateTime("dd/mm/yyyy hh:nn:ss", ultimo_));
  move->ParamByName("recurso")->SetAsFloat(id_);
  move->ExecSQL();
}

// The case of a single row. Code that writes many rows for one resource can keep one LogRecurso,
// which saves the lookups, and move the pointer once at the end.
void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const std::string& ARecurso, int AOperacao, double AIdAPI,
                                                           int AStatus, const std::string& AChave,
                                                           const std::string& AJsonEnvio,
                                                           const std::string& AJsonRetorno,
                                                           const std::string& AIdentificador) {
  LogRecurso log(ARecurso, AIdAPI);
  if (!log.Existe()) return;
  log.Grava(AOperacao, AStatus, AChave, AJsonEnvio, AJsonRetorno, AIdentificador);
  log.MovePonteiro();
}

// T and Z are quoted in the format so that they are written as they stand and not read as format
// codes.
std::string TF_IntegracaoMonitoramentoViagens::DataRavex(TDateTime data) {
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", data);
}

// Adds this machine's current offset from UTC to the time. An offset of -10800 seconds is -180
// minutes and gives "-03:00"; 19800 seconds gives "+05:30"; zero is written as "Z".
std::string TF_IntegracaoMonitoramentoViagens::DataTrafegus(TDateTime data) {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  const long minutos = local.tm_gmtoff / 60;
  const std::string texto = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", data);
  if (minutos == 0) return texto + "Z";
  char offset[8];
  // The sign is written on its own and the numbers are made positive, otherwise the minus would
  // appear again in the hours. Six characters and the terminator fit the buffer.
  std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", minutos < 0 ? '-' : '+', std::labs(minutos) / 60,
                std::labs(minutos) % 60);
  return texto + offset;
}

// Percent-encodes a value byte by byte, leaving letters, digits and four marks as they are: "São
// Paulo" in UTF-8 becomes "S%C3%A3o%20Paulo", with the space as %20 and not as a plus sign.
std::string CodificaValorUrl(const std::string& valor) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  // Must be unsigned: isalnum is undefined for negative values, and the shift below needs 0 to
  // 255.
  for (unsigned char c : valor) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low: the slash, 0x2F, becomes "%2F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Fills a marker of the form ":name" wherever it occurs: "/viagem/:id/notas" with id 12 becomes
// "/viagem/12/notas". The marker is matched as plain text, so ":id" also matches the start of
// ":idNota", and longer names have to be filled first. An empty value removes the marker.
std::string SubstituiParametroUrl(std::string texto, const std::string& nome, const std::string& valor) {
  const std::string marca = ":" + nome;
  const std::string codificado = CodificaValorUrl(valor);
  // The search resumes behind the inserted text, so it is never scanned again; encoded text cannot
  // hold a marker anyway, since a colon becomes "%3A".
  for (size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + codificado.size()))
    texto.replace(p, marca.size(), codificado);
  return texto;
}
