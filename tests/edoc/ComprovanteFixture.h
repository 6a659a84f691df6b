#pragma once
// The manager screen over the demo database, printing the delivery receipt of the notes a test
// lists.
#include <string>

#include "EdocFixture.h"
#include "edoc/U_eDoc_Comprovantes.h"
#include "report/ppReport.h"

class ComprovanteTeste : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
  }
  // The notes' receipt, 13 items a page: the notes under key 1, the receipt laid out (and written to
  // `pdf` when given).
  void Imprime(std::initializer_list<int> notas, const std::string& pdf = "") {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int n : notas) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(n) + ")");
    TeDoc_Comprovantes* c = tela->Comprovantes;
    c->Q_Comprovante->Close();
    c->Q_ComprovanteQuebra->Close();
    c->Q_ComprovanteQuebra->ParamByName("linhas")->SetAsInteger(13);
    c->Q_ComprovanteQuebra->Open();
    if (pdf.empty()) {
      c->ppComprovante->Generate();
      return;
    }
    c->ppComprovante->DeviceType = dtPDFFile;
    c->ppComprovante->TextFileName = pdf;
    c->ppComprovante->Print();
  }
};
