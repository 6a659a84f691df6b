#include "NFCeFixture.h"

#include "db/PDVConexao.h"
#include "edoc/U_eDoc_NFCeLog.h"
#include "shell/Shell.h"

void NFCeTest::SetUp() {
  EdocTest::SetUp();
  Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_PORTA = '" + std::to_string(port) + "'");
  conexao = std::make_unique<TFDConnection>(nullptr);
  conexao->SetName("DBXConnection");
  conexao->Params().Add("DriverID=Ora");
  conexao->Params().Add("Database=" + banco);
  DBXConnection = conexao.get();
  CriaTela(true);
  nfce = tela->NFCe;
  fita = new TRichEdit(tela);
  fita->SetName("mmFita");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
}

// The connection outlives the base teardown, and the global is cleared before its object is freed.
void NFCeTest::TearDown() {
  if (sat) {
    sat->stop();
    sat.reset();
  }
  shell::SetRecordFile("");
  EdocTest::TearDown();
  DBXConnection = nullptr;
  conexao.reset();
}

void NFCeTest::IniciaSAT() {
  if (sat) sat->stop();
  manager_edoc::Options o;
  o.sat = true;
  o.delimiter = ";";
  o.printers = {"PDF"};
  o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, ";", "2", ""});
  sat = std::make_unique<manager_edoc::ManagerServer>(o);
  // The port is known only once the device has started, so the row is written afterwards.
  satPorta = sat->start();
  Exec("UPDATE NORVA_PDV.PDV SET SAT_PORTA = '" + std::to_string(satPorta) + "' WHERE SEQUENCIAL_PDV = 1");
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

TFormaEmissao NFCeTest::Forma(short codigo, const std::string& descricao, const std::string& motivo) {
  TFormaEmissao f;
  f.codigo = codigo;
  f.descricao = descricao;
  f.MotivoContingencia = motivo;
  return f;
}

void NFCeTest::Regra(manager_edoc::Action acao, const std::string& chave, const std::string& operacao, int cstat,
                     const std::string& texto, const std::string& classe) {
  manager_edoc::Scenario s;
  s.action = acao;
  s.chave = chave;
  s.operacao = operacao;
  s.cstat = cstat;
  s.text = texto;
  s.exception_class = classe;
  // Rules add up; earlier ones stay until cleared or used up by the server.
  server->add_scenario(s);
}

std::string NFCeTest::Situacao(int cupom) {
  return Scalar("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(cupom));
}

std::vector<std::string> NFCeTest::LogGravado(int cupom) {
  TRichEdit caixa(nullptr);
  edoc::CarregarLogRtf(&caixa, Scalar("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " +
                                      std::to_string(cupom)));
  return LogDe(&caixa);
}

bool NFCeTest::Tem(const std::vector<std::string>& linhas, const std::string& linha) {
  for (const auto& l : linhas)
    if (l == linha) return true;
  return false;
}

void NFCeTest::Digitando(int cupom) {
  // TRUNC leaves the emission at midnight, so a time found there later was written by the send.
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL, NUMERO_PROTOCOLO = NULL, "
       "DATA_EMISSAO = TRUNC(SYSDATE) WHERE ID_CUPOM = " + std::to_string(cupom));
}

void NFCeTest::RegistraShell() {
  registro = (dir / "shell.txt").string();
  shell::SetRecordFile(registro);
}
