// norva-pdv: the point-of-sale program as far as the module's point-of-sale operations see it. It
// opens the database, loads the module (its load sequence and DORude on its session), opens its
// point-of-sale connection DBXConnection, creates the manager hidden with a log box for the coupon
// tape, and runs one operation per command line (from --script FILE, else standard input). After
// each command it prints the log box's new lines ("LOG ..."), what the operation returned
// ("RESULT ..." or "ERROR ..."); every message box is printed as the scripted user prints it
// ("MESSAGE <kind> <caption>: <text>") and answered with its default button.
#include <clocale>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/FDConnection.h"
#include "db/PDVConexao.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFCe.h"
#include "SAT.h"
#include "oracle/Database.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

// Both are declared by hand with C linkage, so the linker does not compare parameter types: a
// change of signature in the module must be repeated here.
extern "C" void DORude(std::int32_t, oracle::ISession* Handle, std::int32_t);
extern "C" void LibExit();

namespace {

const char* const kUso =
    "usage: norva-pdv --db FILE [--script FILE]\n"
    "commands, one a line (# comments):\n"
    "  parametros EMPRESA PDV [pdv|gerenciador|thread]   setarParametrosEDocNFCe on the point-of-sale connection\n"
    "  ativo | forma-nfce | forma-nfe | status-nfce | status-nfe | status-nfe-parametros\n"
    "  modo-nfce CODIGO                                  SetarModoManagerNFCe (1, 5, 9)\n"
    "  modo-nfe NOME                                     AlterarModoNFeParametros (Normal, FS-DA, ...)\n"
    "  tipo-emissao EMPRESA PDV TIPO ID_USUARIO USUARIO FORMA MOTIVO...\n"
    "                                                    AtualizarTipoEmissaoPDVs and InserirLogTipoEmissao\n"
    "  lote nfce|nfe | consulta CUPOM CHAVE | tx2 CUPOM [nfe] | situacao CUPOM D|P|G|B\n"
    "  log CUPOM TEXTO... | vigencia NOTA VERSAO MODELO AMBIENTE EMPRESA\n"
    "  envia CUPOM TIPO FORMA [MOTIVO...]                EnviarNFCe (TIPO 1 normal, 9 off line; FORMA the mode's name)\n"
    "  resolve CUPOM CHAVE | descarta CUPOM CHAVE\n"
    "  reenvia CUPOM TIPO FORMA USUARIO PENDENTE [MOTIVO...]   ReenviarNFCe\n"
    "  cancela CUPOM USUARIO JUSTIFICATIVA... | inutiliza SERIE INICIO FIM MOTIVO...\n"
    "  imprime CHAVE | preview CHAVE | email CUPOM CHAVE EMAILS | xml CUPOM CHAVE\n";

// Splits on any run of whitespace and knows no quotes, so only a command's trailing words,
// rejoined by Resto, can form a text with blanks. A blank line gives an empty list.
std::vector<std::string> Palavras(const std::string& linha) {
  std::vector<std::string> v;
  std::istringstream in(linha);
  for (std::string p; in >> p;) v.push_back(p);
  return v;
}

// The words from `i` on, joined with one blank.
std::string Resto(const std::vector<std::string>& p, size_t i) {
  std::string s;
  for (; i < p.size(); ++i) s += (s.empty() ? "" : " ") + p[i];
  return s;
}

std::string Status(const TStatusNFCe& s) {
  return "Modo=" + std::to_string(s.Modo) + " Ambiente=" + s.Ambiente + " SitScan=" + s.SitScan +
         " SitSefaz=" + s.SitSefaz;
}

// Maps a command's words to calls on the form's manager. It owns neither the manager nor the tape,
// so it must not be used once the form is freed.
class Programa {
 public:
  Programa(TF_eDoc* tela, TRichEdit* fita) : nfce_(*tela->NFCe), fita_(fita) {}

  // Runs one command; what it returns, for the RESULT line.
  std::string Executa(const std::vector<std::string>& p) {
    // A missing number reads as 0 and a missing text as empty, so optional arguments need no check
    // of their own. A word that is no number raises, which the command loop reports as ERROR.
    auto n = [&](size_t i) { return i < p.size() ? StrToFloat(p[i]) : 0.0; };
    auto texto = [&](size_t i) { return i < p.size() ? p[i] : std::string(); };
    // Needs at least one word; Roda skips blank lines before calling.
    const std::string& c = p[0];
    if (c == "parametros") {
      const std::string origem = texto(3);
      // Any origin other than "gerenciador" or "thread", a missing one included, counts as the
      // point of sale.
      nfce_.setarParametrosEDocNFCe(static_cast<int>(n(1)), tcDBE, n(2),
                                    origem == "gerenciador" ? oeGerenciadoreDOC
                                    : origem == "thread"    ? oeThreadEnvio
                                                            : oePDV);
      return "OK";
    }
    if (c == "ativo") return nfce_.verificarManagerAtivoNFCe() ? "true" : "false";
    if (c == "forma-nfce") return nfce_.ConsultaFormaEmissaoNFCE();
    if (c == "forma-nfe") return nfce_.ConsultaFormaEmissaoNFE();
    if (c == "status-nfce") return Status(nfce_.ConsultarStatusNFCe(fita_));
    if (c == "status-nfe") return Status(nfce_.ConsultarStatusNFe(fita_));
    if (c == "status-nfe-parametros") {
      // Two steps: the text the query returns is what the validation turns into a status.
      const std::string r = nfce_.ConsultarStatusNFeParametros();
      return Status(nfce_.ValidarStatusNFeParametros(r));
    }
    if (c == "modo-nfce") {
      nfce_.SetarModoManagerNFCe(texto(1));
      return "OK";
    }
    if (c == "modo-nfe") {
      nfce_.AlterarModoNFeParametros(Resto(p, 1));
      return "OK";
    }
    if (c == "tipo-emissao") {
      // the point of sale's switch of every terminal: the terminals first, then their log
      const std::string motivo = Resto(p, 7);
      // Type "1" is the return to normal, which clears the reason and passes 0 as the time;
      // another type passes the reason and the current time. The log below gets the reason as
      // typed in both cases. In "tipo-emissao 1 2 9 7 ana 9 sem rede", company 1 goes to type 9
      // with reason "sem rede".
      const bool normal = texto(3) == "1";
      nfce_.AtualizarTipoEmissaoPDVs(texto(3), tcDBE, n(1), normal ? std::string() : motivo, normal ? 0 : Now());
      // The arguments do not follow the command line: terminal, type and user id come first, then
      // the company.
      nfce_.InserirLogTipoEmissao(n(2), n(3), n(4), n(1), motivo, texto(5), texto(6), tcDBE);
      return "OK";
    }
    if (c == "lote") return FormatFloat("0", nfce_.GerarNFCeNumeroLote(texto(1) == "nfe" ? TeNFE : teNFCE));
    if (c == "consulta") {
      const TRetornoManager r = nfce_.ConsultarNFCe(n(1), texto(2), fita_, teNFCE);
      return "protocolo=" + r.protocolo + " chave=" + r.chaveAcesso + " codigo=" + r.codigoRetorno +
             " descricao=" + r.descricaoRetorno + " situacao=" + r.situacao;
    }
    if (c == "tx2") {
      TNFCe r;
      // One object goes through all the steps: it carries the coupon and document type into the
      // generation, is then handed to the saving call, and its lines are printed last.
      r.id_NFCe = n(1);
      r.TipoEnvio = texto(2) == "nfe" ? TeNFE : teNFCE;
      nfce_.GerarTX2NFCe(r, fita_);
      nfce_.GravarTX2NFCe(r);
      std::string s = std::to_string(r.NFCe.size()) + " linhas";
      // The result spans several lines here, so a reader of the output must not take RESULT for a
      // single line.
      for (const std::string& l : r.NFCe) s += "\n  " + l;
      return s;
    }
    if (c == "situacao") {
      const std::string s = texto(2);
      if (s == "D") nfce_.SetarNFCeDigitacao(n(1));
      else if (s == "P") nfce_.SetarNFCeProcessamento(n(1));
      else if (s == "G") nfce_.SetarNFCeDenegada(n(1));
      else if (s == "B") nfce_.setarNFCeNaoTransmitida(n(1));
      else throw Exception("situação desconhecida: " + s);
      return "OK";
    }
    if (c == "log") {
      nfce_.RegistrarLogNFCe(Resto(p, 2), fita_, n(1));
      return "OK";
    }
    if (c == "vigencia") {
      // The call takes note, model and environment first, then version and company, unlike the
      // command line. A date of 0 means that none was found.
      const double d = nfce_.consultarVigenciaNotaTecnicaPDV(texto(1), texto(3), texto(4), n(2), n(5));
      return d == 0 ? "nenhuma" : FormatDateTime("dd/mm/yyyy", d);
    }
    // The prefix alone decides, so an unknown "sat-" word is rejected by ExecutaSAT and not at the
    // end of this method.
    if (c.rfind("sat-", 0) == 0) return ExecutaSAT(nfce_, fita_, p);
    if (c == "envia" || c == "reenvia") {
      TFormaEmissao forma;
      forma.codigo = static_cast<short>(n(2));
      forma.descricao = texto(3);
      const bool envia = c == "envia";
      // The reason starts at word 4 for envia but at word 6 for reenvia, where words 4 and 5 are
      // the user and the pending flag. "reenvia 10 9 OffLine ana 1 sem rede" thus gives the reason
      // "sem rede".
      forma.MotivoContingencia = Resto(p, envia ? 4 : 6);
      const bool ok = envia ? nfce_.EnviarNFCe(n(1), fita_, forma, teNFCE)
                            : nfce_.ReenviarNFCe(n(1), fita_, forma, texto(4), teNFCE, static_cast<int>(n(5)));
      // The stand-by flag belongs to the manager and is read after the call, so it must stay
      // behind the send.
      return std::string(ok ? "true" : "false") + (nfce_.exceptionStandBy ? " (stand-by)" : "");
    }
    if (c == "resolve") return nfce_.ResolverNFCe(n(1), texto(2), fita_, teNFCE);
    if (c == "descarta") {
      nfce_.DescartarNFCe(n(1), texto(2), fita_, teNFCE);
      return "OK";
    }
    if (c == "cancela") {
      nfce_.CancelarNFCe(n(1), "", Resto(p, 3), fita_, texto(2), teNFCE);
      return "OK";
    }
    if (c == "inutiliza") {
      const TRetornoManager r = nfce_.InutilizarNFCe(texto(1), texto(2), texto(3), Resto(p, 4), true, teNFCE);
      return "protocolo=" + r.protocolo + " codigo=" + r.codigoRetorno + " descricao=" + r.descricaoRetorno;
    }
    if (c == "imprime") {
      nfce_.ImprimirNFCe(texto(1), fita_);
      return "OK";
    }
    if (c == "preview") {
      nfce_.PreviewNFCe(texto(1), fita_);
      return "OK";
    }
    if (c == "email") {
      // The addresses are word 3 but go before the key, word 2. They must be typed as one word,
      // since a blank would cut them off.
      nfce_.EnviarEmailNFCe(n(1), texto(3), texto(2), fita_, teNFCE);
      return "OK";
    }
    if (c == "xml") {
      nfce_.RecuperarXMLNFCe(texto(2), fita_, n(1), teNFCE);
      return "OK";
    }
    throw Exception("comando desconhecido: " + c);
  }

 private:
  TeDoc_NFCe& nfce_;
  TRichEdit* fita_;
};

// Returns 2 for a bad command line or an unreadable script, 1 when at least one command failed,
// and 0 otherwise. A failed command does not stop the ones after it.
int Roda(int argc, char** argv) {
  std::string banco, roteiro;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The option's value is consumed here by advancing i. An option given last, with no value,
    // falls through to the unknown-option message.
    if ((a == "--db" || a == "--script") && i + 1 < argc) (a == "--db" ? banco : roteiro) = argv[++i];
    else if (a == "--help") {
      std::cout << kUso << kUsoSAT;
      return 0;
    } else {
      std::cerr << "norva-pdv: unknown option " << a << "\n" << kUso;
      return 2;
    }
  }
  if (banco.empty()) {
    std::cerr << "norva-pdv: --db FILE is required\n" << kUso;
    return 2;
  }
  std::ifstream arquivo;
  if (!roteiro.empty()) {
    arquivo.open(roteiro);
    if (!arquivo) {
      std::cerr << "norva-pdv: cannot read " << roteiro << "\n";
      return 2;
    }
  }
  std::istream& comandos = roteiro.empty() ? std::cin : arquivo;

  ui::Initialize();
  ui::ScriptedUser usuario(std::cout);
  auto sessao = oracle::OpenSession(banco);
  // The module receives only the raw handle while sessao keeps the ownership, so the session has
  // to outlive the LibExit call below.
  DORude(0, sessao.get(), 0);
  TFDConnection conexao(nullptr);
  conexao.SetName("DBXConnection");
  conexao.Params().Add("DriverID=Ora");
  conexao.Params().Add("Database=" + banco);
  // The global points at a local of this function, which is why it is reset before returning.
  DBXConnection = &conexao;
  auto* tela = TCustomForm::Create<TF_eDoc>(Application);
  F_eDoc = tela;
  // The tape is created with the form as its owner, and nothing here deletes it separately.
  auto* fita = new TRichEdit(tela);
  fita->SetName("mmFita");
  Programa programa(tela, fita);

  int erros = 0;
  for (std::string linha; std::getline(comandos, linha);) {
    const std::vector<std::string> p = Palavras(linha);
    if (p.empty() || p[0][0] == '#') continue;
    std::cout << "> " << Trim(linha) << std::endl;
    // Remembers the tape's length so that only lines added by this command are printed: with 3
    // lines before and 5 after, those at indexes 3 and 4 appear.
    const int antes = fita->Lines()->Count();
    std::string resultado;
    bool falhou = false;
    try {
      resultado = programa.Executa(p);
    } catch (const EAbort&) {
      resultado = "(interrompido)";
    } catch (const std::exception& e) {
      resultado = e.what();
      falhou = true;
    }
    // Runs after the handlers, so a failed command still shows what it logged before failing.
    for (int i = antes; i < fita->Lines()->Count(); ++i) std::cout << "LOG " << (*fita->Lines())[i] << "\n";
    std::cout << (falhou ? "ERROR " : "RESULT ") << resultado << std::endl;
    erros += falhou ? 1 : 0;
  }
  // The global is cleared before the form it points to is freed, and the module is shut down only
  // after form and connection pointer are gone. The connection and session objects themselves end
  // later, when the function returns.
  F_eDoc = nullptr;
  tela->Free();
  DBXConnection = nullptr;
  LibExit();
  return erros == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  try {
    // Failures outside the command loop, such as the database not opening, end here with exit code
    // 1, the same as for a failed command; only the message on the error stream tells them apart.
    return Roda(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "norva-pdv: " << e.what() << std::endl;
  }
  return 1;
}
