#pragma once
// The manager's fixture with the Manager eDoc stand-in keeping its documents in a file, and the
// installation's settings naming that file as the data source "EdocNFSe" (the Manager's NFS-e
// database, which the NFS-e key dialog writes).
#include <string>

#include "EdocFixture.h"

// The services branch in Birigui, which issues the municipal RPS layout.
inline const char* const kCnpjEmpresa3 = "66887799000198";

// The billing addresses of the demo NFS-e's customer (entity 301), which the demo leaves without.
inline const char* const kEmailsCliente[] = {
    "INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
    "VALUES (7191, 301, 'nfse@cooperativacg.com.br', 'FA')",
    "INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
    "VALUES (7192, 301, 'financeiro@cooperativacg.com.br', 'FA')"};

class NFSeTest : public EdocTest {
 protected:
  void SetUp() override;
  // A row of the stand-in's NFS-e table, as the Manager keeps it.
  void GravaNFSeManager(const std::string& nrps, const std::string& serie, const std::string& situacao,
                        const std::string& idintegracao);
  std::string StoreFile() const { return (dir / "manager-edoc.db").string(); }
};
