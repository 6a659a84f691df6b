// Check digits and free fields of the 27 banks, and their table. Banks that share a rule share
// its functions.
#include "bolBancos.h"

#include <string>

#include "rtl/SysUtils.h"
#include "bolCaixa104.h"
#include "bolCampos.h"
#include "bolCnab400.h"
#include "bolRotinas.h"
#include "bolTitulo.h"

using bolCampos::Num;
using bolCampos::NumEsquerda;

namespace {

// The helpers from here to Convenio fetch one field of the title at a width w and hand Num the
// field's name along with it. In the bank sections, the D functions give the check digit of the
// title's number and the C functions the free field of the bar code. The widths in a free field
// are meant to add up to 25 characters, so a change to one part has to be made up in another.
const TbolContaBancaria& Conta(const TbolTitulo& t) { return t.Cedente.ContaBancaria; }
std::string Agencia(const TbolTitulo& t, int w) { return Num(Conta(t).CodigoAgencia, w, "CodigoAgencia"); }
std::string NumeroConta(const TbolTitulo& t, int w) { return Num(Conta(t).NumeroConta, w, "NumeroConta"); }
std::string Carteira(const TbolTitulo& t, int w) { return Num(t.Carteira, w, "Carteira"); }
std::string Nosso(const TbolTitulo& t, int w) { return Num(t.NossoNumero, w, "NossoNumero"); }
std::string Cedente(const TbolTitulo& t, int w) { return Num(t.Cedente.CodigoCedente, w, "CodigoCedente"); }
std::string DigitoCedente(const TbolTitulo& t) { return Num(t.Cedente.DigitoCodigoCedente, 1, "DigitoCodigoCedente"); }
std::string Convenio(const TbolTitulo& t, int w) { return Num(t.Cedente.CodigoConvenio, w, "CodigoConvenio"); }
// With true as its last argument Modulo11 gives the remainder instead of the finished digit, for
// rules that treat some remainders in their own way.
int Resto11(const std::string& s, int base) { return std::stoi(Modulo11(s, base, true)); }
// The digit computed by a routine of the engine, as a number.
int Valor(const std::string& digito) { return digito[0] - '0'; }

// Remainder 0 gives "0", 1 gives "P", any other 11 - r (banks 237, 329, 457).
std::string DigitoRestoP(const std::string& s) {
  int r = Resto11(s, 7);
  return r == 0 ? "0" : r == 1 ? "P" : IntToStr(11 - r);
}

// ---- 001
bool Convenio7(const TbolTitulo& t) { return Length(t.Cedente.CodigoConvenio) == 7; }
// The length of the agreement code decides the width of the number, 17 or 11, and C001 makes the
// same choice, so digit and free field are built on the same number.
std::string D001(const TbolTitulo& t) { return Modulo11(Nosso(t, Convenio7(t) ? 17 : 11), 9); }
std::string C001(const TbolTitulo& t) {
  // Both layouts fill 25 places: 6 + 17 + 2 here, 11 + 4 + 8 + 2 below.
  if (Convenio7(t)) return "000000" + Nosso(t, 17) + Carteira(t, 2);
  return Nosso(t, 11) + Agencia(t, 4) + Cedente(t, 8) + Carteira(t, 2);
}

// ---- 004
std::string D004(const TbolTitulo& t) { return Modulo11(Nosso(t, 7), 9); }
std::string C004(const TbolTitulo& t) {
  return Agencia(t, 4) + NumeroConta(t, 7) + Num(Conta(t).DigitoConta, 1, "DigitoConta") + Nosso(t, 7) +
         Num(D004(t), 1, "DV") + Carteira(t, 2) + "000";
}

// ---- 021
std::string D021(const TbolTitulo& t) {
  // Two digits are chained: the second is computed over the number with the first already
  // appended, and with base 10 instead of 9.
  std::string n = Nosso(t, 8);
  std::string d1 = Modulo11(n, 9);
  return d1 + Modulo11(n + d1, 10);
}
std::string DigitosChave021(const std::string& chave) {
  // The first digit is a starting value only, since the loop may raise it until the second digit
  // can be written.
  int d1 = Valor(Modulo10(chave));
  for (;;) {
    int r = Resto11(chave + IntToStr(d1), 7);
    // A remainder of 1 would need 11 - 1 = 10, which is not one digit, so the loop goes on with
    // the next d1. With d1 at 9 and r at 1, d1 wraps to 0; if r is then 4, the result is "07".
    if (r != 1) return IntToStr(d1) + IntToStr(r == 0 ? 0 : 11 - r);
    d1 = (d1 + 1) % 10;
  }
}
std::string C021(const TbolTitulo& t) {
  // Account number and digit are joined before the cut, so the 11 places are shared by both. The
  // key is 8 + 11 + 1 + 3 = 23 characters long, and the two digits bring it to 25.
  std::string chave = Nosso(t, 8) + Num(Copy(Conta(t).NumeroConta + Conta(t).DigitoConta, 1, 11), 11, "NumeroConta") +
                      "4" + "021";
  return chave + DigitosChave021(chave);
}

// ---- 033
bool NossoLongo033(const TbolTitulo& t) { return Length(t.NossoNumero) > 7; }
// The raw length of the number picks the width: up to 7 characters it is taken as 7 wide, above
// that as 12. C033 fills the short form up with five zeros, but the digit is computed without
// them.
std::string D033(const TbolTitulo& t) { return Modulo11(Nosso(t, NossoLongo033(t) ? 12 : 7), 9); }
std::string C033(const TbolTitulo& t) {
  std::string nosso = NossoLongo033(t) ? Nosso(t, 12) : "00000" + Nosso(t, 7);
  return "9" + Cedente(t, 7) + nosso + D033(t) + "0" + Carteira(t, 3);
}

// ---- 104
std::string D104(const TbolTitulo& t) { return Modulo11(Nosso(t, 17), 9); }
std::string C104(const TbolTitulo& t) {
  std::string n = Nosso(t, 17);
  // Either way this part is 7 wide: a seven-digit code leaves no room for its check digit, a
  // six-digit one is followed by it.
  std::string c = t.Cedente.Cedente7posicoes ? Cedente(t, 7) : Cedente(t, 6) + DigitoCedente(t);
  // The number is taken apart and its first two digits are set between the groups of three. For
  // "14123456789012345" the pieces are 123, 1, 456, 4 and 789012345.
  std::string s = c + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
  // The last digit covers the 24 characters before it, so it must be computed after they are in
  // their final order.
  return s + Modulo11(s, 9);
}

// ---- 212, 224, 246, 604, 643, 707
std::string D212(const TbolTitulo& t) { return Modulo10(Agencia(t, 4) + Carteira(t, 3) + Nosso(t, 10)); }
std::string C212(const TbolTitulo& t) {
  // The agreement code takes 7 places here but is no part of the sum behind D212.
  return Agencia(t, 4) + Carteira(t, 3) + Convenio(t, 7) + Nosso(t, 10) + D212(t);
}

// ---- 237
std::string Correspondente(const TbolTitulo& t) { return Trim(Conta(t).BancoCorrespondente); }
std::string Nosso237Safra(const TbolTitulo& t) {
  std::string n = Nosso(t, 8);
  // Year, number and digit make 2 + 8 + 1 = 11 characters, the width of the plain number, so D237
  // and C237 can use it in the same place. A title without a document date ends in the exception
  // of AnoDocumento237.
  return AnoDocumento237(t) + n + Modulo11Alternativo(n, 9);
}
std::string D237(const TbolTitulo& t) {
  std::string corr = Correspondente(t);
  // For correspondent 320 the digit runs over 2 + 2 + 9 characters, which is as long as the 2 + 11
  // of the plain case.
  if (corr == "320")
    return DigitoRestoP(Carteira(t, 2) + Num(Conta(t).CodigoAgenciaCorrespondente, 2, "CodigoAgenciaCorrespondente") +
                        Nosso(t, 9));
  if (corr == "422") return DigitoRestoP(Carteira(t, 2) + Nosso237Safra(t));
  return DigitoRestoP(Carteira(t, 2) + Nosso(t, 11));
}
std::string C237(const TbolTitulo& t) {
  // The correspondent bank chooses the parts independently: 422 changes the number, 229 and 707
  // put the beneficiary's code in the account's place. The digit of D237 can be the letter P and
  // is not written into the free field.
  std::string corr = Correspondente(t);
  std::string n = corr == "422" ? Nosso237Safra(t) : Nosso(t, 11);
  std::string a = corr == "229" || corr == "707" ? Cedente(t, 7) : NumeroConta(t, 7);
  return Agencia(t, 4) + Carteira(t, 2) + n + a + "0";
}

// ---- 275, 356
std::string D275(const TbolTitulo& t) { return Modulo10(Nosso(t, 15) + Agencia(t, 4) + NumeroConta(t, 7)); }
std::string C275(const TbolTitulo& t) {
  return Agencia(t, 4) + NumeroConta(t, 7) + Num(Conta(t).DigitoConta, 1, "DigitoConta") + Nosso(t, 13);
}
std::string C356(const TbolTitulo& t) {
  std::string base = Agencia(t, 4) + NumeroConta(t, 7);
  // The digit is computed with the number in front of agency and account, but it is written
  // between them. Keep the two orders apart when changing this line.
  return base + Modulo10(Nosso(t, 13) + base) + Nosso(t, 13);
}

// ---- 329, 457
std::string D329(const TbolTitulo& t) { return DigitoRestoP(Carteira(t, 2) + Nosso(t, 11)); }
std::string C329(const TbolTitulo& t) {
  // The digit of D329 may be P, and it is left out here as in C237.
  return Agencia(t, 4) + Carteira(t, 2) + Nosso(t, 11) + NumeroConta(t, 7) + "0";
}

// ---- 341
std::string D341(const TbolTitulo& t) {
  return Modulo10(Agencia(t, 4) + NumeroConta(t, 5) + Carteira(t, 3) + Nosso(t, 8));
}
std::string C341(const TbolTitulo& t) {
  std::string agenciaConta = Agencia(t, 4) + NumeroConta(t, 5);
  // Two digits are involved: D341 covers agency, account, portfolio and number, while the second
  // covers agency and account alone and stands right after them.
  return Carteira(t, 3) + Nosso(t, 8) + D341(t) + agenciaConta + Modulo10(agenciaConta) + "000";
}

// ---- 347
std::string D347(const TbolTitulo& t) { return Modulo11(Carteira(t, 2) + Nosso(t, 6), 9); }
std::string C347(const TbolTitulo& t) {
  std::string agenciaCedente = Agencia(t, 4) + Cedente(t, 7);
  // Laid out like C356, with the beneficiary's code in place of the account. The digit inside is a
  // Modulo10 of its own and not the Modulo11 of D347.
  return agenciaCedente + Modulo10(Nosso(t, 13) + agenciaCedente) + Nosso(t, 13);
}

// ---- 399
std::string D399(const TbolTitulo& t) {
  // Registered titles use the number at 10 places with base 7. Unregistered ones pass it as it was
  // entered, with base 9, so leading zeros are not adjusted first.
  return t.CobrancaRegistrada != 0 ? Modulo11(Nosso(t, 10), 7) : Modulo11(t.NossoNumero, 9);
}
std::string C399(const TbolTitulo& t) {
  if (t.CobrancaRegistrada == 0) {
    // The last three characters of the unregistered number do not go into the code:
    // "0000000012345941" leaves "0000000012345", which fills the 13 places.
    std::string nosso = Copy(t.NossoNumero, 1, Length(t.NossoNumero) - 3);
    return Cedente(t, 7) + Num(nosso, 13, "NossoNumero") + Num(t.DataJuliana, 4, "DataJuliana") + "2";
  }
  // The account part is meant to be 7 wide. With correspondent 637 a one-character digit follows a
  // 6-wide account and a two-character digit a 5-wide one; for the others the digit always takes
  // two places.
  const std::string& digito = Conta(t).DigitoConta;
  std::string parteConta;
  if (Correspondente(t) == "637")
    parteConta = Length(digito) == 1 ? NumeroConta(t, 6) + digito : NumeroConta(t, 5) + digito;
  else
    parteConta = NumeroConta(t, 5) + Num(digito, 2, "DigitoConta");
  std::string nosso = Nosso(t, 10);
  return nosso + Modulo11(nosso, 7) + Agencia(t, 4) + parteConta + "001";
}

// ---- 409
std::string D409(const TbolTitulo& t) { return Modulo11(Nosso(t, 10), 9); }
std::string C409(const TbolTitulo& t) {
  std::string nossoDigito = Nosso(t, 10) + D409(t);
  // The due date is part of the free field, so a new due date changes the code. The "1" before the
  // number in the last call enters the sum only and is not written out.
  return "04" + FormatDateTime("yymmdd", t.DataVencimento) + Agencia(t, 4) +
         Num(Conta(t).DigitoAgencia, 1, "DigitoAgencia") + nossoDigito + Modulo11("1" + nossoDigito, 9);
}

// ---- 422
std::string D422(const TbolTitulo& t) { return Modulo11Alternativo(Nosso(t, 8), 9); }
std::string C422(const TbolTitulo& t) {
  return "7" + Agencia(t, 5) + NumeroConta(t, 8) + DigitoCedente(t) + Nosso(t, 8) + Num(D422(t), 1, "DV") + "2";
}

// ---- 453
std::string Contrato453(const TbolTitulo& t) {
  // Type, number and digit make a block of 2 + 7 + 1 = 10 places, shared by D453 and C453 so that
  // both see the contract in the same form.
  return Num(Conta(t).TipoContrato, 2, "TipoContrato") + Num(Conta(t).NumeroContrato, 7, "NumeroContrato") +
         Num(Conta(t).DigitoContrato, 1, "DigitoContrato");
}
std::string D453(const TbolTitulo& t) {
  // Valor reads the first character only, so it relies on a one-digit answer from Modulo10Pesos.
  // The digit is what is lacking to 10: 3 gives "7", and 0 stays "0" because 10 would take two
  // places.
  int s = Valor(Modulo10Pesos(Agencia(t, 4) + Contrato453(t) + Nosso(t, 7)));
  return IntToStr(s == 0 ? 0 : 10 - s);
}
std::string C453(const TbolTitulo& t) {
  return "0" + Agencia(t, 3) + Contrato453(t) + Nosso(t, 7) + Num(D453(t), 1, "DV") + "000";
}

// ---- 479
std::string D479(const TbolTitulo& t) { return Modulo11(Nosso(t, 8), 9); }
std::string C479(const TbolTitulo& t) { return Cedente(t, 9) + Nosso(t, 14) + D479(t) + "8"; }

// ---- 653
std::string D653(const TbolTitulo& t) { return Modulo10(Nosso(t, 8)); }
std::string C653(const TbolTitulo& t) {
  // The digit of D653 is not part of this free field; the fixed ends and the two 8-wide fields
  // fill it: 5 + 8 + 8 + 4.
  return "30000" + Nosso(t, 8) + Num(t.Cedente.CodigoEmpresaBanco, 8, "CodigoEmpresaBanco") + "0000";
}

// ---- 745
std::string D745(const TbolTitulo& t) { return Modulo11(Nosso(t, 11), 9); }
std::string C745(const TbolTitulo& t) {
  // The agreement code is trimmed before it is set to 9 places, so that blanks around it do not
  // count as characters.
  return "3" + Carteira(t, 3) + Num(Trim(t.Cedente.CodigoConvenio), 9, "CodigoConvenio") + Nosso(t, 11) + D745(t);
}

// ---- 748
std::string Cedente748(const TbolTitulo& t) {
  std::string a = Cedente(t, 5);
  // A beneficiary code that comes out as five zeros counts as not given, and the account number
  // takes its place.
  return a == "00000" ? NumeroConta(t, 5) : a;
}
std::string AgenciaPosto748(const TbolTitulo& t) {
  // These 4 + 2 + 5 = 11 characters go into both the digit and the free field, so the fallback of
  // Cedente748 reaches both.
  return Agencia(t, 4) + Num(Conta(t).PostoAgencia, 2, "PostoAgencia") + Cedente748(t);
}
std::string D748(const TbolTitulo& t) { return Modulo11(AgenciaPosto748(t) + Nosso(t, 8), 9); }
std::string C748(const TbolTitulo& t) {
  // Only the value 1 counts as registered here, whereas bank 399 takes anything but 0. The number
  // is joined with its digit and then treated as one field of 9 places.
  std::string s = std::string(t.CobrancaRegistrada == 1 ? "1" : "3") + Carteira(t, 1) +
                  Num(t.NossoNumero + D748(t), 9, "NossoNumero") + AgenciaPosto748(t) + "10";
  return s + Modulo11(s, 9);
}

// ---- 756
std::string D756(const TbolTitulo& t) {
  // The four weights repeat from the left over 21 characters, so the widths below decide which
  // weight a digit meets. Agency 0001, code 000000002, digit 5 and number 0000014 give 7 + 6 + 5 +
  // 7 + 12 = 37; the remainder is 4 and the digit 7.
  static constexpr int pesos[4] = {3, 1, 9, 7};
  std::string s = Agencia(t, 4) + Cedente(t, 9) + DigitoCedente(t) + Nosso(t, 7);
  int soma = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A character that is not a digit would still add some value to the sum, so it stops the
    // calculation instead.
    if (s[i] < '0' || s[i] > '9') throw EConvertError("'%s' is not a valid integer value", {s});
    soma += (s[i] - '0') * pesos[i % 4];
  }
  int r = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit one place, so both become 0.
  return IntToStr(r > 1 ? 11 - r : 0);
}
std::string C756(const TbolTitulo& t) {
  // Leading zeros go first, so a code stored as "000123456" fits the 6 places. D756 uses the same
  // code at 9 places, zeros included.
  std::string k = Num(RemoverZerosEsquerda(t.Cedente.CodigoCedente), 6, "CodigoCedente");
  return Carteira(t, 1) + Agencia(t, 4) + Carteira(t, 2) + k + DigitoCedente(t) + Nosso(t, 7) +
         Num(D756(t), 1, "DV") + NumEsquerda(t.Parcela, 3, "Parcela");
}

// ---- collection files
bool SemRemessa(const TbolRegraBanco& banco, TbolCobranca&, TStringList&) {
  // Banks without file support get functions of the same signature, so a caller can use the table
  // without testing for a missing entry. This pair raises an exception that names the bank.
  throw Exception("Geração de arquivo remessa não está disponível para o banco %s - %s", {banco.Codigo, banco.Nome});
}
bool SemRetorno(const TbolRegraBanco& banco, TbolCobranca&, const TStrings&) {
  throw Exception("Processamento de arquivo retorno não está disponível para o banco %s - %s",
                  {banco.Codigo, banco.Nome});
}
// This pair reports failure quietly. TbolCobranca::GerarRemessa then writes no file and passes the
// false on; LerRetorno does the same with its answer, but by then the titles are cleared and the
// layout is set.
bool RemessaFalsa(const TbolRegraBanco&, TbolCobranca&, TStringList&) { return false; }
bool RetornoFalso(const TbolRegraBanco&, TbolCobranca&, const TStrings&) { return false; }

using namespace bolFormatacao;

// clang-format off
const TbolRegraBanco TbolBanco001{"TbolBanco001", "001", "Banco do Brasil SA", D001, C001, F001, SemRemessa, SemRetorno};
// The rows are filled by position, so the digit function has to stand before the free field
// function. The class name must stay "TbolBanco" plus the three-digit code, since TbolCobranca
// builds exactly that text to find a bank.
const TbolRegraBanco TbolBanco004{"TbolBanco004", "004", "BANCO DO NORDESTE", D004, C004, F004, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco021{"TbolBanco021", "021", "BANESTES", D021, C021, F021, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco033{"TbolBanco033", "033", "Santander", D033, C033, F033, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco104{"TbolBanco104", "104", "Caixa Econ. Federal", D104, C104, F104, bolCaixa104::GerarRemessa, bolCaixa104::LerRetorno};
const TbolRegraBanco TbolBanco212{"TbolBanco212", "212", " Banco Original S/A", D212, C212, F212, SemRemessa, SemRetorno};
// Shares digit and free field with bank 212 but has a formatting function of its own, so a change
// to D212 or C212 reaches this bank too.
const TbolRegraBanco TbolBanco224{"TbolBanco224", "224", "BANCO FIBRA", D212, C212, F224, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco237{"TbolBanco237", "237", "BRADESCO S.A.", D237, C237, F237, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco246{"TbolBanco246", "246", "ABC do Brasil", D212, C212, F212, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco275{"TbolBanco275", "275", "Banco Real S.A.", D275, C275, F275, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco329{"TbolBanco329", "329", "QI SCD", D329, C329, F329, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco341{"TbolBanco341", "341", "Banco Itaú S.A.", D341, C341, F341, bolCnab400::GerarRemessa, bolCnab400::LerRetorno};
const TbolRegraBanco TbolBanco347{"TbolBanco347", "347", "SUDAMERIS", D347, C347, F347, SemRemessa, SemRetorno};
// The digit comes from bank 275's rule, while the free field is its own.
const TbolRegraBanco TbolBanco356{"TbolBanco356", "356", "Banco Real ABN AMRO", D275, C356, F356, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco399{"TbolBanco399", "399", "HSBC", D399, C399, F399, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco409{"TbolBanco409", "409", "UNIBANCO", D409, C409, F409, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco422{"TbolBanco422", "422", "Banco Safra", D422, C422, F422, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco453{"TbolBanco453", "453", "BANCO RURAL", D453, C453, F453, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco457{"TbolBanco457", "457", "UY3", D329, C329, F457, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco479{"TbolBanco479", "479", "Bank Boston", D479, C479, F479, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco604{"TbolBanco604", "604", "BANCO INDUSTRIAL DO BRASIL", D212, C212, F604, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco643{"TbolBanco643", "643", "Banco Pine S/A", D212, C212, F643, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco653{"TbolBanco653", "653", "Banco Indusval S. A. - Voiter", D653, C653, F653, bolCnab400::GerarRemessa, bolCnab400::LerRetorno};
const TbolRegraBanco TbolBanco707{"TbolBanco707", "707", "DAYCOVAL", D212, C212, F707, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco745{"TbolBanco745", "745", "CITIBANK", D745, C745, F745, SemRemessa, SemRetorno};
const TbolRegraBanco TbolBanco748{"TbolBanco748", "748", "SICREDI", D748, C748, F748, RemessaFalsa, RetornoFalso};
const TbolRegraBanco TbolBanco756{"TbolBanco756", "756", "SICOOB", D756, C756, F756, RemessaFalsa, RetornoFalso};
// clang-format on

}  // namespace

// The year comes from the title's document, not from the clock: a slip printed again in another
// year keeps its number and its code.
std::string AnoDocumento237(const TbolTitulo& t) {
  // A date of 0 means none was given. Formatting it would still yield a year, and a wrong number
  // would be printed without notice.
  if (t.DataDocumento == 0)
    throw Exception("A data do documento não foi informada: o nosso número do banco 237 com correspondente 422 "
                    "leva o ano do documento");
  return FormatDateTime("yy", t.DataDocumento);
}

// A new bank needs its row above, its address in this list and a higher count in both array types.
// If the count is raised without an address, the last entry is a null pointer. The entries point
// to constants that last as long as the program, so callers may keep them.
const std::array<const TbolRegraBanco*, 27>& RegrasBancos() {
  static const std::array<const TbolRegraBanco*, 27> regras{
      &TbolBanco001, &TbolBanco004, &TbolBanco021, &TbolBanco033, &TbolBanco104, &TbolBanco212, &TbolBanco224,
      &TbolBanco237, &TbolBanco246, &TbolBanco275, &TbolBanco329, &TbolBanco341, &TbolBanco347, &TbolBanco356,
      &TbolBanco399, &TbolBanco409, &TbolBanco422, &TbolBanco453, &TbolBanco457, &TbolBanco479, &TbolBanco604,
      &TbolBanco643, &TbolBanco653, &TbolBanco707, &TbolBanco745, &TbolBanco748, &TbolBanco756};
  return regras;
}
