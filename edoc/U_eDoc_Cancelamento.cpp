// Cancellation of authorised NF-e and CT-e through the Manager eDoc: the checks, the database
// cancel and the request in one transaction committed only on the authority's cancellation, and
// the final setters that write the cancellation XML inside the replication mode.
#include <algorithm>

#include "C_Componentes.h"
#include "Dialogs.h"
#include "FormEncoding.h"
#include "HttpClient.h"
#include "U_Datamodule_Library.h"
#include "U_FuncoesTexto.h"
#include "U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDocApoio.h"
#include "U_eDocCancelamento.h"

namespace {

using edoc::Campo;
using edoc::Conexao;
using edoc::DesfazTransacao;
using edoc::NovaConsulta;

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

// Back to authorised, with the user who sent it, for a document still in processing after a
// cancellation the Manager refused; committed.
void RestauraAutorizado(const char* tabela, const char* chave, double id, const Variant& transmissor) {
  auto q = TF_eDoc::ConsultaAvulsa(std::string("BEGIN UPDATE ") + tabela +
                                   " SET SITUACAO = 'A', USUARIO_TRANSMISSAO = :usuario\n WHERE " + chave +
                                   " = :id AND SITUACAO = 'P'; COMMIT; END;");
  q->ParamByName("usuario")->SetValue(transmissor);
  q->ParamByName("id")->SetAsFloat(id);
  q->ExecSQL();
}

}  // namespace

void TF_eDoc::CriaConsultasCancelamento() {
  Q_cancelamento = NovaConsulta(
      this, "Q_cancelamento",
      "SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, SITUACAO, JUSTIFICATIVA_CANCELAMENTO,\n"
      "       USUARIO_TRANSMISSAO,\n"
      "       DATA_EMISSAO, TO_CHAR(NVL(DATA_CANCELAMENTO, SYSDATE), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_NFE\n"
      "  FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  Q_CancelamentoCTe = NovaConsulta(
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
  Q_MDFeDocumentos = NovaConsulta(
      this, "Q_MDFeDocumentos",
      "SELECT M.ID_MDFE, M.SITUACAO_MDFE, NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO\n"
      "  FROM NORVA_FIS.MDFE M\n"
      " WHERE M.ID_MDFE IN (SELECT D.ID_MDFE FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
      "                      WHERE D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL OR D.ID_CTE = :ID_CTE)\n"
      " ORDER BY M.ID_MDFE");
}

bool TF_eDoc::documentoEmMDFeAtivo(double id_cte, double id_nota_fiscal) {
  Q_MDFeDocumentos->Close();
  Q_MDFeDocumentos->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(id_nota_fiscal);
  Q_MDFeDocumentos->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  Q_MDFeDocumentos->Open();
  if (Q_MDFeDocumentos->IsEmpty()) return false;
  Q_MDFeDocumentos->First();
  const std::string s = Q_MDFeDocumentos->FieldByName("SITUACAO_MDFE")->AsString();
  return s != "D" && s != "C";
}

bool TF_eDoc::abrirDialogoCancelamento() {
  F_eDocCancelamento->MemoJustificativaCancelamento->Lines()->Clear();
  F_eDocCancelamento->validaReimpressao(reimprimeSelecao);
  F_eDocCancelamento->ShowModal();
  return cancelamento_nota;
}

// ---- NF-e -----------------------------------------------------------------------------------

void TF_eDoc::gerenciaCancelamento(TQuery* selecao, const std::vector<int>& deixadas) {
  if (!abrirDialogoCancelamento()) return;
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    if (std::find(deixadas.begin(), deixadas.end(), selecao->FieldByName("ID_NOTA_FISCAL")->AsInteger()) == deixadas.end())
      cancelarNFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), selecao->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  remarcarSelecao(selecao);
}

void TF_eDoc::cancelarNFe(const std::string& chave, double id_nota) {
  (void)chave;  // the key of the invoice's own row is sent
  const bool nfse = abaNFSeVisivel();
  Q_cancelamento->Close();
  Q_cancelamento->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(id_nota);
  Q_cancelamento->Open();
  if (Q_cancelamento->FieldByName("SITUACAO")->AsString() != "A") {
    MessageDlg("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!", mtWarning,
               {mbOK});
    return;
  }
  if (documentoEmMDFeAtivo(0, id_nota)) {
    MessageDlg(AvisoMDFe("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação ",
                         Q_MDFeDocumentos->FieldByName("DESCRICAO_SITUACAO")->AsString()),
               mtWarning, {mbOK});
    return;
  }
  const std::string chaveNota = Q_cancelamento->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string dataCancelamento = Q_cancelamento->FieldByName("DATA_CANCELAMENTO_NFE")->AsString();
  const std::string justificativa =
      JustificativaEfetiva(cancJustificativa, Q_cancelamento->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  const Variant transmissor = Q_cancelamento->FieldByName("USUARIO_TRANSMISSAO")->Value();
  setarSituacaoNFeProcessamento(id_nota);
  retornoCancelamentoNFe.clear();
  if (!cancelamento_nota) return;
  bool respondeu = false;
  try {
    exibirLog("Configurando Cancelamento...", clBlack);
    if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
    auto cancela = ConsultaAvulsa(
        "BEGIN\n"
        "  NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota, :chave_acesso, NULL,\n"
        "      TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'));\n"
        "  UPDATE NORVA_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = :justificativa WHERE ID_NOTA_FISCAL = :id_nota;\n"
        "END;");
    cancela->ParamByName("id_nota")->SetAsFloat(id_nota);
    cancela->ParamByName("chave_acesso")->SetAsString(chaveNota);
    cancela->ParamByName("data_cancelamento")->SetAsString(dataCancelamento);
    cancela->ParamByName("justificativa")->SetAsString(justificativa);
    cancela->ExecSQL();
    exibirLog("Carregando dados Cancelamento...", clBlack);
    exibirLog("Recebendo Retorno...", clBlack);
    TRetornoManager ret;
    if (nfse) {
      ret = cancelarNFSeManager(id_nota, respondeu);
    } else {
      const std::string retorno = IdHTTP1->Post(
          ServerURL + "/ManagerAPIWeb/nfe/cancela",
          {Campo("ChaveNota", chaveNota), Campo("Justificativa", justificativa),
           Campo("CNPJ", Q_Parametros->FieldByName("CNPJ")->AsString()),
           Campo("Grupo", Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
      respondeu = true;
      validaException(retorno);
      ret = validaRetornoCancelamento(retorno, id_nota, chaveNota);
    }
    const bool cancelada = ret.situacao == "C";
    if (!cancelada) {
      DesfazTransacao();
      // Refused by the authority: the invoice is authorised as it was.
      if (ret.situacao == "A") restaurarNFeAutorizada(id_nota, transmissor);
      exibirLog("", clGreen);
    } else {
      Conexao()->Commit();
      if (!nfse) {
        // The database cancel ran inside the committed transaction: only the event's data remain.
        gravarNFeCancelada(id_nota, chaveNota, ret.protocoloCancelamento, ret.dataCancelamento);
        cancelarSupplierPay(id_nota);
      }
      exibirLog("", clGreen);
    }
    exibirLog(retornoCancelamentoNFe, nfse && !cancelada ? clRed : clGreen);
    retornoCancelamentoNFe.clear();
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    std::string mensagem = e.what();
    const bool semResposta = dynamic_cast<const net::EHttpTransportError*>(&e) != nullptr;
    if (semResposta)
      mensagem = "Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a " +
                 std::string(nfse ? "NFSe" : "NFe") + " permanece em Processamento.\r" + mensagem;
    DesfazTransacao();
    // An answered refusal leaves the invoice authorised; without an answer it stays in
    // processing, for Resolve to settle.
    if (respondeu && !semResposta) restaurarNFeAutorizada(id_nota, transmissor);
    exibirLog(mensagem, clRed);
    Application->MessageBox(
        "Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !",
        Caption(), MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  }
}

void TF_eDoc::restaurarNFeAutorizada(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", id, transmissor);
}

void TF_eDoc::restaurarCTeAutorizado(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_FIS.CTE", "ID_CTE", id, transmissor);
}

TRetornoManager TF_eDoc::validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                   const std::string& chave_acesso) {
  retornoCancelamentoNFe = DepoisDosCampos(retorno, delimitador, 2);
  TRetornoManager ret;
  consultarNFe(chave_acesso, ret, id_nota);
  return ret;
}

std::string TF_eDoc::buscarXMLCancelamentoNFe(const std::string& chave) {
  try {
    const std::string resposta = IdHTTP1->Get(
        ServerURL + "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=" + chave);
    validaException(resposta);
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

void TF_eDoc::setarSituacaoNFeCancelada(const std::string& chave, const std::string& protocolo,
                                        const std::string& data, double id) {
  try {
    auto cancela = ConsultaAvulsa(
        "BEGIN\n"
        "  NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota, :chave_acesso, :protocolo,\n"
        "      TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'));\n"
        "  COMMIT;\n"
        "END;");
    cancela->ParamByName("id_nota")->SetAsFloat(id);
    cancela->ParamByName("chave_acesso")->SetAsString(chave);
    cancela->ParamByName("protocolo")->SetAsString(protocolo);
    cancela->ParamByName("data_cancelamento")->SetAsString(data);
    cancela->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception("Problemas ao setar a NFe para Cancelada\r" + std::string(e.what()));
  }
  gravarNFeCancelada(id, chave, protocolo, data);
}

void TF_eDoc::gravarNFeCancelada(double id, const std::string& chave, const std::string& protocolo,
                                 const std::string& data) {
  const std::string xml = buscarXMLCancelamentoNFe(chave);
  if (xml.empty())
    exibirLog("NFe " + chave + ": o Manager eDoc não devolveu o XML do evento de cancelamento; nada foi gravado.",
              clRed);
  auto q = ConsultaAvulsa(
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
  exibirLog("Configurando Cancelamento...", clBlack);
  bool respondeu = false;
  try {
    if (!Conexao()->InTransaction()) Conexao()->StartTransaction();
    auto cancela = ConsultaAvulsa(
        "BEGIN NORVA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')); END;");
    cancela->ParamByName("id_cte")->SetAsFloat(id_cte);
    cancela->ParamByName("data_cancelamento")->SetAsString(data);
    cancela->ExecSQL();
    // Issued outside the system: the authority holds no such CT-e; its cancel is final here.
    if (documentoEmitidoForaSistemaCTe(id_cte) != 0) {
      auto marca = ConsultaAvulsa(
          "UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
          "       USUARIO_CANCELAMENTO = TRIM(USER) WHERE ID_CTE = :id_cte");
      marca->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
      marca->ParamByName("id_cte")->SetAsFloat(id_cte);
      marca->ExecSQL();
      Conexao()->Commit();
      return;
    }
    exibirLog("Carregando dados Cancelamento...", clBlack);
    exibirLog("Recebendo Retorno...", clBlack);
    const std::string retorno =
        IdHTTP1->Post(ServerURL + "/ManagerAPIWeb/cte/cancela", {Campo("ChaveNota", chave),
                                                                  Campo("Justificativa", cancJustificativaCTe),
                                                                  Campo("fuso", fuso),
                                                                  Campo("CNPJ", q->FieldByName("CNPJ")->AsString()),
                                                                  Campo("Grupo", Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
    respondeu = true;
    validaException(retorno);
    const std::string codigo = validaRetornoCancelamentoCTe(retorno, id_cte);
    if (codigo == "101" || codigo == "135") {
      Conexao()->Commit();
      setarSituacaoCTeCancelado(id_cte, chave, "N");
    }
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    std::string mensagem = e.what();
    const bool semResposta = dynamic_cast<const net::EHttpTransportError*>(&e) != nullptr;
    if (semResposta)
      mensagem = "Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a CTe permanece em "
                 "Processamento.\r" + mensagem;
    DesfazTransacao();
    // Refused by the Manager or the authority: the CT-e is authorised as it was.
    if (respondeu && !semResposta) restaurarCTeAutorizado(id_cte, transmissor);
    exibirLog(mensagem, clRed);
    Application->MessageBox(
        "Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !",
        Caption(), MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  }
}

std::string TF_eDoc::validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte) {
  const std::string protocolo = Trim(Campo(retorno, delimitador, 0));
  const std::string codigo = Trim(Campo(retorno, delimitador, 1));
  retornoCancelamentoCTe = DepoisDosCampos(retorno, delimitador, 2);
  if (codigo != "101" && codigo != "135") throw Exception(retornoCancelamentoCTe.empty() ? retorno : retornoCancelamentoCTe);
  auto q = ConsultaAvulsa(
      "UPDATE NORVA_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
      "       USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO = 'C'\n"
      " WHERE ID_CTE = :id_cte");
  q->ParamByName("protocolo")->SetAsString(protocolo);
  q->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
  q->ParamByName("id_cte")->SetAsFloat(id_cte);
  q->ExecSQL();
  exibirLog("", clGreen);
  exibirLog(retornoCancelamentoCTe, clGreen);
  return codigo;
}

// ---- what the cancellation tells other services ----------------------------------------------

void TF_eDoc::cancelarSupplierPay(double id_nota_fiscal) {
  (void)id_nota_fiscal;
  integracaoIndisponivel("UTILIZA_SUPPLIER_PAY", "cancelarSupplierPay");
}

void TF_eDoc::cancelarIntegracaoViagem() {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "cancelarIntegracaoViagem");
}
