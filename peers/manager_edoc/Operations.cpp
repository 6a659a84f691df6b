/*
 * Carries out authenticated API requests: method_of says which operation goes with which document
 * kind and HTTP method, and run sends the request to the handler of that name. Handlers look
 * documents up in the store by the account's group, and read scenario conditions and per-group
 * settings from the shared server state. The lookups hand out copies, so a handler that changes a
 * document must write it back with store.update, and then record adds the event to its history.
 * Bad parameters and unknown documents are thrown as ManagerError, while a search that finds
 * nothing is an ordinary 200 answer.
 */
#include "Operations.h"

#include <algorithm>

#include "AccessKey.h"
#include "DocumentPdf.h"
#include "DocumentXml.h"
#include "ServerState.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

// Sent with status 200 when a search or an export selects nothing, so an empty result is told
// apart by this text and not by an error.
constexpr const char* kNone = "Nenhum registro foi encontrado";

// One row ties an operation name to its HTTP method and to a test of the kinds that accept it. A
// new operation needs a row here as well as a branch in run, because method_of reads only this
// table.
struct OpInfo {
  const char* op;
  const char* method;
  bool (*applies)(Kind);
};

bool any(Kind) { return true; }
bool mdfe_only(Kind k) { return k == Kind::MDFe; }
bool nfse_only(Kind k) { return k == Kind::NFSe; }
bool nfce_only(Kind k) { return k == Kind::NFCe; }
// Number voiding is open to every kind but the MDF-e, which has closing and driver inclusion
// instead.
bool voidable(Kind k) { return k != Kind::MDFe; }

// method_of returns the first row that matches both name and kind, so a name may stand only once
// per kind. "encerra" for an NF-e finds its row but fails mdfe_only, and so counts as no operation
// at all.
const OpInfo kOps[] = {
    {"status", "GET", any},        {"modo", "GET", any},          {"consulta", "GET", any},
    {"xml", "GET", any},           {"imprime", "GET", any},       {"consultaoffline", "GET", nfce_only},
    {"envia", "POST", any},        {"resolve", "POST", any},      {"descarta", "POST", any},
    {"cancela", "POST", any},      {"email", "POST", any},        {"inutiliza", "POST", voidable},
    {"encerra", "POST", mdfe_only}, {"inccond", "POST", mdfe_only}, {"exportaxml", "POST", nfse_only},
};

// Situations in which the authority has given its last word on a document. A denied one belongs
// here too, so it can be mailed and printed like an authorised one, while a rejected one cannot.
bool final_situation(const std::string& s) {
  return s == "AUTORIZADA" || s == "CANCELADA" || s == "ENCERRADA" || s == "DENEGADA";
}

// The break goes before each line except the first, so the text does not end with an empty line.
std::string line_break_join(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

// Text that is not purely digits gives the fallback, and that includes a sign: "-1" is not parsed
// but replaced. The limit of 15 digits keeps std::stoll inside the range of long long, so it
// cannot throw for size. Results are therefore never negative unless the fallback is.
long long number_or(const std::string& s, long long fallback) {
  std::string t = text::trim(s);
  if (!text::all_digits(t) || t.size() > 15) return fallback;
  return std::stoll(t);
}

// "campo=valor and campo=valor" of the Filtro parameter, as store conditions.
std::vector<DocumentStore::Condition> parse_filter(const std::string& filtro) {
  // Conditions are gathered in the order written. For example, "situacao='autorizada' and
  // cnpj=..." loses the quotes, gives the pair (situacao, AUTORIZADA), and then continues with the
  // cnpj part. A blank filter gives no conditions.
  std::vector<DocumentStore::Condition> conditions;
  std::string rest = text::trim(filtro);
  while (!rest.empty()) {
    size_t p = text::ifind(rest, " and ");
    std::string part = text::trim(rest.substr(0, p));
    // The 5 is the length of " and ". When none is left, p is npos: the substr above has already
    // taken the whole rest, and the empty string ends the loop.
    rest = p == std::string::npos ? std::string() : text::trim(rest.substr(p + 5));
    size_t eq = part.find('=');
    if (eq == std::string::npos)
      throw ManagerError("EspdManFiltroInvalidoException", "Filtro inválido: \"" + part + "\"");
    std::string name = text::lower(text::trim(part.substr(0, eq)));
    std::string value = text::trim(part.substr(eq + 1));
    // The size test keeps a lone quote character from being taken for both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    std::string column;
    // Each kind has its own name for the document number, but they share one store column. Values
    // are brought to one form per column, since the store is given the value and not the client's
    // spelling of it.
    if (name == "nrps" || name == "numero" || name == "nnf" || name == "nct" || name == "nmdf") {
      column = "numero";
      value = strip_zeros(value);
    } else if (name == "serie") {
      column = "serie";
      value = strip_zeros(value);
    } else if (name == "cnpj") {
      column = "cnpj";
      value = text::cnpj_chars(value);
    } else if (name == "situacao") {
      column = "situacao";
      value = text::upper(value);
    } else if (name == "lote" || name == "nlote") {
      column = "lote";
      value = strip_zeros(value);
    } else if (name == "chave" || name == "handle" || name == "idintegracao") {
      // These three names are also the column names, and their values go through as written.
      column = name;
    } else {
      // Only names listed above reach the store as columns; anything else from the client stops
      // here.
      throw ManagerError("EspdManFiltroInvalidoException", "Campo \"" + name + "\" não pode ser filtrado");
    }
    conditions.emplace_back(column, value);
  }
  return conditions;
}

}  // namespace

// Without a kind only "printmanager" exists, and with a kind it does not. An empty result means
// that the operation is not available for that kind.
std::optional<std::string> Operations::method_of(const std::optional<Kind>& kind, const std::string& op) {
  if (!kind) return op == "printmanager" ? std::optional<std::string>("POST") : std::nullopt;
  for (const OpInfo& o : kOps)
    if (op == o.op && o.applies(*kind)) return std::string(o.method);
  return std::nullopt;
}

// Does not test the kind or the HTTP method itself. Most handlers dereference r.kind, so a request
// must have passed method_of before it comes here; only "printmanager" is meant to arrive without
// a kind.
Answer Operations::run(const ApiRequest& r) {
  const std::string& op = r.op;
  if (op == "printmanager") return printmanager(r);
  if (op == "status") return status(r);
  if (op == "modo") return modo(r);
  if (op == "consulta") return consulta(r);
  if (op == "consultaoffline") return consultaoffline(r);
  if (op == "xml") return xml(r);
  if (op == "envia") return envia(r);
  if (op == "resolve") return resolve(r);
  if (op == "descarta") return descarta(r);
  if (op == "cancela") return cancela(r);
  if (op == "encerra") return encerra(r);
  if (op == "inccond") return inccond(r);
  if (op == "inutiliza") return inutiliza(r);
  if (op == "email") return email(r);
  if (op == "imprime") return imprime(r);
  if (op == "exportaxml") return exportaxml(r);
  throw ManagerError("EspdManRecursoNaoEncontradoException", "Operação \"" + op + "\" não existe");
}

// A moment 24 hours back, so it lies in the past whenever it is asked for. Both the certificate
// error and the expiry query use it, which keeps their answers in agreement under the same
// scenario.
std::string Operations::expired_date() const {
  return text::format_br(std::chrono::system_clock::now() - std::chrono::hours(24));
}

// The scenario condition goes first and overrides the account's real expiry date. The account's
// date counts only if it parses, and the && keeps expiry from being read when it did not. An empty
// date at the end means there is nothing to report.
void Operations::check_certificate(const ApiRequest& r) const {
  std::string date;
  std::chrono::system_clock::time_point expiry;
  if (state_.scenarios.condition(r.account.cnpj, Action::ExpiredCertificate))
    date = expired_date();
  else if (text::parse_br(r.account.certificate_expiry, expiry) && expiry < std::chrono::system_clock::now())
    date = r.account.certificate_expiry;
  if (!date.empty())
    throw ManagerError("EspdManCertificadoVencidoException", "Certificado vencido em " + date + ".");
}

Answer Operations::status(const ApiRequest& r) {
  check_certificate(r);
  StatusFigures f;
  // No conditions and a limit of -1, the same value consulta uses when the client gives no limit.
  for (const Document& doc : state_.store.query(r.account.grupo, *r.kind, {}, false, -1, 0)) {
    ++f.documents;
    if (doc.situacao == "AUTORIZADA" || doc.situacao == "ENCERRADA") ++f.authorised;
    // A denied document counts as rejected here although final_situation treats it as settled.
    // Situations named in none of these tests still add to the total, so the four figures need not
    // sum to documents.
    if (doc.situacao == "REJEITADA" || doc.situacao == "DENEGADA") ++f.rejected;
    if (doc.situacao == "ENVIADA" || doc.situacao == "REGISTRADA") ++f.pending;
    if (doc.situacao == "CANCELADA") ++f.cancelled;
  }
  bool paralysed = state_.scenarios.condition(r.account.cnpj, Action::Paralysed);
  return {200, status_text(r.account.ambiente, state_.mode(r.account.grupo, *r.kind), paralysed, f)};
}

// Does one thing per request, by the first parameter found in this order: certificate expiry,
// taxable unit, emission mode. With none of them it reports the present settings. Mode and taxable
// unit are kept per group, so a change reaches every account of the group.
Answer Operations::modo(const ApiRequest& r) {
  Kind kind = *r.kind;
  if (r.query.has("GETVENCIMENTOCERTIFICADO")) {
    std::string cnpj = text::cnpj_chars(r.query.get("CNPJ", r.account.cnpj));
    // The account's own CNPJ is answered from the request itself; another one is looked up only
    // within the same group. An unknown CNPJ gives an empty body, not an error.
    std::optional<Account> owner =
        cnpj == r.account.cnpj ? std::optional<Account>(r.account) : state_.account_by_cnpj(r.account.grupo, cnpj);
    if (!owner) return {200, ""};
    if (state_.scenarios.condition(owner->cnpj, Action::ExpiredCertificate)) return {200, expired_date()};
    return {200, owner->certificate_expiry};
  }
  if (const std::string* v = r.query.find("ImprimirUnidadeTributada")) {
    if (*v != "0" && *v != "1")
      throw ManagerError("EspdManParametroException", "ImprimirUnidadeTributada deve ser 0 ou 1");
    state_.set_taxable_unit(r.account.grupo, *v == "1");
    return {200, "OK" + d(r) + "ImprimirUnidadeTributada=" + *v};
  }
  if (const std::string* v = r.query.find("Modo")) {
    // The words accepted for each kind. The match ignores letter case, but the spelling in this
    // table is what gets stored and echoed, so later comparisons can rely on one form.
    static const std::vector<std::pair<Kind, std::vector<std::string>>> kModes = {
        {Kind::NFe, {"Normal", "FSDA", "SVCAN", "SVCRS", "EPEC", "SCAN", "DPEC"}},
        {Kind::NFCe, {"Normal", "FSDA", "OFFLINE", "DPEC", "SCAN", "EPEC"}},
        {Kind::CTe, {"Normal", "FSDA", "SVCRS", "SVCSP"}},
        {Kind::MDFe, {"Normal", "CONTINGENCIA"}},
        {Kind::NFSe, {"Normal"}},
    };
    std::string word = text::trim(*v);
    // For an NFC-e the numeric forms 1 and 10 are turned into their words before the search, so
    // "10" is stored as "OFFLINE". Other kinds have no numeric form and refuse them.
    if (kind == Kind::NFCe && word == "1") word = "Normal";
    if (kind == Kind::NFCe && word == "10") word = "OFFLINE";
    for (const auto& [k, words] : kModes) {
      if (k != kind) continue;
      for (const std::string& w : words) {
        if (!text::iequals(w, word)) continue;
        state_.set_mode(r.account.grupo, kind, w);
        return {200, "OK" + d(r) + "Modo de emissão alterado para " + w};
      }
    }
    throw ManagerError("EspdManModoInvalidoException",
                       "Modo \"" + word + "\" inválido para " + kind_info(kind).label);
  }
  bool automatic = state_.scenarios.condition(r.account.cnpj, Action::AutomaticNumbering);
  return {200, config_text(r.account.ambiente, state_.mode(r.account.grupo, kind), automatic,
                           state_.taxable_unit(r.account.grupo))};
}

// An NFC-e is consulted under the cookie of its own emitter: a key of another CNPJ is refused.
void Operations::refuse_foreign_key(const ApiRequest& r, const std::vector<DocumentStore::Condition>& filter) const {
  // The key holds the emitter in 14 digits, so a shorter CNPJ is filled with zeros on the left: 11
  // characters get 3 zeros. The min keeps the unsigned subtraction from wrapping round if the CNPJ
  // were longer than 14.
  const std::string own = std::string(14 - std::min<size_t>(14, r.account.cnpj.size()), '0') + r.account.cnpj;
  // In a 44-digit key the emitter's CNPJ follows the state code and the year and month, 2 + 4
  // digits, hence offset 6. Values of another length are not judged here and simply go on to the
  // search.
  for (const auto& [column, value] : filter)
    if (column == "chave" && value.size() == 44 && value.substr(6, 14) != own)
      throw ManagerError("EspdManNFCeChaveInvalidaException",
                         "A chave " + value + " não pertence ao CNPJ " + r.account.cnpj);
}

// Checks every parameter before the store is asked, then writes one line per document with the
// fields in the order of Campos, joined by the account's delimiter.
Answer Operations::consulta(const ApiRequest& r) {
  Kind kind = *r.kind;
  std::string campos = r.query.get("Campos");
  if (text::trim(campos).empty())
    throw ManagerError("EspdManParametroException", "Parâmetro Campos não informado");
  if (const std::string* visao = r.query.find("Visao"); visao && !text::iequals(*visao, kind_info(kind).view))
    throw ManagerError("EspdManVisaoInvalidaException",
                       "Visão \"" + *visao + "\" não pertence a " + kind_info(kind).label);
  bool descending = false;
  // The handle is the only sort key; ascending is the default, so "handle" and "handle asc" change
  // nothing.
  if (const std::string* ordem = r.query.find("Ordem")) {
    std::string o = text::lower(text::trim(*ordem));
    if (o == "handle desc")
      descending = true;
    else if (o != "handle" && o != "handle asc")
      throw ManagerError("EspdManParametroException", "Ordem \"" + *ordem + "\" não suportada");
  }
  std::vector<std::string> fields = text::split(campos, ",");
  // A blank document is enough to test the names, so a bad one is refused even when the filter
  // would match nothing.
  for (const std::string& f : fields) field_value(Document{}, f);  // unknown names are refused
  const std::vector<DocumentStore::Condition> filter = parse_filter(r.query.get("Filtro"));
  if (kind == Kind::NFCe) refuse_foreign_key(r, filter);
  // An absent or non-numeric limite becomes -1 and a non-numeric Inicio becomes 0, so neither
  // raises an error.
  auto docs = state_.store.query(r.account.grupo, kind, filter, descending,
                                 number_or(r.query.get("limite", "-1"), -1),
                                 number_or(r.query.get("Inicio", "0"), 0));
  std::vector<std::string> lines;
  for (const Document& doc : docs) {
    std::vector<std::string> values;
    for (const std::string& f : fields) {
      // Accounts with xml_cancelamento_incompleto get the cancellation XML without its closing tag
      // on purpose; the stored document is untouched, as only the output value is edited.
      values.push_back(field_value(doc, f));
      if (r.account.xml_cancelamento_incompleto && text::iequals(text::trim(f), "xmlcancdestinatario"))
        values.back() = text::replace_all(values.back(), "</procCancNFe>", "");
    }
    lines.push_back(join_fields(values, d(r)));
  }
  if (docs.empty()) return {200, kNone};
  return {200, line_break_join(lines)};
}

Answer Operations::consultaoffline(const ApiRequest& r) {
  if (!text::iequals(r.query.get("consulta"), "sat"))
    throw ManagerError("EspdManParametroException", "Consulta offline suportada apenas para \"sat\"");
  auto conditions = parse_filter(r.query.get("filtro"));
  // Descending order with a limit of 1 picks the matching NFC-e with the highest handle.
  auto docs = state_.store.query(r.account.grupo, Kind::NFCe, conditions, true, 1, 0);
  if (docs.empty()) return {200, kNone};
  const Document& doc = docs.front();
  // The cuts below need the full 19 characters of "dd/mm/yyyy hh:mm:ss": year at 6, month at 3,
  // day at 0 and time at 11. A document without such an authorisation date shows the server's
  // start time instead.
  std::string date = doc.dt_autorizacao.size() >= 19 ? doc.dt_autorizacao : text::format_br(state_.started);
  std::string iso = date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2);
  std::string stat = doc.situacao == "CANCELADA"    ? "07000"
                     : doc.situacao == "AUTORIZADA" ? "06000"
                                                    : doc.cstat;
  return {200, join_fields({doc.chave, doc.serie, stat, "CFe", iso, date.substr(11, 8), doc.numero, doc.valor,
                            doc.destinatario, doc.motivo},
                           d(r))};
}

// Returns a copy or throws, so callers need no test for a missing document. The search stays
// within the account's group and the requested kind.
Document Operations::find_document(const ApiRequest& r, const std::string& chave) {
  std::string key = text::trim(chave);
  if (key.empty()) throw ManagerError("EspdManParametroException", "Parâmetro ChaveNota não informado");
  auto doc = state_.store.by_key(r.account.grupo, *r.kind, key);
  if (!doc)
    throw ManagerError(kind_info(*r.kind).not_found,
                       "Documento de chave " + key + " não foi encontrado no Manager eDoc.");
  return *doc;
}

// Tries the ways of naming an NFS-e from the most exact to the least: handle, then integration id,
// then the account's CNPJ with RPS number and series. The first one filled in decides alone; a
// handle that finds nothing does not fall through to the others.
std::optional<Document> Operations::find_nfse(const ApiRequest& r, const FormFields& f) {
  if (std::string handle = f.get("Handle"); !handle.empty())
    return state_.store.by_handle(r.account.grupo, Kind::NFSe, number_or(handle, 0));
  std::vector<DocumentStore::Condition> c;
  if (std::string id = f.get("IDIntegracao"); !id.empty()) {
    c.emplace_back("idintegracao", id);
  } else {
    c.emplace_back("cnpj", r.account.cnpj);
    c.emplace_back("numero", strip_zeros(f.get("NumRPS")));
    c.emplace_back("serie", strip_zeros(f.get("SerieRPS")));
  }
  // Several documents may share an RPS number, so the one with the highest handle is taken.
  auto docs = state_.store.query(r.account.grupo, Kind::NFSe, c, true, 1, 0);
  if (docs.empty()) return std::nullopt;
  return docs.front();
}

Document Operations::target(const ApiRequest& r, const FormFields& f, const char* key_field) {
  if (*r.kind != Kind::NFSe) return find_document(r, f.get(key_field));
  auto doc = find_nfse(r, f);
  if (!doc) throw ManagerError(kind_info(Kind::NFSe).not_found, "NFS-e não foi encontrada no Manager eDoc.");
  return *doc;
}

// Adds to the document's history without changing the document. A protocol marks an event the
// authority registered and brings code 135 with it; mail and print events pass none and so get
// neither code nor reason here. The reason text is returned to the caller, which uses it in its
// answer.
Event Operations::record(const Document& doc, const std::string& tipo, const std::string& detalhe,
                         const std::string& protocolo, const std::string& dh_evento) {
  Event e;
  e.handle = doc.handle;
  e.tipo = tipo;
  e.detalhe = detalhe;
  e.protocolo = protocolo;
  e.dh_evento = dh_evento;
  if (!protocolo.empty()) {
    e.cstat = "135";
    e.motivo = "Evento registrado e vinculado a " + std::string(kind_info(doc.kind).label);
  }
  e.criado = text::format_br(std::chrono::system_clock::now());
  state_.store.add_event(e);
  return e;
}

Answer Operations::xml(const ApiRequest& r) {
  Document doc = find_document(r, r.query.get("ChaveNota"));
  return {200, document_xml(doc), "text/xml; charset=utf-8"};
}

// Checks all the addresses and the situation before writing, so one bad address leaves the
// document and its history as they were.
Answer Operations::email(const ApiRequest& r) {
  const FormFields& f = r.form;
  std::optional<Document> doc = target(r, f, "ChaveNota");
  std::string to = text::trim(f.get_any({"EmailDestinatario", "EmailTomador"}));
  std::vector<std::string> addresses;
  // Commas are turned into semicolons first, so both separators work, even mixed. Empty pieces,
  // such as after a trailing separator, are dropped.
  for (std::string a : text::split(text::replace_all(to, ",", ";"), ";")) {
    a = text::trim(a);
    if (a.empty()) continue;
    if (a.find('@') == std::string::npos || a.front() == '@' || a.back() == '@')
      throw ManagerError("EspdManEmailException", "Endereço de e-mail inválido: " + a);
    addresses.push_back(a);
  }
  if (addresses.empty()) throw ManagerError("EspdManEmailException", "Destinatário do e-mail não informado");
  if (!final_situation(doc->situacao))
    throw ManagerError("EspdManEmailException", "Documento na situação " + doc->situacao +
                                                   " não pode ser enviado por e-mail");
  for (const std::string& a : addresses) {
    // The known list is split again for each address, so an address repeated within this request
    // is also added only once.
    auto known = text::split(doc->email, ";");
    if (std::find(known.begin(), known.end(), a) == known.end())
      doc->email += (doc->email.empty() ? "" : ";") + a;
  }
  doc->envemail = "Sim";
  state_.store.update(*doc);
  record(*doc, "email", "Para=" + to + ";Assunto=" + f.get("Assunto") + ";AnexaPDF=" + f.get("AnexaPDF"));
  return {200, "OK,E-mail enviado com sucesso"};
}

// Answers in one of three ways: a link when Url is 1, a job for a named or default printer, or the
// PDF itself. The link test comes first and wins over ModoImpressao. Only the printer way records
// an event.
Answer Operations::imprime(const ApiRequest& r) {
  std::optional<Document> doc = target(r, r.query, "ChaveNota");
  // A registered document may be printed before the authority has answered, though it cannot be
  // mailed yet.
  if (!final_situation(doc->situacao) && doc->situacao != "REGISTRADA")
    throw ManagerError("EspdManImpressaoException", "Documento na situação " + doc->situacao +
                                                       " não pode ser impresso");
  std::string free_text = r.query.get("TextoLivre");
  if (r.query.get("Url") == "1") {
    std::string url = state_.base_url + "/ManagerAPIWeb/arquivos/" + doc->token + ".pdf";
    if (!free_text.empty()) url += "?TextoLivre=" + form_encode(free_text);
    return {200, url};
  }
  if (text::iequals(r.query.get("ModoImpressao"), "impressora")) {
    std::string printer = text::trim(r.query.get("Impressora"));
    const auto& known = state_.options.printers;
    // A printer name is checked only when the server has a list of printers; an empty name stands
    // for the default one.
    if (!printer.empty() && !known.empty() && std::find(known.begin(), known.end(), printer) == known.end())
      throw ManagerError("EspdManImpressoraException", "Impressora \"" + printer + "\" não encontrada no Manager eDoc");
    // A missing quantity counts as 1, while text that is no number falls back to 0 and is refused
    // here.
    if (number_or(r.query.get("quantidade", "1"), 0) < 1)
      throw ManagerError("EspdManImpressaoException", "Quantidade de cópias inválida: " + r.query.get("quantidade"));
    record(*doc, "impressao", "Impressora=" + printer + ";Quantidade=" + r.query.get("quantidade", "1"));
    return {200, "OK" + d(r) + "Documento enviado para a impressora " + (printer.empty() ? "padrão" : printer)};
  }
  return {200, document_pdf(*doc, free_text), "application/pdf"};
}

Answer Operations::exportaxml(const ApiRequest& r) {
  const FormFields& f = r.form;
  std::string cnpj = text::cnpj_chars(f.get("CNPJ", r.account.cnpj));
  // Without bounds the range runs from 0 to 999999999, both ends included.
  long long from = number_or(f.get("NInicial"), 0), to = number_or(f.get("NFinal"), 999999999);
  std::chrono::system_clock::time_point d0, d1, at;
  // The period applies only when both ends parse; with one alone, no document is left out by date.
  bool dates = text::parse_br(f.get("DtInicial"), d0) && text::parse_br(f.get("DtFinal"), d1);
  // "EMISSAO" selects by the RPS's issue date, any other type by the authorisation date
  const bool issue = text::iequals(text::trim(f.get("Tipo")), "EMISSAO");
  std::string list;
  for (const Document& doc : state_.store.query(r.account.grupo, Kind::NFSe, {{"cnpj", cnpj}}, false, -1, 0)) {
    // A number that cannot be read becomes -1, which lies below any possible lower bound, so the
    // document is skipped.
    long long n = number_or(doc.numero, -1);
    if (n < from || n > to) continue;
    const std::string& when = issue ? doc.dh_emi : doc.dt_autorizacao;
    // Only the first ten characters, the date, are compared. With the time included, a document
    // from later on the final day would fall after d1.
    if (dates && text::parse_br(when.substr(0, 10), at) && (at < d0 || at > d1)) continue;
    std::string x = document_xml(doc);
    // Drops each document's own XML declaration, since XML allows just one, at the very start, and
    // the list gets its own below.
    list += x.substr(x.find("?>") + 2);
  }
  if (list.empty()) return {200, kNone};
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListaNfse>" + list + "</ListaNfse>";
  // The same content is kept by the server and answered as a link instead of being sent directly.
  if (f.get("URL") == "1")
    return {200, state_.base_url + "/ManagerAPIWeb/arquivos/" + state_.keep_file(content) + ".xml"};
  return {200, content, "text/xml; charset=utf-8"};
}

Answer Operations::printmanager(const ApiRequest& r) {
  // Takes the parameters from the form, or from the query when the form is empty; the two are
  // never mixed.
  const FormFields& f = r.form.empty() ? r.query : r.form;
  std::string key = text::trim(f.get("chave"));
  // The request carries no kind, so Visao chooses it: "TspdNFe" means NF-e and anything else, even
  // nothing, means NFC-e.
  std::optional<Kind> kind = text::iequals(f.get("Visao"), "TspdNFe") ? Kind::NFe : Kind::NFCe;
  auto doc = state_.store.by_key(r.account.grupo, *kind, key);
  if (!doc)
    throw ManagerError(kind_info(*kind).not_found, "Documento de chave " + key + " não foi encontrado no Manager eDoc.");
  record(*doc, "impressao", "PrintManager;sincronizadopm=" + f.get("sincronizadopm"));
  return {200, "OK" + d(r) + "Documento enviado ao PrintManager"};
}

}  // namespace manager_edoc
