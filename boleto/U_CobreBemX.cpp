/*
 * Prints the charge documents of an account one after the other, each by one of two ways that the
 * account's printed layout decides. The bank's own HTML goes into a new file that is handed to
 * ImprimeArquivo; otherwise the document is copied into a TbolTitulo, which prints itself. A copy
 * of the account is first added to a list kept for the whole process, which CobreBemXImpressos
 * shows to callers.
 */
#include "U_CobreBemX.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/U_RotinasGlobais.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "shell/Shell.h"
#include "slipengine/bolTitulo.h"

namespace {

// The list only grows, and a push may move its elements, so a reference to one of them holds only
// until the next account prints.
std::vector<TCobreBemXContaCorrente>& Impressos() {
  static std::vector<TCobreBemXContaCorrente> impressos;
  return impressos;
}

// "1234-5" as code and digit.
std::pair<std::string, std::string> CodigoDigito(const std::string& texto) {
  // The last hyphen divides, so "12-34-5" gives "12-34" and "5"; without one the whole text is the
  // code and the digit is empty.
  const size_t traco = texto.rfind('-');
  if (traco == std::string::npos) return {Trim(texto), ""};
  return {Trim(texto.substr(0, traco)), Trim(texto.substr(traco + 1))};
}

TDateTime Data(const std::string& texto) {
  TDateTime d = 0;
  // Blank text and text that is no date both give 0.
  return Trim(texto).empty() || !TryStrToDate(texto, d) ? 0 : d;
}

// The bank's HTML receipt written as a file of this user's own; its path.
std::string ArquivoHtml(const TCobreBemXDocumento& d, const std::string& html) {
  std::string nome = RemoveCaracteresInvalidos(d.NumeroDocumento);
  if (nome.empty()) nome = "boleto";
  std::string caminho = shell::PrivateFolder("norva-boletos") + "CobreBemX-" + nome + "-XXXXXX.html";
  // The 5 is the length of ".html", which has to stay behind the X's. The call fills them in
  // within `caminho` itself, so the string then holds the real path.
  const int fd = mkstemps(caminho.data(), 5);
  if (fd < 0) throw EInOutError("Não foi possível criar o arquivo " + caminho + ": " + std::strerror(errno));
  size_t escrito = 0;
  // A write may take only part of the bytes or be interrupted by a signal, so it goes on from
  // `escrito`.
  while (escrito < html.size()) {
    const ssize_t n = write(fd, html.data() + escrito, html.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    escrito += static_cast<size_t>(n);
  }
  close(fd);
  if (escrito != html.size()) throw EInOutError("Não foi possível gravar o arquivo " + caminho);
  return caminho;
}

void ImprimeNoMotor(const TCobreBemXContaCorrente& conta, const TCobreBemXDocumento& d) {
  TbolTitulo t(nullptr);
  TbolContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(conta.CodigoBanco());
  std::tie(c.CodigoAgencia, c.DigitoAgencia) = CodigoDigito(conta.CodigoAgencia);
  std::tie(c.NumeroConta, c.DigitoConta) = CodigoDigito(conta.NumeroContaCorrente);
  t.Cedente.CodigoCedente = conta.CodigoCedente;
  // The account object has no name of its own, so the e-mail sender's name is used.
  t.Cedente.Nome = conta.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Nome;
  t.NossoNumero = d.NossoNumero;
  t.NumeroDocumento = d.NumeroDocumento;
  t.DataDocumento = Data(d.DataDocumento);
  t.DataProcessamento = Data(d.DataProcessamento);
  t.DataVencimento = Data(d.DataVencimento);
  t.ValorDocumento = Currency(d.ValorDocumento);
  t.ValorDesconto = Currency(d.ValorDesconto);
  t.ValorMoraJuros = Currency(d.ValorJurosDiaAtraso);
  t.Sacado.Nome = d.NomeSacado;
  // Without a CPF the payer counts as a company, even when the CNPJ is empty too.
  t.Sacado.TipoInscricao = d.CPFSacado.empty() ? tiPessoaJuridica : tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = d.CPFSacado.empty() ? d.CNPJSacado : d.CPFSacado;
  t.Sacado.Endereco.Rua = d.EnderecoSacado;
  t.Sacado.Endereco.Bairro = d.BairroSacado;
  t.Sacado.Endereco.Cidade = d.CidadeSacado;
  t.Sacado.Endereco.SetEstado(d.EstadoSacado);
  t.Sacado.Endereco.SetCEP(d.CepSacado);
  if (!d.PadroesBoleto.InstrucoesCaixa.empty()) t.Instrucoes().Add(d.PadroesBoleto.InstrucoesCaixa);
  t.Imprimir();
}

}  // namespace

int TCobreBemXContaCorrente::MascaraNossoNumero() const {
  // Leading zeros do not matter: "033" gives 33 and so 12 digits. An empty code gives 0 and the
  // default of 10.
  const int banco = std::atoi(codigoBanco_.c_str());
  switch (banco) {
    case 1: return 10;
    case 33: return 12;
    case 104: return 17;
    case 237: return 11;
    case 341: return 8;
    case 399: return 10;
    default: return 10;
  }
}

void TCobreBemXContaCorrente::ImprimeBoletosSemPreview() {
  // Recorded before printing, so an account whose printing throws is in the list too. The
  // exception also ends the loop, with the earlier documents already printed.
  Impressos().push_back(*this);
  const TCobreBemXPadroesBoletoImpresso& impresso = PadroesBoleto.PadroesBoletoImpresso;
  for (int i = 0; i < DocumentosCobranca.Count(); ++i) {
    const TCobreBemXDocumento& d = DocumentosCobranca.Items(i);
    if (impresso.LayoutBoleto == "PadraoReciboPersonalizado" && !impresso.HTMLReciboPersonalizado.empty()) {
      if (!ImprimeArquivo(ArquivoHtml(d, impresso.HTMLReciboPersonalizado)))
        throw Exception("CobreBemX: o boleto " + d.NumeroDocumento + " não foi impresso.");
    } else {
      ImprimeNoMotor(*this, d);
    }
  }
}

const std::vector<TCobreBemXContaCorrente>& CobreBemXImpressos() { return Impressos(); }
