#pragma once
// The slip services the manager reaches: the slip form and the registration service's hooks live
// in the slip subsystem, which fills these when the module loads. Left empty (no slip subsystem in
// the build), the manager's slip steps do nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVistaEDoc;
class TeDoc_NFe;

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// The slip form of one operation, made for the notes' company and freed with this.
class TFormularioBoleto {
 public:
  virtual ~TFormularioBoleto() = default;
  // The trade bills of the outgoing notes listed under key 8, previewed when there is any.
  virtual void VisualizarDuplicatas() = 0;
  // The slips of the titles of the notes listed under key 9 (of the titles under key 10 when the
  // NFS-e tab previews): true when every title succeeded.
  virtual bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) = 0;
  // What made the last run answer false, in the user's words.
  virtual std::vector<std::string> FalhasGeracao() const { return {}; }
};

struct TServicosBoleto {
  // The slip form for company `Empresa`; with `EnviaBoletoApenasSeNaoExistir` 1 slips are made
  // only for titles without one.
  std::function<std::unique_ptr<TFormularioBoleto>(double Empresa, int EnviaBoletoApenasSeNaoExistir)>
      CriarFormularioBoleto;
  // The remittance type of the default account of the first title of the selection of the NF-e
  // family in the tab its view has in front.
  std::function<std::string(TVistaEDoc& Vista, TeDoc_NFe& NFe)> RetornarTipoRemessa;
  // The registration run for the titles of that selection.
  std::function<void(TVistaEDoc& Vista, TeDoc_NFe& NFe)> RegistrarBoletosPlugBoleto;
};

TServicosBoleto& ServicosBoleto();
