-- Printing through the manager: the carrier prints its invoices as print jobs on the Manager's
-- printers and still prints a cancelled one (stamped "Cancelado"); the services branch prints the
-- Manager's PDF files on its own printer.
UPDATE NORVA_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 0, NFE_TARJA_CANCELADA = 1 WHERE CODIGO_EMPRESA = 1;
UPDATE NORVA_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1, NFE_TARJA_CANCELADA = 0 WHERE CODIGO_EMPRESA = 3;
