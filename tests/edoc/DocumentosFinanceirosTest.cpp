// The slip precondition on the titles of the notes listed under key 9, over demo load 96's notes:
// 9611 and 9612 have one receivable each, 9613 none.
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_RotinasGlobais.h"

namespace {

class DocumentosFinanceiros : public EdocTest {};

TEST_F(DocumentosFinanceiros, TitlesArePaidWhenNoneIsOpen) {
  CriaTela(true);
  const struct {
    const char* caso;
    std::initializer_list<int> notas;
    const char* baixados;  // the titles given a settlement date
    bool esperado;
  } casos[] = {
      {"no title at all: none is open", {9613}, "0", true},
      {"an open title", {9611}, "0", false},
      {"its only title paid", {9611}, "9611", true},
      {"one paid, one open", {9611, 9612}, "9611", false},
      {"both paid, and a note without titles", {9611, 9612, 9613}, "9611, 9612", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_RECEBER IN (9611, 9612)");
    Exec(std::string("UPDATE NORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER IN (") +
         c.baixados + ")");
    LimpaClausulaIn(9);
    for (int n : c.notas) InsereClausulaIn(9, Variant(n));
    EXPECT_EQ(tela->NFe->titulosBaixados(), c.esperado);
  }
}

}  // namespace
