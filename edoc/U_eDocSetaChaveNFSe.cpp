/*
 * Lets the user enter a key for a rejected NFS-e and marks that row as sent. The constructor
 * prepares the connection and the UPDATE; B_OKClick checks the input, binds the parameters and
 * runs it. The base class's OK handling is reached only when a row was changed.
 */
#include "U_eDocSetaChaveNFSe.h"

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "rtl/SysUtils.h"

using framework::Cria;

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(TComponent* AOwner) : TFilter(AOwner) {
  SetName("F_eDocSetaChaveNFSe");
  SetCaption("Informe Chave NFSe");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 420, 210);
  Label1 = Cria<TLabel>(this, "Label1", this);
  Label1->SetCaption("Informe Chave Consultada na Prefeitura");
  Label1->SetBounds(8, 46, 260, 13);
  edChave = Cria<TEdit>(this, "edChave", this);
  edChave->SetCharCase(ecUpperCase);
  edChave->SetBounds(8, 62, 160, 21);
  Label3 = Cria<TLabel>(this, "Label3", this);
  Label3->SetCaption("NFSe");
  Label3->SetBounds(280, 46, 60, 13);
  edNFSe = Cria<TEdit>(this, "edNFSe", this);
  edNFSe->SetBounds(280, 62, 100, 21);
  // Display only for the user, yet B_OKClick depends on it: left blank, the OK is refused.
  edNFSe->SetEnabled(false);
  Label2 = Cria<TLabel>(this, "Label2", this);
  Label2->SetCaption(
      "É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo a "
      "prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, por exemplo: "
      "ABCD-XYZW");
  Label2->SetWordWrap(true);
  Label2->SetBounds(8, 92, 400, 70);

  Database1 = Cria<TDatabase>(this, "Database1");
  Database1->SetAliasName("EdocNFSe");
  // Query1 finds this connection by name, so both DatabaseName values must stay equal.
  Database1->SetDatabaseName("EdocNFSe");
  Database1->SetLoginPrompt(false);
  Database1->Params().Add("USER NAME=");
  Database1->Params().Add("PASSWORD=");
  Database1->Params().Add("OPEN MODE=READ/WRITE");
  // In this mode the BDE commits each statement by itself, which is why B_OKClick has no
  // transaction of its own.
  Database1->Params().Add("SQLPASSTHRU MODE=SHARED AUTOCOMMIT");
  Query1 = Cria<TQuery>(this, "Query1");
  Query1->SetDatabaseName("EdocNFSe");
  // Only a row still in 'REJEITADA' matches. Success turns it into 'ENVIADA', so repeating the
  // same number changes nothing and reports zero rows.
  Query1->SQL().SetText(
      "update TspdNFSe\n"
      "   set nprotocolo = :nprotocolo, dtautorizacao = :dtautorizacao, nnota = :nnota,\n"
      "       codverificacao = :codverificacao, situacao = 'ENVIADA'\n"
      " where nrps = :nrps\n"
      "   and situacao = 'REJEITADA'");
}

void TF_eDocSetaChaveNFSe::B_OKClick(TObject* Sender) {
  const std::string chave = edChave->Text();
  const std::string nfse = Trim(edNFSe->Text());
  // The key is checked by length alone: "ABCD-XYZW" has 9 characters and passes. Abort then leaves
  // the handler before the database is opened.
  if (chave.size() < 8 || nfse.empty()) {
    ShowMessage("Informe a chave!");
    Abort();
  }
  Database1->Open();
  const TDateTime hoje = Date();
  // The key is stored as the front part of the protocol, followed by "_" and today's date with a
  // fixed midnight time.
  Query1->ParamByName("nprotocolo")->SetAsString(chave + "_" + FormatDateTime("dd/mm/yyyy", hoje) + " 00:00:00_1_2705101");
  Query1->ParamByName("dtautorizacao")->SetAsDate(hoje);
  Query1->ParamByName("nnota")->SetAsString(nfse);
  Query1->ParamByName("codverificacao")->SetAsString("");
  // The same number is bound twice: here it finds the row, and in nnota it is written as the
  // note's number.
  Query1->ParamByName("nrps")->SetAsString(nfse);
  Query1->ExecSQL();
  if (Query1->RowsAffected() == 0) {
    // nothing was written: the NFS-e is not among the rejected ones
    ShowMessage("Nenhuma NFS-e rejeitada com o número " + nfse + " foi encontrada! A chave não foi aplicada.");
    return;
  }
  ShowMessage("Ok, chave aplicada!");
  TFilter::B_OKClick(Sender);
}
