// What the manager does with invoices already handed to the Manager eDoc: resolve those left in
// processing, have their e-mail sent again, export their XML into a folder.
#include <fstream>

#include "Dialogs.h"
#include "FormEncoding.h"
#include "HttpClient.h"
#include "U_FuncoesTexto.h"
#include "U_eDoc.h"
#include "U_eDocCaminhos.h"

void TF_eDoc::resolverNFeFacade(TQuery* Q_Notas) {
  RichProgresso->Lines()->Clear();
  TFormaEmissao forma;
  formaEmissaoAtual(forma);
  if (forma.codigo != 1 && forma.codigo != 3) {
    MessageDlg("Atenção! Somente é possível utilizar o Resolve no modo Normal!", mtWarning, {mbOK});
    return;
  }
  try {
    if (!verificarEnvioResolucaoNFe("R")) return;
    if (!Q_Notas->IsEmpty()) verificarStatusServico();
    for (Q_Notas->First(); !Q_Notas->Eof(); Q_Notas->Next()) {
      const double id = Q_Notas->FieldByName("ID_NOTA_FISCAL")->AsFloat();
      const std::string chave = Q_Notas->FieldByName("CHAVE_ACESSO")->AsString();
      if (!Trim(chave).empty()) {
        TRetornoManager ret;
        resolverNFe(static_cast<int>(id), chave, ret);
      } else {
        exibirLog("Resolvendo NFe...", clBlack);
        setarSituacaoNFeDigitacao(id);
        exibirLog("NFe Resolvida!!", clBlack);
      }
      exibirLog("", clBlack);
    }
    remarcarSelecao(Q_Notas);
  } catch (const EAbort&) {
    remarcarSelecao(Q_Notas);
    throw;
  } catch (const std::exception& e) {
    remarcarSelecao(Q_Notas);
    exibirLog(e.what(), clRed);
  }
}

void TF_eDoc::resolverNFe(int id, const std::string& chave, TRetornoManager& retorno) {
  try {
    exibirLog("Consultando NFe ...", clBlack);
    TRetornoManager ret;
    consultarNFe(chave, ret, id);
    const std::string s = ret.situacao;
    if (s.empty() || s == "P" || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA") {
      exibirLog("Setando parâmetros ...", clBlack);
      exibirLog("Resolvendo NFe...", clBlack);
      std::string resposta;
      try {
        resposta = IdHTTP1->Post(ServerURL + "/ManagerAPIWeb/nfe/resolve", {"chaveNota=" + net::FormEncode(chave)});
        validaException(resposta);
      } catch (const net::EHttpTransportError& e) {
        // The authority may hold the invoice already: it stays in processing for a later resolve.
        throw Exception("Falha de comunicação com o Manager eDoc ao resolver a NFe; ela permanece em Processamento.\r" +
                        std::string(e.what()));
      } catch (const EAbort&) {
        throw;
      } catch (const std::exception& e) {
        const std::string texto = e.what();
        if (texto.find("EspdManNFeHandleNotFoundException") == std::string::npos &&
            AnsiUpperCase(texto).find("CERTIFICADO VENCIDO") == std::string::npos) {
          descartarNFe(chave);
          auto q = ConsultaAvulsa("UPDATE NORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = :id");
          q->ParamByName("id")->SetAsFloat(id);
          q->ExecSQL();
        }
        setarSituacaoNFeDigitacao(id);
        throw;
      }
      ret = tratarRetornoContingencia(id, chave, true, "", resposta);
    }
    exibirLog("Processando retorno...", clBlack);
    aplicarRetornoNFe(ret, true);
    exibirRetorno(ret, "NFe");
    retorno = ret;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), clRed);
  }
}

namespace {

// Refuses (warning, abort) a selection holding invoices neither authorised nor cancelled, or none.
void ExigeAutorizadasOuCanceladas(TQuery* selecao, const std::string& inicio, const std::string& fim) {
  std::string numeros;
  int total = 0;
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    ++total;
    const std::string s = selecao->FieldByName("SITUACAO")->AsString();
    if (s != "A" && s != "C") numeros += (numeros.empty() ? "" : ",") + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
  }
  selecao->First();
  if (!numeros.empty()) {
    MessageDlg(inicio + numeros + fim, mtWarning, {mbOK});
    Abort();
  }
  if (total == 0) {
    MessageDlg("Atenção! Selecione uma nota para prosseguir! ", mtWarning, {mbOK});
    Abort();
  }
}

}  // namespace

void TF_eDoc::verificaSelecaoExportaXml(TQuery* selecao) {
  ExigeAutorizadasOuCanceladas(selecao, "A(s) nota(s) ",
                               " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas "
                               "fiscais Autorizadas ou Canceladas! ");
}

void TF_eDoc::verificaSelecaoReenviarEmail(TQuery* selecao) {
  ExigeAutorizadasOuCanceladas(selecao, "Para a(s) nota(s) ",
                               " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                               "notas fiscais Autorizadas ou Canceladas! ");
}

void TF_eDoc::gerenciaReenvioemails(TQuery* selecao) {
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    enviarEmailNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), selecao->FieldByName("NOME_DEST")->AsString(),
                   selecao->FieldByName("NUMERO_DOCUMENTO")->AsString(),
                   selecao->FieldByName("ID_ENTIDADE_DEST")->AsFloat());
}

void TF_eDoc::enviarEmailNFe(const std::string& chave, const std::string& nome_dest, const std::string& numero,
                             double id_entidade) {
  auto campo = [](const std::string& nome, const std::string& valor) { return nome + "=" + net::FormEncode(valor); };
  try {
    exibirLog("Configurando envio de email...", clBlack);
    exibirLog("Carregando parâmetros...", clBlack);
    Q_email->Close();
    Q_email->ParamByName("ID_ENTIDADE")->SetAsFloat(id_entidade);
    Q_email->Open();
    if (Q_email->IsEmpty())
      exibirLog("Não  existe email cadastrado para destinatário: " + nome_dest + ", nota :" + numero, clRed);
    for (Q_email->First(); !Q_email->Eof(); Q_email->Next()) {
      exibirLog("Enviando email...", clBlack);
      const std::string retorno = IdHTTP1->Post(
          ServerURL + "/ManagerAPIWeb/nfe/email",
          {campo("EmailDestinatario", Q_email->FieldByName("EMAIL")->AsString()), campo("ChaveNota", chave),
           campo("Assunto", "NOTA FISCAL ELETRÔNICA : " + numero),
           campo("Texto", "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"), campo("AnexaPDF", "1")});
      exibirLog("Recuperando retorno...", clBlack);
      validaException(retorno);
      std::string texto = retorno;
      if (const size_t p = texto.find("OK,"); p != std::string::npos) texto.erase(p, 3);
      exibirLog(texto + "! Nota: " + numero + " ! Destinatário :" + nome_dest, clGreen);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    habilitarBotoes(true, true);
    exibirLog(e.what(), clRed);
  }
}

void TF_eDoc::gerenciaExportacao(TQuery* selecao, const std::string& caminho) {
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    exportarXMLNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), caminho,
                   selecao->FieldByName("ID_NOTA_FISCAL")->AsFloat());
}

void TF_eDoc::exportarXMLNFe(const std::string& chave, const std::string& pasta, double id) {
  (void)id;
  try {
    exibirLog("Recuperando XML", clBlack);
    // The key names the file: only digits reach the path.
    if (chave.empty() || chave.find_first_not_of("0123456789") != std::string::npos)
      throw Exception("Chave de acesso inválida: " + chave);
    const std::string xml = IdHTTP1->Get(ServerURL + edoc::caminhos::kNFeXML + net::FormEncode(chave));
    validaException(xml);
    std::ofstream arquivo(pasta + "/" + chave + ".xml", std::ios::binary);
    arquivo << xml;
    if (!arquivo) throw Exception("Não foi possível gravar " + pasta + "/" + chave + ".xml");
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    const std::string texto = "Problemas ao exportar XML!\r" + std::string(e.what());
    Application->MessageBox(texto, Caption(), MB_OK | MB_ICONERROR);
    habilitarBotoes(true, true);
    throw Exception(texto);
  }
}
