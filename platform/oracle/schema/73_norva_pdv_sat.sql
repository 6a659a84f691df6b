-- The CF-e SAT of the point of sale: the company's answer delimiter, software house and document
-- model of the SAT, and each terminal's SAT device: the address of the Manager eDoc instance
-- beside it, its series, layout version, signature and the account its cookie line carries.
-- version 1

ALTER TABLE NORVA_PDV.PARAMETROS ADD (
  SAT_DELIMITADOR         VARCHAR2(5),
  SAT_ID_MODELO_DOCUMENTO NUMBER(10),
  CNPJ_SOFTWARE_HOUSE     VARCHAR2(14)
);

ALTER TABLE NORVA_PDV.PDV ADD (
  SAT_IP           VARCHAR2(100),
  SAT_PORTA        VARCHAR2(10),
  -- written into the coupon's SERIE_NFE when the device authorises it
  SAT_SERIE        NUMBER(3),
  SAT_VERSAO       VARCHAR2(10),
  SAT_SIGN_AC      VARCHAR2(344),
  -- the account of the SAT instance's cookie line
  SAT_EDOC_GRUPO   VARCHAR2(60),
  SAT_EDOC_USUARIO VARCHAR2(60),
  SAT_EDOC_SENHA   VARCHAR2(100)
);
