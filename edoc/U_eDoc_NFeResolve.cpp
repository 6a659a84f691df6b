// The NF-e resolve: invoices left in processing are consulted at the Manager eDoc, resolved there
// when still pending, and their answer applied; an invoice without access key goes back to typing.
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"

// Walks the selection and settles each invoice by itself, then runs the payment steps over the
// same selection. Failures inside resolverNFe are logged there and do not come back, so one
// invoice does not stop the others; only an EAbort leaves the walk.
void TeDoc_NFe::resolverNFeFacade(TQuery* Q_Notas) {
  Nucleo->RichProgresso()->Lines()->Clear();
  const TFormaEmissao forma = formaEmissao();
  if (!edoc::ResolveNoModoNormal(forma.codigo == 1 || forma.codigo == 3)) return;
  edoc::AcaoSobreSelecao(Nucleo, [this, Q_Notas] { remarcarSelecao(Q_Notas); }, [&] {
    if (!verificarEnvioResolucaoNFe("R")) return;
    if (!Q_Notas->IsEmpty()) Vista->verificarStatusServico();
    // a list with a tick column is resolved for its ticked rows only
    TField* sel = Q_Notas->FindField("SEL");
    for (; !Q_Notas->Eof(); Q_Notas->Next()) {
      // Without a SEL column sel is null and each row is taken; with one, only rows holding 1 are.
      if (sel && sel->AsInteger() != 1) continue;
      const double id = Q_Notas->FieldByName("ID_NOTA_FISCAL")->AsFloat();
      const std::string chave = Q_Notas->FieldByName("CHAVE_ACESSO")->AsString();
      // Without an access key there is nothing to ask the Manager for, so the invoice is set back
      // to typing directly.
      if (!chave.empty()) {
        TRetornoManager retorno;
        resolverNFe(static_cast<int>(id), chave, retorno);
      } else {
        Nucleo->exibirLog("Resolvendo NFe...", clBlack);
        setarSituacaoNFeDigitacao(id);
        Nucleo->exibirLog("NFe Resolvida!!", clBlack);
      }
      Nucleo->exibirLog("", clBlack);
    }
    remarcarSelecao(Q_Notas);
    enviarFaturamentoSupplierPay();
    solicitarBoletosSupplierPay();
    capturarPagamentosCartao(Q_Notas);
    // The first walk left the cursor at the end, so this one starts again from the first row,
    // under the same tick rule.
    for (Q_Notas->First(); !Q_Notas->Eof(); Q_Notas->Next())
      if (!sel || sel->AsInteger() == 1) cancelarSupplierPay(Q_Notas->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  });
}

// Consults the invoice, asks the Manager to resolve it only if the answer is still pending, and
// applies whichever result came last. retorno is written only after everything succeeded; when an
// error is logged instead, it stays as the caller passed it.
void TeDoc_NFe::resolverNFe(int id, const std::string& chave, TRetornoManager& retorno) {
  try {
    if (!edoc::AindaEmProcessamento("NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", "SITUACAO", id))
      throw Exception("Atenção! A NFe de chave " + chave +
                      " não está mais em Processamento: outra estação já a resolveu. Nada foi alterado.");
    Nucleo->exibirLog("Consultando NFe ...", clBlack);
    TRetornoManager resultado;
    consultarNFe(chave, resultado, id);
    const std::string s = AnsiUpperCase(resultado.situacao);
    // The situation is upper-cased first, so "Registrada" matches too, and an empty one counts as
    // pending. With another situation, such as A, the post is skipped and the consulted result is
    // applied as it is.
    if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA") {
      Nucleo->exibirLog("Setando parâmetros ...", clBlack);
      Nucleo->exibirLog("Resolvendo NFe...", clBlack);
      std::string resposta;
      try {
        resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFeResolve, {"chaveNota=" + net::FormEncode(chave)});
        Nucleo->validaException(resposta);
      } catch (const net::EHttpTransportError&) {
        // no answer: the Manager may still hold the invoice, which stays in processing
        throw;
      } catch (const net::EHttpStatusError& e) {
        // an error status says nothing of the invoice either
        throw Exception("O Manager eDoc não resolveu a NFe: " + edoc::FalhaManager(e) +
                        ". A NFe permanece em Processamento. Utilize o botão Resolver.");
      } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        // For a handle not found or an expired certificate, the discard and the reset to emission
        // form 1 are skipped. In both cases the invoice returns to typing, and the rethrow lets
        // the outer handler log the reason.
        if (mensagem.find("EspdManNFeHandleNotFoundException") == std::string::npos &&
            AnsiUpperCase(mensagem).find("CERTIFICADO VENCIDO") == std::string::npos) {
          descartarNFe(chave);
          setarFormaEmissaoNFe(id, 1, "");
        }
        setarSituacaoNFeDigitacao(id);
        throw;
      }
      resultado = Nucleo->tratarRetornoContingencia(id, chave, true, "", resposta);
    }
    Nucleo->exibirLog("Processando retorno...", clBlack);
    aplicarRetornoNFe(resultado, true);
    Vista->exibirRetorno(resultado, "NFe");
    retorno = resultado;
  } catch (const EAbort&) {
    // Must stand before the std::exception handler, so that an abort passes through to the caller
    // instead of being logged as an error.
    throw;
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
}
