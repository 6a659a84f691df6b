#pragma once
// The field mapping of the slip-registration service: one entry per key of a request body, naming
// the dataset column that feeds it and the JSON type it travels as; the two lists the module
// keeps from load to unload, and the builders of the title and print-request bodies.
#include <string>

#include <nlohmann/json.hpp>

#include "rtl/Classes.h"

class TDataSet;

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON : public TObject {
 public:
  TDeDadosParaJSON(const std::string& ANomeColunaDataSet, const std::string& ANomeColunaAPI,
                   TJSONTipoCampo ATipoDoCampoJSon)
      : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon) {}
  std::string ClassName() const override { return "TDeDadosParaJSON"; }

  const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
  void SetNomeColunaDataSet(const std::string& v) { FNomeColunaDataSet = v; }
  const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
  void SetNomeColunaAPI(const std::string& v) { FNomeColunaAPI = v; }
  TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
  void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

 private:
  std::string FNomeColunaDataSet;
  std::string FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

// The bodies are written by the JSON library in the order keys are put.
using TJSONPlugBoleto = nlohmann::ordered_json;

// The lists, made by the unit's initialization and freed by its finalization (null outside).
extern TStringList* MapeamentoTitulo;
extern TStringList* MapeamentoImpressao;

namespace plugboleto {
void InicializaMapeamentos();
void FinalizaMapeamentos();
}  // namespace plugboleto

// One JSON object per row of Titulos, from the first row, by Mapeamento, with the instruction
// messages of the observation dataset (reopened per row); Json gets the array's text. Without
// Titulos, Json is left as it is.
void montarJSONBoletos(TDataSet* Titulos, TStringList* Mapeamento, std::string& Json, TDataSet* Observacoes);
// The print request: the mapped fields of the current row and "Boletos", the ids as an array.
void montarJSONImpressao(TDataSet* Titulos, TStringList* Mapeamento, std::string& Json, const TStringList& IdsIntegracao);

namespace plugboleto {
// The array montarJSONBoletos writes, as a value.
TJSONPlugBoleto ArrayBoletos(TDataSet* Titulos, TStringList* Mapeamento, TDataSet* Observacoes);
// The instruction messages cut out of an observation text whose tags are already replaced.
std::vector<std::string> MensagensInstrucao(const std::string& Observacao);
// The observation text with the tags of the current title row replaced.
std::string SubstituiTagsObservacao(std::string Texto, TDataSet* Titulos);
}  // namespace plugboleto
