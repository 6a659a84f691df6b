/*
 * Registers bank slips for the titles of the selection the manager shows, then asks for the
 * registered slips and prints them. The queries feed each other through BeforeOpen hooks: the
 * grid's loads go into list 13, the notes into list 9 or the invoice's titles into list 10, and
 * the titles found into list 12. Each query must therefore be opened after the one its hook reads.
 * The numbered lists are shared state, refilled by the hooks and emptied when a registration ends.
 */
#include "U_eDoc_PlugBoleto.h"

#include <chrono>
#include <thread>

#include "U_PlugBoleto.h"
#include "U_eDoc_PlugBoletoSQL.h"
#include "db/DBDatabase.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"

// The tab tests keep a reference to Vista, so the view must outlive the returned record. The core
// is captured as a copied pointer, because the local variable is gone by the time the log is
// written.
TGerenciadorPlugBoleto GerenciadorPlugBoleto(TVistaEDoc& Vista, TeDoc_NFe& NFe) {
  TGerenciadorPlugBoleto g;
  g.Q_Romaneio = NFe.Q_Romaneio;
  g.Q_NFe = NFe.Q_NFe;
  g.abaRomaneioVisivel = [&Vista] { return Vista.abaAtiva(TAbaEDoc::Romaneio); };
  g.abaNFeVisivel = [&Vista] { return Vista.abaAtiva(TAbaEDoc::NFe); };
  TNucleoEDoc* nucleo = NFe.Nucleo;
  g.exibirLog = [nucleo](const std::string& texto, TColor cor) { nucleo->exibirLog(texto, cor); };
  g.RichProgresso = nucleo->RichProgresso();
  return g;
}

TGerenciadorPlugBoleto GerenciadorPlugBoleto(TF_eDoc* Tela) { return GerenciadorPlugBoleto(*Tela, *Tela->NFe); }

TeDoc_PlugBoleto::TeDoc_PlugBoleto(TComponent* AOwner, TGerenciadorPlugBoleto gerenciador)
    : TComponent(AOwner), gerenciador_(std::move(gerenciador)) {
  using namespace plugboleto_sql;
  Q_ParametrosPlugBoleto = framework::CriaConsulta(this, "Q_ParametrosPlugBoleto", kParametrosPlugBoleto);
  Q_NotasPlugBoleto = framework::CriaConsulta(this, "Q_NotasPlugBoleto", kNotasPlugBoleto);
  Q_NotaSaidaPlugBoleto = framework::CriaConsulta(this, "Q_NotaSaidaPlugBoleto", kNotaSaidaPlugBoleto);
  Q_SolicitaPlugBoleto = framework::CriaConsulta(this, "Q_SolicitaPlugBoleto", kSolicitaPlugBoleto);
  Q_Obs_Bancos = framework::CriaConsulta(this, "Q_Obs_Bancos", kObsBancos);
  // the value is money whatever its first row holds, as the mapping writes money from floating fields
  auto* valor = new TFloatField(Q_ParametrosPlugBoleto);
  valor->SetFieldName("VALOR");
  valor->SetDataSet(Q_ParametrosPlugBoleto);
  Q_ParametrosPlugBoleto->BeforeOpen = [this](TDataSet* d) { Visi(d); };
  Q_NotasPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_NotasPlugBoletoBeforeOpen(d); };
  Q_NotaSaidaPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_NotaSaidaPlugBoletoBeforeOpen(d); };
  Q_SolicitaPlugBoleto->BeforeOpen = [this](TDataSet* d) { Q_SolicitaPlugBoletoBeforeOpen(d); };
  Q_Obs_Bancos->BeforeOpen = [this](TDataSet* d) { Q_Obs_BancosBeforeOpen(d); };
  FSQLPlugBoleto = Q_ParametrosPlugBoleto->SQL().Text();
}

namespace {

// An unset function counts as a hidden tab; calling an empty std::function would throw.
bool Visivel(const std::function<bool()>& aba) { return aba && aba(); }

// Replaces the list under `chave` with one column of the dataset's rows, so an empty dataset
// leaves an empty list. The walk leaves the cursor of `dados` at the end.
void ListaColuna(int chave, TDataSet* dados, const char* coluna) {
  LimpaClausulaIn(chave);
  for (dados->First(); !dados->Eof(); dados->Next()) InsereClausulaIn(chave, dados->FieldByName(coluna)->Value());
}

}  // namespace

// The visible tab decides which list is filled and which criterion stays on: both are switched off
// first, then CRITERIO-01 on for loads or CRITERIO-00 for the invoice. The load tab wins if both
// report visible.
void TeDoc_PlugBoleto::Visi(TDataSet*) {
  if (Visivel(gerenciador_.abaRomaneioVisivel)) {
    ListaColuna(9, Q_NotasPlugBoleto, "SEQUENCIAL_NOTA_SAIDA");
    AtivaCriteriosSQL(Q_ParametrosPlugBoleto, {"CRITERIO-00", "CRITERIO-01"}, false);
    AtivaCriteriosSQL(Q_ParametrosPlugBoleto, {"CRITERIO-01"}, true);
  } else if (Visivel(gerenciador_.abaNFeVisivel)) {
    ListaColuna(10, Q_NotaSaidaPlugBoleto, "SEQUENCIAL_TITULO_RECEBER");
    AtivaCriteriosSQL(Q_ParametrosPlugBoleto, {"CRITERIO-00", "CRITERIO-01"}, false);
    AtivaCriteriosSQL(Q_ParametrosPlugBoleto, {"CRITERIO-00"}, true);
  }
  // Appended to the text on each open, so FSQLPlugBoleto has to be put back before the query opens
  // again; otherwise the text would carry ORDER BY twice.
  Q_ParametrosPlugBoleto->SQL().Add(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ");
  Q_ParametrosPlugBoleto->ParamByName("OPCAO_VALOR")->SetAsInteger(0);
  Q_ParametrosPlugBoleto->ParamByName("DATA_BASE")->SetAsDateTime(Date());
}

void TeDoc_PlugBoleto::Q_NotasPlugBoletoBeforeOpen(TDataSet*) {
  // the loads of every row of the load grid
  LimpaClausulaIn(13);
  TQuery* grade = gerenciador_.Q_Romaneio;
  // List 13 is already empty here, so a closed grid gives no loads instead of those of an earlier
  // run.
  if (!grade || !grade->Active()) return;
  if (grade->State() == dsEdit || grade->State() == dsInsert) grade->Post();
  // The walk moves the user's grid, so the current row is marked and restored afterwards.
  const TBookmark marca = grade->GetBookmark();
  for (grade->First(); !grade->Eof(); grade->Next())
    InsereClausulaIn(13, Variant(grade->FieldByName("SEQUENCIAL_ROMANEIO")->AsInteger()));
  if (grade->BookmarkValid(marca)) grade->GotoBookmark(marca);
}

void TeDoc_PlugBoleto::Q_NotaSaidaPlugBoletoBeforeOpen(TDataSet*) {
  TQuery* nfe = gerenciador_.Q_NFe;
  Q_NotaSaidaPlugBoleto->ParamByName("ID_NOTA_FISCAL")->SetValue(
      nfe && nfe->Active() && !nfe->IsEmpty() ? nfe->FieldByName("ID_NOTA_FISCAL")->Value() : Variant(0));
}

void TeDoc_PlugBoleto::Q_SolicitaPlugBoletoBeforeOpen(TDataSet*) {
  ListaColuna(12, Q_ParametrosPlugBoleto, "SEQUENCIAL_TITULO_RECEBER");
}

void TeDoc_PlugBoleto::Q_Obs_BancosBeforeOpen(TDataSet*) {
  // Both values come from the row the title query stands on, so the answer holds for that title's
  // bank and account.
  Q_Obs_Bancos->ParamByName("BANCO")->SetValue(Q_ParametrosPlugBoleto->FieldByName("CODIGO_BANCO")->Value());
  Q_Obs_Bancos->ParamByName("SEQUENCIAL_CONTA_CORRENTE")
      ->SetValue(Q_ParametrosPlugBoleto->FieldByName("SEQ_CONTA_CORRENTE_DEFAULT")->Value());
}

// Closes before opening so that the BeforeOpen hook reads the selection as it is now. With neither
// tab visible nothing is reopened.
void TeDoc_PlugBoleto::reabrirNotasPlugBoleto() {
  TQuery* q = Visivel(gerenciador_.abaRomaneioVisivel) ? Q_NotasPlugBoleto
              : Visivel(gerenciador_.abaNFeVisivel)    ? Q_NotaSaidaPlugBoleto
                                                       : nullptr;
  if (!q) return;
  q->Close();
  q->Open();
}

// Opening runs Visi, which reads the notes or the invoice's titles, so reabrirNotasPlugBoleto has
// to come first when the selection may have changed.
void TeDoc_PlugBoleto::restaurarSQLParametrosPlugBoleto() {
  Q_ParametrosPlugBoleto->Close();
  Q_ParametrosPlugBoleto->SQL().SetText(FSQLPlugBoleto);
  Q_ParametrosPlugBoleto->Open();
}

void TeDoc_PlugBoleto::fecharDatasetsPlugBoleto() {
  for (TQuery* q : {Q_ParametrosPlugBoleto, Q_NotasPlugBoleto, Q_NotaSaidaPlugBoleto, Q_SolicitaPlugBoleto, Q_Obs_Bancos})
    q->Close();
}

// Takes the type from the account of the first title; no title, no account row or a blank type all
// give "SM". Without a title the parameter is null, and an SQL comparison with null matches no
// row.
void TeDoc_PlugBoleto::retornarTipoRemessa(std::string& TipoRemessa) {
  reabrirNotasPlugBoleto();
  restaurarSQLParametrosPlugBoleto();
  auto q = framework::ConsultaAvulsa(
      "SELECT TIPO_REMESSA FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQ_CC");
  q->ParamByName("SEQ_CC")->SetValue(Q_ParametrosPlugBoleto->IsEmpty()
                                         ? Null()
                                         : Q_ParametrosPlugBoleto->FieldByName("SEQ_CONTA_CORRENTE_DEFAULT")->Value());
  q->Open();
  TipoRemessa = q->IsEmpty() ? std::string() : Trim(q->Fields(0)->AsString());
  if (TipoRemessa.empty()) TipoRemessa = "SM";
}

void TeDoc_PlugBoleto::gerarNossoNumero(int SequencialTituloReceber) {
  TDatabase* conexao = DataModule_Library->Database1;
  // only a transaction begun here is committed or rolled back here
  const bool propria = !conexao->InTransaction();
  try {
    if (propria) conexao->StartTransaction();
    // the title's row held: a number another station drew for it meanwhile is kept, so that both
    // stations register the one slip number and the service answers the second with the first's id
    auto trava = framework::ConsultaAvulsa("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER\n"
                                           " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO FOR UPDATE");
    trava->ParamByName("TITULO")->SetAsInteger(SequencialTituloReceber);
    // FOR UPDATE holds the row until the transaction ends: here if it was begun here, otherwise
    // when the caller ends its own.
    trava->Open();
    const std::string atual = trava->IsEmpty() ? std::string() : trava->Fields(0)->AsString();
    // Empty and "." both mean that no number was drawn; any other value is kept and the package is
    // not called.
    if (atual.empty() || atual == ".") {
      auto bloco = framework::ConsultaAvulsa(
          "BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(:p_sequencial_titulo_receber); END;");
      bloco->ParamByName("p_sequencial_titulo_receber")->SetAsInteger(SequencialTituloReceber);
      bloco->ExecSQL();
    }
    if (propria) conexao->Commit();
  } catch (const std::exception&) {
    // the title goes to the service without a number
    if (propria && conexao->InTransaction()) conexao->Rollback();
  }
}

void TeDoc_PlugBoleto::registrarBoletosPlugBoleto() {
  reabrirNotasPlugBoleto();
  restaurarSQLParametrosPlugBoleto();
  // the numbers are drawn when the first title has none; gerarNossoNumero keeps a title's number
  TField* numero = Q_ParametrosPlugBoleto->FieldByName("NUMERO_TITULO_BANCO");
  if (!Q_ParametrosPlugBoleto->IsEmpty() && (numero->IsNull() || numero->AsString() == ".")) {
    std::vector<int> titulos;
    for (Q_ParametrosPlugBoleto->First(); !Q_ParametrosPlugBoleto->Eof(); Q_ParametrosPlugBoleto->Next())
      titulos.push_back(Q_ParametrosPlugBoleto->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger());
    for (int titulo : titulos) gerarNossoNumero(titulo);
    // Read again so that the numbers just drawn are in the rows handed to the client.
    restaurarSQLParametrosPlugBoleto();
  }
  if (gerenciador_.exibirLog) gerenciador_.exibirLog("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...", clBlack);
  if (Screen) Screen->SetCursor(crHourGlass);
  // Puts the pointer back when the registration throws; on the normal path it is already restored
  // before the slips are queried.
  struct Cursor {
    ~Cursor() {
      if (Screen) Screen->SetCursor(crDefault);
    }
  } cursor;
  IncluirBoletosPlugBoleto(Q_ParametrosPlugBoleto, Q_Obs_Bancos, gerenciador_.RichProgresso);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  if (Screen) Screen->SetCursor(crDefault);
  // The title query must still be open here, because opening the request query reads its rows into
  // list 12; only afterwards are the lists and datasets let go.
  consultarBoletosRegistrados();
  for (int chave : {9, 10, 12, 13}) LimpaClausulaIn(chave);
  fecharDatasetsPlugBoleto();
}

void TeDoc_PlugBoleto::consultarBoletosRegistrados() {
  Q_SolicitaPlugBoleto->Close();
  Q_SolicitaPlugBoleto->Open();
  if (Q_SolicitaPlugBoleto->IsEmpty()) return;
  ConsultarBoletosPlugBoleto(Q_SolicitaPlugBoleto, "GESTAO_VENDAS", "E-DOC", "");
  ImprimirLotePlugBoleto(Q_SolicitaPlugBoleto, "Print", nullptr, "");
}
