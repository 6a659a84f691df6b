#pragma once
// The homologation guard of slips. While an account and species are in homologation every slip
// stores the slip-shaping parameters of its title (the key, scrambled) as the reference; once they
// are approved, every slip compares its key with the reference field by field and records each
// difference in NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO, and the caller refuses the slip.
// The divergences belong to the account, species and title of the validation that found them:
// the validation removes, counts and reports only those.
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "rtl/Variants.h"

class TF_eDocImpressaoBoleto;

// The guard's working state while a validation runs; empty between validations.
struct THomologacaoBoleto {
  double Id_homologacao_boleto = 0;
  Variant Homologado;
  std::string Chave_boleto;
  std::string Data_chave_boleto;
  std::string Usuario_chave_boleto;
  std::string Versao_chave_boleto;
  std::string Descricao_conta;
  double Sequencial_titulo_receber = 0;
  double Id_especie_cobranca = 0;
  double sequencial_conta_corrente = 0;
};

extern THomologacaoBoleto HomologacaoBoleto;

// The labels of the 58 fields of the key (layout 1), in their order.
const std::vector<std::string>& CamposChaveHomologacao();

// Validates the current title of the form's Q_Impressao_Boleto_Laser with its Q_ParametrosFinanceiro,
// Q_Parametros and the texts it prepared for the slip (V_ObservacaoBoleto, V_PostoAgencia,
// V_DadosAgenciaBoleto). Database errors reach the caller.
void ValidarHomologacaoBoleto(TF_eDocImpressaoBoleto* Form);
// Whether the last validation left a divergence.
bool ExisteDivergenciaHomologacao();
// The account, species and title of the last validation (0 when none was guarded): the report
// shows their divergences.
struct TEscopoDivergencia {
  double SequencialContaCorrente = 0, IdEspecieCobranca = 0, SequencialTituloReceber = 0;
  double IdValidacao = 0;  // the rows of this validation, apart from any other clerk's
};
const TEscopoDivergencia& EscopoDivergenciaHomologacao();
// The plain key: the display texts of the fields joined with "|"; `DadosAgencia` comes already
// joined (six values).
std::string MontarChaveHomologacao(TDataSet* Titulo, TDataSet* ParametrosFinanceiro, TDataSet* Parametros,
                                   const std::string& Observacao, const std::string& PostoAgencia,
                                   const std::string& DadosAgencia);
