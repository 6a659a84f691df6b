// What every MDF-e operation shares of the Manager's answers: the consultation of one key, the
// application of an answer to the manifest row with its situation setters and XML, the discard
// at the Manager, the result line, the automatic-numbering question and the emission form.
#include <pugixml.hpp>

#include "net/FormEncoding.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDocCaminhos.h"

namespace {

// An empty field of the Manager's answer becomes a database null, which is what lets the NVL in
// the cancellation update keep the protocol already stored.
Variant Texto(const std::string& s) { return s.empty() ? Null() : Variant(s); }

// Walks the text one character at a time: the first byte tells how many follow, and each of those
// must have the form 10xxxxxx. The bytes C3 A3 pass as one character; a lone E3 followed by a
// plain letter, as single-byte encodings produce, fails.
bool Utf8Valido(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    size_t seguintes = 0;
    if (c >= 0xC2 && c <= 0xDF) seguintes = 1;
    else if (c >= 0xE0 && c <= 0xEF) seguintes = 2;
    else if (c >= 0xF0 && c <= 0xF4) seguintes = 3;
    else if (c >= 0x80) return false;
    // Refuses a character cut off at the end: with C3 as the last byte, one byte is left and one
    // more is expected, so 1 <= 1 fails. A plain character passes with 1 <= 0 being false.
    if (s.size() - i <= seguintes) return false;
    for (size_t k = 1; k <= seguintes; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += seguintes + 1;
  }
  return true;
}

// What is wrong with an answer given as the authorised XML of the manifest of key `chave`
// (empty when it is a well-formed XML of that manifest).
std::string DefeitoXMLMDFe(const std::string& xml, const std::string& chave) {
  // The tests go from cheap to specific and the first defect found is returned, ready to be put
  // into a message. The encoding is checked before the parser runs.
  if (xml.empty()) return "o Manager eDoc não devolveu o XML";
  if (!Utf8Valido(xml)) return "o XML recebido tem caracteres inválidos";
  pugi::xml_document documento;
  if (!documento.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) ||
      !documento.document_element())
    return "o XML recebido não está bem formado";
  // Being well formed is not enough: some element must carry the Id "MDFe" followed by this key.
  // The length test keeps an empty or cut key from being looked for.
  if (chave.size() != 44 || !documento.find_node([&](pugi::xml_node n) {
        return n.attribute("Id").value() == "MDFe" + chave;
      }))
    return "o XML recebido não é o do MDFe de chave " + chave;
  return "";
}

}  // namespace

// These are the fields consultarMDFe asks for. The dates and protocols that the situation setters
// store come from this consultation, so a field taken out here would no longer reach them.
const char* const TeDoc_MDFe::kCamposConsultaMDFe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtencerramento,nprotenc";

// Sets the Manager's parameters for the account of the manifest's emitter. TRANSLATE drops dots,
// slashes, hyphens and spaces, so "11.222.333/0001-81" becomes "11222333000181"; the "#" is there
// because Oracle returns null when the third argument is empty. A missing row or number passes a
// null.
void TeDoc_MDFe::configurarParametrosMDFe(double id_mdfe) {
  auto q = framework::ConsultaAvulsa("SELECT TRANSLATE(EMITENTE_CNPJ, '#./- ', '#') CNPJ FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  q->ParamByName("ID_MDFE")->SetAsFloat(id_mdfe);
  q->Open();
  const std::string cnpj = q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
  if (Q_MDFe->Active()) Q_MDFe->Locate("ID_MDFE", Variant(id_mdfe));
  Nucleo->configurarParametrosEDoc(cnpj.empty() ? Null() : Variant(cnpj));
}

// Replaces the whole of ret with the Manager's present view of the key. It changes the active
// account as a side effect, and a failed request raises before ret is touched.
void TeDoc_MDFe::consultarMDFe(const std::string& chave, TRetornoManager& ret, double id_mdfe) {
  // The manifest's own emitter, not the company's number: a later request of the same batch
  // goes out under the account it belongs to.
  configurarParametrosMDFe(id_mdfe);
  const std::string resposta = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeConsultaUmaCampos +
                                            kCamposConsultaMDFe + "&Filtro=chave=" + chave);
  ret = Nucleo->interpretarRetornoManager(resposta, id_mdfe);
}

// Returns false and leaves both outputs untouched when the manifest does not exist. A missing
// model counts as "58".
bool TeDoc_MDFe::empresaModeloMDFe(double id_mdfe, double& codigo_empresa, std::string& modelo) {
  // asked for every text of a batch: the statement is kept and bound again
  if (!empresaModeloMDFe_)
    empresaModeloMDFe_ = framework::ConsultaAvulsa(
        "SELECT CODIGO_EMPRESA, NVL(MODELO_CODIGO_DOCUMENTO, '58') MODELO FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  TQuery* q = empresaModeloMDFe_.get();
  q->Close();
  q->ParamByName("ID_MDFE")->SetAsFloat(id_mdfe);
  q->Open();
  // Closes the kept query on both returns and when reading a field raises, so the next call can
  // bind it again.
  struct Fecha {
    TQuery* q;
    ~Fecha() { q->Close(); }
  } fecha{q};
  if (q->IsEmpty()) return false;
  codigo_empresa = q->FieldByName("CODIGO_EMPRESA")->AsFloat();
  modelo = q->FieldByName("MODELO")->AsString();
  return true;
}

// Finds the date from which a technical note applies to the manifest. While a memo exists for this
// same manifest, each note and version is looked up once, and company and model are read once;
// without one the answer is the same, at the cost of asking again.
Variant TeDoc_MDFe::retornarVigenciaNotaTecnicaMDFe(const std::string& CodigoNota, double Versao, double IdMDFe) {
  VigenciasTX2* memo = vigenciasTX2_ && vigenciasTX2_->idMDFe == IdMDFe ? vigenciasTX2_ : nullptr;
  if (memo)
    for (const auto& [nota, data] : memo->notas)
      if (nota.first == CodigoNota && nota.second == Versao) return data;
  double empresa = 0;
  std::string modelo;
  bool achado = false;
  if (memo && memo->lido) {
    achado = memo->achado;
    empresa = memo->empresa;
    modelo = memo->modelo;
  } else {
    achado = empresaModeloMDFe(IdMDFe, empresa, modelo);
    // Starts the memo's contents afresh for this manifest but carries over the server's date,
    // which may have been read already. A manifest that was not found is remembered as well.
    if (memo) *memo = {IdMDFe, true, achado, empresa, modelo, memo->hoje, {}};
  }
  // An unknown manifest gets 1 January 2021, a date that notaTecnicaVigente takes as not in force.
  if (!achado) return Variant(EncodeDate(2021, 1, 1));
  const std::string rotulo = Vista->ambiente();
  // Only the first character of the label is used, and an empty label counts as "P".
  const std::string ambiente = rotulo.empty() ? "P" : rotulo.substr(0, 1);
  const Variant data = Nucleo->vigenciaNotaTecnicaLote(CodigoNota, modelo, ambiente, Versao, empresa);
  if (memo) memo->notas.push_back({{CodigoNota, Versao}, data});
  return data;
}

// A note is in force from its own date onwards: dated 10 May, it is false on the 9th and true on
// the 10th. A null date, or one up to 1 January 2021, means not in force whatever the day.
bool TeDoc_MDFe::notaTecnicaVigente(const std::string& CodigoNota, double Versao, double IdMDFe) {
  const Variant data = retornarVigenciaNotaTecnicaMDFe(CodigoNota, Versao, IdMDFe);
  if (VarIsNull(data)) return false;
  const double dia = data.AsDouble();
  if (dia <= static_cast<double>(EncodeDate(2021, 1, 1))) return false;
  VigenciasTX2* memo = vigenciasTX2_ && vigenciasTX2_->idMDFe == IdMDFe ? vigenciasTX2_ : nullptr;
  // A negative value means that the day has not been read yet. Once read, the same day serves all
  // the notes of the manifest, even if midnight passes meanwhile.
  if (memo && memo->hoje >= 0) return dia <= memo->hoje;
  const double hoje = Nucleo->dataServidorLote();
  if (memo) memo->hoje = hoje;
  return dia <= hoje;
}

void TeDoc_MDFe::setarFormaEmissaoMDFe(TMDFe& rec) {
  TFormaEmissao forma;
  Vista->formaEmissaoMDFe(forma);
  rec.descricaoFormaEmissao = forma.descricao;
  // Form 2 is contingency. For any other form both date and justification are written as null,
  // which clears what an earlier contingency left on the row, and the reason is not asked from the
  // screen.
  const bool contingencia = forma.codigo == 2;
  Nucleo->executarBloco(
      "BEGIN\n"
      "  UPDATE NORVA_FIS.MDFE SET CONTINGENCIA_DATA = DECODE(:p_forma_emissao, 2, :p_data_contingencia, NULL),\n"
      "         CONTINGENCIA_JUSTIFICATIVA = DECODE(:p_forma_emissao, 2, :p_justificativa, NULL),\n"
      "         FORMA_EMISSAO = :p_forma_emissao\n"
      "   WHERE ID_MDFE = :p_id_mdfe;\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a forma de Emissão do MDFe! ",
      {{"p_forma_emissao", Variant(static_cast<int>(forma.codigo))},
       {"p_data_contingencia", contingencia ? Variant::FromDateTime(RetornaDataServidor()) : Null()},
       {"p_justificativa", contingencia ? Texto(Vista->lerMotivoContingencia()) : Null()},
       {"p_id_mdfe", Variant(rec.id_mdfe)}});
}

// Sets processing whatever the current situation is. To claim a manifest against other stations
// use marcarMDFeProcessamento, which tests the situation in the same statement.
void TeDoc_MDFe::setarSituacaoMDFeProcessamento(double id_mdfe) {
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER) WHERE ID_MDFE = :id_mdfe; "
        "COMMIT; END;",
        "Problemas ao setar a MDFe em processamento\r", {{"id_mdfe", Variant(id_mdfe)}});
}

// Moves the manifest to processing if it is still in situation `de`, and tells whether it did. A
// null situation counts as "D". The statement does not commit, so a caller with an open
// transaction can undo it together with its own writes.
bool TeDoc_MDFe::marcarMDFeProcessamento(double id_mdfe, const char* de) {
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER)\n"
      " WHERE ID_MDFE = :ID_MDFE AND NVL(SITUACAO_MDFE, 'D') = :DE");
  q->ParamByName("ID_MDFE")->SetAsFloat(id_mdfe);
  q->ParamByName("DE")->SetAsString(de);
  q->ExecSQL();
  // When two stations try the same manifest, the second finds it already in "P", changes no row
  // and gets false.
  return q->RowsAffected() > 0;
}

void TeDoc_MDFe::setarSituacaoMDFeAutorizado(const TRetornoManager& ret) {
  if (ret.situacao != "A") return;
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'A', "
        "DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO "
        "WHERE ID_MDFE = :ID_MDFE; COMMIT; END;",
        "Problemas ao setar a MDFe para Autorizada\r",
        {{"DATA_AUTORIZACAO", Texto(ret.dataAutorizacao)},
         {"NUMERO_PROTOCOLO", Texto(ret.protocolo)},
         {"ID_MDFE", Variant(ret.id_documento)}});
}

void TeDoc_MDFe::setarSituacaoMDFeDenegado(double id_mdfe) {
  Nucleo->executarBloco(Nucleo->blocoComReplicacao("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :ID_MDFE;"), "",
        {{"ID_MDFE", Variant(id_mdfe)}});
}

// The emission form goes back to 1 along with the situation, so a manifest that was in contingency
// is typed again as a normal one.
void TeDoc_MDFe::setarSituacaoMDFeDigitacao(double id_mdfe) {
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :ID_MDFE; COMMIT; END;",
        "Problemas ao setar a MDFe em digitação\r", {{"ID_MDFE", Variant(id_mdfe)}});
}

// Returns an empty text on any failure, so a missing XML does not stop the cancellation from being
// recorded; the column is then written as null.
std::string TeDoc_MDFe::buscarXMLCancelamentoMDFe(const std::string& chave) {
  try {
    const std::string resposta = Nucleo->IdHTTP1->Get(
        Nucleo->ServerURL + edoc::caminhos::kMDFeConsultaXMLCancelamento +
        chave);
    Nucleo->validaException(resposta);
    // The first nine characters of the answer are not part of the XML and are dropped; an answer
    // of nine characters or fewer gives an empty text.
    const std::string xml = resposta.size() > 9 ? resposta.substr(9) : std::string();
    const std::string fim = "</procCancMDFe>";
    const size_t p = xml.find(fim);
    // Whatever follows the closing tag is cut off. Without that tag the text is returned as it
    // came.
    return p == std::string::npos ? xml : xml.substr(0, p + fim.size());
  } catch (const std::exception&) {
    return "";
  }
}

// Takes the date and the protocol from a new consultation, not from the caller's answer. If the
// consultation fails it raises before the row is changed, so the manifest keeps its situation.
void TeDoc_MDFe::setarSituacaoMDFeCancelado(double id_mdfe, const std::string& chave_acesso) {
  TRetornoManager consulta;
  consultarMDFe(chave_acesso, consulta, id_mdfe);
  const std::string xml = buscarXMLCancelamentoMDFe(chave_acesso);
  Nucleo->executarBloco(Nucleo->blocoComReplicacao("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'C', USUARIO_CANCELAMENTO = USER, "
                      "XML_CANCELAMENTO = :XML_CANCELAMENTO, "
                      "NUMERO_PROTOCOLO_CANCELAMENTO = NVL(:PROTOCOLO, NUMERO_PROTOCOLO_CANCELAMENTO), "
                      "DATA_CANCELAMENTO = TO_DATE(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') WHERE ID_MDFE = :ID_MDFE;"),
        "Problemas ao setar a MDFe Cancelado\r",
        {{"XML_CANCELAMENTO", Texto(xml)},
         {"PROTOCOLO", Texto(Trim(consulta.protocoloCancelamento))},
         {"DATA_CANCELAMENTO", Texto(consulta.dataCancelamento)},
         {"ID_MDFE", Variant(id_mdfe)}});
}

void TeDoc_MDFe::setarSituacaoMDFeEncerrado(const TRetornoManager& ret) {
  // Any other situation is ignored without an error; a caller that needs the closing to be
  // recorded must test the situation first.
  if (ret.situacao != "E") return;
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'E', "
        "DATA_ENCERRAMENTO = TO_DATE(:DATA_ENCERRAMENTO, 'dd/MM/YYYY HH24:MI:ss'), "
        "NUMERO_PROTOCOLO_ENCERRAMENTO = :PROTOCOLO, USUARIO_ENCERRAMENTO = USER WHERE ID_MDFE = :ID_MDFE; COMMIT; END;",
        "Problemas ao setar a MDFe para Encerrada\r",
        {{"DATA_ENCERRAMENTO", Texto(ret.dataEncerramento)},
         {"PROTOCOLO", Texto(ret.protocoloEncerramento)},
         {"ID_MDFE", Variant(ret.id_documento)}});
}

// Stores the XML that came with the answer or, if there is none, asks for it. Request failures and
// defects in the content end up in one description, and the situation then decides whether that is
// an error or is passed over.
void TeDoc_MDFe::gravarXMLMDFe(const TRetornoManager& ret) {
  // Asked and checked by the manifest's own key, not the one an answer line names.
  auto q = framework::ConsultaAvulsa("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  q->ParamByName("ID_MDFE")->SetAsFloat(ret.id_documento);
  q->Open();
  const std::string chave = Trim(q->FieldByName("CHAVE_ACESSO")->AsString());
  std::string xml = ret.xmlDestinatario;
  std::string defeito;
  if (xml.empty()) {
    try {
      xml = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeConsultaXML + chave);
      if (Nucleo->validaExceptionSemRetornarExcecao(xml)) defeito = "o Manager eDoc recusou o pedido do XML";
    } catch (const std::exception& e) {
      defeito = "o pedido do XML falhou (" + std::string(e.what()) + ")";
    }
  }
  if (defeito.empty()) defeito = DefeitoXMLMDFe(xml, chave);
  if (!defeito.empty()) {
    // Only an authorisation needs its XML; otherwise the stored one stays as it is.
    if (ret.situacao != "A") return;
    // Raised before aplicarRetornoMDFe changes the situation, so a manifest does not become
    // authorised there without its XML.
    throw Exception("O XML do MDFe não foi gravado: " + defeito +
                    ". O MDFe permanece em Processamento. Utilize o botão Resolver.");
  }
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.MDFE SET ARQUIVO_MDFE = :XML WHERE ID_MDFE = :ID_MDFE; COMMIT; END;",
        "Problemas ao setar o XML no MDFe!\r", {{"XML", Texto(xml)}, {"ID_MDFE", Variant(ret.id_documento)}});
}

void TeDoc_MDFe::descartarMDFe(const std::string& chave) {
  try {
    Nucleo->validaException(Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kMDFeDescarta, {"chaveNota=" + net::FormEncode(chave)}));
  } catch (const std::exception& e) {
    throw Exception("Problemas ao descartar MDFe do Manager e-Doc!" + std::string(e.what()));
  }
}

// Writes an answer to the manifest's row, choosing the setter by the situation. A situation
// outside the chain changes nothing but the XML, and "D" counts just during a resolve, so a late
// answer elsewhere does not send a manifest back to typing.
void TeDoc_MDFe::aplicarRetornoMDFe(const TRetornoManager& ret, bool resolvendo) {
  // An authorisation without its protocol is no authorisation: the manifest stays as it is.
  if (ret.situacao == "A" && Trim(ret.protocolo).empty())
    throw Exception("O Manager eDoc respondeu Autorizado sem o protocolo de autorização; o MDFe permanece em "
                    "Processamento. Utilize o botão Resolver.");
  // Goes before the situation: an authorisation whose XML is missing or wrong stops here and
  // leaves the row in processing.
  gravarXMLMDFe(ret);
  const std::string& s = ret.situacao;
  if (s == "E")
    setarSituacaoMDFeEncerrado(ret);
  else if (s == "A")
    setarSituacaoMDFeAutorizado(ret);
  else if (s == "G")
    setarSituacaoMDFeDenegado(ret.id_documento);
  else if (s == "C")
    setarSituacaoMDFeCancelado(ret.id_documento, ret.chaveAcesso);
  else if (s == "P")
    setarSituacaoMDFeProcessamento(ret.id_documento);
  else if (s == "D" && resolvendo) {
    // Committed before the discard, so if the Manager refuses the discard the manifest is already
    // in typing and just the error is raised.
    setarSituacaoMDFeDigitacao(ret.id_documento);
    descartarMDFe(ret.chaveAcesso);
  }
}

// Shows the result in one line. Cancelled manifests and those in processing under contingency are
// expected outcomes, so they appear in green without the return code; in the others the code comes
// first.
void TeDoc_MDFe::exibirRetornoMDFe(const TRetornoManager& ret) {
  const std::string& s = ret.situacao;
  const std::string inicio = "MDFe: " + ret.numero_documento + " : Resultado: ";
  if (s == "C" || (s == "P" && ret.descricaoFormaEmissao == "CONTINGENCIA")) {
    Nucleo->exibirLog(inicio + ret.descricaoRetorno, clGreen);
    return;
  }
  // Processing outside contingency, typing and denied are red, authorised and closed are green,
  // and anything else is black.
  const TColor cor = s == "P" || s == "D" || s == "G" ? clRed : s == "A" || s == "E" ? clGreen : clBlack;
  Nucleo->exibirLog(inicio + Trim(ret.codigoRetorno) + "  " + ret.descricaoRetorno, cor);
}
