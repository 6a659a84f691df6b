-- What the database cancel of an invoice keeps of the cancellation dialog's answer: the motive
-- ('D' given-up sale, 'N' new billing), the closed physical reception that took the goods back,
-- the destination order the expedited boxes went to, the reprint indicator and the user.
-- version 1

ALTER TABLE NORVA_NFE.NOTA_FISCAL ADD (
  MOTIVO_CANCELAMENTO         VARCHAR2(1),
  ID_RECEPCAO_CANCELAMENTO    NUMBER(10),
  PEDIDO_DESTINO_CANCELAMENTO NUMBER(10),
  REIMPRIME_CANCELAMENTO      NUMBER(1),
  USUARIO_CANCELAMENTO        VARCHAR2(30)
);
