/*
 * Lists the trip documents of the selected CT-es, lets the user tick the kinds wanted, and
 * previews or prints them. FormShow loads the list and looks for LibreOffice; B_VisualizaClick
 * then walks that list, so the form has to be shown first. For a CO or DE row it puts the CT-e
 * under key 17, builds the model's data sets as named components of the form and fills a copy of
 * the template per record. Those steps share the current row of ppQ_Reports, the slot number cont
 * and the flag SaidaFalhou. CA and AB go through the two callbacks instead.
 */
#include "U_eDocImpressaoDocumentos.h"

#include <filesystem>

#include "C_SaidaModelo.h"
#include "ModeloTexto.h"
#include "db/Field.h"
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "shell/LibreOffice.h"
#include "shell/Shell.h"
#include "ui/Dialogs.h"

using framework::Cria;
using framework::CriaConsulta;
using namespace printing::mensagens;

TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

namespace {

namespace fs = std::filesystem;

// The CT-e listed under key 16 of the kinds CO (the commercial parameters' contract, a trip by
// subcontracted carriers), DE (the declaration registered for the company and the freight payer,
// a CT-e no other one substitutes), CA (its freight letters) and AB (its trip's fuelling orders).
// The models are those of the user's groups; the subcontracted carrier is not one of the
// companies.
const char* const kReports = R"SQL(SELECT /*PRG #7730*/ M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO || '-' || TO_CHAR(C.ID_CTE) NOME_ARQUIVO,
       M.MODELO, M.TIPO TIPO_DOCUMENTO, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORVA_FIS.CTE C, NORVA_VEN.PARAMETROS PV, NORVA.MODELO_DOCUMENTO M, NORVA.GRUPO_DOCUMENTO_PASTA PA,
       NORVA.GRUPO_DOCUMENTO_USUARIO GU
 WHERE C.ID_CTE IN (SELECT CL.NUMERO FROM NORVA.CLAUSULA_IN CL WHERE CL.CHAVE = 16)
   AND PV.CODIGO_EMPRESA = C.CODIGO_EMPRESA
   AND M.ID_MODELO_DOCUMENTO = PV.ID_MODELO_DOCUMENTO_CONTRATO
   AND EXISTS (SELECT 1 FROM NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.CTE_VIAGEM V
                WHERE VP.ID_CTE = C.ID_CTE AND V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM AND V.SUBCONTRATACAO = 1)
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND PA.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
   AND GU.ID_GRUPO_DOCUMENTO = PA.ID_GRUPO_DOCUMENTO
   AND GU.USUARIO = TRIM(USER)
   AND /*FROTA*/
UNION ALL
SELECT M.ID_MODELO_DOCUMENTO, 'DE', M.NOME_ARQUIVO || '-' || TO_CHAR(C.ID_CTE), M.MODELO, M.TIPO, C.ID_CTE, C.SITUACAO,
       C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORVA_FIS.CTE C, NORVA_VEN.DOCUMENTOS_TRANSPORTADORA DT, NORVA.MODELO_DOCUMENTO M,
       NORVA.GRUPO_DOCUMENTO_PASTA PA, NORVA.GRUPO_DOCUMENTO_USUARIO GU
 WHERE C.ID_CTE IN (SELECT CL.NUMERO FROM NORVA.CLAUSULA_IN CL WHERE CL.CHAVE = 16)
   AND DT.CODIGO_EMPRESA = C.CODIGO_EMPRESA
   AND DT.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE,
                               2, C.RECEBEDOR_ID_ENTIDADE, 3, C.DESTINATARIO_ID_ENTIDADE, C.TOMADOR_ID_ENTIDADE)
   AND M.ID_MODELO_DOCUMENTO = DT.ID_MODELO_DOCUMENTO
   AND NOT EXISTS (SELECT 1 FROM NORVA_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND PA.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
   AND GU.ID_GRUPO_DOCUMENTO = PA.ID_GRUPO_DOCUMENTO
   AND GU.USUARIO = TRIM(USER)
UNION ALL
SELECT 0, 'CA', NULL, NULL, NULL, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORVA_FIS.CTE C, NORVA_FIS.CTE_CARTA_FRETE CF
 WHERE C.ID_CTE IN (SELECT CL.NUMERO FROM NORVA.CLAUSULA_IN CL WHERE CL.CHAVE = 16)
   AND CF.ID_CTE = C.ID_CTE
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND /*FROTA*/
UNION ALL
SELECT 0, 'AB', NULL, NULL, NULL, C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO
  FROM NORVA_FIS.CTE C, NORVA_FIS.CTE_VIAGEM_PEDIDO VP, NORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A
 WHERE C.ID_CTE IN (SELECT CL.NUMERO FROM NORVA.CLAUSULA_IN CL WHERE CL.CHAVE = 16)
   AND VP.ID_CTE = C.ID_CTE
   AND A.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM
 ORDER BY 6, 2)SQL";

// The subcontracted carrier of C is not a carrier with the CNPJ of one of the companies.
const char* const kNaoFrotaPropria =
    "NOT EXISTS (SELECT 1 FROM NORVA_VEN.ENTIDADE SE, NORVA_VEN.TRANSPORTADORA T, NORVA_FIS.EMPRESA E\n"
    "                WHERE SE.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE AND T.ID_ENTIDADE = SE.ID_ENTIDADE\n"
    "                  AND NORVA.SO_NUMERO(E.CGC) = NORVA.SO_NUMERO(SE.CPF_CNPJ))";

// Puts the kNaoFrotaPropria condition in place of each FROTA mark. The marks stand after an AND in
// the CO and CA parts, so one left there would be a bare comment and the SQL would not parse. The
// loop ends because the inserted text does not contain the mark.
std::string SqlReports() {
  std::string sql = kReports;
  const std::string marca = "/*FROTA*/";
  for (size_t p; (p = sql.find(marca)) != std::string::npos;) sql.replace(p, marca.size(), kNaoFrotaPropria);
  return sql;
}

// The SQL must name its parameter :1. The query comes back open, so callers loop straight to Eof,
// and it belongs to the caller.
std::unique_ptr<TQuery> ConsultaDoModelo(const std::string& sql, double IdModelo) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("1")->SetAsFloat(IdModelo);
  q->Open();
  return q;
}

// Sets without a master sort first, their null counting as 0, so CriarConsultas has already made a
// top-level set's data source when a detail looks for it. The outer join keeps those sets in the
// result, with NOME_MASTER null.
const char* const kConsultasModelo =
    "SELECT /*PRG #7730*/ Q.NOME, Q.COMANDO_SQL, QM.NOME NOME_MASTER\n"
    "  FROM NORVA.MODELO_DOCUMENTO_QUERY Q, NORVA.MODELO_DOCUMENTO_QUERY QM\n"
    " WHERE Q.ID_MODELO_DOCUMENTO = :1 AND NVL(Q.PESQUISA,0) = 0 AND QM.ID_MODELO_DOCUMENTO_QUERY(+) = Q.ID_QUERY_MASTER\n"
    " ORDER BY NVL(Q.ID_QUERY_MASTER,0)";

}  // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(TComponent* AOwner) : TF_Print_Form5(AOwner) {
  SetName("F_eDocImpressaoDocumentos");
  SetCaption("Impressão de Documentos");
  SetBounds(0, 0, 517, 263);
  ppQ_Reports = CriaConsulta(this, "ppQ_Reports", SqlReports());
  ppDS_Reports = Cria<TDataSource>(this, "ppDS_Reports");
  pp_Reports = Cria<TppDBPipeline>(this, "pp_Reports");
  pp_Reports->SetDataSource(ppDS_Reports);
  pp_Reports->SetUserName("_Reports");
  struct Caixa {
    // A reference to the member pointer, so the assignment in the loop below sets chkCartaFrete
    // and the others themselves, not a copy.
    TCheckBox*& caixa;
    const char* nome;
    const char* titulo;
    int top;
  };
  for (const Caixa& c : {Caixa{chkCartaFrete, "chkCartaFrete", "Carta Frete", 102},
                         Caixa{chkAbastecimento, "chkAbastecimento", "Abastecimento Viagem", 127},
                         Caixa{chkContrato, "chkContrato", "Contrato Prestação Serviço", 153},
                         Caixa{chkDeclaracao, "chkDeclaracao", "Declaração", 179}}) {
    c.caixa = Cria<TCheckBox>(this, c.nome, this);
    c.caixa->SetCaption(c.titulo);
    c.caixa->SetBounds(95, c.top, 250, 17);
  }
  B_Imprime->OnClick = [this](TObject* s) { B_VisualizaClick(s); };
}

void TF_eDocImpressaoDocumentos::FormCreate(TObject* Sender) {
  TF_Print_Form5::FormCreate(Sender);
  DiretorioTemp = shell::PrivateFolder("norva");
}

// Gives null for any other kind, which FormShow skips. A new kind in the SQL needs a line here and
// a branch in B_VisualizaClick before it produces anything.
TCheckBox* TF_eDocImpressaoDocumentos::CaixaDoTipo(const std::string& tipo) {
  if (tipo == "CO") return chkContrato;
  if (tipo == "DE") return chkDeclaracao;
  if (tipo == "CA") return chkCartaFrete;
  if (tipo == "AB") return chkAbastecimento;
  return nullptr;
}

void TF_eDocImpressaoDocumentos::FormShow(TObject* Sender) {
  TF_Print_Form5::FormShow(Sender);
  ppQ_Reports->Close();
  ppQ_Reports->Open();
  // Boxes start disabled and cleared, and a row of their kind turns them on. With rows CO and CA,
  // just chkContrato and chkCartaFrete can be ticked, so a ticked box has at least one row behind
  // it.
  for (TCheckBox* c : {chkCartaFrete, chkAbastecimento, chkContrato, chkDeclaracao}) {
    c->SetEnabled(false);
    c->SetChecked(false);
  }
  for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next())
    if (TCheckBox* c = CaixaDoTipo(ppQ_Reports->FieldByName("TIPO")->AsString())) {
      c->SetEnabled(true);
      c->SetChecked(true);
    }
  VerificarSoftware(Software);
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(TObject* Sender) {
  if (!chkContrato->Checked() && !chkDeclaracao->Checked() && !chkCartaFrete->Checked() && !chkAbastecimento->Checked()) {
    MessageDlg("É Necessário Informar um Tipo de Documento!", mtWarning, {mbOK});
    Abort();
  }
  // The whole list is checked before the first document goes out, whatever boxes are ticked, so
  // one refused CT-e stops the run with nothing half printed. A row is refused when SITUACAO is
  // not A and FORMA_EMISSAO is 1: B with 1 stops the run, B with 2 passes.
  for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next())
    if (ppQ_Reports->FieldByName("SITUACAO")->AsString() != "A" &&
        ppQ_Reports->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      MessageDlg("O CT-e " + ppQ_Reports->FieldByName("NUMERO_DOCUMENTO")->AsString() +
                     " Não esta com situação Autorizada! Por favor Verifique.",
                 mtWarning, {mbOK});
      Abort();
    }
  const bool imprimir = Sender == B_Imprime;
  SaidaFalhou = false;
  if (chkContrato->Checked() || chkDeclaracao->Checked()) {
    // Slots are counted afresh in each run. Old entries must go, because ImprimirOpenOffice takes
    // a non-empty slot as a document to print.
    cont = 0;
    DocOpenOffice.clear();
    if (Software == "OPENOFFICE") IniciarOpenOffice();
    for (ppQ_Reports->First(); !ppQ_Reports->Eof(); ppQ_Reports->Next()) {
      const std::string tipo = ppQ_Reports->FieldByName("TIPO")->AsString();
      // CA and AB rows come from the same list but carry no model, so they are passed over here
      // and use up no slot.
      if (!((tipo == "CO" && chkContrato->Checked()) || (tipo == "DE" && chkDeclaracao->Checked()))) continue;
      std::string tipoDocumento;
      try {
        // Key 17 must hold just the CT-e of this row while the model's queries are open; an id
        // left from the row before would mix two CT-es in one document.
        LimpaClausulaIn(17);
        InsereClausulaIn(17, Variant(ppQ_Reports->FieldByName("ID_CTE")->AsInteger()));
        ++cont;
        tipoDocumento = ppQ_Reports->FieldByName("TIPO_DOCUMENTO")->AsString();
      } catch (const std::exception&) {
        Application->MessageBox("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", kAdvertencia,
                                MB_ICONERROR | MB_OK);
      }
      const double modelo = ppQ_Reports->FieldByName("ID_MODELO_DOCUMENTO")->AsFloat();
      // report-designer models have no way to their template from this list
      if (tipoDocumento != "R") {
        if (!imprimir) VisualizarDocumentoTexto(Sender);
        else ImprimirDocumentoTexto(Sender);
      }
      RemoverConsultas(modelo);
    }
    // A print run empties the slots when done; a preview keeps them, so Documentos() can still
    // list its files until the next run.
    if (imprimir) LiberarAutomacao();
  }
  // A callback the opener did not set is skipped, as calling an empty std::function would throw.
  if (chkCartaFrete->Checked() && imprimeCartaFrete) imprimeCartaFrete(imprimir);
  if (chkAbastecimento->Checked() && previewAbastecimentoViagem) previewAbastecimentoViagem(imprimir);
  // each document that did not open or print has had its box
  if (!SaidaFalhou) Application->MessageBox("Processo Concluído!", kAviso, MB_ICONINFORMATION | MB_OK);
}

// ---- the model's data sets -------------------------------------------------------------------

void TF_eDocImpressaoDocumentos::CriarConsultas(double IdModelo) {
  // The queries become components of this form because the other methods find them by name: a set
  // ITENS becomes RBspd_ITENS, with the source RBds_ITENS. Sets of the same names must be removed
  // first, or FindComponent could return an old one.
  auto consultas = ConsultaDoModelo(kConsultasModelo, IdModelo);
  for (; !consultas->Eof(); consultas->Next()) {
    const std::string nome = consultas->FieldByName("NOME")->AsString();
    const std::string master = consultas->FieldByName("NOME_MASTER")->AsString();
    auto* q = CriaConsulta(this, "RBspd_" + nome,
                           printing::SoConsulta(consultas->FieldByName("COMANDO_SQL")->AsString(), nome));
    // A detail follows its master's current record through the master's data source. A set without
    // a master gets AfterScroll instead, so that moving to another record refreshes its details.
    if (!master.empty()) {
      if (auto* fonte = dynamic_cast<TDataSource*>(FindComponent("RBds_" + master))) q->SetDataSource(fonte);
    } else {
      q->AfterScroll = [this](TDataSet* d) { AtualizarDetalhes(d); };
    }
    auto* ds = Cria<TDataSource>(this, "RBds_" + nome);
    ds->SetDataSet(q);
  }
}

// Runs from AfterScroll when a top-level set moves, and brings its details to the new record. The
// set name is cut out of the component name: substr(6) drops the prefix, so RBspd_ITENS gives
// ITENS. CriarConsultas must therefore keep a prefix of six characters.
void TF_eDocImpressaoDocumentos::AtualizarDetalhes(TDataSet* DataSet) {
  auto* componente = dynamic_cast<TComponent*>(DataSet);
  if (!componente) return;
  auto detalhes = framework::ConsultaAvulsa(
      "SELECT /*PRG #7730*/ DISTINCT Q.NOME   FROM NORVA.MODELO_DOCUMENTO_QUERY Q,        NORVA.MODELO_DOCUMENTO_QUERY QM  "
      "WHERE QM.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER    AND NVL(Q.PESQUISA,0)            = 0    AND QM.NOME = "
      ":NOME");
  detalhes->ParamByName("NOME")->SetAsString(componente->Name().substr(6));
  for (detalhes->Open(); !detalhes->Eof(); detalhes->Next()) {
    try {
      auto* q = dynamic_cast<TQuery*>(FindComponent("RBspd_" + detalhes->Fields(0)->AsString()));
      if (!q) continue;
      // PreencherDocumento opens just the top-level sets, so a detail may still be closed here,
      // and Refresh needs an open one.
      if (!q->Active()) q->Open();
      q->Refresh();
    } catch (const std::exception&) {
    }
  }
}

// Names not found are skipped, so it can run before the first CriarConsultas as well as after a
// document. Data sources go before the queries they point to.
void TF_eDocImpressaoDocumentos::RemoverConsultas(double IdModelo) {
  auto consultas = ConsultaDoModelo(kConsultasModelo, IdModelo);
  for (; !consultas->Eof(); consultas->Next()) {
    const std::string nome = consultas->FieldByName("NOME")->AsString();
    for (const char* prefixo : {"RBpp_", "RBds_", "RBspd_"})
      if (TComponent* c = FindComponent(prefixo + nome)) delete c;
  }
}

// ---- word-processor models ---------------------------------------------------------------------

void TF_eDocImpressaoDocumentos::VerificarSoftware(std::string& s) {
  s = shell::LibreOfficeProgram().empty() ? "NENHUM" : "OPENOFFICE";
}

void TF_eDocImpressaoDocumentos::IniciarOpenOffice() {
  // Looked up again for each run, though FormShow tested for it. If it is gone by now, this is the
  // one message, and AbrirModeloOpenOffice returns quietly for each document.
  OpenOffice = shell::LibreOfficeProgram();
  if (OpenOffice.empty()) Application->MessageBox(kSemOpenOffice, kAdvertencia, MB_ICONWARNING | MB_OK);
}

void TF_eDocImpressaoDocumentos::VisualizarDocumentoTexto(TObject* Sender) {
  if (Software == "NENHUM") {
    Application->MessageBox(kSemSoftware, kAdvertencia, MB_ICONERROR | MB_OK);
    return;
  }
  AbrirModeloOpenOffice(Sender);
}

void TF_eDocImpressaoDocumentos::ImprimirDocumentoTexto(TObject* Sender) {
  if (Software == "NENHUM") {
    Application->MessageBox(kSemSoftware, kAdvertencia, MB_ICONERROR | MB_OK);
    return;
  }
  ImprimirOpenOffice(Sender);
}

void TF_eDocImpressaoDocumentos::AbrirModeloOpenOffice(TObject* Sender) {
  if (OpenOffice.empty()) return;
  const double modelo = ppQ_Reports->FieldByName("ID_MODELO_DOCUMENTO")->AsFloat();
  try {
    RemoverConsultas(modelo);
    CriarConsultas(modelo);
    const std::string arquivo = printing::PastaDaSaida(DiretorioTemp) +
                                printing::ArquivoDoCTe(printing::NomeBase(ppQ_Reports->FieldByName("NOME_ARQUIVO")->AsString()));
    printing::GravaExclusivo(arquivo, ppQ_Reports->FieldByName("MODELO")->AsBytes());
    PreencherDocumento(arquivo, Sender);
  } catch (const EAbort&) {
    // Passed on so that a cancelled step ends the whole run; the handler below would otherwise
    // report it as a model error.
    throw;
  } catch (const std::exception&) {
    Application->MessageBox(kModeloOpenOffice, kAdvertencia, MB_ICONWARNING | MB_OK);
  }
}

void TF_eDocImpressaoDocumentos::AbrirDocumentoOpenOffice(const std::string& Arquivo, TObject* Sender) {
  // Growing to cont leaves an empty string for an earlier document that was not filled: with cont
  // 3 and only slot 0 set, slot 1 stays empty and slot 2 takes this file. cont must be at least 1,
  // or the index would wrap round.
  DocOpenOffice.resize(static_cast<size_t>(cont));
  DocOpenOffice[static_cast<size_t>(cont - 1)] = Arquivo;
  // A preview opens the file at once; for printing it is just noted in its slot, which
  // ImprimirOpenOffice reads.
  if (Sender != B_Imprime && !AbreArquivo(Arquivo)) SaidaFalhou = true;
}

// Every top-level data set reopened on the current key 17; each record fills the current slot.
void TF_eDocImpressaoDocumentos::PreencherDocumento(const std::string& Arquivo, TObject* Sender) {
  const double modelo = ppQ_Reports->FieldByName("ID_MODELO_DOCUMENTO")->AsFloat();
  auto conjuntos = ConsultaDoModelo(
      "SELECT /*PRG #7730*/ Q.NOME   FROM NORVA.MODELO_DOCUMENTO_QUERY Q  WHERE Q.ID_MODELO_DOCUMENTO = :1    AND "
      "NVL(Q.PESQUISA,0) = 0   AND NVL(Q.ID_QUERY_MASTER,0) = 0",
      modelo);
  if (conjuntos->IsEmpty()) return;
  std::string fonte = Arquivo;
  // A template in another format, such as .doc, is first converted to .docx in the same folder.
  // at(0) throws if the conversion returned no file, and AbrirModeloOpenOffice then shows its
  // model message.
  if (const std::string ext = printing::Extensao(Arquivo); ext != ".docx" && ext != ".odt")
    fonte = shell::ConvertWithLibreOffice({Arquivo}, "docx:MS Word 2007 XML", fs::path(Arquivo).parent_path()).at(0);
  const printing::ModeloTexto texto(fonte);
  // Counted across all the sets, since the number names the file: two sets of two records give 0
  // to 3, where a restart per set would use the same names twice.
  int registro = 0;
  for (; !conjuntos->Eof(); conjuntos->Next()) {
    auto* q = dynamic_cast<TQuery*>(FindComponent("RBspd_" + conjuntos->FieldByName("NOME")->AsString()));
    if (!q) continue;
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
      printing::CamposModelo campos;
      for (int i = 0; i < q->FieldCount(); ++i)
        campos[printing::NomeMarcador(q->Fields(i)->FieldName())] = q->Fields(i)->AsString();
      // each record of the CT-e a copy of its own: "contrato-17-0.odt"
      const std::string saida = printing::NomeNumerado(fonte, std::to_string(registro));
      texto.Preenche(campos, saida);
      ++registro;
      AbrirDocumentoOpenOffice(saida, Sender);
    }
  }
}

void TF_eDocImpressaoDocumentos::ImprimirOpenOffice(TObject* Sender) {
  AbrirModeloOpenOffice(Sender);
  // Slots grow only when a document is filled, so after a failed model or one without records slot
  // cont - 1 may not exist. The size is tested first to keep the index in range.
  if (static_cast<int>(DocOpenOffice.size()) < cont || DocOpenOffice[static_cast<size_t>(cont - 1)].empty()) return;
  const std::string documento = DocOpenOffice[static_cast<size_t>(cont - 1)];
  std::vector<std::string> pdfs;
  try {
    pdfs = shell::ConvertWithLibreOffice({documento}, "pdf", fs::path(documento).parent_path());
  } catch (const EInOutError& e) {
    // A failed conversion ends this document but not the run: the caller goes on to the next row,
    // and the flag holds back the closing message.
    Application->MessageBox(e.what(), kAdvertencia, MB_ICONERROR | MB_OK);
    SaidaFalhou = true;
    return;
  }
  for (const std::string& pdf : pdfs)
    if (!printing::ImprimeDocumento(pdf, PrintDialog1->PrinterName(), 1)) SaidaFalhou = true;
}

// Forgets the paths only; the filled files stay on disk.
void TF_eDocImpressaoDocumentos::LiberarAutomacao() {
  DocOpenOffice.clear();
  OpenOffice.clear();
}
