/*
 * Prints the marked invoices on forms, each with the layout assigned to its category, and marks
 * each one as printed. A batch is validated, the paper form is set, the first number is confirmed,
 * and then imprimirNota runs per invoice: new report, new pipelines, template from the database,
 * print, change of status. The invoice query drives the item query through its scroll event. The
 * two statements and the report factory are also used by the layout editor, so a change here
 * affects design and printing alike.
 */
#include "U_NotaFiscalFormulario.h"
#include "framework/C_Consultas.h"

#include "ui/Dialogs.h"
#include "rtl/Exception.h"
#include "db/Field.h"
#include "db/Param.h"
#include "report/Printer.h"
#include "U_LayoutNotaFiscal.h"

namespace {

// An amount as text with two decimals.
std::string Texto2(const std::string& coluna, const std::string& alias) {
  // A null amount prints as 0.00 and 1234.5 as 1234.50; FM drops the padding blanks. The text ends
  // in a comma, so the column cannot be the last of the select list.
  return "       TO_CHAR(NVL(" + coluna + ", 0), 'FM999999999990.00') " + alias + ",";
}

}  // namespace

TImpressaoNotaFormulario::TImpressaoNotaFormulario(TComponent* AOwner) : TComponent(AOwner) {
  SetName("ImpressaoNotaFormulario");
  Q_NotaFiscal = framework::CriaConsulta(this, "Q_NotaFiscal");
  SqlNotaFiscal(Q_NotaFiscal->SQL());
  // Opening or moving in the invoice query reloads the items, so both queries stay on the same
  // invoice.
  Q_NotaFiscal->AfterScroll = [this](TDataSet* d) { Q_NotaFiscalAfterScroll(d); };
  Q_ItemNota = framework::CriaConsulta(this, "Q_ItemNota");
  SqlItemNota(Q_ItemNota->SQL());
  ppQ_Reports = framework::CriaConsulta(this, "ppQ_Reports");
  ppQ_Reports->SQL().Add("SELECT * FROM NORVA_FIS.LAYOUT_NOTA_FISCAL L");
  ppQ_Reports->SQL().Add(" WHERE L.ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL");
  ppDS_Reports = new TDataSource(this);
  ppDS_Reports->SetName("ppDS_Reports");
  ppDS_Reports->SetDataSet(ppQ_Reports);
  pp_Reports = new TppDBPipeline(this);
  pp_Reports->SetName("pp_Reports");
  pp_Reports->SetUserName("pp_Reports");
  pp_Reports->SetDataSource(ppDS_Reports);
  // imprimirNota opens this query itself after setting the layout id, so the pipeline must not
  // open it on its own.
  pp_Reports->OpenDataSource = false;
  pp_Reports->Visible = false;
}

// Replaces the whole text of the given list, so the caller has to close the query first and set
// id_nota_fiscal afterwards. Column names are what stored templates refer to; renaming one breaks
// the layouts that use it.
void TImpressaoNotaFormulario::SqlNotaFiscal(TStrings& sql) {
  sql.Clear();
  // The layout comes from the entry category when TIPO_DOCUMENTO is 0 and from the order category
  // otherwise; none gives 0, which imprimirNota refuses. An instalment due after the issue day
  // makes the sale CREDITO: issued on the 1st and due on the 31st gives 30 days, due the same day
  // gives CONTADO and 0. The joins are outer, so an invoice without load or export order still
  // prints. Advance and net texts stay null without an export order; a total of 1000 with an
  // advance of 300 nets 700.00.
  for (const std::string& linha : std::vector<std::string>{
           "SELECT /*PRG# 7730*/ N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO,",
           "       N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.TIPO_DOCUMENTO, N.NATUREZA_OPERACAO,",
           "       SUBSTR(N.NATUREZA_OPERACAO, 1, 4) NATUREZA_OPERACAO_CODIGO,",
           "       TRIM(SUBSTR(N.NATUREZA_OPERACAO, 5)) NATUREZA_OPERACAO_DESCRICAO,",
           "       DECODE(N.TIPO_DOCUMENTO, 0, 'X', NULL) MARCA_ENTRADA, DECODE(N.TIPO_DOCUMENTO, 1, 'X', NULL) MARCA_SAIDA,",
           "       NVL(CP.DESCRICAO, CE.DESCRICAO) DESC_CATEGORIA,",
           "       NVL(DECODE(N.TIPO_DOCUMENTO, 0, CE.ID_LAYOUT_NOTA_FISCAL, CP.ID_LAYOUT_NOTA_FISCAL), 0) ID_LAYOUT_NOTA_FISCAL,",
           "       D.NOME NOME_DESTINATARIO, D.CPF_CNPJ CPF_CNPJ_DESTINATARIO,",
           "       SUBSTR(D.CPF_CNPJ, 1, LENGTH(D.CPF_CNPJ) - 1) || '-' || SUBSTR(D.CPF_CNPJ, -1) DOCUMENTO_DESTINATARIO,",
           "       D.RG_INSCRICAO INSCRICAO_DESTINATARIO, D.ENDERECO ENDERECO_DESTINATARIO, D.NUMERO NUMERO_DESTINATARIO,",
           "       D.BAIRRO BAIRRO_DESTINATARIO, D.CIDADE CIDADE_DESTINATARIO, D.UF UF_DESTINATARIO, D.FONE FONE_DESTINATARIO,",
           "       T.NOME NOME_TRANSPORTADORA, T.CPF_CNPJ CPF_CNPJ_TRANSPORTADORA, T.RG_INSCRICAO INSCRICAO_TRANSPORTADORA,",
           "       T.ENDERECO ENDERECO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA, T.UF UF_TRANSPORTADORA,",
           "       NS.SEQUENCIAL_ROMANEIO, RO.DATA DATA_ROMANEIO, RO.NUMERO_LACRE,",
           "       NVL(EQ.NUMERO_PLACA, RO.PLACA_VEICULO) PLACA_VEICULO, EQ.DESCRICAO DESCRICAO_VEICULO, EQ.MARCA MARCA_VEICULO,",
           "       EQ.UF UF_VEICULO, MO.NOME NOME_MOTORISTA, MO.CPF_CNPJ DOCUMENTO_MOTORISTA,",
           "       PE.REFERENCIA REFERENCIA_EXPORTACAO, PE.NAVIO, PE.INCOTERMS, PE.CONTAINER, PE.NUMERO_INVOICE,",
           "       DECODE(PE.SEQUENCIAL_PEDIDO, NULL, NULL,",
           "              TO_CHAR(NVL(PE.VALOR_ADIANTAMENTO, 0), 'FM999999999990.00')) VALOR_ADIANTAMENTO_TEXTO,",
           "       DECODE(PE.SEQUENCIAL_PEDIDO, NULL, NULL,",
           "              TO_CHAR(NVL(N.VALOR_TOTAL, 0) - NVL(PE.VALOR_ADIANTAMENTO, 0), 'FM999999999990.00')) VALOR_LIQUIDO_TEXTO,",
           Texto2("N.VALOR_PRODUTOS", "VALOR_PRODUTOS_TEXTO"), Texto2("N.VALOR_TOTAL", "VALOR_TOTAL_TEXTO"),
           Texto2("N.VALOR_FRETE", "VALOR_FRETE_TEXTO"), Texto2("N.VALOR_DESCONTO", "VALOR_DESCONTO_TEXTO"),
           Texto2("N.VALOR_BASE_ICMS", "VALOR_BASE_ICMS_TEXTO"), Texto2("N.VALOR_ICMS", "VALOR_ICMS_TEXTO"),
           "       (SELECT NVL(SUM(I.VALOR_ICMS), 0) FROM NORVA_NFE.ITEM_NOTA I",
           "         WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.ALIQUOTA_ICMS = 5) TOTAL_IVA_5,",
           "       (SELECT NVL(SUM(I.VALOR_ICMS), 0) FROM NORVA_NFE.ITEM_NOTA I",
           "         WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.ALIQUOTA_ICMS = 10) TOTAL_IVA_10,",
           "       (SELECT NVL(SUM(I.VALOR_ICMS), 0) FROM NORVA_NFE.ITEM_NOTA I",
           "         WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.ALIQUOTA_ICMS IN (5, 10)) TOTAL_IVA,",
           "       NORVA.EXTENSO_ESPANHOL(N.VALOR_TOTAL) VALOR_EXTENSO,",
           "       DECODE((SELECT COUNT(1) FROM NORVA_NFE.DUPLICATA_NOTA DU WHERE DU.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL",
           "                  AND TRUNC(DU.DATA_VENCIMENTO) > TRUNC(N.DATA_EMISSAO)), 0, 'CONTADO', 'CREDITO') CONDICAO_PAGAMENTO,",
           "       (SELECT NVL(MAX(TRUNC(DU.DATA_VENCIMENTO) - TRUNC(N.DATA_EMISSAO)), 0) FROM NORVA_NFE.DUPLICATA_NOTA DU",
           "         WHERE DU.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) PRAZO_DIAS,",
           "       TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_IMPRESSAO",
           "  FROM NORVA_NFE.NOTA_FISCAL N",
           "  LEFT JOIN NORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST",
           "  LEFT JOIN NORVA_VEN.ENTIDADE T ON T.ID_ENTIDADE = N.SEQUENCIAL_TRANSPORTADORA",
           "  LEFT JOIN NORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA",
           "  LEFT JOIN NORVA_MAT.NOTA_ENTRADA NE ON NE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL",
           "  LEFT JOIN NORVA_MAT.CATEGORIA_NOTA_ENTRADA CE ON CE.ID_CATEGORIA_NOTA_ENTRADA = NE.ID_CATEGORIA_NOTA_ENTRADA",
           // the load of an outgoing invoice (its first outgoing note), with its vehicle and driver,
           // and the export data of the note's order
           "  LEFT JOIN NORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = (SELECT MIN(S.SEQUENCIAL_NOTA_SAIDA)",
           "                 FROM NORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)",
           "  LEFT JOIN NORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO",
           "  LEFT JOIN NORVA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = RO.CODIGO_VEICULO",
           "  LEFT JOIN NORVA_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = RO.CODIGO_MOTORISTA",
           "  LEFT JOIN NORVA_VEN.ENTIDADE MO ON MO.ID_ENTIDADE = FU.ID_ENTIDADE",
           "  LEFT JOIN NORVA_VEN.PEDIDO_EXPORTACAO PE ON PE.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO",
           " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal"})
    sql.Add(linha);
}

void TImpressaoNotaFormulario::SqlItemNota(TStrings& sql) {
  sql.Clear();
  // Items sold by weight print their pieces as the quantity and the invoice quantity as the
  // weight; the others the reverse.
  const std::string quantidade = "DECODE(I.UNIDADE_MEDIDA, 'KG', NVL(I.QUANTIDADE_SECUNDARIA, 0), NVL(I.QUANTIDADE, 0))";
  // An item in KG with 500 invoiced and 20 as secondary quantity gives 20 pieces and a weight of
  // 500.
  const std::string peso = "DECODE(I.UNIDADE_MEDIDA, 'KG', NVL(I.QUANTIDADE, 0), NVL(I.QUANTIDADE_SECUNDARIA, 0))";
  // Yields the item's total when its rate equals aliquota and 0 otherwise, a null rate counting as
  // 0. An item of 1000 at 10% puts 1000 in BASE_IVA_10 and 0 in the other two.
  auto base = [](const std::string& alias, int aliquota) {
    return "DECODE(NVL(" + alias + ".ALIQUOTA_ICMS, 0), " + std::to_string(aliquota) + ", " + alias + ".VALOR_TOTAL, 0)";
  };
  // Builds a sum over the whole invoice, repeated on each item row. The expression is written for
  // alias I, so each "I." in it becomes "X." to read the subquery's rows instead of the outer one.
  // The replacement is plain text: an expression passed in must not contain "I." in any other
  // role.
  auto total = [](const std::string& expressao, const std::string& nome) {
    std::string x = expressao;
    for (size_t p = 0; (p = x.find("I.", p)) != std::string::npos; p += 2) x[p] = 'X';
    return "       (SELECT SUM(" + x + ") FROM NORVA_NFE.ITEM_NOTA X WHERE X.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL) " + nome +
           ",";
  };
  // CST is padded to three digits, so 40 becomes 040 and null becomes 000. DESCRICAO_LINHA cuts
  // the weight to two decimals without rounding and writes a decimal comma: 20 pieces weighing
  // 500.129 end in "500,12 KG.".
  for (const std::string& linha : std::vector<std::string>{
           "SELECT /*PRG# 7730*/ I.ID_ITEM_NOTA, I.ID_NOTA_FISCAL, I.NUMERO_ITEM, I.CODIGO_MATERIAL, I.DESCRICAO,",
           "       I.UNIDADE_MEDIDA, I.CODIGO_NCM NCM, LPAD(NVL(I.CST_ICMS, '0'), 3, '0') CST, I.CFOP,",
           "       " + quantidade + " QUANTIDADE_ITEM,", "       " + peso + " PESO_ITEM,",
           "       I.QUANTIDADE QUANTIDADE_COMERCIAL,",
           "       TO_CHAR(NVL(I.VALOR_UNITARIO, 0), 'FM999999999990.00') VALOR_UNITARIO_TEXTO,",
           "       TO_CHAR(NVL(I.VALOR_TOTAL, 0), 'FM999999999990.00000') VALOR_TOTAL_TEXTO,",
           "       " + base("I", 0) + " BASE_IVA_0,", "       " + base("I", 5) + " BASE_IVA_5,",
           "       " + base("I", 10) + " BASE_IVA_10,", total(base("I", 0), "TOTAL_BASE_IVA_0"),
           total(base("I", 5), "TOTAL_BASE_IVA_5"), total(base("I", 10), "TOTAL_BASE_IVA_10"),
           total(quantidade, "TOTAL_QUANTIDADE"), total(peso, "TOTAL_PESO"),
           "       TO_CHAR(" + quantidade + ", 'FM9999999990') || ' UNID. ' || I.DESCRICAO || ' ' ||",
           "       REPLACE(TO_CHAR(TRUNC(" + peso + ", 2), 'FM9999999990.00'), '.', ',') || ' KG.' DESCRICAO_LINHA",
           "  FROM NORVA_NFE.ITEM_NOTA I", " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal", " ORDER BY I.NUMERO_ITEM"})
    sql.Add(linha);
}

bool TImpressaoNotaFormulario::validarSelecaoImpressaoFormulario(int marcadas) {
  bool resultado = true;
  // Fifty invoices pass and 51 are refused at once. With none marked the status check below still
  // runs, but the result stays false.
  if (marcadas == 0) {
    MessageDlg("Atenção! Selecione uma nota para prosseguir! ", mtWarning, {mbOK});
    resultado = false;
  } else if (marcadas >= 51) {
    MessageDlg("Atenção! Envio não permitido, selecione no máximo 50 Notas", mtWarning, {mbOK});
    return false;
  }
  // The ids are read from CLAUSULA_IN under key 1, so the marked invoices must be there before
  // this call. NVL makes a null status count as different from 'D'; a bare comparison with null
  // would let such an invoice through.
  auto q = framework::ConsultaAvulsa("");
  q->SQL().Add("SELECT COUNT(1) QTDE FROM NORVA_NFE.NOTA_FISCAL N");
  q->SQL().Add(" WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)");
  q->SQL().Add("   AND NVL(N.SITUACAO, ' ') <> 'D'");
  q->Open();
  if (q->FieldByName("QTDE")->AsInteger() > 0) {
    MessageDlg("Atenção! Somente é permitido imprimir Notas em Digitação!", mtWarning, {mbOK});
    resultado = false;
  }
  return resultado;
}

void TImpressaoNotaFormulario::AtribuiPropriedadesImpressora() {
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
}

void TImpressaoNotaFormulario::imprimirNotasFormulario(TDataSet* query, int marcadas) {
  if (!validarSelecaoImpressaoFormulario(marcadas)) return;
  try {
    AtribuiPropriedadesImpressora();
    query->First();
    // Only the first invoice's number is confirmed, and a refusal prints nothing. The loop rewinds
    // first, so it starts at the first row again.
    if (!query->Eof() && ConfirmaNumeroNota(query->FieldByName("NUMERO_DOCUMENTO")->AsFloat()))
      for (query->First(); !query->Eof(); query->Next()) imprimirNota(query->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  } catch (...) {
    // The marks are restored on failure as well as on success. An error stops the batch, but the
    // invoices printed before it keep their new status, since setarNotaImpressa commits each one.
    remarcarSelecaoNotas(query);
    throw;
  }
  remarcarSelecaoNotas(query);
}

void TImpressaoNotaFormulario::imprimirNota(double id_nota_fiscal) {
  // The old report must be freed before the pipelines it uses, and the invoice must be open before
  // its layout id can be read.
  CriaNovoReport();
  removerPipelinesNotaFiscal();
  criarPipelinesNotaFiscal(id_nota_fiscal);
  const double layout = Q_NotaFiscal->FieldByName("ID_LAYOUT_NOTA_FISCAL")->AsFloat();
  ppQ_Reports->Close();
  ppQ_Reports->ParamByName("ID_LAYOUT_NOTA_FISCAL")->SetAsFloat(layout);
  ppQ_Reports->Open();
  // An id of 0 means that the category has no layout. Abort ends the whole batch here, not just
  // this invoice.
  if (layout <= 0 || ppQ_Reports->Eof()) {
    MessageDlg("Layout não cadastrado na Categoria " + Q_NotaFiscal->FieldByName("DESC_CATEGORIA")->AsString() +
                   "! Por favor, verifique!",
               mtError, {mbOK});
    Abort();
  }
  TppTemplate& modelo = CurrentReport->Template();
  // The template is looked up by description, not by id, so the name has to be set before loading.
  modelo.DatabaseSettings.Name = ppQ_Reports->FieldByName("DESCRICAO")->AsString();
  modelo.LoadFromDatabase();
  CurrentReport->AllowPrintToFile = true;
  CurrentReport->DeviceType = dtPrinter;
  CurrentReport->PrinterSetup.DocumentName = "Nota " + Q_NotaFiscal->FieldByName("NUMERO_DOCUMENTO")->AsString();
  CurrentReport->Print();
  // Reached only when Print returns without an exception, so a failed print leaves the status as
  // it was.
  setarNotaImpressa(id_nota_fiscal);
}

TppReport* NovoReportLayout(TComponent* Owner, TppDBPipeline* pp_Reports) {
  auto* report = new TppReport(Owner);
  report->SetName("CurrentReport");
  report->AllowPrintToFile = true;
  TppTemplate& modelo = report->Template();
  modelo.New();
  // Tells the template which pipeline holds it, the field matched by name and the field with its
  // content. The name is left empty: callers fill it before loading or saving.
  modelo.DatabaseSettings = {pp_Reports, "DESCRICAO", "LAYOUT", ""};
  modelo.Format = ftASCII;
  modelo.SaveTo = stDatabase;
  return report;
}

void TImpressaoNotaFormulario::CriaNovoReport() {
  // The factory reuses one component name for the same owner, so the previous report has to go
  // first.
  delete CurrentReport;
  CurrentReport = NovoReportLayout(this, pp_Reports);
  std::string impressora = Impressora;
  // Trims spaces at both ends. A name of spaces only becomes empty, and the report then keeps its
  // default printer.
  impressora.erase(0, impressora.find_first_not_of(' '));
  impressora.erase(impressora.find_last_not_of(' ') + 1);
  if (!impressora.empty()) CurrentReport->PrinterSetup.PrinterName = impressora;
}

void TImpressaoNotaFormulario::criarPipelinesNotaFiscal(double id_nota_fiscal) {
  Q_NotaFiscal->Close();
  Q_NotaFiscal->ParamByName("id_nota_fiscal")->SetAsFloat(id_nota_fiscal);
  Q_NotaFiscal->Open();
  struct Par {
    TQuery* q;
    const char* fonte;
    const char* pipeline;
  };
  for (const Par& p : {Par{Q_NotaFiscal, "DS_NotaFiscal", "RBpp_NotaFiscal"}, Par{Q_ItemNota, "DS_ItemNota", "RBpp_ItemNota"}}) {
    auto* ds = new TDataSource(this);
    ds->SetName(p.fonte);
    ds->SetDataSet(p.q);
    auto* pp = new TppDBPipeline(this);
    pp->SetName(p.pipeline);
    pp->SetUserName(p.pipeline);
    // The lookup by name finds the source just created only because removerPipelinesNotaFiscal has
    // already removed the previous one.
    pp->SetDataSource(static_cast<TDataSource*>(FindComponent(p.fonte)));
    pp->OpenDataSource = true;
    pp->Visible = true;
  }
  // Loads the items explicitly, so they belong to this invoice even if opening the query did not
  // fire the scroll event.
  Q_NotaFiscalAfterScroll(Q_NotaFiscal);
}

void TImpressaoNotaFormulario::removerPipelinesNotaFiscal() {
  // The report that printed with them went first (CriaNovoReport); nothing else holds them.
  for (const char* nome : {"RBpp_NotaFiscal", "RBpp_ItemNota", "DS_NotaFiscal", "DS_ItemNota"})
    if (TComponent* c = FindComponent(nome)) {
      // Detached from the owner before being deleted, so the owner cannot free it a second time.
      // Pipelines come before the data sources they read.
      RemoveComponent(c);
      delete c;
    }
}

void TImpressaoNotaFormulario::Q_NotaFiscalAfterScroll(TDataSet*) {
  Q_ItemNota->Close();
  Q_ItemNota->ParamByName("id_nota_fiscal")->SetAsFloat(Q_NotaFiscal->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  Q_ItemNota->Open();
}

void TImpressaoNotaFormulario::setarNotaImpressa(double id_nota) {
  try {
    auto q = framework::ConsultaAvulsa("");
    // The block commits on its own, so the mark survives a failure of a later invoice. Status 'A'
    // also fails the 'D' check above, so the invoice is refused in a later selection.
    q->SQL().Add("BEGIN");
    q->SQL().Add("  UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :ID_NOTA;");
    q->SQL().Add("  COMMIT;");
    q->SQL().Add("END;");
    q->ParamByName("ID_NOTA")->SetAsFloat(id_nota);
    q->ExecSQL();
  } catch (const std::exception& e) {
    // The new exception keeps the database's message and travels up to imprimirNotasFormulario,
    // which ends the batch.
    throw Exception(std::string("Problemas ao setar a situação da Nota para Impressa! \r") + e.what());
  }
}

void TImpressaoNotaFormulario::habilitaControlesImpressao(const ControlesImpressao& c, bool habilitar,
                                                          bool habilitarCasoException, bool abaRomaneio) {
  // The form cancellation also needs the load tab, while habilitarCasoException keeps the two Py
  // buttons usable when habilitar is false. With false and true respectively, only those two are
  // enabled.
  c.BtnCancelaIntegral->SetEnabled(habilitar);
  c.BtnCancelaFormulario->SetEnabled(habilitar && abaRomaneio);
  c.btnDocumentosPy->SetEnabled(habilitar || habilitarCasoException);
  c.btnComprovantePy->SetEnabled(habilitar || habilitarCasoException);
}
