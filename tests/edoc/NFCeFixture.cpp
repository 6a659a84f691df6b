#include "NFCeFixture.h"

#include "db/PDVConexao.h"

void NFCeTest::SetUp() {
  EdocTest::SetUp();
  Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_PORTA = '" + std::to_string(port) + "'");
  conexao = std::make_unique<TFDConnection>(nullptr);
  conexao->SetName("DBXConnection");
  conexao->Params().Add("DriverID=Ora");
  conexao->Params().Add("Database=" + (dir / "norva.db").string());
  DBXConnection = conexao.get();
  CriaTela(true);
  nfce = tela->NFCe;
  fita = new TRichEdit(tela);
  fita->SetName("mmFita");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
}

void NFCeTest::TearDown() {
  EdocTest::TearDown();
  DBXConnection = nullptr;
  conexao.reset();
}

std::vector<std::string> NFCeTest::Texto(double cupom, TTipoEnvioNFCe tipo) {
  TNFCe r;
  r.id_NFCe = cupom;
  r.TipoEnvio = tipo;
  nfce->GerarTX2NFCe(r, fita);
  return r.NFCe;
}

std::vector<std::string> NFCeTest::Valores(const std::vector<std::string>& texto, const std::string& campo) {
  std::vector<std::string> v;
  for (const std::string& l : texto)
    if (l.rfind(campo + "=", 0) == 0) v.push_back(l.substr(campo.size() + 1));
  return v;
}
