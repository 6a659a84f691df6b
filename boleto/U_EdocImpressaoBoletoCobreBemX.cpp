// The slip of an account set to the COM slip component: the component's account configured from the
// title's bank data and the company's parameters, one charge document from the selection's row, and
// the component's print without preview.
#include "framework/C_Consultas.h"
#include <cstdlib>

#include "db/Field.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/FormatSettings.h"
#include "ui/Dialogs.h"
#include "U_EdocImpressaoBoleto.h"

namespace {

// A setting of the component's e-mail layout; '' when not set.
std::string Configuracao(const char* nome, const char* padrao = "") {
  // A variable that is set but empty counts as not set and gives the default too.
  const char* v = std::getenv(nome);
  return v && *v ? std::string(v) : std::string(padrao);
}

// Day-first text for the component, with the Brazilian settings passed explicitly so that the
// station's own settings play no part.
std::string Hoje() { return FormatDateTime("dd/mm/yyyy", Date(), TFormatSettings::Brazil()); }

}  // namespace

// The order matters: both fill-in steps write into the component made first, and an abort in
// either leaves before anything is printed. The selection must stand on the title's row and
// NumeroBoletoTitulo must hold its number. Assigning the new component frees the one of the
// previous slip.
void TF_eDocImpressaoBoleto::ImprimirBoletoCobreBemX() {
  // The bank code goes as three digits: 1 becomes "001".
  CobreBemX = std::make_unique<TCobreBemXContaCorrente>(FormatFloat("000", Codigo_Banco));
  ConfigurarContaCobreBemX();
  PreencherDocumentoCobreBemX();
  CobreBemX->ImprimeBoletosSemPreview();
}

void TF_eDocImpressaoBoleto::ConfigurarContaCobreBemX() {
  auto S = [this](const char* nome) { return CampoSelecao(nome)->AsString(); };
  TField* caminho = Q_ParametrosFinanceiro->FieldByName("CAMINHO_IMAGENS_COBREBEMX");
  // The folder is required because the bar code images and the logo path are both built from it
  // further down.
  if (Q_ParametrosFinanceiro->IsEmpty() || caminho->IsNull()) {
    MessageDlg("É necessário informar o caminho das imagens nos Parâmetros Financeiro! ", mtError, {mbOK});
    Abort();
  }
  // Closed first so that Open runs again with this title's accounts instead of keeping the
  // previous title's row.
  Q_AgenciaBoleto->Close();
  Q_AgenciaBoleto->ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(CampoSelecao("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat());
  Q_AgenciaBoleto->ParamByName("SEQ_CONTA_CORRESPONDENTE")->SetAsFloat(CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->AsFloat());
  Q_AgenciaBoleto->Open();
  TCobreBemXContaCorrente& c = *CobreBemX;
  c.CodigoAgencia = CampoAgencia("CODIGO_AGENCIA_DEFAULT")->AsString();
  const std::string digitoAgencia = CampoAgencia("DIGITO_AGENCIA_DEFAULT")->AsString();
  // Agency "1234" with digit "5" becomes "1234-5"; a blank digit leaves the bare code, without a
  // trailing hyphen.
  if (!Trim(digitoAgencia).empty()) c.CodigoAgencia = c.CodigoAgencia + "-" + digitoAgencia;
  c.NumeroContaCorrente = S("CONTA_CORRENTE_DEFAULT") + "-" + S("DIGITO_CONTA_CORRENTE_DEFAULT");
  c.CodigoCedente = Trim(S("CODIGO_CEDENTE_FORMATADO"));
  // Fixed values, the same for every account; the title's own number is put on the document in
  // PreencherDocumentoCobreBemX.
  c.InicioNossoNumero = "1";
  c.FimNossoNumero = "4";
  c.ProximoNossoNumero = "2";

  // Settings of the e-mail layout only: the document is later marked with EnviaEmail at 0.
  TCobreBemXPadroesBoletoEmail& email = c.PadroesBoleto.PadroesBoletoEmail;
  email.SMTP.Servidor = Configuracao("NORVA_COBREBEMX_SMTP_SERVIDOR", "localhost");
  email.SMTP.Porta = 25;
  email.SMTP.Usuario = Configuracao("NORVA_COBREBEMX_SMTP_USUARIO");
  email.SMTP.Senha = Configuracao("NORVA_COBREBEMX_SMTP_SENHA");
  email.URLImagensCodigoBarras = Configuracao("NORVA_COBREBEMX_URL_IMAGENS");
  email.URLLogotipo = Configuracao("NORVA_COBREBEMX_URL_LOGOTIPO");
  email.PadroesEmail.Assunto = "Boleto de Cobrança";
  email.PadroesEmail.EmailFrom.Endereco = S("EMAIL_FINANCEIRO");
  email.PadroesEmail.EmailFrom.Nome = S("NOME_EMPRESA");
  email.PadroesEmail.FormaEnvio = 0;

  CaminhoExe = caminho->AsString();
  // Adds the separator only when it is missing, since the file name is appended directly to the
  // folder.
  if (CaminhoExe.empty() || CaminhoExe.back() != '\\') CaminhoExe += "\\";
  TCobreBemXPadroesBoletoImpresso& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
  impresso.CaminhoImagensCodigoBarras = CaminhoExe;
  // From here CaminhoExe holds the logo's full path instead of the folder, so the image folder has
  // to be assigned before this line.
  CaminhoExe = CaminhoExe + "BannerCBX.gif";
  impresso.ArquivoLogotipo = CaminhoExe;
  impresso.MargemSuperior = 3;
}

void TF_eDocImpressaoBoleto::PreencherDocumentoCobreBemX() {
  auto F = [this](const char* nome) { return CampoSelecao(nome); };
  auto S = [&](const char* nome) { return F(nome)->AsString(); };
  TCobreBemXContaCorrente& c = *CobreBemX;
  // Leaves the document added below as the only one in the collection.
  c.DocumentosCobranca.Clear();
  TCobreBemXPadroesBoletoImpresso& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
  // A bank with its own HTML gets the personalised receipt layout; an empty text selects the
  // standard one.
  const std::string html = RetornaHtmlBoletoCobreBemX(F("CODIGO_BANCO")->AsFloat());
  if (!html.empty()) {
    impresso.LayoutBoleto = "PadraoReciboPersonalizado";
    impresso.HTMLReciboPersonalizado = html;
  } else {
    impresso.LayoutBoleto = "CarnetReciboTopo";
  }

  TCobreBemXDocumento& d = c.DocumentosCobranca.Add();
  d.NumeroDocumento = RemoveCaracteresInvalidos(S("NUMERO_DOCUMENTO"));
  d.NomeSacado = S("NOME_CLIENTE");
  // Only "F" sends the number as a CPF; any other value, a blank one included, sends it as a CNPJ.
  if (S("TIPO_INSCRICAO") == "F")
    d.CPFSacado = S("CNPJ_CLIENTE");
  else
    d.CNPJSacado = S("CNPJ_CLIENTE");
  d.EnderecoSacado = S("ENDERECO");
  d.BairroSacado = S("BAIRRO");
  d.CidadeSacado = S("CIDADE");
  d.EstadoSacado = S("UF");
  d.CepSacado = S("CEP");
  d.DataDocumento = Hoje();
  d.DataProcessamento = Hoje();
  // Without a due date the document's field keeps its initial value.
  if (!F("DATA_VENCIMENTO")->IsNull())
    d.DataVencimento = FormatDateTime("dd/mm/yyyy", F("DATA_VENCIMENTO")->AsDateTime(), TFormatSettings::Brazil());
  d.ValorDocumento = F("VALOR")->AsFloat();
  // The same column has two meanings: 0.5 is half a percent per day under METODO_C and an amount
  // of 0.50 per day otherwise. MULTA is switched in the same way by Calculo_Multa.
  if (Calculo_Mora == "METODO_C")
    d.PercentualJurosDiaAtraso = F("MORA_DIARIA")->AsFloat();
  else
    d.ValorJurosDiaAtraso = F("MORA_DIARIA")->AsFloat();
  if (Calculo_Multa == "METODO_A")
    d.PercentualMultaAtraso = F("MULTA")->AsFloat();
  else
    d.valorMultaAtraso = F("MULTA")->AsFloat();
  const bool abatimento = Q_Parametros->FieldByName("DESCONTO_ABATIMENTO_BOLETO")->AsInteger() == 1;
  // The discount goes out only when the company's parameter is 1 and ObservacaoValorAbatimento is
  // not 1. With 12.50 in the row, the document gets 12.50 in that case and 0 in the others.
  d.ValorDesconto = !abatimento || ObservacaoValorAbatimento == 1 ? 0 : F("DESCONTO_ABATIMENTO")->AsFloat();
  d.ValorOutrosAcrescimos = 0;
  d.PadroesBoleto.Demonstrativo.clear();
  // AbreObservacao has to run first, because ObservacaoComValores works on the query it opens.
  d.PadroesBoleto.InstrucoesCaixa = AbreObservacao() ? ObservacaoComValores(0) : std::string();
  TCobreBemXEnderecoEmail& endereco = d.EnderecosEmailSacado.Add();
  endereco.Nome = d.NomeSacado;
  endereco.Endereco.clear();
  d.ControleProcessamentoDocumento.Imprime = 0;
  d.ControleProcessamentoDocumento.EnviaEmail = 0;
  d.ControleProcessamentoDocumento.GravaRemessa = 0;
  d.NossoNumero = NumeroBoletoTitulo;
  // Up to the mask's length the number has no check digit yet, so the component is told to
  // calculate it: with a mask of 10, ten characters ask for the digit and eleven do not.
  if (!d.NossoNumero.empty() && static_cast<int>(d.NossoNumero.size()) < c.MascaraNossoNumero() + 1)
    d.CalculaDacNossoNumero = true;
  double numero = 0;
  // Blank, non-numeric and all-zero numbers such as "000" end here, before the caller reaches the
  // print.
  if (d.NossoNumero.empty() || !TryStrToFloat(d.NossoNumero, numero) || numero == 0) {
    MessageDlg("Nosso Número em branco ou Inválido (" + d.NossoNumero + ")", mtError, {mbOK});
    Abort();
  }
}

// Rows without HTML are filtered out in the query, so no row means that the bank has no layout of
// its own.
std::string TF_eDocImpressaoBoleto::RetornaHtmlBoletoCobreBemX(double CodigoBanco) {
  auto q = framework::ConsultaAvulsa("SELECT HTML_BOLETO_COBREBEMX FROM NORVA_FIN.BANCO\n"
                   " WHERE CODIGO_BANCO = :CODIGO_BANCO AND HTML_BOLETO_COBREBEMX IS NOT NULL");
  q->ParamByName("CODIGO_BANCO")->SetAsFloat(CodigoBanco);
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}
