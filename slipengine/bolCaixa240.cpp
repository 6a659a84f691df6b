// Bank 104, CNAB240: file header, batch header, segments P and Q, trailers; returns with
// segments T and U.
#include "bolCaixa104.h"
#include "bolCampos.h"
#include "bolFontes.h"
#include "bolRotinas.h"

namespace bolCaixa104 {

using namespace bolFontes;
using F = TbolFormato;

namespace {

// Used in exception texts only; the file header writes its own, longer form of the name.
const char* const NomeBanco = "Caixa Econ. Federal";

// One check digit over agency (5) and account (12) joined, leaving out the separate digits of
// each. The widths are those of the agency and account fields in the headers and segment P, so a
// change to one has to reach the other.
std::string DigitoAgenciaConta(const C& c) {
  return Modulo11(bolCampos::Num(Conta(c).CodigoAgencia, 5, "CodigoAgencia") +
                      bolCampos::Num(Conta(c).NumeroConta, 12, "NumeroConta"),
                  9);
}

// The switch has no default, so a value outside the four cases falls through to the exception
// below.
std::string CodigoEmissao(const TbolTitulo& t) {
  switch (t.EmissaoBoleto) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    case ebBancoNaoReemite: return "52";
  }
  // Raised while segment P is being composed, which stops the whole remittance; both numbers are
  // given so that the title can be found.
  throw Exception("Identificação inválida de emissão de boleto em remessa - Nosso número: %s / Seu número: %s",
                  {t.NossoNumero, t.SeuNumero});
}

// A kind without a code of its own goes out as 99 and does not stop the remittance, unlike an
// unknown command or issue mode.
std::string CodigoEspecie(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
  }
}

// Several codes can share one type (3 and 30, 6 and 17), so the type cannot be turned back into
// the code. An unknown code is not an error: it becomes toRetornoOutrasOcorrencias, and segment T
// keeps the original text beside it.
TTipoOcorrencia OcorrenciaRetorno(int codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: case 30: return toRetornoRegistroRecusado;
    case 6: case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Whole days from the due date to a later date, or none.
int DiasApos(TDateTime vencimento, TDateTime data) {
  // Trunc drops the part of a day: a due date of 45000 and a date of 45002.75 give 2. An equal or
  // earlier date, and so also a zero one, gives 0 and never a negative count.
  return data > vencimento ? static_cast<int>(Trunc(data - vencimento)) : 0;
}

// The fields that start every batch line: bank, batch, record type.
std::vector<TbolCampo> Inicio(const char* lote, const char* tipo) {
  // In each field the first two numbers are the starting column, counted from 1, and the width:
  // these three cover columns 1 to 3, 4 to 7, and 8.
  return {{1, 3, F::Fixo, "CodigoBanco", nullptr, nullptr, "104"},
          {4, 4, F::Fixo, "Lote", nullptr, nullptr, lote},
          {8, 1, F::Fixo, "TipoRegistro", nullptr, nullptr, tipo}};
}

// The sequence in the batch of a title's two segments: 2 × index + 1 for the first (P, T), + 2 for
// the second (Q, U).
TbolCampo SequenciaPrimeiro() {
  // The index starts at 0, so the first title has sequences 1 and 2 and the second 3 and 4. The
  // field only writes; on a return the sequence is checked by ConfereSegmentos.
  return {9, 5, F::Numero, "Sequencia", [](const C& c, V& v) { v.Texto = IntToStr(2 * c.Indice + 1); }};
}
TbolCampo SequenciaSegundo() {
  return {9, 5, F::Numero, "Sequencia", [](const C& c, V& v) { v.Texto = IntToStr(2 * c.Indice + 2); }};
}

// Puts the common fields in front of the given ones, so a layout lists only what comes from column
// 9 on. Fields must not repeat columns 1 to 8.
TbolRegistro Registro(const char* nome, const char* lote, const char* tipo, std::vector<TbolCampo> campos) {
  TbolRegistro r{nome, 240, Inicio(lote, tipo)};
  for (TbolCampo& f : campos) r.Campos.push_back(f);
  return r;
}

}  // namespace

// Segments P and Q both call this, so the two lines of a title carry the same code.
std::string CodigoMovimento(const TbolTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    // This command and the change of name or address share code 31, so the code alone does not
    // tell them apart.
    case toRemessaDispensarJuros: return "31";
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    // Has to raise, since no value is returned after it.
    default: OcorrenciaInvalida(t);
  }
}

std::string NossoNumeroArquivo(const TbolTitulo& t) {
  const std::string n = Trim(t.NossoNumero);
  // Starts from the length and is then cleared by the first character that is not a digit, so it
  // stays true for exactly 17 digits and nothing else.
  bool digitos = n.size() == 17;
  for (char d : n) digitos = digitos && d >= '0' && d <= '9';
  // 14000000000012345 becomes 000000000012345. The first two digits are dropped without checking
  // that they are 14, and a number of another form comes back untrimmed.
  return digitos ? n.substr(2) : t.NossoNumero;
}

// The layout is built on the first call and shared by reference afterwards. In a field, the first
// function fills the value for writing and the second stores a value that was read, while a fixed
// field carries its text last.
const TbolRegistro& HeaderArquivo240() {
  // The assignor comes from the title in the context, so one must be set before writing. Reading
  // stores it through CedenteLido, not in a title. File number and date have no reading function
  // here; they are taken from the batch header.
  static const TbolRegistro r = Registro("Header de arquivo CNAB240", "0000", "0", {
      {18, 1, F::Numero, "TipoInscricao", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Cedente.TipoInscricao, false, "3"); },
       [](C& c, const L& v) { CedenteLido(c).TipoInscricao = InscricaoLida(v.Texto, false); }},
      {19, 14, F::Numero, "NumeroCPFCGC", [](const C& c, V& v) { v.Texto = T(c).Cedente.NumeroCPFCGC; },
       [](C& c, const L& v) { CedenteLido(c).NumeroCPFCGC = v.Texto; }},
      {33, 16, F::Numero, "CodigoCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.CodigoCedente; },
       [](C& c, const L& v) { CedenteLido(c).CodigoCedente = v.Texto; }},
      {53, 5, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; },
       [](C& c, const L& v) { CedenteLido(c).CodigoAgencia = v.Texto; }},
      {58, 1, F::Numero, "DigitoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).DigitoAgencia; },
       [](C& c, const L& v) { CedenteLido(c).DigitoAgencia = v.Texto; }},
      {59, 12, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; },
       [](C& c, const L& v) { CedenteLido(c).NumeroConta = v.Texto; }},
      {71, 1, F::Numero, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; },
       [](C& c, const L& v) { CedenteLido(c).DigitoConta = v.Texto; }},
      {72, 1, F::Numero, "DigitoAgenciaConta", [](const C& c, V& v) { v.Texto = DigitoAgenciaConta(c); }},
      {73, 30, F::Texto, "NomeCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.Nome; },
       [](C& c, const L& v) { CedenteLido(c).Nome = Aparado(v.Texto); }},
      {103, 30, F::Texto, "NomeBanco", [](const C&, V& v) { v.Texto = "CAIXA ECONOMICA FEDERAL"; }},
      {143, 1, F::Numero, "Remessa/retorno", [](const C&, V& v) { v.Texto = "1"; }},
      {144, 8, F::Data8, "DataArquivo", [](const C& c, V& v) { v.Data = c.Cobranca->DataArquivo; }},
      {152, 6, F::Hora6, "HoraArquivo", [](const C& c, V& v) { v.Data = c.Cobranca->DataArquivo; }},
      {158, 6, F::Numero, "NumeroArquivo", [](const C& c, V& v) { v.Texto = IntToStr(c.Cobranca->NumeroArquivo); }},
      {164, 3, F::Fixo, "VersaoLayout", nullptr, nullptr, "030"},
      {167, 5, F::Zeros, "Densidade"},
      {192, 20, F::Texto, "UsoEmpresa",
       [](const C& c, V& v) { v.Texto = c.Cobranca->TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : ""; }},
  });
  return r;
}

// The inscription number has 15 columns here against 14 in the file header, so the fields from the
// assignor code to the assignor name start one column further right than there.
const TbolRegistro& HeaderLote240() {
  // Only the file number and date are stored on reading, and they go straight to the collection.
  // StrToInt raises on a number that cannot be converted, whereas the trailers turn one into -1.
  static const TbolRegistro r = Registro("Header de lote CNAB240", "0001", "1", {
      {9, 1, F::Texto, "Operacao", [](const C&, V& v) { v.Texto = "R"; }},
      {10, 2, F::Fixo, "Servico", nullptr, nullptr, "01"},
      {12, 2, F::Fixo, "Zeros", nullptr, nullptr, "00"},
      {14, 3, F::Fixo, "VersaoLayout", nullptr, nullptr, "020"},
      {18, 1, F::Numero, "TipoInscricao", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Cedente.TipoInscricao, false, "3"); }},
      {19, 15, F::Numero, "NumeroCPFCGC", [](const C& c, V& v) { v.Texto = T(c).Cedente.NumeroCPFCGC; }},
      {34, 16, F::Numero, "CodigoCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.CodigoCedente; }},
      {54, 5, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; }},
      {59, 1, F::Numero, "DigitoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).DigitoAgencia; }},
      {60, 12, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
      {72, 1, F::Numero, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
      {73, 1, F::Numero, "DigitoAgenciaConta", [](const C& c, V& v) { v.Texto = DigitoAgenciaConta(c); }},
      {74, 30, F::Texto, "NomeCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.Nome; }},
      {184, 8, F::Numero, "NumeroArquivo", [](const C& c, V& v) { v.Texto = IntToStr(c.Cobranca->NumeroArquivo); },
       [](C& c, const L& v) { c.Cobranca->NumeroArquivo = StrToInt(Trim(v.Texto)); }},
      {192, 8, F::Data8, "DataArquivo", [](const C& c, V& v) { v.Data = c.Cobranca->DataArquivo; },
       [](C& c, const L& v) { c.Cobranca->DataArquivo = v.Data; }},
  });
  return r;
}

// Interest and discount are each sent as a group decided by the amount. Without a positive amount
// the code is 4 for interest or 0 for discount, and date and value are zeroed too, so a date left
// in the title does not go out alone.
const TbolRegistro& SegmentoP() {
  // Protest and write-off take code 1 only when their date is after the due date, and their days
  // come from DiasApos. Due on the 10th with protest on the 15th gives code 1 and 5 days; with no
  // later date, code 3 and 0 days. SeuNumero goes out twice, as an 11-wide number and as 25-wide
  // text.
  static const TbolRegistro r = Registro("Segmento P", "0001", "3", {
      SequenciaPrimeiro(),
      {14, 1, F::Fixo, "Segmento", nullptr, nullptr, "P"},
      {16, 2, F::Numero, "Movimento", [](const C& c, V& v) { v.Texto = CodigoMovimento(T(c)); }},
      {18, 5, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; }},
      {23, 1, F::Numero, "DigitoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).DigitoAgencia; }},
      {24, 12, F::Numero, "NumeroConta", [](const C& c, V& v) { v.Texto = Conta(c).NumeroConta; }},
      {36, 1, F::Numero, "DigitoConta", [](const C& c, V& v) { v.Texto = Conta(c).DigitoConta; }},
      {37, 1, F::Numero, "DigitoAgenciaConta", [](const C& c, V& v) { v.Texto = DigitoAgenciaConta(c); }},
      {47, 11, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = NossoNumeroArquivo(T(c)); }},
      {58, 3, F::Fixo, "Carteira", nullptr, nullptr, "111"},
      {61, 2, F::Numero, "EmissaoDistribuicao", [](const C& c, V& v) { v.Texto = CodigoEmissao(T(c)); }},
      {63, 11, F::Numero, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; }},
      {78, 8, F::Data8, "DataVencimento", [](const C& c, V& v) { v.Data = T(c).DataVencimento; }},
      {86, 15, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; }},
      {101, 5, F::Zeros, "AgenciaCobradora"},
      {107, 2, F::Numero, "EspecieDocumento", [](const C& c, V& v) { v.Texto = CodigoEspecie(T(c).EspecieDocumento); }},
      {109, 1, F::Texto, "Aceite", [](const C& c, V& v) { v.Texto = T(c).AceiteDocumento == adSim ? "A" : "N"; }},
      {110, 8, F::Data8, "DataDocumento", [](const C& c, V& v) { v.Data = T(c).DataDocumento; }},
      {118, 1, F::Numero, "CodigoJuros", [](const C& c, V& v) { v.Texto = T(c).ValorMoraJuros > Currency(0) ? "1" : "4"; }},
      {119, 8, F::Data8, "DataJuros",
       [](const C& c, V& v) { v.Data = T(c).ValorMoraJuros > Currency(0) ? T(c).DataMoraJuros : 0; }},
      {127, 15, F::Valor, "ValorMoraJuros",
       [](const C& c, V& v) { v.Valor = T(c).ValorMoraJuros > Currency(0) ? T(c).ValorMoraJuros : Currency(0); }},
      {142, 1, F::Numero, "CodigoDesconto", [](const C& c, V& v) { v.Texto = T(c).ValorDesconto > Currency(0) ? "1" : "0"; }},
      {143, 8, F::Data8, "DataDesconto",
       [](const C& c, V& v) { v.Data = T(c).ValorDesconto > Currency(0) ? T(c).DataDesconto : 0; }},
      {151, 15, F::Valor, "ValorDesconto",
       [](const C& c, V& v) { v.Valor = T(c).ValorDesconto > Currency(0) ? T(c).ValorDesconto : Currency(0); }},
      {166, 15, F::Valor, "ValorIOF", [](const C& c, V& v) { v.Valor = T(c).ValorIOF; }},
      {181, 15, F::Valor, "ValorAbatimento", [](const C& c, V& v) { v.Valor = T(c).ValorAbatimento; }},
      {196, 25, F::Texto, "UsoEmpresa", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; }},
      {221, 1, F::Numero, "CodigoProtesto",
       [](const C& c, V& v) { v.Texto = T(c).DataProtesto > T(c).DataVencimento ? "1" : "3"; }},
      {222, 2, F::Numero, "DiasProtesto",
       [](const C& c, V& v) { v.Texto = IntToStr(DiasApos(T(c).DataVencimento, T(c).DataProtesto)); }},
      {224, 1, F::Numero, "CodigoBaixa", [](const C& c, V& v) { v.Texto = T(c).DataBaixa > T(c).DataVencimento ? "1" : "2"; }},
      {225, 3, F::Numero, "DiasBaixa",
       [](const C& c, V& v) { v.Texto = IntToStr(DiasApos(T(c).DataVencimento, T(c).DataBaixa)); }},
      {228, 2, F::Fixo, "Moeda", nullptr, nullptr, "09"},
  });
  return r;
}

// Carries the payer of the title whose segment P was just written, and relies on the same context
// index for its sequence. EnderecoSacado composes the address directly in the field's own text, so
// nothing is assigned there.
const TbolRegistro& SegmentoQ() {
  static const TbolRegistro r = Registro("Segmento Q", "0001", "3", {
      SequenciaSegundo(),
      {14, 1, F::Fixo, "Segmento", nullptr, nullptr, "Q"},
      {16, 2, F::Numero, "Movimento", [](const C& c, V& v) { v.Texto = CodigoMovimento(T(c)); }},
      {18, 1, F::Numero, "TipoInscricaoSacado", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Sacado.TipoInscricao, false, "9"); }},
      {19, 15, F::Numero, "NumeroCPFCGCSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.NumeroCPFCGC; }},
      {34, 40, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; }},
      {74, 40, F::Texto, "EnderecoSacado", [](const C& c, V& v) { EnderecoSacado(T(c), v.Texto.Proprio()); }},
      {114, 15, F::Texto, "BairroSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Bairro; }},
      {129, 8, F::TextoZeros, "CEPSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.CEP(); }},
      {137, 15, F::Texto, "CidadeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Cidade; }},
      {152, 2, F::TextoBranco, "EstadoSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Estado(); }},
      {154, 1, F::Fixo, "TipoInscricaoAvalista", nullptr, nullptr, "0"},
      {155, 15, F::Zeros, "InscricaoAvalista"},
  });
  return r;
}

// Reading fills the record that the context points to, so c.Lido must be set first. The slip
// number starts at column 47 as in segment P, but is 10 wide here and 11 there.
const TbolRegistro& SegmentoT() {
  static const TbolRegistro r = Registro("Segmento T", "0001", "3", {
      SequenciaPrimeiro(),
      {14, 1, F::Fixo, "Segmento", nullptr, nullptr, "T"},
      {16, 2, F::Numero, "Ocorrencia", [](const C& c, V& v) { v.Texto = T(c).OcorrenciaOriginal; },
       [](C& c, const L& v) {
         // The text is kept as it came, because the mapped type loses the exact code and the
         // writing function of this field needs it.
         Lido(c).OcorrenciaOriginal = v.Texto;
         // The text 06 becomes 6 and then toRetornoLiquidado.
         Lido(c).TipoOcorrencia = OcorrenciaRetorno(StrToInt(Trim(v.Texto)));
       }},
      {47, 10, F::Numero, "NossoNumero", [](const C& c, V& v) { v.Texto = T(c).NossoNumero; },
       [](C& c, const L& v) { Lido(c).NossoNumero = v.Texto; }},
      {59, 11, F::Texto, "SeuNumero", [](const C& c, V& v) { v.Texto = T(c).SeuNumero; },
       [](C& c, const L& v) { Lido(c).SeuNumero = v.Texto; }},
      {74, 8, F::Data8, "DataVencimento", [](const C& c, V& v) { v.Data = T(c).DataVencimento; },
       [](C& c, const L& v) { Lido(c).DataVencimento = v.Data; }},
      {82, 15, F::Valor, "ValorDocumento", [](const C& c, V& v) { v.Valor = T(c).ValorDocumento; },
       [](C& c, const L& v) { Lido(c).ValorDocumento = v.Valor; }},
      {133, 1, F::Numero, "TipoInscricaoSacado", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Sacado.TipoInscricao, false, "9"); },
       [](C& c, const L& v) { Lido(c).TipoInscricaoSacado = InscricaoLida(v.Texto, false); }},
      {134, 15, F::Numero, "NumeroCPFCGCSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.NumeroCPFCGC; },
       [](C& c, const L& v) { Lido(c).NumeroCPFCGCSacado = v.Texto; }},
      {149, 40, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; },
       [](C& c, const L& v) { Lido(c).NomeSacado = Aparado(v.Texto); }},
      {199, 15, F::Valor, "ValorDespesaCobranca", [](const C& c, V& v) { v.Valor = T(c).ValorDespesaCobranca; },
       [](C& c, const L& v) { Lido(c).ValorDespesaCobranca = v.Valor; }},
      {214, 10, F::Texto, "MotivoRejeicao", [](const C& c, V& v) { v.Texto = T(c).MotivoRejeicaoComando; },
       [](C& c, const L& v) { Lido(c).MotivoRejeicaoComando = v.Texto; }},
  });
  return r;
}

// Adds amounts and the credit date to the record that segment T has filled, so both must be read
// with the same c.Lido. It has no occurrence field; that comes from T alone.
const TbolRegistro& SegmentoU() {
  static const TbolRegistro r = Registro("Segmento U", "0001", "3", {
      SequenciaSegundo(),
      {14, 1, F::Fixo, "Segmento", nullptr, nullptr, "U"},
      {18, 15, F::Valor, "ValorMoraJuros", [](const C& c, V& v) { v.Valor = T(c).ValorMoraJuros; },
       [](C& c, const L& v) { Lido(c).ValorMoraJuros = v.Valor; }},
      {33, 15, F::Valor, "ValorDesconto", [](const C& c, V& v) { v.Valor = T(c).ValorDesconto; },
       [](C& c, const L& v) { Lido(c).ValorDesconto = v.Valor; }},
      {48, 15, F::Valor, "ValorAbatimento", [](const C& c, V& v) { v.Valor = T(c).ValorAbatimento; },
       [](C& c, const L& v) { Lido(c).ValorAbatimento = v.Valor; }},
      {63, 15, F::Valor, "ValorIOF", [](const C& c, V& v) { v.Valor = T(c).ValorIOF; },
       [](C& c, const L& v) { Lido(c).ValorIOF = v.Valor; }},
      {108, 15, F::Valor, "ValorOutrasDespesas", [](const C& c, V& v) { v.Valor = T(c).ValorOutrasDespesas; },
       [](C& c, const L& v) { Lido(c).ValorOutrasDespesas = v.Valor; }},
      {123, 15, F::Valor, "ValorOutrosCreditos", [](const C& c, V& v) { v.Valor = T(c).ValorOutrosCreditos; },
       [](C& c, const L& v) { Lido(c).ValorOutrosCreditos = v.Valor; }},
      {146, 8, F::Data8, "DataCredito", [](const C& c, V& v) { v.Data = T(c).DataCredito; },
       [](C& c, const L& v) { Lido(c).DataCredito = v.Data; }},
  });
  return r;
}

// On writing, Linhas counts the lines before this one. That includes the file header, which is
// outside the batch, and leaves out this trailer, which is inside, so the two cancel: 3 titles
// give 1 + 1 + 6 = 8 lines, and the batch has 1 + 6 + 1 = 8.
const TbolRegistro& TrailerLote240() {
  static const TbolRegistro r = Registro("Trailer de lote CNAB240", "0001", "5", {
      {18, 6, F::Numero, "QuantidadeRegistros", [](const C& c, V& v) { v.Texto = IntToStr(c.Linhas); },
       [](C& c, const L& v) { c.RegistrosLote = StrToIntDef(Trim(v.Texto), -1); }},
      {24, 23, F::Zeros, "Totais"},
      {70, 23, F::Zeros, "Totais"},
  });
  return r;
}

// Here the trailer has to add itself: for 3 titles there are 9 lines before it and the file has
// 10. In both trailers, a count that cannot be read becomes -1, which matches no real count.
const TbolRegistro& TrailerArquivo240() {
  static const TbolRegistro r = Registro("Trailer de arquivo CNAB240", "9999", "9", {
      {18, 6, F::Numero, "QuantidadeLotes", [](const C&, V& v) { v.Texto = "1"; },
       [](C& c, const L& v) { c.Lotes = StrToIntDef(Trim(v.Texto), -1); }},
      {24, 6, F::Numero, "QuantidadeRegistros", [](const C& c, V& v) { v.Texto = IntToStr(c.Linhas + 1); },
       [](C& c, const L& v) { c.RegistrosArquivo = StrToIntDef(Trim(v.Texto), -1); }},
  });
  return r;
}

// Returns true or raises. An exception raised at a later title leaves the lines already composed
// in Remessa, so the caller must not use the list after a failure.
bool GerarRemessa240(TbolCobranca& ACobranca, TStringList& Remessa) {
  Remessa.Clear();
  TbolTituloList& titulos = ACobranca.Titulos();
  if (titulos.Count() == 0) throw Exception("Não há títulos para gerar remessa");
  auto confere = [](const TbolTitulo& t) {
    if (CodigoBanco(t) != "104")
      throw Exception("O título (Nosso Número: %s) não pertence ao banco %s (%s)", {t.NossoNumero, "104", NomeBanco});
  };
  C c;
  c.Cobranca = &ACobranca;
  c.Titulos = titulos.Count();
  // The headers are composed from the first title, whose assignor and account therefore stand for
  // the whole file. Its bank is checked before any line is written.
  c.Titulo = titulos.Items(0);
  confere(*c.Titulo);
  auto acrescenta = [&](const TbolRegistro& r) {
    Remessa.Add(MontaRegistro(r, c));
    // Updated after the line is added, because the trailers count from it. Adding a line by
    // another route would make their totals wrong.
    c.Linhas = Remessa.Count();
  };
  acrescenta(HeaderArquivo240());
  acrescenta(HeaderLote240());
  for (int i = 0; i < titulos.Count(); ++i) {
    c.Titulo = titulos.Items(i);
    // Gives the sequences of segments P and Q, so it must be set before either is composed.
    c.Indice = i;
    confere(*c.Titulo);
    acrescenta(SegmentoP());
    acrescenta(SegmentoQ());
  }
  // This trailer goes first so that the count in the file trailer includes it.
  acrescenta(TrailerLote240());
  acrescenta(TrailerArquivo240());
  return true;
}

namespace {

// The details of the batch (from the third line to the third-last): each a segment T or U (record
// type "3") whose sequence in the batch is its place, and each U right after the T of the same
// title, whose sequence is one less. A T may come without its U.
void ConfereSegmentos(const TbolCobranca& ACobranca, const TStrings& Retorno) {
  const int n = Retorno.Count();
  // Index 0 and 1 are the headers and the last two the trailers. A file of 4 lines has no details
  // and passes.
  for (int i = 2; i < n - 2; ++i) {
    const std::string& linha = Retorno[i];
    // Posicoes takes first and last column, while Copy takes a start and a length.
    const std::string tipo(Posicoes(linha, 8, 8)), segmento(Posicoes(linha, 14, 14));
    if (tipo != "3" || (segmento != "T" && segmento != "U"))
      NaoConfere(ACobranca, i + 1,
                 "o registro de tipo \"" + tipo + "\" e segmento \"" + segmento +
                     "\" não é um segmento T ou U de detalhe do lote");
    // a line of another width is refused for its width when it is read
    if (Length(linha) != 240) continue;
    const std::string sequencia(Posicoes(linha, 9, 13));
    // The third line of the file has index 2 and must carry 00001, so the expected sequence is the
    // index less one.
    if (sequencia != Zerado(i - 1, 5))
      NaoConfere(ACobranca, i + 1,
                 "o número sequencial no lote é \"" + sequencia + "\" e devia ser " + Zerado(i - 1, 5));
    // Together with the sequence check, this ties a U to the title of the T just before it. For
    // the first detail the line before is the batch header.
    if (segmento == "U" && Posicoes(Retorno[i - 1], 14, 14) != "T")
      NaoConfere(ACobranca, i + 1, "o segmento U (sequência " + sequencia + ") não vem depois do segmento T do seu título");
  }
}

}  // namespace

// Needs at least one line in Retorno. Headers, trailers, counts and segment order are all checked
// before the first title is read, so a file cut short or out of order is refused without adding
// titles.
void LerRetorno240(TbolCobranca& ACobranca, const TStrings& Retorno) {
  const std::string& primeira = Retorno[0];
  // The layout is recorded in the collection before raising, so it shows laOutro after this
  // failure.
  if (Length(primeira) != 240) {
    ACobranca.LayoutArquivo = laOutro;
    throw Exception("Tamanho de registro diferente de 240 bytes. Tamanho = %d bytes", {Length(primeira)});
  }
  ACobranca.LayoutArquivo = laCNAB240;
  // Column 143 tells the direction: a remittance from HeaderArquivo240 has 1 there.
  if (Copy(primeira, 143, 1) != "2")
    throw Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
  if (Copy(primeira, 1, 3) != "104")
    throw Exception("Este não é um retorno de cobrança do banco %s - %s", {"104", NomeBanco});
  if (Copy(primeira, 8, 1) != "0")
    throw Exception("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
  // The count is tested first because the second line is read next. T01 joins the operation in
  // column 9 and the service in columns 10 and 11, where a remittance has R01.
  if (Retorno.Count() < 2 || Copy(Retorno[1], 9, 3) != "T01") throw Exception("Este não é um lote de retorno de cobrança");

  // The file must end with its batch trailer and file trailer, and their counts must match it.
  int n = Retorno.Count();
  auto incompleto = [&](int linha, const std::string& motivo) { NaoConfere(ACobranca, linha, motivo); };
  // Four lines are the least possible, two headers and two trailers. The lines below index n - 2,
  // so this check has to raise for a shorter file.
  if (n < 4 || Copy(Retorno[n - 1], 8, 1) != "9") incompleto(n, "a última linha não é o trailer de arquivo (tipo 9)");
  if (Copy(Retorno[n - 2], 8, 1) != "5") incompleto(n - 1, "a penúltima linha não é o trailer de lote (tipo 5)");
  C c;
  c.Cobranca = &ACobranca;
  // LinhaLida is the line number counted from 1, so index n - 2 is line n - 1. It is set again
  // before each record is read.
  c.LinhaLida = n - 1;
  LeRegistro(TrailerLote240(), Retorno[n - 2], c);
  c.LinhaLida = n;
  LeRegistro(TrailerArquivo240(), Retorno[n - 1], c);
  // The batch is everything except the file header and file trailer: a file of 10 lines must state
  // 8 here and 10 in the file trailer.
  if (c.RegistrosLote != n - 2)
    incompleto(n - 1, Format("o trailer de lote conta %d registros e o lote tem %d", {c.RegistrosLote, n - 2}));
  if (c.Lotes != 1) incompleto(n, Format("o trailer de arquivo conta %d lotes e o arquivo tem 1", {c.Lotes}));
  if (c.RegistrosArquivo != n)
    incompleto(n, Format("o trailer de arquivo conta %d registros e o arquivo tem %d", {c.RegistrosArquivo, n}));

  TbolRegistroLido cabecalho;
  // Header fields are read into a temporary record, so that no title receives them.
  c.Lido = &cabecalho;
  c.LinhaLida = 1;
  LeRegistro(HeaderArquivo240(), primeira, c);
  TbolCedente base;  // the header's assignor, of bank 104
  // The assignor read from the header becomes the base handed to the title reader, so this must
  // come before it is constructed.
  cabecalho.Cedente.Aplica(base);
  base.ContaBancaria.Banco.SetCodigo("104");
  c.LinhaLida = 2;
  LeRegistro(HeaderLote240(), Retorno[1], c);
  ConfereSegmentos(ACobranca, Retorno);
  // There are n - 4 details, and this is their half rounded up: 5 details give 3. With a T that
  // has no U, there can be more titles than this.
  TbolLeituraTitulos leitura(ACobranca.Titulos(), base, (n - 3) / 2);  // a T and a U a title
  for (int i = 2; i < n - 2; ++i) {
    // A new record for each T; the U that may follow is read into the same one.
    c.Lido = &leitura.Novo();
    c.LinhaLida = i + 1;
    LeRegistro(SegmentoT(), Retorno[i], c);
    // The bound keeps the look ahead from taking the batch trailer for a segment.
    if (i + 1 < n - 2 && Posicoes(Retorno[i + 1], 14, 14) == "U") {
      c.LinhaLida = i + 2;
      // Advancing i here consumes the U, so the loop goes on at the next T.
      LeRegistro(SegmentoU(), Retorno[++i], c);
    }
    // Comes after the optional U, so the title is added with its amounts and credit date already
    // in place.
    leitura.Acrescenta();
  }
}

}  // namespace bolCaixa104
