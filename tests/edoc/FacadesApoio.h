#pragma once
// What the tests of the shared action buttons read after a run: the requests the stand-in got
// and whether the buttons came back.
#include <string>
#include <vector>

#include "EdocFixture.h"

class FacadesBase : public EdocTest {
 protected:
  // The targets (path and query) of the requests whose path starts with `caminho`, in order.
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(caminho, 0) == 0) r.push_back(p.target);
    return r;
  }
  // A Manager that drives the printer "PDF" only, in place of the fixture's.
  void ManagerSoPdf() {
    manager_edoc::Options o;
    o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
    o.printers = {"PDF"};
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()));
  }
  bool BotoesHabilitados() {
    for (TSpeedButton* b : {tela->btnEnvia, tela->btnImprime, tela->btnPreview, tela->btnCancela, tela->btnExporta})
      if (!b->Enabled()) return false;
    return true;
  }
};
