// The carrier's e-mail after a load's send: for each load holding an authorised invoice of the
// selection, whose carrier asks for it, one message per block of at most ten of the load's
// invoices, from the carrier's template, queued once per address of the carrier.
#include "U_eDoc_NFe.h"

#include "db/Field.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/SysUtils.h"
#include "rtl/MailHeader.h"

namespace {

// A load with 23 invoices is sent as blocks of 10, 10 and 3, because the counter starts again at
// zero after each block.
constexpr int kNotasPorMensagem = 10;

// Replaces every occurrence and ignores letter case, so a template may write <PLACA_VEICULO> as
// well. A text without the marker comes back unchanged.
std::string Substitui(const std::string& texto, const std::string& marca, const std::string& valor) {
  return StringReplace(texto, marca, valor, rfReplaceAll | rfIgnoreCase);
}

}  // namespace

void TeDoc_NFe::EnviarEmailTransportadora(TQuery* query) {
  Q_Transportadora->Close();
  // Key 15 is emptied before the loop fills it, so that ids left by an earlier call do not join
  // this selection.
  LimpaClausulaIn(15);
  for (query->First(); !query->Eof(); query->Next())
    if (query->FieldByName("SITUACAO")->AsString() == "A") InsereClausulaIn(15, query->FieldByName("ID_NOTA_FISCAL")->Value());
  Q_Transportadora->Open();
  // With no load to report, the method ends here and neither the opening nor the closing log line
  // appears.
  if (Q_Transportadora->IsEmpty()) return;
  Nucleo->exibirLog("Enviando e-mail para Transportadora ...", clBlack);
  // One company code goes into every address lookup below, so the selection is taken to belong to
  // a single company.
  const Variant empresa = query->FieldByName("CODIGO_EMPRESA")->Value();
  TQuery* t = Q_Transportadora;
  bool emBloco = false;
  int contador = 0;
  std::string assunto, mensagem, lista;
  double romaneio = 0, transportadora = 0, nota = 0, empresaNota = 0;
  while (!t->Eof()) {
    // Template, addresses and header values are read on a block's first row only. This must come
    // before t->Next(), because the placeholders are filled from the current row.
    if (!emBloco) {
      qryAutoTexto->Close();
      qryAutoTexto->ParamByName("ID_AUTO_TEXTO")->SetValue(t->FieldByName("ID_AUTO_TEXTO")->Value());
      qryAutoTexto->Open();
      Q_DadosEmailTransp->Close();
      Q_DadosEmailTransp->ParamByName("sequencial_transportadora")->SetValue(t->FieldByName("SEQUENCIAL_TRANSPORTADORA")->Value());
      Q_DadosEmailTransp->ParamByName("codigo_empresa")->SetValue(empresa);
      Q_DadosEmailTransp->Open();
      const std::string empresaNome = Q_DadosEmailTransp->FieldByName("RAZAO_SOCIAL")->AsString();
      // Fills all the markers but <lista_dados_notas>, which has to wait until the block's last
      // invoice has been added to the list.
      auto preenche = [&](std::string texto) {
        texto = Substitui(texto, "<placa_veiculo>", t->FieldByName("PLACA_VEICULO")->AsString());
        texto = Substitui(texto, "<sequencial_romaneio>", FloatToStr(t->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat()));
        texto = Substitui(texto, "<razao_social_empresa>", empresaNome);
        return Substitui(texto, "<razao_social_transportadora>", t->FieldByName("RAZAO_SOCIAL")->AsString());
      };
      assunto = preenche(qryAutoTexto->FieldByName("ASSUNTO")->AsString());
      mensagem = preenche(qryAutoTexto->FieldByName("MENSAGEM")->AsString());
      // the block's messages are about an invoice of its own load
      nota = t->FieldByName("ID_NOTA_FISCAL")->AsFloat();
      empresaNota = t->FieldByName("CODIGO_EMPRESA")->AsFloat();
      emBloco = true;
    }
    lista += "     Pedido: " + t->FieldByName("SEQUENCIAL_PEDIDO")->AsString() + "\r\n";
    lista += "     Nota: " + t->FieldByName("NOTA_SAIDA")->AsString() + "\r\n";
    lista += "     Data: " + FormatDateTime("dd/mm/yyyy", t->FieldByName("DATA_EMISSAO")->AsDateTime()) + "\r\n";
    lista += "     Chave de Acesso: " + t->FieldByName("CHAVE_ACESSO")->AsString() + "\r\n";
    lista += "     Peso Bruto: " + t->FieldByName("PESO_BRUTO")->AsString() + " Kg \r\n";
    lista += "     Valor Total: R$ " + t->FieldByName("VALOR_TOTAL")->AsString() + "\r\n";
    lista += "\r\n";
    // Load and carrier are copied before Next() moves the cursor, because the comparison and the
    // log lines below still speak of the row just listed.
    romaneio = t->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat();
    transportadora = t->FieldByName("SEQUENCIAL_TRANSPORTADORA")->AsFloat();
    ++contador;
    t->Next();
    // Eof is tested first, so no field is compared after the last row. Blocks are cut by comparing
    // neighbours, which relies on the rows of one load coming together.
    const bool mesmoRomaneio = !t->Eof() && t->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat() == romaneio;
    if (mesmoRomaneio && contador < kNotasPorMensagem) continue;
    // Only a block cut by the size limit gets this mark. A load of exactly ten invoices ends
    // without it, since the next row is another load or the end.
    if (mesmoRomaneio) lista += "CONTINUE...";
    contador = 0;
    const std::string texto = Substitui(mensagem, "<lista_dados_notas>", lista);
    const std::string carrier = FloatToStr(transportadora);
    // A missing template or address is logged and the loop goes on, so one carrier's incomplete
    // setup does not hold back the others.
    if (qryAutoTexto->IsEmpty()) {
      Nucleo->exibirLog("Texto de E-mail da Transportadora (" + carrier + ") não configurado!", clBlack);
    } else if (Q_DadosEmailTransp->IsEmpty()) {
      Nucleo->exibirLog("Nenhum e-mail da Transportadora (" + carrier + ") configurado!", clBlack);
    } else {
      bool enviado = false;
      for (Q_DadosEmailTransp->First(); !Q_DadosEmailTransp->Eof(); Q_DadosEmailTransp->Next()) {
        // The try sits inside the address loop, so an insert that fails is logged and the
        // remaining addresses are still served. One success is enough for the final "enviado"
        // line.
        try {
          Q_InserirNotificacao->ParamByName("id_notificacao")->SetAsFloat(RetornaSequence("NORVA.SQ_NOTIFICACAO"));
          Q_InserirNotificacao->ParamByName("id_processo_notificacao")
              ->SetValue(qryAutoTexto->FieldByName("ID_PROCESSO_NOTIFICACAO")->Value());
          Q_InserirNotificacao->ParamByName("remetente")->SetAsString(MailHeaderText(Q_DadosEmailTransp->FieldByName("REMETENTE")->AsString()));
          Q_InserirNotificacao->ParamByName("destinatario")->SetAsString(MailHeaderText(Q_DadosEmailTransp->FieldByName("DESTINO")->AsString()));
          Q_InserirNotificacao->ParamByName("assunto")->SetAsString(MailHeaderText(assunto));
          Q_InserirNotificacao->ParamByName("mensagem")->SetAsString(texto);
          // The notification's key is the first invoice of the block, whichever others the message
          // lists.
          Q_InserirNotificacao->ParamByName("chave")->SetAsString(FloatToStr(nota));
          Q_InserirNotificacao->ParamByName("codigo_empresa")->SetAsFloat(empresaNota);
          Q_InserirNotificacao->ExecSQL();
          enviado = true;
        } catch (const std::exception&) {
          Nucleo->exibirLog("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário", clBlack);
        }
      }
      if (enviado)
        Nucleo->exibirLog("E-mail do Romaneio (" + FloatToStr(romaneio) + ") enviado para Transportadora (" + carrier + ").",
                          clBlack);
    }
    // Makes the next row reload template and header values, even when the same load continues in a
    // new block.
    emBloco = false;
    lista.clear();
  }
  Nucleo->exibirLog("Envio de email para Transportadora finalizado.", clBlack);
}
