-- What the electronic-document manager reads of the demo carrier beyond its Manager eDoc
-- parameters: the office clerk's entity (the printing preference is kept by it) and the
-- commercial parameters' FS-DA permission.

-- 401 the office clerk NORVA, who issues the manifests
INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (401, 1);
UPDATE NORVA_RH.FUNCIONARIO SET ID_ENTIDADE = 401 WHERE CODIGO_FUNCIONARIO = 20;

UPDATE NORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 1 WHERE CODIGO_EMPRESA = 1;
UPDATE NORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0 WHERE CODIGO_EMPRESA = 2;

UPDATE NORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'PDF;Expedição - Térreo', ID_CSRT_RESP_TECNICO = '01'
 WHERE CODIGO_EMPRESA = 1;
