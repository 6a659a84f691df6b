// The names of the files a model is written to: the numbered copies keep their extension last.
#include <gtest/gtest.h>

#include "printing/C_SaidaModelo.h"

TEST(SaidaModelo, ACopyKeepsItsExtensionLast) {
  struct Caso {
    const char* nome;
    const char* arquivo;  // the trip document's file
    const char* copia;    // its first filled copy
  };
  const Caso casos[] = {{"contrato.doc-17", "contrato-17.doc", "contrato-17-0.doc"},
                        {"contrato_transporte.odt-9301", "contrato_transporte-9301.odt", "contrato_transporte-9301-0.odt"},
                        {"meu-contrato.docx-5", "meu-contrato-5.docx", "meu-contrato-5-0.docx"},
                        {"declaracao-8", "declaracao-8", "declaracao-8-0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string arquivo = printing::ArquivoDoCTe(c.nome);
    EXPECT_EQ(arquivo, c.arquivo);
    EXPECT_EQ(printing::NomeNumerado("/tmp/modelo-x/" + arquivo, "0"), std::string("/tmp/modelo-x/") + c.copia);
  }
}
