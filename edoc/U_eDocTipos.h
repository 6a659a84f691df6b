#pragma once
// The records the manager's operations pass around: one parsed Manager eDoc answer, an emission
// mode, and the origins and paths of the point-of-sale calls.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One answer line of the Manager eDoc, parsed (fields in the order of the answer).
struct TRetornoManager {
  double id_documento = 0;
  std::string protocolo;
  std::string chaveAcesso;
  std::string digitoChaveAcesso;
  std::string formaEmissao;
  std::string modeloDocumento;
  std::string codigoRetorno;
  std::string descricaoRetorno;
  std::string situacao;
  std::string descricaoSituacao;
  std::string eMailEnviado;
  std::string destinatariosEmail;
  std::string descricaoFormaEmissao;
  std::string dataCancelamento;
  std::string dataAutorizacao;
  std::string numero_documento;
  std::string serie_documento;
  std::string protocoloCancelamento;
  std::string xmlDestinatario;
  std::string dataEncerramento;
  std::string protocoloEncerramento;
  std::string retorno_completo;
  bool EPEC = false;
};

// An emission mode: the emission-type code of the fiscal layouts and the name the selector shows.
// What the cancellation dialog handed over (dadosCancelamento) and whether it was confirmed; the
// reprint choice the selection offers the dialog.
struct TDadosCancelamento {
  std::string cancJustificativa;
  std::string cancMotivo;
  int cancReimprime = 0;
  bool cancelamento_nota = false;
  int cancRecepcaoProduto = 0;
  int cancPedidoDestino = 0;
  std::string reimprimeSelecao = "0";
};

struct TFormaEmissao {
  short codigo = 1;
  std::string descricao;
  std::string MotivoContingencia;
};

// One manifest through sending: its TX2 lines and what the send learns of it.
struct TMDFe {
  int id_mdfe = 0;
  std::vector<std::string> MDFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
  std::string retorno_completo;
};

// The lines of a TX2 text in one buffer, each followed by "\r\n" as the stored text has them: a
// document's text is one block, however many lines it has.
class TTextoTX2 {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator(const TTextoTX2* t, size_t i) : t_(t), i_(i) {}
    std::string_view operator*() const { return (*t_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const TTextoTX2* t_;
    size_t i_;
  };

  TTextoTX2() = default;
  TTextoTX2(std::initializer_list<std::string_view> linhas) {
    for (std::string_view l : linhas) push_back(l);
  }
  TTextoTX2(const TTextoTX2& o) : inicios_(o.inicios_) { Copia(o); }
  TTextoTX2(TTextoTX2&& o) noexcept
      : dados_(std::move(o.dados_)),
        inicios_(std::move(o.inicios_)),
        tamanho_(std::exchange(o.tamanho_, 0)),
        capacidade_(std::exchange(o.capacidade_, 0)) {}
  TTextoTX2& operator=(const TTextoTX2& o) {
    if (this != &o) {
      inicios_ = o.inicios_;
      tamanho_ = 0;
      Copia(o);
    }
    return *this;
  }
  TTextoTX2& operator=(TTextoTX2&& o) noexcept {
    dados_ = std::move(o.dados_);
    inicios_ = std::move(o.inicios_);
    tamanho_ = std::exchange(o.tamanho_, 0);
    capacidade_ = std::exchange(o.capacidade_, 0);
    return *this;
  }

  size_t size() const { return inicios_.size(); }
  bool empty() const { return inicios_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t fim = i + 1 < inicios_.size() ? inicios_[i + 1] : tamanho_;
    return {dados_.get() + inicios_[i], fim - inicios_[i] - 2};
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Room for a new last line of `n` bytes, its "\r\n" written: the caller writes the line there.
  char* Acrescenta(size_t n) {
    if (tamanho_ + n + 2 > capacidade_) Cresce(tamanho_ + n + 2);
    inicios_.push_back(static_cast<uint32_t>(tamanho_));
    char* p = dados_.get() + tamanho_;
    p[n] = '\r';
    p[n + 1] = '\n';
    tamanho_ += n + 2;
    return p;
  }
  void push_back(std::string_view linha) {
    char* p = Acrescenta(linha.size());
    if (!linha.empty()) std::memcpy(p, linha.data(), linha.size());
  }
  void reserve(size_t linhas, size_t bytes) {
    inicios_.reserve(linhas);
    if (bytes > capacidade_) Cresce(bytes);
  }
  void clear() {
    inicios_.clear();
    tamanho_ = 0;
  }
  void erase(size_t i) {
    const size_t de = inicios_[i], n = (*this)[i].size() + 2;
    std::memmove(dados_.get() + de, dados_.get() + de + n, tamanho_ - de - n);
    tamanho_ -= n;
    inicios_.erase(inicios_.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t k = i; k < inicios_.size(); ++k) inicios_[k] -= static_cast<uint32_t>(n);
  }

  // The lines joined, each ended by "\r\n".
  std::string_view Texto() const { return {dados_.get(), tamanho_}; }
  std::vector<std::string> Linhas() const { return {begin(), end()}; }

  bool operator==(const TTextoTX2& o) const { return Texto() == o.Texto() && inicios_ == o.inicios_; }

 private:
  void Cresce(size_t minimo) {
    const size_t c = std::max(minimo, capacidade_ * 2);
    auto novo = std::make_unique_for_overwrite<char[]>(c);  // not cleared: only what is written is read
    if (tamanho_ > 0) std::memcpy(novo.get(), dados_.get(), tamanho_);
    dados_ = std::move(novo);
    capacidade_ = c;
  }
  void Copia(const TTextoTX2& o) {
    if (o.tamanho_ == 0) return;
    if (o.tamanho_ > capacidade_) Cresce(o.tamanho_);
    std::memcpy(dados_.get(), o.dados_.get(), o.tamanho_);
    tamanho_ = o.tamanho_;
  }

  std::unique_ptr<char[]> dados_;
  std::vector<uint32_t> inicios_;  // where each line starts in dados_
  size_t tamanho_ = 0, capacidade_ = 0;
};

// One invoice (NF-e or NFS-e) through sending: its TX2 lines and what the send learns of it.
struct TNFe {
  int id_nota = 0;
  TTextoTX2 NFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};

enum TTipoConexao { tcBDE, tcDBE };
enum TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };
