// NORVA_VEN.PKG_PEDIDO: what the card-payment checkout asks of a sales order.
//   BUSCA_VALOR_PRE_AUTORIZACAO(p_sequencial_pedido): the amount to pre-authorise on the card, the
//     order's VALOR increased by its PREC_ACRESC_PRE_AUTORIZADO percent, rounded to cents; Null for
//     an order that does not exist.
//   ATUALIZA_PERC_PRE_AUTORIZACAO(p_sequencial_pedido): the order takes the percentage of its
//     collection species (0 when the species gives none), before a payment link is made.
//   INSERIR_NOTIFICACAO_LINK_PGTO(p_sequencial_pedido): queues the e-mail that sends the customer
//     the order's payment link, from the species' text (ID_AUTO_TEXTO_INTEGRACAO) with
//     "<URL_LINK>" and "<NUMERO_PEDIDO>" replaced; nothing without a text, a link or a customer
//     e-mail. The sender, the address and the subject are header fields of the mail: their line
//     breaks become blanks, so that no text of the database adds a header line.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

void RegisterPkgPedido() {
  auto& r = Routines::Instance();
  r.Add({"NORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"PEDIDO", c.Arg(0)}};
           auto cur = c.session.Execute(
               "SELECT ROUND(NVL(VALOR, 0) * (1 + NVL(PREC_ACRESC_PRE_AUTORIZADO, 0) / 100), 2)"
               "  FROM NORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO",
               binds);
           return cur && cur->Next() ? cur->Get(0) : Value::Null();
         }});
  r.Add({"NORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO", false, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"PEDIDO", c.Arg(0)}};
           c.session.Execute(
               "UPDATE NORVA_VEN.PEDIDO P SET PREC_ACRESC_PRE_AUTORIZADO ="
               " NVL((SELECT E.PREC_ACRESC_PRE_AUTORIZADO FROM NORVA_FIN.ESPECIE_COBRANCA E"
               "       WHERE E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0)"
               " WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO",
               binds);
           return Value::Null();
         }});
  r.Add({"NORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO", false, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds = {{"PEDIDO", c.Arg(0)}};
           c.session.Execute(
               "INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,"
               " TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
               " SELECT NORVA.SQ_NOTIFICACAO.NEXTVAL, T.ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E',"
               "        TRANSLATE(N.REMETENTE_DEFAULT, CHR(13) || CHR(10), '  '), TRANSLATE(C.E_MAIL, CHR(13) || CHR(10), '  '),"
               "        TRANSLATE(T.ASSUNTO, CHR(13) || CHR(10), '  '),"
               "        REPLACE(REPLACE(T.MENSAGEM, '<URL_LINK>', P.URL_LINK), '<NUMERO_PEDIDO>', P.NUMERO_PEDIDO),"
               "        0, 'NORVA_VEN.PEDIDO', P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA"
               "   FROM NORVA_VEN.PEDIDO P, NORVA_FIN.ESPECIE_COBRANCA E, NORVA.AUTO_TEXTO T,"
               "        NORVA.PROCESSO_NOTIFICACAO N, NORVA_FIN.CLIENTE C"
               "  WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
               "    AND T.ID_AUTO_TEXTO = E.ID_AUTO_TEXTO_INTEGRACAO"
               "    AND N.ID_PROCESSO_NOTIFICACAO (+) = T.ID_PROCESSO_NOTIFICACAO"
               "    AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND C.E_MAIL IS NOT NULL AND P.URL_LINK IS NOT NULL",
               binds);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
