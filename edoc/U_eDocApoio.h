#pragma once
// Small pieces the manager's operations share: form fields, queries and the transaction of the
// module's connection, the situations a send puts back, the selection of a grid's ticked rows and
// its checks, the per-use dialogs.
#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "db/DBTables.h"
#include "net/FormEncoding.h"
#include "rtl/SysUtils.h"
#include "host/U_Datamodule_Library.h"
#include "rtl/Variants.h"

class TNucleoEDoc;
class TcxGridDBTableView;

namespace edoc {

// One form field: the name as it stands, the value URL-encoded on its own.
inline std::string Campo(const std::string& nome, const std::string& valor) {
  return nome + "=" + net::FormEncode(valor);
}

// A tab's dataset: the tick column is edited in memory only; its data source is "DS_" + the name
// without "Q_".
TQuery* ConsultaDaAba(TComponent* Owner, const std::string& Name, TDataSource*& Source);

inline TDatabase* Conexao() { return DataModule_Library->Database1; }

inline void IniciaTransacao() {
  if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
}

inline void ConfirmaTransacao() {
  if (Conexao()->InTransaction()) Conexao()->Commit();
}

inline void DesfazTransacao() {
  if (Conexao()->InTransaction()) Conexao()->Rollback();
}

// E-mail lines of a document's TX2: the recipients, the carriers in copy (or alone when there are no
// recipients); false when there is no address at all.
template <class Linhas>
bool IncluiEnderecosEmail(Linhas& linhas, const std::string& destinatarios, const std::string& transportadoras) {
  const bool d = !Trim(destinatarios).empty();
  const bool t = !Trim(transportadoras).empty();
  if (!d && !t) return false;
  linhas.push_back("EmailDestinatario=" + (d ? destinatarios : transportadoras));
  if (d && t) linhas.push_back("EmailCCo=" + transportadoras);
  return true;
}

// What a send changes on each document before its post (situation, emission form, contingency
// data...), remembered before the send touches it and put back when the send fails before the post
// or the Manager refuses it. `tabela`, `chave` and `colunas` are the family's own names.
class SituacoesAnteriores {
 public:
  SituacoesAnteriores(std::string tabela, std::string chave, std::vector<std::string> colunas);
  // Remembers document `id` as it stands; one that does not exist is passed over.
  void Le(const Variant& id);
  // Remembers each document of `selecao`, by its key column.
  void LeSelecao(TQuery* selecao);
  // Forgets document `id`: a document another station has taken is not put back.
  void Esquece(const Variant& id);
  // Puts every remembered document back, each update committed.
  void Restaura() const;
  // Puts them back and raises `texto` (a failing restore adds its own text after "\r"); with
  // `silencioso` a silent abort is raised instead of `texto` once they are back.
  [[noreturn]] void RestauraELanca(const std::string& texto, bool silencioso = false) const;

 private:
  void Le(TQuery* consulta, const Variant& id);

  std::string tabela_, chave_;
  std::vector<std::string> colunas_;
  std::vector<std::vector<Variant>> linhas_;  // the key, then the columns
};

// Lists under selection key 1 the ids (column `coluna`) of the rows ticked in the SEL column of
// `grade`, once a pending edit of its dataset `dados` is posted; `reentregas`, when given, counts
// the ticked rows whose REENTREGA says "Sim".
void ColetaMarcados(TDataSet* dados, TcxGridDBTableView* grade, const char* coluna, int* reentregas = nullptr);
// Ticks (1), unticks (0) or flips (-1) every row of the grid `grade` over `dados`, in the grid's
// order, each located by its column `chave`; the dataset is opened again first (when it has a statement) unless
// flipping.
// `primeiras50` ticks the first fifty rows only and unticks the others.
void MarcaLinhasGrade(TQuery* dados, TcxGridDBTableView* grade, const char* chave, int Marca,
                      const std::function<bool(int linhas)>& primeiras50 = {});
// Ticks again (SEL 1) the rows of `dados` whose key column `chave` matches a row of `selecao`.
void RemarcaSelecao(TDataSet* dados, TDataSet* selecao, const char* chave);

// The numbers (column `numero`) of the rows of `selecao` from the current one on that `recusada`
// refuses, joined by ","; `linhas` counts the rows walked.
std::string NumerosRecusados(TDataSet* selecao, const char* numero, int& linhas,
                             const std::function<bool(TDataSet*)>& recusada);

// A dialog created per use into its global reference `global`, used and released (also when the
// use fails).
template <class Dialogo>
void ComDialogo(TComponent* dono, Dialogo*& global, const std::function<void(Dialogo*)>& usa) {
  global = TCustomForm::Create<Dialogo>(dono);
  try {
    usa(global);
  } catch (...) {
    global->Free();
    global = nullptr;
    throw;
  }
  global->Free();
  global = nullptr;
}

// A send in contingency needs its reason: false, after the warning, when `contingencia` and the
// reason `motivo` is blank.
bool MotivoContingenciaInformado(bool contingencia, const std::string& motivo);
// Resolve runs in the normal mode only: false, after the warning, in any other.
bool ResolveNoModoNormal(bool normal);
// A send refused while the Manager numbers the documents itself: raises the refusal, naming the
// document ("NF-e", "CT-e" ...), when the setting's `numeroAutomatico` is "1".
void RecusaNumeracaoAutomatica(const std::string& numeroAutomatico, const std::string& documento);

// Resolve settles only a document still in processing: one conditional update on the row
// (`coluna` = 'P' in its WHERE) whose row count decides, so that a document another station has
// settled since the selection was read is left alone.
bool AindaEmProcessamento(const char* tabela, const char* chave, const char* coluna, double id);

// A selection check's refusal: the warning, then a silent abort.
[[noreturn]] void Recusa(const std::string& texto);

// An operation of the panel over a selection: a failure re-ticks the selection (`remarca`) and goes
// into the manager's log in red; an abort re-ticks it and goes on up.
void AcaoSobreSelecao(TNucleoEDoc* nucleo, const std::function<void()>& remarca, const std::function<void()>& acao);

// ---- the Manager's failures in words ---------------------------------------------------------
// At most `maximo` characters of an answer as a log line can show them: control characters and
// bytes that are no UTF-8 as "?", a longer answer cut with "...".
std::string TrechoResposta(const std::string& resposta, size_t maximo = 60);
// A request to the Manager that failed, in words: an error status with an excerpt of its answer,
// no answer at all, or the failure's own text.
std::string FalhaManager(const std::exception& e);
// An event answer whose status field is no number: nobody knows what the Manager did.
NORVA_RTL_EXCEPTION(ERespostaIninteligivel, Exception);
// Raises ERespostaIninteligivel for an answer to `evento` ("ao cancelamento") whose status `codigo`
// is no number, saying the document (`documento`, "o MDFe") stays in processing.
void ExigeCodigoDeRetorno(const std::string& codigo, const std::string& retorno, const std::string& evento,
                          const std::string& documento);

// ---- cancellation -----------------------------------------------------------------------------
// A cancellation whose request failed (no answer, or an error status) says nothing was written and
// the document (`documento`, "NFe", "CTe") stays in processing; any other failure keeps its text.
std::string MensagemFalhaCancelamento(const std::exception& e, const std::string& documento);
// True when the request of `e` reached no answer the module could read: no answer, an error
// status or an answer without a status number. The document then stays in processing.
bool SemRespostaLegivel(const std::exception& e);
// The text after the first `n` fields of an answer (each up to and including the delimiter).
std::string DepoisDosCampos(const std::string& retorno, const std::string& delimitador, int n);
// The run's justification, or the document's stored one, or the default text.
std::string JustificativaEfetiva(const std::string& digitada, const std::string& gravada);
// The warning of a document linked to a manifest that is still in force.
std::string AvisoMDFe(const std::string& inicio, const std::string& situacao);
// Back to authorised, with the user who sent it, for a document still in processing after a
// cancellation the Manager refused; committed.
void RestauraAutorizado(const char* tabela, const char* chave, double id, const Variant& transmissor);

// A field of a statement whose columns keep their places from one opening to the next, looked
// for first at the place it had last time (by name it costs a hash and a string each time).
class CampoGuardado {
 public:
  explicit CampoGuardado(const char* nome) : nome_(nome) {}
  TField* De(const TDataSet* q);

 private:
  const char* nome_;
  std::atomic<int> lugar_{-1};
};

}  // namespace edoc
