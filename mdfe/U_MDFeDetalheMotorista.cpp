/*
 * Takes a driver code and copies the matching CPF and name into the bound row. A typed code is
 * checked by dbeMotoristaExit when focus leaves the box. F3 or the button opens a search, writes
 * its result to the code field and runs that same exit check, so both routes end in one lookup.
 * Liga has to come first, because the handlers reach the dataset through the field of
 * dbeMotorista.
 */
#include "U_MDFeDetalheMotorista.h"

#include <memory>

#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;

TF_MDFeDetalheMotorista* F_MDFeDetalheMotorista = nullptr;

TF_MDFeDetalheMotorista::TF_MDFeDetalheMotorista(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheMotorista");
  SetCaption("Detalhe MDFe Motorista");
  SetBounds(0, 0, 520, 200);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  auto rotulo = [this](const std::string& nome, const std::string& titulo, int topo) {
    auto* l = Cria<TLabel>(this, nome, pnlDados);
    l->SetCaption(titulo);
    l->SetBounds(8, topo + 3, 70, 13);
  };
  rotulo("lblMotorista", "Motorista", 12);
  dbeMotorista = Cria<TDBEdit>(this, "dbeMotorista", pnlDados);
  dbeMotorista->SetBounds(80, 12, 80, 21);
  dbeMotorista->SetDataField("CODIGO_FUNCIONARIO");
  btnPesquisaMotorista = Cria<TSpeedButton>(this, "btnPesquisaMotorista", pnlDados);
  btnPesquisaMotorista->SetBounds(162, 11, 23, 22);
  btnPesquisaMotorista->SetCaption("...");
  rotulo("lblCPF", "CPF", 40);
  dbeCPF = Cria<TDBEdit>(this, "dbeCPF", pnlDados);
  dbeCPF->SetBounds(80, 40, 130, 21);
  dbeCPF->SetDataField("CPF");
  rotulo("lblNome", "Nome", 68);
  dbeNome = Cria<TDBEdit>(this, "dbeNome", pnlDados);
  dbeNome->SetBounds(80, 68, 420, 21);
  dbeNome->SetDataField("NOME");
  dbeNome->SetCharCase(ecUpperCase);
  // The lambdas call virtual methods, so an override in a descendant takes effect without rewiring
  // the events.
  btnPesquisaMotorista->OnClick = [this](TObject* s) { btnPesquisaMotoristaClick(s); };
  dbeMotorista->OnExit = [this](TObject* s) { dbeMotoristaExit(s); };
  dbeMotorista->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { dbeMotoristaKeyDown(s, k, sh); };
}

void TF_MDFeDetalheMotorista::Liga(TDataSource* Fonte) {
  for (TDBEdit* e : {dbeMotorista, dbeCPF, dbeNome}) e->SetDataSource(Fonte);
}

void TF_MDFeDetalheMotorista::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = dbeMotorista;
}

void TF_MDFeDetalheMotorista::btnPesquisaMotoristaClick(TObject*) {
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT FU.CODIGO_FUNCIONARIO \"Código\", ETD.CPF_CNPJ \"CPF\", ETD.NOME \"Nome\"\n"
      "  FROM NORVA_RH.V_FUNCIONARIO_ATIVO FU, NORVA_VEN.ENTIDADE ETD\n"
      " WHERE FU.ID_ENTIDADE = ETD.ID_ENTIDADE\n"
      "   AND FU.CODIGO_FUNCAO = (SELECT CODIGO_FUNCAO_MOTORISTA FROM NORVA.CONFIG_NORVA)\n"
      " ORDER BY FU.CODIGO_FUNCIONARIO",
      1, 2, 3, pgWordSearch, "");
  // A search closed without a choice leaves the row untouched and does not put it in edit.
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  TField* codigo = dbeMotorista->Field();
  TDataSet* d = codigo->DataSet();
  // A field can be written only in edit or insert state. A row being inserted is left as it is, so
  // it remains an insert.
  if (d->State() != dsEdit && d->State() != dsInsert) d->Edit();
  codigo->SetValue(v);
  // Writing the field moves no focus, so the exit check is called by hand to fill CPF and NOME.
  dbeMotoristaExit(dbeMotorista);
}

void TF_MDFeDetalheMotorista::dbeMotoristaExit(TObject*) {
  TField* codigo = dbeMotorista->Field();
  // An unbound box, a null code and a code of zero or less skip the lookup, so the user can leave
  // the box empty.
  if (!codigo || codigo->IsNull() || codigo->AsFloat() <= 0) return;
  TDataSet* d = codigo->DataSet();
  auto q = framework::ConsultaAvulsa(
      "SELECT ETD.CPF_CNPJ, ETD.NOME, ETD.ID_ENTIDADE\n"
      "  FROM NORVA_RH.FUNCIONARIO FU, NORVA_VEN.ENTIDADE ETD\n"
      " WHERE FU.ID_ENTIDADE = ETD.ID_ENTIDADE\n"
      "   AND FU.CODIGO_FUNCAO = (SELECT CODIGO_FUNCAO_MOTORISTA FROM NORVA.CONFIG_NORVA)\n"
      "   AND FU.CODIGO_FUNCIONARIO = :CODIGO");
  q->ParamByName("CODIGO")->SetAsFloat(codigo->AsFloat());
  q->Open();
  // Both outcomes below write CPF and NOME, so the row enters edit before the result is tested.
  if (d->State() != dsEdit && d->State() != dsInsert) d->Edit();
  if (q->IsEmpty()) {
    MessageDlg("ATENÇÃO: Código do Motorista inválido!", mtInformation, {mbOK}, 0);
    d->FieldByName("CPF")->Clear();
    d->FieldByName("NOME")->Clear();
    if (dbeMotorista->CanFocus()) dbeMotorista->SetFocus();
    // Abort raises a silent exception: nothing below runs, and a search that called this handler
    // ends here too.
    Abort();
  }
  // The CPF is kept in digits, as its edit mask writes it.
  d->FieldByName("CPF")->SetAsString(SomenteNumeros(q->FieldByName("CPF_CNPJ")->AsString()));
  d->FieldByName("NOME")->SetValue(q->FieldByName("NOME")->Value());
  // ID_ENTIDADE is in the query only for this test; a result of 0 refuses the driver.
  if (RetornaEntidadeAtiva(q->FieldByName("ID_ENTIDADE")->AsFloat()) == 0) {
    MessageDlg("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    Abort();
  }
}

void TF_MDFeDetalheMotorista::dbeMotoristaKeyDown(TObject*, TKey& Key, TShiftState) {
  // Click runs the button's own OnClick, so the key and the mouse share one path.
  if (Key == VK_F3) btnPesquisaMotorista->Click();
}
