#pragma once
// The operations under "/ManagerAPIWeb/": each takes an authenticated request and gives the
// answer text (or PDF). Failures the server reports are thrown as ManagerError.
#include <optional>
#include <string>
#include <vector>

#include "Answers.h"
#include "Authority.h"
#include "DocumentStore.h"
#include "FormFields.h"
#include "ManagerServer.h"
#include "Tx2.h"

namespace manager_edoc {

class ServerState;

struct ApiRequest {
  std::string method;
  std::optional<Kind> kind;  // none for "/ManagerAPIWeb/printmanager"
  std::string op;            // "envia", "consulta" ... in lower case
  FormFields query;
  FormFields form;
  std::string body;
  Account account;
};

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain; charset=utf-8";
};

class Operations {
 public:
  explicit Operations(ServerState& state) : state_(state) {}
  // Whether the operation exists for the kind and the method it takes ("GET" or "POST").
  static std::optional<std::string> method_of(const std::optional<Kind>& kind, const std::string& op);
  Answer run(const ApiRequest& r);

 private:
  struct Outcome {
    std::string situacao, cstat, motivo;
  };
  struct Batch;

  // Queries and settings.
  Answer status(const ApiRequest& r);
  Answer modo(const ApiRequest& r);
  Answer consulta(const ApiRequest& r);
  Answer consultaoffline(const ApiRequest& r);
  void refuse_foreign_key(const ApiRequest& r, const std::vector<DocumentStore::Condition>& filter) const;
  Answer xml(const ApiRequest& r);
  // Sending and follow-up of documents.
  Answer envia(const ApiRequest& r);
  Answer resolve(const ApiRequest& r);
  Answer descarta(const ApiRequest& r);
  // Events.
  Answer cancela(const ApiRequest& r);
  Answer encerra(const ApiRequest& r);
  Answer inccond(const ApiRequest& r);
  Answer inutiliza(const ApiRequest& r);
  // Output.
  Answer email(const ApiRequest& r);
  Answer imprime(const ApiRequest& r);
  Answer exportaxml(const ApiRequest& r);
  Answer printmanager(const ApiRequest& r);

  Batch read_batch(const ApiRequest& r, const Tx2Text& tx2);
  Outcome authority(const Document& doc, const ApiRequest& r, bool ignore_mode);
  // The first rule of the authority the document's kept text breaks (its keys, the NF-e totals).
  std::optional<Refusal> rules_refusal(const Document& doc) const;
  void apply(Document& doc, const Outcome& outcome);
  std::string send_line(const Document& doc, const ApiRequest& r) const;
  std::string nfse_exists_line(const Document& doc, const ApiRequest& r) const;

  Document find_document(const ApiRequest& r, const std::string& chave);
  std::optional<Document> find_nfse(const ApiRequest& r, const FormFields& f);
  // The document a request names: an NFS-e by handle, integration id or RPS number and series,
  // any other kind by the access key in key_field.
  Document target(const ApiRequest& r, const FormFields& f, const char* key_field);
  Event record(const Document& doc, const std::string& tipo, const std::string& detalhe,
               const std::string& protocolo = "", const std::string& dh_evento = "");
  // Checks shared by the MDF-e events on an authorised manifest; an answer when refused.
  std::optional<Answer> refuse_mdfe_event(const Document& doc, const ApiRequest& r);
  // A second event of the same type with the same SequenciaEvento on one document (573).
  std::optional<Answer> refuse_repeated_sequence(const Document& doc, const ApiRequest& r, const std::string& tipo);
  std::optional<Outcome> event_refusal(const Document& doc, const ApiRequest& r, bool closing_event);
  std::string event_answer(const ApiRequest& r, const std::string& protocol, const Outcome& o) const;
  void check_certificate(const ApiRequest& r) const;
  std::string expired_date() const;

  const std::string& d(const ApiRequest& r) const { return r.account.delimitador; }

  ServerState& state_;
};

}  // namespace manager_edoc
