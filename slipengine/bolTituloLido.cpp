#include "bolTituloLido.h"

#include <utility>

#include "bolTitulo.h"
#include "bolTituloList.h"

namespace {

// The fields of a title that the return readers fill, copied (or moved, from an rvalue) between
// titles and lean records.
template <class Destino, class Origem>
void CopiaCampos(Destino& d, Origem&& o) {
  d.TipoOcorrencia = std::forward<Origem>(o).TipoOcorrencia;
  d.OcorrenciaOriginal = std::forward<Origem>(o).OcorrenciaOriginal;
  d.MotivoRejeicaoComando = std::forward<Origem>(o).MotivoRejeicaoComando;
  d.SeuNumero = std::forward<Origem>(o).SeuNumero;
  d.NossoNumero = std::forward<Origem>(o).NossoNumero;
  d.Carteira = std::forward<Origem>(o).Carteira;
  d.AceiteDocumento = std::forward<Origem>(o).AceiteDocumento;
  d.EspecieDocumento = std::forward<Origem>(o).EspecieDocumento;
  d.DataVencimento = std::forward<Origem>(o).DataVencimento;
  d.DataCredito = std::forward<Origem>(o).DataCredito;
  d.ValorDocumento = std::forward<Origem>(o).ValorDocumento;
  d.ValorDespesaCobranca = std::forward<Origem>(o).ValorDespesaCobranca;
  d.ValorAbatimento = std::forward<Origem>(o).ValorAbatimento;
  d.ValorDesconto = std::forward<Origem>(o).ValorDesconto;
  d.ValorMoraJuros = std::forward<Origem>(o).ValorMoraJuros;
  d.ValorIOF = std::forward<Origem>(o).ValorIOF;
  d.ValorOutrasDespesas = std::forward<Origem>(o).ValorOutrasDespesas;
  d.ValorOutrosCreditos = std::forward<Origem>(o).ValorOutrosCreditos;
  d.Sacado.TipoInscricao = std::forward<Origem>(o).Sacado.TipoInscricao;
  d.Sacado.NumeroCPFCGC = std::forward<Origem>(o).Sacado.NumeroCPFCGC;
  d.Sacado.Nome = std::forward<Origem>(o).Sacado.Nome;
}

// The assignor's fields that the detail records of a return fill; the rest is the header's.
bool MesmoCedente(const TbolCedente& a, const TbolCedente& b) {
  const TbolContaBancaria &ca = a.ContaBancaria, &cb = b.ContaBancaria;
  return a.TipoInscricao == b.TipoInscricao && a.NumeroCPFCGC == b.NumeroCPFCGC && a.Nome == b.Nome &&
         a.CodigoCedente == b.CodigoCedente && a.DigitoCodigoCedente == b.DigitoCodigoCedente &&
         ca.Banco.Codigo() == cb.Banco.Codigo() && ca.CodigoAgencia == cb.CodigoAgencia &&
         ca.DigitoAgencia == cb.DigitoAgencia && ca.NumeroConta == cb.NumeroConta && ca.DigitoConta == cb.DigitoConta;
}

// The assignor `a` back at `b` where the detail records fill it.
void VoltaCedente(TbolCedente& a, const TbolCedente& b) {
  TbolContaBancaria &ca = a.ContaBancaria;
  const TbolContaBancaria& cb = b.ContaBancaria;
  a.TipoInscricao = b.TipoInscricao;
  a.NumeroCPFCGC = b.NumeroCPFCGC;
  a.Nome = b.Nome;
  a.CodigoCedente = b.CodigoCedente;
  a.DigitoCodigoCedente = b.DigitoCodigoCedente;
  if (ca.Banco.Codigo() != cb.Banco.Codigo()) ca.Banco.Assign(cb.Banco);
  ca.CodigoAgencia = cb.CodigoAgencia;
  ca.DigitoAgencia = cb.DigitoAgencia;
  ca.NumeroConta = cb.NumeroConta;
  ca.DigitoConta = cb.DigitoConta;
}

const TbolTitulo& TituloNovo() {
  static const TbolTitulo novo;
  return novo;
}

}  // namespace

void TbolTituloLido::Completa(TbolTitulo& Titulo) const {
  if (Cedente) Titulo.Cedente.Assign(*Cedente);
  CopiaCampos(Titulo, *this);
}

TbolLeituraTitulos::TbolLeituraTitulos(TbolTituloList& Lista, const TbolCedente& Base)
    : lista_(Lista), base_(Base), titulo_(std::make_unique<TbolTitulo>()) {}

TbolLeituraTitulos::~TbolLeituraTitulos() = default;

TbolTitulo& TbolLeituraTitulos::Novo() {
  // the whole assignor once; then only what the last title's lines changed
  if (cedente_) VoltaCedente(titulo_->Cedente, base_);
  else titulo_->Cedente.Assign(base_);
  CopiaCampos(*titulo_, TituloNovo());
  return *titulo_;
}

void TbolLeituraTitulos::Acrescenta() {
  if (!cedente_ || !MesmoCedente(titulo_->Cedente, *cedente_)) {
    auto cedente = std::make_shared<TbolCedente>();
    cedente->Assign(titulo_->Cedente);
    cedente_ = std::move(cedente);
  }
  TbolTituloLido& lido = lista_.AddLido();
  lido.Cedente = cedente_;
  CopiaCampos(lido, std::move(*titulo_));  // its texts handed over; Novo sets them again
}
