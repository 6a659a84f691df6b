/*
 * Sends a load to the SOAP monitoring service as a trip, or cancels that trip, and keeps the
 * outcome in the load's ROMANEIO row. Both operations take the same path: Preparar clears the
 * outputs and reads the company's parameters, the service is called, Resposta turns the reply into
 * protocol and message, and the row is updated when the caller passes Gravar as true. The XML
 * copies are rebuilt from the type information of the request and reply objects, not captured from
 * the wire. A failed call ends as text in Mensagem, while a failed database write is raised.
 */
#include "U_IntegracaoMonitoramento.h"

#include <memory>

#include "soap/ObterServicoRavex.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/SysUtils.h"
#include "soap/SOAPWriter.h"
#include "soap/XMLNames.h"
#include "soap/XSTypes.h"
#include "ui/Forms.h"

namespace {

using namespace WSIntegracaoRavex;

// LerParametros reads the first row and never advances, so the company code has to identify a
// single row.
const char* const kParametros =
    "SELECT P.UTILIZA_MONITORAMENTO_VIAGEM, P.LAYOUT_INTEGRACAO, P.WEB_SERVICE_URL,\n"
    "       P.WEB_SERVICE_USUARIO, P.WEB_SERVICE_SENHA, P.CODIGO_CANCELAMENTO\n"
    "  FROM NORVA_VEN.PARAMETROS P\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// The default value means monitoring off, which is also what a company without a parameter row
// gets.
struct TParametrosMonitoramento {
  bool ativo = false;
  // FaltaParametro demands the first three; codigoCancelamento is not tested there and goes out
  // with the cancellation alone.
  std::string url, usuario, senha, codigoCancelamento;
};

// The company's row; a failure reading it reaches the caller.
TParametrosMonitoramento LerParametros(double CodigoEmpresa) {
  auto q = framework::ConsultaAvulsa(kParametros);
  q->ParamByName("CODIGO_EMPRESA")->SetAsFloat(CodigoEmpresa);
  q->Open();
  TParametrosMonitoramento p;
  if (q->IsEmpty()) return p;
  // Both conditions must hold. A row with 1 and layout "T" leaves ativo false, and Preparar then
  // returns false without a message.
  p.ativo = q->FieldByName("UTILIZA_MONITORAMENTO_VIAGEM")->AsInteger() == 1 &&
            q->FieldByName("LAYOUT_INTEGRACAO")->AsString() == "R";
  p.url = q->FieldByName("WEB_SERVICE_URL")->AsString();
  p.usuario = q->FieldByName("WEB_SERVICE_USUARIO")->AsString();
  p.senha = q->FieldByName("WEB_SERVICE_SENHA")->AsString();
  p.codigoCancelamento = q->FieldByName("CODIGO_CANCELAMENTO")->AsString();
  return p;
}

// The message of an incomplete parameter row, empty when it is complete.
std::string FaltaParametro(const TParametrosMonitoramento& p) {
  // The first gap in the order address, user, password gives the message, so one gap is reported
  // at a time.
  if (p.url.empty()) return "URL do webservice não está parametrizado!";
  if (p.usuario.empty()) return "O Usuário do webservice não está parametrizado!";
  if (p.senha.empty()) return "A Senha do webservice não está parametrizado!";
  return {};
}

// The start of both operations: outputs cleared, the row read, the protocol at -1; false (with the
// message of a missing parameter, or none while monitoring is off) when nothing is to be called.
bool Preparar(double CodigoEmpresa, TParametrosMonitoramento& p, std::string& Mensagem, int& Protocolo) {
  Mensagem.clear();
  p = LerParametros(CodigoEmpresa);
  // Set after the read, so a read that throws leaves Protocolo as the caller passed it.
  Protocolo = -1;
  if (!p.ativo) return false;
  Mensagem = FaltaParametro(p);
  return Mensagem.empty();
}

// Records an answer; a failure sets the protocol back to -1 (the answer is not in the load row: the
// load stays as it was, and the caller must not log success) and is raised.
template <class F>
void Gravar(int& Protocolo, F gravar) {
  try {
    gravar();
  } catch (...) {
    // Protocolo is the caller's own variable: if Resposta had put 57 in it, that 57 would still be
    // there after the exception and look like a recorded answer.
    Protocolo = -1;
    throw;
  }
}

// The name becomes the operation element of the XML copies. Anything but ImportarViagem gives
// "CancelarViagem", so a new TServico member needs its own case.
const char* NomeServico(TServico s) { return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem"; }

// A reply with Id 57 and text "OK" gives protocol 57 and the message "57 - OK". An Id of zero or
// less passes through unchanged, and the functions that record the answer decide by its sign. The
// throw on a null reply is caught by the calling operation and becomes its failure message.
void Resposta(const Retorno2* retorno, int& Protocolo, std::string& Mensagem) {
  if (!retorno) throw Exception("O serviço não devolveu o retorno da chamada.");
  Protocolo = retorno->Id();
  Mensagem = IntToStr(retorno->Id()) + " - " + retorno->Mensagem();
}

// Writes one property into e, which the caller has already appended, so a null value, an empty
// string or a kind without a case still leaves an empty element. Field returns an untyped pointer,
// and each cast below must match p.Kind.
void ValorXML(pugi::xml_node e, const soap::TPropInfo& p, soap::TRemotable& objeto, TServico operacao,
              bool retorno) {
  const void* campo = p.Field(objeto);
  switch (p.Kind) {
    case soap::TKind::DateTime:
      // What the wire carries, so the copy is what was sent.
      if (auto* d = static_cast<const soap::TXSDateTime*>(static_cast<const soap::TOwnedBase*>(campo)->Get()))
        e.text().set(d->NativeToXS(soap::TXSDateTimeForm::MillisecondsUTC).c_str());
      break;
    case soap::TKind::Decimal:
      // The text comes from a fresh TXSDecimal loaded with the double, so its format is the one
      // SetAsDouble yields.
      if (auto* d = static_cast<const soap::TXSDecimal*>(static_cast<const soap::TOwnedBase*>(campo)->Get())) {
        soap::TXSDecimal geral;
        geral.SetAsDouble(d->AsDouble());
        e.text().set(geral.DecimalString().c_str());
      }
      break;
    case soap::TKind::ObjectArray: {
      const std::string nome = p.Name;
      // Just these three lists are expanded; another array property keeps its empty element.
      if (nome != "Entregas" && nome != "NotasFiscais" && nome != "Itens") break;
      auto* lista = static_cast<const soap::TObjectArrayBase*>(campo);
      // Null entries are skipped. Each item becomes a child element through the same function that
      // called this one, so the nesting follows the objects.
      for (std::size_t i = 0; i < lista->Length(); ++i)
        if (lista->Item(i)) SerializarRemotavelXML(e, *lista->Item(i), operacao, retorno);
      break;
    }
    case soap::TKind::Boolean: e.text().set(*static_cast<const bool*>(campo) ? "True" : "False"); break;
    case soap::TKind::Int32: e.text().set(std::to_string(*static_cast<const std::int32_t*>(campo)).c_str()); break;
    case soap::TKind::Int16: e.text().set(std::to_string(*static_cast<const std::int16_t*>(campo)).c_str()); break;
    // to_string promotes the byte to int, so 65 is written as "65" and not as the letter "A".
    case soap::TKind::Byte: e.text().set(std::to_string(*static_cast<const std::uint8_t*>(campo)).c_str()); break;
    case soap::TKind::String: {
      const std::string& s = *static_cast<const std::string*>(campo);
      if (!s.empty()) e.text().set(s.c_str());
      break;
    }
    default: break;
  }
}

}  // namespace

// A request element takes the class name of the object, a reply element the operation name plus
// "Response". Each property then gives one child element, in the order of the property table.
void SerializarRemotavelXML(pugi::xml_node Pai, const soap::TRemotable& Objeto, TServico Operacao, bool Retorno) {
  const std::string nome = Retorno ? std::string(NomeServico(Operacao)) + "Response" : Objeto.ClassName();
  // Unprefixed, so in the parent's (default) namespace.
  pugi::xml_node e = Pai.append_child(nome.c_str());
  // The loop climbs to the type without a Parent and uses that table alone; properties listed by a
  // type lower in the chain are not written.
  const soap::TTypeInfo* info = &Objeto.ClassInfo();
  while (info->Parent) info = info->Parent;
  // Field needs a non-const object. ValorXML only reads through the pointer it gets, which keeps
  // the promise of the const parameter.
  auto& objeto = const_cast<soap::TRemotable&>(Objeto);
  for (int i = 0; i < info->PropCount; ++i)
    ValorXML(e.append_child(info->Props[i].Name), info->Props[i], objeto, Operacao, Retorno);
}

// Builds envelope, body and operation element, then hangs the object under the operation. In a
// reply both levels carry the same name: ImportarViagemResponse holds another
// ImportarViagemResponse with the properties.
std::string GerarEnvelopeViagem(const soap::TRemotable& Objeto, const std::string& Usuario, const std::string& Senha,
                                const std::string& Namespace, TServico Operacao, bool Retorno) {
  (void)Senha;  // the copy never holds the password
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = soap::SoapEnvelopeNS;
  env.append_attribute("xmlns:xsd") = soap::XMLSchemaNS;
  env.append_attribute("xmlns:xsi") = soap::XMLSchemaInstanceNS;
  pugi::xml_node body = env.append_child("soap:Body");
  const std::string nome = std::string(NomeServico(Operacao)) + (Retorno ? "Response" : "");
  pugi::xml_node op = body.append_child(nome.c_str());
  // Elements below inherit this default namespace unless they set their own xmlns. Both operations
  // pass the service address as Namespace.
  op.append_attribute("xmlns") = Namespace.c_str();
  if (!Retorno) {
    pugi::xml_node login = op.append_child("Login");
    login.append_attribute("xmlns") = "";
    if (!Usuario.empty()) login.text().set(Usuario.c_str());
    op.append_child("Senha").append_attribute("xmlns") = "";
  }
  SerializarRemotavelXML(op, Objeto, Operacao, Retorno);
  return soap::SaveXML(doc);
}

void EnviarViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Gravar, std::string& XMLEnvio,
                               std::string& XMLRetorno, int& Protocolo, std::string& Mensagem) {
  XMLEnvio.clear();
  XMLRetorno.clear();
  TParametrosMonitoramento p;
  if (!Preparar(CodigoEmpresa, p, Mensagem, Protocolo)) return;
  // Decimal texts are written with explicit format settings: nothing global changes here.
  auto viagem = std::make_unique<Viagem>();
  // The try covers creating the service, building the trip and the call. Recording stays outside
  // it, so a database error is not reported as a failed sending.
  try {
    auto servico = ObterServicoRavex(false, p.url);
    if (!MontarViagem(*viagem, SequencialRomaneio)) {
      Mensagem = "Romaneio " + FloatToStr(SequencialRomaneio) +
                 " sem viagem para enviar (empresa, CEP, cidade, região de venda ou parâmetros não encontrados).";
      return;
    }
    // Filled before the call, so the caller still has the request text when the call fails.
    XMLEnvio = GerarEnvelopeViagem(*viagem, p.usuario, p.senha, p.url, TServico::ImportarViagem, false);
    std::unique_ptr<Retorno2> retorno = servico->ImportarViagem(p.usuario, p.senha, viagem.get());
    if (retorno) XMLRetorno = GerarEnvelopeViagem(*retorno, p.usuario, p.senha, p.url, TServico::ImportarViagem, true);
    Resposta(retorno.get(), Protocolo, Mensagem);
  } catch (const std::exception& e) {
    Mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
    return;
  }
  // The bool parameter hides the template of the same name, hence the leading "::". This point is
  // reached only with an answer in hand; the early returns leave the row untouched.
  if (Gravar)
    ::Gravar(Protocolo, [&] { GravarEnvioMonitoramento(XMLEnvio, XMLRetorno, Protocolo, SequencialRomaneio); });
}

// Unlike the sending, no copy of the request is made; the caller gets the reply's copy only.
void CancelarViagemMonitoramento(int IdViagem, const std::string& Referencia, const std::string& CNPJ, bool Gravar,
                                 double CodigoEmpresa, std::string& Mensagem, int& Protocolo,
                                 std::string& XMLRetorno) {
  XMLRetorno.clear();
  TParametrosMonitoramento p;
  if (!Preparar(CodigoEmpresa, p, Mensagem, Protocolo)) return;
  try {
    auto servico = ObterServicoRavex(false, p.url);
    std::unique_ptr<Retorno2> retorno =
        servico->CancelarViagem(p.usuario, p.senha, IdViagem, Referencia, CNPJ, p.codigoCancelamento);
    if (retorno) XMLRetorno = GerarEnvelopeViagem(*retorno, p.usuario, p.senha, p.url, TServico::CancelarViagem, true);
    Resposta(retorno.get(), Protocolo, Mensagem);
  } catch (const std::exception& e) {
    Mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
    return;
  }
  // Referencia went to the service as text but must be a number here: "1234" selects load 1234.
  // Text that does not convert raises inside the lambda, so the protocol goes back to -1 as for a
  // failed update.
  if (Gravar)
    ::Gravar(Protocolo, [&] { GravarCancelamentoMonitoramento(Protocolo, StrToFloat(Referencia)); });
}

// Both XML texts are stored whatever the answer was. Protocol 57 gives status "A" with date, user
// and protocol; 0 or -1 gives "P".
void GravarEnvioMonitoramento(const std::string& XMLEnvio, const std::string& XMLRetorno, int Protocolo,
                              double SequencialRomaneio) {
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_VEN.ROMANEIO\n"
      "   SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO, XML_RETORNO_MONITORAMENTO = :XML_RETORNO,\n"
      "       STATUS_MONITORAMENTO = :STATUS, DATA_ENVIO_MONITORAMENTO = :DATA_ENVIO,\n"
      "       USUARIO_ENVIO_MONITORAMENTO = :USUARIO_ENVIO, PROTOCOLO_ENVIO_MONI = :PROTOCOLO\n"
      " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q->ParamByName("XML_ENVIO")->SetAsMemo(XMLEnvio);
  q->ParamByName("XML_RETORNO")->SetAsMemo(XMLRetorno);
  if (Protocolo > 0) {
    q->ParamByName("STATUS")->SetAsString("A");
    q->ParamByName("DATA_ENVIO")->SetAsDateTime(RetornaDataServidor());
    q->ParamByName("USUARIO_ENVIO")->SetAsString(RetornaUsuarioOracle());
    q->ParamByName("PROTOCOLO")->SetAsInteger(Protocolo);
  } else {
    q->ParamByName("STATUS")->SetAsString("P");
    // The nulls clear what an earlier accepted sending may have left, so a "P" row never shows an
    // old date, user or protocol.
    q->ParamByName("DATA_ENVIO")->SetValue(Null());
    q->ParamByName("USUARIO_ENVIO")->SetValue(Null());
    q->ParamByName("PROTOCOLO")->SetValue(Null());
  }
  q->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsFloat(SequencialRomaneio);
  q->ExecSQL();
}

// Does nothing without a positive protocol, so a refused cancellation leaves the status alone. The
// update does not touch the sending's protocol, date and XML texts, which stay readable after the
// cancellation.
void GravarCancelamentoMonitoramento(int Protocolo, double SequencialRomaneio) {
  if (Protocolo <= 0) return;
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_VEN.ROMANEIO\n"
      "   SET STATUS_MONITORAMENTO = 'C', DATA_CANCELAMENTO_MONI = :DATA_CANCELAMENTO,\n"
      "       USUARIO_CANCELAMENTO_MONI = :USUARIO_CANCELAMENTO\n"
      " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q->ParamByName("DATA_CANCELAMENTO")->SetAsDateTime(RetornaDataServidor());
  q->ParamByName("USUARIO_CANCELAMENTO")->SetAsString(RetornaUsuarioOracle());
  q->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsFloat(SequencialRomaneio);
  q->ExecSQL();
}

// Colour and weight are set before the line is added so that the new line takes them; black is
// plain, other colours are bold. Log must not be null.
void ExibirLogMonitoramento(TRichEdit* Log, const std::string& Texto, TColor Cor) {
  Log->SelAttributes()->SetColor(Cor);
  Log->SelAttributes()->SetStyle(Cor != clBlack ? fsBold : 0);
  Log->Lines()->Add(Texto);
  if (Log->CanFocus()) Log->SetFocus();
  // Lets the window repaint during a long run, but also delivers waiting clicks, so callers have
  // to bear being re-entered.
  Application->ProcessMessages();
}
