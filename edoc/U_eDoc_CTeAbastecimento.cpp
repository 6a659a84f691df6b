// The trip fuelling report: the open fuelling orders of the trips of the selected CT-e, printed
// straight to the printer or previewed, with the company logo and a dividing line under every
// other order.
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "report/Items.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_CTe.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"
#include "U_eDocTexto.h"

namespace {

// A tax number (CNPJ of 14 digits, CPF of 11) with its punctuation.
std::string Formatado(const std::string& coluna) {
  // The argument is SQL text, normally a column name, and the result is a SQL expression that
  // repeats it many times. The length of the number picks the mask: 12345678000195 gives
  // 12.345.678/0001-95 and 12345678909 gives 123.456.789-09. With another length, or a null,
  // DECODE falls through to the column as stored.
  const std::string d = edoc::SoNumeroSql(coluna);
  return "DECODE(LENGTH(" + d + "), 14, SUBSTR(" + d + ", 1, 2) || '.' || SUBSTR(" + d + ", 3, 3) || '.' || SUBSTR(" +
         d + ", 6, 3) || '/' || SUBSTR(" + d + ", 9, 4) || '-' || SUBSTR(" + d + ", 13, 2), 11, SUBSTR(" + d +
         ", 1, 3) || '.' || SUBSTR(" + d + ", 4, 3) || '.' || SUBSTR(" + d + ", 7, 3) || '-' || SUBSTR(" + d +
         ", 10, 2), " + coluna + ")";
}

// The first driver of the trip V (an employee, with the entity of the person).
const char* const kMotorista =
    "FROM NORVA_VEN.ENTIDADE MO, NORVA_RH.FUNCIONARIO FU\n"
    "         WHERE MO.ID_ENTIDADE = FU.ID_ENTIDADE\n"
    "           AND FU.CODIGO_FUNCIONARIO = (SELECT VM.CODIGO_MOTORISTA FROM NORVA_FIS.CTE_VIAGEM_MOTORISTA VM\n"
    "                 WHERE VM.ID_CTE_VIAGEM_MOTORISTA = (SELECT MIN(X.ID_CTE_VIAGEM_MOTORISTA)\n"
    "                         FROM NORVA_FIS.CTE_VIAGEM_MOTORISTA X WHERE X.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM))";

// Lists each open order once even when several selected CT-e share its trip, because the CT-e only
// filter the trip through IN. An order drops out when it is cancelled, already has an entry note,
// or its trip has no selected non-manual CT-e. The outer joins keep an order whose emitter,
// supplier or vehicle is missing. PAG_PAR_IMPAR numbers the rows in the same order as the final
// ORDER BY, so it runs 1, 0, 1, 0 down the report. The driver fragment is used twice and relies on
// the alias V of this query.
std::string SqlAbastecimento() {
  return std::string("SELECT /*PRG# 9213*/ O.CODIGO_ORDEM_ABASTECIMENTO, EM.NOME EMITENTE_NOME,\n") +
         "       " + Formatado("EM.CPF_CNPJ") + " EMITENTE_CNPJ, EM.RG_INSCRICAO EMITENTE_INSCRICAO,\n"
         "       EM.ENDERECO || ', ' || EM.NUMERO || ' - ' || EM.BAIRRO || ' - ' || EM.CIDADE || '/' || EM.UF EMITENTE_ENDERECO,\n"
         "       EM.FONE EMITENTE_FONE, F.NOME FORNECEDOR, EQ.NUMERO_PLACA PLACA,\n"
         "       (SELECT MO.NOME " + kMotorista + ") MOTORISTA,\n"
         "       (SELECT " + Formatado("MO.CPF_CNPJ") + " " + kMotorista + ") MOTORISTA_CPF,\n"
         "       DECODE(O.COMPLETAR_TANQUE, 1, 'COMPLETAR O TANQUE', TO_CHAR(O.QUANTIDADE) || ' LITROS') QUANTIDADE,\n"
         "       O.COMBUSTIVEL, O.GERENTE,\n"
         "       MOD(ROW_NUMBER() OVER (ORDER BY O.CODIGO_ORDEM_ABASTECIMENTO), 2) PAG_PAR_IMPAR,\n"
         "       TRUNC(SYSDATE) DATA_ATUAL\n"
         "  FROM NORVA_FIS.CTE_VIAGEM_ABASTECIMENTO O, NORVA_FIS.CTE_VIAGEM V, NORVA_VEN.ENTIDADE EM,\n"
         "       NORVA_VEN.ENTIDADE F, NORVA_FRO.EQUIPAMENTO EQ\n"
         " WHERE V.ID_CTE_VIAGEM = O.ID_CTE_VIAGEM\n"
         "   AND V.ID_CTE_VIAGEM IN (SELECT C.ID_CTE_VIAGEM FROM NORVA_FIS.CTE C\n"
         "                            WHERE C.ID_CTE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 5)\n"
         "                              AND NVL(C.DOCUMENTO_MANUAL, 0) = 0)\n"
         "   AND NVL(O.CANCELADA, 0) = 0\n"
         "   AND O.ID_NOTA_ENTRADA IS NULL\n"
         "   AND EM.ID_ENTIDADE(+) = V.ID_EMITENTE\n"
         "   AND F.ID_ENTIDADE(+) = O.ID_ENTIDADE_FORNECEDOR\n"
         "   AND EQ.CODIGO_EQUIPAMENTO(+) = O.CODIGO_EQUIPAMENTO\n"
         " ORDER BY O.CODIGO_ORDEM_ABASTECIMENTO";
}

// Adds an item to the band and returns a reference to it, so the caller can set what is particular
// to its type. The logo and the dividing line are kept by address from here, so the band must not
// move its items when more are added.
template <class T>
T& Item(report::Band& band, double left, double top, double width, double height = 14) {
  T& item = band.Add<T>();
  item.left = left;
  item.top = top;
  item.width = width;
  item.height = height;
  return item;
}

// The field name has to match a column alias of SqlAbastecimento; the compiler cannot check it, so
// rename both together.
void Campo(report::Band& band, const char* field, double left, double top, double width) {
  Item<report::DataField>(band, left, top, width).field = field;
}

void Rotulo(report::Band& band, const char* caption, double left, double top, double width) {
  Item<report::Label>(band, left, top, width).caption = caption;
}

}  // namespace

// Wires query, data source, pipeline and report in that order, each needing the one before.
// Nothing is opened here: the rows are read when previewAbastecimentoViagem runs.
void TeDoc_CTe::CriaConsultasAbastecimento() {
  Q_AbastecimentoViagem = framework::CriaConsulta(this, "Q_AbastecimentoViagem", SqlAbastecimento());
  DS_AbastecimentoViagem = framework::Cria<TDataSource>(this, "DS_AbastecimentoViagem");
  DS_AbastecimentoViagem->SetDataSet(Q_AbastecimentoViagem);
  ppDBAbastecimentoViagem = framework::Cria<TppDBPipeline>(this, "ppDBAbastecimentoViagem");
  ppDBAbastecimentoViagem->SetDataSource(DS_AbastecimentoViagem);

  ppRViagemAbastecimento = framework::Cria<TppReport>(this, "ppRViagemAbastecimento");
  TppReport& r = *ppRViagemAbastecimento;
  r.PrinterSetup.DocumentName = "Ordem de Abastecimento";
  r.DataPipeline = ppDBAbastecimentoViagem;
  // Going through the member keeps the virtual call, so a derived class can replace the handler.
  r.BeforePrint = [this](TObject* s) { ppRViagemAbastecimentoBeforePrint(s); };
  report::Band& cabecalho = r.AddBand(report::BandKind::PageHeader, 90);
  ppImageLogo = &Item<report::Image>(cabecalho, 0, 0, 120, 60);
  Item<report::Label>(cabecalho, 140, 0, 400, 20).caption = "ORDEM DE ABASTECIMENTO";
  Campo(cabecalho, "EMITENTE_NOME", 140, 22, 400);
  Campo(cabecalho, "EMITENTE_CNPJ", 140, 38, 140);
  Campo(cabecalho, "EMITENTE_INSCRICAO", 290, 38, 120);
  Campo(cabecalho, "EMITENTE_ENDERECO", 140, 54, 460);
  Campo(cabecalho, "EMITENTE_FONE", 140, 70, 140);
  Campo(cabecalho, "DATA_ATUAL", 600, 0, 100);

  report::Band& detalhe = r.AddBand(report::BandKind::Detail, 92);
  Rotulo(detalhe, "Ordem", 0, 4, 60);
  Campo(detalhe, "CODIGO_ORDEM_ABASTECIMENTO", 64, 4, 80);
  Rotulo(detalhe, "Fornecedor", 160, 4, 70);
  Campo(detalhe, "FORNECEDOR", 234, 4, 300);
  Rotulo(detalhe, "Placa", 0, 22, 60);
  Campo(detalhe, "PLACA", 64, 22, 80);
  Rotulo(detalhe, "Motorista", 160, 22, 70);
  Campo(detalhe, "MOTORISTA", 234, 22, 260);
  Campo(detalhe, "MOTORISTA_CPF", 500, 22, 120);
  Rotulo(detalhe, "Quantidade", 0, 40, 60);
  Campo(detalhe, "QUANTIDADE", 64, 40, 160);
  Rotulo(detalhe, "Combustível", 240, 40, 70);
  Campo(detalhe, "COMBUSTIVEL", 314, 40, 200);
  Rotulo(detalhe, "Gerente", 0, 58, 60);
  Campo(detalhe, "GERENTE", 64, 58, 300);
  // The line lies at 86 in a band 92 high, below the last row of fields; its address is kept
  // because it is switched on or off for each order.
  ppLineDivisao = &Item<report::Shape>(detalhe, 0, 86, 700, 1);
  ppLineDivisao->kind = report::ShapeKind::HorizontalLine;
  detalhe.BeforePrint = [this](report::Band&, bool&) { ppDetailBand12BeforePrint(nullptr); };
}

void TeDoc_CTe::ppRViagemAbastecimentoBeforePrint(TObject*) {
  try {
    // The tag marks the logo as looked up: it becomes 1 even when the company has none, so later
    // prints skip the search. If loading raises, the tag stays 0, the report prints without the
    // logo and the next print tries again.
    if (ppImageLogo->enabled && ppImageLogo->tag == 0) {
      if (std::unique_ptr<TPicture> logo = RetornaLogotipoEmpresa()) ppImageLogo->SetPng(logo->Data());
      ppImageLogo->tag = 1;
    }
  } catch (const std::exception&) {
  }
}

void TeDoc_CTe::ppDetailBand12BeforePrint(TObject*) {
  // Reads the row the report is printing, so the dataset must stand on it. With three orders the
  // values are 1, 0, 1 and the line shows under the first and the third.
  ppLineDivisao->enabled = Q_AbastecimentoViagem->FieldByName("PAG_PAR_IMPAR")->AsInteger() == 1;
}

void TeDoc_CTe::previewAbastecimentoViagem(bool p_imprimir) {
  // Key 5 feeds the IN list of SqlAbastecimento and is shared with the conference reports, so it
  // is emptied and filled again on every call. The CT-e are copied there from the selection, which
  // lives under key 1.
  LimpaClausulaIn(5);
  try {
    TQuery* ctes = selecionarCTe();
    for (ctes->First(); !ctes->Eof(); ctes->Next()) InsereClausulaIn(5, ctes->FieldByName("ID_CTE")->Value());
  } catch (const std::exception&) {
  }
  // Closing first makes the query run again over the new key 5 rather than keep the rows of an
  // earlier call.
  Q_AbastecimentoViagem->Close();
  Q_AbastecimentoViagem->Open();
  if (Q_AbastecimentoViagem->IsEmpty()) {
    MessageDlg("Não foi Encontrado Dados para a Impressão!", mtWarning, {mbOK});
    return;
  }
  if (p_imprimir) {
    ppRViagemAbastecimento->DeviceType = dtPrinter;
    ppRViagemAbastecimento->ShowPrintDialog = false;
    ppRViagemAbastecimento->Print();
    return;
  }
  Vista->mostrarRelatorioConferencia(ppRViagemAbastecimento);
}
