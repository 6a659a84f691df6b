// What each bank prints in the five boxes of a slip: agency/assignor code, slip number, portfolio,
// document kind and bank use. A box a bank does not format keeps the caller's text.
#include "rtl/SysUtils.h"
#include "bolBancos.h"
#include "bolCampos.h"
#include "bolRotinas.h"
#include "bolTitulo.h"

using bolCampos::Brancos;
using bolCampos::Esquerda;
using bolCampos::Zeros;

namespace {

const TbolContaBancaria& Conta(const TbolTitulo& t) { return t.Cedente.ContaBancaria; }
std::string Ag(const TbolTitulo& t, int w) { return Zeros(Conta(t).CodigoAgencia, w); }
std::string Ced(const TbolTitulo& t, int w) { return Zeros(t.Cedente.CodigoCedente, w); }
std::string NN(const TbolTitulo& t, int w) { return Zeros(t.NossoNumero, w); }
std::string Cart(const TbolTitulo& t, int w) { return Zeros(t.Carteira, w); }
std::string DV(const TbolTitulo& t) { return t.CalcularDigitoNossoNumero(); }
std::string UsoAparado(const TbolTitulo& t) { return Trim(Conta(t).UsoBanco); }
// A bank-use text made only of blanks counts as blank, because it is trimmed before the test.
bool UsoEmBranco(const TbolTitulo& t) { return UsoAparado(t).empty(); }
// The assignor code in at least 7 positions, more when it is longer (237, 329, 457).
std::string CedenteMinimo7(const TbolTitulo& t) {
  // A code of 9 characters is printed at width 9, one of 5 at width 7.
  int n = Length(t.Cedente.CodigoCedente);
  return Ced(t, n > 7 ? n : 7);
}
// Both digits are joined as stored, with no width given, so an empty one leaves its hyphen
// standing alone. Agency 1234 with digit 5 and assignor 1234567 with digit 8 give
// 1234-5/1234567-8.
std::string AgenciaCedenteComDigitos(const TbolTitulo& t) {
  return Ag(t, 4) + "-" + Conta(t).DigitoAgencia + "/" + CedenteMinimo7(t) + "-" + t.Cedente.DigitoCodigoCedente;
}

// F104 assigns the result as it is, so a kind with no abbreviation here empties the box instead of
// keeping the caller's text.
std::string Especie104(TEspecieDocumento e) {
  switch (e) {
    case edApoliceSeguro: return "AP";
    case edCheque: return "CH";
    case edDuplicataMercantil: return "DM";
    case edDuplicataMercantialIndicacao: return "DMI";
    case edDuplicataRural: return "DR";
    case edDuplicataServico: return "DS";
    case edDuplicataServicoIndicacao: return "DSI";
    case edFatura: return "FAT";
    case edLetraCambio: return "LC";
    case edMensalidadeEscolar: return "ME";
    case edNotaCreditoComercial: return "NCC";
    case edNotaCreditoExportacao: return "NCE";
    case edNotaCreditoIndustrial: return "NCI";
    case edNotaCreditoRural: return "NCR";
    case edNotaDebito: return "ND";
    case edNotaPromissoria: return "NP";
    case edNotaPromissoriaRural: return "NPR";
    case edNotaSeguro: return "NS";
    case edParcelaConsorcio: return "PC";
    case edRecibo: return "RC";
    case edTriplicataMercantil: return "TM";
    case edTriplicataServico: return "TS";
    default: return "";
  }
}

// Gives a numeric code where Especie104 gives letters, and folds a duplicata and its indication
// variant into one code. A kind outside the list gives empty text, and F347 then empties the box.
std::string Especie347(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edNotaSeguro: return "03";
    case edRecibo: return "05";
    default: return "";
  }
}

// Agency(4), digit / portfolio(3) / slip number(10) - digit: 212, 246, 604, 707.
std::string NossoAgenciaCarteira(const TbolTitulo& t, const std::string& agencia) {
  // The agency part comes ready from the caller: F224 passes the four positions alone, while F212,
  // F604 and F707 append the agency digit. Agency text 12345, portfolio 109, slip number
  // 1234567890 and digit 6 give 12345/109/1234567890-6.
  return agencia + "/" + Cart(t, 3) + "/" + NN(t, 10) + "-" + DV(t);
}

}  // namespace

namespace bolFormatacao {

void F001(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "-" + Conta(t).DigitoAgencia + "/" + Ced(t, 8) + "-" + t.Cedente.DigitoCodigoCedente;
  // Width 17 needs a convention code of exactly 7 characters; one of 6 or 8 gives 11.
  nn = NN(t, Length(t.Cedente.CodigoConvenio) == 7 ? 17 : 11);
  // The hyphen is added together with the digit, so nothing trails the number when the setting is
  // not 1.
  if (Conta(t).ImprimirDigitoBoleto == 1) nn += "-" + DV(t);
  cart = Cart(t, 2);
  // Printed whatever the title's own kind is; the functions that look at EspecieDocumento are
  // F104, F347 and F745.
  esp = "DM";
  // Assigned even when blank, so the caller's text is lost here. F329 and F748 test UsoEmBranco
  // first in order to keep it.
  uso = UsoAparado(t);
}

void F004(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "-" + Conta(t).DigitoAgencia + "/" + Ced(t, 7) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = NN(t, 7) + "-" + DV(t);
  cart = Cart(t, 2);
  esp = "DM";
  uso = UsoAparado(t);
}

void F021(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + Ced(t, 11) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = NN(t, 8) + "-" + DV(t);
  cart = Cart(t, 2);
  esp = "DM";
  uso = UsoAparado(t);
}

void F033(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // A code of 8 characters already takes width 9; there is no width between the two.
  ag = Ag(t, 4) + "/" + Ced(t, Length(t.Cedente.CodigoCedente) > 7 ? 9 : 7);
  // The length counts stored characters, leading zeros included, so 00012345 is 8 long and takes
  // width 12, not 7.
  nn = NN(t, Length(t.NossoNumero) > 7 ? 12 : 7) + "-" + DV(t);
  cart = Cart(t, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F104(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // The width follows the assignor's flag, not the length of the code as in F033.
  ag = Ag(t, 4) + "/" + Ced(t, t.Cedente.Cedente7posicoes ? 7 : 6) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = NN(t, 17) + "-" + DV(t);
  cart = Esquerda(t.Carteira, 2);
  esp = Especie104(t.EspecieDocumento);
  uso = UsoAparado(t);
}

void F212(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // The assignor digit follows its code with no hyphen, and the agency is 5 wide here but 4 in the
  // slip number.
  ag = Ag(t, 5) + "/" + Ced(t, 8) + t.Cedente.DigitoCodigoCedente;
  nn = NossoAgenciaCarteira(t, Ag(t, 4) + Zeros(Conta(t).DigitoAgencia, 1));
  cart = Cart(t, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F224(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + Ced(t, 9) + t.Cedente.DigitoCodigoCedente;
  nn = NossoAgenciaCarteira(t, Ag(t, 4));
  cart = Cart(t, 3);
  esp = "DM";
  uso = Conta(t).UsoBanco;
}

// Picks one of three layouts by the correspondent bank and NossoNumeroRegraPadrao. The agency and
// kind boxes are the same in all three and are filled first.
void F237(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = AgenciaCedenteComDigitos(t);
  esp = "DM";
  std::string corr = Trim(Conta(t).BancoCorrespondente);
  if (corr.empty() && Conta(t).NossoNumeroRegraPadrao == 1) {
    nn = Cart(t, 3) + "/" + Zeros(Copy(t.NossoNumero, 1, 4), 4) + "/" + NN(t, 7) + "-" + DV(t);
    cart = Cart(t, 3);
    // A blank setting keeps the caller's text in this layout, while the last one overwrites it
    // even with blanks.
    if (!UsoEmBranco(t)) uso = Zeros(Conta(t).UsoBanco, 7);
  } else if (corr == "422") {
    // AnoDocumento237 raises on an unset document date, and by then the agency and kind boxes have
    // already been changed.
    nn = Cart(t, 2) + "/" + AnoDocumento237(t) + NN(t, 8) + Modulo11Alternativo(t.NossoNumero, 9) + "-" + DV(t);
    cart = Cart(t, 2);
    uso = UsoEmBranco(t) ? "CIP130" : UsoAparado(t);
  } else {
    // Reached with no correspondent when NossoNumeroRegraPadrao is not 1, and with any
    // correspondent other than 422 even when it is 1.
    nn = Cart(t, 2) + "/" + NN(t, 11) + "-" + DV(t);
    cart = Cart(t, 2);
    uso = Conta(t).UsoBanco;
  }
}

void F275(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // Identifies the assignor by account number and account digit, not by the assignor code; F356,
  // F399 and F453 use the account number too.
  ag = Ag(t, 4) + "/" + Zeros(Conta(t).NumeroConta, 7) + "-" + Conta(t).DigitoConta;
  nn = NN(t, 15) + "-" + DV(t);
  cart = Cart(t, 1);
  esp = "";
  uso = UsoAparado(t);
}

void F329(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + CedenteMinimo7(t) + "-" + t.Cedente.DigitoCodigoCedente;
  // Copy keeps the first 11 characters, so a slip number of 13 loses its last two here.
  nn = Zeros(Copy(t.NossoNumero, 1, 11), 11) + "-" + DV(t);
  cart = Cart(t, 3);
  esp = "DM";
  if (!UsoEmBranco(t)) uso = Zeros(Conta(t).UsoBanco, 7);
}

void F341(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + Ced(t, 5) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = Cart(t, 3) + "/" + NN(t, 8) + "-" + DV(t);
  cart = Cart(t, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F347(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  std::string agenciaCedente = Ag(t, 4) + Ced(t, 7);
  // The last group is a check digit over slip number (13), agency (4) and assignor code (7), in
  // that order and without the dots. The title's own check digit is not printed by this bank's
  // layout.
  ag = Ag(t, 4) + "." + Ced(t, 7) + "." + Modulo10(NN(t, 13) + agenciaCedente);
  nn = NN(t, 13);
  cart = Esquerda(t.Carteira, 2);
  esp = Especie347(t.EspecieDocumento);
  uso = UsoAparado(t);
}

void F356(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  std::string conta = Zeros(Conta(t).NumeroConta, 7);
  // As in F347, the digit covers the slip number, here followed by agency and account. The stored
  // DigitoConta is not used.
  ag = Ag(t, 4) + "/" + conta + "-" + Modulo10(NN(t, 7) + Ag(t, 4) + conta);
  nn = NN(t, 7);
  cart = Cart(t, 2);
  esp = "DM";
  uso = UsoAparado(t);
}

void F399(const TbolTitulo& t, std::string& ag, std::string& nn, std::string&, std::string& esp, std::string& uso) {
  esp = "";
  // For a collection that is not registered only the kind box is touched, and it is emptied; the
  // others keep the caller's text. The portfolio box is never written.
  if (t.CobrancaRegistrada != 1) return;
  const std::string& digito = Conta(t).DigitoConta;
  // Both conditions are needed: with correspondent 637 and a digit of two characters, the account
  // still goes at width 5 and the digit at width 2.
  if (Trim(Conta(t).BancoCorrespondente) == "637" && Length(digito) == 1)
    ag = Ag(t, 4) + "/" + Zeros(Conta(t).NumeroConta, 6) + "-" + digito;
  else
    ag = Ag(t, 4) + "/" + Zeros(Conta(t).NumeroConta, 5) + "-" + Zeros(digito, 2);
  nn = NN(t, 10) + "-" + DV(t);
  uso = UsoAparado(t);
}

void F409(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Brancos(Conta(t).CodigoAgencia, 4) + "-" + Zeros(Conta(t).DigitoAgencia, 1) + "/" + Ced(t, 6) + "-" +
       Zeros(t.Cedente.DigitoCodigoCedente, 1);
  std::string nossoDigito = NN(t, 10) + DV(t);
  // The leading 1 is part of the checked text. Slip number 1234567890 with digit 5 prints
  // 1/12345678905/ and then the Modulo11 of 112345678905.
  nn = "1/" + nossoDigito + "/" + Modulo11("1" + nossoDigito, 9);
  cart = Esquerda(t.Carteira, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F422(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 5) + "/" + Ced(t, 8) + "-" + Zeros(t.Cedente.DigitoCodigoCedente, 1);
  nn = NN(t, 8) + "-" + DV(t);
  cart = Cart(t, 2);
  esp = "DM";
  uso = UsoAparado(t);
}

void F453(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + " " + Zeros(Conta(t).TipoConta, 2) + "." + Zeros(Conta(t).NumeroConta, 7) + "-" + Conta(t).DigitoConta;
  nn = NN(t, 7) + "-" + DV(t);
  // The portfolio is this fixed text; the title's Carteira is not read.
  cart = "CV";
  esp = "DM";
  uso = Zeros(Conta(t).UsoBanco, 10);
}

void F457(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = AgenciaCedenteComDigitos(t);
  // Same shape as the last layout of F237, so a change to one usually concerns the other.
  nn = Cart(t, 2) + "/" + NN(t, 11) + "-" + DV(t);
  cart = Cart(t, 2);
  esp = "DM";
  uso = Conta(t).UsoBanco;
}

void F479(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // Agency and assignor code are printed at their stored length, with no width imposed.
  ag = Conta(t).CodigoAgencia + "/" + t.Cedente.CodigoCedente;
  nn = Brancos(t.NossoNumero, 14) + "-" + DV(t);
  cart = Esquerda(t.Carteira, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F604(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // One agency text feeds both boxes, so they cannot disagree on the agency digit.
  std::string agencia = Ag(t, 4) + Zeros(Conta(t).DigitoAgencia, 1);
  ag = agencia + "/" + Ced(t, 8) + Zeros(t.Cedente.DigitoCodigoCedente, 1);
  nn = NossoAgenciaCarteira(t, agencia);
  cart = Cart(t, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F643(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + Ced(t, 7);
  // Written out instead of calling NossoAgenciaCarteira because no hyphen stands before the check
  // digit here.
  nn = Ag(t, 4) + "/" + Cart(t, 3) + "/" + NN(t, 10) + DV(t);
  cart = Cart(t, 3);
  esp = "DM";
  uso = Conta(t).UsoBanco;
}

void F653(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "/" + Ced(t, 9) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = NN(t, 8);
  cart = Cart(t, 3);
  esp = "DM";
  uso = UsoAparado(t);
}

void F707(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "-" + Conta(t).DigitoAgencia + "/" + Ced(t, 7) + "-" + t.Cedente.DigitoCodigoCedente;
  nn = NossoAgenciaCarteira(t, Ag(t, 4) + Conta(t).DigitoAgencia);
  cart = Cart(t, 3);
  esp = "DM";
  uso = Conta(t).UsoBanco;
}

void F745(const TbolTitulo& t, std::string& ag, std::string& nn, std::string&, std::string& esp, std::string& uso) {
  // The convention code takes the place of the assignor code, and is trimmed before the width is
  // applied.
  ag = Ag(t, 4) + "/" + Zeros(Trim(t.Cedente.CodigoConvenio), 9);
  nn = NN(t, 10) + "-" + DV(t);
  // A kind other than these two keeps the caller's text, where F104 would empty the box. The
  // portfolio box is left alone as well.
  if (t.EspecieDocumento == edDuplicataMercantil) esp = "DM";
  else if (t.EspecieDocumento == edDuplicataMercantialIndicacao) esp = "DMI";
  uso = UsoAparado(t);
}

void F748(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  ag = Ag(t, 4) + "." + Conta(t).PostoAgencia + "." + Ced(t, 5);
  // Splits the first 8 characters in 2 and 6: 24123456 with digit 7 prints 24/123456-7. Anything
  // after the eighth character is not printed.
  nn = Zeros(Copy(t.NossoNumero, 1, 2), 2) + "/" + Zeros(Copy(t.NossoNumero, 3, 6), 6) + "-" + DV(t);
  cart = Cart(t, 3);
  esp = "DM";
  if (!UsoEmBranco(t)) uso = Zeros(Conta(t).UsoBanco, 7);
}

void F756(const TbolTitulo& t, std::string& ag, std::string& nn, std::string& cart, std::string& esp, std::string& uso) {
  // Leading zeros go first, so a code stored as 0000123456 is set at width 6 from 123456.
  ag = Ag(t, 4) + "/" + Zeros(RemoverZerosEsquerda(t.Cedente.CodigoCedente), 6) + t.Cedente.DigitoCodigoCedente;
  nn = NN(t, 7);
  if (Conta(t).ImprimirDigitoBoleto == 1) nn += "-" + DV(t);
  cart = Cart(t, 1);
  esp = "DM";
  uso = UsoAparado(t);
}

}  // namespace bolFormatacao
