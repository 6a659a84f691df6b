// The NFS-e family's service invoices: the NFS-e tab's dataset, the working selection under key 1,
// reading and applying a Manager answer, the handle lookup and the discard.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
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

// Q_NFSe has to exist before CriaConsultasNFSe gives it SQL and events. The NF-e object is only
// referenced: its selection query and its situation updates are used from here, so it must outlive
// this one.
TeDoc_NFSe::TeDoc_NFSe(TComponent* AOwner, TNucleoEDoc* nucleo, TeDoc_NFe* nfe, TVistaEDoc* vista)
    : TComponent(AOwner), Nucleo(nucleo), Vista(TVistaEDoc::DaFamilia(vista)), FamiliaNFe(nfe) {
  SetName("eDoc_NFSe");
  Q_NFSe = edoc::ConsultaDaAba(this, "Q_NFSe", DS_NFSe);
  CriaConsultasNFSe();
}

void TeDoc_NFSe::CriaConsultasNFSe() {
  Q_NFSe->SQL().SetText(kSqlNFSe);
  UPD_NFSe = framework::Cria<TUpdateSQL>(this, "UPD_NFSe");  // holds no statements: ticks stay in memory
  Q_NFSe->SetUpdateObject(UPD_NFSe);
  Q_NFSe->AfterOpen = [this](TDataSet* d) { Q_NFSeAfterOpen(d); };
  CriaConsultasTX2NFSe();
}

void TeDoc_NFSe::Q_NFSeAfterOpen(TDataSet*) {
  // FindField gives null for a missing column where FieldByName would raise, so a result without
  // the total still opens.
  if (TField* f = Q_NFSe->FindField("VALOR_TOTAL")) f->SetDisplayFormat("#,0.00");
}

// Answers false while the parameters are closed. The city is compared exactly, in capitals.
bool TeDoc_NFSe::municipioVarianteNFSe() {
  return Nucleo->Q_Parametros->Active() && Nucleo->Q_Parametros->FieldByName("CIDADE")->AsString() == "BIRIGUI";
}

// Unlike the test above, this does not check that the parameters are open, so callers must have
// opened them.
std::string TeDoc_NFSe::cidadeNFSe() { return Nucleo->Q_Parametros->FieldByName("CIDADE")->AsString(); }

// The order matters: the old keys are cleared, the ticked notes are collected, and only then is
// the query reopened so that it reads the new set. The dataset returned belongs to the NF-e object
// and is shared, so the next selection replaces its rows; callers must not free it.
TQuery* TeDoc_NFSe::selecionarNFSe() {
  LimpaClausulaIn(1);
  Vista->coletarMarcados(TAbaEDoc::NFSe, Q_NFSe, "ID");
  FamiliaNFe->Q_NFeSelecionada->Close();
  FamiliaNFe->Q_NFeSelecionada->Open();
  return FamiliaNFe->Q_NFeSelecionada;
}

TRetornoManager TeDoc_NFSe::lerRetornoNFSe(const std::string& linha) {
  // The NFS-e consultations carry no status code: nprotocolo, idintegracao, motivo, situacao,
  // envemail, email ... An empty code field goes in after the second field so that every field
  // lands where the answer parser reads it.
  std::string alinhada = linha;
  // With "|" as delimiter, "123|45|motivo" becomes "123|45||motivo". A line with fewer than two
  // delimiters is passed on unchanged.
  const size_t primeiro = alinhada.find(Nucleo->delimitador);
  if (primeiro != std::string::npos) {
    const size_t segundo = alinhada.find(Nucleo->delimitador, primeiro + Nucleo->delimitador.size());
    if (segundo != std::string::npos) alinhada.insert(segundo + Nucleo->delimitador.size(), Nucleo->delimitador);
  }
  TRetornoManager r = Nucleo->interpretarRetornoManager(alinhada, 0);
  // For an NFS-e this field carries the integration id, which is the note's own id, the same one
  // buscarHandleNFSe searches by. StrToInt raises if the text is not a number.
  if (!Trim(r.chaveAcesso).empty()) r.id_documento = StrToInt(Trim(r.chaveAcesso));
  const std::string s = AnsiUpperCase(r.situacao);
  // Both situations become "D", which leads aplicarRetornoNFSe to discard the document and return
  // the note to typing.
  if (s == "REGISTRADA" || s == "PENDENTE") r.situacao = "D";
  if (r.descricaoRetorno.empty()) r.descricaoRetorno = r.descricaoSituacao;
  return r;
}

// Writes the situation through the NF-e object. A situation outside the five handled here leaves
// the note as it is.
void TeDoc_NFSe::aplicarRetornoNFSe(const TRetornoManager& ret) {
  const int id = static_cast<int>(ret.id_documento);
  if (ret.situacao == "A") {
    FamiliaNFe->setarSituacaoNFeAutorizada(ret);
  } else if (ret.situacao == "G") {
    FamiliaNFe->setarSituacaoNFeDenegada(id);
  } else if (ret.situacao == "C") {
    FamiliaNFe->setarSituacaoNFeCancelada(ret.chaveAcesso, ret.protocoloCancelamento, ret.dataCancelamento, id);
  } else if (ret.situacao == "P") {
    FamiliaNFe->setarSituacaoNFeProcessamento(id);
  } else if (ret.situacao == "D") {
    // The discard goes first: if the Manager refuses it, the exception leaves the note's situation
    // unchanged, so it does not return to typing while its document remains there.
    descartarNFSe(id);
    FamiliaNFe->setarSituacaoNFeDigitacao(id);
  }
}

// `filtro` is joined to the address as it stands, so callers must encode the values inside it.
// `visao` is the name of the parameter, not its value.
std::string TeDoc_NFSe::consultarNFSe(const std::string& filtro, const std::string& visao) {
  return Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFSeConsultaCampos + kCamposConsultaNFSe + "&" + visao +
                      "=TspdNFSe&Filtro=" + filtro);
}

// The order of these names is the order lerRetornoNFSe counts on when it shifts the fields; a
// change here has to be matched there.
const char* const TeDoc_NFSe::kCamposConsultaNFSe =
    "nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc";

std::string TeDoc_NFSe::consultarRPSNFSe(const std::string& numero, const std::string& serie) {
  // Only the values are encoded. The "+and+" between the conditions is already in its encoded form
  // and must not go through FormEncode.
  return consultarNFSe("cnpj=" + net::FormEncode(Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()) + "+and+nrps=" +
                           net::FormEncode(numero) + "+and+serie=" + net::FormEncode(serie),
                       "Visao");
}

std::string TeDoc_NFSe::buscarHandleNFSe(int id) {
  const std::string cnpj = Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString();
  const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL +
                                           edoc::caminhos::kNFSeConsultaHandle +
                                           net::FormEncode(cnpj) + "+and+idintegracao=" + IntToStr(id));
  // The "nothing found" answer is recognised by the word NENHUM in any letter case, so a caller
  // never takes that sentence for a handle.
  if (AnsiUpperCase(retorno).find("NENHUM") != std::string::npos)
    throw Exception("NFSe não encontrada no Manager e-Doc! CNPJ " + cnpj + "Código Integração: " + IntToStr(id));
  return retorno;
}

// Takes two requests: the handle is looked up by the note's id, then posted with the city's name.
// A failure in either, including a note the Manager does not know, leaves as one Exception with
// the same opening text, and callers such as aplicarRetornoNFSe stop there.
void TeDoc_NFSe::descartarNFSe(int id) {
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

