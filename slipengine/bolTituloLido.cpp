#include "bolTituloLido.h"

#include "bolTitulo.h"
#include "bolTituloList.h"

namespace {

// The fields of a title that the return readers fill, copied between titles and lean records.
template <class Destino, class Origem>
void CopiaCampos(Destino& d, const Origem& o) {
  d.TipoOcorrencia = o.TipoOcorrencia;
  d.OcorrenciaOriginal = o.OcorrenciaOriginal;
  d.MotivoRejeicaoComando = o.MotivoRejeicaoComando;
  d.SeuNumero = o.SeuNumero;
  d.NossoNumero = o.NossoNumero;
  d.Carteira = o.Carteira;
  d.AceiteDocumento = o.AceiteDocumento;
  d.EspecieDocumento = o.EspecieDocumento;
  d.DataVencimento = o.DataVencimento;
  d.DataCredito = o.DataCredito;
  d.ValorDocumento = o.ValorDocumento;
  d.ValorDespesaCobranca = o.ValorDespesaCobranca;
  d.ValorAbatimento = o.ValorAbatimento;
  d.ValorDesconto = o.ValorDesconto;
  d.ValorMoraJuros = o.ValorMoraJuros;
  d.ValorIOF = o.ValorIOF;
  d.ValorOutrasDespesas = o.ValorOutrasDespesas;
  d.ValorOutrosCreditos = o.ValorOutrosCreditos;
  d.Sacado.TipoInscricao = o.Sacado.TipoInscricao;
  d.Sacado.NumeroCPFCGC = o.Sacado.NumeroCPFCGC;
  d.Sacado.Nome = o.Sacado.Nome;
}

// The assignor's fields that the detail records of a return fill; the rest is the header's.
bool MesmoCedente(const TbolCedente& a, const TbolCedente& b) {
  const TbolContaBancaria &ca = a.ContaBancaria, &cb = b.ContaBancaria;
  return a.TipoInscricao == b.TipoInscricao && a.NumeroCPFCGC == b.NumeroCPFCGC && a.Nome == b.Nome &&
         a.CodigoCedente == b.CodigoCedente && a.DigitoCodigoCedente == b.DigitoCodigoCedente &&
         ca.Banco.Codigo() == cb.Banco.Codigo() && ca.CodigoAgencia == cb.CodigoAgencia &&
         ca.DigitoAgencia == cb.DigitoAgencia && ca.NumeroConta == cb.NumeroConta && ca.DigitoConta == cb.DigitoConta;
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
  titulo_->Cedente.Assign(base_);
  CopiaCampos(*titulo_, TituloNovo());
  return *titulo_;
}

void TbolLeituraTitulos::Acrescenta() {
  TbolTituloLido lido;
  if (!cedente_ || !MesmoCedente(titulo_->Cedente, *cedente_)) {
    auto cedente = std::make_shared<TbolCedente>();
    cedente->Assign(titulo_->Cedente);
    cedente_ = std::move(cedente);
  }
  lido.Cedente = cedente_;
  CopiaCampos(lido, *titulo_);
  lista_.AddLido(std::move(lido));
}
