// Cancellation of authorised NF-e (and NFS-e) through the Manager eDoc: the database cancel and
// the request in one transaction committed only on the authority's cancellation, and the final
// setters that write the cancellation XML inside the replication mode.
#include <algorithm>

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocCancelamento.h"
#include "U_eDocCaminhos.h"

namespace {

// A cancellation that got no answer says nothing was written and the document stays in processing.
std::string MensagemFalhaCancelamento(const std::exception& e, bool semResposta, const std::string& documento) {
  if (!semResposta) return e.what();
  return "Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a " + documento +
         " permanece em Processamento.\r" + e.what();
}

using edoc::Campo;
using edoc::Conexao;
using edoc::DesfazTransacao;

// The text after the first `n` fields (each up to and including the delimiter).
std::string DepoisDosCampos(const std::string& retorno, const std::string& delimitador, int n) {
  std::string resto = retorno;
  for (int i = 0; i < n && !delimitador.empty(); ++i) {
    const size_t p = resto.find(delimitador);
    resto = p == std::string::npos ? std::string() : resto.substr(p + delimitador.size());
  }
  return resto;
}

std::string Campo(const std::string& retorno, const std::string& delimitador, int indice) {
  std::string resto = DepoisDosCampos(retorno, delimitador, indice);
  const size_t p = delimitador.empty() ? std::string::npos : resto.find(delimitador);
  return p == std::string::npos ? resto : resto.substr(0, p);
}

const char* const kJustificativaPadrao = "Erro na Digitação da Nota Fiscal";

// The run's justification, or the document's stored one, or the default text.
std::string JustificativaEfetiva(const std::string& digitada, const std::string& gravada) {
  if (!Trim(digitada).empty()) return digitada;
  if (!Trim(gravada).empty()) return gravada;
  return kJustificativaPadrao;
}

// The warning of a document linked to a manifest that is still in force.
std::string AvisoMDFe(const std::string& inicio, const std::string& situacao) {
  return inicio + "\"" + situacao + "\"!";
}

// The warnings of a selection check before the cancellation dialog.
struct AvisosSelecao {
  const char *recusadasInicio, *recusadasFim, *vazia, *documento;
};

// Refuses (warning, abort) a selection with documents not authorised, an empty one, or one with a
// document sent in SCAN contingency (no emission mode has that code).
void VerificaSelecaoCancelamento(TQuery* selecao, const AvisosSelecao& avisos, std::string& reimprime) {
  reimprime = "0";
  std::string numeros;
  int total = 0, scan = 0;
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    ++total;
    if (selecao->FieldByName("SITUACAO")->AsString() != "A")
      numeros += (numeros.empty() ? "" : ",") + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
    if (TField* tipo = selecao->FindField("TIPO_DOCUMENTO"); tipo && tipo->AsString() == "1") reimprime = "1";
    if (selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 3) ++scan;
  }
  selecao->First();
  if (!numeros.empty()) {
    MessageDlg(avisos.recusadasInicio + numeros + avisos.recusadasFim, mtWarning, {mbOK});
    Abort();
  }
  if (total == 0) {
    MessageDlg(avisos.vazia, mtWarning, {mbOK});
    Abort();
  }
  if (scan > 0) {
    MessageDlg(std::string("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe ") +
                   avisos.documento + " selecionada transmitida em Contigência SCAN ",
               mtWarning, {mbOK});
    Abort();
  }
}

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

// Back to authorised, with the user who sent it, for a document still in processing after a
// cancellation the Manager refused; committed.
void RestauraAutorizado(const char* tabela, const char* chave, double id, const Variant& transmissor) {
  auto q = framework::ConsultaAvulsa(std::string("BEGIN UPDATE ") + tabela +
                                   " SET SITUACAO = 'A', USUARIO_TRANSMISSAO = :usuario\n WHERE " + chave +
                                   " = :id AND SITUACAO = 'P'; COMMIT; END;");
  q->ParamByName("usuario")->SetValue(transmissor);
  q->ParamByName("id")->SetAsFloat(id);
  q->ExecSQL();
}

}  // namespace

void TF_eDoc::CriaConsultasCancelamento() {
  Q_CancelamentoCTe = framework::CriaConsulta(
      this, "Q_CancelamentoCTe",
      "SELECT C.ID_CTE, C.JUSTIFICATIVA_CANCELAMENTO, C.DATA_CANCELAMENTO, C.SITUACAO, C.CHAVE_ACESSO,\n"
      "       C.USUARIO_TRANSMISSAO,\n"
      "       NORVA.SO_NUMERO(EM.CPF_CNPJ) CNPJ, TO_CHAR(NVL(C.DATA_CANCELAMENTO, SYSDATE), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_CTE,\n"
      "       NVL(ES.FUSO_HORARIO, '-03:00') FUSO\n"
      "  FROM NORVA_FIS.CTE C\n"
      "  LEFT JOIN NORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE\n"
      "  LEFT JOIN NORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
      "  LEFT JOIN NORVA_MAT.ESTADO ES ON ES.UF = E.UF\n"
      " WHERE C.ID_CTE = :ID_CTE");
  Q_MDFeDocumentos = framework::CriaConsulta(
      this, "Q_MDFeDocumentos",
      "SELECT M.ID_MDFE, M.SITUACAO_MDFE, NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO\n"
      "  FROM NORVA_FIS.MDFE M\n"
      " WHERE M.ID_MDFE IN (SELECT D.ID_MDFE FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
      "                      WHERE D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL OR D.ID_CTE = :ID_CTE)\n"
      " ORDER BY M.ID_MDFE");
}

// ---- NF-e -----------------------------------------------------------------------------------

void TeDoc_NFe::abrirParametrosVendasCancelamento() {
  Q_ParametrosVendas->Close();
  Q_ParametrosVendas->ParamByName("codigo_empresa")
      ->SetValue(Nucleo->Q_Parametros->Active() && !Nucleo->Q_Parametros->IsEmpty() ? Nucleo->Q_Parametros->FieldByName("CODIGO_EMPRESA")->Value()
                                                                    : Variant(Tela ? Tela->vCodigoEmpresa : 0));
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
  if (!Tela->abrirDialogoCancelamento()) return;
  Tela->verificarStatusServico();
  const bool eletronica = UtilizaNFe(Q_ParametrosVendas);
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    const double id = selecao->FieldByName("ID_NOTA_FISCAL")->AsFloat();
    if (std::find(deixadas.begin(), deixadas.end(), static_cast<int>(id)) != deixadas.end()) continue;
    if (eletronica)
      cancelarNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), id);
    else
      cancelarNotaImpressa(id);
  }
  remarcarSelecao(selecao);
}

void TeDoc_NFe::cancelarNFeBanco(double id, const std::string& data_cancelamento, bool doDialogo) {
  if (!Q_cancelamento->Active() || Q_cancelamento->IsEmpty() ||
      Q_cancelamento->FieldByName("ID_NOTA_FISCAL")->AsFloat() != id)
    AbreCancelamento(Q_cancelamento, id);
  const std::string justificativa = JustificativaEfetiva(
      doDialogo ? Tela->cancJustificativa : std::string(), Q_cancelamento->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  // The reception and the destination: the grid row's in multi-document mode, the handed-over
  // ones otherwise; only the row of this very invoice counts.
  TQuery* linha = Q_NFeSelecionada;
  const bool linhaDaNota = doDialogo && linha->Active() && !linha->IsEmpty() &&
                           linha->FieldByName("ID_NOTA_FISCAL")->AsFloat() == id;
  const bool varios = F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor;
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
  q->ParamByName("reimprime_nota")->SetAsInteger(doDialogo ? Tela->cancReimprime : 0);
  q->ParamByName("justificativa")->SetAsString(justificativa);
  q->ParamByName("data_cancelamento")->SetAsString(data_cancelamento);
  q->ParamByName("motivo_cancelamento")->SetAsString(doDialogo ? Tela->cancMotivo : std::string());
  q->ParamByName("id_recepcao_fisica")->SetValue(valor(doDialogo ? Tela->cancRecepcaoProduto : 0, "ID_RECEPCAO_PRODUTO"));
  q->ParamByName("sequencia_pedido_destino")->SetValue(valor(doDialogo ? Tela->cancPedidoDestino : 0, "SEQUENCIAL_PEDIDO_DESTINO"));
  try {
    q->ExecSQL();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(TraduzMensagem(e.what()));
  }
}

void TeDoc_NFe::cancelarNotaImpressa(double IdNotaFiscal) {
  if (!AbreCancelamentoAutorizada(Q_cancelamento, IdNotaFiscal, "Impressa")) return;
  retornoCancelamentoNFe.clear();
  if (!Tela->cancelamento_nota) return;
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
          Nucleo->titulo(), MB_OK | MB_ICONERROR);
    DesfazTransacao();
    throw Exception(mensagem);
  }
}

void TeDoc_NFe::cancelarNFe(const std::string& chave, double id_nota) {
  (void)chave;  // the key of the invoice's own row is sent
  const bool nfse = Tela->abaNFSeVisivel();
  if (!AbreCancelamentoAutorizada(Q_cancelamento, id_nota, "Autorizada")) return;
  if (Tela->documentoEmMDFeAtivo(0, id_nota)) {
    MessageDlg(AvisoMDFe("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação ",
                         Tela->Q_MDFeDocumentos->FieldByName("DESCRICAO_SITUACAO")->AsString()),
               mtWarning, {mbOK});
    return;
  }
  const std::string chaveNota = Q_cancelamento->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string dataCancelamento = Q_cancelamento->FieldByName("DATA_CANCELAMENTO_NFE")->AsString();
  const std::string justificativa =
      JustificativaEfetiva(Tela->cancJustificativa, Q_cancelamento->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  const Variant transmissor = Q_cancelamento->FieldByName("USUARIO_TRANSMISSAO")->Value();
  setarSituacaoNFeProcessamento(id_nota);
  retornoCancelamentoNFe.clear();
  if (!Tela->cancelamento_nota) return;
  bool respondeu = false;
  try {
    Nucleo->exibirLog("Configurando Cancelamento...", clBlack);
    if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
    cancelarNFeBanco(id_nota, dataCancelamento, true);
    Nucleo->exibirLog("Carregando dados Cancelamento...", clBlack);
    Nucleo->exibirLog("Recebendo Retorno...", clBlack);
    TRetornoManager ret;
    if (nfse) {
      ret = Tela->NFSe->cancelarNFSeManager(id_nota, respondeu);
    } else {
      const std::string retorno = Nucleo->IdHTTP1->Post(
          Nucleo->ServerURL + edoc::caminhos::kNFeCancela,
          {Campo("ChaveNota", chaveNota), Campo("Justificativa", justificativa),
           Campo("CNPJ", Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()),
           Campo("Grupo", Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
      respondeu = true;
      Nucleo->validaException(retorno);
      ret = validaRetornoCancelamento(retorno, id_nota, chaveNota);
    }
    const bool cancelada = ret.situacao == "C";
    if (!cancelada) {
      DesfazTransacao();
      // Refused by the authority: the invoice is authorised as it was.
      if (ret.situacao == "A") restaurarNFeAutorizada(id_nota, transmissor);
      Nucleo->exibirLog("", clGreen);
    } else {
      Conexao()->Commit();
      if (!nfse) {
        // The database cancel ran inside the committed transaction: only the event's data remain.
        gravarNFeCancelada(id_nota, chaveNota, ret.protocoloCancelamento, ret.dataCancelamento);
        cancelarSupplierPay(id_nota);
      }
      Nucleo->exibirLog("", clGreen);
    }
    Nucleo->exibirLog(retornoCancelamentoNFe, nfse && !cancelada ? clRed : clGreen);
    retornoCancelamentoNFe.clear();
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    const bool semResposta = dynamic_cast<const net::EHttpTransportError*>(&e) != nullptr;
    const std::string mensagem = MensagemFalhaCancelamento(e, semResposta, nfse ? "NFSe" : "NFe");
    DesfazTransacao();
    // An answered refusal leaves the invoice authorised; without an answer it stays in
    // processing, for Resolve to settle.
    if (respondeu && !semResposta) restaurarNFeAutorizada(id_nota, transmissor);
    // The box points at the red line the cancellation facade writes with the raised message.
    if (!Q_ParametrosVendas->Active()) abrirParametrosVendas();
    if (UtilizaNFe(Q_ParametrosVendas))
      Application->MessageBox("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                              "vermelho no campo \"Progresso\" !",
                              Nucleo->titulo(), MB_OK | MB_ICONERROR);
    else
      Application->MessageBox(
          "Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r" + mensagem, Nucleo->titulo(),
          MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  }
}

void TeDoc_NFe::restaurarNFeAutorizada(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", id, transmissor);
}

void TF_eDoc::restaurarCTeAutorizado(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_FIS.CTE", "ID_CTE", id, transmissor);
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

// ---- CT-e -----------------------------------------------------------------------------------

void TF_eDoc::verificaSelecaoCancelamentoCTe(TQuery* selecao) {
  VerificaSelecaoCancelamento(selecao, {"Não é permitido o cancelamento da(s) CTe(s) ",
                                        " pois somente é permitido o cancelamento de CTe Autorizadas! ",
                                        "Atenção! Selecione uma CTe para prosseguir! ", "CTe"},
                              reimprimeSelecao);
  reimprimeSelecao = "0";
}

void TF_eDoc::gerenciaCancelamentoCTe(TQuery* selecao) {
  if (!abrirDialogoCancelamento()) return;
  atualizarStatusCTe();
  for (selecao->First(); !selecao->Eof(); selecao->Next()) cancelarCTe(selecao->FieldByName("ID_CTE")->AsFloat());
  remarcarSelecaoCTe(selecao);
}

void TF_eDoc::cancelarCTe(double id_cte) {
  TQuery* q = Q_CancelamentoCTe;
  q->Close();
  q->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  q->Open();
  if (q->FieldByName("SITUACAO")->AsString() != "A") {
    MessageDlg("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!", mtWarning, {mbOK});
    return;
  }
  if (documentoEmMDFeAtivo(id_cte, 0)) {
    MessageDlg(AvisoMDFe("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação ",
                         Q_MDFeDocumentos->FieldByName("DESCRICAO_SITUACAO")->AsString()),
               mtWarning, {mbOK});
    return;
  }
  if (verificarTituloRecebidoCTe(id_cte)) {
    MessageDlg("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa "
               "do Titulo se quiser continuar o Cancelamento!\"",
               mtWarning, {mbOK});
    return;
  }
  const std::string chave = q->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string data = q->FieldByName("DATA_CANCELAMENTO_CTE")->AsString();
  const std::string fuso = q->FieldByName("FUSO")->AsString();
  cancJustificativaCTe = JustificativaEfetiva(cancJustificativa, q->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  const Variant transmissor = q->FieldByName("USUARIO_TRANSMISSAO")->Value();
  setarSituacaoCTeProcessamento(id_cte);
  retornoCancelamentoCTe.clear();
  if (!cancelamento_nota) return;
  Nucleo->exibirLog("Configurando Cancelamento...", clBlack);
  bool respondeu = false;
  try {
    if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
    auto cancela = framework::ConsultaAvulsa(
        "BEGIN\n"
        "  NORVA.PKG_NORVA.SET_USUARIO(USER);\n"
        "  NORVA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), 'C');\n"
        "END;");
    cancela->ParamByName("id_cte")->SetAsFloat(id_cte);
    cancela->ParamByName("data_cancelamento")->SetAsString(data);
    cancela->ExecSQL();
    // Issued outside the system: the authority holds no such CT-e; its cancel is final here.
    if (documentoEmitidoForaSistemaCTe(id_cte) != 0) {
      auto marca = framework::ConsultaAvulsa(
          "UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
          "       USUARIO_CANCELAMENTO = TRIM(USER) WHERE ID_CTE = :id_cte");
      marca->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
      marca->ParamByName("id_cte")->SetAsFloat(id_cte);
      marca->ExecSQL();
      Conexao()->Commit();
      return;
    }
    Nucleo->exibirLog("Carregando dados Cancelamento...", clBlack);
    Nucleo->exibirLog("Recebendo Retorno...", clBlack);
    const std::string retorno =
        Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeCancela, {Campo("ChaveNota", chave),
                                                                  Campo("Justificativa", cancJustificativaCTe),
                                                                  Campo("fuso", fuso),
                                                                  Campo("CNPJ", q->FieldByName("CNPJ")->AsString()),
                                                                  Campo("Grupo", Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
    respondeu = true;
    Nucleo->validaException(retorno);
    const std::string codigo = validaRetornoCancelamentoCTe(retorno, id_cte);
    if (codigo == "101" || codigo == "135") {
      Conexao()->Commit();
      setarSituacaoCTeCancelado(id_cte, chave, "N");
    }
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    const bool semResposta = dynamic_cast<const net::EHttpTransportError*>(&e) != nullptr;
    const std::string mensagem = MensagemFalhaCancelamento(e, semResposta, "CTe");
    DesfazTransacao();
    // Refused by the Manager or the authority: the CT-e is authorised as it was.
    if (respondeu && !semResposta) restaurarCTeAutorizado(id_cte, transmissor);
    Application->MessageBox(
        "Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !",
        Caption(), MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  }
}

std::string TF_eDoc::validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte) {
  const std::string protocolo = Trim(Campo(retorno, Nucleo->delimitador, 0));
  const std::string codigo = Trim(Campo(retorno, Nucleo->delimitador, 1));
  retornoCancelamentoCTe = DepoisDosCampos(retorno, Nucleo->delimitador, 2);
  if (codigo != "101" && codigo != "135") throw Exception(retornoCancelamentoCTe.empty() ? retorno : retornoCancelamentoCTe);
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
      "       USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO = 'C'\n"
      " WHERE ID_CTE = :id_cte");
  q->ParamByName("protocolo")->SetAsString(protocolo);
  q->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
  q->ParamByName("id_cte")->SetAsFloat(id_cte);
  q->ExecSQL();
  Nucleo->exibirLog("", clGreen);
  Nucleo->exibirLog(retornoCancelamentoCTe, clGreen);
  return codigo;
}
