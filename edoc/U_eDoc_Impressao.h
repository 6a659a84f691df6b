#pragma once
// Pieces the families' printing shares: the print run of a selection on a Manager printer and the
// parts the conference reports are built of.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/DBTables.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

class TNucleoEDoc;
class TVistaEDoc;

namespace edoc {

// A print run of the MDF-e or CT-e selection (the buttons disabled): a document in normal form
// whose situation (column `situacao`) is not one of `impressas` is refused by its number (column
// `numero`); each other one goes to the Manager as the print job `pedido` (up to its key) +
// encoded key + `depois`.
void ImprimeSelecao(TNucleoEDoc* nucleo, TVistaEDoc* vista, TQuery* selecao, const char* situacao, const std::vector<std::string>& impressas,
                    const char* numero, const std::string& pedido, const std::string& depois);

namespace conferencia {

struct CaixaCampo {
  const char* titulo;
  const char* campo;
  double left, top, width;
};

// The notes listed under key 5, and the boxes of a conference note.
extern const char* const kSqlNota;
extern const std::initializer_list<CaixaCampo> kCaixasNota;

// A report's query with its data source ("DS_" + the name without "Q_") and pipeline ("pp" + it).
TQuery* ConsultaDoRelatorio(TComponent* dono, const std::string& nome, const std::string& sql, TDataSource*& fonte,
                            TppDBPipeline*& pipe);
// The data source and pipeline of an existing query, named the same way.
TppDBPipeline* Pipeline(TComponent* dono, TQuery* q);
// A detail of the conference notes reopened for the note `nota` stands on.
void ReabreDaNota(TQuery* detalhe, TQuery* nota);
// Title, company, and the three stamp labels of a conference document, then the footer's page.
void Moldura(TppReport& r, const std::string& titulo, const std::string& subtitulo, const std::string& prefixoTarja,
             const std::string& campoEmpresa);
// One group a document, on a page of its own, with its boxes in the group header.
report::Band& GrupoDocumento(TppReport& r, const std::string& chave, std::initializer_list<CaixaCampo> caixas,
                             double altura);
// A sub-report of lines under the detail band: a caption row, then one row a record.
report::Band& Linhas(report::Band& detalhe, TppDBPipeline* pipe, const std::string& titulo,
                     std::initializer_list<CaixaCampo> colunas, double topo = 4);
// Under the note's boxes its duplicates (`fatura`), under the group its items (`item`); each
// reopened by its handler for the note the report stands on.
void DuplicatasEItens(TppReport& r, TppDBPipeline* fatura, TppDBPipeline* item, const std::function<void()>& duplicatas,
                      const std::function<void()>& itensDaNota);

}  // namespace conferencia
}  // namespace edoc
