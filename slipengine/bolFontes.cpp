#include "bolFontes.h"

#include "bolRotinas.h"
#include "rtl/Utf8.h"

namespace bolFontes {

std::string Inscricao(TTipoInscricao t, bool doisDigitos, const char* outro) {
  std::string c = t == tiPessoaFisica ? "1" : t == tiPessoaJuridica ? "2" : outro;
  return doisDigitos ? "0" + c : c;
}

TTipoInscricao InscricaoLida(const std::string& codigo, bool doisDigitos) {
  if (codigo == (doisDigitos ? "01" : "1")) return tiPessoaFisica;
  if (codigo == (doisDigitos ? "02" : "2")) return tiPessoaJuridica;
  return tiOutro;
}

std::string EnderecoSacado(const TbolTitulo& t) {
  const TbolEndereco& e = t.Sacado.Endereco;
  return e.Rua + " " + e.Numero + " " + e.Complemento;
}

std::string CodigoBanco(const TbolTitulo& t) { return FormatarCampo(t.Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0'); }

std::vector<TbolCampo> CamposSacado400(int NomeLargura) {
  using F = TbolFormato;
  return {
      {219, 2, F::Numero, "TipoInscricaoSacado", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Sacado.TipoInscricao, true, "3"); }},
      {221, 14, F::Numero, "NumeroCPFCGCSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.NumeroCPFCGC; }},
      {235, NomeLargura, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; }},
      {275, 40, F::Texto, "EnderecoSacado", [](const C& c, V& v) { v.Texto = EnderecoSacado(T(c)); }},
      {315, 12, F::Texto, "BairroSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Bairro; }},
      {327, 8, F::TextoZeros, "CEPSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.CEP(); }},
      {335, 15, F::Texto, "CidadeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Cidade; }},
      {350, 2, F::TextoBranco, "EstadoSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Estado(); }},
  };
}

TbolCampo NomeCedente400() {
  return {47, 30, TbolFormato::Texto, "NomeCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.Nome; },
          [](C& c, const V& v) { T(c).Cedente.Nome = Trim(v.Texto); }};
}

TbolCampo DataArquivo400() {
  return {95, 6, TbolFormato::Data6, "DataArquivo", [](const C& c, V& v) { v.Data = c.Cobranca->DataArquivo; },
          [](C& c, const V& v) { c.Cobranca->DataArquivo = v.Data; }};
}

std::vector<TbolCampo> InicioDetalhe400() {
  using F = TbolFormato;
  return {
      {1, 1, F::Fixo, "TipoRegistro", nullptr, nullptr, "1"},
      {2, 2, F::Numero, "TipoInscricao", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Cedente.TipoInscricao, true, "3"); },
       [](C& c, const V& v) { T(c).Cedente.TipoInscricao = InscricaoLida(v.Texto, true); }},
      {4, 14, F::Numero, "NumeroCPFCGC", [](const C& c, V& v) { v.Texto = T(c).Cedente.NumeroCPFCGC; },
       [](C& c, const V& v) { T(c).Cedente.NumeroCPFCGC = v.Texto; }},
      {18, 4, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; },
       [](C& c, const V& v) { ContaLida(c).CodigoAgencia = v.Texto; }},
  };
}

std::vector<TbolCampo> CamposValoresRetorno400() {
  using F = TbolFormato;
  return {
      {176, 13, F::Valor, "ValorDespesaCobranca", [](const C& c, V& v) { v.Valor = T(c).ValorDespesaCobranca; },
       [](C& c, const V& v) { T(c).ValorDespesaCobranca = v.Valor; }},
      {215, 13, F::Valor, "ValorIOF", [](const C& c, V& v) { v.Valor = T(c).ValorIOF; },
       [](C& c, const V& v) { T(c).ValorIOF = v.Valor; }},
      {228, 13, F::Valor, "ValorAbatimento", [](const C& c, V& v) { v.Valor = T(c).ValorAbatimento; },
       [](C& c, const V& v) { T(c).ValorAbatimento = v.Valor; }},
      {241, 13, F::Valor, "ValorDesconto", [](const C& c, V& v) { v.Valor = T(c).ValorDesconto; },
       [](C& c, const V& v) { T(c).ValorDesconto = v.Valor; }},
      {267, 13, F::Valor, "ValorMoraJuros", [](const C& c, V& v) { v.Valor = T(c).ValorMoraJuros; },
       [](C& c, const V& v) { T(c).ValorMoraJuros = v.Valor; }},
      {280, 13, F::Valor, "ValorOutrosCreditos", [](const C& c, V& v) { v.Valor = T(c).ValorOutrosCreditos; },
       [](C& c, const V& v) { T(c).ValorOutrosCreditos = v.Valor; }},
  };
}

const TbolRegistro& Trailer400() {
  using F = TbolFormato;
  static const TbolRegistro r{"Trailer CNAB400", 400, {
      {1, 1, F::Fixo, "TipoRegistro", nullptr, nullptr, "9"},
      {395, 6, F::Numero, "Sequencia", [](const C& c, V& v) { v.Texto = IntToStr(c.Titulos + 2); }},
  }};
  return r;
}

bool EscreveRemessa400(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa,
                       const TbolRegistro& Header, const TbolRegistro& Detalhe) {
  Remessa.Clear();
  TbolTituloList& titulos = ACobranca.Titulos();
  C c;
  c.Cobranca = &ACobranca;
  c.Titulos = titulos.Count();
  c.Titulo = titulos.Items(0);
  Remessa.Add(MontaRegistro(Header, c));
  for (int i = 0; i < titulos.Count(); ++i) {
    c.Titulo = titulos.Items(i);
    c.Indice = i;
    ConfereBanco(ABanco, *c.Titulo);
    Remessa.Add(MontaRegistro(Detalhe, c));
  }
  Remessa.Add(MontaRegistro(Trailer400(), c));
  return true;
}

TbolCampo Sequencia400() {
  return {395, 6, TbolFormato::Numero, "Sequencia", [](const C& c, V& v) { v.Texto = IntToStr(c.Indice + 2); }};
}

namespace {

// s is Zerado(numero, 6), without making it.
bool Sequencia(std::string_view s, int numero) {
  char texto[16];
  char* fim = texto + sizeof texto;
  char* p = fim;
  unsigned n = static_cast<unsigned>(numero);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (fim - p < 6) *--p = '0';
  return numero >= 0 && s == std::string_view(p, static_cast<std::size_t>(fim - p));
}

}  // namespace

void LeRetorno400(TbolCobranca& ACobranca, const TStrings& Retorno, const TbolRegistro& Header,
                  const TbolRegistro& Detalhe, const char* CodigoBanco) {
  const int n = Retorno.Count();
  for (int i = 0; i < n; ++i) {
    const std::string& linha = Retorno[i];
    // the line looked at once: an ASCII line's positions are its bytes
    const bool ascii = TextoAscii(linha);
    auto posicoes = [&](int inicio, int fim) {
      if (!ascii) return Posicoes(linha, inicio, fim);
      const std::size_t de = static_cast<std::size_t>(inicio - 1);
      return de < linha.size() ? std::string_view(linha).substr(de, static_cast<std::size_t>(fim - inicio + 1))
                               : std::string_view();
    };
    const std::string tipo(posicoes(1, 1));
    if (i > 0 && i < n - 1 && tipo != "1")
      NaoConfere(ACobranca, i + 1,
                 "o registro é do tipo \"" + tipo + "\", e entre o header e o trailer só há detalhes (tipo 1)");
    // a line of another width is refused for its width when it is read
    if ((ascii ? static_cast<int>(linha.size()) : Length(linha)) != Header.Tamanho) continue;
    const std::string_view sequencia = posicoes(395, 400);
    if (Sequencia(sequencia, i + 1)) continue;
    if (i == n - 1)
      NaoConfere(ACobranca, i + 1,
                 Format("o trailer conta \"%s\" registros e o arquivo tem %d", {std::string(sequencia), n}));
    NaoConfere(ACobranca, i + 1,
               "o número sequencial do registro é \"" + std::string(sequencia) + "\" e devia ser " + Zerado(i + 1, 6));
  }
  TbolTitulo modelo;
  C c;
  c.Cobranca = &ACobranca;
  c.Titulo = &modelo;
  c.LinhaLida = 1;
  LeRegistro(Header, Retorno[0], c);
  // Every title's assignor: the header's name and the bank, then what its own line holds.
  TbolCedente base;
  base.Nome = modelo.Cedente.Nome;
  base.ContaBancaria.Banco.SetCodigo(CodigoBanco);
  TbolLeituraTitulos leitura(ACobranca.Titulos(), base);
  for (int i = 1; i < n - 1; ++i) {
    const std::string& linha = Retorno[i];
    c.Titulo = &leitura.Novo();
    c.Indice = i;
    c.LinhaLida = i + 1;
    LeRegistro(Detalhe, linha, c);
    leitura.Acrescenta();
  }
}

void OcorrenciaInvalida(const TbolTitulo& t) {
  throw Exception("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero});
}

void ConfereBanco(const TbolRegraBanco& banco, const TbolTitulo& t) {
  if (CodigoBanco(t) != banco.Codigo)
    throw Exception("Titulo não pertence ao banco %s - %s", {banco.Codigo, banco.Nome});
}

void NaoConfere(const TbolCobranca& cobranca, int linha, const std::string& motivo) {
  throw Exception("O arquivo %s está incompleto ou não confere na linha %d: %s", {cobranca.NomeArquivo, linha, motivo});
}

std::string Zerado(int numero, int largura) {
  std::string texto = IntToStr(numero);
  return static_cast<int>(texto.size()) >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

void ConfereTrailer(const TbolCobranca& cobranca, const TStrings& retorno, int Posicao) {
  int ultima = retorno.Count() - 1;
  if (Copy(retorno[ultima], Posicao, 1) != "9")
    throw Exception("O arquivo %s está incompleto: a linha %d, a última, não é o registro trailer (tipo 9)",
                    {cobranca.NomeArquivo, ultima + 1});
}

}  // namespace bolFontes
