// The slip services handed to the manager when the module loads: the generation run on a slip
// form made for it, and the registration service's hooks over the manager's screen.
#include "U_EdocImpressaoBoleto.h"
#include "U_eDoc_PlugBoleto.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDocBoleto.h"
#include "ui/Forms.h"

namespace servicos_boleto {

namespace {

bool GerarBoletos(double Empresa, TOperacaoBoleto Operacao) {
  TF_eDocImpressaoBoleto* anterior = F_eDocImpressaoBoleto;
  auto* form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
  struct Libera {
    TF_eDocImpressaoBoleto* form;
    TF_eDocImpressaoBoleto* anterior;
    ~Libera() {
      F_eDocImpressaoBoleto = anterior;
      form->Free();
    }
  } libera{form, anterior};
  F_eDocImpressaoBoleto = form;
  form->Empresa = Empresa;
  form->SetEnviaBoletoApenasSeNaoExistir(1);
  return form->GerenciarGeracaoBoleto(Operacao, true, false);
}

// The hooks over the screen, for one operation.
template <typename F>
void ComGanchos(TF_eDoc* Tela, F operacao) {
  auto* ganchos = new TeDoc_PlugBoleto(Tela, GerenciadorPlugBoleto(Tela));
  struct Libera {
    TeDoc_PlugBoleto* g;
    ~Libera() { delete g; }
  } libera{ganchos};
  operacao(*ganchos);
}

}  // namespace

void Inicializa() {
  TServicosBoleto& s = ServicosBoleto();
  s.GerarBoletos = &GerarBoletos;
  s.RetornarTipoRemessa = [](TF_eDoc* Tela) {
    std::string tipo;
    ComGanchos(Tela, [&](TeDoc_PlugBoleto& g) { g.retornarTipoRemessa(tipo); });
    return tipo;
  };
  s.RegistrarBoletosPlugBoleto = [](TF_eDoc* Tela) {
    ComGanchos(Tela, [](TeDoc_PlugBoleto& g) { g.registrarBoletosPlugBoleto(); });
  };
}

void Finaliza() { ServicosBoleto() = TServicosBoleto(); }

}  // namespace servicos_boleto
