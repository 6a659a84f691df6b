/*
 * Runs one "sat-..." command, already split into words, and gives its outcome back as text. The
 * first word picks the operation and the others are read by position, some calls going through the
 * manager's SAT object and others through a SAT client. Cancelling also looks up the coupon's
 * access key over the point-of-sale connection.
 */
#include "SAT.h"

#include "db/FDQuery.h"
#include "db/PDVConexao.h"
#include "edoc/U_SAT.h"
#include "edoc/U_eDoc_SAT.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"

namespace {

std::string Resto(const std::vector<std::string>& p, size_t i) {
  std::string s;
  for (; i < p.size(); ++i) s += (s.empty() ? "" : " ") + p[i];
  return s;
}

std::string ChaveDoCupom(double cupom) {
  TFDQuery q(nullptr);
  q.SetConnection(&ConexaoPDV());
  q.SQL().SetText("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :ID");
  q.ParamByName("ID")->SetAsFloat(cupom);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

std::string Retorno(const TRetornoManager& r) {
  return "situacao=" + r.situacao + " chave=" + r.chaveAcesso + " numero=" + r.numero_documento +
         " codigo=" + r.codigoRetorno + " descricao=" + r.descricaoRetorno;
}

}  // namespace

std::string ExecutaSAT(TeDoc_NFCe& nfce, TRichEdit* fita, const std::vector<std::string>& p) {
  // A word that was not given counts as 0.
  auto n = [&](size_t i) { return i < p.size() ? StrToFloat(p[i]) : 0.0; };
  const std::string& c = p[0];
  TeDoc_SAT sat(nfce);
  TFormaEmissao forma;
  // Without a third word, forma keeps its default code.
  if (p.size() > 2 && (c == "sat-envia" || c == "sat-reenvia")) forma.codigo = static_cast<short>(n(2));
  if (c == "sat-envia") return Retorno(sat.EnviarCFeSAT(n(1), fita, forma, TeCFE));
  if (c == "sat-reenvia") return sat.ReenviarCFe(n(1), fita, forma, "", TeCFE) ? "true" : "false";
  if (c == "sat-consulta") {
    TSAT cliente(n(1), nfce.FtipoConexao);
    return Retorno(cliente.ConsultarCFeSAT());
  }
  if (c == "sat-cancela") {
    // "sat-cancela 10 ana valor errado" passes user "ana" and justification "valor errado".
    sat.CancelarCFe(n(1), ChaveDoCupom(n(1)), Resto(p, 3), fita, p.size() > 2 ? p[2] : "", TeCFE);
    return "OK";
  }
  if (c == "sat-imprime") {
    // Here the first argument is the terminal, not a coupon.
    TSAT cliente(n(1));
    return cliente.ImprimirCFE(p.size() > 2 ? p[2] : "");
  }
  throw Exception("comando desconhecido: " + c);
}
