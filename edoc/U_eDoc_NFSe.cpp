// The manager entered for service invoices (NFS-e): the NFS-e tab's dataset, the entry, the
// working selection under key 1, the fixed status, reading and applying a Manager answer, the
// handle lookup and the discard; and two checks other operations ask (a return occurrence on the
// invoice's order, a received title of a CT-e).
#include "C_Componentes.h"
#include "Dialogs.h"
#include "FormEncoding.h"
#include "U_FuncoesTexto.h"
#include "U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"

namespace {

// The NFS-e listed under the key the entry was given.
const char* const kSqlNFSe = R"SQL(SELECT /*PRG# 9210*/ DECODE(V.SITUACAO, 'P', 1, 'D', 1, 0) SEL, V.MODELO, V.ESPECIE, V.SERIE,
       V.NUMERO_DOCUMENTO, SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(V.SITUACAO), 1, 100) DESCRICAO_SITUACAO,
       SUBSTR(NORVA_NFE.DESCRICAO_FORMA_EMISSAO(V.FORMA_EMISSAO), 1, 100) DESCRICAO_FORMA_EMISSAO, V.CATEGORIA,
       V.ID_ENTIDADE_DEST, V.CODIGO_DESTINATARIO, V.NOME_DEST RAZAO_SOCIAL, V.DATA_EMISSAO, V.DATA_SAIDA,
       V.VALOR_TOTAL, V.USUARIO_CRIACAO, V.DATA_CRIACAO, V.ID_NOTA_FISCAL ID, V.ID_NOTA_FISCAL, V.CHAVE_ACESSO,
       V.SITUACAO, V.CODIGO_EMPRESA, V.TIPO_DOCUMENTO, V.FORMA_EMISSAO, V.SEQUENCIAL_NOTA_SAIDA,
       V.SEQUENCIAL_TITULO_RECEBER
  FROM NORVA_NFE.V_NFSE V
 WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = :chave)
 ORDER BY V.ESPECIE, V.SERIE, V.NUMERO_SAIDA)SQL";

}  // namespace

void TF_eDoc::CriaConsultasNFSe() {
  Q_NFSe->SQL().SetText(kSqlNFSe);
  UPD_NFSe = framework::Cria<TUpdateSQL>(this, "UPD_NFSe");  // holds no statements: ticks stay in memory
  Q_NFSe->SetUpdateObject(UPD_NFSe);
  Q_NFSe->AfterOpen = [this](TDataSet* d) { Q_NFSeAfterOpen(d); };
  CriaConsultasTX2NFSe();
  CriaConsultasAbastecimento();
}

void TF_eDoc::Q_NFSeAfterOpen(TDataSet*) {
  if (TField* f = Q_NFSe->FindField("VALOR_TOTAL")) f->SetDisplayFormat("#,0.00");
}

bool TF_eDoc::abaNFSeVisivel() { return TabSheetNFSe->TabVisible() && TabSheetNFSe->Showing(); }

bool TF_eDoc::municipioVarianteNFSe() {
  return Nucleo->Q_Parametros->Active() && Nucleo->Q_Parametros->FieldByName("CIDADE")->AsString() == "BIRIGUI";
}

std::string TF_eDoc::cidadeNFSe() { return Nucleo->Q_Parametros->FieldByName("CIDADE")->AsString(); }

void TF_eDoc::gerenciarNFSe(int chave) {
  for (TTabSheet* t : {TabSheetMDFe, TabSheetCTe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetViagem, TabSheetNFe})
    t->SetTabVisible(false);
  TabSheetNFSe->SetTabVisible(true);
  PageControl1->SetActivePage(TabSheetNFSe);
  btnExportaRomaneioExcel->SetVisible(false);
  btnComprovante->SetVisible(false);
  Panel4->SetVisible(true);
  Q_NFSe->Close();
  Q_NFSe->ParamByName("chave")->SetAsInteger(chave);
  Q_NFSe->Open();
  if (Q_NFSe->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return;
  }
  Nucleo->configurarParametrosEDoc(Null());
  VerificaVencimentoCertificado("nfse");
  preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  abrirParametrosVendas();
  if (parametroVendasAtivo("UTILIZA_NFE")) {
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    SetHeight(600);
  } else {
    configurarPaineisNFe(600);  // the printing panel: the company prints on paper
  }
  ShowModal();
}

TQuery* TF_eDoc::selecionarNFSe() {
  LimpaClausulaIn(1);
  edoc::ColetaMarcados(Q_NFSe, cxGridNFSeDBTb, "ID");
  Q_NFeSelecionada->Close();
  Q_NFeSelecionada->Open();
  return Q_NFeSelecionada;
}

void TF_eDoc::atualizarStatusNFSe() {
  try {
    if (!btnAtualizaStatus->Enabled()) return;
    // hiding the warning enables the buttons again: the status button is disabled after it
    exibirFalhaComunicacao(false, "");
    btnAtualizaStatus->SetEnabled(false);
    lblAmbiente->SetCaption("Produção");
    comboModo->SetItemIndex(0);
    comboModo->SetEnabled(false);
    GroupBoxMotivoContingencia->SetVisible(false);
    lblSefaz->SetCaption("-");
    lblScan->SetCaption("-");
    TimerAtualizaStatus->SetEnabled(false);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

TRetornoManager TF_eDoc::lerRetornoNFSe(const std::string& linha) {
  // The NFS-e consultations carry no status code: nprotocolo, idintegracao, motivo, situacao,
  // envemail, email ... An empty code field goes in after the second field so that every field
  // lands where the answer parser reads it.
  std::string alinhada = linha;
  const size_t primeiro = alinhada.find(Nucleo->delimitador);
  if (primeiro != std::string::npos) {
    const size_t segundo = alinhada.find(Nucleo->delimitador, primeiro + Nucleo->delimitador.size());
    if (segundo != std::string::npos) alinhada.insert(segundo + Nucleo->delimitador.size(), Nucleo->delimitador);
  }
  TRetornoManager r = Nucleo->interpretarRetornoManager(alinhada, 0);
  if (!Trim(r.chaveAcesso).empty()) r.id_documento = StrToInt(Trim(r.chaveAcesso));
  const std::string s = AnsiUpperCase(r.situacao);
  if (s == "REGISTRADA" || s == "PENDENTE") r.situacao = "D";
  if (r.descricaoRetorno.empty()) r.descricaoRetorno = r.descricaoSituacao;
  return r;
}

void TF_eDoc::aplicarRetornoNFSe(const TRetornoManager& ret) {
  const int id = static_cast<int>(ret.id_documento);
  if (ret.situacao == "A") {
    setarSituacaoNFeAutorizada(ret);
  } else if (ret.situacao == "G") {
    setarSituacaoNFeDenegada(id);
  } else if (ret.situacao == "C") {
    setarSituacaoNFeCancelada(ret.chaveAcesso, ret.protocoloCancelamento, ret.dataCancelamento, id);
  } else if (ret.situacao == "P") {
    setarSituacaoNFeProcessamento(id);
  } else if (ret.situacao == "D") {
    descartarNFSe(id);
    setarSituacaoNFeDigitacao(id);
  }
}

std::string TF_eDoc::consultarNFSe(const std::string& filtro, const std::string& visao) {
  return Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFSeConsultaCampos + kCamposConsultaNFSe + "&" + visao +
                      "=TspdNFSe&Filtro=" + filtro);
}

const char* const TF_eDoc::kCamposConsultaNFSe =
    "nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc";

std::string TF_eDoc::consultarRPSNFSe(const std::string& numero, const std::string& serie) {
  return consultarNFSe("cnpj=" + net::FormEncode(Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()) + "+and+nrps=" +
                           net::FormEncode(numero) + "+and+serie=" + net::FormEncode(serie),
                       "Visao");
}

std::string TF_eDoc::buscarHandleNFSe(int id) {
  const std::string cnpj = Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString();
  const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL +
                                           edoc::caminhos::kNFSeConsultaHandle +
                                           net::FormEncode(cnpj) + "+and+idintegracao=" + IntToStr(id));
  if (AnsiUpperCase(retorno).find("NENHUM") != std::string::npos)
    throw Exception("NFSe não encontrada no Manager e-Doc! CNPJ " + cnpj + "Código Integração: " + IntToStr(id));
  return retorno;
}

void TF_eDoc::descartarNFSe(int id) {
  try {
    const std::string handle = buscarHandleNFSe(id);
    const std::string retorno = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFSeDescarta,
                                              {"NomeCidade=" + net::FormEncode(cidadeNFSe()),
                                               "handle=" + net::FormEncode(handle)});
    Nucleo->validaException(retorno);
  } catch (const std::exception& e) {
    throw Exception("Problemas ao descartar NFse do Manager e-Doc!" + std::string(e.what()));
  }
}

bool TF_eDoc::VerificaBO(double AID_NFe) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(1) FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B\n"
      " WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND B.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO");
  q->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(AID_NFe);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}

bool TF_eDoc::verificarTituloRecebidoCTe(double id_cte) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(1) FROM NORVA_FIS.CTE_TITULO_RECEBER T\n"
      " WHERE T.ID_CTE = :ID_CTE\n"
      "   AND NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER) > 0");
  q->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}
