// Writes a picture of each slip form, filled with a sample title, into a folder (docs/ of the
// repository): slip-form-pictures FOLDER
#include <cstdio>
#include <memory>
#include <string>

#include "slipengine/Boleto.h"
#include "rtl/DateUtils.h"
#include "report/Renderer.h"
#include "slipengine/bolCobranca.h"

namespace {

// Builds the same sample for each picture; the bank, the registration flag and the form of the
// slip number are all that vary, so differences between pictures come from the forms.
std::unique_ptr<TbolTitulo> Exemplo(const std::string& banco, int registrada) {
  auto t = std::make_unique<TbolTitulo>();
  TbolContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo(banco);
  c.CodigoAgencia = "1234";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  t->CobrancaRegistrada = registrada;
  t->Carteira = "09";
  // Bank 104 gets a number of 17 digits and bank 399 one of 13; the others take the short "123".
  t->NossoNumero = banco == "104" ? "14000000000000123" : banco == "399" ? "1234567890123" : "123";
  t->DataJuliana = "0412";
  t->Parcela = "1/3";
  t->DataDocumento = EncodeDate(2025, 1, 2);
  t->DataVencimento = EncodeDate(2025, 3, 1);
  t->ValorDocumento = Currency::FromRaw(12345000);
  t->NumeroDocumento = "NF4711";
  t->EspecieDocumento = edDuplicataMercantil;
  t->Cedente.CodigoCedente = "123456";
  t->Cedente.Nome = "Transportes Exemplo Ltda";
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->Cedente.EnderecoCedente = "Avenida Exemplo, 1000 - Curitiba - PR";
  t->Cedente.Endereco.Rua = "Avenida Exemplo, 1000";
  t->Cedente.Endereco.Complemento = "80000-000 Curitiba PR";
  t->Sacado.Nome = "Maria da Silva";
  t->Sacado.NumeroCPFCGC = "12345678909";
  t->Sacado.Endereco.Rua = "Rua das Flores";
  t->Sacado.Endereco.Numero = "100";
  t->Sacado.Endereco.Complemento = "Sala 2";
  t->Sacado.Endereco.Bairro = "Centro";
  t->Sacado.Endereco.Cidade = "Curitiba";
  t->Sacado.Endereco.SetEstado("PR");
  t->Sacado.Endereco.SetCEP("80010000");
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->ValorMoraJuros = Currency::FromRaw(5000);
  t->DataProtesto = EncodeDate(2025, 3, 10);
  t->Instrucoes().Add("Não receber após 30 dias do vencimento");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted; anything else ends with status 2 before a picture is
  // written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: slip-form-pictures FOLDER\n");
    return 2;
  }
  // Done once, before a sample title sets its bank code and asks for a form.
  slipengine::RegistraBancos();
  // The file name is only a label: the form itself comes from CriarFormulario, out of the bank and
  // the registration flag. A change to either may call for another name in the same row.
  struct Forma {
    const char* banco;
    int registrada;
    const char* arquivo;
  } formas[] = {{"341", 1, "boleto-TBoleto.png"},
                {"104", 1, "boleto-TBoleto104.png"},
                {"021", 1, "boleto-TBoleto021.png"},
                {"399", 0, "boleto-TBoletoSemRegistro.png"}};
  for (const Forma& f : formas) {
    auto t = Exemplo(f.banco, f.registrada);
    // Declared after the title, so the form is destroyed first at the end of each turn.
    std::unique_ptr<TBoleto> form = t->CriarFormulario();
    t->Preencher(*form);
    // Page 0 is the first page. The folder is not created here, so it should exist beforehand.
    report::WritePng(form->Prepare(), 0, 1.25, std::string(argv[1]) + "/" + f.arquivo);
  }
  // The general form with its optional bands: the delivery receipt and the registration slip on
  // page 1, the compensation slip on page 2.
  auto t = Exemplo("341", 1);
  // Both options are set before Preencher, which is what carries the title over to the form.
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  // The general form is made directly, without going through CriarFormulario.
  TBoleto form;
  t->Preencher(form);
  report::Document doc = form.Prepare();
  // Only the first page is written, so the compensation slip on page 2 is not in this picture.
  report::WritePng(doc, 0, 1.25, std::string(argv[1]) + "/boleto-TBoleto-bandas-opcionais.png");
  return 0;
}
