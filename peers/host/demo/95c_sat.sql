-- The CF-e SAT of terminal 1: the Manager eDoc instance beside its SAT device answers on
-- 127.0.0.1:8096 with ";" between fields (./dev run starts it with
-- peers/host/demo/manager-edoc-sat-accounts.json).
UPDATE NORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = ';', SAT_ID_MODELO_DOCUMENTO = 59,
  CNPJ_SOFTWARE_HOUSE = '16716114000172'
 WHERE CODIGO_EMPRESA = 1;
UPDATE NORVA_PDV.PDV SET SAT_IP = '127.0.0.1', SAT_PORTA = '8096', SAT_SERIE = 1, SAT_VERSAO = '0.08',
  SAT_SIGN_AC = 'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT', SAT_EDOC_GRUPO = 'SERRAAZUL',
  SAT_EDOC_USUARIO = 'norva', SAT_EDOC_SENHA = 'demo-serra-azul'
 WHERE SEQUENCIAL_PDV = 1;
