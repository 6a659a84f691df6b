/*
 * Stores the titles read from a return as small records and turns them into whole titles on
 * request. A reader takes an empty record from Novo, fills it with views of the file's lines, and
 * Acrescenta sends it through the list together with the base assignor. The store then copies the
 * texts into its own blocks, points the views there and reuses the last assignor when it is the
 * same. Views and assignor pointers last only until Clear, and the lines must stay in memory while
 * reading goes on.
 */
#include "bolTituloLido.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bolTitulo.h"
#include "bolTituloList.h"

namespace {

// 65536 bytes, the least size of a text block.
constexpr std::size_t kBloco = 64 << 10;

// f on each text of a lean title, written out.
template <class F>
void CadaTexto(TbolTituloLido& t, F f) {
  // Every string_view of the record must be listed here. One left out would be stored still
  // pointing at the line read, and would dangle once that is gone.
  f(t.OcorrenciaOriginal);
  f(t.MotivoRejeicaoComando);
  f(t.SeuNumero);
  f(t.NossoNumero);
  f(t.Carteira);
  f(t.NumeroCPFCGCSacado);
  f(t.NomeSacado);
}

// memcpy of the short texts of a return's fields: two moves of a fixed size that overlap.
void Copia(char* d, const char* o, std::size_t n) {
  // For n = 20 the moves cover bytes 0 to 15 and 4 to 19; the twelve written twice get the same
  // values. Each range of lengths works so with its own word size, and n = 0 writes nothing.
  if (n >= 16 && n <= 32) {
    std::memcpy(d, o, 16);
    std::memcpy(d + n - 16, o + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(d, o, 8);
    std::memcpy(d + n - 8, o + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(d, o, 4);
    std::memcpy(d + n - 4, o + n - 4, 4);
  } else if (n >= 2 && n < 4) {
    std::memcpy(d, o, 2);
    std::memcpy(d + n - 2, o + n - 2, 2);
  } else if (n == 1) {
    d[0] = o[0];
  } else if (n > 32) {
    std::memcpy(d, o, n);
  }
}

// Reads a word from any address: memcpy avoids the alignment and aliasing rules that a pointer
// cast would break.
template <class W>
W Palavra(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The short texts of a return compared in place, as Copia: two words of a fixed size that
// overlap.
[[gnu::always_inline]] inline bool Iguais(std::string_view a, std::string_view o) {
  const std::size_t n = a.size();
  if (n != o.size()) return false;
  const char *x = a.data(), *y = o.data();
  if (n >= 8 && n <= 16) {
    using W = std::uint64_t;
    // For n = 11 the words cover bytes 0 to 7 and 3 to 10. Each XOR is zero only when its words
    // agree, so a single test of the OR decides for the whole text.
    return ((Palavra<W>(x) ^ Palavra<W>(y)) | (Palavra<W>(x + n - 8) ^ Palavra<W>(y + n - 8))) == 0;
  }
  if (n >= 4 && n < 8) {
    using W = std::uint32_t;
    return ((Palavra<W>(x) ^ Palavra<W>(y)) | (Palavra<W>(x + n - 4) ^ Palavra<W>(y + n - 4))) == 0;
  }
  if (n >= 2 && n < 4) {
    using W = std::uint16_t;
    return ((Palavra<W>(x) ^ Palavra<W>(y)) | (Palavra<W>(x + n - 2) ^ Palavra<W>(y + n - 2))) == 0;
  }
  if (n < 2) return n == 0 || x[0] == y[0];
  return a == o;
}

// The field of Base or, when the lines gave it, theirs, is o.
bool Mesmo(const std::optional<std::string_view>& lido, const std::string& base, const std::string& o) {
  return Iguais(lido ? *lido : std::string_view(base), o);
}

// A field not given differs from one given as empty text: the first leaves the base's value, the
// second blanks it.
[[gnu::always_inline]] inline bool Mesmo(const std::optional<std::string_view>& a, const std::optional<std::string_view>& b) {
  return a.has_value() == b.has_value() && (!a || Iguais(*a, *b));
}

}  // namespace

// Overwrites the listed fields even when the return left them at their defaults; the title's other
// fields stay as they were. Without an assignor the title keeps its own.
void TbolTituloLido::Completa(TbolTitulo& Titulo) const {
  if (Cedente) Titulo.Cedente.Assign(*Cedente);
  Titulo.TipoOcorrencia = TipoOcorrencia;
  Titulo.AceiteDocumento = AceiteDocumento;
  Titulo.EspecieDocumento = EspecieDocumento;
  Titulo.OcorrenciaOriginal = OcorrenciaOriginal;
  Titulo.MotivoRejeicaoComando = MotivoRejeicaoComando;
  Titulo.SeuNumero = SeuNumero;
  Titulo.NossoNumero = NossoNumero;
  Titulo.Carteira = Carteira;
  Titulo.Sacado.TipoInscricao = TipoInscricaoSacado;
  Titulo.Sacado.NumeroCPFCGC = NumeroCPFCGCSacado;
  Titulo.Sacado.Nome = NomeSacado;
  Titulo.DataVencimento = DataVencimento;
  Titulo.DataCredito = DataCredito;
  Titulo.ValorDocumento = ValorDocumento;
  Titulo.ValorDespesaCobranca = ValorDespesaCobranca;
  Titulo.ValorAbatimento = ValorAbatimento;
  Titulo.ValorDesconto = ValorDesconto;
  Titulo.ValorMoraJuros = ValorMoraJuros;
  Titulo.ValorIOF = ValorIOF;
  Titulo.ValorOutrasDespesas = ValorOutrasDespesas;
  Titulo.ValorOutrosCreditos = ValorOutrosCreditos;
}

// Lays on only the fields given. The texts are copied into the assignor's strings, so it does not
// depend on the lines afterwards.
void TbolCedenteLido::Aplica(TbolCedente& c) const {
  TbolContaBancaria& conta = c.ContaBancaria;
  if (TipoInscricao) c.TipoInscricao = *TipoInscricao;
  if (NumeroCPFCGC) c.NumeroCPFCGC = *NumeroCPFCGC;
  if (Nome) c.Nome = *Nome;
  if (CodigoCedente) c.CodigoCedente = *CodigoCedente;
  if (DigitoCodigoCedente) c.DigitoCodigoCedente = *DigitoCodigoCedente;
  // Goes through the setter, so the stored code may be written differently from the text read;
  // Igual allows for this.
  if (CodigoBanco) conta.Banco.SetCodigo(std::string(*CodigoBanco));
  if (CodigoAgencia) conta.CodigoAgencia = *CodigoAgencia;
  if (DigitoAgencia) conta.DigitoAgencia = *DigitoAgencia;
  if (NumeroConta) conta.NumeroConta = *NumeroConta;
  if (DigitoConta) conta.DigitoConta = *DigitoConta;
}

// Compares raw texts without building anything. True spares the fuller comparison in Igual; false
// is not final, since a field given here may simply repeat what the base has.
bool TbolCedenteLido::MesmoQue(const TbolCedenteLido& o) const {
  return TipoInscricao == o.TipoInscricao && Mesmo(NumeroCPFCGC, o.NumeroCPFCGC) && Mesmo(Nome, o.Nome) &&
         Mesmo(CodigoCedente, o.CodigoCedente) && Mesmo(DigitoCodigoCedente, o.DigitoCodigoCedente) &&
         Mesmo(CodigoBanco, o.CodigoBanco) && Mesmo(CodigoAgencia, o.CodigoAgencia) &&
         Mesmo(DigitoAgencia, o.DigitoAgencia) && Mesmo(NumeroConta, o.NumeroConta) && Mesmo(DigitoConta, o.DigitoConta);
}

bool TbolCedenteLido::Igual(const TbolCedente& b, const TbolCedente& o) const {
  const TbolContaBancaria &cb = b.ContaBancaria, &co = o.ContaBancaria;
  if (CodigoBanco) {  // a code is stored as its setter writes it
    TbolBanco banco;
    banco.SetCodigo(std::string(*CodigoBanco));
    if (banco.Codigo() != co.Banco.Codigo()) return false;
  } else if (cb.Banco.Codigo() != co.Banco.Codigo()) {
    return false;
  }
  // A field not given is compared by its value in the base, as if Aplica had been run, but without
  // making an assignor.
  return TipoInscricao.value_or(b.TipoInscricao) == o.TipoInscricao &&
         Mesmo(NumeroCPFCGC, b.NumeroCPFCGC, o.NumeroCPFCGC) && Mesmo(Nome, b.Nome, o.Nome) &&
         Mesmo(CodigoCedente, b.CodigoCedente, o.CodigoCedente) &&
         Mesmo(DigitoCodigoCedente, b.DigitoCodigoCedente, o.DigitoCodigoCedente) &&
         Mesmo(CodigoAgencia, cb.CodigoAgencia, co.CodigoAgencia) &&
         Mesmo(DigitoAgencia, cb.DigitoAgencia, co.DigitoAgencia) && Mesmo(NumeroConta, cb.NumeroConta, co.NumeroConta) &&
         Mesmo(DigitoConta, cb.DigitoConta, co.DigitoConta);
}

// A new block leaves the rest of the old one unused: with 100 bytes left and 150 needed, the 100
// are given up. Old blocks are neither moved nor freed, which keeps earlier views valid. A need
// above kBloco gets a block of its exact size.
void TbolTitulosLidos::Espaco(std::size_t n) {
  if (n <= resta_) return;
  const std::size_t tamanho = std::max(kBloco, n);
  blocos_.emplace_back(new char[tamanho]);
  livre_ = blocos_.back().get();
  resta_ = tamanho;
}

// Does not check the room: Espaco must have been called for at least this many bytes. An empty
// text takes none and yields a view that points nowhere.
[[gnu::always_inline]] inline std::string_view TbolTitulosLidos::Guarda(std::string_view texto) {
  if (texto.empty()) return {};
  Copia(livre_, texto.data(), texto.size());
  std::string_view guardado(livre_, texto.size());
  livre_ += texto.size();
  resta_ -= texto.size();
  return guardado;
}

void TbolTitulosLidos::Acrescenta(const TbolRegistroLido& Lido, const TbolCedente& Base, bool MesmoCedente) {
  // The empty test comes first because back() needs an element, whatever MesmoCedente says. Only
  // the last assignor is compared, so titles of A, B, A store three.
  if (cedentes_.empty() || (!MesmoCedente && !Lido.Cedente.Igual(Base, *cedentes_.back()))) {
    auto cedente = std::make_unique<TbolCedente>();
    cedente->Assign(Base);
    Lido.Cedente.Aplica(*cedente);
    // Held by pointer, the assignor keeps its address when the vector grows, and the titles go on
    // pointing at it.
    cedentes_.push_back(std::move(cedente));
  }
  TbolTituloLido& t = titulos_.emplace_back(Lido.Titulo);
  t.Cedente = cedentes_.back().get();
  // The lengths are added up first, so one call makes room for all the title's texts and they lie
  // together in one block.
  std::size_t n = 0;
  CadaTexto(t, [&](std::string_view texto) { n += texto.size(); });
  Espaco(n);
  CadaTexto(t, [&](std::string_view& texto) { texto = Guarda(texto); });
}

// Records, texts and assignors go together, as the first point into the other two. With resta_ at
// zero, the next title with text starts a new block.
void TbolTitulosLidos::Clear() {
  titulos_ = {};
  blocos_.clear();
  livre_ = nullptr;
  resta_ = 0;
  cedentes_.clear();
}

// Keeps references to the list and the base assignor, so both must outlive the reading.
TbolLeituraTitulos::TbolLeituraTitulos(TbolTituloList& Lista, const TbolCedente& Base, int Previstos)
    : lista_(Lista), base_(Base) {
  if (Previstos > 0) lista_.ReservaLidos(Previstos);
}

TbolRegistroLido& TbolLeituraTitulos::Novo() {
  static const TbolRegistroLido vazio;
  TbolRegistroLido& lido = lidos_[atual_];
#if defined(__SSE2__)
  // Sixteen bytes at a time, written out: the compiler's string instruction for the record's few
  // hundred bytes takes longer to start than these to end.
  static_assert(std::is_trivially_copyable_v<TbolRegistroLido> && sizeof(TbolRegistroLido) % 8 == 0);
  auto* d = reinterpret_cast<unsigned char*>(&lido);
  const auto* o = reinterpret_cast<const unsigned char*>(&vazio);
  // Covers the whole multiples of 16. A record of 408 bytes, say, takes 25 moves for 400, and the
  // line below copies the last 8; the assertion on the size guarantees that the remainder is 0 or
  // 8.
  [&]<std::size_t... k>(std::index_sequence<k...>) {
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + 16 * k))), ...);
  }(std::make_index_sequence<sizeof lido / 16>());
  if (sizeof lido % 16 != 0) std::memcpy(d + sizeof lido - 8, o + sizeof lido - 8, 8);
#else
  lido = vazio;
#endif
  return lido;
}

// For the first title the other record holds nothing read, hence the test of primeiro_. After the
// switch the current record still has the fields of an older title, so Novo must be called before
// the next is read.
void TbolLeituraTitulos::Acrescenta() {
  const TbolRegistroLido& lido = lidos_[atual_];
  lista_.AddLido(lido, base_, !primeiro_ && lido.Cedente.MesmoQue(lidos_[atual_ ^ 1].Cedente));
  primeiro_ = false;
  atual_ ^= 1;  // the other is now the title appended last
}
