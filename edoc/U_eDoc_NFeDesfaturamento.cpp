// "Desfazer Faturamento" of the load's ticked notes and "Desfazer Manifestação" of the trip's
// ticked CT-e. Each note's undo starts with the reclassification webhook of its load, posted with
// no transaction open: a refusal stops before the note is touched; then the note is undone and
// committed in a transaction of its own. A note the webhook heard of and whose undo then failed
// is still billed: the next undo posts again and undoes it.
#include <string>

#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Exception.h"
#include "ui/Dialogs.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"

// Deletes all the sale's control rows at once. The block holds no COMMIT, so inside
// desfazerFaturamento the deletion stands or falls with the rest of that note's undo.
void TeDoc_NFe::excluirControleICMSSTRetido(double SequencialNotaSaida) {
  auto q = framework::ConsultaAvulsa(
      "BEGIN DELETE FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA; END;");
  q->ParamByName("P_NOTA_SAIDA")->SetAsFloat(SequencialNotaSaida);
  q->ExecSQL();
}

// Undoes the ticked notes one at a time, each committed before the next begins. When one fails,
// the notes before it stay undone and the ones after it are not reached. Both questions come
// before the buttons are disabled, so answering no leaves the screen as it was.
void TeDoc_NFe::desfazerFaturamento() {
  TQuery* selecao = selecionarNFe();
  verificaSelecaoFaturamento(selecao);
  if (MessageDlg("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", mtConfirmation, {mbYes, mbNo}) !=
      mrYes)
    Abort();
  TQuery* notas = Q_Romaneio;
  // Read from the row the cursor stands on, before the loop moves it. With 3 re-deliveries in the
  // load and 2 counted as selected the user is asked to confirm; with 3 and 3, or none in the
  // load, there is no question.
  const int reentregas = notas->FieldByName("QTDE_REENTREGA")->AsInteger();
  if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado &&
      MessageDlg("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?",
                 mtConfirmation, {mbYes, mbNo}) != mrYes)
    Abort();
  Vista->habilitarBotoes(false, false);
  auto desfaz = framework::ConsultaAvulsa(
      "BEGIN NORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); END;");
  auto controles = framework::ConsultaAvulsa(
      "SELECT ID_CONTROLE_ICMSST_RETIDO FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA");
  try {
    for (notas->First(); !notas->Eof(); notas->Next()) {
      if (notas->FieldByName("SEL")->AsInteger() != 1) continue;
      enviarReclassificacao(notas->FieldByName("SEQUENCIAL_ROMANEIO")->AsString(), "D");
      edoc::IniciaTransacao();
      desfaz->ParamByName("seq_romaneio")->SetAsFloat(notas->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat());
      desfaz->ParamByName("sequencial_pedido")->SetAsFloat(notas->FieldByName("SEQUENCIAL_PEDIDO")->AsFloat());
      desfaz->ExecSQL();
      // A re-delivery skips the ICMS-ST part: its control rows are neither given back nor deleted.
      if (notas->FieldByName("REENTREGA")->AsString() == "Não") {
        const double saida = notas->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat();
        controles->Close();
        controles->ParamByName("SEQUENCIAL_NOTA_SAIDA")->SetAsFloat(saida);
        controles->Open();
        if (!controles->IsEmpty()) {
          // Giving back comes before deleting, since it finds the purchases through the very rows
          // the next call removes. Both run inside the transaction opened above, so the restore
          // adds no COMMIT of its own.
          restaurarControleICMSSTRetido(notas->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsString());
          excluirControleICMSSTRetido(saida);
        }
      }
      edoc::ConfirmaTransacao();
    }
  } catch (const std::exception&) {
    // Takes back only the note in progress, as the earlier ones are already committed. The buttons
    // and the ticks are restored before the exception goes on to the caller.
    edoc::DesfazTransacao();
    Vista->habilitarBotoes(true, false);
    remarcarSelecao(selecao);
    throw;
  }
  MessageDlg("Processamento Concluído!", mtInformation, {mbOK});
  remarcarSelecao(selecao);
  Vista->habilitarBotoes(true, false);
}

// The CT-e counterpart of desfazerFaturamento, with the selection checked by the NF-e family's own
// routine. Each ticked CT-e is committed separately by desfaturarCTe, so a failure halfway keeps
// the earlier ones undone.
void TeDoc_CTe::desfazerFaturamentoCTe(int sequencialRomaneio) {
  VerificaPermissaoFaturarCTe();
  TQuery* selecao = selecionarCTe();
  FamiliaNFe->verificaSelecaoFaturamento(selecao);
  if (MessageDlg("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", mtConfirmation, {mbYes, mbNo}) != mrYes)
    Abort();
  Vista->habilitarBotoes(false, false);
  TQuery* viagem = Q_Viagem;
  // The trip's id is taken once, before the loop, and used for all the ticked CT-e.
  const int idViagem = viagem->FieldByName("ID_CTE_VIAGEM")->AsInteger();
  try {
    for (viagem->First(); !viagem->Eof(); viagem->Next())
      if (viagem->FieldByName("SEL")->AsInteger() == 1)
        desfaturarCTe(idViagem, viagem->FieldByName("ID_CTE")->AsInteger(), sequencialRomaneio);
  } catch (const std::exception&) {
    edoc::DesfazTransacao();
    Vista->habilitarBotoes(true, false);
    remarcarSelecaoCTe(selecao);
    throw;
  }
  MessageDlg("Processamento Concluído!", mtInformation, {mbOK});
  remarcarSelecaoCTe(selecao);
  Vista->habilitarBotoes(true, false);
}

// Chooses between two package procedures. The load's version is used when sequencialRomaneio is
// not zero and some CT-e is tied to a sale note of that load; the query tests the load as a whole,
// not this IdCTe. Zero goes straight to the trip's version.
void TeDoc_CTe::desfaturarCTe(int IdViagem, int IdCTe, int sequencialRomaneio) {
  bool doRomaneio = false;
  if (sequencialRomaneio != 0) {
    auto q = framework::ConsultaAvulsa(
        "SELECT P.ID_CTE_VIAGEM\n"
        "  FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P, NORVA_MAT.NOTA_SAIDA S, NORVA_FIS.CTE C\n"
        " WHERE S.SEQUENCIAL_NOTA_SAIDA = P.SEQUENCIAL_NOTA_SAIDA AND C.ID_CTE_VIAGEM_PEDIDO = P.ID_CTE_VIAGEM_PEDIDO\n"
        "   AND S.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    q->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsInteger(sequencialRomaneio);
    q->Open();
    doRomaneio = !q->IsEmpty();
  }
  auto bloco = framework::ConsultaAvulsa(doRomaneio
                                             ? "BEGIN NORVA_FIS.pkg_cte.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte); END;"
                                             : "BEGIN NORVA_FIS.pkg_cte.DESFATURAR_CTE(:p_id_viagem, :p_id_cte); END;");
  // The load's block has no p_id_viagem, so the parameter is set only for the trip's block.
  if (!doRomaneio) bloco->ParamByName("p_id_viagem")->SetAsInteger(IdViagem);
  bloco->ParamByName("p_id_cte")->SetAsInteger(IdCTe);
  // There is no handler here: if the procedure fails, the transaction is left open and the catch
  // in desfazerFaturamentoCTe rolls it back.
  edoc::IniciaTransacao();
  bloco->ExecSQL();
  edoc::ConfirmaTransacao();
}
