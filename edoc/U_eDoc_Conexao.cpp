// The Manager eDoc connection of the shared core: the company's parameters, the base address, the
// cookie line and the answer delimiter; the recognition of the server's exception answers.
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"

#include "net/FormEncoding.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

// Each value form-encoded, as the Manager decodes it; a control character would end the header
// line, so a parameter holding one is refused (its value is not shown: it may be the password).
std::string TNucleoEDoc::linhaCookie(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                                     const std::string& senha) {
  // The pairs hold pointers, so the four values are checked in place without copies; the names
  // serve only the error message.
  const std::pair<const char*, const std::string*> valores[] = {
      {"CNPJ", &cnpj}, {"Grupo", &grupo}, {"Usuario", &usuario}, {"Senha", &senha}};
  // Read as unsigned char so that accented letters, whose bytes lie above 0x7F, do not turn
  // negative and fall under 0x20; only 0x00 to 0x1F and 0x7F are refused.
  for (const auto& [nome, valor] : valores)
    for (unsigned char c : *valor)
      if (c < 0x20 || c == 0x7F)
        throw Exception(std::string("Atenção! O parâmetro ") + nome + " do eDoc contém um caractere de controle!");
  // Encoding keeps an & or = inside a value from being read as a separator: the password "a&b"
  // goes out as "a%26b".
  return "Cookie: ManagerAPIWeb=cnpj=" + net::FormEncode(cnpj) + "&grupo=" + net::FormEncode(grupo) +
         "&usuario=" + net::FormEncode(usuario) + "&senha=" + net::FormEncode(senha) + ";";
}

// The caller says through `falta` what counts as missing. The table's order decides the message:
// with host and port both missing, only the host is reported.
void TNucleoEDoc::exigirParametrosEDoc(const std::function<bool(const char* coluna)>& falta) {
  const struct {
    const char* coluna;
    const char* mensagem;
  } exigidos[] = {{"EDOC_HOST", "Atenção! Host não configurado!"},
                  {"EDOC_PORTA", "Atenção! Porta não configurada!"},
                  {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
                  {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
                  {"EDOC_SENHA", "Atenção! Senha não configurada!"},
                  {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}};
  for (const auto& e : exigidos)
    if (falta(e.coluna)) throw Exception(e.mensagem);
}

void TNucleoEDoc::apontarConexao(TDataSet* parametros, const std::string& cnpj, net::HttpClient& cliente,
                                 std::string& url, std::string& delimitador) {
  auto texto = [parametros](const char* c) { return parametros->FieldByName(c)->AsString(); };
  // Built before any output is touched, so a refused parameter leaves the address, the client's
  // header and the delimiter as they were.
  const std::string cookie = linhaCookie(cnpj, texto("EDOC_GRUPO"), texto("EDOC_USUARIO"), texto("EDOC_SENHA"));
  url = "http://" + texto("EDOC_HOST") + ":" + texto("EDOC_PORTA");
  cliente.SetCustomHeader(cookie);
  delimitador = texto("EDOC_DELIMITADOR");
}

// Reads the parameters of the company of the active dataset's current row. Any failure, a missing
// parameter included, is shown here and then becomes an Abort, so callers get no second message to
// display.
void TNucleoEDoc::configurarParametrosEDoc(const Variant& cnpj) {
  try {
    Q_Parametros->Close();
    TDataSet* dados = Vista->datasetAtivo();
    Q_Parametros->ParamByName("codigo_empresa")->SetValue(dados->FieldByName("CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    // IsEmpty comes first: a company without a parameters row counts as lacking everything and
    // gets the host message.
    exigirParametrosEDoc([this](const char* c) { return Q_Parametros->IsEmpty() || Q_Parametros->FieldByName(c)->IsNull(); });
    apontarConexao(Q_Parametros, VarIsNull(cnpj) ? Q_Parametros->FieldByName("CNPJ")->AsString() : VarToStr(cnpj));
  } catch (const std::exception& e) {
    Application->MessageBox(
        "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r" + std::string(e.what()),
        Vista->titulo(), MB_OK | MB_ICONERROR);
    Abort();
  }
}

namespace {

// An exception answer starts with the word EXCEPTION (any letter case) and the delimiter.
bool RespostaExcecao(const std::string& retorno, const std::string& delimitador) {
  const std::string inicio = TrimLeft(retorno);
  const std::string palavra = "EXCEPTION" + delimitador;
  return inicio.size() >= palavra.size() && AnsiUpperCase(inicio.substr(0, palavra.size())) == palavra;
}

}  // namespace

void TNucleoEDoc::validaException(const std::string& retorno) {
  if (!RespostaExcecao(retorno, delimitador)) return;
  // Cut by length, since the word may come in any letter case. With delimiter "|",
  // "Exception|EErro|texto|mais" leaves "EErro|texto|mais", which is thrown as "EErro texto|mais";
  // without a further delimiter the whole rest is the class.
  std::string resto = TrimLeft(retorno).substr(std::string("EXCEPTION").size() + delimitador.size());
  const size_t p = resto.find(delimitador);
  std::string classe = p == std::string::npos ? resto : resto.substr(0, p);
  resto = p == std::string::npos ? std::string() : resto.substr(p + delimitador.size());
  throw Exception(classe + " " + resto);
}

// The same test as validaException, for callers that must go on after an exception answer.
bool TNucleoEDoc::validaExceptionSemRetornarExcecao(const std::string& retorno) {
  return RespostaExcecao(retorno, delimitador);
}
