// Bank 104, CNAB400 remittance and return, and the choice of layout.
#include "bolCaixa104.h"
#include "bolFontes.h"
#include "bolRotinas.h"

namespace bolCaixa104 {

using namespace bolFontes;
using F = TbolFormato;

namespace {

// Translates the bank's own return codes, which differ from the table in bolCnab400.cpp: code 2 is
// a write-off here and a confirmed registration there, so the two functions can't be merged. A
// code outside the table gives toRetornoOutrasOcorrencias instead of an error.
TTipoOcorrencia OcorrenciaRetorno(int codigo) {
  switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2: case 23: case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21: case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31: case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Joins the instructions with one space between them: "A" and "B" give "A B", a single one gets no
// space, and an empty list gives an empty text. The Mensagem field that takes the result has 30
// positions.
std::string InstrucoesNumaLinha(const TbolTitulo& t) {
  std::string texto;
  for (int i = 0; i < t.Instrucoes().Count(); ++i) texto += (i ? " " : "") + t.Instrucoes()[i];
  return texto;
}

}  // namespace

// An entry gives the start position, counted from 1, then the width, so neighbours must add up:
// the agency at 27 with 4 positions is followed by the account at 31, whose 11 positions lead to
// the digit at 42. The table is static and built on the first call; its functions capture nothing
// and take their values from the context, so it can be reused for any collection.
const TbolRegistro& HeaderRemessa400() {
  static const TbolRegistro r{"Header de remessa CNAB400 da Caixa", 400, {
      {1, 11, F::Fixo, "Identificacao", nullptr, nullptr, "01REMESSA01"},
      {12, 15, F::Texto, "Servico", [](const C&, V& v) { v.Texto = "COBRANCA"; }},
      {27, 4, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; }},
      {31, 11, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
      {42, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
      NomeCedente400(),
      {77, 3, F::Numero, "CodigoBanco", [](const C& c, V& v) { v.Texto = CodigoBanco(T(c)); }},
      {80, 15, F::Texto, "NomeBanco", [](const C&, V& v) { v.Texto = "C ECON FEDERAL"; }},
      DataArquivo400(),
      {390, 5, F::Numero, "NumeroArquivo", [](const C& c, V& v) { v.Texto = IntToStr(c.Cobranca->NumeroArquivo); }},
      {395, 6, F::Fixo, "Sequencia", nullptr, nullptr, "000001"},
  }};
  return r;
}

// A lambda builds the table on the first call, because fields shared with the other CNAB400
// layouts must be added before the list becomes constant. SeuNumero goes out twice, in 25
// positions at 38 and in 10 at 111; species and acceptance are fixed text whatever the title
// holds.
const TbolRegistro& DetalheRemessa400() {
  static const TbolRegistro r = [] {
    TbolRegistro d{"Detalhe de remessa CNAB400 da Caixa", 400, {
        {22, 11, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
        {33, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
        {36, 2, F::Zeros, "Zeros"},
        {38, 25, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; }},
        {63, 10, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = NossoNumeroArquivo(T(c)); }},
        {73, 1, F::Numero, "DigitoNossoNumero", [](const C& c, V& v) { v.Texto = T(c).CalcularDigitoNossoNumero(); }},
        {77, 30, F::Texto, "Mensagem", [](const C& c, V& v) { v.Texto = InstrucoesNumaLinha(T(c)); }},
        {107, 2, F::Numero, "Carteira", [](const C& c, V& v) { v.Texto = T(c).Carteira; }},
        {109, 2, F::Numero, "Ocorrencia", [](const C& c, V& v) { v.Texto = CodigoMovimento(T(c)); }},
        {111, 10, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; }},
        {121, 6, F::Data6, "DataVencimento", [](const C& c, V& v) { v.Data = T(c).DataVencimento; }},
        {127, 13, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; }},
        {140, 3, F::Numero, "CodigoBanco", [](const C& c, V& v) { v.Texto = CodigoBanco(T(c)); }},
        {143, 5, F::Zeros, "AgenciaCobradora"},
        {148, 2, F::Fixo, "EspecieDocumento", nullptr, nullptr, "09"},
        {150, 1, F::Fixo, "Aceite", nullptr, nullptr, "N"},
        {151, 6, F::Data6, "DataDocumento", [](const C& c, V& v) { v.Data = T(c).DataDocumento; }},
        {161, 58, F::Zeros, "Zeros"},
    }};
    // The fields above start at position 22, so the shared opening ones are inserted in front of
    // them.
    std::vector<TbolCampo> inicio = InicioDetalhe400();
    d.Campos.insert(d.Campos.begin(), inicio.begin(), inicio.end());
    for (TbolCampo& f : CamposSacado400(40)) d.Campos.push_back(f);
    d.Campos.push_back({352, 16, F::Zeros, "Zeros"});
    d.Campos.push_back({390, 4, F::Fixo, "Zeros", nullptr, nullptr, "0000"});
    d.Campos.push_back({394, 1, F::Fixo, "Moeda", nullptr, nullptr, "1"});
    d.Campos.push_back(Sequencia400());
    return d;
  }();
  return r;
}

const TbolRegistro& HeaderRetorno400() {
  static const TbolRegistro r{"Header de retorno CNAB400 da Caixa", 400, {
      {1, 19, F::Fixo, "Identificacao", nullptr, nullptr, "02RETORNO01COBRANCA"},
      NomeCedente400(),
      {77, 3, F::Fixo, "CodigoBanco", nullptr, nullptr, "104"},
      DataArquivo400(),
      {390, 5, F::Numero, "NumeroArquivo", [](const C& c, V& v) { v.Texto = IntToStr(c.Cobranca->NumeroArquivo); },
       [](C& c, const L& v) { c.Cobranca->NumeroArquivo = StrToInt(Trim(v.Texto)); }},
      {395, 6, F::Fixo, "Sequencia", nullptr, nullptr, "000001"},
  }};
  return r;
}

// The fields written out here pair a writer with a reader over the same positions, so moving one
// serves both directions, but a change in what it holds has to be made in both functions.
const TbolRegistro& DetalheRetorno400() {
  static const TbolRegistro r = [] {
    TbolRegistro d{"Detalhe de retorno CNAB400 da Caixa", 400, {
      {22, 11, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; },
       [](C& c, const L& v) { CedenteLido(c).NumeroConta = v.Texto; }},
      {33, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; },
       [](C& c, const L& v) { CedenteLido(c).DigitoConta = v.Texto; }},
      {38, 25, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; },
       [](C& c, const L& v) { Lido(c).SeuNumero = v.Texto; }},
      {63, 10, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = T(c).NossoNumero; },
       [](C& c, const L& v) { Lido(c).NossoNumero = v.Texto; }},
      {80, 3, F::Numero, "Ocorrencia", [](const C& c, V& v) { v.Texto = T(c).OcorrenciaOriginal; },
       [](C& c, const L& v) {
         // The code has three positions: "021" is kept here as text, then converted to 21 and
         // mapped to toRetornoLiquidado. The kept text still tells apart the codes that share one
         // occurrence.
         Lido(c).OcorrenciaOriginal = v.Texto;
         // The same text is stored as the rejection reason whatever the code, so a filled value
         // doesn't by itself mean a refusal.
         Lido(c).MotivoRejeicaoComando = v.Texto;
         Lido(c).TipoOcorrencia = OcorrenciaRetorno(StrToInt(Trim(v.Texto)));
       }},
      {107, 2, F::Numero, "Carteira", [](const C& c, V& v) { v.Texto = T(c).Carteira; },
       [](C& c, const L& v) { Lido(c).Carteira = v.Texto; }},
      {153, 13, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; },
       [](C& c, const L& v) { Lido(c).ValorDocumento = v.Valor; }},
    }};
    std::vector<TbolCampo> inicio = InicioDetalhe400();
    d.Campos.insert(d.Campos.begin(), inicio.begin(), inicio.end());
    for (TbolCampo& f : CamposValoresRetorno400()) d.Campos.push_back(f);
    // The credit date starts at 294 in this layout and at 296 in bolCnab400.cpp, so each file adds
    // its own field.
    d.Campos.push_back({294, 6, F::Data6, "DataCredito", [](const C& c, V& v) { v.Data = T(c).DataCredito; },
                        [](C& c, const L& v) { Lido(c).DataCredito = v.Data; }});
    d.Campos.push_back({325, 30, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; },
                        [](C& c, const L& v) { Lido(c).NomeSacado = v.Texto; }});
    d.Campos.push_back(Sequencia400());
    return d;
  }();
  return r;
}

bool GerarRemessa400(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa) {
  // Raises before EscreveRemessa400 is called, so an empty list leaves Remessa as it was.
  if (ACobranca.Titulos().Count() == 0) throw Exception("Não há títulos para gerar remessa");
  return EscreveRemessa400(ABanco, ACobranca, Remessa, HeaderRemessa400(), DetalheRemessa400());
}

// Needs at least one line in Retorno, which LerRetorno checks before calling. Length, kind of
// file, bank and trailer are checked in that order, and the details are read only after them.
void LerRetorno400(TbolCobranca& ACobranca, const TStrings& Retorno) {
  const std::string& primeira = Retorno[0];
  if (Length(primeira) != 400) {
    ACobranca.LayoutArquivo = laOutro;
    throw Exception("Tamanho de registro diferente de 400 bytes. Tamanho = %d bytes", {Length(primeira)});
  }
  ACobranca.LayoutArquivo = laCNAB400;
  // Copy counts from 1, and the mark is 2 + 7 + 2 + 8 = 19 characters long.
  if (Copy(primeira, 1, 19) != "02RETORNO01COBRANCA")
    throw Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  if (Copy(primeira, 77, 3) != "104")
    throw Exception("Este não é um retorno de cobrança do banco %s - %s", {"104", "Caixa Econ. Federal"});
  ConfereTrailer(ACobranca, Retorno, 1);
  LeRetorno400(ACobranca, Retorno, HeaderRetorno400(), DetalheRetorno400(), "104");
}

// The layout set in the collection picks the format. Any value but the two handled returns false
// without raising or touching Remessa, so the caller has to look at the result.
bool GerarRemessa(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa) {
  switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessa240(ACobranca, Remessa);
    case laCNAB400: return GerarRemessa400(ABanco, ACobranca, Remessa);
    default: return false;
  }
}

// The length of the first line picks the layout, not the LayoutArquivo set beforehand, which is
// overwritten with laOutro when the length is neither 240 nor 400. The function returns true or
// raises; it has no false result.
bool LerRetorno(const TbolRegraBanco&, TbolCobranca& ACobranca, const TStrings& Retorno) {
  // Cleared before any check, so a return refused below doesn't leave the titles of an earlier one
  // in the list.
  ACobranca.Titulos().Clear();
  if (Retorno.Count() == 0) throw Exception("O retorno está vazio. Não há dados para processar");
  int tamanho = Length(Retorno[0]);
  if (tamanho == 240)
    LerRetorno240(ACobranca, Retorno);
  else if (tamanho == 400)
    LerRetorno400(ACobranca, Retorno);
  else {
    ACobranca.LayoutArquivo = laOutro;
    throw Exception("Tamanho de registro inválido: %d", {tamanho});
  }
  return true;
}

}  // namespace bolCaixa104
