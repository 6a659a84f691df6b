/*
 * Prints freight letters for the CT-e chosen in FamiliaCTe, three copies of each letter in one
 * detail band, and keeps a row for each valid print. imprimeCartaFrete sorts the selection into
 * two lists, key 6 for CT-e with no print row and key 5 for the rest, and each list feeds its own
 * query. Both queries share one report, whose data source Saida swaps, so the code run before each
 * letter reads the current source. geraNotaEntradaCartaFrete later walks the same two queries,
 * which is why imprimirDocumentosViagem calls it after the print dialog closes.
 */
#include "U_eDoc_CartaFrete.h"

#include "db/Field.h"
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_Preview.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "U_eDoc_CTe.h"
#include "U_eDocApoio.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "U_eDocItensRelatorio.h"

using framework::Cria;
using framework::CriaConsulta;
using edoc::relatorio::Campo;
using edoc::relatorio::Item;
using edoc::relatorio::Rotulo;

namespace {

// The letters of the CT-e listed under key 1 and under `chave`, but those of the company's own fleet.
std::string SqlCartas(int chave) {
  // A CT-e must be in both lists to be returned, so filling `chave` alone brings nothing. One CT-e
  // can bring several letters, and the order keeps them together by sequence.
  return "SELECT /*PRG# 9204*/ CF.*\n"
         "  FROM NORVA_FIS.V_CARTA_FRETE CF\n"
         " WHERE CF.ID_CTE IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
         "   AND CF.ID_CTE IN (SELECT C.NUMERO FROM NORVA.CLAUSULA_IN C WHERE C.CHAVE = " +
         std::to_string(chave) +
         ")\n"
         "   AND CF.SUBCONTRATADO_FROTA_PROPRIA = 0\n"
         " ORDER BY CF.ID_CTE, CF.SEQUENCIAL_CARTA_FRETE";
}

// The three copies start at 0, 345 and 690, and the band is 1035 high. Everything drawn for a copy
// has to stay under 345 from its start, or it runs into the next one.
constexpr double kVia = 345;

// The letter's amounts as money.
void FormatosDaCarta(TDataSet* d) {
  // A column missing from the result is passed over, so the list can name more than the view
  // returns.
  for (const char* c : {"VALOR_ACORDADO", "TOTAL_SUBCONTRATACAO", "VALOR_INSS", "VALOR_SISTSENAT", "VALOR_ADIANTAMENTO",
                        "VALOR_PEDAGIO", "VALOR_IRRF", "VALOR_SEGURO", "OUTROS_DESCONTOS", "SALDO_RECEBER", "VALOR_CARGA",
                        "VALOR_SERVICO"})
    if (TField* f = d->FindField(c)) f->SetDisplayFormat("#,0.00");
}  // each copy's height on the page

}  // namespace

TeDoc_CartaFrete::TeDoc_CartaFrete(TComponent* AOwner, TeDoc_CTe* cte, TVistaEDoc* vista)
    : TComponent(AOwner), Vista(TVistaEDoc::DaFamilia(vista)), FamiliaCTe(cte) {
  SetName("CartaFrete");
  // Key 6 holds the CT-e for a first print and key 5, below, those already printed.
  // imprimeCartaFrete fills them under the same numbers, so the two places must change together.
  Q_CartaFrete = CriaConsulta(this, "Q_CartaFrete", SqlCartas(6));
  DS_CartaFrete = Cria<TDataSource>(this, "DS_CartaFrete");
  DS_CartaFrete->SetDataSet(Q_CartaFrete);
  Q_CartaFreteImpressa = CriaConsulta(this, "Q_CartaFreteImpressa", SqlCartas(5));
  dsCartaFreteImpressa = Cria<TDataSource>(this, "dsCartaFreteImpressa");
  dsCartaFreteImpressa->SetDataSet(Q_CartaFreteImpressa);
  // The formats sit on the field objects, so they are set again at each open, once the fields
  // exist.
  for (TQuery* q : {Q_CartaFrete, Q_CartaFreteImpressa}) q->AfterOpen = [](TDataSet* d) { FormatosDaCarta(d); };
  qryImpressaocartaFrete = CriaConsulta(this, "qryImpressaocartaFrete",
                                        "SELECT ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA\n"
                                        "  FROM NORVA_FIS.CTE_CARTA_FRETE_EMISSAO\n"
                                        " WHERE ID_CTE_CARTA_FRETE = :sequencial_carta_frete");
  // Only an insert statement is given, because print rows are added here and never edited or
  // deleted.
  updImpressaoCartaFrete = Cria<TUpdateSQL>(this, "updImpressaoCartaFrete");
  updImpressaoCartaFrete->InsertSQL().SetText(
      "INSERT INTO NORVA_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)\n"
      "VALUES (:ID_CTE_CARTA_FRETE_EMISSAO, :ID_CTE_CARTA_FRETE, :USUARIO, :DATA)");
  // With cached updates a Post stays in memory until ApplyUpdates sends it through the insert
  // statement above. The AfterPost handler does that at once, row by row.
  qryImpressaocartaFrete->SetCachedUpdates(true);
  qryImpressaocartaFrete->SetUpdateObject(updImpressaoCartaFrete);
  qryImpressaocartaFrete->AfterInsert = [this](TDataSet* d) { qryImpressaocartaFreteAfterInsert(d); };
  qryImpressaocartaFrete->AfterPost = [this](TDataSet* d) { qryImpressaocartaFreteAfterPost(d); };
  CriaRelatorio();
}

// ---- the report ----------------------------------------------------------------------------------

void TeDoc_CartaFrete::CriaRelatorio() {
  ppBDECartaFrete = Cria<TppDBPipeline>(this, "ppBDECartaFrete");
  ppBDECartaFrete->SetDataSource(DS_CartaFrete);
  ppCartaFrete = Cria<TppReport>(this, "ppCartaFrete");
  TppReport& r = *ppCartaFrete;
  r.PrinterSetup.DocumentName = "Carta Frete";
  r.DataPipeline = ppBDECartaFrete;
  report::Band& d = r.AddBand(report::BandKind::Detail, 3 * kVia);
  report::Memo* memos[3] = {};
  report::Label* marcas[3] = {};
  report::Image* logos[3] = {};
  // Each pass draws one whole copy, with every vertical position counted from y. Items pushed into
  // Cabecalho are the ones that can be hidden as a block; the letter number and everything below
  // it stay out and print in any case.
  for (int via = 0; via < 3; ++via) {
    const double y = via * kVia;
    logos[via] = &Item<report::Image>(d, 0, y, 90, 44);
    Cabecalho.push_back(logos[via]);
    Cabecalho.push_back(&Campo(d, "EMITENTE_NOME", 96, y, 330, 10));
    Cabecalho.push_back(&Rotulo(d, "CNPJ", 96, y + 16, 30));
    Cabecalho.push_back(&Campo(d, "EMITENTE_CNPJ", 128, y + 16, 120));
    Cabecalho.push_back(&Rotulo(d, "Inscr. Estadual", 252, y + 16, 70));
    Cabecalho.push_back(&Campo(d, "EMITENTE_INSCRICAO", 324, y + 16, 100));
    Cabecalho.push_back(&Rotulo(d, "Endereço", 96, y + 30, 45));
    Cabecalho.push_back(&Campo(d, "EMITENTE_ENDERECO", 142, y + 30, 400, 8));
    Cabecalho.push_back(&Rotulo(d, "CEP", 96, y + 44, 24));
    Cabecalho.push_back(&Campo(d, "EMITENTE_CEP", 122, y + 44, 80));
    // the third copy's label is the one the wording rewrites
    report::Label& titulo =
        Rotulo(d, via == 0 ? "ADIANTAMENTO DE FRETE" : via == 1 ? "MOTORISTA" : "RODOVIARIO DE BENS", 560, y, 150, 9, true);
    Cabecalho.push_back(&titulo);
    if (via == 2) ppLabel278 = &titulo;
    Rotulo(d, "Nº", 560, y + 16, 16, 9, true);
    Campo(d, "NUMERO_CARTA_FRETE", 578, y + 16, 130, 10).font.bold = true;
    Rotulo(d, "CT-e", 0, y + 56, 40);
    Campo(d, "NUMERO_DOCUMENTO", 42, y + 56, 70);
    Rotulo(d, "Série", 116, y + 56, 30);
    Campo(d, "SERIE", 148, y + 56, 30);
    Rotulo(d, "Emissão", 184, y + 56, 44);
    Campo(d, "DATA_EMISSAO", 230, y + 56, 90);
    Rotulo(d, "Chave", 326, y + 56, 34);
    Campo(d, "CHAVE_ACESSO", 362, y + 56, 340, 8);
    Rotulo(d, "Contratado", 0, y + 74, 60);
    Campo(d, "SUBCONTRATADO_NOME", 62, y + 74, 330);
    Campo(d, "SUBCONTRATADO_CNPJ", 396, y + 74, 140);
    Rotulo(d, "Tomador", 0, y + 90, 60);
    Campo(d, "TOMADOR_NOME", 62, y + 90, 330);
    Campo(d, "TOMADOR_CNPJ", 396, y + 90, 140);
    Rotulo(d, "Motorista", 0, y + 106, 60);
    Campo(d, "MOTORISTA", 62, y + 106, 260);
    Rotulo(d, "Placas", 326, y + 106, 40);
    Campo(d, "PLACA1", 368, y + 106, 70);
    Campo(d, "PLACA2", 440, y + 106, 70);
    Campo(d, "PLACA3", 512, y + 106, 70);
    Campo(d, "PLACA4", 584, y + 106, 70);
    Rotulo(d, "Notas", 0, y + 122, 60);
    Campo(d, "NOTAS", 62, y + 122, 400);
    Rotulo(d, "Carga", 466, y + 122, 34);
    Campo(d, "QUANTIDADE_CARGA", 502, y + 122, 80);
    Campo(d, "MEDIDA_CARGA", 584, y + 122, 80);
    struct Valor {
      const char* titulo;
      const char* campo;
    };
    int i = 0;
    for (const Valor& v : {Valor{"Valor Acordado", "VALOR_ACORDADO"}, Valor{"Total Frete", "TOTAL_SUBCONTRATACAO"},
                           Valor{"INSS", "VALOR_INSS"}, Valor{"SEST/SENAT", "VALOR_SISTSENAT"},
                           Valor{"Adiantamento", "VALOR_ADIANTAMENTO"}, Valor{"Pedágio", "VALOR_PEDAGIO"},
                           Valor{"IRRF", "VALOR_IRRF"}, Valor{"Seguro", "VALOR_SEGURO"},
                           Valor{"Outros Descontos", "OUTROS_DESCONTOS"}, Valor{"Saldo a Receber", "SALDO_RECEBER"}}) {
      // Ten amounts in two rows of five. "Seguro" has i = 7, so x = 2 * 142 = 284 and yy = y + 142
      // + 30 = y + 172; "Saldo a Receber", i = 9, ends the second row at x = 568. An eleventh
      // amount would open a third row at y + 202, over the memo at y + 210.
      const double x = (i % 5) * 142, yy = y + 142 + (i / 5) * 30;
      Rotulo(d, v.titulo, x, yy, 138);
      Campo(d, v.campo, x, yy + 13, 138, 10).alignment = report::Alignment::Right;
      ++i;
    }
    memos[via] = &Item<report::Memo>(d, 0, y + 210, 420, 52);
    memos[via]->font.size = 9;
    memos[via]->font.bold = true;
    marcas[via] = &Item<report::Label>(d, 430, y + 220, 270, 40);
    marcas[via]->caption = "Sem Valor";
    marcas[via]->font.size = 28;
    marcas[via]->font.color = 0xC0C0C0;
    // The mark starts hidden, and MarcasSemValor sets it before each output.
    marcas[via]->enabled = false;
    Rotulo(d, "Assinatura", 0, y + 300, 200);
    auto& linha = Item<report::Shape>(d, 0, y + 298, 300, 1);
    linha.kind = report::ShapeKind::HorizontalLine;
  }
  ppLogoEmpresa = logos[0];
  ppLogoEmpresa1 = logos[1];
  ppLogoEmpresa2 = logos[2];
  ppMemo1 = memos[0];
  ppMemo2 = memos[1];
  ppMemo3 = memos[2];
  pplblSemValor1 = marcas[0];
  pplblSemValor2 = marcas[1];
  pplblSemValor3 = marcas[2];
  // Drawn once, in the first copy only, and kept out of Cabecalho because its visibility follows a
  // different rule from the rest of the header.
  pplblcontrato = &Rotulo(d, "CARTA FRETE", 560, 30, 150, 10, true);
  // Runs for each letter. The header must be settled first, since the logo step looks at whether
  // the logo is still enabled.
  d.BeforePrint = [this](report::Band&, bool&) {
    ppCartaFreteBeforePrint(ppCartaFrete);
    DetalheAntesDeImprimir();
  };
}

// Sets the wording by whether the letter has a CIOT registration; one made of blanks counts as
// none. The same report objects serve letter after letter, so both branches write every memo and
// caption, or a letter would keep the text of the one before it.
void TeDoc_CartaFrete::ppCartaFreteBeforePrint(TObject*) {
  for (report::Memo* m : {ppMemo1, ppMemo2, ppMemo3}) m->lines.clear();
  TDataSet* carta = ppBDECartaFrete->DataSource()->DataSet();
  const std::string ciot = Trim(carta->FieldByName("REGISTRO_CIOT")->AsString());
  if (!ciot.empty()) {
    for (report::Memo* m : {ppMemo1, ppMemo2, ppMemo3})
      m->lines = {"A T E N Ç Ã O", "NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS", "REGISTRO NO CIOT: " + ciot};
    pplblcontrato->caption = "CONTRATO DE TRANSPORTES";
    ppLabel278->caption = "RODOVIÁRIO DE BENS";
  } else {
    ppMemo3->lines = {"A T E N Ç Ã O", "VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS", "EM ATÉ 10 DIAS DA EMISSÃO"};
    ppMemo1->lines = {"A T E N Ç Ã O", "NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,", "PLACA E DADOS DO MOTORISTA"};
    ppMemo2->lines = {"A T E N Ç Ã O", "NÃO VALE PARA RECEBIMENTO DE FRETE"};
    pplblcontrato->caption = "CARTA FRETE";
    // Without a CIOT the third copy has no title, while the first two keep theirs.
    ppLabel278->caption.clear();
  }
  verificarCabecalhoCartaFrete();
}

// Each letter starts from the report's own header and takes the setting of its own CT-e's carrier.
void TeDoc_CartaFrete::verificarCabecalhoCartaFrete() {
  // The previous letter may have hidden these items, so all are shown again before this carrier's
  // setting is looked up.
  for (report::Item* i : Cabecalho) i->enabled = true;
  pplblcontrato->enabled = true;
  TDataSet* carta = ppBDECartaFrete->DataSource()->DataSet();
  const Variant retirar = BuscaCampo("NORVA_VEN.PARAMETROS", "RETIRAR_CABECALHO_CARTA_FRETE", "SEQUENCIAL_TRANSPORTADORA",
                                     "RETIRAR_CABECALHO_CARTA_FRETE = 1",
                                     carta->FieldByName("EMITENTE_ID_ENTIDADE")->Value());
  // A carrier without the setting brings no value, which is tested before the conversion to
  // integer, and its header stays as it is.
  if (!VarIsNull(retirar) && !VarIsEmpty(retirar) && retirar.AsInteger() == 1) exibirCabecalhoCartaFrete();
}

// Reached only for carriers whose setting is 1. With a CIOT the header stays and only
// pplblcontrato goes; without one the logo, issuer data and titles of all three copies go as well.
void TeDoc_CartaFrete::exibirCabecalhoCartaFrete() {
  TDataSet* carta = ppBDECartaFrete->DataSource()->DataSet();
  const bool ciot = !Trim(carta->FieldByName("REGISTRO_CIOT")->AsString()).empty();
  for (report::Item* i : Cabecalho) i->enabled = ciot;
  pplblcontrato->enabled = false;
}

// The company logo into the three copies, at most once while the screen lives.
void TeDoc_CartaFrete::DetalheAntesDeImprimir() {
  // The tag of the first logo stands for all three. A letter with a hidden header returns without
  // setting it, so a later letter that shows the header can still load the picture.
  if (!ppLogoEmpresa->enabled || ppLogoEmpresa->tag != 0) return;
  // Marked before the fetch, so a missing picture or an error is not tried again for every letter.
  // The letters then print without a logo.
  for (report::Image* logo : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2}) logo->tag = 1;
  try {
    std::unique_ptr<TPicture> logo = RetornaLogotipoEmpresa();
    if (!logo) return;
    for (report::Image* i : {ppLogoEmpresa, ppLogoEmpresa1, ppLogoEmpresa2}) i->SetPng(logo->Data());
  } catch (const std::exception&) {
  }
}

// The marks keep their state from one output to the next, so each path sets them before calling
// Saida.
void TeDoc_CartaFrete::MarcasSemValor(bool visiveis) {
  for (report::Label* l : {pplblSemValor1, pplblSemValor2, pplblSemValor3}) l->enabled = visiveis;
}

void TeDoc_CartaFrete::Saida(TDataSource* dados, bool p_imprimir) {
  // This also decides which query the wording and header methods read, as they go through the
  // pipeline and not to a fixed query.
  ppBDECartaFrete->SetDataSource(dados);
  if (p_imprimir) {
    ppCartaFrete->DeviceType = dtPrinter;
    ppCartaFrete->ShowPrintDialog = false;
    ppCartaFrete->Print();
    return;
  }
  ppCartaFrete->DeviceType = dtScreen;
  F_Preview = TCustomForm::Create<TF_Preview>(Owner());
  try {
    F_Preview->Execute(ppCartaFrete);
  } catch (...) {
    // The form is released on both paths, and the error still reaches the caller.
    F_Preview->Release();
    throw;
  }
  F_Preview->Release();
}

// ---- printing, reprinting and the print rows -----------------------------------------------------

void TeDoc_CartaFrete::imprimeCartaFrete(bool p_imprimir) {
  // Both lists are emptied first, or CT-e from an earlier run would be printed with this
  // selection.
  LimpaClausulaIn(5);
  LimpaClausulaIn(6);
  Vista->habilitarBotoes(false, false);
  // The destructor enables the buttons again on every way out, including the Abort for an empty
  // selection and any database error.
  struct Reabilita {
    TVistaEDoc* vista;
    ~Reabilita() { vista->habilitarBotoes(true, false); }
  } reabilita{Vista};
  TQuery* selecao = FamiliaCTe->selecionarCTe();
  if (selecao->IsEmpty()) {
    MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
    Abort();
  }
  auto impressa = framework::ConsultaAvulsa(
      "SELECT COUNT(*) FROM NORVA_FIS.CTE_CARTA_FRETE CF, NORVA_FIS.CTE_CARTA_FRETE_EMISSAO CE\n"
      " WHERE CF.ID_CTE = :ID_CTE AND CE.ID_CTE_CARTA_FRETE = CF.SEQUENCIAL_CARTA_FRETE");
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    // Both conditions are needed to refuse a CT-e: one that is not "A" still goes on when
    // FORMA_EMISSAO is not 1. A refusal skips that CT-e alone, and the loop continues.
    if (selecao->FieldByName("SITUACAO")->AsString() != "A" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      MessageDlg("O CT-e " + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString() +
                     " Não esta com situação Autorizada! Por favor Verifique.",
                 mtWarning, {mbOK});
      continue;
    }
    impressa->Close();
    impressa->ParamByName("ID_CTE")->SetValue(selecao->FieldByName("ID_CTE")->Value());
    impressa->Open();
    // The choice is made per CT-e, not per letter. If a CT-e has two letters and one has a print
    // row, the count is 1 and both letters go to key 5 as reprints.
    InsereClausulaIn(impressa->Fields(0)->AsInteger() > 0 ? 5 : 6, selecao->FieldByName("ID_CTE")->Value());
  }
  // The queries read the lists at open, so they are reopened only now that the lists are complete.
  // If every CT-e was refused, both come back empty and nothing is printed.
  for (TQuery* q : {Q_CartaFreteImpressa, Q_CartaFrete}) {
    q->Close();
    q->Open();
  }
  if (!Q_CartaFrete->IsEmpty()) {
    // Rows are written before the output and for a preview too, so from here on these letters
    // count as printed.
    for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
      registrarImpressaoCartaFrete(Q_CartaFrete->FieldByName("SEQUENCIAL_CARTA_FRETE")->AsFloat());
    MarcasSemValor(false);
    Saida(DS_CartaFrete, p_imprimir);
  }
  // A mixed selection gives two outputs, first prints and then reprints, because the marks apply
  // to a whole run.
  if (!Q_CartaFreteImpressa->IsEmpty()) controlarReimpressaoCartaFrete(p_imprimir);
}

void TeDoc_CartaFrete::controlarReimpressaoCartaFrete(bool p_imprimir) {
  const Variant permitido = BuscaCampo("NORVA_FIS.Parametros_Usuario_2via", "USUARIO", "USUARIO", "",
                                       Variant(Trim(RetornaUsuarioOracle())));
  // A user not found in the table gets no question: the letters come out marked "Sem Valor" and no
  // print row is added.
  if (VarIsNull(permitido) || VarIsEmpty(permitido)) {
    MarcasSemValor(true);
    Saida(dsCartaFreteImpressa, p_imprimir);
    return;
  }
  std::string lista;
  for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next()) {
    const std::string numero = Q_CartaFreteImpressa->FieldByName("NUMERO_CARTA_FRETE")->AsString();
    // The numbers are shown without padding, so "0012" and "0015" give "12, 15". A blank or
    // non-numeric one shows as 0.
    lista += (lista.empty() ? "" : ", ") + IntToStr(StrToInt64Def(Trim(numero), 0));
  }
  TMessageForm* dialogo = CreateMessageDialog("Carta Frete  Nº [" + lista + "] já impressa." + "\r" + "Deseja reimprimir?",
                                              mtConfirmation, {mbYes, mbNo});
  bool sim = false, rascunho = true;
  try {
    dialogo->SetCaption("Reimpressão de Carta frete");
    dialogo->SetHeight(150);
    auto* modo = new TCheckBox(dialogo);
    modo->SetParent(dialogo);
    modo->SetCaption("Modo Rascunho.");
    modo->SetBounds(8, 100, 300, 17);
    modo->SetChecked(true);
    sim = dialogo->ShowModal() == mrYes;
    // The check box belongs to the dialog and is destroyed with it, so its state is read before
    // the Free below.
    rascunho = modo->Checked();
  } catch (...) {
    dialogo->Free();
    throw;
  }
  dialogo->Free();
  // Any answer but Yes, closing the window included, ends here with no output and no row.
  if (!sim) return;
  // A draft is marked and leaves no row; with the box cleared the letters come out unmarked and
  // each one is recorded as a new print.
  MarcasSemValor(rascunho);
  if (!rascunho)
    for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
      registrarImpressaoCartaFrete(Q_CartaFreteImpressa->FieldByName("SEQUENCIAL_CARTA_FRETE")->AsFloat());
  Saida(dsCartaFreteImpressa, p_imprimir);
}

void TeDoc_CartaFrete::registrarImpressaoCartaFrete(double sequencial_carta_frete) {
  // The query is opened once, with the first letter's key, and then stays open just to take
  // inserts. The rows it read are not used, so later letters need no reopening.
  if (!qryImpressaocartaFrete->Active()) {
    qryImpressaocartaFrete->ParamByName("sequencial_carta_frete")->SetAsFloat(sequencial_carta_frete);
    qryImpressaocartaFrete->Open();
  }
  // Insert fires the handler that fills user and date, the two keys follow, and Post fires the one
  // that sends the row to the database.
  qryImpressaocartaFrete->Insert();
  qryImpressaocartaFrete->FieldByName("ID_CTE_CARTA_FRETE_EMISSAO")
      ->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_CTE_CARTA_FRETE_EMISSAO"));
  qryImpressaocartaFrete->FieldByName("ID_CTE_CARTA_FRETE")->SetAsFloat(sequencial_carta_frete);
  qryImpressaocartaFrete->Post();
}

void TeDoc_CartaFrete::qryImpressaocartaFreteAfterInsert(TDataSet* DataSet) {
  DataSet->FieldByName("USUARIO")->SetAsString(RetornaUsuarioOracle());
  DataSet->FieldByName("DATA")->SetAsDateTime(RetornaDataServidor());
}

// The row applied and forgotten by the cache, so that the next letter's row is the only one applied.
void TeDoc_CartaFrete::qryImpressaocartaFreteAfterPost(TDataSet*) {
  // The order matters: CommitUpdates clears the cache, so calling it first would drop the row
  // before it was sent.
  qryImpressaocartaFrete->ApplyUpdates();
  qryImpressaocartaFrete->CommitUpdates();
}

// ---- entry invoices ----------------------------------------------------------------------------

void TeDoc_CartaFrete::geraNotaEntradaCartaFrete() {
  auto gera = framework::ConsultaAvulsa("BEGIN NORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE(:id_cte); END;");
  auto executa = [&](const Variant& id_cte) {
    gera->ParamByName("id_cte")->SetValue(id_cte);
    gera->ExecSQL();
  };
  // The Active tests cover a dialog closed without printing any letter. First prints call the
  // procedure for every letter row, with no lookup beforehand.
  if (Q_CartaFrete->Active())
    for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
      executa(Q_CartaFrete->FieldByName("ID_CTE")->Value());
  if (Q_CartaFreteImpressa->Active())
    for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next()) {
      // A reprinted letter may have its invoice from an earlier run, so the procedure is called
      // only when none is found for that letter.
      const Variant nota = BuscaCampo("NORVA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_CARTA_FRETE", "",
                                      Q_CartaFreteImpressa->FieldByName("SEQUENCIAL_CARTA_FRETE")->Value());
      if (VarIsNull(nota) || VarIsEmpty(nota)) executa(Q_CartaFreteImpressa->FieldByName("ID_CTE")->Value());
    }
}

void TeDoc_CartaFrete::imprimirDocumentosViagem() {
  LimpaClausulaIn(16);
  // as the screen always did: a selection that fails leaves key 16 as far as it got
  try {
    TQuery* selecao = FamiliaCTe->selecionarCTe();
    for (selecao->First(); !selecao->Eof(); selecao->Next())
      InsereClausulaIn(16, Variant(selecao->FieldByName("ID_CTE")->AsInteger()));
  } catch (const std::exception&) {
  }
  // The dialog prints through these two callbacks. ShowModal returns when it closes, so the
  // invoices below are generated from the queries as the last letter printing left them; an error
  // leaving the dialog skips them.
  edoc::ComDialogo<TF_eDocImpressaoDocumentos>(nullptr, F_eDocImpressaoDocumentos, [this](TF_eDocImpressaoDocumentos* f) {
    f->imprimeCartaFrete = [this](bool imprimir) { imprimeCartaFrete(imprimir); };
    f->previewAbastecimentoViagem = [this](bool imprimir) { FamiliaCTe->previewAbastecimentoViagem(imprimir); };
    f->ShowModal();
  });
  geraNotaEntradaCartaFrete();
}

