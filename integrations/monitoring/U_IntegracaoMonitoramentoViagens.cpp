#include "U_IntegracaoMonitoramentoViagens.h"

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "rtl/DateUtils.h"
#include "ui/Dialogs.h"

TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

using namespace monitoramento;

namespace {

constexpr const char* kParametros =
    "SELECT P.LAYOUT_INTEGRACAO_MONITORAMENTO LAYOUT_INTEGRACAO, P.ID_API_RAVEX, P.ID_EMPRESA_RAVEX,"
    "       P.ID_EMBARCADOR_RAVEX"
    "  FROM NORVA_VEN.PARAMETROS P"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa";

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

constexpr const char* kRomaneio =
    "SELECT R.SEQUENCIAL_ROMANEIO, REPLACE(R.PLACA_VEICULO, ' ', '') PLACA_VEICULO, R.CODIGO_VEICULO,"
    "       R.CODIGO_MOTORISTA"
    "  FROM NORVA_VEN.ROMANEIO R"
    " WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

TButton* CriaBotao(TComponent* owner, TWinControl* parent, const char* nome, const char* caption, bool visivel) {
  auto* b = framework::Cria<TButton>(owner, nome, parent);
  b->SetCaption(caption);
  b->SetVisible(visivel);
  return b;
}

}  // namespace

TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_IntegracaoMonitoramentoViagens");
  SetCaption("Integração Monitoramento de Viagens");
  pnlRomaneio = framework::Cria<TPanel>(this, "pnlRomaneio", this);
  lblRomaneio = framework::Cria<TLabel>(this, "lblRomaneio", pnlRomaneio);
  lblRomaneio->SetCaption("Romaneio:");
  dbRomaneio = framework::Cria<TDBText>(this, "dbRomaneio", pnlRomaneio);
  lblPlaca = framework::Cria<TLabel>(this, "lblPlaca", pnlRomaneio);
  lblPlaca->SetCaption("Placa:");
  dbPlaca = framework::Cria<TDBText>(this, "dbPlaca", pnlRomaneio);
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
  gbProgresso = framework::Cria<TGroupBox>(this, "gbProgresso", this);
  gbProgresso->SetCaption(" Progresso ");
  memoRetorno = framework::Cria<TRichEdit>(this, "memoRetorno", gbProgresso);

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
  restRequest = std::make_unique<TRESTRequest>(restClient.get());
  restRequest->Response = restResponse.get();
  OAuth2Authenticator = std::make_unique<TOAuth2Authenticator>();

  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros", kParametros);
  Q_ParametrosIntegracao = framework::CriaConsulta(this, "Q_ParametrosIntegracao", kParametrosIntegracao);
  Q_ValidaToken = framework::CriaConsulta(this, "Q_ValidaToken", kValidaToken);
  Q_Romaneio = framework::CriaConsulta(this, "Q_Romaneio", kRomaneio);
  DS_Romaneio = framework::Cria<TDataSource>(this, "DS_Romaneio");
  DS_Romaneio->SetDataSet(Q_Romaneio);
  dbRomaneio->SetDataSource(DS_Romaneio);
  dbRomaneio->SetDataField("sequencial_romaneio");
  dbPlaca->SetDataSource(DS_Romaneio);
  dbPlaca->SetDataField("placa_veiculo");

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
  if (F_IntegracaoMonitoramentoViagens == this) F_IntegracaoMonitoramentoViagens = nullptr;
}

void TF_IntegracaoMonitoramentoViagens::FormShow(TObject*) {
  Q_Parametros->Close();
  Q_Parametros->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
  Q_Parametros->Open();
  const std::string layout = Q_Parametros->FieldByName("layout_integracao")->AsString();
  if (layout == "X") vIdApi = Q_Parametros->FieldByName("id_api_ravex")->AsInteger();
  if (layout != "X" || vForm == "Faturamento") {
    Q_Romaneio->Close();
    Q_Romaneio->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
    Q_Romaneio->ParamByName("sequencial_romaneio")->SetAsFloat(vSequencialRomaneio);
    Q_Romaneio->Open();
  }
}

void TF_IntegracaoMonitoramentoViagens::Executa(
    const std::string& acao, std::string (TF_IntegracaoMonitoramentoViagens::*dispatcher)(double, const std::string&),
    bool recursoDaFalha) {
  actionButton = acao;
  vRecurso.clear();
  vJsonEnvio.clear();
  vJsonRetorno.clear();
  vIdentificador.clear();
  // one dispatch at a time: a line's message processing never starts a second one
  TButton* const botoes[] = {btn_Envia, btnCorrige, btnCancela, btnEnviaCarga, btnProcessaRetorno, btnCancelaRota,
                             btnEnviaPedidos};
  for (TButton* b : botoes) b->SetEnabled(false);
  struct Reabilita {
    TButton* const* botoes;
    ~Reabilita() {
      for (int i = 0; i < 7; ++i) botoes[i]->SetEnabled(true);
    }
  } reabilita{botoes};
  try {
    (this->*dispatcher)(vIdApi, Q_Parametros->Active() ? Q_Parametros->FieldByName("layout_integracao")->AsString()
                                                       : std::string());
  } catch (const std::exception& e) {
    vJsonRetorno = e.what();
    exibirLog(vJsonRetorno, clBlack);
    const std::string recurso = recursoDaFalha || !Q_ParametrosIntegracao->Active()
                                    ? vRecurso
                                    : Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString();
    GravaLogIntegracao(recursoDaFalha ? vRecurso : recurso, 0, vIdApi, vStatusCode, FloatToStr(vSequencialRomaneio),
                       vJsonEnvio, vJsonRetorno, vIdentificador);
  }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(TObject*) {
  Executa("Envia", &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia, true);
}
void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(TObject*) {
  Executa("Resolve", &TF_IntegracaoMonitoramentoViagens::OperacaoResolve, false);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(TObject*) {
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

bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const std::string& AIntegracao) {
  bool resultado = true;
  if (AIntegracao == "X" && Q_Parametros->FieldByName("id_api_ravex")->IsNull()) {
    exibirLog("Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
              "Parâmetros Comerciais, aba Sistema Monitoramento",
              clRed);
    vErro = true;
    resultado = false;
  }
  return resultado;
}

bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const std::string& ARecurso) {
  bool resultado = true;
  Q_ParametrosIntegracao->Close();
  Q_ParametrosIntegracao->ParamByName("nome_recurso")->SetAsString(ARecurso);
  Q_ParametrosIntegracao->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ParametrosIntegracao->Open();
  if (Q_ParametrosIntegracao->FieldByName("usuario")->IsNull() || Q_ParametrosIntegracao->FieldByName("senha")->IsNull()) {
    exibirLog("Atenção, recurso login não parametrizado no Console de Integração", clRed);
    vErro = true;
    resultado = false;
  }
  if (Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString() != AnsiUpperCase(ARecurso)) {
    exibirLog("Atenção, recurso " + ARecurso + " não parametrizado na API " + FloatToStr(AIdAPI) +
                  ", verifique no console de Integração.",
              clRed);
    vErro = true;
    resultado = false;
  }
  if (!resultado) return false;

  Q_ValidaToken->Close();
  Q_ValidaToken->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ValidaToken->Open();
  if (!Q_ValidaToken->FieldByName("token")->IsNull() && !Q_ValidaToken->FieldByName("validade_token")->IsNull() &&
      Now() <= Q_ValidaToken->FieldByName("validade_token")->AsDateTime()) {
    accessToken = Q_ValidaToken->FieldByName("token")->AsString();
  } else {
    const std::string usuario = Q_ParametrosIntegracao->FieldByName("usuario")->AsString();
    const std::string senha = Q_ParametrosIntegracao->FieldByName("senha")->AsString();
    std::string resposta;
    int status = 0;
    try {
      restClient->BaseURL = Q_ParametrosIntegracao->FieldByName("recurso")->AsString();
      restClient->Authenticator = nullptr;
      restRequest->ResetToDefaults();
      restRequest->Method = TRESTRequestMethod::rmPOST;
      restRequest->Timeout = 30000;
      restRequest->AddParameter("password", senha);
      restRequest->AddParameter("username", usuario);
      restRequest->AddParameter("grant_type", "password");
      restRequest->Execute();
      resposta = restResponse->Content();
      status = restResponse->StatusCode();
      TJSONObject json = TJSONObject::parse(resposta);
      if (!json.is_object() || !json.contains("access_token") || !json["access_token"].is_string())
        throw Exception("A resposta não traz o token de acesso");
      const std::string token = json["access_token"].get<std::string>();
      json.erase("access_token");
      auto grava = framework::ConsultaAvulsa(
          "UPDATE NORVA_MAT.INTEGRACAO_API SET TOKEN = :token, VALIDADE_TOKEN = :validade"
          " WHERE ID_INTEGRACAO_API = :id");
      grava->ParamByName("token")->SetAsString(token);
      grava->ParamByName("validade")->SetAsDateTime(IncMinute(Now(), 120));
      grava->ParamByName("id")->SetAsFloat(Q_ParametrosIntegracao->FieldByName("id_integracao_api")->AsFloat());
      grava->ExecSQL();
      accessToken = token;
      GravaLogIntegracao("Authenticate", 0, AIdAPI, status, FloatToStr(vSequencialRomaneio), "{}", JsonCompacto(json),
                         "Atualização Token");
    } catch (const std::exception&) {
      const std::string texto = OcultaSegredos(resposta, {senha});
      exibirLog("Erro ao executar " + texto, clRed);
      vErro = true;
      resultado = false;
      GravaLogIntegracao("Authenticate", 0, AIdAPI, 999, FloatToStr(vSequencialRomaneio), "{}", texto,
                         "Atualização Token Falha");
    }
  }
  OAuth2Authenticator->TokenType = TOAuth2TokenType::ttBEARER;
  OAuth2Authenticator->AccessToken = accessToken;
  restClient->Authenticator = OAuth2Authenticator.get();
  return resultado;
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const std::string& AIntegracao) {
  vViagemFaturada = false;
  vErro = false;
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate") || vErro) return {};
  if (AIntegracao != "X") return {};
  openQuerys("MonitoramentoRavex");
  if (!localizarViagemFaturadaIdentificador(AIdAPI, "localizarViagemFaturadaIdentificador")) return {};
  if (Q_ViagemFaturada->FieldByName("id_monitoramento")->AsString() == "0") {
    if (!enviarViagemFaturada(AIdAPI, "enviarViagemFaturada")) return {};
    openQuerys("MonitoramentoRavex");
  } else {
    exibirLog("Viagem já está integrado com Ravex", clHighlight);
  }
  if (vErro) return {};
  openQuerys("MonitoramentoRavex");
  for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
    vSequencialPedido = Q_Entregas->FieldByName("sequencial_pedido")->AsFloat();
    const std::string numero = FloatToStr(vSequencialPedido);
    exibirLog("Localizando Entrega: " + numero, clBlack);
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
  for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
    const std::string documento = "Nota Fiscal Documento: " + Q_NotasFiscais->FieldByName("numero")->AsString() +
                                  " Série: " + Q_NotasFiscais->FieldByName("serie")->AsString();
    vSequencialNota = Q_NotasFiscais->FieldByName("id_nota_fiscal")->AsFloat();
    if (Q_NotasFiscais->FieldByName("id_monitoramento_nota")->IsNull()) {
      exibirLog(documento, clBlack);
      if (!enviarNotasFiscais(AIdAPI, "enviarNotasFiscais")) return {};
      continue;
    }
    exibirLog(documento + " já está integrado com Ravex", clHighlight);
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
  return {};
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao)) return {};
  Autenticacao(AIdAPI, "Authenticate");
  return {};
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  if (AIntegracao == "X") cancelarViagemFaturada(AIdAPI, "cancelarViagemFaturada");
  return {};
}

void TF_IntegracaoMonitoramentoViagens::openQuerys(const std::string& vProcesso) {
  if (vProcesso == "EnviaPedidoRavex") {
    vSequencialPedido = vPedidoCorrente;
    Q_Pedido->Close();
    Q_Pedido->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
    Q_Pedido->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
    Q_Pedido->Open();
    Q_ValidaClienteRavex->Close();
    Q_ValidaClienteRavex->ParamByName("codigo_cliente")->SetAsInteger(Q_Pedido->FieldByName("CODIGO_CLIENTE")->AsInteger());
    Q_ValidaClienteRavex->Open();
    vCodigoCliente = Q_ValidaClienteRavex->FieldByName("codigo_cliente")->AsFloat();
    vSequencialTipoCliente = Q_ValidaClienteRavex->FieldByName("sequencial_tipo_cliente")->AsFloat();
  } else if (vProcesso == "MonitoramentoRavex") {
    for (TQuery* q : {Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais}) {
      q->Close();
      q->ParamByName("sequencial_romaneio")->SetAsFloat(vSequencialRomaneio);
      q->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
      q->Open();
    }
  }
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const std::string& texto, TColor cor) {
  memoRetorno->SelAttributes()->SetColor(cor);
  memoRetorno->SelAttributes()->SetStyle(cor != clBlack ? fsBold : 0);
  memoRetorno->Lines()->Add(texto);
  Application->ProcessMessages();
}

std::string TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const std::string& json, const std::string& value) {
  try {
    // the ASCII encoding: a character outside it becomes "?"
    std::string ascii;
    for (size_t i = 0; i < json.size();) {
      const unsigned char c = static_cast<unsigned char>(json[i]);
      const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      ascii += c < 0x80 ? static_cast<char>(c) : '?';
      i += n;
    }
    const TJSONObject doc = TJSONObject::parse(ascii);
    if (!doc.is_object()) return {};
    std::string achado;
    std::function<bool(const TJSONObject&)> busca = [&](const TJSONObject& o) -> bool {
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (it->is_object()) {
          if (busca(*it)) return true;
        } else if (it->is_array()) {
          if (it->empty() || !(*it)[0].is_object()) throw Exception("array sem objeto");
          if (busca((*it)[0])) return true;
        } else if (SameText(Trim(it.key()), value)) {
          achado = it->is_string() ? it->get<std::string>() : it->dump();
          return true;
        }
      }
      return false;
    };
    busca(doc);
    return achado;
  } catch (const std::exception&) {
    return {};
  }
}

double TF_IntegracaoMonitoramentoViagens::Sequence(const std::string& ANome_Sequence) {
  try {
    auto q = framework::ConsultaAvulsa("SELECT " + Trim(ANome_Sequence) + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q->Open();
    return q->FieldByName("SEQUENCIAL")->AsFloat();
  } catch (const std::exception&) {
    throw Exception("Sequence " + Trim(ANome_Sequence) + " não existe!");
  }
}

void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const std::string& ARecurso, int AOperacao, double AIdAPI,
                                                           int AStatus, const std::string& AChave,
                                                           const std::string& AJsonEnvio,
                                                           const std::string& AJsonRetorno,
                                                           const std::string& AIdentificador) {
  auto recurso = framework::ConsultaAvulsa(
      "SELECT R.ID_INTEGRACAO_RECURSO FROM NORVA_MAT.INTEGRACAO_RECURSO R"
      " WHERE UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso) AND R.ID_INTEGRACAO_API = :id_api");
  recurso->ParamByName("nome_recurso")->SetAsString(ARecurso);
  recurso->ParamByName("id_api")->SetAsFloat(AIdAPI);
  recurso->Open();
  if (recurso->IsEmpty()) return;
  const double idRecurso = recurso->FieldByName("ID_INTEGRACAO_RECURSO")->AsFloat();
  static const char* const operacoes[] = {"I", "U", "G", "D", "P"};
  const std::string palavra = PalavraLogIntegracao(operacoes[AOperacao < 0 || AOperacao > 4 ? 4 : AOperacao]);
  TSituacaoIntegracao situacao = SituacaoIntegracao(AStatus);
  if (AStatus == 999) situacao = {"Integração Pendente (Falha)", "", 1};
  const TDateTime agora = Now();
  auto insere = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR,"
      " CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
      " VALUES (NORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL, :recurso, :momento, :identificador, :chave, :situacao, :envio,"
      " :retorno, :mensagem, :resolve)");
  insere->ParamByName("recurso")->SetAsFloat(idRecurso);
  insere->ParamByName("momento")->SetAsDateTime(agora);
  insere->ParamByName("identificador")->SetAsString(AIdentificador.empty() ? palavra : AIdentificador + " " + palavra);
  insere->ParamByName("chave")->SetAsString(AChave);
  insere->ParamByName("situacao")->SetAsString(situacao.situacao);
  insere->ParamByName("envio")->SetAsMemo(AJsonEnvio);
  insere->ParamByName("retorno")->SetAsMemo(AJsonRetorno);
  insere->ParamByName("mensagem")->SetAsMemo(PrimeirosCaracteres(AJsonRetorno, 2000));
  insere->ParamByName("resolve")->SetAsInteger(situacao.resolve);
  insere->ExecSQL();
  auto move = framework::ConsultaAvulsa(
      "UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro WHERE ID_INTEGRACAO_RECURSO = :recurso");
  move->ParamByName("ponteiro")->SetAsString(FormatDateTime("dd/mm/yyyy hh:nn:ss", agora));
  move->ParamByName("recurso")->SetAsFloat(idRecurso);
  move->ExecSQL();
}

std::string TF_IntegracaoMonitoramentoViagens::DataRavex(TDateTime data) {
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", data);
}

std::string CodificaValorUrl(const std::string& valor) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : valor) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string SubstituiParametroUrl(std::string texto, const std::string& nome, const std::string& valor) {
  const std::string marca = ":" + nome;
  const std::string codificado = CodificaValorUrl(valor);
  for (size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + codificado.size()))
    texto.replace(p, marca.size(), codificado);
  return texto;
}
