/*
 * Builds the XML of a stored document by joining strings, without an XML library. names picks the
 * element names for the kind, tag escapes each value, and document_xml and cancellation_xml put
 * the pieces together. NFS-e follow a separate layout and leave both functions early. The state
 * and protocol of the document decide which envelope is written, if any.
 */
#include "DocumentXml.h"

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

struct Names {
  const char* ns;       // namespace suffix
  const char* doc;      // NFe, CTe, MDFe
  const char* inf;      // infNFe ...
  const char* proc;     // nfeProc ...
  const char* prot;     // protNFe ...
  const char* key;      // chNFe ...
  const char* number;   // nNF ...
  const char* version;
};

// NFC-e takes the default and shares the NF-e names; the two differ in the model number, which
// signed_document reads from the key.
Names names(Kind kind) {
  switch (kind) {
    case Kind::CTe: return {"cte", "CTe", "infCte", "cteProc", "protCTe", "chCTe", "nCT", "4.00"};
    case Kind::MDFe: return {"mdfe", "MDFe", "infMDFe", "mdfeProc", "protMDFe", "chMDFe", "nMDF", "3.00"};
    default: return {"nfe", "NFe", "infNFe", "nfeProc", "protNFe", "chNFe", "nNF", "4.00"};
  }
}

// Only the value is escaped, so name must be a plain element name. An empty value still gives an
// element, which is why optional groups are tested before they are added.
std::string tag(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + text::xml_escape(value) + "</" + name + ">";
}

// Starts with a space so that it can follow an element name directly.
std::string attrs(const Names& n) {
  return std::string(" xmlns=\"http://www.portalfiscal.inf.br/") + n.ns + "\" versao=\"" + n.version + "\"";
}

std::string nfse_xml(const Document& d) {
  std::string x = "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse>";
  x += tag("Numero", d.protocolo) + tag("CodigoVerificacao", d.token.substr(0, 8));
  x += tag("DataEmissao", d.dt_autorizacao) + "<IdentificacaoRps>" + tag("Numero", d.numero);
  x += tag("Serie", d.serie) + "</IdentificacaoRps>" + tag("IdIntegracao", d.idintegracao);
  x += "<PrestadorServico>" + tag("Cnpj", d.cnpj) + "</PrestadorServico>";
  x += "<TomadorServico>" + tag("RazaoSocial", d.destinatario) + "</TomadorServico>";
  x += tag("Situacao", d.situacao) + "</InfNfse></Nfse></CompNfse>";
  return x;
}

// Needs the full access key: the substr at 20 throws on a text shorter than that, so document_xml
// checks the length first.
std::string signed_document(const Document& d, const Names& n) {
  std::string x = std::string("<") + n.doc + attrs(n) + "><" + n.inf + " Id=\"" + n.doc + d.chave +
                  "\" versao=\"" + n.version + "\"><ide>";
  // The key begins with the two-digit state code and has the model at positions 20 and 21, after 2
  // digits of state, 4 of year and month and 14 of CNPJ; an NF-e gives "55" there.
  x += tag("cUF", d.chave.substr(0, 2)) + tag("tpAmb", d.ambiente) + tag("mod", d.chave.substr(20, 2));
  x += tag("serie", d.serie) + tag(n.number, d.numero) + tag("tpEmis", d.tp_emis);
  x += tag("dhEmi", d.dh_emi) + "</ide><emit>" + tag("CNPJ", d.cnpj) + tag("xNome", d.emitente);
  x += "</emit>";
  if (!d.destinatario.empty()) x += "<dest>" + tag("xNome", d.destinatario) + "</dest>";
  if (!d.valor.empty()) x += "<total>" + tag("vTotal", d.valor) + "</total>";
  x += std::string("</") + n.inf + "><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";
  x += tag("SignatureValue", d.token) + "</Signature></" + n.doc + ">";
  return x;
}

}  // namespace

std::string document_xml(const Document& d) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (d.kind == Kind::NFSe) return head + nfse_xml(d);
  Names n = names(d.kind);
  // Without a 44-character key there is nothing to build from, and only the XML declaration is
  // returned.
  if (d.chave.size() != 44) return head;
  std::string body = signed_document(d, n);
  // A rejected document goes out without the envelope even if it has a protocol.
  if (d.protocolo.empty() || d.situacao == "REJEITADA") return head + body;
  std::string x = head + "<" + n.proc + attrs(n) + ">" + body;
  x += std::string("<") + n.prot + " versao=\"" + n.version + "\"><infProt>" + tag("tpAmb", d.ambiente);
  x += tag("verAplic", "ManagerEdoc") + tag(n.key, d.chave) + tag("dhRecbto", d.dt_autorizacao);
  // Only a denied document shows its own status. One cancelled or closed later still reads 100
  // here, because this part records the authorisation; the cancellation has its own envelope.
  x += tag("nProt", d.protocolo) + tag("cStat", d.situacao == "DENEGADA" ? d.cstat : "100");
  x += tag("xMotivo", d.situacao == "DENEGADA" ? d.motivo : std::string("Autorizado o uso do ") +
                                                                kind_info(d.kind).label);
  x += std::string("</infProt></") + n.prot + "></" + n.proc + ">";
  return x;
}

std::string cancellation_xml(const Document& d) {
  if (d.situacao != "CANCELADA") return {};
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (d.kind == Kind::NFSe) return head + "<CancelamentoNfse>" + tag("Numero", d.protocolo) +
                                   tag("DataHora", d.dt_cancelamento) + "</CancelamentoNfse>";
  Names n = names(d.kind);
  // Names the document and the reason, and is shared by all the layouts below; ret holds the
  // authority's answer.
  std::string inner = tag(n.key, d.chave) + tag("nProt", d.protocolo) + tag("xJust", d.justificativa);
  std::string ret = tag("cStat", "135") + tag("xMotivo", "Evento registrado e vinculado") +
                    tag("nProtCanc", d.nprotcanc) + tag("dhRegEvento", d.dt_cancelamento);
  // CT-e cancellations are written as an event, with 110111 as the event type; the other kinds use
  // a cancellation element of their own.
  if (d.kind == Kind::CTe)
    return head + "<procEventoCTe" + attrs(n) + "><eventoCTe><infEvento>" + tag("tpEvento", "110111") +
           inner + "</infEvento></eventoCTe><retEventoCTe><infEvento>" + ret +
           "</infEvento></retEventoCTe></procEventoCTe>";
  const char* proc = d.kind == Kind::MDFe ? "procCancMDFe" : "procCancNFe";
  const char* canc = d.kind == Kind::MDFe ? "cancMDFe" : "cancNFe";
  return head + "<" + proc + attrs(n) + "><" + canc + "><infCanc>" + inner + "</infCanc></" + canc +
         "><retCanc><infCanc>" + ret + "</infCanc></retCanc></" + proc + ">";
}

}  // namespace manager_edoc
