-- The vehicle's plate under the name the fleet screens and the integrations read.
-- version 1

-- views reading the old name (the freight letter's) follow the rename
ALTER TABLE NORVA_FRO.EQUIPAMENTO RENAME COLUMN PLACA TO NUMERO_PLACA;
