// The direct print loop: a slip for each title of the notes in key 9, filled and sent straight to
// the slip engine's printer or preview, without PDF, storage, notice or homologation.

#include "ui/Dialogs.h"
#include "db/Field.h"
#include "U_EdocImpressaoBoleto.h"
#include "host/U_RotinasGlobais.h"
#include "edoc/U_eDoc.h"

namespace {

void Erro(const std::string& texto) { MessageDlg(texto, mtError, {mbOK}); }

}  // namespace

// Prepares the run like AbreSelecaoGeracao does, but with the server's date as base, value option
// 0 and CRITERIO-01 fixed. Here just the NFe tab selects the stand-alone query.
void TF_eDocImpressaoBoleto::AbreSelecaoImpressaoDireta() {
  TQuery* q = Q_Impressao_Boleto_Laser;
  q->Close();
  // the agency, observation and title lookups are read anew in each run
  for (TQuery* d : {Q_AgenciaBoleto, Q_Observacao_Banco}) d->Close();
  if (Q_Titulo) Q_Titulo->Close();
  q->SQL().Clear();
  const bool abaNFe = F_eDoc && F_eDoc->PageControl1->ActivePage() == F_eDoc->TabSheetNFe;
  q->SQL().SetText(abaNFe ? sql_boleto_avulso : sql_boleto_laser);
  AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
  q->SQL().Add(" ORDER BY t.nota_saida ");
  q->ParamByName("DATA_BASE")->SetAsDateTime(RetornaDataServidor());
  q->ParamByName("OPCAO_VALOR")->SetAsInteger(0);
  q->Open();
  q->First();
  if (q->IsEmpty()) {
    Erro("Não há boletos a serem impressos!");
    Abort();
  }
  // Checked without exception here, whereas the generation run skips it for titles with a supplier
  // authorization code.
  ConfereBancoConta();
  ConfereBibliotecasPdf();
  AbreParametrosRodada();
}

// Examines the record the selection stands on, so callers open the query and go to the first
// record before calling. A missing bank or account aborts the run before any slip is started.
void TF_eDocImpressaoBoleto::ConfereBancoConta() {
  TQuery* q = Q_Impressao_Boleto_Laser;
  if (q->FieldByName("CODIGO_BANCO")->IsNull()) {
    Erro("O título referente a nota " + q->FieldByName("NOTA_SAIDA")->AsString() +
         " não esta relacionado a nenhum banco!");
    Abort();
  }
  if (q->FieldByName("CONTA_CORRENTE_DEFAULT")->IsNull()) {
    Erro("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
    Abort();
  }
}

// Both runs call this once, after the selection proved not empty. Company and local company come
// from the current record, the first one, and are not read again for later titles.
void TF_eDocImpressaoBoleto::AbreParametrosRodada() {
  TQuery* q = Q_Impressao_Boleto_Laser;
  const double empresa = q->FieldByName("CODIGO_EMPRESA")->AsFloat();
  for (TQuery* p : {Q_ParametrosFinanceiro, Q_Parametros}) {
    p->Close();
    // The company is set by position, so it must remain the first parameter in both queries.
    p->Params().Items(0)->SetAsFloat(empresa);
    p->Open();
  }
  Q_DadosCedente->Close();
  Q_DadosCedente->ParamByName("EMPRESA")->SetAsFloat(q->FieldByName("EMPRESA_LOCAL")->AsFloat());
  Q_DadosCedente->Open();
}

// An Abort inside ImprimeBoletoTitulo leaves this loop too, and the remaining titles are not
// printed.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(TObject*) {
  AbreSelecaoImpressaoDireta();
  TQuery* q = Q_Impressao_Boleto_Laser;
  for (q->First(); !q->Eof(); q->Next()) ImprimeBoletoTitulo();
}

// Handles the current record. Bank and correspondent must be set before the range check, which
// reads them, and the component gets its turn before the slip is filled, because it ends the run
// when it takes over.
void TF_eDocImpressaoBoleto::ImprimeBoletoTitulo() {
  Codigo_Banco = CampoSelecao("CODIGO_BANCO")->AsFloat();
  Banco_Correspondente = CampoSelecao("BANCO_CORRESPONDENTE")->Value();
  conta_correspondente = CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->Value();
  GerarNossoNumero();
  VerificaFaixaNossoNumeroTitulo();
  ImprimeNoComponenteCOM();
  PreencherBoleto(0, true);
  // Zero shows the slip on screen; any other value sends it to the printer.
  if (Imprimir != 0)
    bolBoleto->Imprimir();
  else
    bolBoleto->Visualizar();
}
