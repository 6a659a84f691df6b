// A point-of-sale terminal of the office, as a process of its own: its host's connections on the
// server database (the module's and DBXConnection), the manager made hidden, and the cashier's
// send of each coupon named. Prints one line a coupon: "COUPON id true|false situation".
// Usage: norva-station-terminal URI PDV COUPON...
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "db/FDConnection.h"
#include "db/PDVConexao.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFCe.h"
#include "host/U_Datamodule_Library.h"
#include "oracle/Database.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: norva-station-terminal URI PDV COUPON...\n");
    return 2;
  }
  const std::string uri = argv[1];
  try {
    ui::Initialize();
    auto session = oracle::OpenSession(uri);
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    TFDConnection pdv(nullptr);
    pdv.SetName("DBXConnection");
    pdv.Params().Add("DriverID=Ora");
    pdv.Params().Add("Database=" + uri);
    DBXConnection = &pdv;
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    auto* fita = new TRichEdit(F_eDoc);
    fita->SetName("mmFita");
    TeDoc_NFCe* nfce = F_eDoc->NFCe;
    nfce->setarParametrosEDocNFCe(1, tcDBE, std::atof(argv[2]), oePDV);
    TFormaEmissao normal;
    normal.codigo = 1;
    normal.descricao = "Normal";
    for (int i = 3; i < argc; ++i) {
      const double cupom = std::atof(argv[i]);
      const bool enviado = nfce->EnviarNFCe(cupom, fita, normal, teNFCE);
      auto c = session->Execute("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::string(argv[i]));
      const std::string situacao = c->Next() ? c->Get(0).text : "-";
      std::printf("COUPON %s %s %s\n", argv[i], enviado ? "true" : "false", situacao.c_str());
    }
    for (int i = 0; i < fita->Lines()->Count(); ++i) std::printf("TAPE %s\n", fita->Lines()->Strings(i).c_str());
    F_eDoc->Free();
    F_eDoc = nullptr;
    DBXConnection = nullptr;
    DataModule_Library->Database1->SetHandle(nullptr);
    DataModule_Library->Free();
    DataModule_Library = nullptr;
  } catch (const std::exception& e) {
    std::printf("ERROR %s\n", e.what());
    return 1;
  }
  return 0;
}
