/*
 * Prints the papers that go with the selected invoices: trade bills, bank slips, the return
 * voucher and the list of delivery stubs still pending. The constructor builds two queries and the
 * screen reports over them, and opens neither. imprimirDocumentosFinanceiros then drives the run,
 * passing its selections through the shared table CLAUSULA_IN: key 7 for the invoices, 8 for notes
 * with trade bills, 9 for notes with slips. The order matters, because each key is filled before
 * the step that follows it and all three are cleared at the end. The pending list depends on key
 * 14, which this run neither fills nor clears.
 */
#include "U_eDoc_NFeDocumentos.h"

#include <initializer_list>

#include "db/DataSource.h"
#include "db/Field.h"
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_Preview.h"
#include "report/Geometry.h"
#include "report/Items.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "U_eDocApoio.h"
#include "U_eDocBoleto.h"
#include "U_eDoc_NFe.h"

using framework::Cria;
using report::MmToUnits;

namespace {

// Vouchers of returns with option C not yet used, looked up by the invoice of the entry note; a
// null VOUCHER_UTILIZADO counts as unused. The outer joins keep a return whose sale note, customer
// or company is not found, with those columns blank.
const char* const kVoucher =
    "SELECT B.ID_BOLETIM_OCORRENCIA_DEV, E.RAZAO_SOCIAL EMPRESA, C.RAZAO_SOCIAL CLIENTE,\n"
    "       NE.NUMERO_NOTA NUMERO_ENTRADA, NE.SERIE_NOTA SERIE_ENTRADA, S.NOTA_SAIDA NUMERO_SAIDA, S.SERIE SERIE_SAIDA,\n"
    "       NE.VALOR_TOTAL VALOR_ENTRADA\n"
    "  FROM NORVA_VEN.BOLETIM_OCORRENCIA_DEV B, NORVA_MAT.NOTA_ENTRADA NE, NORVA_MAT.NOTA_SAIDA S,\n"
    "       NORVA_FIN.CLIENTE C, NORVA_FIS.EMPRESA E\n"
    " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND S.SEQUENCIAL_NOTA_SAIDA (+) = B.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND C.CODIGO_CLIENTE (+) = S.CODIGO_CLIENTE\n"
    "   AND E.CODIGO_EMPRESA (+) = NE.CODIGO_EMPRESA\n"
    "   AND B.OPCAO_DEVOLUCAO = 'C'\n"
    "   AND NVL(B.VOUCHER_UTILIZADO, 0) = 0\n"
    "   AND NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV";

// Covers all the notes of the load's customers, not just the load's own. With
// CANHOTO_PENDENTE_DIAS at 5, a note issued six days ago is listed and one issued four days ago is
// not. A stub row without a number still counts as pending, and the NVL on SITUACAO keeps notes
// with a null situation, which a bare comparison would drop. A company with the parameter off
// contributes no rows.
const char* const kCanhotosPendentes =
    "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.NOTA_SAIDA, S.SERIE, S.DATA_EMISSAO, C.RAZAO_SOCIAL CLIENTE, S.VALOR_TOTAL\n"
    "  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_FIN.CLIENTE C, NORVA_VEN.PARAMETROS PV\n"
    " WHERE C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
    "   AND PV.CODIGO_EMPRESA = S.CODIGO_EMPRESA\n"
    "   AND NVL(PV.IMPRIME_CANHOTO_PENDENTE_FAT, 0) = 1\n"
    "   AND S.DATA_EMISSAO < TRUNC(SYSDATE) - NVL(PV.CANHOTO_PENDENTE_DIAS, 0)\n"
    "   AND NVL(S.SITUACAO, 'I') <> 'C'\n"
    "   AND S.CODIGO_CLIENTE IN (SELECT L.CODIGO_CLIENTE FROM NORVA_MAT.NOTA_SAIDA L\n"
    "                             WHERE L.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14))\n"
    "   AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.NOTA_SAIDA_CANHOTO NC\n"
    "                    WHERE NC.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND NC.NUMERO_CANHOTO IS NOT NULL)\n"
    "   AND S.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORVA.EMPRESAS_PERMITIDAS)\n"
    " ORDER BY C.RAZAO_SOCIAL, S.NOTA_SAIDA";

// Kept in capitals because imprimirDuplicatas compares them with the setting after turning it to
// upper case.
const char* const kLayoutsCliente[] = {"EX_EDOC_IMPRESSAO_DUPLICATA_MODELO1", "EX_EDOC_IMPRESSAO_DUPLICATA_MODELO2",
                                       "EX_IMPRESSAO_DUPLICATA_MODELO1"};

// Positions and width come in millimetres, size in points. The height is half the size read as
// millimetres, which leaves room around the text: 12 points get 6 mm, 9 points get 4.5 mm.
template <class T>
T& Item(report::Band& band, double left, double top, double width, double size, bool bold) {
  T& item = band.Add<T>();
  item.left = MmToUnits(left);
  item.top = MmToUnits(top);
  item.width = MmToUnits(width);
  item.height = MmToUnits(size * 0.5);
  item.font.size = size;
  item.font.bold = bold;
  return item;
}

// One column of a list: its heading and the field under it.
struct Coluna {
  const char* titulo;
  const char* campo;
  // Millimetres from the left edge of the band; the lists here end at 190, the width given to the
  // title.
  double esquerda, largura;
  bool direita = false;
};

// A list report over `dados`: `titulo` and the headings on each page, one line per row.
TppReport* Lista(TComponent* dono, const std::string& nome, TDataSet* dados, TppDBPipeline*& pipe,
                 const std::string& titulo, std::initializer_list<Coluna> colunas) {
  // The components belong to `dono` and take their names from `nome`, so two lists of one owner
  // need different names. The pipeline goes back through `pipe`, the report as the result.
  auto* fonte = Cria<TDataSource>(dono, "DS_" + nome);
  fonte->SetDataSet(dados);
  pipe = Cria<TppDBPipeline>(dono, "ppDB" + nome);
  pipe->SetDataSource(fonte);
  auto* r = Cria<TppReport>(dono, "pp" + nome);
  r->DeviceType = dtScreen;
  r->PrinterSetup.DocumentName = nome;
  r->DataPipeline = pipe;
  report::Band& cabecalho = r->AddBand(report::BandKind::PageHeader, MmToUnits(16));
  Item<report::Label>(cabecalho, 0, 0, 190, 12, true).caption = titulo;
  // The 6 mm line holds a 9 point field placed at 1 mm, which ends at 5.5 mm. A larger font or a
  // lower position needs a taller band.
  report::Band& detalhe = r->AddBand(report::BandKind::Detail, MmToUnits(6));
  for (const Coluna& c : colunas) {
    auto& h = Item<report::Label>(cabecalho, c.esquerda, 10, c.largura, 9, true);
    h.caption = c.titulo;
    auto& f = Item<report::DataField>(detalhe, c.esquerda, 1, c.largura, 9, false);
    f.field = c.campo;
    // Heading and field are aligned together, so a number's title stays above its last digit.
    if (c.direita) h.alignment = f.alignment = report::Alignment::Right;
  }
  return r;
}

// Called from the queries' AfterOpen, when the fields are there to be formatted. A column named
// here must also be in the query's select list.
void Formatos(TDataSet* d, std::initializer_list<const char*> valores, std::initializer_list<const char*> datas) {
  for (const char* f : valores) d->FieldByName(f)->SetDisplayFormat("#,0.00;-#,0.00");
  for (const char* f : datas) d->FieldByName(f)->SetDisplayFormat("dd/mm/yyyy");
}

// Keys 7, 8 and 9 cleared however the run ends.
struct LimpaChavesDocumentos {
  ~LimpaChavesDocumentos() {
    for (int chave : {7, 8, 9}) LimpaClausulaIn(chave);
  }
};

}  // namespace

// FormularioGlobal is a pointer to the form's variable, not to the form, so the customer layouts
// receive whatever form it holds when they run.
TeDoc_NFeDocumentos::TeDoc_NFeDocumentos(TComponent* AOwner, TeDoc_NFe* nfe, TF_eDoc** formularioGlobal)
    : TComponent(AOwner), NFe(nfe), FormularioGlobal(formularioGlobal) {
  SetName("eDoc_NFeDocumentos");
  QVoucher = framework::CriaConsulta(this, "QVoucher", kVoucher);
  QVoucher->AfterOpen = [](TDataSet* d) { Formatos(d, {"VALOR_ENTRADA"}, {}); };
  ppVoucher = Lista(this, "Voucher", QVoucher, ppDBVoucher, "VOUCHER DE DEVOLUÇÃO",
                    {{"Cliente", "CLIENTE", 0, 70},
                     {"NF Entrada", "NUMERO_ENTRADA", 72, 22, true},
                     {"Série", "SERIE_ENTRADA", 96, 12},
                     {"NF Saída", "NUMERO_SAIDA", 110, 22, true},
                     {"Série", "SERIE_SAIDA", 134, 12},
                     {"Valor do Voucher", "VALOR_ENTRADA", 150, 40, true}});
  Q_Relatorio = framework::CriaConsulta(this, "Q_Relatorio", kCanhotosPendentes);
  Q_Relatorio->AfterOpen = [](TDataSet* d) { Formatos(d, {"VALOR_TOTAL"}, {"DATA_EMISSAO"}); };
  ppCanhotosPendentes = Lista(this, "CanhotosPendentes", Q_Relatorio, ppDBCanhotos, "NOTAS COM CANHOTO PENDENTE",
                              {{"Cliente", "CLIENTE", 0, 80},
                               {"Nota", "NOTA_SAIDA", 82, 22, true},
                               {"Série", "SERIE", 106, 12},
                               {"Emissão", "DATA_EMISSAO", 120, 25},
                               {"Valor", "VALOR_TOTAL", 150, 40, true}});
}

// The map is static, so the reference handed out stays valid after the call.
const std::map<std::string, TLayoutDuplicataCliente>& TeDoc_NFeDocumentos::LayoutsDuplicataCliente() {
  static const std::map<std::string, TLayoutDuplicataCliente> nenhum;
  return nenhum;
}

// Trade bills come first, then slips, then the voucher, then the pending stubs. An abort in any
// step before the stubs ends the whole run.
void TeDoc_NFeDocumentos::imprimirDocumentosFinanceiros() {
  // Declared before the slip form so that it is destroyed after it: the keys are still filled
  // while the form exists, even when an exception cuts the run short.
  LimpaChavesDocumentos limpa;
  TQuery* selecao = NFe->selecionarNFe();
  // Emptied before filling, so that rows left under the key by an earlier use don't join this
  // selection.
  LimpaClausulaIn(7);
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    InsereClausulaIn(7, selecao->FieldByName("ID_NOTA_FISCAL")->Value());
  TQuery* documentos = NFe->Q_Documentos_Financeiros;
  documentos->Close();
  documentos->Open();
  LimpaClausulaIn(8);
  LimpaClausulaIn(9);
  bool duplicatas = false, boletos = false;
  for (documentos->First(); !documentos->Eof(); documentos->Next()) {
    // S sends the note to key 8, anything else to key 9. A note with documents of both kinds ends
    // up under both keys, and the two flags tell which prints have something to show.
    const bool duplicata = documentos->FieldByName("DUPLICATA")->AsString() == "S";
    InsereClausulaIn(duplicata ? 8 : 9, documentos->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value());
    (duplicata ? duplicatas : boletos) = true;
  }
  const TServicosBoleto& servicos = ServicosBoleto();
  std::unique_ptr<TFormularioBoleto> formulario;
  // The form service may not be set, and without documents there is no company to create the form
  // for. In either case bills and slips are skipped while the voucher and the stubs still go
  // ahead. The company is that of the first document, used for the whole run.
  if (servicos.CriarFormularioBoleto && !documentos->IsEmpty()) {
    documentos->First();
    formulario = servicos.CriarFormularioBoleto(documentos->FieldByName("CODIGO_EMPRESA")->AsFloat(), 0);
  }
  if (formulario && duplicatas) imprimirDuplicatas(formulario.get());
  // the slips and the voucher need an authorised selection; the trade bills went before
  selecao = NFe->selecionarNFe();
  NFe->verificaSelecaoAutorizada(selecao);
  if (formulario && boletos) {
    // Settled titles only produce the warning; the run goes on to the voucher.
    if (NFe->titulosBaixados())
      MessageDlg("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no "
                 "programa de Títulos a Receber.",
                 mtWarning, {mbOK});
    else if (NFe->verificarHomologacaoTitulos())
      formulario->GerenciarGeracaoBoleto(opVisualizar, true, false);
  }
  // the voucher of the note the selection stands on after its check: its last
  if (!selecao->IsEmpty()) {
    selecao->Last();
    imprimirVoucher(selecao->FieldByName("ID_NOTA_FISCAL")->Value());
  }
  // The slip form is released before the pending list opens its preview.
  formulario.reset();
  try {
    imprimirCanhotosPendentes();
  } catch (const std::exception&) {
    // the list of pending stubs is a courtesy: its failure stops nothing
  }
}

// An empty setting means that no trade bills are printed, and PADRAO uses the slip form's own
// preview. The other names accepted are those of kLayoutsCliente, whose routine is looked up by
// name.
void TeDoc_NFeDocumentos::imprimirDuplicatas(TFormularioBoleto* Formulario) {
  const std::string valor = Trim(VarToStr(RetornaConfiguracao("IMPRIME_DUPLICATA")));
  const std::string layout = AnsiUpperCase(valor);
  if (layout.empty()) return;
  if (layout == "PADRAO") {
    Formulario->VisualizarDuplicatas();
    return;
  }
  for (const char* cliente : kLayoutsCliente) {
    if (layout != cliente) continue;
    const auto& rotinas = LayoutsDuplicataCliente();
    const auto rotina = rotinas.find(layout);
    // A known layout without a routine shows the error and returns, so slips and voucher still
    // follow, unlike an unknown layout.
    if (rotina == rotinas.end())
      MessageDlg("Não foi possível executar a impressão da(s) duplicata(s)!", mtError, {mbOK});
    else
      rotina->second(FormularioGlobal);
    return;
  }
  // Shows the setting as it was typed, not in capitals, so the user can find it. The abort then
  // ends the run before the slips.
  MessageDlg("Layout de Duplicata (" + valor +
                 ") não homologado para o eDoc! Verifique os parametros de configuração do sistema.",
             mtWarning, {mbOK});
  Abort();
}

// Closes the query first so the new invoice id takes effect on opening. An invoice without an
// unused voucher shows nothing, not even an empty preview.
void TeDoc_NFeDocumentos::imprimirVoucher(const Variant& IdNotaFiscal) {
  QVoucher->Close();
  QVoucher->ParamByName("ID_NOTA_FISCAL")->SetValue(IdNotaFiscal);
  QVoucher->Open();
  if (!QVoucher->IsEmpty()) visualizar(ppVoucher);
}

// Reopened on each call so the list reflects the rows now under key 14; with nothing pending, no
// preview appears.
void TeDoc_NFeDocumentos::imprimirCanhotosPendentes() {
  Q_Relatorio->Close();
  Q_Relatorio->Open();
  if (!Q_Relatorio->IsEmpty()) visualizar(ppCanhotosPendentes);
}

// Both reports are shown through the same preview dialog, owned by the NF-e object's owner rather
// than by this component.
void TeDoc_NFeDocumentos::visualizar(TppReport* Relatorio) {
  edoc::ComDialogo<TF_Preview>(NFe->Owner(), F_Preview, [Relatorio](TF_Preview* p) { p->Execute(Relatorio); });
}
