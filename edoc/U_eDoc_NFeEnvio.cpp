// Sending invoices: the NF-e branch of the send, the batch (number, TX2 texts built before any
// invoice is marked, one post, one consultation by batch number), the answers applied to the
// invoices, the discard and the resend that ignores the Manager's mode, and the setters.
#include <optional>
#include <utility>

#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

namespace {

// What an invoice holds before the batch touches it, put back when the batch fails unposted.
edoc::SituacoesAnteriores AnterioresNFe(TQuery* query) {
  // SITUACAO and USUARIO_TRANSMISSAO are what setarSituacaoNFeProcessamento writes. A column that
  // some step starts to change before the post has to be added to this list, or a restore would
  // leave it changed.
  edoc::SituacoesAnteriores a("NORVA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL",
                              {"SITUACAO", "FORMA_EMISSAO", "JUSTIFICATIVA_CONTINGENCIA", "DATA_CONTINGENCIA",
                               "CHAVE_ACESSO", "USUARIO_TRANSMISSAO"});
  a.LeSelecao(query);
  return a;
}


// The lines of the Manager's consultation of batch `lote`.
std::vector<std::string> ConsultaLote(TNucleoEDoc* nucleo, double lote) {
  nucleo->exibirLog("Processando retorno...", clBlack);
  const std::string consulta = nucleo->IdHTTP1->Get(nucleo->ServerURL + edoc::caminhos::kNFeConsultaLote + edoc::TextoInteiro(lote));
  // Checked before the split, so that an error text from the Manager is not taken for invoice
  // lines.
  nucleo->validaException(consulta);
  TStringList linhas;
  linhas.SetText(consulta);
  std::vector<std::string> r;
  for (int i = 0; i < linhas.Count(); ++i) r.push_back(linhas[i]);
  return r;
}

}  // namespace

// Runs the send in a fixed order: checks, batch, follow-ups of the load, slips, then the
// monitoring services. A failure skips the steps after it and ends here in the log, so the caller
// sees a normal return.
void TeDoc_NFe::enviarNFe(TQuery* query) {
  if (!verificarEnvioResolucaoNFe("E")) return;
  try {
    if (!query->IsEmpty()) Vista->verificarStatusServico();
    Nucleo->RichProgresso()->Lines()->Clear();
    // Read once, so that the steps before and after the batch agree on the tab even if the user
    // changes it meanwhile.
    const bool romaneio = Vista->abaAtiva(TAbaEDoc::Romaneio);
    if (romaneio) {
      validarPreAutorizacaoSupplierPay();
      consultarPagamentosCartao(query);
    }
    TRetornoManager retorno;
    // the card check may have held every invoice back
    if (!query->IsEmpty()) enviarLoteNFe(query, retorno);
    // These run even when no batch was sent, as they depend on the tab and not on the selection
    // being filled. The capture of the card payments comes after the batch, their check before it.
    if (romaneio) {
      enviarFaturamentoSupplierPay();
      solicitarBoletosSupplierPay();
      capturarPagamentosCartao(query);
    }
    Nucleo->exibirLog("", clBlack);
    boletosAposEnvio(query);
    remarcarSelecao(query);
    if (utilizaSistemaMonitoramento) enviarViagemMonitoramentoRavex();
    if (utilizaIntegracaoSafeTrace) enviarXMLSafeTrace();
    if (utilizaMonitoramentoViagemREST) enviarMonitoramentoViagemRomaneios(query);
  } catch (const EAbort&) {
    // An EAbort is a silent stop: the selection is marked again, but nothing is written to the
    // log.
    remarcarSelecao(query);
  } catch (const std::exception& e) {
    remarcarSelecao(query);
    Nucleo->exibirLog("", clRed);
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// Draws the batch number and writes it as a line of the batch, so 1234 gives "NumLote=1234". The
// caller keeps the returned value, because ConsultaLote later asks for the answers by that same
// number.
double TeDoc_NFe::gerarNumeroLoteNFe(TStringList* lista) {
  const double lote = RetornaSequence("NORVA_NFE.sq_numero_lote");
  lista->Add("NumLote=" + edoc::TextoInteiro(lote));
  return lote;
}

// Gives the invoice the form in force now. Form 1 is stored with an empty justification; any other
// code carries the contingency reason.
void TeDoc_NFe::aplicarFormaEmissaoNFe(int id_nota) {
  const TFormaEmissao forma = formaEmissao();
  setarFormaEmissaoNFe(id_nota, forma.codigo, forma.codigo == 1 ? std::string() : forma.MotivoContingencia);
}

// The block commits by itself, so a later failure cannot roll the change back. That is why
// enviarLoteNFe reads the former values before its loop and restores them explicitly.
void TeDoc_NFe::setarFormaEmissaoNFe(int IdNota, int CodigoForma, const std::string& TextoMotivo) {
  try {
    auto q = framework::ConsultaAvulsa(
        "BEGIN\n"
        "  NORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO(:p_id_nota, :p_forma_emissao, :p_justificativa);\n"
        "  COMMIT;\n"
        "END;");
    q->ParamByName("p_id_nota")->SetAsInteger(IdNota);
    q->ParamByName("p_forma_emissao")->SetAsInteger(CodigoForma);
    q->ParamByName("p_justificativa")->SetAsString(TextoMotivo);
    q->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception("Problemas ao setar a forma de Emissão para Contingência! " + std::string(e.what()));
  }
}

// Works in four phases: build every text, mark the invoices in processing, post them all at once,
// then consult the batch and apply each answer. Until the post, a failure puts the invoices back;
// after it, they are put back only if the Manager refuses the batch.
void TeDoc_NFe::enviarLoteNFe(TQuery* query, TRetornoManager& retorno) {
  try {
    edoc::RecusaNumeracaoAutomatica(Nucleo->verificarNumeracaoAutomatica("NFE"), "NF-e");
    // On the purchase-order tab a selection may not mix directions. Type 1 counts as outgoing and
    // any other as incoming, so two notes of type 1 and one of another type give 2 and 1, and the
    // method returns before drawing a batch number.
    if (Vista->abaAtiva(TAbaEDoc::OrdemCompra)) {
      int saidas = 0, entradas = 0;
      for (query->First(); !query->Eof(); query->Next())
        ++(query->FieldByName("TIPO_DOCUMENTO")->AsInteger() == 1 ? saidas : entradas);
      if (saidas > 0 && entradas > 0) {
        MessageDlg("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!", mtError,
                   {mbOK});
        return;
      }
    }
    Nucleo->exibirLog("Montando lote de envio NFe...", clBlack);
    TStringList lote;
    const double numeroLote = gerarNumeroLoteNFe(&lote);
    lote.Add("Formato=tx2");
    // Kept for the whole batch: the texts and the reading of the answers use the same description.
    const TFormaEmissao modo = formaEmissao();
    TDataSet* dados = Vista->datasetAtivo();
    std::vector<int> ids;
    std::string numeros;
    // Every text is built before any invoice is marked in processing: a failure on the way puts
    // all of them back as they were.
    const edoc::SituacoesAnteriores anteriores = AnterioresNFe(query);
    std::vector<TNFe> textos;  // stored together once built
    try {
      TNFe NFe;
      // Exists only while the texts are built. The reset() after the loop ends it before they are
      // stored, and on an exception unwinding ends it before the catch block runs.
      std::optional<TNucleoEDoc::LoteTX2> construcao(std::in_place, *Nucleo);
      for (query->First(); !query->Eof(); query->Next()) {
        NFe.id_nota = query->FieldByName("ID_NOTA_FISCAL")->AsInteger();
        // Only an invoice still under form 1 takes the form in force; one that already has another
        // form keeps it.
        if (query->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) aplicarFormaEmissaoNFe(NFe.id_nota);
        validarRegraTransportadora(NFe.id_nota);
        // Read back from the table once the form has been applied, so that number, series and key
        // are the current ones. The key matters most: the answers are matched to the rows of
        // `query` by CHAVE_ACESSO.
        auto atual = framework::ConsultaAvulsa(
            "SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID");
        atual->ParamByName("ID")->SetAsInteger(NFe.id_nota);
        atual->Open();
        // Both the selection and the grid's dataset receive the fresh values. In `query` the
        // Locate finds the row the loop stands on, provided an invoice occurs once in the
        // selection, so Next carries on from there. A missing or closed dataset is skipped.
        for (TDataSet* linha : {static_cast<TDataSet*>(query), static_cast<TDataSet*>(dados)}) {
          if (!linha || !linha->Active() || !linha->Locate("ID_NOTA_FISCAL", Variant(NFe.id_nota))) continue;
          linha->Edit();
          for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO"})
            if (TField* f = linha->FindField(c)) f->SetValue(atual->FieldByName(c)->Value());
          linha->Post();
        }
        // Lets the window repaint between invoices, as the loop holds the main thread.
        Application->ProcessMessages();
        NFe.descricaoFormaEmissao = modo.descricao;
        gerarTX2NFe(NFe, false);
        textos.push_back(NFe);
        for (std::string_view l : NFe.NFe) lote.Add(std::string(l));
        const std::string numero = atual->FieldByName("NUMERO_DOCUMENTO")->AsString();
        // Builds the list for the error message of the post: 101, then 102, gives "101, 102".
        numeros += (numeros.empty() ? "" : ", ") + numero;
        Nucleo->exibirLog("NFe " + numero + " adicionado ao lote.", clBlack);
        ids.push_back(NFe.id_nota);
      }
      construcao.reset();
      // The exchange empties `textos` before the call, so if storing or marking fails, the catch
      // block has no texts left to store a second time.
      gravarTX2NFe(std::exchange(textos, {}));
      for (int id : ids) setarSituacaoNFeProcessamento(id);
    } catch (const std::exception& e) {
      const bool silencioso = dynamic_cast<const EAbort*>(&e) != nullptr;
      const std::string texto = e.what();
      gravarTX2NFe(textos);  // the texts built before the failure
      // This call has to leave by exception, since the post follows directly after the block. An
      // EAbort is passed on as silent.
      anteriores.RestauraELanca(texto, silencioso);
    }

    Nucleo->exibirLog("Enviando Lote...aguardando retorno da SEFAZ", clBlack);
    std::string resposta;
    try {
      resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFeEnvia, {"arquivo=" + net::FormEncode(lote.Text())});
    } catch (const std::exception& e) {
      // Nothing is restored here: a lost answer does not prove that the batch was not received,
      // and an invoice put back could be sent twice.
      throw Exception(std::string(e.what()) + "\rO lote " + edoc::TextoInteiro(numeroLote) +
                      " pode ter chegado ao Manager eDoc: as NFe " + numeros +
                      " permanecem em Processamento. Utilize o botão Resolver.");
    }
    if (Nucleo->validaExceptionSemRetornarExcecao(resposta)) {
      // The Manager refused the batch: it holds none of these invoices.
      anteriores.Restaura();
      // Comes after the restore because it raises the refusal, which ends the method.
      Nucleo->validaException(resposta);
    }

    // Lines are matched by the key in their second field, not by position. A line with fewer than
    // two fields, an empty key or a key outside the selection is skipped; an invoice without a
    // line stays in processing.
    for (const std::string& linha : ConsultaLote(Nucleo, numeroLote)) {
      const std::vector<std::string> campos = QuebraTexto(linha, Nucleo->delimitador);
      const std::string chave = campos.size() > 1 ? Trim(campos[1]) : std::string();
      if (chave.empty() || !query->Locate("CHAVE_ACESSO", Variant(chave))) continue;
      retorno = Nucleo->tratarRetornoContingencia(query->FieldByName("ID_NOTA_FISCAL")->AsInteger(), chave, false,
                                          modo.descricao, linha);
      aplicarRetornoNFe(retorno, true);
      Vista->exibirRetorno(retorno, "NFe");
    }
  } catch (const EAbort&) {
    // Passed on unchanged, so that enviarNFe can still tell a silent stop from an error.
    throw;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

// Carries the Manager's answer into the invoice according to its letter; a letter not listed here
// changes nothing. `reenviarEPEC` allows the single resend below.
void TeDoc_NFe::aplicarRetornoNFe(const TRetornoManager& retorno, bool reenviarEPEC) {
  const std::string& s = retorno.situacao;
  const double id = retorno.id_documento;
  if (s == "A") {
    // The state is committed before the XML is stored, so an XML that cannot be had leaves the
    // invoice authorised.
    setarSituacaoNFeAutorizada(retorno);
    gravarXMLNFe(retorno);
  } else if (s == "G") {
    setarSituacaoNFeDenegada(id);
  } else if (s == "C") {
    setarSituacaoNFeCancelada(retorno.chaveAcesso, retorno.protocoloCancelamento, retorno.dataCancelamento, id);
  } else if (s == "P") {
    setarSituacaoNFeProcessamento(id);
    validarRegraTransportadora(id);
    // An EPEC still in processing is discarded and sent again. The resend applies its own answer
    // with `reenviarEPEC` false, which stops the two methods from calling each other endlessly.
    if (retorno.EPEC && reenviarEPEC) {
      descartarNFe(retorno.chaveAcesso);
      TRetornoManager segundo;
      reenviarNFeIgnorandoModo(edoc::TextoInteiro(id), retorno.chaveAcesso, segundo);
    }
  } else if (s == "D") {
    // The discard goes first: if it throws, the invoice keeps its state. Form 1 is put back last,
    // so that the next send applies the form then in force.
    descartarNFe(retorno.chaveAcesso);
    setarSituacaoNFeDigitacao(id);
    setarFormaEmissaoNFe(static_cast<int>(id), 1, "");
  }
}

// Sends one invoice as a batch of its own, with a line telling the Manager to ignore its mode, and
// applies the answer at once.
void TeDoc_NFe::reenviarNFeIgnorandoModo(const std::string& id, const std::string& chave, TRetornoManager& retorno) {
  Nucleo->exibirLog("Envio NFe...", clBlack);
  TStringList lote;
  const double numeroLote = gerarNumeroLoteNFe(&lote);
  lote.Add("Formato=tx2");
  TNFe NFe;
  NFe.id_nota = StrToInt(id);
  setarSituacaoNFeProcessamento(NFe.id_nota);
  gerarTX2NFe(NFe);
  for (std::string_view l : NFe.NFe) lote.Add(std::string(l));
  lote.Add("ignorarmodo=true");
  Nucleo->exibirLog("Enviando NFe...aguardando retorno da SEFAZ", clBlack);
  const std::string resposta =
      Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFeEnvia, {"arquivo=" + net::FormEncode(lote.Text())});
  Nucleo->validaException(resposta);
  const std::vector<std::string> linhas = ConsultaLote(Nucleo, numeroLote);
  // Without any line `retorno` stays as the caller passed it and the invoice stays in processing.
  // Otherwise the first line is enough, as the batch holds one invoice.
  if (linhas.empty()) return;
  retorno = Nucleo->tratarRetornoContingencia(NFe.id_nota, chave, false, formaEmissao().descricao, linhas[0]);
  aplicarRetornoNFe(retorno, false);
  Vista->exibirRetorno(retorno, "NFe");
}

// Throws when the Manager refuses, so callers go on to change the invoice only after a discard
// that worked.
void TeDoc_NFe::descartarNFe(const std::string& chave) {
  try {
    const std::string resposta =
        Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFeDescarta, {"chaveNota=" + net::FormEncode(chave)});
    Nucleo->validaException(resposta);
  } catch (const std::exception& e) {
    throw Exception(std::string("Problemas ao descartar NFe do Manager e-Doc!") + e.what());
  }
}

// Only fills `retorno`; the invoice changes when a caller hands that to aplicarRetornoNFe.
void TeDoc_NFe::consultarNFe(const std::string& chave, TRetornoManager& retorno, double id) {
  const std::string resposta = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFeConsultaChave + chave);
  retorno = Nucleo->interpretarRetornoManager(resposta, id);
}

// Prefers the XML that came with the answer and fetches it by key only when that is empty.
void TeDoc_NFe::gravarXMLNFe(const TRetornoManager& retorno) {
  std::string xml = retorno.xmlDestinatario;
  if (xml.empty()) xml = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFeXML + retorno.chaveAcesso);
  // An error text is not stored as XML: the method returns quietly and ARQUIVO_NFE keeps its
  // value.
  if (Nucleo->validaExceptionSemRetornarExcecao(xml) || AnsiUpperCase(xml).find("EXCEPTION") != std::string::npos) return;
  auto q = framework::ConsultaAvulsa("UPDATE NORVA_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :xml WHERE ID_NOTA_FISCAL = :id");
  q->ParamByName("xml")->SetAsMemo(xml);
  q->ParamByName("id")->SetAsFloat(retorno.id_documento);
  q->ExecSQL();
}

// Also records the database user who sends, which is why the restore list includes
// USUARIO_TRANSMISSAO.
void TeDoc_NFe::setarSituacaoNFeProcessamento(double id) {
  Nucleo->executarBloco("BEGIN\n"
                "  UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER)\n"
                "   WHERE ID_NOTA_FISCAL = :id_nota;\n"
                "  COMMIT;\n"
                "END;",
                "Problemas ao setar a NFe em processamento\r", {{"id_nota", Variant(id)}});
}

// dataAutorizacao goes in as text and has to be day first with a 24-hour time, or TO_DATE fails
// and the state is not changed.
void TeDoc_NFe::setarSituacaoNFeAutorizada(const TRetornoManager& retorno) {
  if (retorno.situacao != "A") return;
  Nucleo->executarBloco("BEGIN\n"
                "  UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A',\n"
                "         DATA_AUTORIZACAO = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),\n"
                "         NUMERO_PROTOCOLO = :numero_protocolo\n"
                "   WHERE ID_NOTA_FISCAL = :id_nota;\n"
                "  COMMIT;\n"
                "END;",
                "Problemas ao setar a NFe para Autorizada\r",
                {{"data_autorizacao", Variant(retorno.dataAutorizacao)},
                 {"numero_protocolo", Variant(retorno.protocolo)},
                 {"id_nota", Variant(retorno.id_documento)}});
}

void TeDoc_NFe::setarSituacaoNFeDigitacao(double id) {
  Nucleo->executarBloco("BEGIN\n  UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :id_nota;\n  COMMIT;\nEND;",
                "Problemas ao setar a NFe em digitação\r", {{"id_nota", Variant(id)}});
}

void TeDoc_NFe::setarSituacaoNFeDenegada(double id) {
  Nucleo->executarBloco("BEGIN\n  NORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE(:id_nota);\n  COMMIT;\nEND;",
                "Problemas ao setar a situação da NFe para Denegada!\r", {{"id_nota", Variant(id)}});
}

// Unlike the setters, this block has no COMMIT. Inside the batch loop an error from it reaches the
// catch block that restores the invoices.
void TeDoc_NFe::validarRegraTransportadora(double id) {
  Nucleo->executarBloco("BEGIN\n  NORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA(:id_nota);\nEND;", "Problemas na Validação\r",
                {{"id_nota", Variant(id)}});
}
