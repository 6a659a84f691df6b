/*
 * Stores the traceability XML of a load and of its orders, then sends the orders' XML through a
 * library loaded at run time. IntegrarSafeTrace drives the sequence: settings, document, storage,
 * one sending per order, and the status on the load's row. The database is the hand-over between
 * storing and sending, because EnviarPedidosSafeTrace reads the XML back by order and load and
 * takes nothing from the document in memory. That reading uses a connection of its own, so the
 * rows must be committed before it can see them. Failures travel as exceptions up to
 * IntegrarSafeTrace, which marks the load 'P', queues a notice and raises again.
 */
#include "U_IntegracaoSafeTrace.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "WSIntegracaoSafeTraceDocumento.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Configuracao.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Encoding.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "rtl/MailHeader.h"

namespace {

// Keys travel as doubles; going through a 64-bit integer writes them without decimals or exponent,
// so 4711.0 becomes "4711".
std::string Numero(double valor) { return IntToStr(static_cast<std::int64_t>(valor)); }

// Stores `xml` in the row of `tabela` whose `chave` is `valor`, or in a new one.
void GravaXML(const char* tabela, const char* id, const char* sequencia, const char* chave, const std::string& valor,
              const std::string& xml, const std::string& prefixo) {
  // Table, column and sequence names can't be bound as parameters, so they are joined into the
  // text and must stay fixed literals, as in both calls here. The key value and the XML are bound.
  try {
    auto existe = framework::ConsultaAvulsa(std::string("SELECT COUNT(*) QTDE FROM ") + tabela + " WHERE " + chave + " = :CHAVE");
    existe->ParamByName("CHAVE")->SetAsString(valor);
    existe->Open();
    std::unique_ptr<TQuery> grava;
    // Storing again replaces the XML and its generation stamp instead of adding a row, and leaves
    // SITUACAO as it was. A new row starts with 'E' and ENVIADO_MANUAL 0.
    if (existe->FieldByName("QTDE")->AsInteger() > 0) {
      grava = framework::ConsultaAvulsa(std::string("UPDATE ") + tabela +
                                        " SET XML_REMESSA = :XML, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER WHERE " +
                                        chave + " = :CHAVE");
    } else {
      grava = framework::ConsultaAvulsa(std::string("INSERT INTO ") + tabela + " (" + id + ", " + chave +
                                        ", XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL) VALUES (" +
                                        sequencia + ".NEXTVAL, :CHAVE, :XML, SYSDATE, USER, 'E', 0)");
    }
    // Both statements use the same two parameter names, so one binding serves either.
    grava->ParamByName("XML")->SetAsMemo(xml);
    grava->ParamByName("CHAVE")->SetAsString(valor);
    grava->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception(prefixo + e.what());
  }
}

// The connection the stored XML is read on: the host's parameters, large objects read whole.
std::unique_ptr<TDatabase> ConexaoSafeTrace() {
  if (!DataModule_Library) throw EDatabaseError("Não foi possível conectar ao banco de dados.");
  // Queries reach this connection by the name "SafeTrace", not by pointer, so whoever receives it
  // must keep it alive for as long as they are in use.
  auto db = std::make_unique<TDatabase>(nullptr);
  db->SetDatabaseName("SafeTrace");
  db->SetLoginPrompt(false);
  TStringList params;
  // Works on a copy of the host's parameters; the large-object settings added below do not reach
  // the host's own connection.
  params.SetText(DataModule_Library->Database1->Params().Text());
  params.Add("BLOB SIZE=32768");
  params.Add("BLOBS TO CACHE=32768");
  db->SetParams(params);
  db->Open();
  // Role, language settings and current company belong to a database session, so this new one must
  // be given them again after Open and before its first query.
  db->Execute("SET ROLE NORVA_USER IDENTIFIED BY " + SenhaRoleNorvaUser(params.Values("SERVER NAME")));
  db->Execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
  TQuery empresa(nullptr);
  empresa.SetDatabaseName("SafeTrace");
  empresa.SQL().SetText("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
  // Falls back to company 1 when the parameter is missing or not a number.
  empresa.ParamByName("empresa")->SetAsFloat(StrToFloatDef(params.Values("DEFAULT COMPANY"), 1));
  empresa.ExecSQL();
  return db;
}

}  // namespace

void ExibirLogSafeTrace(TRichEdit* Log, const std::string& Texto, TColor Cor) {
  if (!Log) return;
  // The attributes apply to text inserted afterwards, so they are set before the line is added.
  // Colours other than black are also made bold.
  Log->SelAttributes()->SetColor(Cor);
  Log->SelAttributes()->SetStyle(Cor != clBlack ? fsBold : 0);
  Log->Lines()->Add(Texto);
  if (Log->CanFocus()) Log->SetFocus();
  // Lets the log repaint during a long run, but also handles waiting clicks and keys, so other
  // event code may run before this returns.
  Application->ProcessMessages();
}

// Writes the load's row first and then one row per order. Serialisation errors get a message of
// their own, apart from database errors. A failure midway stops the loop, and nothing here undoes
// the rows already written.
void GravarXMLSafeTrace(const WSIntegracaoSafeTrace::romaneio& documento, double SequencialRomaneio) {
  std::string xml;
  try {
    xml = WSIntegracaoSafeTrace::GerarXMLSafeTrace(documento, "");
  } catch (const std::exception& e) {
    throw Exception("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - " + std::string(e.what()));
  }
  const std::string prefixo = "Erro na gravação do XML de Integração Safe Trace ";
  GravaXML("NORVA_VEN.SAFETRACE", "ID_SAFETRACE", "NORVA_VEN.SQ_SAFETRACE", "SEQUENCIAL_ROMANEIO",
           Numero(SequencialRomaneio), xml, prefixo);
  const auto& pedidos = documento.pedidos();
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    std::string doPedido;
    try {
      doPedido = WSIntegracaoSafeTrace::GerarXMLSafeTrace(*pedidos[i], "");
    } catch (const std::exception& e) {
      throw Exception("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - " +
                      std::string(e.what()));
    }
    // The key is the order number taken from the document, the same value IntegrarSafeTrace later
    // uses to find this row for sending.
    GravaXML("NORVA_VEN.SAFETRACE_PEDIDO", "ID_SAFETRACE_PEDIDO", "NORVA_VEN.SQ_SAFETRACE_PEDIDO", "SEQUENCIAL_PEDIDO",
             pedidos[i]->numeroPedido(), doPedido, prefixo);
  }
}

std::string ChamarEnvioXMLSafeTrace(const std::string& URL, const std::string& XML, const std::string& Usuario,
                                    const std::string& Senha) {
  // Looked for beforehand to give a plain message instead of the loader's. The error code overload
  // doesn't throw, so a path that can't be examined counts as not found.
  const std::string caminho = PastaProgramaHost() + kBibliotecaSafeTrace;
  std::error_code ec;
  if (!std::filesystem::exists(caminho, ec))
    throw Exception("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  // RTLD_NOW resolves the library's symbols here, so a missing dependency fails at loading and not
  // in the middle of a sending.
  void* biblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!biblioteca) {
    const char* erro = dlerror();
    throw Exception(erro ? erro : caminho);
  }
  // Unloads the library on every way out, exceptions included. Neither envio nor the text it
  // returns may be used after that.
  struct Descarrega {
    void* b;
    ~Descarrega() { dlclose(b); }
  } descarrega{biblioteca};
  // Clears an older error, so that the one read after dlsym belongs to dlsym.
  dlerror();
  auto envio = reinterpret_cast<TEnvioXMLSafeTrace>(dlsym(biblioteca, "envioXML"));
  if (!envio) {
    const char* erro = dlerror();
    throw Exception(std::string("Falha na comunicação com o WebService Safe Trace ") +
                    (erro ? erro : "envioXML não encontrada"));
  }
  const TEncoding& ansi = TEncoding::ANSI();
  // The converted texts are kept in named variables because the library gets bare pointers into
  // them, which must stay valid for the whole call.
  const std::string url = ansi.GetBytes(URL), xml = ansi.GetBytes(XML), usuario = ansi.GetBytes(Usuario),
                    senha = ansi.GetBytes(Senha);
  const char* resposta = envio(url.c_str(), xml.c_str(), usuario.c_str(), senha.c_str());
  if (!resposta) throw Exception("Falha na comunicação com o WebService Safe Trace sem resposta da biblioteca");
  return ansi.GetString(resposta);  // copied before the library goes
}

std::string EnviarPedidosSafeTrace(const std::string& URL, const std::string& Usuario, const std::string& Senha,
                                   double SequencialPedido, double SequencialRomaneio) {
  // Declared before the query so that it is destroyed after it; the query depends on this
  // connection. A new one is opened per call, that is, per order.
  std::unique_ptr<TDatabase> conexao = ConexaoSafeTrace();
  TQuery xml(nullptr);
  xml.SetDatabaseName("SafeTrace");
  // Restricts the sending to an order that belongs to this load, whose client has ATIVO_SAFE_TRACE
  // = 1 and which has XML stored. Otherwise there are no rows, the library isn't called and the
  // result is empty.
  xml.SQL().SetText(
      "SELECT SP.XML_REMESSA FROM NORVA_VEN.PEDIDO P, NORVA_FIN.CLIENTE C, NORVA_VEN.SAFETRACE_PEDIDO SP"
      " WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO"
      "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND C.ATIVO_SAFE_TRACE = 1"
      "   AND SP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND SP.XML_REMESSA IS NOT NULL"
      " ORDER BY SP.ID_SAFETRACE_PEDIDO");
  xml.ParamByName("PEDIDO")->SetAsFloat(SequencialPedido);
  xml.ParamByName("ROMANEIO")->SetAsFloat(SequencialRomaneio);
  xml.Open();
  std::string respostas;
  for (; !xml.Eof(); xml.Next()) {
    TStringList linhas;
    linhas.SetText(xml.FieldByName("XML_REMESSA")->AsString());
    std::string texto;
    // Rebuilds the text with CR LF after each line, the last one included, whatever line ends were
    // stored: "a", LF, "b" goes out as "a", CR LF, "b", CR LF.
    for (int i = 0; i < linhas.Count(); ++i) texto += linhas[i] + "\r\n";
    const std::string resposta = ChamarEnvioXMLSafeTrace(URL, texto, Usuario, Senha);
    respostas += (respostas.empty() ? "" : ", ") + resposta;
  }
  xml.Close();
  return respostas;
}

// Stamps date and user whatever the status given, unlike AtualizarSituacaoSafeTrace. A load
// without a stored row is simply not updated.
void RegistrarEnvioSafeTrace(const std::string& Situacao, double SequencialRomaneio) {
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_VEN.SAFETRACE SET DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER, SITUACAO = :SITUACAO"
      " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO");
  q->ParamByName("SITUACAO")->SetAsString(Situacao);
  q->ParamByName("ROMANEIO")->SetAsFloat(SequencialRomaneio);
  q->ExecSQL();
}

// The DECODEs renew the sending stamp for 'E' only. With 'P' the date and user of an earlier
// sending stay.
void AtualizarSituacaoSafeTrace(const std::string& Situacao, double SequencialRomaneio) {
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_VEN.SAFETRACE SET SITUACAO = :SITUACAO,"
      " DATA_ENVIO = DECODE(:SITUACAO, 'E', SYSDATE, DATA_ENVIO), USUARIO_ENVIO = DECODE(:SITUACAO, 'E', USER, USUARIO_ENVIO)"
      " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO");
  q->ParamByName("SITUACAO")->SetAsString(Situacao);
  q->ParamByName("ROMANEIO")->SetAsFloat(SequencialRomaneio);
  q->ExecSQL();
}

// Reports its own failures in a dialog and does not raise them, so IntegrarSafeTrace goes on to
// raise the original error.
void NotificarFalhaSafeTrace(const std::string& Destinatario, const std::string& Retorno, double CodigoEmpresa,
                             double IdAutoTexto, double SequencialRomaneio) {
  try {
    // The (+) is an outer join: a text without a notification process still gives its row, with
    // sender and process null.
    auto modelo = framework::ConsultaAvulsa(
        "SELECT P.REMETENTE_DEFAULT, T.ID_PROCESSO_NOTIFICACAO, T.ASSUNTO, T.MENSAGEM"
        "  FROM NORVA.AUTO_TEXTO T, NORVA.PROCESSO_NOTIFICACAO P"
        " WHERE T.ID_AUTO_TEXTO = :ID AND P.ID_PROCESSO_NOTIFICACAO (+) = T.ID_PROCESSO_NOTIFICACAO");
    modelo->ParamByName("ID")->SetAsFloat(IdAutoTexto);
    modelo->Open();
    auto carga = framework::ConsultaAvulsa("SELECT ID_SAFETRACE FROM NORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO");
    carga->ParamByName("ROMANEIO")->SetAsFloat(SequencialRomaneio);
    carga->Open();
    std::string mensagem = modelo->FieldByName("MENSAGEM")->AsString();
    if (mensagem.empty())
      mensagem = "Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.";
    // Appended before the marker is replaced, so a marker inside the service's answer is filled in
    // as well.
    mensagem += Retorno;
    const std::string marca = "<SEQUENCIAL_ROMANEIO>";
    // Searching an upper-case copy finds the marker in whatever case the template has it:
    // "<sequencial_romaneio>" becomes "4711" for load 4711. Digits can't form the marker again, so
    // resuming at the same position ends the loop.
    for (size_t p = AnsiUpperCase(mensagem).find(marca); p != std::string::npos; p = AnsiUpperCase(mensagem).find(marca, p))
      mensagem.replace(p, marca.size(), Numero(SequencialRomaneio));
    std::string assunto = modelo->FieldByName("ASSUNTO")->AsString();
    if (assunto.empty()) assunto = "Falha envio/estrutura Integração Safe Trace";
    const double id = RetornaSequence("NORVA.SQ_NOTIFICACAO");
    // The block commits by itself, so the notice remains although an exception follows. The commit
    // also covers whatever else is pending in that session. ENVIADO 0 records the notice as not
    // sent yet.
    auto insere = framework::ConsultaAvulsa(
        "BEGIN\n"
        "  INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
        "    REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
        "  VALUES (:ID, :PROCESSO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0,\n"
        "    'NORVA_VEN.SAFETRACE', :CHAVE, :EMPRESA);\n"
        "  COMMIT;\n"
        "END;");
    insere->ParamByName("ID")->SetAsFloat(id);
    insere->ParamByName("PROCESSO")->SetValue(modelo->FieldByName("ID_PROCESSO_NOTIFICACAO")->Value());
    insere->ParamByName("REMETENTE")->SetAsString(MailHeaderText(modelo->FieldByName("REMETENTE_DEFAULT")->AsString()));
    insere->ParamByName("DESTINATARIO")->SetAsString(MailHeaderText(Destinatario));
    insere->ParamByName("ASSUNTO")->SetAsString(MailHeaderText(assunto));
    insere->ParamByName("MENSAGEM")->SetAsMemo(mensagem);
    insere->ParamByName("CHAVE")->SetValue(carga->FieldByName("ID_SAFETRACE")->Value());
    insere->ParamByName("EMPRESA")->SetAsFloat(CodigoEmpresa);
    insere->ExecSQL();
  } catch (const std::exception& e) {
    MessageDlg("Erro ao gerar Notificação. Erro: " + std::string(e.what()), mtError, {mbOK});
  }
}

// Results come back by exception or plain return; Mensagem is just cleared. A company without a
// parameter row, or with the integration off, returns without a sign.
void IntegrarSafeTrace(std::string& Mensagem, bool Gravar, double SequencialRomaneio, double CodigoEmpresa) {
  Mensagem.clear();
  auto parametros = framework::ConsultaAvulsa(
      "SELECT NVL(INTEGRA_SAFE_TRACE, 0) INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, TRIM(USUARIO_SAFE_TRACE) USUARIO_SAFE_TRACE,"
      "       TRIM(SENHA_SAFE_TRACE) SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE, HOST_SAFE_TRACE"
      "  FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA");
  parametros->ParamByName("EMPRESA")->SetAsFloat(CodigoEmpresa);
  parametros->Open();
  if (parametros->IsEmpty() || parametros->FieldByName("INTEGRA_SAFE_TRACE")->AsInteger() != 1) return;
  // Trimmed, so a setting made of blanks counts as missing in the checks below.
  auto valor = [&](const char* campo) { return Trim(parametros->FieldByName(campo)->AsString()); };
  const std::string url = valor("URL_SAFE_TRACE"), usuario = valor("USUARIO_SAFE_TRACE"),
                    senha = valor("SENHA_SAFE_TRACE"), destinatario = valor("DESTINATARIO_SAFE_TRACE");
  const double autoTexto = parametros->FieldByName("ID_AUTO_TEXTO_SAFE_TRACE")->AsFloat();
  // The checks stand outside the try: a missing setting raises its own message without marking the
  // load or queuing a notice, which would need the recipient checked here.
  if (url.empty()) throw Exception("URL do webservice não está parametrizado!");
  if (usuario.empty()) throw Exception("O Usuário do webservice não está parametrizado!");
  if (senha.empty()) throw Exception("A Senha do webservice não está parametrizado!");
  if (destinatario.empty())
    throw Exception(
        "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!");

  // Declared outside the try so the handler can put the last answer in the notice. It is still
  // empty if the failure came before the first sending.
  std::string resposta;
  try {
    // the load's document with every order: stored for the load, and each order's for the order
    std::unique_ptr<WSIntegracaoSafeTrace::romaneio> documento =
        WSIntegracaoSafeTrace::GerarRomaneioSafeTrace(0, SequencialRomaneio);
    const auto& pedidos = documento->pedidos();
    if (pedidos.size() == 0) return;
    // Without Gravar the XML stored earlier is what gets sent, and the document just built serves
    // for the order numbers alone.
    if (Gravar) GravarXMLSafeTrace(*documento, SequencialRomaneio);
    std::vector<std::string> numeros;
    // The numbers are copied out because the reset below frees the document, and the pedidos
    // reference with it. From then on the sending works from the database.
    for (std::size_t i = 0; i < pedidos.size(); ++i) numeros.push_back(pedidos[i]->numeroPedido());
    documento.reset();
    for (const std::string& pedido : numeros) {
      resposta = EnviarPedidosSafeTrace(url, usuario, senha, StrToFloatDef(pedido, 0), SequencialRomaneio);
      const std::string maiusculas = AnsiUpperCase(resposta);
      // the library's "FALHA" is the service's refusal; any other answer means the order was taken
      if (maiusculas.find("FALHA") != std::string::npos) throw Exception(resposta + " Pedido: " + pedido);
      // Written after each order taken, so the load shows 'E' while later orders are still to go.
      // If the third of five fails, the first two stay sent, the last two are not tried and the
      // handler turns the status to 'P'.
      RegistrarEnvioSafeTrace("E", SequencialRomaneio);
    }
  } catch (const std::exception& e) {
    const std::string erro = e.what();
    AtualizarSituacaoSafeTrace("P", SequencialRomaneio);
    NotificarFalhaSafeTrace(destinatario, resposta, CodigoEmpresa, autoTexto, SequencialRomaneio);
    throw Exception("Falha no envio do XML. Erro: " + erro);
  }
}
