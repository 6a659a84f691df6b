// What the manager does with invoices already handed to the Manager eDoc: resolve those left in
// processing.
#include "Dialogs.h"
#include "FormEncoding.h"
#include "HttpClient.h"
#include "U_FuncoesTexto.h"
#include "U_eDoc.h"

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
