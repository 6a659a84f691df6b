/*
 * Writes remittances and reads returns in a CNAB400 layout for the bank described by the rule
 * passed in. Four static tables describe the header and detail records, and their functions move
 * values between a record and the collection, its titles and the assignor. Small functions
 * translate occurrences and species to and from the codes in the file. Writing hands two tables to
 * EscreveRemessa400; reading clears the titles, checks the header against the bank and then the
 * trailer, and only then hands the other two to LeRetorno400.
 */
#include "bolCnab400.h"

#include "bolFontes.h"
#include "bolRotinas.h"

namespace bolCnab400 {

using namespace bolFontes;
using F = TbolFormato;

namespace {

// An empty result means that the occurrence has no code in this remittance; the Ocorrencia field
// of DetalheRemessa tests for it, so a new default text here would disable that test.
std::string CodigoOcorrencia(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default: return "";
  }
}

// Several species share a code, so the way back loses detail: edDuplicataServicoIndicacao is
// written as "08", which EspecieRetorno reads as edDuplicataServico. Species without a code of
// their own become "99", read back as edOutros.
std::string CodigoEspecie(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil: case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria: case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico: case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
  }
}

// StrToInt(Trim(texto)), without the copies for a code of digits alone.
int Codigo(std::string_view texto) {
  // At most four digits are taken here, so n can't pass 9999 and can't overflow. "06" goes from 0
  // to 6; an empty text, a longer one or one with a space or sign is left to StrToInt.
  if (!texto.empty() && texto.size() <= 4) {
    int n = 0;
    for (char c : texto) {
      if (c < '0' || c > '9') return StrToInt(Trim(texto));
      n = n * 10 + (c - '0');
    }
    return n;
  }
  return StrToInt(Trim(texto));
}

// Codes for return records only; they don't mirror CodigoOcorrencia, where "02" asks for a
// write-off while 2 here confirms a registration. Unlisted codes give toRetornoOutrasOcorrencias.
TTipoOcorrencia OcorrenciaRetorno(int codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16: case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34: case 45: return toRetornoDespesasProtesto;
    case 35: case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40:
    case 41: case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
      return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
  }
}

// A blank field gives edOutros before any conversion to a number is tried. The writer of the same
// field does the reverse and leaves it blank for edOutros.
TEspecieDocumento EspecieRetorno(std::string_view texto) {
  if (Aparado(texto).empty()) return edOutros;
  switch (Codigo(texto)) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
  }
}

}  // namespace

// The account takes 5 positions at 33, after two zeros, and its digit follows at 33 + 5 = 38. The
// bank's code and name come from the collection's data, so the table isn't tied to one bank.
const TbolRegistro& HeaderRemessa() {
  static const TbolRegistro r{"Header de remessa CNAB400", 400, {
      {1, 11, F::Fixo, "Identificacao", nullptr, nullptr, "01REMESSA01"},
      {12, 15, F::Texto, "Servico", [](const C&, V& v) { v.Texto = "COBRANCA"; }},
      {27, 4, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; }},
      {31, 2, F::Zeros, "Zeros"},
      {33, 5, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
      {38, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
      NomeCedente400(),
      {77, 3, F::Numero, "CodigoBanco", [](const C& c, V& v) { v.Texto = CodigoBanco(T(c)); }},
      {80, 15, F::Texto, "NomeBanco", [](const C& c, V& v) { v.Texto = Conta(c).Banco.Nome(); }},
      DataArquivo400(),
      {395, 6, F::Fixo, "Sequencia", nullptr, nullptr, "000001"},
  }};
  return r;
}

// Built once, on the first call, by a lambda that joins the fields listed here with the shared
// opening, payer and sequence fields. Later calls return the same constant table.
const TbolRegistro& DetalheRemessa() {
  static const TbolRegistro r = [] {
    TbolRegistro d{"Detalhe de remessa CNAB400", 400, {
        {22, 2, F::Zeros, "Zeros"},
        {24, 5, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
        {29, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
        {38, 25, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; }},
        {63, 8, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = T(c).NossoNumero; }},
        {71, 13, F::Zeros, "Zeros"},
        {84, 3, F::Numero, "Carteira", [](const C& c, V& v) { v.Texto = T(c).Carteira; }},
        {108, 1, F::Fixo, "Carteira de cobrança", nullptr, nullptr, "I"},
        {109, 2, F::Numero, "Ocorrencia", [](const C& c, V& v) {
           v.Texto = CodigoOcorrencia(T(c).TipoOcorrencia);
           // Without this test an occurrence that can't be sent, such as one that belongs to a
           // return, would go on as an empty code.
           if (v.Texto.empty()) OcorrenciaInvalida(T(c));
         }},
        {111, 10, F::Texto, "NumeroDocumento", [](const C& c, V& v) { v.Texto = T(c).NumeroDocumento; }},
        {121, 6, F::Data6, "DataVencimento", [](const C& c, V& v) { v.Data = T(c).DataVencimento; }},
        {127, 13, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; }},
        {140, 3, F::Numero, "CodigoBanco", [](const C& c, V& v) { v.Texto = CodigoBanco(T(c)); }},
        {143, 5, F::Zeros, "Agencia cobradora"},
        {148, 2, F::Numero, "EspecieDocumento", [](const C& c, V& v) { v.Texto = CodigoEspecie(T(c).EspecieDocumento); }},
        {150, 1, F::Texto, "Aceite", [](const C& c, V& v) { v.Texto = T(c).AceiteDocumento == adSim ? "A" : "N"; }},
        {151, 6, F::Data6, "DataDocumento", [](const C& c, V& v) { v.Data = T(c).DataDocumento; }},
        {161, 13, F::Valor, "ValorMoraJuros", [](const C& c, V& v) { v.Valor = T(c).ValorMoraJuros; }},
        {174, 6, F::Data6, "DataDesconto", [](const C& c, V& v) { v.Data = T(c).DataDesconto; }},
        {180, 13, F::Valor, "ValorDesconto", [](const C& c, V& v) { v.Valor = T(c).ValorDesconto; }},
        {193, 13, F::Valor, "ValorIOF", [](const C& c, V& v) { v.Valor = T(c).ValorIOF; }},
        {206, 13, F::Valor, "ValorAbatimento", [](const C& c, V& v) { v.Valor = T(c).ValorAbatimento; }},
    }};
    std::vector<TbolCampo> inicio = InicioDetalhe400();
    d.Campos.insert(d.Campos.begin(), inicio.begin(), inicio.end());
    for (TbolCampo& f : CamposSacado400(30)) d.Campos.push_back(f);
    d.Campos.push_back(Sequencia400());
    return d;
  }();
  return r;
}

// The bank code is read into the assignor here, after LerRetorno has compared the same three
// positions with the rule's code. NumeroArquivo is trimmed and converted to a number when read.
const TbolRegistro& HeaderRetorno() {
  static const TbolRegistro r{"Header de retorno CNAB400", 400, {
      {1, 19, F::Fixo, "Identificacao", nullptr, nullptr, "02RETORNO01COBRANCA"},
      NomeCedente400(),
      {77, 3, F::Numero, "CodigoBanco", [](const C& c, V& v) { v.Texto = CodigoBanco(T(c)); },
       [](C& c, const L& v) { CedenteLido(c).CodigoBanco = v.Texto; }},
      DataArquivo400(),
      {109, 5, F::Numero, "NumeroArquivo", [](const C& c, V& v) { v.Texto = IntToStr(c.Cobranca->NumeroArquivo); },
       [](C& c, const L& v) { c.Cobranca->NumeroArquivo = StrToInt(Trim(v.Texto)); }},
      {395, 6, F::Fixo, "Sequencia", nullptr, nullptr, "000001"},
  }};
  return r;
}

const TbolRegistro& DetalheRetorno() {
  static const TbolRegistro r = [] {
    TbolRegistro d{"Detalhe de retorno CNAB400", 400, {
      {24, 5, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; },
       [](C& c, const L& v) {
         CedenteLido(c).NumeroConta = v.Texto;
         // The account number also serves as the assignor code, and its digit below as that code's
         // digit, so a change to the account field alters both pairs.
         CedenteLido(c).CodigoCedente = v.Texto;
       }},
      {29, 1, F::Texto, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; },
       [](C& c, const L& v) {
         CedenteLido(c).DigitoConta = v.Texto;
         CedenteLido(c).DigitoCodigoCedente = v.Texto;
       }},
      {38, 25, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; },
       [](C& c, const L& v) { Lido(c).SeuNumero = v.Texto; }},
      {63, 8, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = T(c).NossoNumero; },
       [](C& c, const L& v) { Lido(c).NossoNumero = v.Texto; }},
      {83, 3, F::Numero, "Carteira", [](const C& c, V& v) { v.Texto = T(c).Carteira; },
       [](C& c, const L& v) { Lido(c).Carteira = v.Texto; }},
      {109, 2, F::Numero, "Ocorrencia", [](const C& c, V& v) { v.Texto = T(c).OcorrenciaOriginal; },
       [](C& c, const L& v) {
         // The text is kept as read, since the mapping can't be undone: "06" and "08" both become
         // toRetornoLiquidado, and only OcorrenciaOriginal tells which one came.
         Lido(c).OcorrenciaOriginal = v.Texto;
         Lido(c).TipoOcorrencia = OcorrenciaRetorno(Codigo(v.Texto));
       }},
      {153, 13, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; },
       [](C& c, const L& v) { Lido(c).ValorDocumento = v.Valor; }},
      {174, 2, F::TextoBranco, "EspecieDocumento",
       [](const C& c, V& v) { v.Texto = T(c).EspecieDocumento == edOutros ? "" : CodigoEspecie(T(c).EspecieDocumento); },
       [](C& c, const L& v) { Lido(c).EspecieDocumento = EspecieRetorno(v.Texto); }},
    }};
    std::vector<TbolCampo> inicio = InicioDetalhe400();
    d.Campos.insert(d.Campos.begin(), inicio.begin(), inicio.end());
    // These value fields are shared with the return table in bolCaixa400.cpp, so a change to them
    // reaches both layouts.
    for (TbolCampo& f : CamposValoresRetorno400()) d.Campos.push_back(f);
    d.Campos.push_back({296, 6, F::Data6, "DataCredito", [](const C& c, V& v) { v.Data = T(c).DataCredito; },
                        [](C& c, const L& v) { Lido(c).DataCredito = v.Data; }});
    d.Campos.push_back({325, 30, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; },
                        [](C& c, const L& v) {
                          Lido(c).NomeSacado = v.Texto;
                          // Set along with the name, so the title gets tiOutro instead of keeping
                          // whatever type it had before.
                          Lido(c).TipoInscricaoSacado = tiOutro;
                        }});
    d.Campos.push_back(Sequencia400());
    return d;
  }();
  return r;
}

// Always writes this layout, without looking at LayoutArquivo, and returns what EscreveRemessa400
// returns.
bool GerarRemessa(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa) {
  return EscreveRemessa400(ABanco, ACobranca, Remessa, HeaderRemessa(), DetalheRemessa());
}

// Problems found here are raised, not returned: the result is true whenever the function comes to
// its end. The titles go first, so a refused file leaves none from an earlier reading.
bool LerRetorno(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, const TStrings& Retorno) {
  ACobranca.Titulos().Clear();
  if (Retorno.Count() == 0) throw Exception("O retorno está vazio. Não há dados para processar");
  const std::string& header = Retorno[0];
  if (Copy(header, 1, 19) != "02RETORNO01COBRANCA")
    throw Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
  // Compared as text, so the rule's code needs all three characters: "001" in the file doesn't
  // match "1".
  if (Copy(header, 77, 3) != ABanco.Codigo)
    throw Exception("Este não é um retorno de cobrança do banco %s - %s", {ABanco.Codigo, ABanco.Nome});
  // Comes after the header checks, so a file of another kind or bank is reported as such before
  // its trailer is looked at.
  ConfereTrailer(ACobranca, Retorno, 1);
  LeRetorno400(ACobranca, Retorno, HeaderRetorno(), DetalheRetorno(), ABanco.Codigo);
  return true;
}

}  // namespace bolCnab400
