-- The point of sale's resend: a coupon the terminal set aside ("I") and not marked as ignored
-- ("N"), the mark of a coupon still to be resolved from the off-line contingency (1), and the
-- protocol of a coupon's cancellation.
-- version 1

ALTER TABLE NORVA_PDV.CUPOM ADD (
  SITUACAO_CUPOM_IGNORADO       VARCHAR2(1) DEFAULT 'N',
  RESOLVER_CONTINGENCIA_OFFLINE NUMBER(1) DEFAULT 0,
  CANCELAMENTO_PROTOCOLO        VARCHAR2(20)
);
