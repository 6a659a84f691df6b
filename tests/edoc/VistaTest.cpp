// The document families speak to a view of the screen: made with a view of their own, they run
// against the Manager eDoc stand-in and the view records what it was asked to show; made with
// none, they show nothing; the manager's form is a view.
#include <fstream>

#include "EdocFixture.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFSe.h"

namespace {

// What the families asked of the view, one line a request.
class VistaGravada : public TVistaEDoc {
 public:
  std::string ambiente() const override { return "Homologação"; }
  void habilitarBotoes(bool Habilitar, bool SemComunicacao) override {
    pedidos.push_back(std::string("botões ") + (Habilitar ? "on" : "off") + (SemComunicacao ? " sem comunicação" : ""));
  }
  void exibirRetorno(const TRetornoManager& retorno, const std::string& prefixo) override {
    pedidos.push_back("retorno " + prefixo + " " + retorno.codigoRetorno);
  }
  std::string GetNomeDiretorioTemp() override {
    pedidos.push_back("pasta");
    return pasta;
  }
  std::vector<std::string> pedidos;
  std::string pasta;
};

class VistaDaFamilia : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    vista.pasta = dir.string() + "/";
    nucleo = std::make_unique<TNucleoEDoc>(nullptr);
    cte = std::make_unique<TeDoc_CTe>(nullptr, nucleo.get(), nullptr, &vista);
    nucleo->datasetAtivo = [this] { return static_cast<TDataSet*>(cte->Q_Cte); };
  }
  void TearDown() override {
    cte.reset();
    nucleo.reset();
    EdocTest::TearDown();
  }
  VistaGravada vista;
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_CTe> cte;
};

// A CT-e the Manager does not hold: the export's failure gives the buttons back through the view.
TEST_F(VistaDaFamilia, TheCTeFamilyAsksItsViewForTheButtons) {
  EntregaCTe({1101});
  cte->Q_Cte->Close();
  cte->Q_Cte->Open();
  nucleo->configurarParametrosEDoc(Variant(std::string(kCnpjEmpresa1)));
  EXPECT_THROW(cte->exportarXMLCTe("41261244555666000181570010000002991000002992", dir.string()), Exception);
  EXPECT_TRUE(Shown("Problemas ao exportar XML!\r"));
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"botões on"}));
}

// Made with no view and no screen, a family asks Nenhuma(), which shows nothing.
TEST_F(VistaDaFamilia, AFamilyMadeWithoutTheScreenShowsNothing) {
  TeDoc_NFe nfe(nullptr, nucleo.get(), nullptr);
  EXPECT_EQ(nfe.Vista, &TVistaEDoc::Nenhuma());
  EXPECT_EQ(nfe.Vista->ambiente(), "");
  TeDoc_NFSe nfse(nullptr, nucleo.get(), nullptr, &nfe);
  EXPECT_EQ(nfse.FamiliaNFe, &nfe);
  EXPECT_EQ(nfse.Vista, &TVistaEDoc::Nenhuma());
}

// The form is the view of the families it makes, and hands the NF-e family to the NFS-e.
TEST_F(VistaDaFamilia, TheFormIsItsFamiliesView) {
  CriaTela(true);
  EXPECT_EQ(tela->CTe->Vista, static_cast<TVistaEDoc*>(tela));
  EXPECT_EQ(tela->NFSe->FamiliaNFe, tela->NFe);
  tela->lblAmbiente->SetCaption("Produção");
  EXPECT_EQ(tela->NFe->Vista->ambiente(), "Produção");
}

}  // namespace
