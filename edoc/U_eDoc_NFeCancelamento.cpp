// Cancellation of authorised NF-e (and NFS-e) through the Manager eDoc: the invoice in processing
// while the Manager answers, the database cancel committed only on the authority's cancellation,
// and the final setters that write the cancellation XML inside the replication mode.
#include <algorithm>

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::AvisoMDFe;
using edoc::Campo;
using edoc::Conexao;
using edoc::DepoisDosCampos;
using edoc::DesfazTransacao;
using edoc::JustificativaEfetiva;
using edoc::MensagemFalhaCancelamento;
using edoc::RestauraAutorizado;

// The cancellation row of invoice `id`.
void AbreCancelamento(TQuery* q, double id) {
  q->Close();
  q->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(id);
  q->Open();
}

// The cancellation row of invoice `id`; false, after the warning, when the invoice is not in the
// situation A (`nome` is how the warning calls it).
bool AbreCancelamentoAutorizada(TQuery* q, double id, const char* nome) {
  AbreCancelamento(q, id);
  if (q->FieldByName("SITUACAO")->AsString() == "A") return true;
  MessageDlg(std::string("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"") + nome +
                 "\"!",
             mtWarning, {mbOK});
  return false;
}

}  // namespace

// ---- NF-e -----------------------------------------------------------------------------------

void TeDoc_NFe::abrirParametrosVendasCancelamento() {
  // A company that prints its invoices on paper never opens the screen's Manager parameters:
  // its invoices' own company decides.
  if (!Nucleo->Q_Parametros->Active() || Nucleo->Q_Parametros->IsEmpty()) return abrirParametrosVendas();
  Q_ParametrosVendas->Close();
  Q_ParametrosVendas->ParamByName("codigo_empresa")->SetValue(Nucleo->Q_Parametros->FieldByName("CODIGO_EMPRESA")->Value());
  Q_ParametrosVendas->Open();
}

namespace {

// A company without a row of sales parameters issues electronic invoices (the column's default).
bool UtilizaNFe(TQuery* parametrosVendas) {
  return parametrosVendas->IsEmpty() || parametrosVendas->FieldByName("UTILIZA_NFE")->AsInteger() != 0;
}

}  // namespace

void TeDoc_NFe::gerenciaCancelamento(TQuery* selecao, const std::vector<int>& deixadas) {
  abrirParametrosVendasCancelamento();
  if (!Vista->abrirDialogoCancelamento()) return;
  Vista->verificarStatusServico();
  const bool eletronica = UtilizaNFe(Q_ParametrosVendas);
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    const double id = selecao->FieldByName("ID_NOTA_FISCAL")->AsFloat();
    if (std::find(deixadas.begin(), deixadas.end(), static_cast<int>(id)) != deixadas.end()) continue;
    if (eletronica)
      cancelarNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), id);
    else
      cancelarNotaFormulario(id);
  }
  remarcarSelecao(selecao);
}

void TeDoc_NFe::cancelarNFeBanco(double id, const std::string& data_cancelamento, bool doDialogo) {
  if (!Q_cancelamento->Active() || Q_cancelamento->IsEmpty() ||
      Q_cancelamento->FieldByName("ID_NOTA_FISCAL")->AsFloat() != id)
    AbreCancelamento(Q_cancelamento, id);
  const std::string justificativa = JustificativaEfetiva(
      doDialogo ? Vista->Cancelamento.cancJustificativa : std::string(), Q_cancelamento->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  // The reception and the destination: the grid row's in multi-document mode, the handed-over
  // ones otherwise; only the row of this very invoice counts.
  TQuery* linha = Q_NFeSelecionada;
  const bool linhaDaNota = doDialogo && linha->Active() && !linha->IsEmpty() &&
                           linha->FieldByName("ID_NOTA_FISCAL")->AsFloat() == id;
  const bool varios = Vista->variosDocumentosComLeitor();
  auto valor = [&](int entregue, const char* coluna) {
    const int daLinha = linhaDaNota ? linha->FieldByName(coluna)->AsInteger() : 0;
    if (!doDialogo || (entregue < 1 && daLinha < 1)) return Null();
    return Variant(varios ? daLinha : entregue);
  };
  auto q = framework::ConsultaAvulsa(
      "BEGIN\n"
      "  NORVA.PKG_NORVA.SET_USUARIO(USER);\n"
      "  NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota_fiscal, :reimprime_nota, :justificativa,\n"
      "      TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), :motivo_cancelamento, :id_recepcao_fisica,\n"
      "      :sequencia_pedido_destino);\n"
      "END;");
  q->ParamByName("id_nota_fiscal")->SetAsFloat(id);
  q->ParamByName("reimprime_nota")->SetAsInteger(doDialogo ? Vista->Cancelamento.cancReimprime : 0);
  q->ParamByName("justificativa")->SetAsString(justificativa);
  q->ParamByName("data_cancelamento")->SetAsString(data_cancelamento);
  q->ParamByName("motivo_cancelamento")->SetAsString(doDialogo ? Vista->Cancelamento.cancMotivo : std::string());
  q->ParamByName("id_recepcao_fisica")->SetValue(valor(doDialogo ? Vista->Cancelamento.cancRecepcaoProduto : 0, "ID_RECEPCAO_PRODUTO"));
  q->ParamByName("sequencia_pedido_destino")->SetValue(valor(doDialogo ? Vista->Cancelamento.cancPedidoDestino : 0, "SEQUENCIAL_PEDIDO_DESTINO"));
  try {
    q->ExecSQL();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(TraduzMensagem(e.what()));
  }
}

void TeDoc_NFe::cancelarNotaFormulario(double IdNotaFiscal) {
  if (!AbreCancelamentoAutorizada(Q_cancelamento, IdNotaFiscal, "Impressa")) return;
  retornoCancelamentoNFe.clear();
  if (!Vista->Cancelamento.cancelamento_nota) return;
  try {
    if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
    cancelarNFeBanco(IdNotaFiscal, Q_cancelamento->FieldByName("DATA_CANCELAMENTO_NFE")->AsString(), true);
    if (Conexao()->InTransaction()) Conexao()->Commit();
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    const std::string mensagem = e.what();
    const Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
    if (VarIsNull(pais) || pais.AsDouble() != 5860)
      Application->MessageBox(
          "Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em vermelho no campo "
          "\"\"Progresso\"\" !",
          Vista->titulo(), MB_OK | MB_ICONERROR);
    DesfazTransacao();
    throw Exception(mensagem);
  }
}

void TeDoc_NFe::cancelarNFe(const std::string& chave, double id_nota) {
  (void)chave;  // the key of the invoice's own row is sent
  const bool nfse = FamiliaNFSe && Vista->abaNFSeVisivel();
  if (!AbreCancelamentoAutorizada(Q_cancelamento, id_nota, "Autorizada")) return;
  if (Nucleo->documentoEmMDFeAtivo(0, id_nota)) {
    MessageDlg(AvisoMDFe("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação ",
                         Nucleo->Q_MDFeDocumentos->FieldByName("DESCRICAO_SITUACAO")->AsString()),
               mtWarning, {mbOK});
    return;
  }
  const std::string chaveNota = Q_cancelamento->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string dataCancelamento = Q_cancelamento->FieldByName("DATA_CANCELAMENTO_NFE")->AsString();
  const std::string justificativa =
      JustificativaEfetiva(Vista->Cancelamento.cancJustificativa, Q_cancelamento->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  const Variant transmissor = Q_cancelamento->FieldByName("USUARIO_TRANSMISSAO")->Value();
  setarSituacaoNFeProcessamento(id_nota);
  retornoCancelamentoNFe.clear();
  if (!Vista->Cancelamento.cancelamento_nota) return;
  const std::string documento = nfse ? "NFSe" : "NFe";
  auto falha = [&](const std::string& mensagem) {
    // The box points at the red line the cancellation facade writes with the raised message.
    if (!Q_ParametrosVendas->Active()) abrirParametrosVendas();
    if (UtilizaNFe(Q_ParametrosVendas))
      Application->MessageBox("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                              "vermelho no campo \"Progresso\" !",
                              Vista->titulo(), MB_OK | MB_ICONERROR);
    else
      Application->MessageBox(
          "Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r" + mensagem, Vista->titulo(),
          MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  };
  // Write, call, write: no transaction is open while the Manager answers. The database cancel
  // runs first in a transaction that is rolled back, so that what it refuses stops the
  // cancellation before the Manager is asked; it runs for good once the Manager has cancelled.
  TRetornoManager ret;
  try {
    Nucleo->exibirLog("Configurando Cancelamento...", clBlack);
    try {
      edoc::IniciaTransacao();
      cancelarNFeBanco(id_nota, dataCancelamento, true);
      DesfazTransacao();
    } catch (...) {
      DesfazTransacao();
      throw;
    }
    Nucleo->exibirLog("Carregando dados Cancelamento...", clBlack);
    Nucleo->exibirLog("Recebendo Retorno...", clBlack);
    if (nfse) {
      bool respondeu = false;
      ret = FamiliaNFSe->cancelarNFSeManager(id_nota, respondeu);
    } else {
      const std::string retorno = Nucleo->IdHTTP1->Post(
          Nucleo->ServerURL + edoc::caminhos::kNFeCancela,
          {Campo("ChaveNota", chaveNota), Campo("Justificativa", justificativa),
           Campo("CNPJ", Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()),
           Campo("Grupo", Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
      Nucleo->validaException(retorno);
      ret = validaRetornoCancelamento(retorno, id_nota, chaveNota);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // An answered refusal leaves the invoice authorised; without an answer it stays in
    // processing, for Resolve to settle.
    if (!edoc::SemRespostaLegivel(e)) restaurarNFeAutorizada(id_nota, transmissor);
    falha(MensagemFalhaCancelamento(e, documento));
  }
  if (ret.situacao != "C") {
    // Refused by the authority: the invoice is authorised as it was.
    if (ret.situacao == "A") restaurarNFeAutorizada(id_nota, transmissor);
    Nucleo->exibirLog("", clGreen);
    Nucleo->exibirLog(retornoCancelamentoNFe, nfse ? clRed : clGreen);
    retornoCancelamentoNFe.clear();
    return;
  }
  try {
    edoc::IniciaTransacao();
    cancelarNFeBanco(id_nota, dataCancelamento, true);
    Conexao()->Commit();
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    DesfazTransacao();
    falha("O Manager eDoc cancelou a " + documento + ", mas o cancelamento não foi gravado: " + e.what() + "\rA " +
          documento + " permanece em Processamento. Utilize o botão Resolver.");
  }
  if (!nfse) {
    // The database cancel is committed: only the event's data remain.
    gravarNFeCancelada(id_nota, chaveNota, ret.protocoloCancelamento, ret.dataCancelamento);
    cancelarSupplierPay(id_nota);
  }
  Nucleo->exibirLog("", clGreen);
  Nucleo->exibirLog(retornoCancelamentoNFe, clGreen);
  retornoCancelamentoNFe.clear();
}

void TeDoc_NFe::restaurarNFeAutorizada(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", id, transmissor);
}

TRetornoManager TeDoc_NFe::validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                   const std::string& chave_acesso) {
  retornoCancelamentoNFe = DepoisDosCampos(retorno, Nucleo->delimitador, 2);
  TRetornoManager ret;
  consultarNFe(chave_acesso, ret, id_nota);
  return ret;
}

std::string TeDoc_NFe::buscarXMLCancelamentoNFe(const std::string& chave) {
  try {
    const std::string resposta = Nucleo->IdHTTP1->Get(
        Nucleo->ServerURL + edoc::caminhos::kNFeConsultaXMLCancelamento + chave);
    Nucleo->validaException(resposta);
    const std::string fim = "</procCancNFe>";
    const size_t p = resposta.find(fim);
    if (resposta.size() <= 9 || p == std::string::npos || p < 9) return {};
    return resposta.substr(9, p + fim.size() - 9);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    return {};
  }
}

void TeDoc_NFe::setarSituacaoNFeCancelada(const std::string& chave, const std::string& protocolo,
                                        const std::string& data, double id) {
  try {
    // Always the given invoice's own row, and no dialog's answer: this is no cancellation run.
    AbreCancelamento(Q_cancelamento, id);
    cancelarNFeBanco(id, Q_cancelamento->FieldByName("DATA_CANCELAMENTO_NFE")->AsString(), false);
  } catch (const std::exception& e) {
    throw Exception("Problemas ao setar a NFe para Cancelada\r" + std::string(e.what()));
  }
  gravarNFeCancelada(id, chave, protocolo, data);
}

void TeDoc_NFe::gravarNFeCancelada(double id, const std::string& chave, const std::string& protocolo,
                                 const std::string& data) {
  const std::string xml = buscarXMLCancelamentoNFe(chave);
  if (xml.empty())
    Nucleo->exibirLog("NFe " + chave + ": o Manager eDoc não devolveu o XML do evento de cancelamento; nada foi gravado.",
              clRed);
  auto q = framework::ConsultaAvulsa(
      "BEGIN\n"
      "  BEGIN\n"
      "    NORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
      "    UPDATE NORVA_NFE.NOTA_FISCAL SET XML_CANCELAMENTO = NVL(:xmlCancelamento, XML_CANCELAMENTO),\n"
      "           NUMERO_PROTOCOLO_CANCELAMENTO = :numero_protocolo, SITUACAO = 'C',\n"
      "           DATA_CANCELAMENTO = NVL(TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), DATA_CANCELAMENTO)\n"
      "     WHERE ID_NOTA_FISCAL = :id_nota_fiscal;\n"
      "    NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "  EXCEPTION WHEN OTHERS THEN\n"
      "    NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "    RAISE;\n"
      "  END;\n"
      "  COMMIT;\n"
      "END;");
  q->ParamByName("xmlCancelamento")->SetAsMemo(xml);
  q->ParamByName("numero_protocolo")->SetAsString(protocolo);
  q->ParamByName("data_cancelamento")->SetAsString(data);
  q->ParamByName("id_nota_fiscal")->SetAsFloat(id);
  q->ExecSQL();
}

