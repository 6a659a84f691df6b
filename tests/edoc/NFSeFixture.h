#pragma once
// The manager's fixture with the Manager eDoc stand-in keeping its documents in a file, and the
// installation's settings naming that file as the data source "EdocNFSe" (the Manager's NFS-e
// database, which the NFS-e key dialog writes).
#include <string>

#include "EdocFixture.h"

class NFSeTest : public EdocTest {
 protected:
  void SetUp() override;
  // A row of the stand-in's NFS-e table, as the Manager keeps it.
  void GravaNFSeManager(const std::string& nrps, const std::string& serie, const std::string& situacao,
                        const std::string& idintegracao);
  std::string StoreFile() const { return (dir / "manager-edoc.db").string(); }
};
