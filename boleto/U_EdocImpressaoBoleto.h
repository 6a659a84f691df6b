#pragma once
// The slip form of the receivables: selects the titles of the notes, fills the bank slips, and
// previews, prints or sends them. It is never shown: callers create it, set its fields and call
// its routines. The slip object bolBoleto is made anew for every title.
#include <memory>
#include <string>
#include <vector>

#include "U_CamposConsulta.h"
#include "U_CobreBemX.h"
#include "U_ErroCarregandoDll.h"
#include "framework/C_Filter.h"
#include "db/DataSource.h"
#include "rtl/Exception.h"
#include "report/Items.h"
#include "db/Query.h"
#include "rtl/Variants.h"
#include "slipengine/bolTitulo.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"
#include "ui/Graphics.h"
#include "edoc/U_eDocBoleto.h"

class TF_eDocImpressaoBoleto : public TFilter {
 public:
  explicit TF_eDocImpressaoBoleto(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocImpressaoBoleto"; }

  TQuery* Q_Impressao_Boleto_Laser;
  TQuery* Q_Impressao_Boleto_Avulsa_Laser;
  TQuery* Q_Parametros;
  TQuery* Q_ParametrosFinanceiro;
  TQuery* Q_DadosCedente;
  TQuery* Q_AgenciaBoleto;
  TQuery* Q_Observacao_Banco;
  TQuery* Q_Duplicata;
  TDataSource* DS_Duplicata;
  TppDBPipeline* BDEPpDuplicata;
  TppReport* ppRpDuplicata;
  TbolTitulo* bolBoleto = nullptr;
  TSpeedButton* B_ImpressaoLaser;
  TSpeedButton* b_Sair;

  double Empresa = 0;
  int Imprimir = 1;
  int Faturamento = 0;
  double ID_SERASA_PEFIN_ITEM = 0;
  bool VDivergenciaHomologacao = false;
  std::string V_DadosAgenciaBoleto, V_PostoAgencia;
  std::string V_ObservacaoBoleto;
  std::string sql_boleto_laser, sql_boleto_avulso;
  Variant Banco_Correspondente, conta_correspondente;
  double banco_NN = 0, sequencial_conta = 0;
  TQuery* qryDadosEmail;
  TQuery* qryEntidade;
  void SetEnviaBoletoApenasSeNaoExistir(int Valor) { FEnviaBoletoApenasSeNaoExistir = Valor; }

  // ---- the generation run ----
  // The entry: the run over the titles of the notes in key 9 (or, on the NFS-e page viewing, of the
  // titles in key 10). True only when every title succeeded and the merged output went out.
  bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
  bool GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor, TDateTime DataBase,
                   const std::string& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
  // Stores the slip of the current title (its PDF, typeable line and instruction lines) and the
  // title's typeable line in one transaction; false, storing nothing, when the title's number is no
  // longer the one this run drew (another station drew again for it).
  bool GravarBoletoGerado(const std::string& Arquivo, const std::string& LinhaDigitavel,
                          const std::vector<std::string>& LinhasInstrucao, const std::string& LocalPagamento,
                          const std::string& Origem, const std::string& Justificativa, const TStrings& MensagemInstrucao);
  bool ExisteBoletoGerado(double SequencialTitulo);
  // The title's newest stored slip written to a file of this user's own; '' when there is none or
  // the file cannot be written.
  std::string carregarBoleto(double SequencialTitulo);
  bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
  bool ImprimeBoletosGerados(const TStringList& Boletos);
  // What made the last run answer false, in the user's words (empty when it succeeded).
  std::vector<std::string> FalhasGeracao;
  // The current title's slip through the COM slip component of the accounts set to use it: the
  // component made, its account configured, the title's charge document added and printed.
  void ImprimirBoletoCobreBemX();
  void ConfigurarContaCobreBemX();
  void PreencherDocumentoCobreBemX();
  // The bank's HTML receipt layout for the component, '' when it has none.
  std::string RetornaHtmlBoletoCobreBemX(double CodigoBanco);
  // The component of the last slip printed through it (kept for the caller).
  TCobreBemXContaCorrente* ComponenteCobreBemX() const { return CobreBemX.get(); }

  // ---- the e-mail notice ----
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho, bool Enviar);
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
  std::string RetornaEmailsFinanceiros(double IdEntidade);

  virtual void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void B_ImpressaoLaserClick(TObject* Sender);
  virtual void b_SairClick(TObject* Sender);

  // Draws the current title's slip number on the server into NumeroBoletoTitulo, committed at once
  // unless the caller holds a transaction (the caller then ends it). With `NumeroLido` (the number the
  // run read for the title) nothing is drawn, and false answered, when another station has drawn one
  // for the title since; NumeroBoletoTitulo then holds that station's number. With `SemBoletoGravado`
  // also when another station stored a slip for the title since the run looked for one. A database
  // still busy after its wait raises a message saying so.
  bool GerarNossoNumero(const Variant* NumeroLido = nullptr, bool SemBoletoGravado = false);
  // The slip object of the current title, made anew with its design-time values.
  TbolTitulo& NovoBoleto();
  // Fills bolBoleto from the selection's current row; `ImpressaoDireta` follows the direct print
  // loop's differences. Draws nothing: NumeroBoletoTitulo must hold the slip number.
  void PreencherBoleto(int OpcaoValor, bool ImpressaoDireta);
  // The observation of the current title after its placeholders were replaced ('' without one).
  const std::string& ObservacaoSubstituida() const { return ObservacaoTitulo; }

  // The placeholder routines of the observation text; each returns its input on an error.
  std::string SubstituirNumeroNota(const std::string& Texto, double SequencialTitulo);
  std::string SubstituirNumeroPedido(const std::string& Texto, double SequencialTitulo);
  std::string SubstituirCodigoClienteAgente(const std::string& Texto, double SequencialTitulo);
  std::string SubstituirValorAbatimento(const std::string& Texto, double DescontoAbatimento, int GerarObsPadrao,
                                        int OpcaoValor);
  std::string SubstituirValorMulta(const std::string& Texto, double ValorMulta);
  std::string SubstituirDiasProtesto(const std::string& Texto, double DiasProtesto, int GerarObsPadrao);
  std::string SubstituirMulta(const std::string& Texto, double ValorMulta, double Multa);
  std::string SubstituirMoraDiaria(const std::string& Texto, double MoraDiaria, double PercentualMoraDiaria);
  std::string SubstituirDesconto(const std::string& Texto, double ValorDesconto, double PercentualDesconto);
  std::string SubstituirDataDesconto(const std::string& Texto, const Variant& DataDesconto);
  std::string SubstituirDataProtesto(const std::string& Texto, const Variant& DataProtesto);
  // The digits of a guarantor's tax number as "#00000000000000"; 15 zeros when it has no digit.
  static std::string FormatarInscricaoAvalista(const std::string& Texto);
  // The eight instruction lines stored with a slip from an observation text: each line runs up to
  // and including the next full stop that ends a sentence (followed by a blank or the end), trimmed
  // and cut to 70 characters.
  static std::vector<std::string> LinhasInstrucaoObservacao(const std::string& Texto);

  std::string NumeroBoletoTitulo;
  double Codigo_Banco = 0;
  int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
  std::string Metodo_Faturamento, Calculo_Mora, Calculo_Multa;

 private:
  int FEnviaBoletoApenasSeNaoExistir = 0;
  std::string ObservacaoTitulo;
  std::unique_ptr<TCobreBemXContaCorrente> CobreBemX;
  std::string CaminhoExe;

  // the fields of the datasets read for every title
  TCamposConsulta CampoSelecao{nullptr}, CampoAgencia{nullptr}, CampoObservacao{nullptr}, CampoCedente{nullptr};
  TQuery* Q_Titulo = nullptr;
  std::string sqlTitulo;
  // A value of a title read by its key (parameter TITULO) through Q_Titulo.
  std::string LeTitulo(const std::string& sql, double SequencialTitulo, int coluna = 0);
  void CriaComponentes();
  // The run's selection opened on its criteria, with the first row's checks and parameters.
  void AbreSelecaoGeracao(const std::string& Origem, int OpcaoValor, TDateTime DataBase);
  enum class TResultadoTitulo { Gerado, AvisoNaoEnfileirado, Recusado, DeOutraEstacao };
  // Steps of one title that has to be made. `Caminho` gets the new file, or the stored slip another
  // station made meanwhile. `Regerar`: a new slip is asked for even when one is stored.
  TResultadoTitulo GerarBoletoTitulo(const std::string& Origem, int OpcaoValor, const std::string& Justificativa,
                                     bool Enviar, bool Regerar, TStrings& MensagemInstrucao, std::string& Caminho);
  // The title met another station's slip in the making: its stored slip reused, else refused.
  TResultadoTitulo OutraEstacao(double SequencialTitulo, std::string& Caminho);
  // Under the title's row lock: whether its number is still the one this run drew.
  bool NumeroAindaDoTitulo();
  std::string NumeroDesenhado;
  static bool GeradoNestaRodada(const std::vector<std::string>& Gravados, double SequencialTitulo);
  void Falha(const std::string& Texto);
  // The user's MODO_EMISSAO_DOCUMENTO_EDOC ('V' opens the merged slips).
  std::string LeModoEmissao();
  // The eight instruction lines stored with the current slip.
  std::vector<std::string> LinhasInstrucaoGravadas();
  // A line of the manager's progress log, when the manager is there.
  static void LogGerenciador(const std::string& Texto, TColor Cor);
  // The missing-address lines of the notice are written once a run.
  bool AvisoEnderecoNotificacao = false;
  void CriaDuplicata();
  void MontarInstrucoes(TbolTitulo& b, int OpcaoValor, bool ImpressaoDireta);
  // Q_Observacao_Banco opened for the current title; whether it has an observation.
  bool AbreObservacao();
  // The observation of the current title (Q_Observacao_Banco open) with its placeholders replaced.
  std::string ObservacaoComValores(int OpcaoValor);
  // The selection of the direct print loop opened on the notes in key 9, with the first-row checks.
  void AbreSelecaoImpressaoDireta();
  // The first row's bank and account, else the error and abort.
  void ConfereBancoConta();
  // The PDF libraries' check: the merge library loads, else the message; the run goes on.
  void ConfereBibliotecasPdf();
  // The financial, commercial and assignor parameters of the first row's company, for the run.
  void AbreParametrosRodada();
  void ImprimeBoletoTitulo();
  // The range warning of the current title's bank and account (the correspondent ones when it has
  // a correspondent bank).
  void VerificaFaixaNossoNumeroTitulo();
  // An account that uses the COM slip component: the component prints the current title's slip
  // (the number without its first character for bank 104) and the run ends (silent abort).
  void ImprimeNoComponenteCOM();
  // The homologation guard for the current title; false (after the divergence report) when the
  // approved parameters changed and the slip must not be made.
  bool HomologacaoConfere();
};

extern TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto;
