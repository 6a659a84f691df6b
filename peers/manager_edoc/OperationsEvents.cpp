// Events on documents: cancellation, MDF-e closing and driver inclusion, and number voiding.
#include "AccessKey.h"
#include "Operations.h"
#include "ServerState.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

// Gives the trimmed value found under one of several alternative names, and throws when it is
// blank. The error mentions the first name only, so the main one must lead the list, which may not
// be empty.
std::string required(const FormFields& f, std::initializer_list<std::string_view> names) {
  std::string v = text::trim(f.get_any(names));
  if (v.empty())
    throw ManagerError("EspdManParametroException", "Parâmetro " + std::string(*names.begin()) + " não informado");
  return v;
}

std::string now_br() { return text::format_br(std::chrono::system_clock::now()); }

}  // namespace

// Decides whether the authority refuses an event on this document; no value means it may go on.
// The outcome's situation stays empty because a refusal leaves the document as it is.
// closing_event changes only the wording of the answer for an already closed document.
std::optional<Operations::Outcome> Operations::event_refusal(const Document& doc, const ApiRequest& r,
                                                             bool closing_event) {
  // A scenario rule is asked before anything else. Authorise skips the paralysed and situation
  // tests below, so the event passes whatever state the document is in. Any other action refuses,
  // with 215 and the schema text where the rule gives no code or text.
  if (auto rule = state_.scenarios.take_outcome(r.account.cnpj, doc.chave, true)) {
    if (rule->action == Action::Authorise) return std::nullopt;
    return Outcome{"", std::to_string(rule->cstat ? rule->cstat : 215),
                   rule->text.empty() ? "Rejeição: Falha no Schema XML" : rule->text};
  }
  if (state_.scenarios.condition(r.account.cnpj, Action::Paralysed))
    return Outcome{"", "108", "Serviço Paralisado Momentaneamente (curto prazo)"};
  std::string label = kind_info(doc.kind).label;
  if (doc.situacao == "CANCELADA")
    return Outcome{"", "218", "Rejeição: " + label + " já está cancelado na base de dados da SEFAZ"};
  if (doc.situacao == "ENCERRADA")
    return Outcome{"", "609", "Rejeição: " + label + (closing_event ? " já encerrado" : " encerrado não pode ser cancelado")};
  // Comes after the cancelled and closed cases so that those keep their own codes; what is left
  // here never reached authorisation.
  if (doc.situacao != "AUTORIZADA")
    return Outcome{"", "217", "Rejeição: " + label + " não consta na base de dados da SEFAZ"};
  return std::nullopt;
}

std::string Operations::event_answer(const ApiRequest& r, const std::string& protocol, const Outcome& o) const {
  std::string cstat = o.cstat;
  // In SAT mode a successful NFC-e event shows 07000, the code consultaoffline gives for a
  // cancelled one. Refusal codes pass unchanged, and the stored event keeps 135.
  if (state_.options.sat && *r.kind == Kind::NFCe && cstat == "135") cstat = "07000";
  return join_fields({protocol, cstat, o.motivo}, d(r));
}

// Errors in the request are thrown, while a refusal by the authority is a 200 answer with an empty
// protocol. The document and its history change only after every check has passed.
Answer Operations::cancela(const ApiRequest& r) {
  check_certificate(r);
  const FormFields& f = r.form;
  if (*r.kind == Kind::NFSe) required(f, {"NomeCidade"});
  Document doc = target(r, f, "ChaveNota");
  std::string cnpj = text::cnpj_chars(f.get("CNPJ"));
  // Zeros are stripped on both sides, so a CNPJ that lost its leading zeros still matches. One
  // that is not sent is not compared.
  if (!cnpj.empty() && strip_zeros(cnpj) != strip_zeros(doc.cnpj))
    throw ManagerError("EspdManCNPJInvalidoException",
                       "CNPJ " + cnpj + " não é o emitente do documento " + (doc.chave.empty() ? doc.numero : doc.chave));
  if (auto refusal = event_refusal(doc, r, false)) return {200, event_answer(r, "", *refusal)};

  std::string label = kind_info(doc.kind).label;
  // The first two digits of an access key are the state code and go into the protocol; a document
  // without a key uses a fixed prefix.
  std::string protocol = state_.new_protocol(doc.chave.empty() ? "35" : doc.chave.substr(0, 2));
  doc.situacao = "CANCELADA";
  doc.cstat = "101";
  doc.motivo = "Cancelamento de " + label + " homologado";
  doc.nprotcanc = protocol;
  doc.dt_cancelamento = now_br();
  doc.justificativa = text::valid_utf8(f.get("Justificativa"));
  state_.store.update(doc);
  // The protocol makes record mark the event as registered, and the reason it fills in is what the
  // client gets back.
  Event e = record(doc, "cancelamento", "Justificativa=" + doc.justificativa, protocol, f.get("DHEvento"));
  return {200, event_answer(r, protocol, {"", "135", e.motivo})};
}

namespace {
// The authority's schema takes a voiding justification of 15 to 255 characters.
bool voiding_reason_fits(const std::string& text) {
  // Counts characters, not bytes: in UTF-8 the bytes of the form 10xxxxxx continue a character and
  // are skipped. "ção" is 5 bytes but counts as 3, so accents do not use up the limit.
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= 15 && chars <= 255;
}

// DataEncerramento "yyyy-mm-dd" as "dd/mm/yyyy"; empty when it is no date.
std::string closing_date(const std::string& iso) {
  // The fixed positions are checked first so that the cuts below are in range; parse_br then
  // decides whether the rearranged text is a date.
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return {};
  std::string br = iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
  std::chrono::system_clock::time_point t;
  return text::parse_br(br, t) ? br : std::string();
}
}  // namespace

// Missing parameters throw, while refusals come back as an answer. The protocol is compared last,
// so a manifest already cancelled or closed gets the code for its situation even if the protocol
// is wrong too.
std::optional<Answer> Operations::refuse_mdfe_event(const Document& doc, const ApiRequest& r) {
  std::string protocol = required(r.form, {"NumProtocolo"});
  required(r.form, {"DHEvento"});
  if (auto refusal = event_refusal(doc, r, true)) return Answer{200, event_answer(r, "", *refusal)};
  if (protocol != doc.protocolo)
    return Answer{200, event_answer(r, "", {"", "222", "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"})};
  return std::nullopt;
}

// Reads and checks all parameters before the authority's rules, so an incomplete request fails as
// an error and takes no part in the scenario rules.
Answer Operations::encerra(const ApiRequest& r) {
  check_certificate(r);
  const FormFields& f = r.form;
  Document doc = find_document(r, f.get("ChaveNota"));
  required(f, {"NumProtocolo"});
  std::string date = closing_date(required(f, {"DataEncerramento"}));
  if (date.empty()) throw ManagerError("EspdManParametroException", "DataEncerramento inválida: " + f.get("DataEncerramento"));
  std::string uf = required(f, {"CodUfEncerramento"});
  std::string municipio = required(f, {"CodMunicipioEncerramento"});
  if (auto refused = refuse_mdfe_event(doc, r)) return *refused;
  if (auto repeated = refuse_repeated_sequence(doc, r, "encerramento")) return *repeated;

  std::string event_protocol = state_.new_protocol(doc.chave.substr(0, 2));
  std::string now = now_br();
  doc.situacao = "ENCERRADA";
  doc.cstat = "132";
  doc.motivo = "Encerramento de MDF-e homologado";
  doc.nprotenc = event_protocol;
  // Joins the client's closing date with the present time: from index 10 on, the current timestamp
  // is the space and the time of day.
  doc.dt_encerramento = date + now.substr(10);
  state_.store.update(doc);
  // refuse_repeated_sequence searches this text for its "SequenciaEvento=" part, so the name and
  // the ';' separators must stay as they are.
  Event e = record(doc, "encerramento",
                   "DataEncerramento=" + f.get("DataEncerramento") + ";CodUfEncerramento=" + uf +
                       ";CodMunicipioEncerramento=" + municipio + ";SequenciaEvento=" + f.get("SequenciaEvento"),
                   event_protocol, f.get("DHEvento"));
  return {200, event_answer(r, event_protocol, {"", "135", e.motivo})};
}

std::optional<Answer> Operations::refuse_repeated_sequence(const Document& doc, const ApiRequest& r,
                                                           const std::string& tipo) {
  const std::string sequence = "SequenciaEvento=" + text::trim(r.form.get("SequenciaEvento", "1"));
  // Only events of the same type that were registered with 135 count, so a closing and a driver
  // inclusion may carry the same number.
  for (const Event& e : state_.store.events(doc.handle)) {
    if (e.tipo != tipo || e.cstat != "135") continue;
    // Whole parts are compared, so sequence 1 is not taken for a repeat of 12, as a plain text
    // search would do.
    for (const std::string& part : text::split(e.detalhe, ";"))
      if (part == sequence) return Answer{200, event_answer(r, "", {"", "573", "Rejeição: Duplicidade de evento"})};
  }
  return std::nullopt;
}

// Adds a driver as an event only. The manifest itself does not change and stays authorised, so
// there is no store.update and further drivers can follow under other sequence numbers.
Answer Operations::inccond(const ApiRequest& r) {
  check_certificate(r);
  const FormFields& f = r.form;
  Document doc = find_document(r, f.get("ChaveNota"));
  required(f, {"NumProtocolo"});
  std::string name = text::valid_utf8(required(f, {"NomeCondutor"}));
  std::string cpf = required(f, {"CPFCondutor"});
  if (auto refused = refuse_mdfe_event(doc, r)) return *refused;
  // A malformed CPF is answered as a refusal of the authority, not thrown, and only after the
  // manifest itself has been accepted.
  if (cpf.size() != 11 || !text::all_digits(cpf))
    return {200, event_answer(r, "", {"", "237", "Rejeição: CPF do condutor inválido"})};
  if (auto repeated = refuse_repeated_sequence(doc, r, "inclusao_condutor")) return *repeated;

  std::string event_protocol = state_.new_protocol(doc.chave.substr(0, 2));
  Event e = record(doc, "inclusao_condutor",
                   "NomeCondutor=" + name + ";CPFCondutor=" + cpf + ";Documento=" + f.get("Documento") +
                       ";SequenciaEvento=" + f.get("SequenciaEvento"),
                   event_protocol, f.get("DHEvento"));
  return {200, event_answer(r, event_protocol, {"", "135", e.motivo})};
}

// Voids a range of numbers that has no document behind it, so it stores a Voiding and no event.
// The checks run from the form of the input through the scenario to the numbers already in use,
// and the record is written last, so a refusal leaves nothing behind.
Answer Operations::inutiliza(const ApiRequest& r) {
  check_certificate(r);
  FormFields f = r.form;
  // The parameters may come as lines of text inside the field "arquivo". That text then replaces
  // the whole form, which is why f is a copy.
  if (!f.has("Serie") && f.has("arquivo")) f = parse_lines(f.get("arquivo"));
  Voiding v;
  v.kind = *r.kind;
  v.grupo = r.account.grupo;
  v.cnpj = text::cnpj_chars(f.get("CNPJ", r.account.cnpj));
  v.ano = required(f, {"Ano"});
  v.serie = strip_zeros(required(f, {"Serie"}));
  // The kinds name the range differently; the first name in each list is the one shown when all
  // are missing.
  std::string ini = required(f, {"NFIni", "CTIni", "NIni", "NumeroInicial"});
  std::string fim = required(f, {"NFFin", "CTFin", "NFin", "NumeroFinal"});
  v.justificativa = text::valid_utf8(required(f, {"Justificativa"}));
  auto refuse = [&](const std::string& cstat, const std::string& text) {
    return Answer{200, event_answer(r, "", {"", cstat, text})};
  };
  // Must run before std::stoll below: at most 9 digits each means the conversion can neither fail
  // nor overflow.
  if (!text::all_digits(v.ano) || v.ano.size() > 2 || !text::all_digits(ini) || !text::all_digits(fim) ||
      ini.size() > 9 || fim.size() > 9 || !text::all_digits(v.serie))
    return refuse("206", "Rejeição: Faixa de numeração inválida");
  if (!voiding_reason_fits(text::trim(v.justificativa))) return refuse("215", "Rejeição: Falha no Schema XML");
  v.inicio = std::stoll(ini);
  v.fim = std::stoll(fim);
  // Equal ends are allowed and void a single number.
  if (v.inicio > v.fim) return refuse("206", "Rejeição: Faixa de numeração inválida");

  // An Authorise rule with a text names the protocol the authority answers.
  std::string protocolo;
  // There is no document, so the rule is looked up with an empty key. Unlike in event_refusal, an
  // Authorise rule does not skip the tests that follow.
  if (auto rule = state_.scenarios.take_outcome(r.account.cnpj, "", true)) {
    if (rule->action == Action::Reject)
      return refuse(std::to_string(rule->cstat ? rule->cstat : 215),
                    rule->text.empty() ? "Rejeição: Falha no Schema XML" : rule->text);
    protocolo = rule->text;
  }
  if (state_.scenarios.condition(r.account.cnpj, Action::Paralysed))
    return refuse("108", "Serviço Paralisado Momentaneamente (curto prazo)");
  if (state_.store.voided_overlap(v))
    return refuse("256", "Rejeição: Uma numeração da faixa já está inutilizada na base de dados da SEFAZ");
  for (const Document& doc :
       state_.store.query(v.grupo, v.kind, {{"cnpj", v.cnpj}, {"serie", v.serie}}, false, -1, 0)) {
    // A number that is not numeric or is too long for std::stoll becomes -1, which is below every
    // range, since the ends are never negative.
    long long n = text::all_digits(doc.numero) && doc.numero.size() < 16 ? std::stoll(doc.numero) : -1;
    // A number counts as used unless its document was rejected. For the range 10 to 20, an
    // authorised 15 refuses the voiding and a rejected 15 does not.
    if (n >= v.inicio && n <= v.fim && doc.situacao != "REJEITADA")
      return refuse("241", "Rejeição: Um número da faixa já foi utilizado");
  }
  v.protocolo = protocolo.empty() ? state_.new_protocol("35") : protocolo;
  v.criado = now_br();
  state_.store.add_voiding(v);
  return {200, event_answer(r, v.protocolo, {"", "102", "Inutilização de número homologado"})};
}

}  // namespace manager_edoc
