/*
 * Edits an NF-e line that is either taken from the system or typed by hand, as INFORMAR_CTE_NFE
 * says. The exits of the id and key boxes both end in buscaInformacoesNFe, which copies the
 * invoice onto the bound line, sets the field to 1 and has the mode handler reapply the box
 * states. Cities go through a shared routine, but the recipient is resolved here, because the user
 * types an entity code while the line also stores the entity id. Everything is read from and
 * written to the line's dataset, so Liga must come before FormShow and the exit handlers. A failed
 * check ends its event with Abort.
 */
#include "U_MDFeDetalheDocNfe.h"

#include <memory>

#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "MDFeDetalheComponentes.h"
#include "rtl/SysUtils.h"
#include "U_MDFe.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using namespace mdfe;

TF_MDFeDetalheDocNfe* F_MDFeDetalheDocNfe = nullptr;

TF_MDFeDetalheDocNfe::TF_MDFeDetalheDocNfe(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheDocNfe");
  SetCaption("Detalhes NFe Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 640, 360);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  TWinControl* p = pnlDados;
  chkInformarNFe = Cria<TDBCheckBox>(this, "chkInformarNFe", p);
  chkInformarNFe->SetCaption("Informar Nota Fiscal");
  chkInformarNFe->SetBounds(8, 8, 200, 17);
  chkInformarNFe->SetDataField("INFORMAR_CTE_NFE");
  chkInformarNFe->SetValueChecked("1");
  chkInformarNFe->SetValueUnchecked("0");
  edtNFe = CaixaRotulada(this, p, "edtNFe", "NFe", "ID_NOTA_FISCAL", 8, 32, 80, &btnNFe);
  Rotulo(this, p, "lblSerie", "Série", 130, 32);
  txtSerie = Texto(this, p, "txtSerie", "SERIE", 130, 50, 40);
  Rotulo(this, p, "lblDataEmissao", "Data Emissão", 180, 32);
  txtDataEmissao = Texto(this, p, "txtDataEmissao", "DATA_EMISSAO", 180, 50, 90);
  Rotulo(this, p, "lblTomador", "Destinatário NF-e", 280, 32);
  txtTomador = Texto(this, p, "txtTomador", "TOMADOR_RAZAO_SOCIAL", 280, 50, 340);
  edtChaveAcesso = CaixaRotulada(this, p, "edtChaveAcesso", "Chave de Acesso", "CHAVE_ACESSO", 8, 76, 320);
  edtChaveAcesso->SetMaxLength(44);
  edtValor = CaixaRotulada(this, p, "edtValor", "Valor Total Mercadoria", "VALOR_TOTAL_CARGA", 340, 76, 130);
  edtPeso = CaixaRotulada(this, p, "edtPeso", "Peso Bruto", "PESO_TOTAL_CARGA", 480, 76, 130);
  edtMunicipioDescarregamento =
      CaixaRotulada(this, p, "edtMunicipioDescarregamento", "Município Descarregamento", "MUNICIPIO_DESCARREGAMENTO_ID",
                    8, 120, 80, &btnMunicipioDescarregamento);
  txtMunicipioDescarregamento =
      Texto(this, p, "txtMunicipioDescarregamento", "MUNICIPIO_DESCARREGAMENTO_NOM", 116, 138, 300);
  edtMunicipioCarregamento = CaixaRotulada(this, p, "edtMunicipioCarregamento", "Município Carregamento",
                                           "MUNICIPIO_CARREGAMENTO_ID", 8, 164, 80, &btnMunicipioCarregamento);
  txtMunicipioCarregamento = Texto(this, p, "txtMunicipioCarregamento", "MUNICIPIO_CARREGAMENTO_NOM", 116, 182, 300);
  // Bound to the entity code, not to DESTINATARIO_ID_ENTIDADE; edtDestinatarioExit derives the id
  // from it.
  edtDestinatario = CaixaRotulada(this, p, "edtDestinatario", "Destinatário", "CODIGO_ENTIDADE", 8, 208, 80,
                                  &btnDestinatario);
  txtDestinatario = Texto(this, p, "txtDestinatario", "RAZAO_SOCIAL", 116, 226, 400);

  chkInformarNFe->OnClick = [this](TObject* s) { chkInformarNFeClick(s); };
  chkInformarNFe->OnExit = [this](TObject* s) { chkInformarNFeClick(s); };
  edtNFe->OnExit = [this](TObject* s) { edtNFeExit(s); };
  btnNFe->OnClick = [this](TObject* s) { btnNFeClick(s); };
  edtChaveAcesso->OnExit = [this](TObject* s) { edtChaveAcessoExit(s); };
  edtMunicipioDescarregamento->OnExit = [this](TObject* s) { edtMunicipioDescarregamentoExit(s); };
  btnMunicipioDescarregamento->OnClick = [this](TObject*) { PesquisaMunicipio(edtMunicipioDescarregamento); };
  edtMunicipioCarregamento->OnExit = [this](TObject* s) { edtMunicipioCarregamentoExit(s); };
  btnMunicipioCarregamento->OnClick = [this](TObject*) { PesquisaMunicipio(edtMunicipioCarregamento); };
  edtDestinatario->OnExit = [this](TObject* s) { edtDestinatarioExit(s); };
  btnDestinatario->OnClick = [this](TObject*) { PesquisaDestinatario(edtDestinatario); };
  // All the search buttons must exist by now, since the pairs copy their pointers and each key
  // handler keeps its copy.
  for (auto [caixa, botao] : {std::pair{edtNFe, btnNFe}, std::pair{edtMunicipioDescarregamento, btnMunicipioDescarregamento},
                              std::pair{edtMunicipioCarregamento, btnMunicipioCarregamento},
                              std::pair{edtDestinatario, btnDestinatario}})
    caixa->OnKeyDown = [b = botao](TObject*, TKey& Key, TShiftState) {
      if (F_MDFe) F_MDFe->ApertaF3(Key, b);
    };
}

void TF_MDFeDetalheDocNfe::Liga(TDataSource* Fonte) { LigaControles(pnlDados, Fonte); }

// Any bound box would lead to the same dataset; the NF-e box is used, so it must have a field by
// the time this is called.
TDataSet* TF_MDFeDetalheDocNfe::Linha() const { return edtNFe->Field()->DataSet(); }

void TF_MDFeDetalheDocNfe::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = chkInformarNFe;
}

void TF_MDFeDetalheDocNfe::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // Called before the mode is applied and the focus is set, so the city already on the line goes
  // through the same routine as a typed one.
  edtMunicipioDescarregamentoExit(edtMunicipioDescarregamento);
  chkInformarNFeClick(chkInformarNFe);
  // SetFocus on a control that cannot take focus raises an error, hence the test.
  if (chkInformarNFe->CanFocus()) chkInformarNFe->SetFocus();
}

void TF_MDFeDetalheDocNfe::chkInformarNFeClick(TObject*) {
  // The box also clicks when its line changes, the dataset opening or closing.
  TField* informar = chkInformarNFe->Field();
  if (!informar) return;
  // Null reads as 0, which means typed by hand.
  const bool sistema = informar->AsInteger() == 1;
  Libera(edtNFe, btnNFe, sistema);
  Libera(edtMunicipioDescarregamento, btnMunicipioDescarregamento, !sistema);
  Libera(edtMunicipioCarregamento, btnMunicipioCarregamento, !sistema);
  // Value and weight follow the key here: in system mode they come from the invoice, so they get
  // the same false as the cities.
  for (TDBEdit* e : {edtChaveAcesso, edtValor, edtPeso}) Libera(e, nullptr, !sistema);
}

void TF_MDFeDetalheDocNfe::edtNFeExit(TObject*) {
  if (Trim(edtNFe->Text()).empty()) return;
  TDataSet* d = Linha();
  // Only an invoice with SITUACAO 'A' and TIPO_DOCUMENTO 1 yields a series; these are the
  // conditions the search button and the key path apply too.
  const Variant serie = BuscaCampo("NORVA_NFE.NOTA_FISCAL N", "N.SERIE", "N.ID_NOTA_FISCAL",
                                   "N.SITUACAO = 'A' AND N.TIPO_DOCUMENTO = 1", d->FieldByName("ID_NOTA_FISCAL")->Value());
  if (VarIsNull(serie)) {
    MessageDlg("NFe inválida ou não cadastrada.", mtWarning, {mbOK}, 0);
    d->FieldByName("SERIE")->Clear();
    if (edtNFe->CanFocus()) edtNFe->SetFocus();
    // Leaves the handler by a silent exception, so the rejected id never gets to the lookup.
    Abort();
  }
  d->FieldByName("SERIE")->SetValue(serie);
  // The empty key keeps the old CHAVE_ACESSO of the line out of the filter; otherwise changing the
  // invoice would look for the new id with the previous key.
  buscaInformacoesNFe(d->FieldByName("ID_NOTA_FISCAL")->AsFloat(), "");
}

void TF_MDFeDetalheDocNfe::btnNFeClick(TObject*) {
  // A read-only id box means typed mode, where picking an invoice from the system must not change
  // the line.
  if (edtNFe->ReadOnly() || !F_MDFe) return;
  F_MDFe->btnPesquisa(
      "SELECT ID_NOTA_FISCAL \"Código\", NUMERO_DOCUMENTO \"Número\", NOME_DEST \"Destinatário\",\n"
      "       SEQUENCIAL_NOTA \"Sequêncial Nota\"\n"
      "  FROM NORVA_NFE.NOTA_FISCAL\n"
      " WHERE SITUACAO = 'A'\n"
      "   AND TIPO_DOCUMENTO = 1\n"
      " ORDER BY ID_NOTA_FISCAL",
      edtNFe, true);
}

void TF_MDFeDetalheDocNfe::edtChaveAcessoExit(TObject*) {
  const std::string chave = Trim(Linha()->FieldByName("CHAVE_ACESSO")->AsString());
  // A blank key is left alone; otherwise the id of 0 makes the key the sole criterion.
  if (!chave.empty()) buscaInformacoesNFe(0, chave);
}

void TF_MDFeDetalheDocNfe::buscaInformacoesNFe(double nfe, const std::string& chave) {
  TDataSet* d = Linha();
  // The city is joined on the recipient's municipality code, and the outer join keeps the invoice
  // when that code has no match. ID_CIDADE and UF are then null, but the code and the name still
  // come from the invoice itself.
  std::string sql =
      "SELECT NF.ID_NOTA_FISCAL, NF.SERIE, NF.DATA_EMISSAO, NF.NOME_DEST, CD.ID_CIDADE, NF.CODIGO_MUNICIPIO_DEST,\n"
      "       NF.MUNICIPIO_DEST, NF.CHAVE_ACESSO, CD.UF, NF.VALOR_TOTAL, NF.PESO_BRUTO, NF.NUMERO_DOCUMENTO,\n"
      "       NF.SITUACAO, NF.TIPO_DOCUMENTO\n"
      "  FROM NORVA_NFE.NOTA_FISCAL NF, NORVA_FIN.CIDADE CD\n"
      " WHERE CD.CODIGO_MUNICIPIO_IBGE(+) = NF.CODIGO_MUNICIPIO_DEST";
  // Each argument only switches its filter on; the values bound below are the line's own fields. A
  // call with 0 and an empty key would leave the query unfiltered.
  if (nfe != 0) sql += "\n   AND NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL";
  if (!chave.empty()) sql += "\n   AND NF.CHAVE_ACESSO = :CHAVE_ACESSO";
  auto q = framework::ConsultaAvulsa(sql);
  if (nfe != 0) q->ParamByName("ID_NOTA_FISCAL")->SetValue(d->FieldByName("ID_NOTA_FISCAL")->Value());
  if (!chave.empty()) q->ParamByName("CHAVE_ACESSO")->SetAsString(d->FieldByName("CHAVE_ACESSO")->AsString());
  q->Open();
  // No match is not an error: the key may belong to an invoice typed by hand, and the line stays
  // as it is.
  if (q->IsEmpty()) return;
  auto n = [&](const char* nome) { return q->FieldByName(nome); };
  // Both must match to skip the copy. With key K on the line and no id yet, the key matches but 0
  // differs from the invoice's id, so the line is filled; leaving the key box again then changes
  // nothing and keeps later edits.
  if (n("CHAVE_ACESSO")->AsString() == d->FieldByName("CHAVE_ACESSO")->AsString() &&
      n("ID_NOTA_FISCAL")->AsFloat() == d->FieldByName("ID_NOTA_FISCAL")->AsFloat())
    return;
  // An NF-e reached by its key goes onto the manifest only when authorised, as by its id.
  if (n("SITUACAO")->AsString() != "A" || n("TIPO_DOCUMENTO")->AsInteger() != 1) {
    MessageDlg("NFe inválida ou não cadastrada.", mtWarning, {mbOK}, 0);
    // Only the key path can normally fail here, as edtNFeExit has applied the same conditions, so
    // the key box gets the focus.
    if (edtChaveAcesso->CanFocus()) edtChaveAcesso->SetFocus();
    Abort();
  }
  // Assigning a field needs edit or insert state, and a line that is only being browsed is in
  // neither.
  if (d->State() != dsEdit && d->State() != dsInsert) d->Edit();
  d->FieldByName("ID_NOTA_FISCAL")->SetValue(n("ID_NOTA_FISCAL")->Value());
  d->FieldByName("SERIE")->SetValue(n("SERIE")->Value());
  d->FieldByName("DATA_EMISSAO")->SetValue(n("DATA_EMISSAO")->Value());
  d->FieldByName("TOMADOR_RAZAO_SOCIAL")->SetValue(n("NOME_DEST")->Value());
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetValue(n("ID_CIDADE")->Value());
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_COD")->SetValue(n("CODIGO_MUNICIPIO_DEST")->Value());
  // Upper-cases accented letters too, so "São Paulo" is stored as "SÃO PAULO".
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_NOM")->SetAsString(AnsiUpperCase(n("MUNICIPIO_DEST")->AsString()));
  // The query brings only the destination city, so a loading city left from an earlier entry is
  // removed rather than kept beside the new invoice.
  for (const char* c : {"MUNICIPIO_CARREGAMENTO_ID", "MUNICIPIO_CARREGAMENTO_COD", "MUNICIPIO_CARREGAMENTO_NOM"})
    d->FieldByName(c)->Clear();
  d->FieldByName("UF")->SetValue(n("UF")->Value());
  d->FieldByName("CHAVE_ACESSO")->SetValue(n("CHAVE_ACESSO")->Value());
  d->FieldByName("NUMERO_DOCUMENTO")->SetValue(n("NUMERO_DOCUMENTO")->Value());
  d->FieldByName("INFORMAR_CTE_NFE")->SetAsInteger(1);
  d->FieldByName("PESO_TOTAL_CARGA")->SetValue(n("PESO_BRUTO")->Value());
  d->FieldByName("VALOR_TOTAL_CARGA")->SetValue(n("VALOR_TOTAL")->Value());
  // Reads the 1 just stored, so it has to come after that write; the typed boxes then take their
  // system-mode state.
  chkInformarNFeClick(chkInformarNFe);
}

void TF_MDFeDetalheDocNfe::edtMunicipioDescarregamentoExit(TObject*) {
  SaidaMunicipio(Linha(), "MUNICIPIO_DESCARREGAMENTO", true);
}

void TF_MDFeDetalheDocNfe::edtMunicipioCarregamentoExit(TObject*) {
  SaidaMunicipio(Linha(), "MUNICIPIO_CARREGAMENTO", false);
}

void TF_MDFeDetalheDocNfe::edtDestinatarioExit(TObject*) {
  TDataSet* d = Linha();
  // Id and name are cleared before anything is checked, so an emptied or unknown code cannot leave
  // the previous recipient on the line.
  d->FieldByName("DESTINATARIO_ID_ENTIDADE")->Clear();
  d->FieldByName("RAZAO_SOCIAL")->Clear();
  TField* codigo = d->FieldByName("CODIGO_ENTIDADE");
  // An empty code is accepted and simply means no recipient.
  if (codigo->IsNull() || Trim(codigo->AsString()).empty()) return;
  d->FieldByName("RAZAO_SOCIAL")->SetValue(BuscaCampo("NORVA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", codigo->Value()));
  const Variant id = BuscaCampo("NORVA_VEN.ENTIDADE", "ID_ENTIDADE", "CODIGO_ENTIDADE", "", codigo->Value());
  // Null and 0 both count as not found, so 0 is never stored as an entity id.
  if (VarIsNull(id) || id.AsDouble() == 0) {
    MessageDlg("Destinatário inválido ou não cadastrado.", mtWarning, {mbOK}, 0);
    d->FieldByName("DESTINATARIO_ID_ENTIDADE")->Clear();
    if (edtDestinatario->CanFocus()) edtDestinatario->SetFocus();
    Abort();
  }
  d->FieldByName("DESTINATARIO_ID_ENTIDADE")->SetValue(id);
  // Checks the entity by its id, not by the typed code, so it can run only after the lookup has
  // succeeded. A result of 0 is treated as inactive.
  if (RetornaEntidadeAtiva(id.AsDouble()) == 0) {
    MessageDlg("Atenção! Esse Destinatário encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    Abort();
  }
}
