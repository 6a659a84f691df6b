#pragma once
// TF_Rel_Nota_Avulsa_Certificado_Inspecao: the parameters of the sanitary certificate and the
// transit guide of one outgoing invoice, printed in text mode on the plant's continuous form. The
// configured layout ("variant") of each document sets the page and prints the body; the totals
// routines print the closing block of the layouts.
#include <string>

#include "framework/C_Print_Form.h"
#include "ui/ExtCtrls.h"
#include "framework/NumEdit.h"
#include "db/Query.h"
#include "report/RDprint.h"
#include "ui/StdCtrls.h"

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public TF_Print_Form {
 public:
  explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Rel_Nota_Avulsa_Certificado_Inspecao"; }

  TLabel* Label1;
  TRadioGroup* rgTipoDocumento;
  TLabel* Label2;
  TEdit* edSerie;
  TLabel* Label3;
  TEdit* edGrau1;
  TEdit* edGrau2;
  TLabel* Label4;
  TNumEdit* edVias;
  TLabel* Label5;
  TDateTimePicker* AdrockDateTimeEdit3;
  TLabel* Label6;
  TEdit* edNumeroLacre;
  TLabel* Label7;
  TEdit* edtEstabelecimentoOrigem;
  TLabel* Label8;
  TEdit* edMeioTransporte;
  TLabel* Label9;
  TEdit* edPlaca;
  TLabel* Label10;
  TMemo* Memo1;
  TLabel* LblSIF;
  TEdit* EdtSif;

  TQuery* Q_Relatorio;
  TQuery* Q_RelatorioAlfa;
  TQuery* Q_Verifica_Imprime_Dados;
  TQuery* Q_Parametro_Impressao;
  TRDprint* RDprint1;

  // The invoice to print, from its opener.
  double SequencialNotaSaida = 0;
  double NotaSaida = 0;
  double CodigoEmpresa = 0;
  // The manager's selection standing on the invoice (CIDADE, NOME_EMPRESA); may stay unset.
  TDataSet* Q_NFeSelecionada = nullptr;

  double Total_Quantidade = 0, Total_Peso = 0, Total_Formulario_Qtde = 0, Total_Formulario_Peso = 0;
  std::string Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
  bool ImprimeDiversos = false, ChecouDiversos = false;
  int layout_comestivel = 0;

  void FormShow(TObject* Sender) override;
  void B_VisualizaClick(TObject* Sender) override;
  void imprimirGuiaTransito();
  void imprimirCertificadoSanitario();

  void ImprimeTotaisCertificadoSanitario();
  void ImprimeTotaisCertificadoSanitarioBeta();
  void ImprimeTotaisGuiaTransitoAlfa();
  void ImprimeTotaisGuiaTransitoAlfaOmega();
  void ImprimeTotaisGuiaTransitoBeta();
  void ImprimeTotaisGuiaTransitoGama();
  void VerificaDiversos();
  static std::string RemoveChar(const std::string& Line);
  int VerificaProdutoComestivelNaoComestivel();

  // The invoice of an NF-e: its first outgoing note. False when it has none.
  bool DefineNotaDaNFe(double IdNotaFiscal);

 private:
  // The values the totals routines share, as they print them.
  std::string Campo(const std::string& nome) const;
  std::string Peso() const;
  std::string Quantidade() const;
  std::string Graus() const;
  std::string Vias() const;
  std::string HoraLacre() const;
  std::string Transporte() const;
  std::string OrigemSif() const;
  std::string Selecao(const std::string& nome) const;
  std::string CidadeVirgula() const;
  bool ImprimeDados() const;
  bool MetodoC() const;
  void ImprimeData(int linha, int dia, int mes, int ano, TDateTime data, bool anoCurto = false);

  int LinIni = 0, Lin = 0, Col = 0;
};

extern TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao;

// The certificate button of the electronic-document manager: for each note of its selection
// (checked beforehand), from the first, the dialog on that note's invoice, shown modally and
// released; the selection stands on the note while its dialog is open.
void ImprimeCertificadosDaSelecao(TDataSet* Q_NFeSelecionada);
