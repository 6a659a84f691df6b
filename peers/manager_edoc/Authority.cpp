/*
 * Plays the tax authority's checks on a document and answers with the first refusal found, or
 * nothing when it passes. authority_refusal compares the document's key with its own fields, then
 * walks the head and the parts for keys of other documents, and for an NF-e ends with the totals.
 * Because the first failure wins, the order of the checks and of the totals table decides which
 * code the client sees. No state is kept between calls; the layouts and the table are constant.
 */
#include "Authority.h"

#include <cstdint>
#include <functional>

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Modulo 11 of the characters' values (code minus 48), weights 2 to 9 from the right.
int modulo11(std::string_view s) {
  int sum = 0, weight = 2;
  for (size_t i = s.size(); i-- > 0;) {
    sum += (s[i] - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  // Remainders 0 and 1 give the digit 0, as 11 minus them would need two digits; remainder 3 gives
  // 8.
  int rest = sum % 11;
  return rest < 2 ? 0 : 11 - rest;
}

bool valid_cnpj(std::string_view c) {
  // The first twelve characters may be letters, but the two check digits must be numeric for the
  // comparison below.
  if (c.size() != 14 || !digit(c[12]) || !digit(c[13])) return false;
  // Fourteen zeros would satisfy both check digits, so they need a test of their own.
  if (c.find_first_not_of('0') == std::string_view::npos) return false;
  // The second check digit is computed over the first thirteen characters, the first check digit
  // included.
  return modulo11(c.substr(0, 12)) == c[12] - '0' && modulo11(c.substr(0, 13)) == c[13] - '0';
}

bool valid_cpf(std::string_view c) {
  if (c.size() != 11 || !text::all_digits(c)) return false;
  for (int n : {9, 10}) {
    int sum = 0;
    // Weights fall from 10 to 2 for the first check digit and from 11 to 2 for the second, which
    // also covers the first.
    for (int i = 0; i < n; ++i) sum += (c[i] - '0') * (n + 1 - i);
    // The final % 10 turns a remainder of 10 into the digit 0: a sum of 1 gives 10 % 11 = 10, then
    // 0, while a sum of 3 gives 30 % 11 = 8.
    if ((sum * 10) % 11 % 10 != c[n] - '0') return false;
  }
  return true;
}

// The IBGE codes of the states.
bool valid_uf(int uf) {
  static const int kUfs[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                             28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
  for (int u : kUfs)
    if (u == uf) return true;
  return false;
}

std::string padded(std::string s, size_t width) {
  // A longer value is returned uncut, so it differs from the key's fixed-width part and counts as
  // a mismatch.
  if (s.size() >= width) return s;
  return std::string(width - s.size(), '0') + s;
}

// ---- the document's own key ----------------------------------------------------------------

// The fields of a layout that make up the key, by the key's parts.
struct KeyFields {
  const char* uf;
  std::initializer_list<const char*> date;  // "YYYY-MM-DD..." (the first one present)
  std::initializer_list<const char*> emitter;
  const char* model;
  const char* serie;
  const char* numero;
  const char* tp_emis;
  const char* codigo;
  const char* dv;
  Refusal mismatch;
};

const KeyFields& key_fields(Kind kind) {
  static const KeyFields nfe{"cUF_B02", {"dhEmi_B09", "dEmi_B09"}, {"CNPJ_C02", "CPF_C02a"}, "mod_B06", "serie_B07",
                             "nNF_B08", "tpEmis_B22", "cNF_B03", "cDV_B23",
                             {"502", "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos "
                                     "campos correspondentes"}};
  static const KeyFields cte{"cUF_5", {"dhEmi_13"}, {"cnpj_95"}, "mod_10", "serie_11", "nCT_12", "tpEmis_15",
                             "cCT_6", "cDV_16",
                             {"227", "Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos "
                                     "correspondentes"}};
  // It reuses the refusal of cte, which therefore has to be declared before it.
  static const KeyFields mdfe{"cUF_5", {"dhEmi_14"}, {"CNPJ_26", "CPF_26"}, "mod_8", "serie_9", "nMDF_10",
                              "tpEmis_15", "cMDF_11", "cDV_12", cte.mismatch};
  switch (kind) {
    case Kind::CTe: return cte;
    case Kind::MDFe: return mdfe;
    // Every kind other than CT-e and MDF-e is read with the NF-e field names.
    default: return nfe;
  }
}

// Each field the text gives must be what the key holds in its place.
bool key_matches_fields(const KeyFields& f, const AccessKey& key, const Tx2Section& h) {
  const std::string& k = key.digits;
  auto same = [&](const char* field, size_t from, size_t width) {
    std::string v = text::trim(h.value(field));
    // A blank field is not compared, so a text may leave out parts that the key already holds.
    if (v.empty()) return true;
    if (!text::all_digits(v)) return false;
    // Zeros are stripped and then filled up again, so that a series written "1" or "0001" becomes
    // "001" and matches the key's three digits.
    return padded(strip_zeros(v), width) == k.substr(from, width);
  };
  for (const char* d : f.date) {
    std::string v = text::trim(h.value(d));
    if (v.empty()) continue;
    // "2019-05-20" gives "19" + "05", to be found as "1905" after the state code. The length test
    // comes first because substr throws when it starts past the end of a short value.
    if (v.size() < 7 || v.substr(2, 2) + v.substr(5, 2) != k.substr(2, 4)) return false;
    // The first date that is filled in decides; a later alternative is not looked at.
    break;
  }
  for (const char* e : f.emitter) {
    std::string v = text::cnpj_chars(h.value(e));
    if (v.empty()) continue;
    // An eleven-digit CPF gets three zeros in front to fill the fourteen places, the form
    // reference_refusal accepts as well.
    if (padded(v, 14) != k.substr(6, 14)) return false;
    break;
  }
  return same(f.uf, 0, 2) && same(f.model, 20, 2) && same(f.serie, 22, 3) && same(f.numero, 25, 9) &&
         same(f.tp_emis, 34, 1) && same(f.codigo, 35, 8) && same(f.dv, 43, 1);
}

// ---- the keys a document references ----------------------------------------------------------

// A field that holds another document's key: chNFe_58, chCTe_49, chave_156, refNFe_BA02, refCTe_BA19,
// RefCTE_21, chCTE_1414, ChCTeMultimodal_1415 ...
bool reference_field(const std::string& name) {
  // The layout suffix after the underscore is cut off, so chNFe_58 is tested as "chnfe". The bare
  // "ch" prefix is broad: a field added to a layout with a name starting that way will have its
  // value checked as a key.
  std::string n = text::lower(name.substr(0, name.find('_')));
  return n.rfind("ch", 0) == 0 || n == "refnfe" || n == "refcte" || n == "refcteanu";
}

std::optional<Refusal> reference_refusal(const std::string& field, const std::string& value, int year) {
  auto key = parse_access_key(value);
  // parse_access_key drops a prefix such as "NFe", but a reference must be the bare key, so 47
  // characters are refused although the key in them parses.
  if (!key || key->digits.size() != value.size())
    return Refusal{"225", "Rejeição: Falha no Schema XML: chave de acesso inválida no campo " + field};
  const std::string& k = key->digits;
  // key_shape has already proved the positions outside the emitter to be digits, so the stoi calls
  // here and below cannot throw.
  if (!valid_uf(std::stoi(k.substr(0, 2)))) return Refusal{"614", "Rejeição: Chave de Acesso inválida (Código UF inválido)"};
  int yy = std::stoi(k.substr(2, 2)), mm = std::stoi(k.substr(4, 2));
  // Only two digits of the year are in the key: with year 2025, values from 06 to 25 pass.
  if (yy < 6 || yy > year % 100)
    return Refusal{"615", "Rejeição: Chave de Acesso inválida (Ano menor que 06 ou Ano maior que Ano corrente)"};
  if (mm < 1 || mm > 12) return Refusal{"616", "Rejeição: Chave de Acesso inválida (Mês menor que 1 ou Mês maior que 12)"};
  std::string emitter = k.substr(6, 14);
  // An emitter that fails as a CNPJ may still be a CPF, which takes the last eleven places behind
  // "000".
  if (!valid_cnpj(emitter) && !(emitter.rfind("000", 0) == 0 && valid_cpf(emitter.substr(3))))
    return Refusal{"617", "Rejeição: Chave de Acesso inválida (CNPJ zerado ou dígito inválido)"};
  std::string model = key->model();
  // The model is restricted only where the field's name contains "nfe"; other reference fields may
  // hold a key of any model.
  bool nfe_field = text::lower(field).find("nfe") != std::string::npos;
  if (nfe_field && model != "55" && model != "65")
    return Refusal{"618", "Rejeição: Chave de Acesso inválida (modelo diferente de 55 e 65)"};
  // numero() strips leading zeros but keeps one digit, so nine zeros arrive here as "0".
  if (key->numero() == "0") return Refusal{"619", "Rejeição: Chave de Acesso inválida (número NF = 0)"};
  // The check digit comes last, so that a bad state, date or emitter is reported by its own code.
  // Here the model in the key, not the field's name, picks the code.
  if (!key->check_digit_ok()) {
    if (model == "57" || model == "67")
      return Refusal{"552", "Rejeição: Dígito Verificador da Chave de Acesso do CT-e Referenciado inválido"};
    return Refusal{"547", "Rejeição: Dígito Verificador da Chave de Acesso da NF-e Referenciada inválido"};
  }
  return std::nullopt;
}

std::optional<Refusal> references_refusal(const Tx2Section& s, int year) {
  // The section's own fields come before its subsections, which are walked depth first to any
  // level; the first refusal ends the walk.
  for (const Tx2Field& f : s.fields) {
    std::string v = text::trim(f.value);
    if (v.empty() || !reference_field(f.name)) continue;
    if (auto r = reference_refusal(f.name, v, year)) return r;
  }
  for (const Tx2Section& c : s.sections)
    if (auto r = references_refusal(c, year)) return r;
  return std::nullopt;
}

// ---- NF-e totals -------------------------------------------------------------------------------

// A value of the layout ("1234.56") in hundredths; digits past the second decimal are dropped.
int64_t cents(const std::string& value) {
  std::string v = text::trim(value);
  bool negative = !v.empty() && v[0] == '-';
  // The sign is taken off before the digit tests, which would otherwise turn a negative value into
  // 0.
  if (negative) v.erase(0, 1);
  size_t dot = v.find('.');
  std::string whole = v.substr(0, dot), frac = dot == std::string::npos ? "" : v.substr(dot + 1);
  // Padding and cutting gives exactly two decimals: "5" becomes "50", "999" becomes "99", and no
  // decimals become "00".
  frac = (frac + "00").substr(0, 2);
  if (whole.empty()) whole = "0";
  // Text that is not a number counts as 0. Fifteen whole digits times 100 still fit in 64 bits, so
  // the limit keeps stoll and the product from overflowing.
  if (!text::all_digits(whole) || !text::all_digits(frac) || whole.size() > 15) return 0;
  // "-1234.5" gives 1234 * 100 + 50 = 123450, returned as -123450. Whole hundredths let the sums
  // below be compared exactly.
  int64_t c = std::stoll(whole) * 100 + std::stoll(frac);
  return negative ? -c : c;
}

struct Total {
  // The rows of kTotals are filled by position, so the members' order must stay in step with them.
  const char* total;                          // field of the totals group
  std::initializer_list<const char*> items;   // the item's field (the first one present)
  bool only_in_total = false;                 // the products: items with indTot 1 only
  const char* cstat;
  const char* motivo;
};

// Rows are checked from top to bottom, so with several wrong totals the uppermost one is reported.
const Total kTotals[] = {
    {"vBC_W03", {"vBC_N15"}, false, "531", "Rejeição: Total da BC ICMS difere do somatório dos itens"},
    {"vICMS_W04", {"vICMS_N17"}, false, "532", "Rejeição: Total do ICMS difere do somatório dos itens"},
    {"vICMSDeson_W04a", {"vICMSDeson_N28a", "vICMSDeson_N27a"}, false, "795",
     "Rejeição: Total do ICMS desonerado difere do somatório dos itens"},
    {"vFCP_W04h", {"vFCP_N17c"}, false, "861", "Rejeição: Total do FCP difere do somatório dos itens"},
    {"vBCST_W05", {"vBCST_N21"}, false, "533", "Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
    {"vST_W06", {"vICMSST_N23"}, false, "534", "Rejeição: Total do ICMS-ST difere do somatório dos itens"},
    {"vFCPST_W06a", {"vFCPST_N23d"}, false, "862", "Rejeição: Total do FCP ST difere do somatório dos itens"},
    {"vFCPSTRet_W06b", {"vFCPSTRet_N27d"}, false, "863",
     "Rejeição: Total do FCP ST retido anteriormente difere do somatório dos itens"},
    {"vProd_W07", {"vProd_I11"}, true, "564", "Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
    {"vFrete_W08", {"vFrete_I15"}, false, "535", "Rejeição: Total do Frete difere do somatório dos itens"},
    {"vSeg_W09", {"vSeg_I16"}, false, "536", "Rejeição: Total do Seguro difere do somatório dos itens"},
    {"vDesc_W10", {"vDesc_I17"}, false, "537", "Rejeição: Total do Desconto difere do somatório dos itens"},
    {"vII_W11", {"vII_P04"}, false, "601", "Rejeição: Total do II difere do somatório dos itens"},
    {"vIPI_W12", {"vIPI_O14"}, false, "538", "Rejeição: Total do IPI difere do somatório dos itens"},
    {"vPIS_W13", {"vPIS_Q09"}, false, "602", "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
    {"vCOFINS_W14", {"vCOFINS_S11"}, false, "603",
     "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ICMS"},
    {"vOutro_W15", {"vOutro_I17a"}, false, "604", "Rejeição: Total do vOutro difere do somatório dos itens"},
};

}  // namespace

std::optional<Refusal> nfe_totals_refusal(const Tx2Section& h) {
  // These point into h.sections and are used only during this call; only direct children named
  // ITEM count.
  std::vector<const Tx2Section*> items;
  for (const Tx2Section& s : h.sections)
    if (text::iequals(s.name, "ITEM")) items.push_back(&s);
  auto total = [&](const char* field) { return cents(h.value(field)); };
  for (const Total& t : kTotals) {
    int64_t sum = 0;
    for (const Tx2Section* item : items) {
      // An item whose indicator is blank or anything but 1 stays out of the product total, though
      // its other values still count in their rows.
      if (t.only_in_total && text::trim(item->value("indTot_I17b")) != "1") continue;
      for (const char* f : t.items)
        if (item->field(f)) {
          sum += cents(item->value(f));
          // Stopping at the first field present keeps an item that has both alternatives from
          // being added twice.
          break;
        }
    }
    if (sum != total(t.total)) return Refusal{t.cstat, t.motivo};
  }
  // vNF = vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI + vIPIDevol
  int64_t nf = total("vProd_W07") - total("vDesc_W10") - total("vICMSDeson_W04a") + total("vST_W06") +
               total("vFCPST_W06a") + total("vFrete_W08") + total("vSeg_W09") + total("vOutro_W15") +
               total("vII_W11") + total("vIPI_W12") + total("vIPIDevol_W12a");
  // The parts listed in kTotals have already been matched with the items here, leaving the sum
  // itself to test. Products of 100.00, a discount of 10.00 and freight of 5.00 give 9500, so vNF
  // must be 95.00.
  if (nf != total("vNF_W16"))
    return Refusal{"610", "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."};
  return std::nullopt;
}

std::optional<Refusal> authority_refusal(Kind kind, const AccessKey& key, const Tx2Section& head,
                                         const std::vector<const Tx2Section*>& parts, int year) {
  const KeyFields& f = key_fields(kind);
  // The document's own key is compared first, before any reference is read.
  if (!key_matches_fields(f, key, head)) return f.mismatch;
  if (auto r = references_refusal(head, year)) return r;
  for (const Tx2Section* p : parts)
    if (auto r = references_refusal(*p, year)) return r;
  // The totals use NF-e field names, and are read from the head alone, not from parts.
  if (kind == Kind::NFe) return nfe_totals_refusal(head);
  return std::nullopt;
}

}  // namespace manager_edoc
