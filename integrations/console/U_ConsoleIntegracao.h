#pragma once
// The integration console's rules that every REST client applies: operation letters, the status
// table, the error JSON and document header, the resource's pointer text, and the call log writer
// of the clients that address their API by id (checkout).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/Graphics.h"
#include "rtl/SysUtils.h"

class TDatabase;

using TJSONObject = nlohmann::ordered_json;

// A progress line for the caller's log box (black progress, red failure, green success).
using TExibeLog = std::function<void(const std::string& texto, TColor cor)>;

// The method index of an operation letter: "I" 0, "U" 1, "G" 2, "D" 3, any other 4 (first character,
// exact case).
int RetornaMetodo(const std::string& AOperacao);
// The log word of a letter: "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO" or "PATCH".
std::string PalavraLogIntegracao(const std::string& AOperacao);
// "insert", "update" or "delete".
std::string RetornaOperacao(const std::string& AOperacao);

// What a call's HTTP status (or the substitute 10061 of a refused connection) makes of its log row.
struct TSituacaoIntegracao {
  std::string situacao;
  std::string ultimaMensagem;
  int resolve = 1;  // 1 pending, 0 done
};
TSituacaoIntegracao SituacaoIntegracao(int AStatusCode);
inline bool IntegracaoConcluida(int AStatusCode) { return AStatusCode >= 200 && AStatusCode <= 299; }

// {"errorCode":"404","status":"Erro","message":AMensagem}
TJSONObject RetornaErroJson(const std::string& AMensagem);
// {"documento":..,"operacao":..,"id_integracao":N}. `Aid_integracao` must be a whole number; any other
// text gives 0 and a red line through `log`.
TJSONObject RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                            const std::string& Aid_integracao, const TExibeLog& log = {});
// The compact text of a JSON value.
std::string JsonCompacto(const TJSONObject& json);

// The resource's pointer: the date in the short date format and the time in the long time format.
std::string PonteiroIntegracao(TDateTime momento);

// The text with every given secret (password, token) replaced by "***".
std::string OcultaSegredos(std::string texto, const std::vector<std::string>& segredos);

// The clients that address their API by id, on their own connection `conexao`.
// A resource named `ANomeRecurso` (letter case ignored) of the API `AIdAPI` whose url is not null.
bool RecursoHabilitadoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso);
// That resource's path, or the name itself when there is none.
std::string RetornaNomeServicoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso);
// Logs one call of the resource `ANomeRecurso` of the API `AIdAPI`: a row inserted, then its three
// texts set by a second statement, and the resource's pointer and last message moved. Never fails the
// call: any error is swallowed, and a resource without a row leaves no trace. The row's message is
// AMensagem when given, else the answer.
void GravaLogIntegracaoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso,
                           const std::string& AMetodoLog, int AStatusCode, const std::string& AChave,
                           const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                           const std::string& APrefixo = {}, const std::string& AMensagem = {});
