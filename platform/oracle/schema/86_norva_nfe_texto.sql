-- version 1
-- What the NF-e text reads per invoice, found in the order it is read: the items by number, the
-- outgoing invoice of a card payment, the instalments by due date, the referenced documents by
-- kind and the parties allowed to fetch the XML.
CREATE INDEX NORVA_NFE.IX_ITEM_NOTA_NOTA_NUMERO ON NORVA_NFE.ITEM_NOTA (ID_NOTA_FISCAL, NUMERO_ITEM);
CREATE INDEX NORVA_MAT.IX_NOTA_SAIDA_NOTA_FISCAL ON NORVA_MAT.NOTA_SAIDA (ID_NOTA_FISCAL);
CREATE INDEX NORVA_NFE.IX_DUPLICATA_NOTA_VENCIMENTO ON NORVA_NFE.DUPLICATA_NOTA
  (ID_NOTA_FISCAL, DATA_VENCIMENTO, ID_DUPLICATA_NOTA);
CREATE INDEX NORVA_NFE.IX_NOTA_FISCAL_REF_TIPO ON NORVA_NFE.NOTA_FISCAL_REFERENCIADA
  (ID_NOTA_FISCAL, TIPO, ID_NOTA_FISCAL_REFERENCIADA);
CREATE INDEX NORVA_NFE.IX_NOTA_FISCAL_AUT_XML_ORDEM ON NORVA_NFE.NOTA_FISCAL_AUTORIZA_XML
  (ID_NOTA_FISCAL, ID_NOTA_FISCAL_AUTORIZA_XML);
-- version 2
-- The invoice's billing e-mails of one entity by their id, and the items' export and import
-- counts read from the index alone.
CREATE INDEX NORVA_VEN.IX_ENTIDADE_EMAIL_TIPO ON NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE, TIPO_MAIL, ID_ENTIDADE_EMAIL);
CREATE INDEX NORVA_NFE.IX_ITEM_NOTA_NOTA_ITEM ON NORVA_NFE.ITEM_NOTA (ID_NOTA_FISCAL, ID_ITEM_NOTA, NUMERO_DRAWBACK);
-- version 3
-- The e-mails keep the index of their entity alone: lists of an entity's addresses that name no
-- order come in the order they were written.
DROP INDEX NORVA_VEN.IX_ENTIDADE_EMAIL_TIPO;
