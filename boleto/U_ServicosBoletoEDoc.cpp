// The slip services handed to the manager when the module loads: the slip form of an operation
// (its trade bills and its generation run), and the registration service's hooks over the
// manager's screen.
#include "U_EdocImpressaoBoleto.h"
#include "U_eDoc_PlugBoleto.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDocBoleto.h"
#include "printing/U_Preview.h"
#include "ui/Forms.h"

namespace servicos_boleto {

namespace {

// The slip form of one operation in its global reference, which gets its previous value back when
// the form is freed.
class FormularioBoleto : public TFormularioBoleto {
 public:
  FormularioBoleto(double Empresa, int EnviaBoletoApenasSeNaoExistir)
      : anterior_(F_eDocImpressaoBoleto), form_(TCustomForm::Create<TF_eDocImpressaoBoleto>(Application)) {
    F_eDocImpressaoBoleto = form_;
    form_->Empresa = Empresa;
    form_->SetEnviaBoletoApenasSeNaoExistir(EnviaBoletoApenasSeNaoExistir);
  }
  ~FormularioBoleto() override {
    F_eDocImpressaoBoleto = anterior_;
    form_->Free();
  }
  void VisualizarDuplicatas() override {
    form_->Q_Duplicata->Close();
    form_->Q_Duplicata->Open();
    if (form_->Q_Duplicata->IsEmpty()) return;
    form_->ppRpDuplicata->DeviceType = dtScreen;
    F_Preview = TCustomForm::Create<TF_Preview>(F_eDoc);
    struct Libera {
      ~Libera() {
        TF_Preview* p = F_Preview;
        F_Preview = nullptr;
        p->Free();
      }
    } libera;
    F_Preview->Execute(form_->ppRpDuplicata);
  }
  bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) override {
    return form_->GerenciarGeracaoBoleto(Operacao, Enviar, SomenteLinhaDigitavel);
  }
  std::vector<std::string> FalhasGeracao() const override { return form_->FalhasGeracao; }

 private:
  TF_eDocImpressaoBoleto* anterior_;
  TF_eDocImpressaoBoleto* form_;
};

// The hooks over the view and the NF-e family, for one operation.
template <typename F>
void ComGanchos(TVistaEDoc& Vista, TeDoc_NFe& NFe, F operacao) {
  auto* ganchos = new TeDoc_PlugBoleto(nullptr, GerenciadorPlugBoleto(Vista, NFe));
  struct Libera {
    TeDoc_PlugBoleto* g;
    ~Libera() { delete g; }
  } libera{ganchos};
  operacao(*ganchos);
}

}  // namespace

void Inicializa() {
  TServicosBoleto& s = ServicosBoleto();
  s.CriarFormularioBoleto = [](double Empresa, int EnviaBoletoApenasSeNaoExistir) -> std::unique_ptr<TFormularioBoleto> {
    return std::make_unique<FormularioBoleto>(Empresa, EnviaBoletoApenasSeNaoExistir);
  };
  s.RetornarTipoRemessa = [](TVistaEDoc& Vista, TeDoc_NFe& NFe) {
    std::string tipo;
    ComGanchos(Vista, NFe, [&](TeDoc_PlugBoleto& g) { g.retornarTipoRemessa(tipo); });
    return tipo;
  };
  s.RegistrarBoletosPlugBoleto = [](TVistaEDoc& Vista, TeDoc_NFe& NFe) {
    ComGanchos(Vista, NFe, [](TeDoc_PlugBoleto& g) { g.registrarBoletosPlugBoleto(); });
  };
}

void Finaliza() { ServicosBoleto() = TServicosBoleto(); }

}  // namespace servicos_boleto
