// Sending documents: reading a TX2 batch, the authority's answer, resolve and discard.
#include <ctime>
#include <set>

#include "AccessKey.h"
#include "Authority.h"
#include "Operations.h"
#include "ServerState.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

const char* kTx2Error = "EspdManTX2Exception";

// Every refusal of the text's format goes out under the one exception class. As the function never
// returns, a caller may go on after it as if the check had passed: envia uses the parsed text
// after a catch block that ends here.
[[noreturn]] void malformed(const std::string& message) { throw ManagerError(kTx2Error, message); }

// The article agrees with the label appended to it, so the trailing space is part of the result:
// "Autorizado o uso " + "do " + label for CT-e and MDF-e, "da " for the other kinds.
std::string gender(Kind kind) { return (kind == Kind::CTe || kind == Kind::MDFe) ? "do " : "da "; }

// Name of the section that starts a document, and of a batch frame before the documents.
struct Layout {
  const char* head;
  // An empty string means the kind has no batch frame; read_batch tests the first character before
  // it compares names.
  const char* frame;
  bool attached;  // further top-level sections belong to the document before them
};

// For NF-e and NFC-e the head is the empty name, that is a bare "INCLUIR" line with nothing after
// it. Without `sat` these kinds take no further top-level sections, so read_batch refuses whatever
// else stands beside the documents.
Layout layout(Kind kind, bool sat) {
  switch (kind) {
    case Kind::MDFe: return {"enviMDFe", "", true};
    case Kind::CTe: return {"CTe", "enviCTe", true};
    case Kind::NFSe: return {"RPS", "", true};
    default: return {"", "", sat};
  }
}

// Stops at the first name that is present, even if its value is blank; a later name is read only
// when the earlier ones are missing altogether.
std::string first_value(const Tx2Section& s, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (const Tx2Field* f = s.field(n)) return text::trim(f->value);
  return {};
}

// Modes in which the Manager registers documents itself instead of transmitting them.
bool registering_mode(const std::string& mode) {
  // The match is exact, upper case included. EPEC and DPEC are left out on purpose of the test:
  // authority() answers them with 124 and "ENVIADA", not with "REGISTRADA".
  return mode == "FSDA" || mode == "CONTINGENCIA" || mode == "OFFLINE";
}

// What an NF-e authorisation (layout 4.00) cannot go without, in the document and in each item.
const char* const kCamposNFe[] = {"natOp_B04", "mod_B06",    "serie_B07",     "nNF_B08",      "dhEmi_B09",
                                  "tpNF_B11",  "idDest_B11a", "cMunFG_B12",   "tpImp_B21",    "tpEmis_B22",
                                  "cDV_B23",   "tpAmb_B24",  "finNFe_B25",    "indFinal_B25a", "indPres_B25b",
                                  "procEmi_B26", "verProc_B27", "xNome_C03",   "cMun_C10",     "UF_C12",
                                  "IE_C17",    "CRT_C21",    "indIEDest_E16a", "vProd_W07",    "vNF_W16",
                                  "modFrete_X02"};
const char* const kCamposItemNFe[] = {"nItem_H02", "cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05",
                                      "CFOP_I08",  "uCom_I09",  "qCom_I10", "vUnCom_I10a", "vProd_I11",
                                      "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "indTot_I17b", "orig_N11"};

// The schema rejection of the first item (det) that lacks one of `fields`, counting the items in
// `items`; empty when every item has them all.
template <size_t N>
std::string missing_item_field(const Tx2Section& h, const char* const (&fields)[N], const char* kind, int& items) {
  // The count starts again at each call and stops at the failing item, so it doubles as the
  // 1-based number in the message: with a gap in the second ITEM it reads "item 2". After a full
  // pass it is the total.
  items = 0;
  for (const Tx2Section& s : h.sections) {
    // Other subsections are passed over without being counted, so the number refers to items
    // alone, wherever they stand among the sections.
    if (!text::iequals(s.name, "ITEM")) continue;
    ++items;
    for (const char* c : fields)
      if (text::trim(s.value(c)).empty())
        return "Rejeição: Falha no Schema XML da " + std::string(kind) + ": " + c + " não informado no item " +
               std::to_string(items);
  }
  return std::string();
}

// The schema rejection of an NF-e text that lacks a required field; empty when it has them all.
std::string missing_nfe_field(const Tx2Section& h) {
  // Header fields are checked before the items and in list order, and the first gap ends the
  // check, so a text with several gaps reports one at a time. A blank value counts as missing.
  for (const char* c : kCamposNFe)
    if (text::trim(h.value(c)).empty()) return std::string("Rejeição: Falha no Schema XML da NFe: ") + c + " não informado";
  int items = 0;
  std::string falta = missing_item_field(h, kCamposItemNFe, "NFe", items);
  if (!falta.empty()) return falta;
  // The item walk also returns an empty string when there was nothing to walk; the count tells
  // "all items complete" from "no item at all".
  return items == 0 ? "Rejeição: Falha no Schema XML da NFe: nenhum item (det) informado" : std::string();
}

// An NFC-e of layout 4.00 carries its payment group ("INCLUIRPARTE=YA").
bool has_payment_group(const Tx2Section& h) {
  // A section's name is what follows "INCLUIR" on its opening line, so the equals sign belongs to
  // the name compared here.
  for (const Tx2Section& s : h.sections)
    if (text::iequals(s.name, "PARTE=YA")) return true;
  return false;
}

// CT-e before layout 4.00 travel in a numbered batch ("incluirenviCTe" with idLote and versao);
// from 4.00 on the authority takes one CT-e per request, without a batch.
void check_cte_layout(const Tx2Section& head, const Tx2Section* frame, size_t documents, const std::string& where) {
  std::string versao = text::trim(head.value("versao_2"));
  if (versao.empty()) malformed(where + "versão do CT-e não informada (campo versao_2)");
  if (versao != "2.00" && versao != "3.00" && versao != "4.00") malformed(where + "versão do CT-e inválida: " + versao);
  // A lone 4.00 document passes with no frame. `documents` is the size of the whole batch, so with
  // two documents the first one already fails here.
  if (versao == "4.00") {
    if (frame) malformed(where + "CT-e na versão 4.00 não é aceito em lote: envie um CT-e por requisição");
    if (documents > 1) malformed("CT-e na versão 4.00: envie um CT-e por requisição");
    return;
  }
  if (!frame) malformed(where + "CT-e na versão " + versao + " deve ser enviado em lote (incluirenviCTe)");
  std::string lote = text::trim(frame->value("idLote"));
  if (lote.empty() || !text::all_digits(lote)) malformed("idLote do lote de CT-e não informado ou inválido");
  // Versions are compared as text, after the frame has been found and its idLote accepted: a 3.00
  // CT-e in a frame that says "2.00", or says nothing, is refused.
  if (text::trim(frame->value("versao")) != versao)
    malformed(where + "versão do CT-e (" + versao + ") difere da versão do lote (" + text::trim(frame->value("versao")) + ")");
}

// From layout 4.00 every item of an NFC-e names its GTIN, "SEM GTIN" for a product without one.
std::string missing_nfce_gtin(const Tx2Section& h) {
  // A list of one field lets the shared item walk do the work. Any text that is not blank
  // satisfies it, and a document without items yields no rejection here.
  static const char* const kGtin[] = {"cEAN_I03"};
  int items = 0;
  return missing_item_field(h, kGtin, "NFC-e", items);
}

// Local time, not UTC, decides the year around New Year; tm_year counts from 1900, so 125 gives
// 2025.
int current_year() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// Writes a section back as TX2 text, its own fields first and its subsections after them, whatever
// their order in the source. A section ITEM with the field nItem_H02=1 becomes INCLUIRITEM,
// nItem_H02=1, SALVARITEM, each ended by CR LF. rules_refusal parses this text again, so it must
// stay readable to parse_tx2.
std::string render(const Tx2Section& s) {
  std::string t = "INCLUIR" + s.name + "\r\n";
  for (const Tx2Field& f : s.fields) t += f.name + "=" + f.value + "\r\n";
  for (const Tx2Section& c : s.sections) t += render(c);
  return t + "SALVAR" + s.name + "\r\n";
}

}  // namespace

// What read_batch hands to envia. The flag is read once from the top of the text and holds for all
// of its documents.
struct Operations::Batch {
  std::vector<Document> documents;
  bool ignore_mode = false;
};

// Works in two steps: the top-level sections are first sorted into one group per document, then
// each group becomes a Document. The first fault throws, and as envia stores documents only after
// this returns, none of the batch is kept; a CF-e number already drawn is not given back here,
// though. r.kind must hold a value.
Operations::Batch Operations::read_batch(const ApiRequest& r, const Tx2Text& tx2) {
  Kind kind = *r.kind;
  bool sat = state_.options.sat && kind == Kind::NFCe;
  Layout lay = layout(kind, sat);
  if (!text::iequals(text::trim(tx2.value("Formato")), "tx2")) malformed("Formato do arquivo não informado ou diferente de tx2");

  // The pointers reach into `tx2`, so groups are of use only while it lives; what a Document needs
  // is copied out through render().
  struct Group {
    const Tx2Section* head;
    std::vector<const Tx2Section*> parts;
    std::vector<const Tx2Field*> fields;
  };
  std::vector<Group> groups;
  // Maps each top-level section to the index of its group; -1 stays for the frame, which belongs
  // to no document.
  std::vector<int> owner(tx2.sections.size(), -1);
  const Tx2Section* frame = nullptr;
  for (size_t i = 0; i < tx2.sections.size(); ++i) {
    const Tx2Section& s = tx2.sections[i];
    if (text::iequals(s.name, lay.head)) {
      groups.push_back({&s, {}, {}});
    } else if (*lay.frame && text::iequals(s.name, lay.frame) && !frame && groups.empty()) {
      // The frame must come before the first document. A second one with no document yet matches
      // no branch above and is refused as unexpected.
      frame = &s;
      continue;
    } else if (lay.attached && !groups.empty()) {
      groups.back().parts.push_back(&s);
    } else {
      malformed("Linha " + std::to_string(s.line) + ": seção \"INCLUIR" + s.name + "\" inesperada para " +
                kind_info(kind).label);
    }
    // The last group is either the one just opened or the one this section was attached to, so its
    // index fits both cases.
    owner[i] = int(groups.size()) - 1;
  }
  // A loose field goes to the document whose section stands before it: with after_sections 3 the
  // owner is that of the third section, index 2. Fields before any section, or directly after the
  // frame, go to no document.
  for (const Tx2Field& f : tx2.fields)
    if (f.after_sections > 0 && owner[f.after_sections - 1] >= 0) groups[owner[f.after_sections - 1]].fields.push_back(&f);

  Batch batch;  // a text with no document gives an empty batch and an empty answer
  batch.ignore_mode = text::iequals(text::trim(tx2.value("ignorarmodo")), "true");
  std::string lote = strip_zeros(text::trim(frame ? frame->value("idLote") : tx2.value("NumLote")));
  // Catches repeats inside this text alone; envia compares with the documents already stored.
  std::set<std::string> seen;
  for (const Group& g : groups) {
    const Tx2Section& h = *g.head;
    std::string where = "Documento da linha " + std::to_string(h.line) + ": ";
    Document doc;
    doc.kind = kind;
    doc.grupo = r.account.grupo;
    doc.ambiente = r.account.ambiente;
    doc.lote = lote;
    // The head goes first, then its parts, then the loose fields. rules_refusal counts on this
    // order when it takes section 0 as the head.
    doc.tx2 = render(h);
    for (const Tx2Section* p : g.parts) doc.tx2 += render(*p);
    for (const Tx2Field* f : g.fields) {
      doc.tx2 += f->name + "=" + f->value + "\r\n";
      // A loose field after the document wins over the same field inside its header, which is read
      // below only if no address was found here; of several loose ones the last counts.
      if (text::iequals(f->name, "EmailDestinatario")) doc.email_destino = f->value;
    }
    if (doc.email_destino.empty()) doc.email_destino = first_value(h, {"EmailDestinatario", "EmailTomador"});
    doc.emitente = text::valid_utf8(text::trim(h.value_with_prefix("xNome")));
    doc.destinatario = text::valid_utf8(first_value(h, {"xNome_E04", "XNOME_E04", "RazaoSocialTomador", "RazaoTomador"}));
    doc.valor = first_value(h, {"vNF_W16", "vCarga_73", "vTPrest_228", "vCFeLei12741_W22"});
    doc.dh_emi = text::trim(h.value_with_prefix("dhEmi"));
    doc.token = text::random_token(32);

    // An RPS has no access key. Its series and number take the key's place, both for repeats in
    // the batch and for envia's search in the store, hence the refusal when the number is missing.
    if (kind == Kind::NFSe) {
      doc.cnpj = r.account.cnpj;
      doc.numero = strip_zeros(first_value(h, {"NumeroRps", "Numerort"}));
      doc.serie = strip_zeros(first_value(h, {"SerieRps", "codigoseriert"}));
      doc.idintegracao = first_value(h, {"idIntegracao"});
      doc.dh_emi = first_value(h, {"DataEmissao"});
      if (doc.numero.empty()) malformed(where + "número do RPS não informado");
      // Asked inside the loop, so a text without any RPS gives the empty answer and not this
      // refusal.
      if (text::trim(tx2.value("nomecidade")).empty()) malformed("NomeCidade não informado no arquivo TX2");
    } else if (sat) {
      // The integration id is taken from the top of the text, not from the document's own section.
      doc.idintegracao = text::trim(tx2.value("IdIntegracao"));
      if (doc.idintegracao.empty()) malformed("IdIntegracao não informado no arquivo TX2");
      // one sale, one CF-e: an integration id already authorised is not signed again
      for (const Document& held : state_.store.query(r.account.grupo, Kind::NFCe,
                                                     {{"idintegracao", doc.idintegracao}}, true, -1, 0))
        if (held.situacao == "AUTORIZADA")
          throw ManagerError("EspdManCFeJaAutorizadoException", "O CF-e da integração " + doc.idintegracao +
                                                                    " já foi autorizado pelo SAT com a chave " + held.chave);
      doc.cnpj = text::cnpj_chars(h.value("CNPJ_C02"));
      if (doc.cnpj.empty()) doc.cnpj = r.account.cnpj;
      // Each issuer has its own counter. The number drawn becomes both part of the key and the
      // document's number.
      long long n = state_.store.next_value("cfe:" + doc.cnpj);
      std::time_t now = std::time(nullptr);
      std::tm tm{};
      localtime_r(&now, &tm);
      // Cutting to 14 characters first keeps 14 - size() from wrapping round to a huge unsigned
      // count in the padding below.
      std::string emitente = doc.cnpj.substr(0, 14);
      emitente = std::string(14 - emitente.size(), '0') + emitente;
      char digits[64];
      // The widths add up to 43: 2+2+2 for the prefix, year and month, 14 for the issuer, 2, 9, 6
      // and 6. The check digit makes it 44. Both six-digit tails come from n: for 12 they are
      // 000012 and 095028 (12 * 7919 = 95028).
      std::snprintf(digits, sizeof digits, "35%02d%02d%s59%09d%06lld%06d", tm.tm_year % 100, tm.tm_mon + 1,
                    emitente.c_str(), 1, n % 1000000, int(n * 7919 % 1000000));
      std::string first43 = std::string(digits).substr(0, 43);
      doc.chave = first43 + key_check_digit(first43);
      doc.numero = std::to_string(n);
      doc.serie = "1";
      doc.tp_emis = "1";
    } else {
      std::string id = first_value(h, {"id_3", "ID_A03"});
      if (id.empty()) malformed(where + "chave de acesso não informada (campo id)");
      auto key = parse_access_key(id);
      if (!key) malformed(where + "chave de acesso inválida: " + id);
      std::string model = key->model();
      // CT-e accepts model 67 besides the model that kind_info gives; the other kinds must match
      // theirs exactly.
      bool model_ok = model == kind_info(kind).model || (kind == Kind::CTe && model == "67");
      if (!model_ok)
        malformed(where + "modelo " + model + " da chave não corresponde a " + kind_info(kind).label);
      doc.chave = key->digits;
      doc.cnpj = key->cnpj();
      doc.numero = key->numero();
      doc.serie = key->serie();
      doc.tp_emis = key->tp_emis();
      // A missing field is recorded, not thrown: the text itself is readable, so the document goes
      // on, and authority() turns the message into "REJEITADA" with 225. The rest of the batch is
      // not affected.
      if (kind == Kind::NFe) doc.rejeicao = missing_nfe_field(h);
      if (kind == Kind::NFCe && text::trim(h.value("versao_A02")) == "4.00" && !has_payment_group(h))
        doc.rejeicao = "Rejeição: Falha no Schema XML da NFC-e: grupo de formas de pagamento (pag) não informado";
      // The payment group is checked first, and a rejection already found is not overwritten by
      // this one.
      if (kind == Kind::NFCe && doc.rejeicao.empty() && text::trim(h.value("versao_A02")) == "4.00")
        doc.rejeicao = missing_nfce_gtin(h);
      // An MDF-e has its batch number in its own header, which replaces the one read from the top
      // of the text, even by a blank.
      if (kind == Kind::MDFe) doc.lote = strip_zeros(text::trim(h.value("idLote")));
    }
    if (kind == Kind::CTe) check_cte_layout(h, frame, groups.size(), where);
    // Without a key the identity is series and number, so series 1 and number 25 give "1/25".
    std::string identity = doc.chave.empty() ? doc.serie + "/" + doc.numero : doc.chave;
    if (!seen.insert(identity).second) malformed(where + "documento repetido no lote: " + identity);
    batch.documents.push_back(std::move(doc));
  }
  return batch;
}

// The document's text as the server keeps it: its header section, then the sections attached to it.
std::optional<Refusal> Operations::rules_refusal(const Document& doc) const {
  if (doc.kind != Kind::NFe && doc.kind != Kind::CTe && doc.kind != Kind::MDFe) return std::nullopt;
  auto key = parse_access_key(doc.chave);
  Tx2Text text;
  try {
    text = parse_tx2(doc.tx2);
  } catch (const Tx2Error&) {
    return std::nullopt;
  }
  if (!key || text.sections.empty()) return std::nullopt;
  std::vector<const Tx2Section*> parts;
  for (size_t i = 1; i < text.sections.size(); ++i) parts.push_back(&text.sections[i]);
  return authority_refusal(doc.kind, *key, text.sections[0], parts, current_year());
}

// Decides the answer without changing the document; apply() does that. The first test that answers
// wins: scenario rule, rejection found on reading, the account's settings, stopped service, the
// group's mode, then the key and the rules. Moving a block changes which answer a document gets
// when several apply.
Operations::Outcome Operations::authority(const Document& doc, const ApiRequest& r, bool ignore_mode) {
  const std::string label = kind_info(doc.kind).label;
  // Taking a rule uses up one of its counted answers, so this must run once per authority step. It
  // also comes before the checks, so a rule to authorise passes even a document with missing
  // fields.
  if (auto rule = state_.scenarios.take_outcome(r.account.cnpj, doc.chave, false)) {
    switch (rule->action) {
      case Action::Reject:
        // A cstat of 0 means that the rule names none, and 215 stands in for it; an empty text
        // gets the default wording in the same way.
        return {"REJEITADA", std::to_string(rule->cstat ? rule->cstat : 215),
                rule->text.empty() ? "Rejeição: Falha no Schema XML" : rule->text};
      case Action::Deny:
        return {"DENEGADA", "301", "Uso Denegado: Irregularidade fiscal do emitente"};
      case Action::Processing:
        return {"ENVIADA", "105", "Lote em processamento"};
      case Action::Contingency:
        return {"REGISTRADA", "999", label + " registrado em contingência"};
      default:
        return {"AUTORIZADA", "100", "Autorizado o uso " + gender(doc.kind) + label};
    }
  }
  if (!doc.rejeicao.empty()) return {"REJEITADA", "225", doc.rejeicao};
  if (doc.kind == Kind::NFe) {
    // An answer set for this document's number goes before the "*" entry, which serves all other
    // numbers.
    auto it = r.account.respostas_nfe.find(doc.numero);
    if (it == r.account.respostas_nfe.end()) it = r.account.respostas_nfe.find("*");
    if (it != r.account.respostas_nfe.end()) {
      const std::string& w = it->second;
      if (w == "denegada") return {"DENEGADA", "302", "Uso Denegado: Irregularidade fiscal do destinatário"};
      if (w == "rejeitada") return {"REJEITADA", "225", "Rejeição: Falha no Schema XML da NFe"};
      if (w == "processamento") return {"ENVIADA", "105", "Lote em processamento"};
      // With ignore_mode an "epec" entry falls through to the checks below, which lets resolve,
      // always passing true, bring the document to a final answer. A word not listed here falls
      // through too.
      if (w == "epec" && !ignore_mode)
        return {"ENVIADA", "124", "EPEC recebido pelo Ambiente Nacional, aguardando autorização"};
    }
  }
  if (doc.kind == Kind::MDFe && r.account.rejeicao_mdfe)
    return {"REJEITADA", std::to_string(r.account.rejeicao_mdfe), "Rejeição: Falha no Schema XML"};
  if (doc.kind == Kind::CTe && r.account.rejeicao_cte)
    return {"REJEITADA", std::to_string(r.account.rejeicao_cte), "Rejeição: Falha no Schema XML"};
  // 109 is tested before the general case; the next test takes any code other than 0 and would
  // answer 108.
  if (doc.kind == Kind::CTe && r.account.paralisacao_cte == 109)
    return {"ENVIADA", "109", "Serviço Paralisado sem Previsão"};
  if (doc.kind == Kind::CTe && r.account.paralisacao_cte)
    return {"ENVIADA", "108", "Serviço Paralisado Momentaneamente (curto prazo)"};
  if (state_.scenarios.condition(r.account.cnpj, Action::Paralysed))
    return {"ENVIADA", "108", "Serviço Paralisado Momentaneamente (curto prazo)"};
  // Modes are held per group and kind. They are skipped for NFS-e, for a batch with
  // ignorarmodo=true and for resolve.
  if (!ignore_mode && doc.kind != Kind::NFSe) {
    std::string mode = state_.mode(r.account.grupo, doc.kind);
    if (registering_mode(mode))
      return {"REGISTRADA", "999", label + " registrado em contingência " + mode};
    if (mode == "EPEC" || mode == "DPEC")
      return {"ENVIADA", "124", mode + " recebido pelo Ambiente Nacional, aguardando autorização"};
  }
  if (!doc.chave.empty() && doc.kind != Kind::NFSe) {
    AccessKey key{doc.chave};
    if (!key.check_digit_ok())
      return {"REJEITADA", "236", "Rejeição: Chave de Acesso com dígito verificador inválido"};
    // Padded on the left to 14 digits, the form compared with the key's: 12345678901 becomes
    // 00012345678901. The min() keeps the subtraction from wrapping when the account's number is
    // longer.
    std::string own = std::string(14 - std::min<size_t>(14, r.account.cnpj.size()), '0') + r.account.cnpj;
    // With SAT the NFC-e key was built from the document's CNPJ_C02, which may differ from the
    // account's, so the comparison is left out.
    if (!(state_.options.sat && doc.kind == Kind::NFCe) && key.cnpj() != own)
      return {"REJEITADA", "213", "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"};
    if (auto refusal = rules_refusal(doc)) return {"REJEITADA", refusal->cstat, refusal->motivo};
  }
  if (doc.kind == Kind::NFSe) return {"AUTORIZADA", "100", "RPS convertido em NFS-e"};
  return {"AUTORIZADA", "100", "Autorizado o uso " + gender(doc.kind) + label};
}

// Writes an outcome into the document in memory; the caller must still store it. The time of
// receipt is set once and survives a later resolve, while protocol and authorisation time come
// with "AUTORIZADA" or "DENEGADA" alone.
void Operations::apply(Document& doc, const Outcome& o) {
  doc.situacao = o.situacao;
  doc.cstat = o.cstat;
  doc.motivo = o.motivo;
  auto now = std::chrono::system_clock::now();
  if (doc.dt_recebimento.empty()) doc.dt_recebimento = text::format_br(now);
  if (o.situacao == "AUTORIZADA" || o.situacao == "DENEGADA") {
    if (doc.kind != Kind::NFSe) {
      // The first two digits of the access key go into the protocol number, so the key must be set
      // by now.
      doc.protocolo = state_.new_protocol(doc.chave.substr(0, 2));
    } else if (doc.protocolo.empty()) {
      // a protocol typed in by hand (the city hall's key) stays
      doc.protocolo = std::to_string(state_.store.next_value("nfse:" + doc.cnpj));
      if (doc.nnota.empty()) doc.nnota = doc.protocolo;
    }
    doc.dt_autorizacao = text::format_br(now);
  }
}

// The answer line has three shapes: protocol first for SAT, no handle for "REGISTRADA", handle
// first for the rest. As the last prints doc.handle, envia stores the document before it asks for
// the line.
std::string Operations::send_line(const Document& doc, const ApiRequest& r) const {
  if (state_.options.sat && doc.kind == Kind::NFCe) {
    std::string stat = doc.situacao == "AUTORIZADA" ? "06000" : doc.cstat;
    return join_fields({doc.protocolo, doc.chave, stat, doc.motivo}, d(r));
  }
  if (doc.situacao == "REGISTRADA") return join_fields({doc.chave, doc.cstat, doc.motivo}, d(r));
  std::string second = doc.kind == Kind::NFSe ? doc.idintegracao : doc.chave;
  return join_fields({std::to_string(doc.handle), second, doc.cstat, doc.motivo}, d(r));
}

// Returns the exception's text as one line of the answer and does not throw, so the other RPS of
// the batch are still handled.
std::string Operations::nfse_exists_line(const Document& doc, const ApiRequest& r) const {
  return exception_answer(d(r), "EspdManNFSeJaExisteException",
                          "O rps(" + doc.numero + ") série(" + doc.serie + ") já existe no Manager eDoc para o CNPJ " +
                              doc.cnpj);
}

// Reads the whole batch before it stores anything, then takes the documents one by one and gives
// one answer line for each, in the order of the text.
Answer Operations::envia(const ApiRequest& r) {
  check_certificate(r);
  std::string tx2 = r.form.get("arquivo");
  if (!r.form.has("arquivo")) {
    // A body with "=" is taken for a form that lacks the parameter. A TX2 text sent as the bare
    // body must therefore be percent-encoded, with "=" as %3D.
    if (r.body.find('=') != std::string::npos || r.body.empty())
      throw ManagerError("EspdManParametroException", "Parâmetro arquivo não informado");
    tx2 = percent_decode(r.body);
  }
  Tx2Text text;
  try {
    text = parse_tx2(tx2);
  } catch (const Tx2Error& e) {
    malformed(e.what());
  }
  Batch batch = read_batch(r, text);
  std::vector<std::string> lines;
  for (Document& doc : batch.documents) {
    std::optional<Document> existing;
    if (doc.kind == Kind::NFSe) {
      auto found = state_.store.query(r.account.grupo, Kind::NFSe,
                                      {{"cnpj", doc.cnpj}, {"numero", doc.numero}, {"serie", doc.serie}}, true, 1, 0);
      if (!found.empty()) existing = found.front();
    } else {
      existing = state_.store.by_key(r.account.grupo, doc.kind, doc.chave);
    }
    // Only a rejected or merely registered document may be sent again and replaced. In any other
    // situation the stored one stays as it is, and just the answer differs.
    if (existing && existing->situacao != "REJEITADA" && existing->situacao != "REGISTRADA") {
      if (doc.kind == Kind::NFSe) {
        lines.push_back(nfse_exists_line(*existing, r));
      } else if (existing->situacao == "ENVIADA") {
        lines.push_back(join_fields({std::to_string(existing->handle), existing->chave, "105", "Lote em processamento"}, d(r)));
      } else {
        lines.push_back(join_fields({std::to_string(existing->handle), existing->chave, "204",
                                     "Rejeição: Duplicidade de " + std::string(kind_info(doc.kind).label)},
                                    d(r)));
      }
      continue;
    }
    if (existing) {
      // The new text replaces the old one under the same handle and token, so references to either
      // from the first sending still hold.
      doc.handle = existing->handle;
      doc.token = existing->token;
    }
    apply(doc, authority(doc, r, batch.ignore_mode));
    if (existing)
      state_.store.update(doc);
    else
      state_.store.insert(doc);
    lines.push_back(send_line(doc, r));
  }
  std::string answer;
  // CR LF goes between lines, with none at the end; no documents means an empty body with status
  // 200.
  for (size_t i = 0; i < lines.size(); ++i) answer += (i ? "\r\n" : "") + lines[i];
  return {200, answer};
}

// Asks the authority again about a document still pending. One that already has its final answer
// is left alone, and its stored result is repeated. The pointer from target() is used unchecked,
// so that call must yield a document or throw.
Answer Operations::resolve(const ApiRequest& r) {
  check_certificate(r);
  std::optional<Document> doc = target(r, r.form, "chaveNota");
  bool pending = doc->situacao == "ENVIADA" || doc->situacao == "REGISTRADA";
  // A registered document cannot be transmitted while its kind is still in a registering mode; one
  // that is "ENVIADA" goes on regardless.
  if (doc->situacao == "REGISTRADA" && registering_mode(state_.mode(r.account.grupo, doc->kind)))
    throw ManagerError("EspdManContingenciaException", "O ManagerEdoc está em modo de contingência");
  if (pending) {
    // The mode is ignored here; otherwise EPEC or DPEC would give the same waiting answer at each
    // try.
    Outcome o = authority(*doc, r, true);
    // A stopped service changes the code and reason but not the situation. Through apply() a
    // "REGISTRADA" document would become "ENVIADA" although nothing was received.
    if (o.cstat == "108" || o.cstat == "109") {
      doc->cstat = o.cstat;
      doc->motivo = o.motivo;
    } else {
      apply(*doc, o);
    }
    state_.store.update(*doc);
  }
  return {200, send_line(*doc, r)};
}

// Removes a document from the store unless the authority has given it a lasting state. Rejected,
// registered and still pending ones can go, after which sending the same key starts afresh with a
// new record.
Answer Operations::descarta(const ApiRequest& r) {
  std::optional<Document> doc = target(r, r.form, "chaveNota");
  if (doc->situacao == "AUTORIZADA" || doc->situacao == "CANCELADA" || doc->situacao == "ENCERRADA" ||
      doc->situacao == "DENEGADA")
    throw ManagerError("EspdManDescarteException",
                       "Documento na situação " + doc->situacao + " não pode ser descartado");
  state_.store.remove(doc->handle);
  return {200, "OK" + d(r) + "Documento descartado"};
}

}  // namespace manager_edoc
