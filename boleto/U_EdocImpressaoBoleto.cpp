/*
 * Builds the slip form and what it needs before a run: the constructor names the form, creates the
 * queries, buttons and the duplicata report, and connects the handlers last. The queries only
 * receive their text here; the routines that use them set the parameters and open them. FormCreate
 * then copies the selection texts, reads the billing configuration and makes the first slip
 * object. NovoBoleto replaces that object, so bolBoleto points to a different instance after each
 * call.
 */
#include "U_EdocImpressaoBoleto.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "db/Field.h"
#include "U_EdocImpressaoBoletoSQL.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;

// Starts null, and the constructor does not assign it: code that wants the form reachable through
// this pointer has to store it.
TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto = nullptr;

// The handlers are connected after CriaComponentes and CriaDuplicata because FormCreate reads the
// SQL of queries those two create.
TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(TComponent* AOwner) : TFilter(AOwner) {
  SetName("F_eDocImpressaoBoleto");
  SetCaption("Detalhe Nota Faturada");
  SetBounds(0, 0, 420, 120);
  CriaComponentes();
  CriaDuplicata();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Gives the queries the form as owner and binds the column lookups to them. Opens nothing.
void TF_eDocImpressaoBoleto::CriaComponentes() {
  // The buttons inherited from the filter form are hidden; this form adds its own two to the same
  // toolbar, of which only b_Sair is left visible.
  B_OK->SetVisible(false);
  B_Cancela->SetVisible(false);
  B_ImpressaoLaser = framework::CriaBotao(this, ToolBar1, "B_ImpressaoLaser", "&Impressão", "");
  B_ImpressaoLaser->SetVisible(false);
  B_ImpressaoLaser->OnClick = [this](TObject* s) { B_ImpressaoLaserClick(s); };
  b_Sair = framework::CriaBotao(this, ToolBar1, "b_Sair", "&Sair", "");
  b_Sair->OnClick = [this](TObject* s) { b_SairClick(s); };

  Q_Impressao_Boleto_Laser = framework::CriaConsulta(this, "Q_Impressao_Boleto_Laser", boleto_sql::kBoletoLaser);
  Q_Impressao_Boleto_Avulsa_Laser = framework::CriaConsulta(this, "Q_Impressao_Boleto_Avulsa_Laser", boleto_sql::kBoletoAvulso);
  // PreencherDocumentoCobreBemX reads DESCONTO_ABATIMENTO_BOLETO from this query without opening
  // it, so it must already be open for the right company.
  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros",
                          "SELECT VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO\n"
                          "  FROM NORVA_VEN.PARAMETROS\n"
                          " WHERE CODIGO_EMPRESA = :codigo_empresa");
  // ConfigurarContaCobreBemX likewise expects this query open, and aborts when it has no row or no
  // image folder.
  Q_ParametrosFinanceiro = framework::CriaConsulta(this, "Q_ParametrosFinanceiro",
                                    "SELECT IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX\n"
                                    "  FROM NORVA_FIN.PARAMETROS\n"
                                    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  // with the "METODO_E" billing, companies 1 and 2 bill in the name of companies 3 and 4
  Q_DadosCedente = framework::CriaConsulta(this, "Q_DadosCedente",
                            "SELECT E.RAZAO_SOCIAL CEDENTE, E.CGC, E.ENDERECO, E.CEP, E.BAIRRO, E.CIDADE, E.UF\n"
                            "  FROM NORVA_FIS.EMPRESA E\n"
                            " WHERE E.CODIGO_EMPRESA = DECODE((SELECT MAX(CALCULO_FATURAMENTO) FROM NORVA.CONFIG_NORVA), 'METODO_E',\n"
                            "                                 DECODE(:EMPRESA, 1, 3, 2, 4, :EMPRESA), :EMPRESA)");
  // Folds up to two account rows into one. Each DECODE gives null for the other account and MAX
  // ignores nulls: with default account 10 and correspondent 20, the row of 10 fills the _DEFAULT
  // columns and the row of 20 the _CORRESPONDENTE ones. With no GROUP BY there is one row even
  // when neither account exists, its columns null. POSTO_AGENCIA is the highest of both accounts,
  // not tied to either.
  Q_AgenciaBoleto = framework::CriaConsulta(this, "Q_AgenciaBoleto",
                             "SELECT MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_CONTA_CORRENTE, AG.CODIGO_AGENCIA)) CODIGO_AGENCIA_DEFAULT,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_CONTA_CORRENTE, AG.DIGITO)) DIGITO_AGENCIA_DEFAULT,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA)) NUMERO_CONTA_DEFAULT,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_CONTA_CORRENTE, CC.DIGITO)) DIGITO_CONTA_DEFAULT,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_CONTA_CORRENTE, CC.PREFIXO_BOLETO)) PREFIXO_BOLETO_DEFAULT,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE, AG.CODIGO_AGENCIA)) CODIGO_AGENCIA_CORRESPONDENTE,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE, AG.DIGITO)) DIGITO_AGENCIA_CORRESPONDENTE,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE, CC.NUMERO_CONTA)) NUMERO_CONTA_CORRESPONDENTE,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE, CC.DIGITO)) DIGITO_CONTA_CORRESPONDENTE,\n"
                             "       MAX(DECODE(CC.SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE, CC.PREFIXO_BOLETO)) PREFIXO_BOLETO_CORRESPONDENTE,\n"
                             "       MAX(AG.POSTO_AGENCIA) POSTO_AGENCIA\n"
                             "  FROM NORVA_FIN.CONTA_CORRENTE CC, NORVA_FIN.AGENCIA AG\n"
                             " WHERE AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
                             "   AND CC.SEQUENCIAL_CONTA_CORRENTE IN (:SEQUENCIAL_CONTA_CORRENTE, :SEQ_CONTA_CORRESPONDENTE)");
  // An account whose UTILIZA_OBSERVACAO_BOLETO is 1 supplies its own text; otherwise the bank's
  // text is used and the second column is 0. The outer join keeps the bank's row when the account
  // is not found, which also ends in the bank's text. TO_NUMBER lets a stored code such as '001'
  // match the number 1.
  Q_Observacao_Banco = framework::CriaConsulta(this, "Q_Observacao_Banco",
                                "SELECT DECODE(CC.UTILIZA_OBSERVACAO_BOLETO, 1, CC.OBSERVACAO_BOLETO, B.OBSERVACAO_BOLETO) OBSERVACAO_BOLETO,\n"
                                "       DECODE(CC.UTILIZA_OBSERVACAO_BOLETO, 1, NVL(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0), 0) GERAR_OBS_PADRAO_VARIAVEIS\n"
                                "  FROM NORVA_FIN.BANCO B, NORVA_FIN.CONTA_CORRENTE CC\n"
                                " WHERE TO_NUMBER(B.CODIGO_BANCO) = :BANCO\n"
                                "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = :SEQUENCIAL_CONTA_CORRENTE");
  qryDadosEmail = framework::CriaConsulta(this, "qryDadosEmail", boleto_sql::kDadosEmail);
  qryEntidade = framework::CriaConsulta(this, "qryEntidade",
                         "SELECT EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL\n"
                         " WHERE ID_ENTIDADE = :id_entidade AND TIPO_MAIL = 'FI'\n"
                         " ORDER BY ID_ENTIDADE_EMAIL");
  // Bound only now because each lookup takes the pointer of a query made above. CampoSelecao
  // follows Q_Impressao_Boleto_Laser, not the Avulsa query.
  CampoSelecao = TCamposConsulta(Q_Impressao_Boleto_Laser);
  CampoAgencia = TCamposConsulta(Q_AgenciaBoleto);
  CampoObservacao = TCamposConsulta(Q_Observacao_Banco);
  CampoCedente = TCamposConsulta(Q_DadosCedente);
}

void TF_eDocImpressaoBoleto::FormCreate(TObject*) {
  AvisoEnderecoNotificacao = false;
  Empresa = 0;
  ID_SERASA_PEFIN_ITEM = 0;
  Imprimir = 1;
  Faturamento = 0;
  // These copies hold the texts as CriaComponentes set them; a later change to either query's SQL
  // does not reach them.
  sql_boleto_laser = Q_Impressao_Boleto_Laser->SQL().Text();
  sql_boleto_avulso = Q_Impressao_Boleto_Avulsa_Laser->SQL().Text();
  // Created without an owner, so the unique_ptr is what frees it, also when Open raises.
  TQuery* config = framework::CriaConsulta(nullptr, "", "SELECT CALCULO_FATURAMENTO FROM NORVA.CONFIG_NORVA");
  std::unique_ptr<TQuery> libera(config);
  config->Open();
  // Without a configuration row the method is an empty string, which matches none of the named
  // methods.
  Metodo_Faturamento = config->IsEmpty() ? std::string() : config->FieldByName("CALCULO_FATURAMENTO")->AsString();
  // These two settings decide in PreencherDocumentoCobreBemX whether MORA_DIARIA and MULTA are
  // passed on as percentages or as amounts.
  Calculo_Mora = VarToStr(RetornaConfiguracao("calculo_mora"));
  Calculo_Multa = VarToStr(RetornaConfiguracao("calculo_multa"));
  NovoBoleto();
}

// The member initializer already gives 0, so the value is defined even when the form is never
// shown.
void TF_eDocImpressaoBoleto::FormShow(TObject*) { ObservacaoDiasProtesto = 0; }

void TF_eDocImpressaoBoleto::b_SairClick(TObject*) { Close(); }

// Frees the previous slip object before making the next; on the first call the pointer is null and
// the delete does nothing. A pointer or reference kept from an earlier call is dangling
// afterwards, so take the returned one again.
TbolTitulo& TF_eDocImpressaoBoleto::NovoBoleto() {
  delete bolBoleto;
  bolBoleto = Cria<TbolTitulo>(this, "bolBoleto");
  return *bolBoleto;
}
