#pragma once
// The server's own document store: an SQLite database (a file, or ":memory:"). The NFS-e are
// kept in the table "TspdNFSe" (nprotocolo, dtautorizacao, nnota, codverificacao, situacao,
// nrps ... ), which programs beside the server may update; every other kind in "documents".
// All members are safe to call from several threads.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Documents.h"

struct sqlite3;

namespace manager_edoc {

class DocumentStore {
 public:
  // A condition of a consultation: a document column and the value it must equal.
  using Condition = std::pair<std::string, std::string>;

  explicit DocumentStore(const std::string& path);
  ~DocumentStore();
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  // Columns a condition may name.
  static bool is_column(const std::string& column);

  long long insert(Document& doc);  // sets and returns doc.handle
  void update(const Document& doc);
  void remove(long long handle);
  std::optional<Document> by_key(const std::string& grupo, Kind kind, const std::string& chave);
  std::optional<Document> by_handle(const std::string& grupo, Kind kind, long long handle);
  std::optional<Document> by_token(const std::string& token);
  std::vector<Document> query(const std::string& grupo, Kind kind,
                              const std::vector<Condition>& conditions, bool descending,
                              long long limit, long long offset);
  std::vector<Document> all();

  long long add_event(Event& event);
  std::vector<Event> events(long long handle);

  long long add_voiding(Voiding& voiding);
  // A voided range of the same emitter, kind and series that meets [inicio, fim].
  bool voided_overlap(const Voiding& voiding);
  std::vector<Voiding> voidings();

  // Next value of a named counter, starting at 1.
  long long next_value(const std::string& counter);

 private:
  class Statement;
  void exec(const char* sql);
  std::vector<Document> select_documents(Kind kind, const std::string& where,
                                         const std::vector<std::string>& binds);

  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

}  // namespace manager_edoc
