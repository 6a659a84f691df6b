/*
 * Edits a CT-e line in one of two modes chosen by INFORMAR_CTE_NFE: 1 takes the CT-e from the
 * system by id, any other value lets city and key be typed. Leaving the id box or the key box
 * leads to buscaInformacoesCTe, which queries the CT-e, copies it onto the bound line and switches
 * the line to system mode. The mode handler then hands the new state to the boxes. All state lives
 * in the line's dataset, so Liga must bind the controls before FormShow or any exit handler runs.
 * Failed checks show a message, move the focus and abort the event.
 */
#include "U_MDFeDetalheDocCte.h"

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

TF_MDFeDetalheDocCte* F_MDFeDetalheDocCte = nullptr;

TF_MDFeDetalheDocCte::TF_MDFeDetalheDocCte(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheDocCte");
  SetCaption("Detalhes CTe Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 640, 300);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  TWinControl* p = pnlDados;
  chkInformarCTe = Cria<TDBCheckBox>(this, "chkInformarCTe", p);
  chkInformarCTe->SetCaption("Informar Conhecimento de Transporte");
  chkInformarCTe->SetBounds(8, 8, 260, 17);
  chkInformarCTe->SetDataField("INFORMAR_CTE_NFE");
  chkInformarCTe->SetValueChecked("1");
  chkInformarCTe->SetValueUnchecked("0");
  edtCTe = CaixaRotulada(this, p, "edtCTe", "CTe", "ID_CTE", 8, 32, 80, &btnCTe);
  Rotulo(this, p, "lblSerie", "Série", 130, 32);
  txtSerie = Texto(this, p, "txtSerie", "SERIE", 130, 50, 40);
  Rotulo(this, p, "lblDataEmissao", "Data Emissão", 180, 32);
  txtDataEmissao = Texto(this, p, "txtDataEmissao", "DATA_EMISSAO", 180, 50, 140);  // date and time whole
  Rotulo(this, p, "lblTomador", "Tomador", 330, 32);
  txtTomador = Texto(this, p, "txtTomador", "TOMADOR_RAZAO_SOCIAL", 330, 50, 290);
  edtChaveAcesso = CaixaRotulada(this, p, "edtChaveAcesso", "Chave de Acesso", "CHAVE_ACESSO", 8, 76, 320);
  edtChaveAcesso->SetMaxLength(44);
  edtMunicipio = CaixaRotulada(this, p, "edtMunicipio", "Município", "MUNICIPIO_DESCARREGAMENTO_ID", 8, 120, 80,
                               &btnMunicipio);
  txtMunicipio = Texto(this, p, "txtMunicipio", "MUNICIPIO_DESCARREGAMENTO_NOM", 116, 138, 300);
  edtDestinatario = CaixaRotulada(this, p, "edtDestinatario", "Destinatário", "DESTINATARIO_ID_ENTIDADE", 8, 164, 80,
                                  &btnDestinatario);
  txtDestinatario = Texto(this, p, "txtDestinatario", "RAZAO_SOCIAL", 116, 182, 400);

  // Click and exit share one handler; it only derives the box states from the field, so running it
  // twice does no harm.
  chkInformarCTe->OnClick = [this](TObject* s) { chkInformarCTeClick(s); };
  chkInformarCTe->OnExit = [this](TObject* s) { chkInformarCTeClick(s); };
  edtCTe->OnExit = [this](TObject* s) { edtCTeExit(s); };
  btnCTe->OnClick = [this](TObject* s) { btnCTeClick(s); };
  edtChaveAcesso->OnExit = [this](TObject* s) { edtChaveAcessoExit(s); };
  edtMunicipio->OnExit = [this](TObject* s) { edtMunicipioExit(s); };
  btnMunicipio->OnClick = [this](TObject*) { PesquisaMunicipio(edtMunicipio); };
  edtDestinatario->OnExit = [this](TObject* s) { edtDestinatarioExit(s); };
  btnDestinatario->OnClick = [this](TObject*) { PesquisaDestinatario(edtDestinatario); };
  // The handler captures the button by value, since the loop's pairs do not outlive the
  // constructor.
  for (auto [caixa, botao] : {std::pair{edtCTe, btnCTe}, std::pair{edtMunicipio, btnMunicipio},
                              std::pair{edtDestinatario, btnDestinatario}})
    caixa->OnKeyDown = [b = botao](TObject*, TKey& Key, TShiftState) {
      if (F_MDFe) F_MDFe->ApertaF3(Key, b);
    };
}

void TF_MDFeDetalheDocCte::Liga(TDataSource* Fonte) { LigaControles(pnlDados, Fonte); }

// Reaches the line through the field bound to the CT-e box, so it works only once Liga has bound
// that box to a dataset.
TDataSet* TF_MDFeDetalheDocCte::Linha() const { return edtCTe->Field()->DataSet(); }

void TF_MDFeDetalheDocCte::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = chkInformarCTe;
}

void TF_MDFeDetalheDocCte::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  edtMunicipioExit(edtMunicipio);
  // Applies the mode of the line being shown; without it the boxes would keep the state of the
  // line edited before.
  chkInformarCTeClick(chkInformarCTe);
  if (chkInformarCTe->CanFocus()) chkInformarCTe->SetFocus();
}

void TF_MDFeDetalheDocCte::chkInformarCTeClick(TObject*) {
  // The box also clicks when its line changes, the dataset opening or closing.
  TField* informar = chkInformarCTe->Field();
  if (!informar) return;
  // A null field reads as 0 and so counts as typed by hand. With 1, the CT-e box gets true while
  // city and key get false; with 0 it is the reverse.
  const bool sistema = informar->AsInteger() == 1;
  Libera(edtCTe, btnCTe, sistema);
  Libera(edtMunicipio, btnMunicipio, !sistema);
  Libera(edtChaveAcesso, nullptr, !sistema);
}

void TF_MDFeDetalheDocCte::edtCTeExit(TObject*) {
  if (Trim(edtCTe->Text()).empty()) return;
  TDataSet* d = Linha();
  // Looks up the series only among CT-es with SITUACAO 'A'; a null result is taken as no such
  // CT-e.
  const Variant serie = BuscaCampo("NORVA_FIS.CTE C", "C.SERIE", "C.ID_CTE", "C.SITUACAO = 'A'", d->FieldByName("ID_CTE")->Value());
  if (VarIsNull(serie)) {
    MessageDlg("CTe inválido ou não cadastrado.", mtWarning, {mbOK}, 0);
    d->FieldByName("SERIE")->Clear();
    if (edtCTe->CanFocus()) edtCTe->SetFocus();
    // Abort raises a silent exception, so neither the series nor the lookup below is reached with
    // a rejected id.
    Abort();
  }
  // Written here as well because buscaInformacoesCTe returns early when the line already holds
  // this CT-e.
  d->FieldByName("SERIE")->SetValue(serie);
  buscaInformacoesCTe(d->FieldByName("ID_CTE")->AsFloat(), "");
}

void TF_MDFeDetalheDocCte::btnCTeClick(TObject*) {
  // The button does nothing while the id box is read-only, and the search itself belongs to
  // F_MDFe, which must exist.
  if (edtCTe->ReadOnly() || !F_MDFe) return;
  F_MDFe->btnPesquisa(
      "SELECT ID_CTE \"Código\", NUMERO_DOCUMENTO \"Número\", EMITENTE_RAZAO_SOCIAL \"Emintente\"\n"
      "  FROM NORVA_FIS.CTE\n"
      " WHERE SITUACAO = 'A'\n"
      " ORDER BY ID_CTE",
      edtCTe, true);
}

void TF_MDFeDetalheDocCte::edtChaveAcessoExit(TObject*) {
  const std::string chave = Trim(Linha()->FieldByName("CHAVE_ACESSO")->AsString());
  // Passing 0 as the id leaves the key as the only filter.
  if (!chave.empty()) buscaInformacoesCTe(0, chave);
}

void TF_MDFeDetalheDocCte::buscaInformacoesCTe(double cte, const std::string& chave) {
  TDataSet* d = Linha();
  // The outer join keeps a CT-e whose city is not found, with null city columns. PESO adds up the
  // cargo rows, so 1200 and 300 give 1500, and no rows give 0.
  std::string sql =
      "SELECT CT.ID_CTE, CT.SERIE, CT.DATA_EMISSAO, CT.TOMADOR_RAZAO_SOCIAL, CT.ID_CIDADE_FIM_PRESTACAO,\n"
      "       CD.CODIGO_MUNICIPIO_IBGE, CD.DESCRICAO DESC_MUNICIPIO, CT.CHAVE_ACESSO, CD.UF, CT.NUMERO_DOCUMENTO,\n"
      "       NVL(CT.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR,\n"
      "       NVL((SELECT SUM(CC.QUANTIDADE) FROM NORVA_FIS.CTE_CARGA CC WHERE CC.ID_CTE = CT.ID_CTE), 0) PESO,\n"
      "       CT.SITUACAO\n"
      "  FROM NORVA_FIS.CTE CT, NORVA_FIN.CIDADE CD\n"
      " WHERE CD.ID_CIDADE(+) = CT.ID_CIDADE_FIM_PRESTACAO";
  // The arguments decide which filters are added, while the bound values come from the line. At
  // least one must be given, or the query would run over every CT-e.
  if (cte != 0) sql += "\n   AND CT.ID_CTE = :ID_CTE";
  if (!chave.empty()) sql += "\n   AND CT.CHAVE_ACESSO = :CHAVE_ACESSO";
  auto q = framework::ConsultaAvulsa(sql);
  if (cte != 0) q->ParamByName("ID_CTE")->SetValue(d->FieldByName("ID_CTE")->Value());
  if (!chave.empty()) q->ParamByName("CHAVE_ACESSO")->SetAsString(d->FieldByName("CHAVE_ACESSO")->AsString());
  q->Open();
  // An unknown key leaves the line as typed, without a message, which lets a CT-e from outside the
  // system be entered by hand.
  if (q->IsEmpty()) return;
  auto c = [&](const char* nome) { return q->FieldByName(nome); };
  // Same key and same id mean the line is already filled, so it is not overwritten. A newly typed
  // id matches the query's id but not the old key, and goes on.
  if (c("CHAVE_ACESSO")->AsString() == d->FieldByName("CHAVE_ACESSO")->AsString() &&
      c("ID_CTE")->AsFloat() == d->FieldByName("ID_CTE")->AsFloat())
    return;
  // A CT-e reached by its key goes onto the manifest only when authorised, as by its id.
  if (c("SITUACAO")->AsString() != "A") {
    MessageDlg("CTe inválido ou não cadastrado.", mtWarning, {mbOK}, 0);
    // The focus goes to the key box because edtCTeExit has already checked the status on the id
    // path.
    if (edtChaveAcesso->CanFocus()) edtChaveAcesso->SetFocus();
    Abort();
  }
  // Fields can be assigned only in edit or insert state; a line still being inserted stays in
  // insert.
  if (d->State() != dsEdit && d->State() != dsInsert) d->Edit();
  d->FieldByName("ID_CTE")->SetValue(c("ID_CTE")->Value());
  d->FieldByName("SERIE")->SetValue(c("SERIE")->Value());
  d->FieldByName("DATA_EMISSAO")->SetValue(c("DATA_EMISSAO")->Value());
  d->FieldByName("TOMADOR_RAZAO_SOCIAL")->SetValue(c("TOMADOR_RAZAO_SOCIAL")->Value());
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetValue(c("ID_CIDADE_FIM_PRESTACAO")->Value());
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_COD")->SetValue(c("CODIGO_MUNICIPIO_IBGE")->Value());
  d->FieldByName("MUNICIPIO_DESCARREGAMENTO_NOM")->SetAsString(AnsiUpperCase(c("DESC_MUNICIPIO")->AsString()));
  d->FieldByName("UF")->SetValue(c("UF")->Value());
  d->FieldByName("CHAVE_ACESSO")->SetValue(c("CHAVE_ACESSO")->Value());
  d->FieldByName("NUMERO_DOCUMENTO")->SetValue(c("NUMERO_DOCUMENTO")->Value());
  d->FieldByName("INFORMAR_CTE_NFE")->SetAsInteger(1);
  d->FieldByName("PESO_TOTAL_CARGA")->SetValue(c("PESO")->Value());
  d->FieldByName("VALOR_TOTAL_CARGA")->SetValue(c("VALOR")->Value());
  // Must follow the write of INFORMAR_CTE_NFE, which the handler reads: a line found by key was in
  // typed mode until now.
  chkInformarCTeClick(chkInformarCTe);
}

void TF_MDFeDetalheDocCte::edtMunicipioExit(TObject*) { SaidaMunicipio(Linha(), "MUNICIPIO_DESCARREGAMENTO", true); }

void TF_MDFeDetalheDocCte::edtDestinatarioExit(TObject*) { SaidaDestinatario(Linha()); }
