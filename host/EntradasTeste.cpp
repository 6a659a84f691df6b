/*
 * Opens the document manager directly on one family of documents, given the family's name and a
 * comma-separated list of ids. The ids are parsed first, then the family is looked up in a fixed
 * table, and only then is the form created. The table's function stores the ids in the database
 * under the family's key and starts the matching manager routine, which must therefore come last.
 * The form is freed on the way out.
 */
#include "EntradasTeste.h"

#include <charconv>
#include <stdexcept>

#include "Forms.h"
#include "U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "Variants.h"

namespace host {

namespace {

// The manifests the list hands over under key 16.
void AbreMDFe(TF_eDoc* manager, const std::vector<double>& chaves) {
  // Inserting only adds rows, so ids left under this key by an earlier call would otherwise join
  // the new list.
  LimpaClausulaIn(16);
  for (double id : chaves) InsereClausulaIn(16, Variant(id));
  manager->gerenciarMDFe();
}

// The CT-e a caller hands over under key 15.
void AbreCTe(TF_eDoc* manager, const std::vector<double>& chaves) {
  LimpaClausulaIn(15);
  for (double id : chaves) InsereClausulaIn(15, Variant(id));
  manager->gerenciarCTe();
}

// The trips a caller hands over under key 14.
void AbreViagem(TF_eDoc* manager, const std::vector<double>& chaves) {
  LimpaClausulaIn(14);
  for (double id : chaves) InsereClausulaIn(14, Variant(id));
  manager->gerenciarViagem();
}

// Accepts non-negative whole numbers only: "12,345" gives 12 and 345, while "12, 345" throws
// because the blank is not part of a number. Empty text gives an empty list.
std::vector<double> LeChaves(const std::string& texto) {
  std::vector<double> chaves;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string parte = texto.substr(inicio, fim - inicio);
    long long id = 0;
    auto [p, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), id);
    if (parte.empty() || ec != std::errc() || p != parte.data() + parte.size() || id < 0)
      throw std::invalid_argument("the id '" + parte + "' is not a whole number");
    chaves.push_back(static_cast<double>(id));
    inicio = fim + 1;
  }
  return chaves;
}

}  // namespace

const std::vector<EntradaTeste>& EntradasTeste() {
  static const std::vector<EntradaTeste> entradas = {
      {"mdfe", &AbreMDFe},
      {"cte", &AbreCTe},
      {"viagem", &AbreViagem},
  };
  return entradas;
}

void AbreGerenciadorTeste(const std::string& familia, const std::string& chaves) {
  // Parsed before anything is created, so a bad id throws with no form open.
  const std::vector<double> ids = LeChaves(chaves);
  for (const EntradaTeste& e : EntradasTeste()) {
    if (familia != e.familia) continue;
    // Frees the form on return and on an exception alike. The global is cleared before Free, so
    // nobody finds a pointer to a form being destroyed; if it is already null, nothing is freed.
    struct Libera {
      ~Libera() {
        if (TF_eDoc* manager = F_eDoc) {
          F_eDoc = nullptr;
          manager->Free();
        }
      }
    } libera;
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    e.abre(F_eDoc, ids);
    return;
  }
  // Reached only when no family matched; the message lists the known names.
  std::string nomes;
  for (const EntradaTeste& e : EntradasTeste()) nomes += std::string(nomes.empty() ? "" : ", ") + e.familia;
  throw std::invalid_argument("unknown document family '" + familia + "' (known: " + nomes + ")");
}

}  // namespace host
