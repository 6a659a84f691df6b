// Sending manifests: the Send button's guard and dispatch, the checks of the selection (the load
// invoices of each manifest, one emitter), the status and certificate check, and the batch: TX2
// texts built first, manifests marked in processing only when every text is ready, one post, one
// consultation per key in the answer, and each result applied to its manifest.

#include <algorithm>
#include <optional>

#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

namespace {

const char* const kCamposConsultaLote =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtEncerramento,nprotenc,nlote";

using edoc::Recusa;

// What a manifest holds before the batch touches it, put back when the batch fails unposted.
edoc::SituacoesAnteriores AnterioresMDFe(TQuery* selecao) {
  edoc::SituacoesAnteriores a("NORVA_FIS.MDFE", "ID_MDFE",
                              {"SITUACAO_MDFE", "FORMA_EMISSAO", "CONTINGENCIA_DATA", "CONTINGENCIA_JUSTIFICATIVA"});
  a.LeSelecao(selecao);
  return a;
}

}  // namespace

void TeDoc_MDFe::verificarNotasCargaMDFe(TQuery* selecao) {
  auto q = framework::ConsultaAvulsa(
      "SELECT M.NUMERO_MDFE\n"
      "  FROM NORVA_FIS.MDFE M, NORVA_MAT.NOTA_SAIDA N, NORVA_NFE.NOTA_FISCAL F\n"
      " WHERE M.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO\n"
      "   AND N.ID_NOTA_FISCAL = F.ID_NOTA_FISCAL\n"
      "   AND M.ID_MDFE = :ID_MDFE\n"
      "   AND N.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
      "   AND F.SITUACAO NOT IN ('A', 'T', 'C')\n"
      "   AND NOT (F.SITUACAO = 'D' AND F.FORMA_EMISSAO = 2)\n"
      "   AND ROWNUM = 1");
  // Every manifest of the selection is checked, not only the first.
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    if (selecao->FieldByName("SEQUENCIAL_ROMANEIO")->IsNull()) continue;
    q->Close();
    q->ParamByName("ID_MDFE")->SetValue(selecao->FieldByName("ID_MDFE")->Value());
    q->ParamByName("SEQUENCIAL_ROMANEIO")->SetValue(selecao->FieldByName("SEQUENCIAL_ROMANEIO")->Value());
    q->Open();
    if (!q->IsEmpty())
      Recusa("Atenção! Não foi possível transmitir MDFe: Documento " +
             selecao->FieldByName("NUMERO_MDFE")->AsString() + "\r" +
             "Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
  }
  selecao->First();
}

void TeDoc_MDFe::configurarParametrosMDFe(TQuery* selecao) {
  std::string cnpj;
  Variant empresa;
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    const std::string este = SemMascaraCNPJ(selecao->FieldByName("EMITENTE_CNPJ")->AsString());
    const Variant estaEmpresa = selecao->FieldByName("CODIGO_EMPRESA")->Value();
    if (selecao->RecNo() > 1 && (este != cnpj || VarToStr(estaEmpresa) != VarToStr(empresa)))
      Recusa("Atenção! Os MDFe selecionados são de emitentes diferentes!\rSelecione MDFe de um único emitente "
             "para prosseguir.");
    cnpj = este;
    empresa = estaEmpresa;
  }
  selecao->First();
  if (selecao->IsEmpty()) return;
  if (cnpj.empty() || cnpj.find_first_not_of('0') == std::string::npos)
    Recusa("Atenção! O MDFe " + selecao->FieldByName("NUMERO_MDFE")->AsString() +
           " não possui o CNPJ do emitente!\rLibere o MDFe novamente para prosseguir.");
  Q_MDFe->Locate("ID_MDFE", selecao->FieldByName("ID_MDFE")->Value());
  Nucleo->configurarParametrosEDoc(Variant(cnpj));
}

void TeDoc_MDFe::enviarMDFe(TQuery* selecao) {
  selecao->First();
  verificarNotasCargaMDFe(selecao);
  edoc::AcaoSobreSelecao(Nucleo, [this, selecao] { remarcarSelecaoMDFe(selecao); }, [&] {
    if (!validarSelecaoMDFe("E")) return;
    configurarParametrosMDFe(selecao);
    if (!selecao->IsEmpty()) {
      consultarStatusServicoMDFe();
      if (certificadoVencidoMDFe) {
        Nucleo->exibirLog("Envio não realizado: o certificado digital está vencido. Nenhum MDFe foi alterado.", clRed);
        remarcarSelecaoMDFe(selecao);
        return;
      }
    }
    Nucleo->RichProgresso()->Lines()->Clear();
    TRetornoManager retorno;
    enviarLoteMDFe(selecao, retorno);
    Nucleo->exibirLog("", clBlack);
    remarcarSelecaoMDFe(selecao);
  });
}

void TeDoc_MDFe::enviarLoteMDFe(TQuery* selecao, TRetornoManager& result) {
  edoc::RecusaNumeracaoAutomatica(Nucleo->verificarNumeracaoAutomatica("MDFE"), "MDF-e");
  Nucleo->exibirLog("Montando lote de envio MDFe...", clBlack);
  const double lote = RetornaSequence("norva_fis.sq_mdfe_numero_lote");
  std::string texto = "Formato=tx2\r\n";
  std::vector<TMDFe> registros;
  std::string numeros;
  // The texts are built before any manifest is marked: a failure on the way leaves all of them
  // as they were.
  edoc::SituacoesAnteriores anteriores = AnterioresMDFe(selecao);
  bool textosGravados = false;
  try {
    std::optional<LoteTX2MDFe> construcao(std::in_place, *Nucleo);
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      TMDFe rec;
      rec.id_mdfe = selecao->FieldByName("ID_MDFE")->AsInteger();
      setarFormaEmissaoMDFe(rec);
      gerarTX2MDFe(rec, lote, false);
      for (const std::string& l : rec.MDFe) texto += l + "\r\n";
      const std::string numero = std::to_string(selecao->FieldByName("NUMERO_MDFE")->AsInteger());
      numeros += (numeros.empty() ? "" : ", ") + numero;
      Nucleo->exibirLog("MDFe " + numero + " adicionado ao lote.", clBlack);
      registros.push_back(std::move(rec));
    }
    construcao.reset();
    // the texts of the batch in one transaction, then the manifests in processing
    gravarTX2MDFe(registros);
    textosGravados = true;
    // Typing to processing in one conditional update each: a manifest another station took
    // first ends the batch, and is not put back with the others.
    for (const TMDFe& rec : registros)
      if (!marcarMDFeProcessamento(rec.id_mdfe, "D")) {
        anteriores.Esquece(Variant(rec.id_mdfe));
        selecao->Locate("ID_MDFE", Variant(rec.id_mdfe));
        throw Exception("Atenção! O MDFe " + selecao->FieldByName("NUMERO_MDFE")->AsString() +
                        " não está mais em Digitação: outra estação já o enviou. Nenhum MDFe foi enviado.");
      }
  } catch (const std::exception& e) {
    const std::string texto_erro = e.what();
    if (!textosGravados) gravarTX2MDFe(registros);  // the texts built before the failure
    anteriores.RestauraELanca(texto_erro);
  }

  Nucleo->exibirLog("Enviando Lote...aguardando retorno da SEFAZ", clBlack);
  std::string resposta;
  try {
    resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kMDFeEnvia, {"arquivo=" + net::FormEncode(texto)});
  } catch (const std::exception& e) {
    throw Exception(std::string(e.what()) + "\rO lote " + edoc::TextoInteiro(lote) +
                    " pode ter chegado ao Manager eDoc: os MDFe " + numeros +
                    " permanecem em Processamento. Utilize o botão Resolver.");
  }
  if (Nucleo->validaExceptionSemRetornarExcecao(resposta)) {
    // The Manager refused the batch: it holds none of these manifests.
    anteriores.Restaura();
    Nucleo->validaException(resposta);
  }

  // Only the keys of the batch are consulted, each once; every manifest of the batch ends with
  // a line saying what became of it.
  std::vector<std::string> pendentes;
  for (const TMDFe& rec : registros) pendentes.push_back(rec.chave_acesso);
  auto numeroDe = [&](const std::string& chave) {
    for (const TMDFe& rec : registros)
      if (rec.chave_acesso == chave && selecao->Locate("ID_MDFE", Variant(rec.id_mdfe)))
        return selecao->FieldByName("NUMERO_MDFE")->AsString();
    return chave;
  };
  for (const std::string& chave : Nucleo->chavesRetornoEnvio(resposta)) {
    const auto pendente = std::find(pendentes.begin(), pendentes.end(), chave);
    if (pendente == pendentes.end()) continue;
    pendentes.erase(pendente);
    try {
      const std::string bloco = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeConsultaCampos +
                                                     kCamposConsultaLote + "&Filtro=chave=" + chave);
      Nucleo->validaException(bloco);
      TStringList linhas;
      linhas.SetText(bloco);
      bool aplicado = false;
      for (int i = 0; i < linhas.Count() && !aplicado; ++i) {
        const std::string linha = linhas[i];
        const std::vector<std::string> campos = QuebraTexto(linha, Nucleo->delimitador);
        if (campos.size() < 2 || Trim(campos[1]) != chave || !selecao->Locate("CHAVE_ACESSO", Variant(chave))) continue;
        const TMDFe* rec = nullptr;
        for (const TMDFe& r : registros)
          if (r.chave_acesso == chave) rec = &r;
        const std::string forma = rec ? rec->descricaoFormaEmissao : std::string();
        result = Nucleo->tratarRetornoContingencia(selecao->FieldByName("ID_MDFE")->AsInteger(), chave, false, forma, linha);
        aplicarRetornoMDFe(result, false);
        exibirRetornoMDFe(result);
        aplicado = true;
      }
      if (!aplicado) throw Exception("a consulta do Manager eDoc não trouxe a situação do MDFe.");
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      std::string texto = e.what();
      if (texto.find("permanece em Processamento") == std::string::npos)
        texto += " O MDFe permanece em Processamento. Utilize o botão Resolver.";
      Nucleo->exibirLog("MDFe: " + numeroDe(chave) + " : " + texto, clRed);
    }
  }
  for (const std::string& chave : pendentes)
    Nucleo->exibirLog("MDFe: " + numeroDe(chave) +
                          " : o Manager eDoc não devolveu este MDFe na resposta do lote; ele permanece em Processamento. "
                          "Utilize o botão Resolver.",
                      clRed);
}
