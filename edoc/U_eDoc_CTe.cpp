// The CT-e family: the CT-e and trip tabs' datasets, the working selection under key 1 and its
// re-ticking, the situation setters, the export and e-mail selection checks, the XML export, and
// the events of the CT-e conference report.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_CTe.h"
#include "U_eDocApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

// Shared by all instances and raised once for each header band that ppHeaderBand1BeforePrint
// handles. It starts at 0, so the first header printed in the process reads "1/1".
int TeDoc_CTe::contadorPaginaCTe = 0;

namespace {

// The columns the CT-e and trip tabs list.
const char* const kColunasCTe = R"SQL(C.ID_CTE, C.ID_CTE ID, C.CODIGO_EMPRESA, C.MODELO, 'CTE' ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO,
       C.SITUACAO, SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) DESCRICAO_SITUACAO,
       C.FORMA_EMISSAO, SUBSTR(NORVA_NFE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) DESCRICAO_FORMA_EMISSAO,
       DECODE(C.TIPO_CTE, 0, 'Normal', 1, 'Complemento', 2, 'Anulação', 3, 'Substituto') DESCRICAO_TIPO_CTE,
       NVL2(S.NUMERO_AVERBACAO, 'Averbado', 'Não Averbado') DESCRICAO_AVERBACAO,
       C.TOMADOR_ID_ENTIDADE CODIGO_DESTINATARIO, C.TOMADOR_RAZAO_SOCIAL RAZAO_SOCIAL, C.DATA_EMISSAO,
       C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA,
       C.USUARIO_CRIACAO, C.CHAVE_ACESSO, C.FECHADO, C.DOCUMENTO_MANUAL, C.ID_CTE_VIAGEM, C.VERSAO_MODAL,
       CAT.DESCRICAO CATEGORIA, E.NOME EMITENTE_NOME, TRANSLATE(E.CPF_CNPJ, '#./- ', '#') CNPJ)SQL";

// The insurance join is pinned to the lowest ID_CTE_SEGURO with RESPONSAVEL_SEGURO = 4. Without
// that subquery a CT-e with two such rows would be listed twice. The joins are outer ones, so a
// CT-e without category, issuer or insurance still appears.
std::string JuncoesCTe() {
  return "  FROM NORVA_FIS.CTE C\n"
         "  LEFT JOIN NORVA_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE\n"
         "  LEFT JOIN NORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE\n"
         "  LEFT JOIN NORVA_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE AND S.RESPONSAVEL_SEGURO = 4\n"
         "       AND S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM NORVA_FIS.CTE_SEGURO S2\n"
         "                               WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)\n";
}

// Ticked for CT-e in typing or processing that are not manual documents.
const char* const kMarca = "CASE WHEN C.SITUACAO IN ('P', 'D') AND NVL(C.DOCUMENTO_MANUAL, 0) = 0 THEN 1 ELSE 0 END SEL";

// The ids to list come from NORVA.CLAUSULA_IN under key 15, which must be filled before the query
// is opened; with no rows under that key the tab comes up empty.
std::string SqlCTe() {
  return std::string("SELECT /*PRG# 9201*/ ") + kMarca + ", " + kColunasCTe + "\n" + JuncoesCTe() +
         " WHERE C.ID_CTE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 15)\n"
         "   AND C.FECHADO = 1\n"
         " ORDER BY C.NUMERO_DOCUMENTO";
}

// Trip ids come from key 14 and reach the CT-e by two ways: through the trip's orders, where the
// CT-e's issuer must have the same CPF/CNPJ as the trip's issuer, and directly through
// CTE.ID_CTE_VIAGEM, without that test. A CT-e found both ways is listed once. TRANSLATE drops
// punctuation before comparing, so "12.3/4-5" equals "12345"; the "#" is there because Oracle
// returns null when the third argument is empty.
std::string SqlViagem() {
  return std::string("SELECT /*PRG# 9202*/ ") + kMarca + ", " + kColunasCTe + "\n" + JuncoesCTe() +
         " WHERE C.FECHADO = 1\n"
         "   AND C.ID_CTE IN (SELECT P.ID_CTE\n"
         "                      FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P, NORVA_FIS.CTE_VIAGEM V, NORVA_VEN.ENTIDADE EV,\n"
         "                           NORVA_FIS.CTE CP, NORVA_VEN.ENTIDADE EC\n"
         "                     WHERE V.ID_CTE_VIAGEM = P.ID_CTE_VIAGEM AND EV.ID_ENTIDADE = V.ID_EMITENTE\n"
         "                       AND CP.ID_CTE = P.ID_CTE AND EC.ID_ENTIDADE = CP.EMITENTE_ID_ENTIDADE\n"
         "                       AND TRANSLATE(EC.CPF_CNPJ, '#./- ', '#') = TRANSLATE(EV.CPF_CNPJ, '#./- ', '#')\n"
         "                       AND V.ID_CTE_VIAGEM IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14)\n"
         "                    UNION\n"
         "                    SELECT CV.ID_CTE FROM NORVA_FIS.CTE CV\n"
         "                     WHERE CV.ID_CTE_VIAGEM IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14))\n"
         " ORDER BY C.NUMERO_DOCUMENTO";
}

// The CT-e of a load's exit notes, with the trip query's columns and rule.
std::string SqlViagemCteNfe() {
  // The load arrives as the bind :sequencial_romaneio instead of through CLAUSULA_IN, and issuers
  // are not compared here. The column list has to stay the same as in SqlViagem, because both
  // texts are run by Q_Viagem for the same tab.
  return std::string("SELECT ") + kMarca + ", " + kColunasCTe + "\n" + JuncoesCTe() +
         " WHERE C.FECHADO = 1\n"
         "   AND C.ID_CTE IN (SELECT CV.ID_CTE\n"
         "                      FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P, NORVA_MAT.NOTA_SAIDA S, NORVA_FIS.CTE CV\n"
         "                     WHERE S.SEQUENCIAL_NOTA_SAIDA = P.SEQUENCIAL_NOTA_SAIDA\n"
         "                       AND CV.ID_CTE_VIAGEM_PEDIDO = P.ID_CTE_VIAGEM_PEDIDO\n"
         "                       AND S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)\n"
         " ORDER BY C.NUMERO_DOCUMENTO";
}

// The working selection: whatever ids are under key 1 at the moment of opening. ESPECIE ignores
// leading zeros of the model, so "08" and "8" both give "CT" and other models give "CTe";
// marcarCTeGrade compares these exact spellings. ID_ENTIDADE_TOMADOR follows TOMADOR_PAPEL: 0
// takes the sender, 1 the dispatcher, 2 the receiver, 3 the recipient, and another value or null
// the taker's own id.
const char* const kCTeSelecionado = R"SQL(SELECT /*PRG# 9203*/ C.ID_CTE, C.CODIGO_EMPRESA, C.SERIE,
       DECODE(LTRIM(C.MODELO, '0'), '8', 'CT', 'CTe') ESPECIE, C.NUMERO_DOCUMENTO, C.SITUACAO,
       C.CHAVE_ACESSO, SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) DESCRICAO_SITUACAO,
       SUBSTR(NORVA_NFE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) DESCRICAO_FORMA_EMISSAO,
       C.EMITENTE_ID_ENTIDADE, C.EMITENTE_RAZAO_SOCIAL, C.REMETENTE_ID_ENTIDADE, C.REMETENTE_RAZAO_SOCIAL,
       C.DESTINATARIO_ID_ENTIDADE, C.DESTINATARIO_RAZAO_SOCIAL, C.TOMADOR_ID_ENTIDADE, C.TOMADOR_RAZAO_SOCIAL,
       C.FORMA_EMISSAO, C.TOMADOR_PAPEL,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE, 2, C.RECEBEDOR_ID_ENTIDADE,
              3, C.DESTINATARIO_ID_ENTIDADE, C.TOMADOR_ID_ENTIDADE) ID_ENTIDADE_TOMADOR,
       C.FECHADO, NVL(C.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL, NVL(C.IMPORTADO_OUTRO_EMISSOR, 0) IMPORTADO_OUTRO_EMISSOR,
       C.ID_CTE_VIAGEM, TRANSLATE(E.CPF_CNPJ, '#./- ', '#') CNPJ,
       NVL(CAT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA
  FROM NORVA_FIS.CTE C
  LEFT JOIN NORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
  LEFT JOIN NORVA_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY C.NUMERO_DOCUMENTO)SQL";

// The manifests of the trip of a CT-e row (the manifests of a load and trip, without a load).
const char* const kViagemMDFe = R"SQL(SELECT M.ID_MDFE FROM NORVA_FIS.MDFE M
 WHERE M.ID_MDFE IN (SELECT D.ID_MDFE FROM NORVA_FIS.MDFE_DOCUMENTO D, NORVA_FIS.CTE_VIAGEM_PEDIDO P
                      WHERE D.ID_CTE_VIAGEM_PEDIDO = P.ID_CTE_VIAGEM_PEDIDO AND P.ID_CTE_VIAGEM = :ID_CTE_VIAGEM))SQL";

// The conference report: the selected CT-e (key 5 issued, key 25 manual), their documents and
// their services with the tariff line of the cargo in kg and t.
const char* const kDacteConferencia = R"SQL(SELECT C.*, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL,
       C.CTESUB_VALOR_DOCUMENTO CTESUB_VALOR_DOC, C.EMITENTE_NOME RAZAO_SOCIAL
  FROM NORVA_FIS.V_CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = DECODE(:manual, 1, 25, 5))
 ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE)SQL";
// With an access key, the note's number is cut from the key itself: nine digits from position 26.
// Without one, the stored description is printed. ppDetailBand6BeforePrint uses the same null test
// on the key to choose the fields to show.
const char* const kDacteDocumentos = R"SQL(SELECT D.ID_CTE_DOCUMENTO, D.MODELO, D.NFE_CHAVE_ACESSO, D.EMITENTE_CNPJ,
       CASE WHEN D.NFE_CHAVE_ACESSO IS NOT NULL
            THEN 'CHAVE: ' || D.NFE_CHAVE_ACESSO || ' NF ' || SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9)
            ELSE D.DESCRICAO END DESCRICAO
  FROM NORVA_FIS.CTE_DOCUMENTO D
 WHERE D.ID_CTE = :ID_CTE
 ORDER BY D.ID_CTE_DOCUMENTO)SQL";
// The "TARIFA" line adds the cargo in kilograms, turning unit "02" into kg: 200 under "01" plus
// 1.5 under "02" gives 1700. Its order value 999999999 puts it after the services. As a SUM
// without GROUP BY it yields one row even when no cargo matches, with a null value.
const char* const kDacteServicos = R"SQL(SELECT M.DESCRICAO, S.VALOR, S.ID_CTE_SERVICO_COMPONENTE ORDEM
  FROM NORVA_FIS.CTE_SERVICO_COMPONENTE S
  LEFT JOIN NORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL
 WHERE S.ID_CTE = :ID_CTE
UNION ALL
SELECT 'TARIFA', SUM(DECODE(G.CODIGO_UNIDADE_MEDIDA, '02', G.QUANTIDADE * 1000, G.QUANTIDADE)), 999999999
  FROM NORVA_FIS.CTE_CARGA G
 WHERE G.ID_CTE = :ID_CTE AND G.CODIGO_UNIDADE_MEDIDA IN ('01', '02')
 ORDER BY 3)SQL";
const char* const kDacteTransportador = R"SQL(SELECT V.ID_CTE_VEICULO, V.TIPO_VEICULO_RODA TIPO_VEICULO, V.TIPO_RODADO, V.PLACA, V.UF,
       V.PROPRIETARIO_RNTRC
  FROM NORVA_FIS.CTE_VEICULO V
 WHERE V.ID_CTE = :ID_CTE
 ORDER BY V.ID_CTE_VEICULO)SQL";

using edoc::Recusa;

// Binds an empty text as a null. setarSituacaoCTeCancelado relies on this explicitly: its NVL
// keeps the stored XML when none was obtained.
Variant Texto(const std::string& s) { return s.empty() ? Null() : Variant(s); }

}  // namespace

TeDoc_CTe::TeDoc_CTe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista, TeDoc_NFe* nfe)
    : TComponent(AOwner), Nucleo(nucleo), Vista(TVistaEDoc::DaFamilia(vista)), FamiliaNFe(nfe) {
  SetName("eDoc_CTe");
  CriaConsultasCTe();
  CriaConsultasCancelamentoCTe();
  CriaRelatoriosConferenciaCTe();
  CriaConsultasAbastecimento();
}

// The two tabs are built alike: each query gets its own update object and both share
// Q_CteAfterOpen, so a change to one tab's setup usually belongs in the other too. Q_Viagem starts
// with the trip query, which habilitaEdoc_Nfe_Cte may replace later.
void TeDoc_CTe::CriaConsultasCTe() {
  Q_Cte = edoc::ConsultaDaAba(this, "Q_Cte", DS_Cte);
  Q_Viagem = edoc::ConsultaDaAba(this, "Q_Viagem", DS_Viagem);
  Q_Cte->SQL().SetText(SqlCTe());
  UPD_Cte = framework::Cria<TUpdateSQL>(this, "UPD_Cte");  // ticks stay in memory
  Q_Cte->SetUpdateObject(UPD_Cte);
  Q_Cte->AfterOpen = [this](TDataSet* d) { Q_CteAfterOpen(d); };
  Q_Viagem->SQL().SetText(SqlViagem());
  UPD_Viagem = framework::Cria<TUpdateSQL>(this, "UPD_Viagem");
  Q_Viagem->SetUpdateObject(UPD_Viagem);
  Q_Viagem->AfterOpen = [this](TDataSet* d) { Q_CteAfterOpen(d); };
  Q_CTeSelecionado = framework::CriaConsulta(this, "Q_CTeSelecionado", kCTeSelecionado);
  Q_ViagemMDFe = framework::CriaConsulta(this, "Q_ViagemMDFe", kViagemMDFe);
  Q_DacteConferencia = framework::CriaConsulta(this, "Q_DacteConferencia", kDacteConferencia);
  Q_DacteConferencia->AfterOpen = [this](TDataSet* d) { Q_DacteConferenciaAfterOpen(d); };
  Q_DacteDocumentos = framework::CriaConsulta(this, "Q_DacteDocumentos", kDacteDocumentos);
  Q_DacteServicos = framework::CriaConsulta(this, "Q_DacteServicos", kDacteServicos);
  Q_DacteTransportador = framework::CriaConsulta(this, "Q_DacteTransportador", kDacteTransportador);
  CriaConsultasTX2CTe();
}

// Runs at each opening of either tab's query. FindField gives null for an absent column, so a
// query that lacks one of these amounts is still accepted. Only the display changes; the field
// values keep their full precision.
void TeDoc_CTe::Q_CteAfterOpen(TDataSet* DataSet) {
  for (const char* c : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
    if (TField* f = DataSet->FindField(c)) f->SetDisplayFormat("#,0.00");
}

// Replaces the SQL of the trip tab's query, and the new text stays there: a later reopening by
// remarcarSelecaoCTe runs the load's query again, not the one by trip. The bind is set after the
// text because the parameter belongs to the new statement. The tab is brought forward only when
// the load has CT-e.
void TeDoc_CTe::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
  Q_Viagem->Close();
  Q_Viagem->SQL().SetText(SqlViagemCteNfe());
  Q_Viagem->ParamByName("sequencial_romaneio")->SetAsInteger(sequencial_romaneio);
  Q_Viagem->Open();
  if (!Q_Viagem->IsEmpty()) Vista->mostrarAba(TAbaEDoc::Viagem);
}

namespace {

// The ids of the ticked rows of a tab's grid, under key 1.
void Coleta(TVistaEDoc* vista, TAbaEDoc aba, TQuery* dados) {
  // A tab whose query was never opened has no ticks to read, so it contributes no ids.
  if (dados->Active()) vista->coletarMarcados(aba, dados, "ID_CTE");
}

}  // namespace

// Neither this nor selecionarCTeViagem calls LimpaClausulaIn. marcarCTeGrade and selecionarCTe
// clear key 1 first, and a new caller must do the same so that ids of an earlier selection do not
// linger.
void TeDoc_CTe::selecionarCTeAvulso() { Coleta(Vista, TAbaEDoc::CTe, Q_Cte); }

void TeDoc_CTe::selecionarCTeViagem() { Coleta(Vista, TAbaEDoc::Viagem, Q_Viagem); }

// Rebuilds the selection from the grid's ticks and sets the buttons to suit it. The tab is given
// by the caller here, while selecionarCTe finds it by asking which one is visible.
void TeDoc_CTe::marcarCTeGrade(bool viagem) {
  LimpaClausulaIn(1);
  if (viagem)
    selecionarCTeViagem();
  else
    selecionarCTeAvulso();
  Q_CTeSelecionado->Close();
  Q_CTeSelecionado->Open();
  // One row decides the buttons for the whole selection: the last by NUMERO_DOCUMENTO. With 10 of
  // kind "CT" and 12 of kind "CTe" ticked, the "CTe" branch is taken. An empty selection reads
  // ESPECIE as an empty text and ends in the last branch, with the buttons off.
  Q_CTeSelecionado->Last();
  const std::string especie = Q_CTeSelecionado->FieldByName("ESPECIE")->AsString();
  if (especie == "CTe") {
    Vista->habilitarBotoes(true, true);
  } else if (especie == "CT") {
    Vista->habilitarBotoesCTePapel();
  } else {
    Vista->habilitarBotoes(false, false);
  }
  // Comes after the choice by kind and adds to it: a category marked as issued outside the system
  // gets cancellation enabled whatever the branch above did. The query turns a missing category
  // into 0.
  if (Q_CTeSelecionado->FieldByName("DOCUMENTO_EMITIDO_FORA_SISTEMA")->AsInteger() == 1) Vista->habilitarCancelamento();
}

// Returns the member query itself, open on its first row. This object owns it, so the caller must
// not free it, and the next call of this method or of marcarCTeGrade closes and refills it.
TQuery* TeDoc_CTe::selecionarCTe() {
  LimpaClausulaIn(1);
  if (Vista->abaVisivel(TAbaEDoc::CTe))
    selecionarCTeAvulso();
  else
    selecionarCTeViagem();
  Q_CTeSelecionado->Close();
  Q_CTeSelecionado->Open();
  return Q_CTeSelecionado;
}

// Reopening brings the current situations from the database but also resets SEL to its default,
// ticked for non-manual "P" and "D". The user's selection therefore has to be applied again,
// matched by ID_CTE. A failure here is only logged, so it does not interrupt the operation that
// asked for the refresh.
void TeDoc_CTe::remarcarSelecaoCTe(TQuery* selecao) {
  try {
    TQuery* dados = Vista->abaVisivel(TAbaEDoc::CTe) ? Q_Cte : Q_Viagem;
    dados->Close();
    dados->Open();
    edoc::RemarcaSelecao(dados, selecao, "ID_CTE");
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clBlack);
  }
}

// The block commits by itself, so the new situation is permanent once it has run, and any other
// pending work of the same database session is committed with it. The same holds for the other
// setters that carry a COMMIT in their text.
void TeDoc_CTe::setarSituacaoCTeProcessamento(double id_cte) {
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.CTE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER) WHERE ID_CTE = :id_cte; "
        "COMMIT; END;",
        "Problemas ao setar a CTe em processamento\r", {{"id_cte", Variant(id_cte)}});
}

// Besides the situation, this puts FORMA_EMISSAO back to 1, dropping the form of issue of the
// earlier attempt. "D" is also the situation that verificarObservacoesCTe demands.
void TeDoc_CTe::setarSituacaoCTeDigitacao(double id_cte) {
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = :id_cte; COMMIT; END;",
        "Problemas ao setar a CTe em digitação\r", {{"id_cte", Variant(id_cte)}});
}

// The letter "G" appears twice and must agree: in the UPDATE and in the argument to CANCELAR_CTE,
// which receives the final situation along with the date.
void TeDoc_CTe::setarSituacaoCTeDenegado(double id_cte) {
  Nucleo->executarBloco(Nucleo->blocoComReplicacao("UPDATE NORVA_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :id_cte;",
                                   "  NORVA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, SYSDATE, 'G');\n"),
                "", {{"id_cte", Variant(id_cte)}});
}

void TeDoc_CTe::setarSituacaoCTeAutorizado(const TRetornoManager& ret) {
  // Any answer other than "A" is ignored without message or error, so callers can pass every
  // return here. The date must come as day/month/year with a 24-hour time, such as "05/03/2020
  // 14:30:00"; an empty date or protocol is stored as null.
  if (ret.situacao != "A") return;
  Nucleo->executarBloco("BEGIN UPDATE NORVA_FIS.CTE SET SITUACAO = 'A', "
        "DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO "
        "WHERE ID_CTE = :ID_CTE; COMMIT; END;",
        "Problemas ao setar a CTe para Autorizada\r",
        {{"DATA_AUTORIZACAO", Texto(ret.dataAutorizacao)},
         {"NUMERO_PROTOCOLO", Texto(ret.protocolo)},
         {"ID_CTE", Variant(ret.id_documento)}});
}

// Fetches the cancellation event's XML and treats it as optional: a failed request, a rejected
// reply or an error while extracting all end in an empty string, never in an exception. The caller
// can then record the cancellation without the XML.
std::string TeDoc_CTe::buscarXMLCancelamentoCTe(const std::string& chave) {
  try {
    const std::string resposta = Nucleo->IdHTTP1->Get(
        Nucleo->ServerURL + edoc::caminhos::kCTeConsultaXMLCancelamento + chave);
    Nucleo->validaException(resposta);
    std::string xml;
    if (!extrairProcEventoCTe(resposta, xml))
      Nucleo->exibirLog("CTe " + chave + ": o Manager eDoc não devolveu o XML do evento de cancelamento; nada foi gravado.",
                clRed);
    return xml;
  } catch (const std::exception&) {
    return "";
  }
}

void TeDoc_CTe::setarSituacaoCTeCancelado(double id_cte, const std::string& chave_acesso, const std::string& tipo) {
  // The query for the cancellation date is made first and is not guarded here: if it raises, the
  // CT-e's situation stays as it was. The XML lookup that follows cannot stop the update.
  const TRetornoManager consulta = consultarCTe(chave_acesso, id_cte);
  const std::string xml = buscarXMLCancelamentoCTe(chave_acesso);
  // NVL keeps an XML already stored when the lookup returned none. Only tipo "R" adds the call to
  // CANCELAR_CTE; for other values the extra statement is empty and the block carries just the
  // UPDATE.
  Nucleo->executarBloco(
      Nucleo->blocoComReplicacao("UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = NVL(:xml_cancelamento, XML_CANCELAMENTO),\n"
                         "           DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')\n"
                         "     WHERE ID_CTE = :id_cte;",
                         tipo == "R" ? "  NORVA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, SYSDATE, 'C');\n" : ""),
        "Problemas ao setar a CTe Cancelada\r",
        {{"xml_cancelamento", Texto(xml)},
         {"data_cancelamento", Texto(consulta.dataCancelamento)},
         {"id_cte", Variant(id_cte)}});
}

// The join is an inner one, so a CT-e that does not exist or has no category gives no row and is
// answered with 0, the same as a category without the mark.
double TeDoc_CTe::documentoEmitidoForaSistemaCTe(double IdCTe) {
  auto q = framework::ConsultaAvulsa(
      "SELECT NVL(CAT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FROM NORVA_FIS.CTE C, NORVA_FIS.CATEGORIA_CTE CAT\n"
      " WHERE CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE AND C.ID_CTE = :ID_CTE");
  q->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
  q->Open();
  return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

namespace {

// The numbers of the selection's CT-e (from the current row on) not authorised or cancelled.
std::string NaoAutorizadas(TQuery* selecao, int& linhas) {
  // The predicate returns true for a row to be refused. A null situation reads as empty and is
  // refused as well. Besides the list, linhas reports the rows seen, which lets the callers tell
  // an empty selection from one where all is in order.
  return edoc::NumerosRecusados(selecao, "NUMERO_DOCUMENTO", linhas, [](TDataSet* q) {
    const std::string s = q->FieldByName("SITUACAO")->AsString();
    return s.empty() || (s[0] != 'A' && s[0] != 'C');
  });
}

}  // namespace

// The selection must arrive on its first row, as selecionarCTe leaves it, since rows before the
// current one would go unchecked.
void TeDoc_CTe::verificaSelecaoExportaXMLCTe(TQuery* selecao) {
  int linhas = 0;
  const std::string lista = NaoAutorizadas(selecao, linhas);
  if (!lista.empty())
    Recusa("A(s) CTe(s) " + lista + " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de "
           "CTes Autorizadas ou Canceladas! ");
  // An empty selection also gives an empty list, so only the row count reveals that nothing was
  // ticked.
  if (linhas == 0) Recusa("Atenção! Selecione uma CTe para prosseguir! ");
}

// Unlike the export and e-mail checks, this one rewinds the selection itself, so the caller's
// position does not matter. A single row outside "D" is enough to refuse the whole selection.
void TeDoc_CTe::verificarObservacoesCTe(TQuery* selecao) {
  selecao->First();
  if (selecao->IsEmpty()) Recusa("Selecione um conhecimento para prosseguir!");
  for (; !selecao->Eof(); selecao->Next())
    if (selecao->FieldByName("SITUACAO")->AsString() != "D")
      Recusa("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!");
  // Goes back to the start because the loop leaves the query at its end; a caller that walks the
  // selection next would otherwise find no rows.
  selecao->First();
}

// Applies the same rule as verificaSelecaoExportaXMLCTe and differs in the wording, so a change in
// the accepted situations belongs in NaoAutorizadas, where it reaches both.
void TeDoc_CTe::verificaSelecaoReenviarEmailCTe(TQuery* selecao) {
  int linhas = 0;
  const std::string lista = NaoAutorizadas(selecao, linhas);
  if (!lista.empty())
    Recusa("Para a(s) cte(s) " + lista + " selecionada(s) não é permitido envio de email! Somente é permitido enviar "
           "e-mail de CTes Autorizadas ou Canceladas! ");
  if (linhas == 0) Recusa("Atenção! Selecione uma CTe para prosseguir! ");
}

void TeDoc_CTe::exportarXMLCTe(const std::string& chave, const std::string& pasta) {
  try {
    Nucleo->exibirLog("Recuperando XML", clBlack);
    const std::string arquivo = edoc::ArquivoDoDocumento(pasta, chave, ".xml");
    // The parameters are opened at the first need and left open, so exporting many CT-e in a row
    // reads them once.
    if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
    const std::string resposta =
        Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeXMLExporta + "Grupo=" + Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString() +
                     "&" + "CNPJ=" + Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString() + "&chavenota=" + chave);
    // The reply is checked before it is saved: when this raises, no file is written for the key.
    Nucleo->validaException(resposta);
    TStringList linhas;
    linhas.SetText(resposta);
    linhas.SaveToFile(arquivo);
  } catch (const std::exception& e) {
    // The user is told here, and the exception is raised again with the same text so that the
    // caller stops too. A caller that shows the message of what it catches would display it a
    // second time.
    const std::string texto = "Problemas ao exportar XML!\r" + std::string(e.what());
    MessageDlg(texto, mtError, {mbOK});
    Vista->habilitarBotoes(true, false);
    throw Exception(texto);
  }
}

void TeDoc_CTe::Q_DacteConferenciaAfterOpen(TDataSet* DataSet) {
  for (const char* c : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "VALOR_TOTAL_CARGA",
                        "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"})
    if (TField* f = DataSet->FindField(c)) f->SetDisplayFormat("#,0.00");
}

void TeDoc_CTe::ppHeaderBand1BeforePrint(TObject*) {
  ConferenciaCTe& r = conferenciaCTe;
  // logoTag makes the logo load once per report data. A company without a logo also sets the tag
  // and is not asked again, while an exception leaves it at 0, so the next header tries once more.
  if (r.logoVisivel && r.logoTag == 0) {
    try {
      if (auto logo = RetornaLogotipoEmpresa()) r.logo = logo->Data();
      r.logoTag = 1;
    } catch (const std::exception&) {
      // the report prints without the logo
    }
  }
  // With the report query closed, the id is null and equals no row in SQL: the documents come out
  // empty and the services hold just the "TARIFA" line without a value.
  const Variant id = Q_DacteConferencia->Active() ? Q_DacteConferencia->FieldByName("ID_CTE")->Value() : Null();
  // Both queries are closed before the id changes, because a new parameter takes effect only at
  // the next opening. The header thus prepares the data that the bands below it print.
  for (TQuery* q : {Q_DacteDocumentos, Q_DacteServicos}) {
    q->Close();
    q->ParamByName("ID_CTE")->SetValue(id);
    q->Open();
  }
  ++contadorPaginaCTe;
  // The counter goes after the slash and the part before it is fixed: the third header counted
  // reads "1/3".
  r.paginaTexto = "1/" + std::to_string(contadorPaginaCTe);
}

// Moves the vehicle query to the report's current CT-e before the band prints; without the
// reopening the band would show the vehicles of the previous one.
void TeDoc_CTe::ppDetailBand4BeforePrint(TObject*) {
  Q_DacteTransportador->Close();
  Q_DacteTransportador->ParamByName("ID_CTE")->SetValue(
      Q_DacteConferencia->Active() ? Q_DacteConferencia->FieldByName("ID_CTE")->Value() : Null());
  Q_DacteTransportador->Open();
}

void TeDoc_CTe::ppDetailBand6BeforePrint(TObject*) {
  // The tests run in this order so that the field is read only from an open query with a row. The
  // result picks one of two layouts for the document: the issuer's CNPJ with the description when
  // there is no access key, or the key alone when there is one.
  const bool semChave = !Q_DacteDocumentos->Active() || Q_DacteDocumentos->IsEmpty() ||
                        Q_DacteDocumentos->FieldByName("NFE_CHAVE_ACESSO")->IsNull();
  conferenciaCTe.cnpjEmitenteVisivel = semChave;
  conferenciaCTe.descricaoDocumentoVisivel = semChave;
  conferenciaCTe.chaveVisivel = !semChave;
}
