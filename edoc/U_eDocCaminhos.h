/*
 * Names the Manager's HTTP paths as C strings, one per operation and document family (nfe, nfse,
 * cte, mdfe, nfce), plus a few roots and suffixes to build them from. A path that stops at "="
 * expects one value right after it. One that stops at "?" expects whole parameters, and one with
 * no "?" has no query string. Values appended to a query need their own URL encoding, since these
 * constants add none. The constants are inline constexpr, so the header can be included in many
 * sources without duplicate definitions.
 */
#pragma once
// The Manager eDoc paths the manager's operations append to ServerURL (or send bare, to the server
// of the previous request). Query strings end where the caller appends its value.
namespace edoc::caminhos {

inline constexpr const char* kNFeEnvia = "/ManagerAPIWeb/nfe/envia";
// Selects by batch and sets no "limite", since a batch may bring back several notes. The names in
// Campos belong to the view requested: here "xmotivo" and "nnf" under TspdNFe, while the query by
// key asks for "motivo" and "numero" with no view. Don't copy a field list from one to the other.
inline constexpr const char* kNFeConsultaLote =
    "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
    "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=";
// One note by its access key, hence limite=1. A caller that reads the answer by position depends
// on the order of Campos, so a new field shifts the ones after it.
inline constexpr const char* kNFeConsultaChave =
    "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,"
    "dtCancelamento,dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=";
inline constexpr const char* kNFeConsultaXMLCancelamento =
    "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=";
inline constexpr const char* kNFeResolve = "/ManagerAPIWeb/nfe/resolve";
inline constexpr const char* kNFeDescarta = "/ManagerAPIWeb/nfe/descarta";
inline constexpr const char* kNFeXML = "/ManagerAPIWeb/nfe/xml?ChaveNota=";
inline constexpr const char* kNFeEmail = "/ManagerAPIWeb/nfe/email";
inline constexpr const char* kNFeCancela = "/ManagerAPIWeb/nfe/cancela";
inline constexpr const char* kNFeStatus = "/ManagerAPIWeb/nfe/status";
inline constexpr const char* kNFeModo = "/ManagerAPIWeb/nfe/modo";
// Same resource as kNFeModo with the new mode appended; the bare path carries no parameter.
inline constexpr const char* kNFeModoTroca = "/ManagerAPIWeb/nfe/modo?Modo=";
inline constexpr const char* kNFeImprime = "/ManagerAPIWeb/nfe/imprime?ChaveNota=";
inline constexpr const char* kNFeInutiliza = "/ManagerAPIWeb/nfe/inutiliza";
inline constexpr const char* kNFSeExportaXML = "/ManagerAPIWeb/nfse/exportaxml";
inline constexpr const char* kNFSeCancela = "/ManagerAPIWeb/nfse/cancela";
// The query opens with the city name, not with a document key as in the other families' print
// paths, so the caller has to append the remaining parameters after that value.
inline constexpr const char* kNFSeImprime = "/ManagerAPIWeb/nfse/imprime?NomeCidade=";
inline constexpr const char* kNFSeInutiliza = "/ManagerAPIWeb/nfse/inutiliza";
inline constexpr const char* kCTeCancela = "/ManagerAPIWeb/cte/cancela";
inline constexpr const char* kCTeModo = "/ManagerAPIWeb/cte/modo";
// Here "getconfig" is a bare flag with no value; the nfe and nfce counterparts send "GetConfig=1".
inline constexpr const char* kCTeModoConfig = "/ManagerAPIWeb/cte/modo?getconfig";
inline constexpr const char* kCTeModoTroca = "/ManagerAPIWeb/cte/modo?Modo=";
inline constexpr const char* kCTeStatus = "/ManagerAPIWeb/cte/status";
inline constexpr const char* kCTeImprime = "/ManagerAPIWeb/cte/imprime?ChaveNota=";
inline constexpr const char* kCTeInutiliza = "/ManagerAPIWeb/cte/inutiliza";
inline constexpr const char* kMDFeEnvia = "/ManagerAPIWeb/mdfe/envia";
inline constexpr const char* kMDFeStatus = "/ManagerAPIWeb/mdfe/status";
inline constexpr const char* kMDFeModoTroca = "/ManagerAPIWeb/mdfe/modo?Modo=";
inline constexpr const char* kMDFeImprime = "/ManagerAPIWeb/mdfe/imprime?ChaveNota=";
inline constexpr const char* kNFCeModo = "/ManagerAPIWeb/nfce/modo";
inline constexpr const char* kNFeModoUnidadeTributada = "/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=";
inline constexpr const char* kCTeEmail = "/ManagerAPIWeb/cte/email";
inline constexpr const char* kCTeEnvia = "/ManagerAPIWeb/cte/envia";
// Ends at the field list: the caller appends the fields and then its own "&Visao=" or "&Filtro="
// parts.
inline constexpr const char* kCTeConsultaCampos = "/ManagerAPIWeb/cte/consulta?Campos=";
inline constexpr const char* kCTeXML = "/ManagerAPIWeb/cte/xml?ChaveNota=";
// Same resource as kCTeXML, but stops at "?" so that the caller can choose parameters other than
// ChaveNota.
inline constexpr const char* kCTeXMLExporta = "/ManagerAPIWeb/cte/xml?";
inline constexpr const char* kCTeDescarta = "/ManagerAPIWeb/cte/descarta";
inline constexpr const char* kCTeResolve = "/ManagerAPIWeb/cte/resolve";
inline constexpr const char* kCTeConsultaXMLCancelamento =
    ""
    "/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=";
inline constexpr const char* kCTeConsultaChave =
    "/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,"
    "situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,numero,serie&Filtro=chave=";
inline constexpr const char* kNFSeConsultaCampos = "/ManagerAPIWeb/nfse/consulta?Campos=";
// The filter begins with the cnpj; any further condition goes after that value. Adjacent literals
// are joined by the compiler, so the empty first piece adds nothing to the path.
inline constexpr const char* kNFSeConsultaHandle =
    ""
    "/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=";
inline constexpr const char* kNFSeDescarta = "/ManagerAPIWeb/nfse/descarta";
inline constexpr const char* kNFSeEnvia = "/ManagerAPIWeb/nfse/envia";
inline constexpr const char* kNFSeResolve = "/ManagerAPIWeb/nfse/resolve";
inline constexpr const char* kNFSeEmail = "/ManagerAPIWeb/nfse/email";
inline constexpr const char* kNFCeStatus = "/ManagerAPIWeb/nfce/status";
inline constexpr const char* kMDFeConsultaCampos = "/ManagerAPIWeb/mdfe/consulta?Campos=";
// kMDFeConsultaCampos with limite=1 already set, for queries that expect a single manifest.
inline constexpr const char* kMDFeConsultaUmaCampos = "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=";
inline constexpr const char* kMDFeConsultaXMLCancelamento =
    ""
    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=";
inline constexpr const char* kMDFeConsultaXML =
    ""
    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=";
inline constexpr const char* kMDFeConsultaChave =
    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,"
    "situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,dtencerramento,nprotenc&Filtro=chave=";
inline constexpr const char* kMDFeDescarta = "/ManagerAPIWeb/mdfe/descarta";
inline constexpr const char* kMDFeResolve = "/ManagerAPIWeb/mdfe/resolve";
inline constexpr const char* kMDFeCancela = "/ManagerAPIWeb/mdfe/cancela";
inline constexpr const char* kMDFeEncerra = "/ManagerAPIWeb/mdfe/encerra";
inline constexpr const char* kMDFeIncluiCondutor = "/ManagerAPIWeb/mdfe/inccond";
inline constexpr const char* kMDFeEmail = "/ManagerAPIWeb/mdfe/email";
inline constexpr const char* kMDFeXML = "/ManagerAPIWeb/mdfe/xml?ChaveNota=";
// The point of sale's coupons (NFC-e, or NF-e of a coupon) and the SAT device's Manager.
inline constexpr const char* kNFCeRaiz = "/ManagerAPIWeb/nfce/";
// Ends in a slash, so the operation is appended without one: kNFeRaiz + "envia" gives the same
// text as kNFeEnvia.
inline constexpr const char* kNFeRaiz = "/ManagerAPIWeb/nfe/";
inline constexpr const char* kNFCeEnvia = "/ManagerAPIWeb/nfce/envia";
inline constexpr const char* kNFCeCancela = "/ManagerAPIWeb/nfce/cancela";
inline constexpr const char* kNFCeConsulta = "/ManagerAPIWeb/nfce/consulta?";
inline constexpr const char* kNFeConsulta = "/ManagerAPIWeb/nfe/consulta?";
// The value goes after "idintegracao=", which is itself the content of the filtro parameter.
inline constexpr const char* kNFCeConsultaSAT = "/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=";
inline constexpr const char* kNFCeImprime = "/ManagerAPIWeb/nfce/imprime?";
inline constexpr const char* kNFeImprimeCupom = "/ManagerAPIWeb/nfe/imprime?";
inline constexpr const char* kNFCeModoConfig = "/ManagerAPIWeb/nfce/modo?GetConfig=1";
inline constexpr const char* kNFeModoConfig = "/ManagerAPIWeb/nfe/modo?GetConfig=1";
inline constexpr const char* kNFCeModoTroca = "/ManagerAPIWeb/nfce/modo?modo=";
inline constexpr const char* kPrintManager = "/ManagerAPIWeb/printmanager";
// "/ManagerAPIWeb/" + kind + kVencimentoCertificado + ...
inline constexpr const char* kRaiz = "/ManagerAPIWeb/";
// Starts with a slash because it follows a kind appended to kRaiz: kRaiz + "nfe" + this gives
// "/ManagerAPIWeb/nfe/modo?GETVENCIMENTOCERTIFICADO".
inline constexpr const char* kVencimentoCertificado = "/modo?GETVENCIMENTOCERTIFICADO";
// Used like the suffix above; with the kind "nfe" it gives the same text as kNFeModoConfig.
inline constexpr const char* kModoConfiguracao = "/modo?GetConfig=1";

}  // namespace edoc::caminhos
