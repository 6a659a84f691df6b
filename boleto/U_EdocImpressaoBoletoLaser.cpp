// The direct print loop: a slip for each title of the notes in key 9, filled and sent straight to
// the slip engine's printer or preview, without PDF, storage or notice.
#include <memory>

#include "ui/Dialogs.h"
#include "db/Field.h"
#include "U_EdocImpressaoBoleto.h"
#include "U_MensagemNossoNumero.h"
#include "U_Rel_DivergenciaHomologacao.h"
#include "U_ValidacaoHomologacaoBoleto.h"
#include "host/U_RotinasGlobais.h"
#include "edoc/U_eDoc.h"

namespace {

void Erro(const std::string& texto) { MessageDlg(texto, mtError, {mbOK}); }

}  // namespace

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
  ConfereBancoConta();
  // PDF merging needs no component library here: there is nothing to check or install
  AbreParametrosRodada();
}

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

void TF_eDocImpressaoBoleto::AbreParametrosRodada() {
  TQuery* q = Q_Impressao_Boleto_Laser;
  const double empresa = q->FieldByName("CODIGO_EMPRESA")->AsFloat();
  for (TQuery* p : {Q_ParametrosFinanceiro, Q_Parametros}) {
    p->Close();
    p->Params().Items(0)->SetAsFloat(empresa);
    p->Open();
  }
  Q_DadosCedente->Close();
  Q_DadosCedente->ParamByName("EMPRESA")->SetAsFloat(q->FieldByName("EMPRESA_LOCAL")->AsFloat());
  Q_DadosCedente->Open();
}

void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(TObject*) {
  AbreSelecaoImpressaoDireta();
  TQuery* q = Q_Impressao_Boleto_Laser;
  for (q->First(); !q->Eof(); q->Next()) {
    // the checks of the generation: only approved titles, only homologated accounts
    if (CampoSelecao("SITUACAO_APROVACAO")->AsString() != "A") {
      Erro("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!");
      Abort();
    }
    const bool correspondente = !CampoSelecao("BANCO_CORRESPONDENTE")->IsNull();
    const double conta = correspondente ? CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->AsFloat()
                                        : CampoSelecao("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat();
    if (Trim(CampoSelecao("SUPPLIER_CODIGO_AUTORIZACAO")->AsString()).empty() &&
        !VerificaHomologacaoConta(
            CampoSelecao("CONTA_CORRENTE_DEFAULT")->AsString() + "-" + CampoSelecao("DIGITO_CONTA_CORRENTE_DEFAULT")->AsString(),
            conta, CampoSelecao("ID_ESPECIE_COBRANCA")->AsFloat()))
      continue;
    ImprimeBoletoTitulo();
  }
}

bool TF_eDocImpressaoBoleto::HomologacaoConfere() {
  VDivergenciaHomologacao = false;
  // the report of what changed, also when the validation failed on the way
  auto divergencias = [this] {
    if (!ExisteDivergenciaHomologacao()) return;
    std::unique_ptr<TF_Rel_DivergenciaHomologacao> relatorio(new TF_Rel_DivergenciaHomologacao(this));
    Erro("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
    relatorio->Pr_ImprimeDivergenciaHomologacao();
    VDivergenciaHomologacao = true;
  };
  try {
    ValidarHomologacaoBoleto(this);
  } catch (...) {
    divergencias();
    throw;
  }
  divergencias();
  return !VDivergenciaHomologacao;
}

void TF_eDocImpressaoBoleto::ImprimeBoletoTitulo() {
  Codigo_Banco = CampoSelecao("CODIGO_BANCO")->AsFloat();
  Banco_Correspondente = CampoSelecao("BANCO_CORRESPONDENTE")->Value();
  conta_correspondente = CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->Value();
  GerarNossoNumero();
  if (!Banco_Correspondente.IsNull()) {
    banco_NN = StrToFloat(Banco_Correspondente.AsString());
    sequencial_conta = CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->AsFloat();
  } else {
    banco_NN = Codigo_Banco;
    sequencial_conta = CampoSelecao("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat();
  }
  VerificaFaixaNossoNumero(Variant(banco_NN), Variant(sequencial_conta));
  PreencherBoleto(0, true);
  if (!HomologacaoConfere()) return;
  if (Imprimir != 0)
    bolBoleto->Imprimir();
  else
    bolBoleto->Visualizar();
}
