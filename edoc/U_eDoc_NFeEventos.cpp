// What the manager does with invoices already handed to the Manager eDoc: have their e-mail sent
// again, export their XML into a folder.
#include <fstream>

#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "host/U_FuncoesTexto.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

// A failure on one invoice is logged by enviarEmailNFe and the next one still goes; only an EAbort
// ends the loop.
void TeDoc_NFe::gerenciaReenvioemails(TQuery* selecao) {
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    enviarEmailNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), selecao->FieldByName("NOME_DEST")->AsString(),
                   selecao->FieldByName("NUMERO_DOCUMENTO")->AsString(),
                   selecao->FieldByName("ID_ENTIDADE_DEST")->AsFloat());
}

// Hands enviarParaEmailsEntidade two functions: one posts the request for a single address, the
// other turns the Manager's answer into the text to show.
void TeDoc_NFe::enviarEmailNFe(const std::string& chave, const std::string& nome_dest, const std::string& numero,
                             double id_entidade) {
  try {
    Nucleo->enviarParaEmailsEntidade(
        id_entidade, "Não  existe email cadastrado para destinatário: " + nome_dest + ", nota :" + numero,
        [&](const std::string& email) {
          return Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFeEmail,
                               {edoc::Campo("EmailDestinatario", email), edoc::Campo("ChaveNota", chave),
                                edoc::Campo("Assunto", "NOTA FISCAL ELETRÔNICA : " + numero),
                                edoc::Campo("Texto", "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"),
                                edoc::Campo("AnexaPDF", "1")});
        },
        [&](const std::string& retorno) {
          std::string texto = retorno;
          // Drops the first "OK," of the answer: "OK,Enviado" for note 12 becomes "Enviado! Nota:
          // 12 ! Destinatário :" and the name.
          if (const size_t p = texto.find("OK,"); p != std::string::npos) texto.erase(p, 3);
          return texto + "! Nota: " + numero + " ! Destinatário :" + nome_dest;
        });
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Vista->habilitarBotoes(true, true);
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// exportarXMLNFe throws again after showing its message, so the first failure ends the export and
// the remaining invoices are not tried.
void TeDoc_NFe::gerenciaExportacao(TQuery* selecao, const std::string& caminho) {
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    exportarXMLNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), caminho,
                   selecao->FieldByName("ID_NOTA_FISCAL")->AsFloat());
}

void TeDoc_NFe::exportarXMLNFe(const std::string& chave, const std::string& pasta, double id) {
  try {
    Nucleo->exibirLog("Recuperando XML", clBlack);
    // With the NFS-e tab visible the document is found by `id`, and `chave` is not used.
    if (FamiliaNFSe && Vista->abaNFSeVisivel()) {
      FamiliaNFSe->exportarXMLNFSe(pasta, id);
      return;
    }
    const std::string nome = edoc::ArquivoDoDocumento(pasta, chave, ".xml");
    const std::string xml = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFeXML + net::FormEncode(chave));
    // Checked before the file is opened, so an error answer neither creates a file nor replaces an
    // existing one.
    Nucleo->validaException(xml);
    // Binary mode writes the bytes as they came, without translating line ends.
    std::ofstream arquivo(nome, std::ios::binary);
    arquivo << xml;
    if (!arquivo) throw Exception("Não foi possível gravar " + nome);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    const std::string texto = "Problemas ao exportar XML!\r" + std::string(e.what());
    Application->MessageBox(texto, Vista->titulo(), MB_OK | MB_ICONERROR);
    // The buttons are enabled again before the throw, as the loop in gerenciaExportacao does not
    // do it.
    Vista->habilitarBotoes(true, true);
    throw Exception(texto);
  }
}
