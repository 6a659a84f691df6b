#include "NFSeFixture.h"

#include <sqlite3.h>

#include <fstream>

void NFSeTest::SetUp() {
  EdocTest::SetUp();
  server.reset();
  manager_edoc::Options o;
  o.database = StoreFile();
  o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  o.accounts.push_back({"77888999000181", "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  o.accounts.push_back({kCnpjEmpresa3, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  server = std::make_unique<manager_edoc::ManagerServer>(o);
  port = server->start();
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port));
  // the customer 301's billing addresses, as these cases need them
  for (const char* sql : kEmailsCliente) Exec(sql);
  std::ofstream(dir / "norva-server.conf") << "datasource.EdocNFSe=manager-edoc.db\n";
}

void NFSeTest::GravaNFSeManager(const std::string& nrps, const std::string& serie, const std::string& situacao,
                                const std::string& idintegracao) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // The handle is the highest one plus 1, or 1 on an empty table, where IFNULL turns the null MAX
  // into 0.
  sqlite3_prepare_v2(db,
                     "INSERT INTO TspdNFSe (handle, kind, grupo, cnpj, nrps, serie, situacao, idintegracao, envemail) "
                     "VALUES ((SELECT IFNULL(MAX(handle), 0) + 1 FROM TspdNFSe), 'nfse', 'SERRAAZUL', ?, ?, ?, ?, ?, "
                     "'Não')",
                     -1, &st, nullptr);
  const std::string cnpj = kCnpjEmpresa1;
  // SQLite numbers parameters from 1, so i is raised before each bind; the list must keep the
  // order of the question marks.
  for (int i = 0; const std::string* v : {&cnpj, &nrps, &serie, &situacao, &idintegracao})
    sqlite3_bind_text(st, ++i, v->c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
