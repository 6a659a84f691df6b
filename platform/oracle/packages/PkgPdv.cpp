// The server functions of the point-of-sale schema NORVA_PDV: the key of an emission-mode log
// row, the dates and values as the NFC-e text and the terminals take them, the payment indicator
// of a coupon, the text of a coupon's situation and the digits of a text.
#include <cstdio>

#include "oracle/Database.h"
#include "oracle/DateTime.h"
#include "oracle/Decimal.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// A value of `decimals` places (0 to 10), '.' as the point, no thousands separator, rounded half
// away from zero: 1234.5 with 2 gives "1234.50", -0.004 with 2 gives "0.00".
std::string FixedText(const Decimal& value, int decimals) {
  Decimal r = value.Round(decimals);
  if (r.IsZero()) r = Decimal();
  std::string s = r.ToString();
  std::string sign;
  if (!s.empty() && s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  size_t point = s.find('.');
  std::string whole = point == std::string::npos ? s : s.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : s.substr(point + 1);
  if (whole.empty()) whole = "0";
  fraction.resize(static_cast<size_t>(decimals), '0');
  return sign + whole + (decimals > 0 ? "." + fraction : std::string());
}

}  // namespace

void RegisterPkgPdv() {
  auto& r = Routines::Instance();
  // (): the next key of NORVA_PDV.PDV_LOG_TIPO_EMISSAO, from the sequence
  // NORVA_PDV.SEQ_PDV_LOG_TIPO_EMISSAO; a new value at every call, also row by row inside one
  // INSERT ... SELECT.
  r.Add({"NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO", true, 0, 0, {}, [](RoutineCall& c) {
           std::vector<Bind> none;
           auto cur = c.session.Execute("SELECT NORVA_PDV.SEQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL FROM DUAL", none);
           return cur && cur->Next() ? cur->Get(0) : Value::Null();
         }});
  // (texto): the date of a text written "dd/mm/yyyy" or "dd/mm/yyyy hh24:mi[:ss]" (the terminals'
  // form: the time left out at midnight); null for null; ORA-01843 for any other text.
  r.Add({"NORVA_PDV.FORMAT_DATE_PDV", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           if (c.Arg(0).type == ValueType::Date) return c.Arg(0);
           const std::string t = c.Text(0);
           dt::Civil d;
           int n = 0;
           const int campos = std::sscanf(t.c_str(), "%2d/%2d/%4d%n %2d:%2d:%2d", &d.day, &d.month, &d.year, &n,
                                          &d.hour, &d.minute, &d.second);
           const bool forma = (campos == 3 && static_cast<size_t>(n) == t.size()) || campos == 5 || campos == 6;
           if (!forma || !dt::ValidDate(d.year, d.month, d.day) || d.hour > 23 || d.minute > 59 || d.second > 59 ||
               d.hour < 0 || d.minute < 0 || d.second < 0)
             throw Error(1843, "ORA-01843: not a valid month");
           return Value::FromDate(dt::FromCivil(d));
         },
         true});
  // (valor, casas): the value with `casas` decimals (0 to 10), '.' as the point, no thousands
  // separator, rounded half away from zero ("1234.50"); null when the value is null.
  r.Add({"NORVA_PDV.FORMAT_VALOR_NFCE", true, 2, 2, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           std::optional<Decimal> v = Decimal::Parse(c.Arg(0).text.empty() ? c.Text(0) : c.Arg(0).text);
           if (!v) v = Decimal::FromDouble(c.Number(0));
           int casas = c.Arg(1).IsNull() ? 2 : static_cast<int>(c.Number(1));
           if (casas < 0 || casas > 10) RaiseApplicationError(20060, "Casas decimais inválidas: " + c.Text(1) + ".");
           return Value::FromText(FixedText(*v, casas));
         },
         true});
  // (data): the date and time of an NFC-e field, "YYYY-MM-DDTHH24:MI:SS-03:00" (the time of
  // Brasília, where the terminals' clocks run); null for null.
  r.Add({"NORVA_PDV.FORMAT_DATE_NFCE", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           if (c.Arg(0).type != ValueType::Date) RaiseApplicationError(20061, "Data inválida: " + c.Text(0) + ".");
           const dt::Civil d = dt::ToCivil(c.Arg(0).date);
           return Value::FromText(std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day) + "T" +
                                  TwoDigits(d.hour) + ":" + TwoDigits(d.minute) + ":" + TwoDigits(d.second) +
                                  "-03:00");
         },
         true});
  // (id_cupom): the payment indicator of a coupon for the NF-e layout 3.10: 1 (in instalments)
  // when one of its receipts is of a payment form with the means 05 (store credit), 0 (cash)
  // when it has receipts and none such, 2 (other) when it has none.
  r.Add({"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           auto cur = c.session.Execute(
               "SELECT COUNT(*), SUM(DECODE(F.CODIGO_FORMA_PGTO_SEFAZ, '05', 1, 0)) "
               "  FROM NORVA_PDV.CUPOM_RECEBIMENTO R, NORVA_PDV.FORMA_PAGAMENTO F "
               " WHERE F.ID_FORMA_PAGAMENTO (+) = R.ID_FORMA_PAGAMENTO AND R.ID_CUPOM = :ID",
               id);
           if (!cur || !cur->Next() || cur->Get(0).number == 0) return Value::FromInteger(2);
           return Value::FromInteger(!cur->Get(1).IsNull() && cur->Get(1).number > 0 ? 1 : 0);
         },
         true});
  // (situacao): the text of a coupon's situation code: D "Digitação", P "Processamento",
  // A "Autorizada", G "Denegada", C "Cancelada", B "Não Transmitida"; null for any other code.
  r.Add({"NORVA_PDV.DESCRICAO_SITUACAO", true, 1, 1, {}, [](RoutineCall& c) {
           static const std::pair<const char*, const char*> kTextos[] = {
               {"D", "Digitação"}, {"P", "Processamento"}, {"A", "Autorizada"},
               {"G", "Denegada"},  {"C", "Cancelada"},     {"B", "Não Transmitida"}};
           const std::string s = c.Text(0);
           for (const auto& [codigo, texto] : kTextos)
             if (s == codigo) return Value::FromText(texto);
           return Value::Null();
         },
         true});
  // (texto): the decimal digits of the text, in order; null when it has none.
  r.Add({"NORVA_PDV.SO_NUMERO", true, 1, 1, {}, [](RoutineCall& c) { return Value::FromText(Digits(c.Text(0))); },
         true});
}

}  // namespace oracle::packages
