/*
 * Checks how close the slip numbers of a bank or account are to the end of their range, and shows
 * a modal warning when they reach it or come near. VerificaFaixaNossoNumero reads the counter and
 * the limits in one query, chooses the text and hands it to MostraMensagemNossoNumero, which
 * creates the form, waits for the user and releases it. The global form pointer is null again
 * after each message.
 */
#include "U_MensagemNossoNumero.h"
#include "framework/C_Consultas.h"

#include <memory>

#include "framework/C_Componentes.h"
#include "db/Field.h"
#include "db/Query.h"

using framework::Cria;

TF_MensagemNossoNumero* F_MensagemNossoNumero = nullptr;

TF_MensagemNossoNumero::TF_MensagemNossoNumero(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_MensagemNossoNumero");
  SetCaption("Limite da Faixa de Nosso Número atingido ...");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 460, 240);
  B_Sair->SetCaption("&Ok");
  lblMensagem = Cria<TLabel>(this, "lblMensagem", this);
  lblMensagem->SetAlignment(taCenter);
  lblMensagem->SetWordWrap(true);
  lblMensagem->SetAutoSize(false);
  lblMensagem->Font()->SetColor(clRed);
  lblMensagem->Font()->SetStyle(TFontStyles{fsBold});
  lblMensagem->SetBounds(8, 46, 436, 110);
  Label1 = Cria<TLabel>(this, "Label1", this);
  Label1->SetCaption(
      "Observação: Caso não deseje visualizar esta mensagem até que se atualize \r"
      "a Faixa de números válidos, acesse o cadastro de Contas Correntes \r"
      "e desmarque a opção de \"Exibir aviso de término da faixa\".");
  Label1->SetBounds(8, 164, 436, 48);
}

// Being a plain function, it receives both results already evaluated, so neither may depend on the
// outcome of the test.
Variant IIfVariant(const Variant& Valor1, const Variant& Valor2, const Variant& SeIgual, const Variant& SeDiferente) {
  return Valor1 == Valor2 ? SeIgual : SeDiferente;
}

void MostraMensagemNossoNumero(const std::string& Texto, const Variant& SeqNumeroConta) {
  Application->CreateForm(F_MensagemNossoNumero);
  // The destructor releases the form on every way out, including an exception from ShowModal, and
  // resets the pointer so that nothing later uses a released form.
  struct Libera {
    ~Libera() {
      if (F_MensagemNossoNumero) F_MensagemNossoNumero->Release();
      F_MensagemNossoNumero = nullptr;
    }
  } libera;
  F_MensagemNossoNumero->lblMensagem->SetCaption(Texto);
  F_MensagemNossoNumero->SeqNumeroConta = SeqNumeroConta;
  F_MensagemNossoNumero->ShowModal();
}

bool VerificaFaixaNossoNumero(const Variant& CodigoBanco, const Variant& SeqNumeroConta) {
  bool esgotada = false;
  try {
    // The numbering type, 'B' when null, decides whose counter is read: the bank's for 'B', the
    // account's otherwise. The limits come from the account in both cases.
    auto q = framework::ConsultaAvulsa(
        "SELECT /*PRG# 4405*/ NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,\n"
        "       DECODE(NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), 'B', NVL(B.NUMERO_BOLETO, 0), NVL(CC.NUMERO_BOLETO, 0)) NUMERO_BOLETO,\n"
        "       B.NOME NOME_BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO || '(' || CC.NOME || ')' NOME_CONTA,\n"
        "       CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, CC.QUANTIDADE_RESTA_MSG\n"
        "  FROM NORVA_FIN.BANCO B, NORVA_FIN.AGENCIA AG, NORVA_FIN.CONTA_CORRENTE CC\n"
        " WHERE AG.CODIGO_BANCO = B.CODIGO_BANCO\n"
        "   AND CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA\n"
        "   AND CC.CODIGO_BANCO = B.CODIGO_BANCO\n"
        "   AND TO_NUMBER(B.CODIGO_BANCO) = :CODIGO_BANCO\n"
        "   AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA");
    q->ParamByName("CODIGO_BANCO")->SetValue(CodigoBanco);
    q->ParamByName("SEQ_NUMERO_CONTA")->SetValue(SeqNumeroConta);
    q->Open();
    // Without a matching account or an upper limit there is nothing to compare, so the range
    // counts as not exhausted.
    if (q->IsEmpty() || q->FieldByName("NOSSO_NUMERO_FIM")->IsNull()) return false;
    const double ultimo = q->FieldByName("NUMERO_BOLETO")->AsFloat();
    const double proximo = ultimo + 1;
    const double fim = q->FieldByName("NOSSO_NUMERO_FIM")->AsFloat();
    const Variant tipo = q->FieldByName("TIPO_NUMERACAO_BOLETO")->Value();
    const std::string conta = "da conta corrente " + q->FieldByName("NOME_CONTA")->AsString();
    auto texto = [&](const std::string& inicio, const std::string& porBanco, const std::string& porConta) {
      return inicio + IIfVariant(tipo, Variant("B"), Variant(porBanco), Variant(porConta)).AsString() + "\r" +
             "Nosso-Número: " + "\r" + " Atual  -> " + FloatToStr(proximo) + "\r" + " Limite -> " +
             q->FieldByName("NOSSO_NUMERO_FIM")->AsString() + "\r" + "\r" + "Entre em contato com o Banco " +
             q->FieldByName("NOME_BANCO")->AsString() + ", para obter uma nova faixa.";
    };
    // With a limit of 1000, a last number of 999 makes the next one 1000: the message appears, but
    // the result stays false because 1000 can still be used. A last number of 1000 makes it 1001,
    // and the result is true.
    if (fim <= proximo) {
      esgotada = fim < proximo;
      MostraMensagemNossoNumero(texto("A faixa de nosso-número ", "acabou!", conta + " acabou!"), SeqNumeroConta);
    } else if (!q->FieldByName("QUANTIDADE_RESTA_MSG")->IsNull() &&
               fim <= ultimo + q->FieldByName("QUANTIDADE_RESTA_MSG")->AsFloat() &&
               q->FieldByName("FLAG_MENSAGEM")->AsInteger() == 1) {
      // With a limit of 1000 and a margin of 50, this warning starts once the last number used
      // reaches 950.
      MostraMensagemNossoNumero(texto("A faixa de nosso-número atual ", "está acabando!!", conta + " está acabando!!"),
                                SeqNumeroConta);
    }
  } catch (const std::exception&) {
  }
  return esgotada;
}
