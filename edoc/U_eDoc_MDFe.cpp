// The manager entered for electronic cargo manifests: the MDF-e tab's datasets, the entry, the
// working selection under key 1, the re-ticking after an operation, the selection checks, and the
// MDF-e service status.
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

namespace {

// The columns of the MDF-e tab's datasets.
const char* const kColunasMDFe = R"SQL(MDFE.ID_MDFE, MDFE.CODIGO_EMPRESA, MDFE.SITUACAO_FECHAMENTO, MDFE.SITUACAO_MDFE,
       MDFE.EMITENTE_UF_CODIGO_IBGE, MDFE.TIPO_AMBIENTE, MDFE.TIPO_EMITENTE, MDFE.MODELO_ID_DOCUMENTO,
       MDFE.MODELO_CODIGO_DOCUMENTO, MDFE.SERIE, MDFE.NUMERO_MDFE, MDFE.DATA_EMISSAO, MDFE.DATA_SAIDA,
       MDFE.CHAVE_ACESSO_DIGITO, MDFE.MODALIDADE_TRANSPORTE, MDFE.FORMA_EMISSAO, MDFE.PROCESSO_EMISSAO,
       MDFE.PROCESSO_EMISSAO_VERSAO, MDFE.CHAVE_ACESSO, MDFE.UF_CARREGAMENTO_INICIAL, MDFE.UF_CARREGAMENTO_INICIAL_CODIGO,
       MDFE.UF_DESCARREGAMENTO_FINAL, MDFE.UF_DESCARREGAMENTO_FINAL_COD, MDFE.EMITENTE_ID_ENTIDADE, MDFE.EMITENTE_CNPJ,
       MDFE.EMITENTE_INSCRICAO_ESTADUAL, MDFE.EMITENTE_RAZAO_SOCIAL, MDFE.EMITENTE_NOME_FANTASIA, MDFE.EMITENTE_CEP,
       MDFE.EMITENTE_ENDERECO, MDFE.EMITENTE_UF, MDFE.TOTAL_QUANTIDADE_CTE, MDFE.TOTAL_QUANTIDADE_CT,
       MDFE.TOTAL_QUANTIDADE_NFE, MDFE.TOTAL_QUANTIDADE_NF, MDFE.TOTAL_VALOR_MERCADORIA_TRANSP,
       MDFE.TOTAL_UNIDADE_MEDIDA_CARGA, MDFE.TOTAL_PESO_BRUTO_CARGA, MDFE.INFORMACAO_FISCO, MDFE.INFORMACAO_COMPLEMENTAR,
       MDFE.CIOT, MDFE.VEICULO1_CODIGO, MDFE.VEICULO2_CODIGO, MDFE.VEICULO3_CODIGO, MDFE.VEICULO4_CODIGO,
       MDFE.VEICULO1_PLACA, MDFE.VEICULO2_PLACA, MDFE.VEICULO3_PLACA, MDFE.VEICULO4_PLACA,
       MDFE.SEQUENCIAL_CATEGORIA_PEDIDO, MDFE.SEQUENCIAL_ROMANEIO, MDFE.DATA_CRIACAO, MDFE.USUARIO_CRIACAO,
       MDFE.DATA_CANCELAMENTO, MDFE.USUARIO_CANCELAMENTO, MDFE.DATA_AUTORIZACAO, MDFE.USUARIO_TRANSMISSAO,
       SUBSTR(NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(MDFE.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,
       SUBSTR(NORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(MDFE.FORMA_EMISSAO), 1, 100) MODO,
       SUBSTR(NORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(MDFE.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,
       NVL(MDFE.TOTAL_QUANTIDADE_CTE, 0) + NVL(MDFE.TOTAL_QUANTIDADE_CT, 0) + NVL(MDFE.TOTAL_QUANTIDADE_NFE, 0) +
       NVL(MDFE.TOTAL_QUANTIDADE_NF, 0) TOTAL_QUANTIDADE_DOC)SQL";

// Lists the closed ('F') manifests whose ids stand under key 16 of CLAUSULA_IN, so that key must
// be filled before the query opens. SEL is the constant 1, which makes each row start ticked, and
// every reopening resets it to 1.
std::string SqlMDFe() {
  return std::string("SELECT /*9038*/ 1 SEL, 'MDF' ESPECIE, ") + kColunasMDFe +
         ",\n       '' LINHA_DIGITAVEL\n"
         "  FROM NORVA_FIS.V_MDFE MDFE\n"
         " WHERE MDFE.ID_MDFE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16)\n"
         "   AND MDFE.SITUACAO_FECHAMENTO = 'F'\n"
         " ORDER BY MDFE.NUMERO_MDFE";
}

// The released manifests of a load's master load, with those of a trip CT-e.
const char* const kManifestosRomaneioViagem =
    "SELECT M.ID_MDFE FROM NORVA_FIS.MDFE M\n"
    " WHERE M.SITUACAO_FECHAMENTO = 'F'\n"
    "   AND M.SEQUENCIAL_ROMANEIO = (SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)\n"
    "                                  FROM NORVA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)\n"
    "UNION\n"
    "SELECT M.ID_MDFE FROM NORVA_FIS.MDFE M\n"
    " WHERE M.SITUACAO_FECHAMENTO = 'F' AND M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM";

// Same columns as SqlMDFe, so the tab can show either result, but SEL starts at 0 and the ids come
// from the load and the trip CT-e instead of key 16. With a load 12 whose master is 10, manifests
// of load 10 are found; without a master, NVL falls back to 12. The UNION keeps a manifest matched
// by both halves from being counted twice.
std::string SqlMDFeRomaneioViagem() {
  return std::string("SELECT 0 SEL, 'MDF' ESPECIE, ") + kColunasMDFe +
         ",\n       '' LINHA_DIGITAVEL\n"
         "  FROM NORVA_FIS.V_MDFE MDFE\n"
         " WHERE MDFE.ID_MDFE IN (" + kManifestosRomaneioViagem + ")\n"
         " ORDER BY MDFE.NUMERO_MDFE";
}

// Reads the rows chosen under key 1, whatever their order, adding the protocol and the
// authorisation moment. REPLACE turns the single blank between date and time into a T, so a time
// of 14:07:09 ends the text as T14:07:09.
std::string SqlMDFeSelecionado() {
  return std::string("SELECT 1 SEL, 'MDF' ESPECIE, ") + kColunasMDFe +
         ",\n       MDFE.NUMERO_PROTOCOLO,\n"
         "       REPLACE(TO_CHAR(MDFE.DATA_AUTORIZACAO, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') DATA_HORA_EVENTO\n"
         "  FROM NORVA_FIS.V_MDFE MDFE\n"
         " WHERE MDFE.ID_MDFE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)";
}

// The numbers of the selection's manifests whose situation is not among `admitidas`, from the
// current row on, joined by ","; `linhas` counts the rows walked.
std::string Recusados(TQuery* selecao, const std::string& admitidas, int& linhas) {
  return edoc::NumerosRecusados(selecao, "NUMERO_MDFE", linhas, [&admitidas](TDataSet* q) {
    const std::string s = q->FieldByName("SITUACAO_MDFE")->AsString();
    // The empty test is needed because find("") succeeds at position 0 and would admit a manifest
    // without a situation. With admitidas "AC", "A" and "C" pass while "P" and the empty value are
    // refused.
    return s.empty() || admitidas.find(s) == std::string::npos;
  });
}

}  // namespace

// DaFamilia receives a `vista` that may be null, and the methods then call Vista without testing
// it. Q_MDFe has to exist before CriaConsultasMDFe runs, since that method sets its SQL, update
// object and event.
TeDoc_MDFe::TeDoc_MDFe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista)
    : TComponent(AOwner), Nucleo(nucleo), Vista(TVistaEDoc::DaFamilia(vista)) {
  SetName("eDoc_MDFe");
  Q_MDFe = edoc::ConsultaDaAba(this, "Q_MDFe", DS_MDFe);
  CriaConsultasMDFe();
  CriaConsultasMDFeEventos();
}

void TeDoc_MDFe::CriaConsultasMDFe() {
  Q_MDFe->SQL().SetText(SqlMDFe());
  UPD_MDFe = framework::Cria<TUpdateSQL>(this, "UPD_MDFe");  // holds no statements: ticks stay in memory
  Q_MDFe->SetUpdateObject(UPD_MDFe);
  Q_MDFe->AfterOpen = [this](TDataSet* d) { Q_MDFeAfterOpen(d); };
  Q_MDFeSelecionado = framework::CriaConsulta(this, "Q_MDFeSelecionado", SqlMDFeSelecionado());
  CriaConsultasTX2MDFe();
  // The same subquery text feeds this check and the tab's list, so both look for the same
  // manifests; a change to it reaches the two.
  Q_VerificaFatVia_MDFe = framework::CriaConsulta(this, "Q_VerificaFatVia_MDFe", kManifestosRomaneioViagem);
}

// Tests for manifests with a separate query first, so that Q_MDFe keeps its SQL and rows when the
// load and the trip CT-e have none.
void TeDoc_MDFe::verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem) {
  Q_VerificaFatVia_MDFe->Close();
  Q_VerificaFatVia_MDFe->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsInteger(sequencial_romaneio);
  Q_VerificaFatVia_MDFe->ParamByName("ID_CTE_VIAGEM")->SetAsInteger(id_cte_viagem);
  Q_VerificaFatVia_MDFe->Open();
  // The result is kept in a variable because the query is closed before it is used.
  const bool tem = !Q_VerificaFatVia_MDFe->IsEmpty();
  Q_VerificaFatVia_MDFe->Close();
  if (tem) habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

// Puts the load's query into Q_MDFe itself. The text and both parameters stay there, so a later
// Close and Open, as in remarcarSelecaoMDFe, runs this query again.
void TeDoc_MDFe::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem) {
  Q_MDFe->Close();
  Q_MDFe->SQL().SetText(SqlMDFeRomaneioViagem());
  // The parameters belong to the new text, so they can be given values only after SetText.
  Q_MDFe->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsInteger(sequencial_romaneio);
  Q_MDFe->ParamByName("ID_CTE_VIAGEM")->SetAsInteger(id_cte_viagem);
  Q_MDFe->Open();
  if (!Q_MDFe->IsEmpty()) Vista->mostrarAba(TAbaEDoc::MDFe);
}

// Closing first forces a fresh read of key 16. Only the first row's emitter configures the
// connection here; a selection with several emitters is refused later, by
// configurarParametrosMDFe.
bool TeDoc_MDFe::abrirMDFe() {
  Q_MDFe->Close();
  Q_MDFe->Open();
  if (Q_MDFe->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return false;
  }
  Q_MDFe->First();
  // The cookie carries the emitter's registration number as digits, as the Manager knows it.
  Nucleo->configurarParametrosEDoc(SemMascaraCNPJ(Q_MDFe->FieldByName("EMITENTE_CNPJ")->AsString()));
  return true;
}

// Asks the Manager for the service status and records whether the certificate has expired.
// enviarMDFe reads certificadoVencidoMDFe right after this call; when the view says the status is
// not free, the method returns at once and the flag keeps the value of the last answer.
void TeDoc_MDFe::consultarStatusServicoMDFe() {
  if (!Vista->statusMDFeLivre()) return;
  try {
    Vista->segurarStatusMDFe(true);
    Nucleo->exibirLog("Consultando Status do Serviço...", clBlack);
    const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeStatus);
    // Tested before validaException, so an expired certificate ends in the flag and a normal
    // return instead of an exception. This path shows no status and schedules no next query.
    if (Vista->verificarCertificadoVencido(retorno)) {
      certificadoVencidoMDFe = true;
      return;
    }
    Nucleo->validaException(retorno);
    // Cleared only once the answer has passed validaException; a failed request or a refused
    // answer leaves the flag as it was.
    certificadoVencidoMDFe = false;
    Vista->exibirStatusServicoMDFe(retorno);
    Vista->limparProgresso();
    Vista->agendarStatus(180000);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

void TeDoc_MDFe::Q_MDFeAfterOpen(TDataSet*) {
  // FindField gives null for a column the dataset lacks, where FieldByName would raise, so the
  // format is simply skipped. A value of 1234.5 is shown with a thousands separator and two
  // decimals.
  if (TField* f = Q_MDFe->FindField("TOTAL_VALOR_MERCADORIA_TRANSP")) f->SetDisplayFormat("#,0.00");
  if (TField* f = Q_MDFe->FindField("TOTAL_QUANTIDADE_DOC")) f->SetDisplayFormat("#,0");
}

// The order matters: key 1 is emptied so that ids of an earlier selection do not remain, the
// ticked ids are collected, and only then is the query reopened to read them. The returned dataset
// belongs to this object, and the next call reloads it.
TQuery* TeDoc_MDFe::selecionarMDFe() {
  LimpaClausulaIn(1);
  Vista->coletarMarcados(TAbaEDoc::MDFe, Q_MDFe, "ID_MDFE");
  Q_MDFeSelecionado->Close();
  Q_MDFeSelecionado->Open();
  return Q_MDFeSelecionado;
}

// Reopening brings in the situations the operation changed but loses the ticks held in memory;
// they are put back by matching ID_MDFE against `query`. A failure here is only logged, so the
// caller carries on.
void TeDoc_MDFe::remarcarSelecaoMDFe(TQuery* query) {
  try {
    TQuery* dados = Vista->datasetAbaAtiva(Q_MDFe);
    dados->Close();
    dados->Open();
    edoc::RemarcaSelecao(dados, query, "ID_MDFE");
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clBlack);
  }
}

// Relies on selecionarMDFe having run, since it reads both Q_MDFeSelecionado and key 1. Failed
// checks do not return early: `valida` turns false and the next check still runs, so one call can
// show more than one warning.
bool TeDoc_MDFe::validarSelecaoMDFe(const std::string& operacao) {
  bool valida = true;
  if (Q_MDFeSelecionado->IsEmpty()) {
    MessageDlg("Atenção! Selecione um MDFe para prosseguir! ", mtWarning, {mbOK});
    valida = false;
  }
  // Looks for offenders in the table itself, so it sees situations changed since the selection was
  // opened. A null situation counts as 'D': it passes for 'E' and is an offender for 'R'. A
  // manifest in 'P' is the reverse, and one in 'A' is refused for both. An operation other than
  // these two matches no row.
  auto q = framework::ConsultaAvulsa(
      "SELECT NUMERO_MDFE, ID_MDFE FROM NORVA_FIS.MDFE\n"
      " WHERE ID_MDFE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      "   AND ((:OPERACAO = 'E' AND NVL(SITUACAO_MDFE, 'D') <> 'D') OR (:OPERACAO = 'R' AND NVL(SITUACAO_MDFE, 'D') <> 'P'))");
  q->ParamByName("OPERACAO")->SetAsString(operacao);
  q->Open();
  if (!q->IsEmpty()) {
    MessageDlg(operacao == "E" ? "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso "
                                 "tenha MDFe em Processamento."
                               : "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar "
                                 "caso tenha MDFe em Digitação.",
               mtWarning, {mbOK});
    valida = false;
  }
  if (operacao == "E") {
    TFormaEmissao forma;
    Vista->formaEmissaoMDFe(forma);
    // Only emission form code 2 calls for a contingency reason; the check gets that condition
    // along with the text read from the screen.
    if (!edoc::MotivoContingenciaInformado(forma.codigo == 2, Vista->lerMotivoContingencia())) valida = false;
  }
  return valida;
}

using edoc::Recusa;

void TeDoc_MDFe::verificaSelecaoExportaXMLMDFe(TQuery* selecao) {
  int linhas = 0;
  // Situations "A" and "C" leave the list empty; a manifest in "D" puts its number in it. An empty
  // selection also gives an empty list, which is why the row count is tested separately.
  const std::string lista = Recusados(selecao, "AC", linhas);
  if (!lista.empty())
    Recusa("O(s) MDFe(s) " + lista + " selecionado(s) não podem ser exportados! Somente é permitido exportar XML de "
           "MDFes Autorizados ou Cancelados! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma MDFe para prosseguir! ");
}

void TeDoc_MDFe::verificaSelecaoCancelamentoMDFe(TQuery* selecao) {
  int linhas = 0;
  // "E" is admitted here beside "A", so only manifests in other situations, such as "C" or "P",
  // are named in the refusal.
  const std::string lista = Recusados(selecao, "AE", linhas);
  if (!lista.empty())
    Recusa("Não é permitido o cancelamento da(s) MDFe(s) " + lista +
           " pois somente é permitido o cancelamento de MDFe Autorizadas! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma MDFe para prosseguir! ");
}

void TeDoc_MDFe::verificaSelecaoReenviarEmailMDFe(TQuery* selecao) {
  int linhas = 0;
  // Admits the same situations as the XML export, "A" and "C".
  const std::string lista = Recusados(selecao, "AC", linhas);
  if (!lista.empty())
    Recusa("Para a(s) mdfe(s) " + lista + " selecionada(s) não é permitido envio de email! Somente é permitido enviar "
           "e-mail de MDFes Autorizadas ou Canceladas! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma MDFe para prosseguir! ");
}

void TeDoc_MDFe::verificaSelecaoObservacaoMDFe(TQuery* selecao) {
  int linhas = 0;
  // A null situation is refused here, unlike in validarSelecaoMDFe, where it counts as "D".
  const std::string lista = Recusados(selecao, "D", linhas);
  if (linhas == 0) Recusa("Selecione um mdfe para prosseguir!");
  if (!lista.empty()) Recusa("Somente é permitido alterar observações de MDFe em digitaçao!");
}

void TeDoc_MDFe::marcarTodosMDFe(int valor) { Vista->marcarLinhas(TAbaEDoc::MDFe, Q_MDFe, "NUMERO_MDFE", valor); }

// The value -1 asks marcarLinhas to flip each row's tick instead of setting it, so
// marcarTodosMDFe(-1) would do the same.
void TeDoc_MDFe::inverterSelecaoMDFe() { Vista->marcarLinhas(TAbaEDoc::MDFe, Q_MDFe, "NUMERO_MDFE", -1); }
