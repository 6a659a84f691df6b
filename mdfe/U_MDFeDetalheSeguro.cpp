/*
 * Edits one insurance row and its endorsements, which sit in a separate cached query, Q_Averbacao.
 * Liga must bind the boxes before FormShow, which reads the insurance row to load both queries.
 * Posting or deleting an endorsement runs the same chain: the Before event checks and keeps the
 * old number in numeroAnterior, then the After event applies the change and rewrites
 * INFORMACAO_COMPLEMENTAR on the main table of F_MDFe. A newly inserted insurance row is saved
 * before its first endorsement is added.
 */
#include "U_MDFeDetalheSeguro.h"

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "MDFeDetalheComponentes.h"
#include "rtl/SysUtils.h"
#include "U_MDFe.h"
#include "U_MDFeDetalhe.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using namespace mdfe;

TF_MDFeDetalheSeguro* F_MDFeDetalheSeguro = nullptr;

namespace {

// A number equal to this counts as none: it is neither added to the text nor searched for.
const char* const kSemAverbacao = "00000000000000000000";
// Used both to write and to find an entry, so changing it would leave entries in stored texts that
// can no longer be removed.
const char* const kRotulo = " NUMERO DE AVERBACAO: ";

}  // namespace

TF_MDFeDetalheSeguro::TF_MDFeDetalheSeguro(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheSeguro");
  SetCaption("Detalhe Seguro");
  SetBounds(0, 0, 620, 400);
  // A row holding 4 lists codes 1, 2 and 4; a row holding 1 or null lists just 1 and 2, since a
  // comparison with null is not true in SQL.
  Q_Responsavel = mdfe::CriaConsulta(this, "Q_Responsavel",
                                 "SELECT 1 CODIGO, 'Emitente do MDF-e' DESCRICAO FROM DUAL UNION ALL\n"
                                 "SELECT 2, 'Tomador de Serviço' FROM DUAL UNION ALL\n"
                                 "SELECT 4, 'Emitente do MDF-e' FROM DUAL WHERE :RESPONSAVEL = 4 UNION ALL\n"
                                 "SELECT 5, 'Tomador de Serviço' FROM DUAL WHERE :RESPONSAVEL = 5\n"
                                 " ORDER BY 1");
  DS_Responsavel = Fonte(this, "DS_Responsavel", Q_Responsavel);
  // The update writes the number alone and finds its row by the old key, so the link to the
  // insurance is fixed at insertion.
  Q_Averbacao = Filho(this, "Q_Averbacao",
                      "SELECT * FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO = :id_mdfe_seguro ORDER BY 1",
                      true, Upd_Averbacao,
                      "INSERT INTO NORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)\n"
                      "VALUES (:ID_MDFE_SEGURO_AVERBACAO, :ID_MDFE_SEGURO, :NUMERO_AVERBACAO)",
                      "UPDATE NORVA_FIS.MDFE_SEGURO_AVERBACAO SET NUMERO_AVERBACAO = :NUMERO_AVERBACAO\n"
                      " WHERE ID_MDFE_SEGURO_AVERBACAO = :OLD_ID_MDFE_SEGURO_AVERBACAO",
                      "DELETE FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO_AVERBACAO = :OLD_ID_MDFE_SEGURO_AVERBACAO");
  Upd_Averbacao->SetName("Upd_Averbacao");
  DS_Averbacao = Fonte(this, "DS_Averbacao", Q_Averbacao);

  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  TWinControl* p = pnlDados;
  Rotulo(this, p, "lblResponsavelSeguro", "Responsável Seguro", 8, 8);
  lcbResponsavelSeguro = Lista(this, p, "lcbResponsavelSeguro", "RESPONSAVEL_SEGURO", DS_Responsavel, "CODIGO",
                               "DESCRICAO", 8, 23, 200);
  edtSeguradora = CaixaRotulada(this, p, "edtSeguradora", "Nome Seguradora", "NOME_SEGURADORA", 220, 8, 370);
  edtNumeroApolice = CaixaRotulada(this, p, "edtNumeroApolice", "Número Apólice", "NUMERO_APOLICE", 8, 52, 150);
  DBEditcnpjresp = CaixaRotulada(this, p, "DBEditcnpjresp", "CNPJ Responsável", "CNPJ_RESPONSAVEL", 170, 52, 150);
  DBEdit1 = CaixaRotulada(this, p, "DBEdit1", "CNPJ Seguradora", "CNPJ_SEGURADORA", 332, 52, 150);
  for (TDBEdit* e : {edtSeguradora, edtNumeroApolice, DBEditcnpjresp, DBEdit1}) e->SetCharCase(ecUpperCase);
  gbAverbacao = Cria<TGroupBox>(this, "gbAverbacao", p);
  gbAverbacao->SetCaption("Averbação");
  gbAverbacao->SetBounds(8, 100, 590, 220);
  cxGridAverbacao = Grade(this, gbAverbacao, "cxGridAverbacao", tvAverbacao, DS_Averbacao,
                          {{"NUMERO_AVERBACAO", "Número Averbação", 300}}, true);
  cxGridAverbacao->SetBounds(8, 18, 530, 190);
  SpeedButton4 = Pesquisa(this, gbAverbacao, "SpeedButton4", 546, 18);
  SpeedButton4->SetCaption("+");
  SpeedButton4->SetHint("Inclui Percurso");
  SpeedButton3 = Pesquisa(this, gbAverbacao, "SpeedButton3", 546, 46);
  SpeedButton3->SetCaption("-");
  SpeedButton3->SetHint("Exclui Percurso");

  SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
  SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
  // Hooked to the query rather than the buttons, so the checks and the text update run however a
  // row is posted or deleted.
  Q_Averbacao->AfterInsert = [this](TDataSet* d) { Q_AverbacaoAfterInsert(d); };
  Q_Averbacao->BeforePost = [this](TDataSet* d) { Q_AverbacaoBeforePost(d); };
  Q_Averbacao->AfterPost = [this](TDataSet* d) { Q_AverbacaoAfterPost(d); };
  Q_Averbacao->BeforeDelete = [this](TDataSet* d) { Q_AverbacaoBeforeDelete(d); };
  Q_Averbacao->AfterDelete = [this](TDataSet* d) { Q_AverbacaoAfterDelete(d); };
}

void TF_MDFeDetalheSeguro::Liga(TDataSource* Fonte) {
  for (TDBEdit* e : {edtSeguradora, edtNumeroApolice, DBEditcnpjresp, DBEdit1}) e->SetDataSource(Fonte);
  lcbResponsavelSeguro->SetDataSource(Fonte);
}

// Asks the bound field each time instead of keeping a pointer, so it follows a new Liga call;
// before the first one there is no field to ask.
TDataSet* TF_MDFeDetalheSeguro::Seguro() const { return edtSeguradora->Field()->DataSet(); }

void TF_MDFeDetalheSeguro::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // each text once: codes 4 and 5 stand in the list only for a row that holds one of them
  Q_Responsavel->Close();
  Q_Responsavel->ParamByName("RESPONSAVEL")->SetValue(Seguro()->FieldByName("RESPONSAVEL_SEGURO")->Value());
  Reabre(Q_Responsavel);
  // Opening an already open query would not run it again, so it is closed before the new id is
  // set.
  Q_Averbacao->Close();
  Q_Averbacao->ParamByName("id_mdfe_seguro")->SetValue(Seguro()->FieldByName("ID_MDFE_SEGURO")->Value());
  Q_Averbacao->Open();
}

// Endorsements are written at once and carry the insurance id, so a row still in insert is saved
// first. It then goes back to edit for further typing, and a second call finds dsEdit and returns.
void TF_MDFeDetalheSeguro::GravaSeguroInserido() {
  if (Seguro()->State() != dsInsert) return;
  Grava();
  Seguro()->Edit();
  Q_Averbacao->Close();
  Q_Averbacao->ParamByName("id_mdfe_seguro")->SetValue(Seguro()->FieldByName("ID_MDFE_SEGURO")->Value());
  Q_Averbacao->Open();
}

void TF_MDFeDetalheSeguro::SpeedButton4Click(TObject*) {
  GravaSeguroInserido();
  Q_Averbacao->Append();
}

void TF_MDFeDetalheSeguro::SpeedButton3Click(TObject*) {
  GravaSeguroInserido();
  if (!Q_Averbacao->IsEmpty()) Q_Averbacao->Delete();
}

void TF_MDFeDetalheSeguro::Q_AverbacaoAfterInsert(TDataSet*) {
  // Both keys are set as soon as the row opens, because the grid offers only the number to type.
  Q_Averbacao->FieldByName("ID_MDFE_SEGURO_AVERBACAO")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe_seguro_averbacao"));
  Q_Averbacao->FieldByName("ID_MDFE_SEGURO")->SetValue(Seguro()->FieldByName("ID_MDFE_SEGURO")->Value());
}

void TF_MDFeDetalheSeguro::Q_AverbacaoBeforePost(TDataSet*) {
  if (F_MDFeDetalhe)
    F_MDFeDetalhe->VerificaDireito(Q_Averbacao->State() == dsInsert ? F_MDFeDetalhe->NO_Insert : F_MDFeDetalhe->NO_Update,
                                   Q_Averbacao);
  TField* numero = Q_Averbacao->FieldByName("NUMERO_AVERBACAO");
  // A number made only of spaces counts as missing, and Abort keeps the row from being posted.
  if (numero->IsNull() || Trim(numero->AsString()).empty()) {
    MessageDlg("Atenção! É obrigatório informar a averbação!", mtWarning, {mbOK}, 0);
    Abort();
  }
  // Read before the post, while the old value is still at hand. Changing 111 to 222 keeps 111
  // here; an insert keeps an empty string, so nothing is taken out of the text.
  numeroAnterior = Q_Averbacao->State() == dsInsert ? std::string() : VarToStr(numero->OldValue());
}

void TF_MDFeDetalheSeguro::Q_AverbacaoAfterPost(TDataSet*) {
  // Applied first, so an exception from the database leaves the manifest text unchanged.
  AplicaAverbacao();
  AtualizaInformacao(numeroAnterior, Q_Averbacao->FieldByName("NUMERO_AVERBACAO")->AsString());
}

void TF_MDFeDetalheSeguro::Q_AverbacaoBeforeDelete(TDataSet*) {
  if (F_MDFeDetalhe) F_MDFeDetalhe->VerificaDireito(F_MDFeDetalhe->NO_Delete, nullptr);
  numeroAnterior = VarToStr(Q_Averbacao->FieldByName("NUMERO_AVERBACAO")->OldValue());
}

void TF_MDFeDetalheSeguro::Q_AverbacaoAfterDelete(TDataSet*) {
  AplicaAverbacao();
  // The empty new number means removal only.
  AtualizaInformacao(numeroAnterior, "");
}

void TF_MDFeDetalheSeguro::AplicaAverbacao() {
  Q_Averbacao->ApplyUpdates();
  // Clears the cache after each write. Without it, OldValue would still give the number from
  // before the previous change, and the wrong entry would be sought in the text.
  Q_Averbacao->CommitUpdates();
}

std::string TF_MDFeDetalheSeguro::TextoAverbacao(const std::string& Informacao, const std::string& Anterior,
                                                 const std::string& Novo) {
  std::string texto = Informacao;
  auto vale = [](const std::string& n) { return !n.empty() && n != kSemAverbacao; };
  if (vale(Anterior)) {
    const std::string trecho = kRotulo + Anterior;
    // The number must end at a space or at the end of the text. With entries 123 and 12 and
    // Anterior 12, the first hit lies inside 123 and is followed by 3, so it is passed over; the
    // second is erased.
    for (size_t pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + 1)) {
      const size_t fim = pos + trecho.size();
      if (fim == texto.size() || texto[fim] == ' ') {
        texto.erase(pos, trecho.size());
        // One entry goes per call, so the same number held by another endorsement keeps its own.
        break;
      }
    }
  }
  // A changed number moves to the end of the text instead of taking the old one's place.
  if (vale(Novo)) texto += kRotulo + Novo;
  return texto;
}

void TF_MDFeDetalheSeguro::AtualizaInformacao(const std::string& Anterior, const std::string& Novo) {
  if (Anterior == Novo || !F_MDFe) return;
  TQuery* mdfe = F_MDFe->MainTable;
  TField* informacao = mdfe->FieldByName("INFORMACAO_COMPLEMENTAR");
  const std::string texto = TextoAverbacao(informacao->AsString(), Anterior, Novo);
  // An unchanged text does not put the manifest in edit.
  if (texto == informacao->AsString()) return;
  if (mdfe->State() != dsEdit && mdfe->State() != dsInsert) mdfe->Edit();
  // Only the field is set; the manifest stays in edit and is not posted here.
  informacao->SetAsString(texto);
}

void TF_MDFeDetalheSeguro::B_GravaClick(TObject* Sender) {
  TF_DetailGrid5::B_GravaClick(Sender);
  // An endorsement still being typed is posted with the save; the state test is needed because
  // Post fails on a row that is not being edited.
  if (Q_Averbacao->State() == dsInsert || Q_Averbacao->State() == dsEdit) Q_Averbacao->Post();
}
