#include "bolFontes.h"

#include <algorithm>

#include "bolRotinas.h"
#include "rtl/Utf8.h"

namespace bolFontes {

std::string Inscricao(TTipoInscricao t, bool doisDigitos, const char* outro) {
  if (t == tiPessoaFisica) return doisDigitos ? "01" : "1";
  if (t == tiPessoaJuridica) return doisDigitos ? "02" : "2";
  return doisDigitos ? std::string("0") + outro : std::string(outro);
}

TTipoInscricao InscricaoLida(std::string_view codigo, bool doisDigitos) {
  if (codigo == (doisDigitos ? "01" : "1")) return tiPessoaFisica;
  if (codigo == (doisDigitos ? "02" : "2")) return tiPessoaJuridica;
  return tiOutro;
}

std::string_view Aparado(std::string_view texto) {
  std::size_t i = 0, n = texto.size();
  while (i < n && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
  while (n > i && static_cast<unsigned char>(texto[n - 1]) <= ' ') --n;
  return texto.substr(i, n - i);
}

void EnderecoSacado(const TbolTitulo& t, std::string& texto) {
  const TbolEndereco& e = t.Sacado.Endereco;
  texto.assign(e.Rua).append(1, ' ').append(e.Numero).append(1, ' ').append(e.Complemento);
}

std::string CodigoBanco(const TbolTitulo& t) {
  const std::string& codigo = t.Cedente.ContaBancaria.Banco.Codigo();
  // three digits are what the formatter would write
  if (codigo.size() == 3 && std::all_of(codigo.begin(), codigo.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return codigo;
  return FormatarCampo(codigo, 3, false, '0');
}

std::vector<TbolCampo> CamposSacado400(int NomeLargura) {
  using F = TbolFormato;
  return {
      {219, 2, F::Numero, "TipoInscricaoSacado", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Sacado.TipoInscricao, true, "3"); }},
      {221, 14, F::Numero, "NumeroCPFCGCSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.NumeroCPFCGC; }},
      {235, NomeLargura, F::Texto, "NomeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Nome; }},
      {275, 40, F::Texto, "EnderecoSacado", [](const C& c, V& v) { EnderecoSacado(T(c), v.Texto.Proprio()); }},
      {315, 12, F::Texto, "BairroSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Bairro; }},
      {327, 8, F::TextoZeros, "CEPSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.CEP(); }},
      {335, 15, F::Texto, "CidadeSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Cidade; }},
      {350, 2, F::TextoBranco, "EstadoSacado", [](const C& c, V& v) { v.Texto = T(c).Sacado.Endereco.Estado(); }},
  };
}

TbolCampo NomeCedente400() {
  return {47, 30, TbolFormato::Texto, "NomeCedente", [](const C& c, V& v) { v.Texto = T(c).Cedente.Nome; },
          [](C& c, const L& v) { CedenteLido(c).Nome = Aparado(v.Texto); }};
}

TbolCampo DataArquivo400() {
  return {95, 6, TbolFormato::Data6, "DataArquivo", [](const C& c, V& v) { v.Data = c.Cobranca->DataArquivo; },
          [](C& c, const L& v) { c.Cobranca->DataArquivo = v.Data; }};
}

std::vector<TbolCampo> InicioDetalhe400() {
  using F = TbolFormato;
  return {
      {1, 1, F::Fixo, "TipoRegistro", nullptr, nullptr, "1"},
      {2, 2, F::Numero, "TipoInscricao", [](const C& c, V& v) { v.Texto = Inscricao(T(c).Cedente.TipoInscricao, true, "3"); },
       [](C& c, const L& v) { CedenteLido(c).TipoInscricao = InscricaoLida(v.Texto, true); }},
      {4, 14, F::Numero, "NumeroCPFCGC", [](const C& c, V& v) { v.Texto = T(c).Cedente.NumeroCPFCGC; },
       [](C& c, const L& v) { CedenteLido(c).NumeroCPFCGC = v.Texto; }},
      {18, 4, F::Numero, "CodigoAgencia", [](const C& c, V& v) { v.Texto = Conta(c).CodigoAgencia; },
       [](C& c, const L& v) { CedenteLido(c).CodigoAgencia = v.Texto; }},
  };
}

std::vector<TbolCampo> CamposValoresRetorno400() {
  using F = TbolFormato;
  return {
      {176, 13, F::Valor, "ValorDespesaCobranca", [](const C& c, V& v) { v.Valor = T(c).ValorDespesaCobranca; },
       [](C& c, const L& v) { Lido(c).ValorDespesaCobranca = v.Valor; }},
      {215, 13, F::Valor, "ValorIOF", [](const C& c, V& v) { v.Valor = T(c).ValorIOF; },
       [](C& c, const L& v) { Lido(c).ValorIOF = v.Valor; }},
      {228, 13, F::Valor, "ValorAbatimento", [](const C& c, V& v) { v.Valor = T(c).ValorAbatimento; },
       [](C& c, const L& v) { Lido(c).ValorAbatimento = v.Valor; }},
      {241, 13, F::Valor, "ValorDesconto", [](const C& c, V& v) { v.Valor = T(c).ValorDesconto; },
       [](C& c, const L& v) { Lido(c).ValorDesconto = v.Valor; }},
      {267, 13, F::Valor, "ValorMoraJuros", [](const C& c, V& v) { v.Valor = T(c).ValorMoraJuros; },
       [](C& c, const L& v) { Lido(c).ValorMoraJuros = v.Valor; }},
      {280, 13, F::Valor, "ValorOutrosCreditos", [](const C& c, V& v) { v.Valor = T(c).ValorOutrosCreditos; },
       [](C& c, const L& v) { Lido(c).ValorOutrosCreditos = v.Valor; }},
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
  Remessa.SetCapacity(titulos.Count() + 2);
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

// s is Zerado(numero, 6): six digits whose number is numero.
bool Sequencia(std::string_view s, int numero) {
  if (numero < 0 || s.size() != 6) return false;
  int lido = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    lido = lido * 10 + (c - '0');
  }
  return lido == numero;
}

}  // namespace

namespace {

// Refuses line i of a CNAB400 return of n lines (naming it) unless it is a record of the layout's
// width whose sequence is its line number, a detail when it lies between the header and the
// trailer.
void ConfereLinha400(const TbolCobranca& ACobranca, const TStrings& Retorno, int i, int n, int Tamanho) {
  const std::string& linha = Retorno[i];
  // A line of the record's width in bytes, its type and sequence right there, is sound whether
  // it is ASCII (its bytes are its positions) or not (it is narrower, refused when it is read).
  const std::size_t tamanho = static_cast<std::size_t>(Tamanho);
  if (linha.size() == tamanho && (i == 0 || i == n - 1 || linha[0] == '1') &&
      Sequencia(std::string_view(linha).substr(tamanho - 6), i + 1))
    return;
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
  if ((ascii ? static_cast<int>(linha.size()) : Length(linha)) != Tamanho) return;
  const std::string_view sequencia = posicoes(395, 400);
  if (Sequencia(sequencia, i + 1)) return;
  if (i == n - 1)
    NaoConfere(ACobranca, i + 1,
               Format("o trailer conta \"%s\" registros e o arquivo tem %d", {std::string(sequencia), n}));
  NaoConfere(ACobranca, i + 1,
             "o número sequencial do registro é \"" + std::string(sequencia) + "\" e devia ser " + Zerado(i + 1, 6));
}

}  // namespace

void LeRetorno400(TbolCobranca& ACobranca, const TStrings& Retorno, const TbolRegistro& Header,
                  const TbolRegistro& Detalhe, const char* CodigoBanco) {
  const int n = Retorno.Count();
  // Each line is checked as it comes to be read, while it is at hand. A line that does not
  // conform refuses the file as if no line had been read: the titles read go and the header's
  // fields are put back. A line that fails when it is read refuses the file only once the lines
  // after it conform, so that the first of them that does not is the one named.
  const TDateTime dataArquivo = ACobranca.DataArquivo;
  const int numeroArquivo = ACobranca.NumeroArquivo;
  int conferidas = 0;
  auto confereAte = [&](int ate) {
    try {
      for (; conferidas < ate; ++conferidas) ConfereLinha400(ACobranca, Retorno, conferidas, n, Header.Tamanho);
    } catch (...) {
      ACobranca.Titulos().Clear();
      ACobranca.DataArquivo = dataArquivo;
      ACobranca.NumeroArquivo = numeroArquivo;
      throw;
    }
  };
  auto le = [&](int i, auto&& leitura) {
    confereAte(i + 1);
    try {
      leitura();
    } catch (...) {
      confereAte(n);
      throw;
    }
  };
  TbolRegistroLido cabecalho;
  C c;
  c.Cobranca = &ACobranca;
  c.Lido = &cabecalho;
  c.LinhaLida = 1;
  const auto* carregadas = dynamic_cast<const TbolLinhasRetorno*>(&Retorno);
  c.LinhasAscii = carregadas && carregadas->Ascii;
  le(0, [&] { LeRegistro(Header, Retorno[0], c); });
  // Every title's assignor: the header's name and the bank, then what its own line holds.
  TbolCedente base;
  if (cabecalho.Cedente.Nome) base.Nome = *cabecalho.Cedente.Nome;
  base.ContaBancaria.Banco.SetCodigo(CodigoBanco);
  TbolLeituraTitulos leitura(ACobranca.Titulos(), base, n - 2);
  for (int i = 1; i < n - 1; ++i) {
    le(i, [&] {
      c.Lido = &leitura.Novo();
      c.Indice = i;
      c.LinhaLida = i + 1;
      LeRegistro(Detalhe, Retorno[i], c);
      leitura.Acrescenta();
    });
  }
  confereAte(n);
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
