/*
 * Writes the text replies of the manager and turns a stored document into consultation values.
 * field_value looks up one value by the name the client sent, and join_fields puts such values on
 * a single delimited line. A name it does not know ends in a ManagerError, whose class and text
 * exception_answer can lay out for the client. The status and configuration replies are blocks of
 * name=value lines, each ended by CR LF.
 */
#include "Answers.h"

#include "DocumentXml.h"
#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {
// An empty XML stays empty, so the client sees a blank value and not an empty CDATA section.
std::string cdata(const std::string& xml) { return xml.empty() ? xml : "<![CDATA[" + xml + "]]>"; }
}  // namespace

std::string exception_answer(const std::string& d, const std::string& cls, const std::string& message) {
  return "EXCEPTION" + d + cls + d + message;
}

std::string join_fields(const std::vector<std::string>& fields, const std::string& d) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // With "|" as delimiter, the values "a|b" and "c" give "a b|c", so the number of columns stays
    // that of fields. CR and LF are replaced one by one, and a CR LF pair leaves two blanks.
    std::string v = text::replace_all(fields[i], "\r", " ");
    v = text::replace_all(v, "\n", " ");
    // An empty delimiter gives nothing to search for, and the values are then simply run together.
    if (!d.empty()) v = text::replace_all(v, d, " ");
    if (i) line += d;
    line += v;
  }
  return line;
}

std::string field_value(const Document& doc, const std::string& campo) {
  // The name is compared trimmed and in lower case, so a name added below must be written in lower
  // case or it can never match.
  std::string c = text::lower(text::trim(campo));
  if (c == "handle") return std::to_string(doc.handle);
  if (c == "nprotenvio" || c == "nprotocolo" || c == "protocolo") return doc.protocolo;
  if (c == "chave") return doc.chave;
  if (c == "idintegracao") return doc.idintegracao;
  if (c == "cstat") return doc.cstat;
  if (c == "motivo" || c == "xmotivo") return doc.motivo;
  if (c == "situacao") return doc.situacao;
  if (c == "envemail") return doc.envemail;
  if (c == "email" || c == "emailtomador") return doc.email;
  if (c == "dtcancelamento") return doc.dt_cancelamento;
  if (c == "dtautorizacao") return doc.dt_autorizacao;
  if (c == "dtencerramento") return doc.dt_encerramento;
  if (c == "nnf" || c == "nct" || c == "nmdf" || c == "numero" || c == "nrps") return doc.numero;
  if (c == "serie") return doc.serie;
  if (c == "nprotcanc") return doc.nprotcanc;
  if (c == "nprotenc") return doc.nprotenc;
  if (c == "nnota") return doc.nnota;
  if (c == "codverificacao") return doc.codverificacao;
  if (c == "nlote" || c == "lote") return doc.lote;
  if (c == "cnpj") return doc.cnpj;
  if (c == "xml") return document_xml(doc);
  // Without a protocol, or once rejected, the document has no authorised XML to hand out; the
  // answer is a blank value, not an exception. The plain "xml" field above has no such condition
  // and comes without CDATA.
  if (c == "xmldestinatario" || c == "xmlcteautorizado")
    return doc.protocolo.empty() || doc.situacao == "REJEITADA" ? std::string() : cdata(document_xml(doc));
  if (c == "xmlcancdestinatario" || c == "xmlctecancelamento") return cdata(cancellation_xml(doc));
  throw ManagerError("EspdManCampoInvalidoException", "Campo \"" + campo + "\" não existe na visão");
}

std::string status_text(const std::string& ambiente, const std::string& mode, bool paralysed,
                        const StatusFigures& f) {
  const std::string ok = "107|Serviço em Operação";
  std::string s = "[Status]\r\n";
  s += "AMBIENTE=" + std::string(ambiente == "1" ? "1 - Produção" : "2 - Homologação") + "\r\n";
  s += "MODOATUAL=" + mode + "\r\n";
  s += "SCAN=" + ok + "\r\n";
  // Only this line follows paralysed; SCAN reports 107 in either case.
  s += "NORMAL=" + (paralysed ? std::string("108|Serviço Paralisado Momentaneamente (curto prazo)") : ok) +
       "\r\n";
  s += "[Estatística]\r\n";
  s += "Documentos=" + std::to_string(f.documents) + "\r\n";
  s += "Autorizados=" + std::to_string(f.authorised) + "\r\n";
  s += "Rejeitados=" + std::to_string(f.rejected) + "\r\n";
  s += "EmProcessamento=" + std::to_string(f.pending) + "\r\n";
  s += "Cancelados=" + std::to_string(f.cancelled) + "\r\n";
  return s;
}

std::string config_text(const std::string& ambiente, const std::string& mode, bool automatic_numbering,
                        bool taxable_unit) {
  std::string s = "[Configuracao]\r\n";
  // The environment goes out as the bare code here, whereas status_text spells it out.
  s += "Ambiente=" + ambiente + "\r\n";
  s += "ModoOperacao=" + mode + "\r\n";
  // The std::string in front makes + a concatenation, since two plain character pointers cannot be
  // added.
  s += std::string("NumeroAutomatico=") + (automatic_numbering ? "1" : "0") + "\r\n";
  s += std::string("ImprimirUnidadeTributada=") + (taxable_unit ? "1" : "0") + "\r\n";
  return s;
}

}  // namespace manager_edoc
