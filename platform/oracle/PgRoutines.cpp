// The server packages' functions that statements call row by row, with columns for arguments, in
// the server's own language: each computes what its C++ routine of platform/oracle/packages
// computes. A call whose arguments are binds and literals only is still made by the session.
#include <cstring>

#include "PgDialect.h"

namespace oracle::pg {

namespace {

// One row ties a registered routine to the server function that does its work. ServerFormOf reads
// the first two fields to tell how the function is called, ServerRoutinesSql joins the third into
// the script that makes it. Nothing compares the fields with each other: the name ServerFormOf
// derives from routine, and the types in parameters, must agree with the CREATE FUNCTION in sql,
// or the call finds no such function on the server. The pointers refer to string literals, so a
// row owns nothing and may be viewed without copying.
struct ServerRoutine {
  // Compared exactly and with case, so it is written in upper case here and must be asked for in
  // the same form. It holds a schema and a function, or a schema, a package and a function:
  // NORVA.EXTENSO has one dot, NORVA.PKG_ERRO.MENSAGEM_PKG has two, and the second dot decides
  // whether the server name is quoted. Each name may stand in one row only, since ServerFormOf
  // goes on after a match and a second row would add its parameters to those of the first.
  const char* routine;     // as registered
  // In the order of the function's own parameters, with no space after a comma, because
  // ServerFormOf cuts at the commas and trims nothing: "numeric, text" would give a type named "
  // text". For the same reason a type cannot carry a precision such as numeric(10,2), which would
  // be cut in two. An empty string means no parameters, as for NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO.
  // A parameter with a default is listed too: VALOR_ABERTO has "numeric,oracle.date", although
  // p_data may be left out.
  const char* parameters;  // the server types of its parameters, by commas
  // Must end with a semicolon, as the rows are joined without a separator. A helper goes before
  // the function that uses it. The volatility follows what the body reads: functions that read
  // tables are STABLE, the one that takes a sequence value is VOLATILE, those that compute from
  // their arguments alone are IMMUTABLE. A body either writes pg_catalog before its built-in
  // functions and ||, or sets search_path to pg_catalog, so that the caller's search path cannot
  // put other functions in their place; on an SQL function that SET clause also keeps the server
  // from inlining it.
  const char* sql;         // CREATE OR REPLACE FUNCTION ... (one or more)
};

// Functions in PL/pgSQL are bound to the tables they read when they first run, so that they can
// be made before the schema files' views that call them.
const ServerRoutine kRoutines[] = {
    {"NORVA.SO_NUMERO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva.so_numero(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.regexp_replace(texto, '[^0-9]', '', 'g'), '') $$;
)SQL"},
    {"NORVA_PDV.SO_NUMERO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.so_numero(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva.so_numero(texto) $$;
)SQL"},
    // a new key at every call, also row by row inside one INSERT ... SELECT
    {"NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO", "", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.sq_pdv_log_tipo_emissao() RETURNS numeric LANGUAGE plpgsql VOLATILE
  AS $$ BEGIN RETURN pg_catalog.nextval('norva_pdv.seq_pdv_log_tipo_emissao'); END $$;
)SQL"},
    {"NORVA.RETIRA_ESPACOS", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva.retira_espacos(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.replace(texto, ' ', ''), '') $$;
)SQL"},
    {"NORVA.FORMATA_CNPJ", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva.formata_cnpj(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE pg_catalog.length(d)
           WHEN 14 THEN pg_catalog.substr(d, 1, 2) OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) pg_catalog.substr(d, 3, 3)
                        OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) pg_catalog.substr(d, 6, 3) OPERATOR(pg_catalog.||) '/'
                        OPERATOR(pg_catalog.||) pg_catalog.substr(d, 9, 4) OPERATOR(pg_catalog.||) '-' OPERATOR(pg_catalog.||) pg_catalog.substr(d, 13, 2)
           WHEN 11 THEN pg_catalog.substr(d, 1, 3) OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) pg_catalog.substr(d, 4, 3)
                        OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) pg_catalog.substr(d, 7, 3) OPERATOR(pg_catalog.||) '-'
                        OPERATOR(pg_catalog.||) pg_catalog.substr(d, 10, 2)
           ELSE texto END
    FROM (SELECT pg_catalog.regexp_replace(COALESCE(texto, ''), '[^0-9]', '', 'g') AS d) x $$;
)SQL"},
    // modulo 11 of the characters' codes less 48, weighted 2 to 9 from the right
    {"NORVA_MAT.CNPJ", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.modulo11(texto text) RETURNS integer LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  soma integer := 0;
  peso integer := 2;
BEGIN
  FOR i IN REVERSE pg_catalog.length(texto) .. 1 LOOP
    soma := soma + (pg_catalog.ascii(pg_catalog.substr(texto, i, 1)) - 48) * peso;
    peso := CASE WHEN peso = 9 THEN 2 ELSE peso + 1 END;
  END LOOP;
  RETURN CASE WHEN soma % 11 < 2 THEN 0 ELSE 11 - soma % 11 END;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.cnpj_caracteres(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.regexp_replace(COALESCE(texto, ''), '[^0-9A-Z]', '', 'g') $$;
CREATE OR REPLACE FUNCTION norva_mat.cnpj(texto text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN pg_catalog.length(c) = 14 AND pg_catalog.substr(c, 13, 2) ~ '^[0-9][0-9]$'
               AND norva_pg.modulo11(pg_catalog.substr(c, 1, 12)) = pg_catalog.ascii(pg_catalog.substr(c, 13, 1)) - 48
               AND norva_pg.modulo11(pg_catalog.substr(c, 1, 13)) = pg_catalog.ascii(pg_catalog.substr(c, 14, 1)) - 48
              THEN 'S' ELSE 'N' END
    FROM (SELECT norva_pg.cnpj_caracteres(texto) AS c) x $$;
)SQL"},
    // (cuf, data_emissao, cpf_cnpj, modelo, serie, numero, forma_emissao, codigo_numerico)
    {"NORVA_FIS.CHAVE_ACESSO", "numeric,oracle.date,text,numeric,numeric,numeric,numeric,numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fis.chave_acesso(cuf numeric, data_emissao oracle.date, cpf_cnpj text, modelo numeric,
                                                  serie numeric, numero numeric, forma_emissao numeric, codigo_numerico numeric)
  RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  emitente text;
  chave text;
BEGIN
  IF cuf IS NULL OR data_emissao IS NULL OR cpf_cnpj IS NULL OR modelo IS NULL OR serie IS NULL OR numero IS NULL
     OR forma_emissao IS NULL OR codigo_numerico IS NULL THEN
    RETURN NULL;
  END IF;
  emitente := pg_catalog.right(norva_pg.cnpj_caracteres(cpf_cnpj), 14);
  chave := pg_catalog.lpad((pg_catalog.trunc(cuf)::bigint % 100)::text, 2, '0')
        OPERATOR(pg_catalog.||) pg_catalog.to_char(data_emissao::timestamp, 'YYMM')
        OPERATOR(pg_catalog.||) pg_catalog.lpad(emitente, 14, '0')
        OPERATOR(pg_catalog.||) pg_catalog.lpad((pg_catalog.trunc(modelo)::bigint % 100)::text, 2, '0')
        OPERATOR(pg_catalog.||) pg_catalog.lpad((pg_catalog.trunc(serie)::bigint % 1000)::text, 3, '0')
        OPERATOR(pg_catalog.||) pg_catalog.lpad((pg_catalog.trunc(numero)::bigint % 1000000000)::text, 9, '0')
        OPERATOR(pg_catalog.||) (pg_catalog.trunc(forma_emissao)::bigint % 10)::text
        OPERATOR(pg_catalog.||) pg_catalog.lpad((pg_catalog.trunc(codigo_numerico)::bigint % 100000000)::text, 8, '0');
  RETURN chave OPERATOR(pg_catalog.||) norva_pg.modulo11(chave)::text;
END $$;
)SQL"},
    // 1 when the session's user may see the company: a user without rows in USUARIO_EMPRESA sees
    // every company, a user with rows the companies they name
    {"NORVA.PERMISSAO_EMPRESA", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva.permissao_empresa(p_empresa numeric) RETURNS integer LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  v_usuario text := pg_catalog.current_setting('norva.oracle_user', true);
BEGIN
  RETURN CASE WHEN EXISTS (SELECT 1 FROM norva_fis.empresa e WHERE e.codigo_empresa = p_empresa
                              AND (NOT EXISTS (SELECT 1 FROM norva.usuario_empresa u WHERE u.usuario = v_usuario)
                                   OR EXISTS (SELECT 1 FROM norva.usuario_empresa u
                                               WHERE u.usuario = v_usuario AND u.codigo_empresa = p_empresa)))
              THEN 1 ELSE 0 END;
END $$;
)SQL"},
    // 1 for a material composed only for expedition, else 0
    {"NORVA_MAT.COMPOSICAO_VIRTUAL", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_mat.composicao_virtual(p_material numeric) RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  v_composicao numeric;
BEGIN
  IF p_material IS NULL THEN
    RETURN 0;
  END IF;
  SELECT COALESCE(m.composicao_virtual, 0) INTO v_composicao FROM norva_mat.material m WHERE m.codigo_material = p_material;
  RETURN COALESCE(v_composicao, 0);
END $$;
)SQL"},
    {"NORVA_FRO.DESCRICAO_EQUIPAMENTO", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fro.descricao_equipamento(p_codigo numeric) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  v_descricao text;
BEGIN
  IF p_codigo IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT COALESCE(eq.descricao::text, '') OPERATOR(pg_catalog.||)
         COALESCE(' - ' OPERATOR(pg_catalog.||) eq.numero_placa::text, '')
    INTO v_descricao FROM norva_fro.equipamento eq WHERE eq.codigo_equipamento = p_codigo;
  RETURN NULLIF(v_descricao, '');
END $$;
)SQL"},
    {"NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_fis."pkg_mdfe.descricao_situacao"(situacao text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE situacao WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizado'
                       WHEN 'G' THEN 'Denegado' WHEN 'R' THEN 'Resolver' WHEN 'C' THEN 'Cancelado' WHEN 'E' THEN 'Encerrado' END $$;
)SQL"},
    {"NORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fis."pkg_mdfe.descricao_forma_emissao"(forma numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN forma IS NULL THEN NULL WHEN forma = 1 THEN 'Normal' ELSE 'Contingência' END $$;
)SQL"},
    {"NORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fis."pkg_mdfe.descricao_tipo_emitente"(tipo numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN tipo = 1 THEN 'Prestação de Serviço de Transporte' WHEN tipo = 2 THEN 'Transportador de Carga Própria' END $$;
)SQL"},
    {"NORVA_NFE.DESCRICAO_SITUACAO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_nfe.descricao_situacao(situacao text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE situacao WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                       WHEN 'C' THEN 'Cancelada' WHEN 'G' THEN 'Denegada' WHEN 'E' THEN 'Encerrada' WHEN 'R' THEN 'Resolver' END $$;
)SQL"},
    {"NORVA_NFE.DESCRICAO_FORMA_EMISSAO", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_nfe.descricao_forma_emissao(forma numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE pg_catalog.trunc(forma) WHEN 1 THEN 'Normal' WHEN 2 THEN 'Contingência' WHEN 4 THEN 'EPEC' WHEN 5 THEN 'FS-DA'
                                      WHEN 6 THEN 'SVC-AN' WHEN 7 THEN 'SVC-RS' WHEN 8 THEN 'SVC-SP' END $$;
)SQL"},
    {"NORVA_PDV.DESCRICAO_SITUACAO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.descricao_situacao(situacao text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE situacao WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'
                       WHEN 'G' THEN 'Denegada' WHEN 'C' THEN 'Cancelada' WHEN 'B' THEN 'Não Transmitida' END $$;
)SQL"},
    // an amount of money in Portuguese words: 1 to 999 by a trio, the groups of thousands,
    // millions and billions joined by ", " and the last one by " e " below a hundred or round
    {"NORVA.EXTENSO", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.trio_extenso(n integer) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  unidades text[] := ARRAY['um', 'dois', 'três', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove', 'dez', 'onze', 'doze',
                           'treze', 'quatorze', 'quinze', 'dezesseis', 'dezessete', 'dezoito', 'dezenove'];
  dezenas text[] := ARRAY['', 'vinte', 'trinta', 'quarenta', 'cinquenta', 'sessenta', 'setenta', 'oitenta', 'noventa'];
  centenas text[] := ARRAY['cento', 'duzentos', 'trezentos', 'quatrocentos', 'quinhentos', 'seiscentos', 'setecentos',
                           'oitocentos', 'novecentos'];
  partes text[] := '{}';
  resto integer := n % 100;
BEGIN
  IF n = 100 THEN
    RETURN 'cem';
  END IF;
  IF n / 100 > 0 THEN
    partes := partes || centenas[n / 100];
  END IF;
  IF resto >= 20 THEN
    partes := partes || dezenas[resto / 10];
    resto := resto % 10;
  END IF;
  IF resto > 0 THEN
    partes := partes || unidades[resto];
  END IF;
  RETURN array_to_string(partes, ' e ');
END $$;
CREATE OR REPLACE FUNCTION norva_pg.inteiro_extenso(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  valores bigint[] := ARRAY[1000000000, 1000000, 1000];
  um text[] := ARRAY['um bilhão', 'um milhão', 'mil'];
  varios text[] := ARRAY['bilhões', 'milhões', 'mil'];
  partes text[] := '{}';
  grupos integer[] := '{}';
  g integer;
  s text := '';
BEGIN
  FOR k IN 1 .. 3 LOOP
    g := n / valores[k];
    n := n % valores[k];
    IF g > 0 THEN
      partes := partes || CASE WHEN g = 1 THEN um[k] ELSE norva_pg.trio_extenso(g) || ' ' || varios[k] END;
      grupos := grupos || g;
    END IF;
  END LOOP;
  IF n > 0 THEN
    partes := partes || norva_pg.trio_extenso(n::integer);
    grupos := grupos || n::integer;
  END IF;
  FOR k IN 1 .. coalesce(array_length(partes, 1), 0) LOOP
    s := s || CASE WHEN k = 1 THEN ''
                   WHEN k = array_length(partes, 1) AND (grupos[k] < 100 OR grupos[k] % 100 = 0) THEN ' e '
                   ELSE ', ' END || partes[k];
  END LOOP;
  RETURN s;
END $$;
CREATE OR REPLACE FUNCTION norva.extenso(valor numeric) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  total bigint := round(abs(valor) * 100);
  reais bigint := total / 100;
  centavos integer := (total % 100)::integer;
  s text := '';
BEGIN
  IF valor IS NULL THEN
    RETURN NULL;
  END IF;
  IF reais > 0 THEN
    s := norva_pg.inteiro_extenso(reais) || CASE WHEN reais >= 1000000 AND reais % 1000000 = 0 THEN ' de reais'
                                                 WHEN reais = 1 THEN ' real' ELSE ' reais' END;
  END IF;
  IF centavos > 0 THEN
    s := s || CASE WHEN s = '' THEN '' ELSE ' e ' END || norva_pg.trio_extenso(centavos)
           || CASE WHEN centavos = 1 THEN ' centavo' ELSE ' centavos' END;
  END IF;
  RETURN CASE WHEN s = '' THEN 'zero real' ELSE s END;
END $$;
)SQL"},
    // the same in Spanish, upper case: "un" before "mil" and "millones", the cents as "con NN/100"
    {"NORVA.EXTENSO_ESPANHOL", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.trio_espanhol(n integer, apocope boolean) RETURNS text LANGUAGE plpgsql IMMUTABLE
  PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  unidades text[] := ARRAY['uno', 'dos', 'tres', 'cuatro', 'cinco', 'seis', 'siete', 'ocho', 'nueve', 'diez', 'once', 'doce',
                           'trece', 'catorce', 'quince', 'dieciséis', 'diecisiete', 'dieciocho', 'diecinueve', 'veinte',
                           'veintiuno', 'veintidós', 'veintitrés', 'veinticuatro', 'veinticinco', 'veintiséis',
                           'veintisiete', 'veintiocho', 'veintinueve'];
  decenas text[] := ARRAY['', '', 'treinta', 'cuarenta', 'cincuenta', 'sesenta', 'setenta', 'ochenta', 'noventa'];
  centenas text[] := ARRAY['ciento', 'doscientos', 'trescientos', 'cuatrocientos', 'quinientos', 'seiscientos',
                           'setecientos', 'ochocientos', 'novecientos'];
  resto integer := n % 100;
  s text := CASE WHEN n / 100 > 0 THEN centenas[n / 100] ELSE '' END;
  dec text := '';
BEGIN
  IF n = 100 THEN
    RETURN 'cien';
  END IF;
  IF resto < 30 THEN
    dec := CASE WHEN resto = 0 THEN '' WHEN apocope AND resto = 1 THEN 'un' WHEN apocope AND resto = 21 THEN 'veintiún'
                ELSE unidades[resto] END;
  ELSE
    dec := decenas[resto / 10];
    IF resto % 10 > 0 THEN
      dec := dec || ' y ' || CASE WHEN apocope AND resto % 10 = 1 THEN 'un' ELSE unidades[resto % 10] END;
    END IF;
  END IF;
  IF dec <> '' THEN
    s := s || CASE WHEN s = '' THEN '' ELSE ' ' END || dec;
  END IF;
  RETURN s;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.miles_espanhol(n integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog
  AS $$ SELECT CASE WHEN n = 1 THEN 'mil' ELSE norva_pg.trio_espanhol(n, true) || ' mil' END $$;
CREATE OR REPLACE FUNCTION norva.extenso_espanhol(valor numeric) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  centavos bigint := round(abs(valor) * 100);
  n bigint := centavos / 100;
  millones bigint := n / 1000000;
  resto integer := (n % 1000000)::integer;
  partes text[] := '{}';
  s text;
BEGIN
  IF valor IS NULL THEN
    RETURN NULL;
  END IF;
  IF n = 0 THEN
    partes := ARRAY['cero'];
  END IF;
  IF millones > 0 THEN
    IF millones / 1000 > 0 THEN
      partes := partes || norva_pg.miles_espanhol((millones / 1000)::integer);
    END IF;
    IF millones % 1000 > 0 THEN
      partes := partes || norva_pg.trio_espanhol((millones % 1000)::integer, true);
    END IF;
    partes := partes || CASE WHEN millones = 1 THEN 'millón' ELSE 'millones' END;
  END IF;
  IF resto / 1000 > 0 THEN
    partes := partes || norva_pg.miles_espanhol(resto / 1000);
  END IF;
  IF resto % 1000 > 0 THEN
    partes := partes || norva_pg.trio_espanhol(resto % 1000, false);
  END IF;
  s := array_to_string(partes, ' ');
  IF centavos % 100 > 0 THEN
    s := s || ' con ' || lpad((centavos % 100)::text, 2, '0') || '/100';
  END IF;
  RETURN translate(upper(s), 'áéíóúñ', 'ÁÉÍÓÚÑ');
END $$;
)SQL"},
    // the title's place among the titles of its first related note (or order), as three digits
    {"NORVA_FIN.PARCELA", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fin.parcela(p_titulo numeric) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  n bigint;
BEGIN
  SELECT count(*) INTO n
    FROM norva_fin.relacionamento_titulo_receber rx, norva_fin.titulo_receber x, norva_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = p_titulo
     AND rx.sequencial_nota_saida = (SELECT min(r.sequencial_nota_saida) FROM norva_fin.relacionamento_titulo_receber r
                                      WHERE r.sequencial_titulo_receber = p_titulo)
     AND x.sequencial_titulo_receber = rx.sequencial_titulo_receber
     AND (x.data_vencimento < t.data_vencimento
          OR (x.data_vencimento = t.data_vencimento AND x.sequencial_titulo_receber <= t.sequencial_titulo_receber));
  IF n = 0 THEN
    SELECT count(*) INTO n
      FROM norva_fin.relacionamento_titulo_receber rx, norva_fin.titulo_receber x, norva_fin.titulo_receber t
     WHERE t.sequencial_titulo_receber = p_titulo
       AND rx.sequencial_nota_saida IS NULL
       AND rx.sequencial_pedido = (SELECT min(r.sequencial_pedido) FROM norva_fin.relacionamento_titulo_receber r
                                    WHERE r.sequencial_titulo_receber = p_titulo AND r.sequencial_nota_saida IS NULL)
       AND x.sequencial_titulo_receber = rx.sequencial_titulo_receber
       AND (x.data_vencimento < t.data_vencimento
            OR (x.data_vencimento = t.data_vencimento AND x.sequencial_titulo_receber <= t.sequencial_titulo_receber));
  END IF;
  RETURN CASE WHEN n < 100 THEN lpad(greatest(n, 1)::text, 3, '0') ELSE n::text END;
END $$;
)SQL"},
    // the digits of the assignor code, zero-filled to the width of the bank (104: 6, 33: 7, 748: 5)
    {"NORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", "numeric,text", R"SQL(
CREATE OR REPLACE FUNCTION norva_fin."pkg_remessa.formata_codigo_cedente"(banco numeric, codigo text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  d text := regexp_replace(codigo, '[^0-9]', '', 'g');
  largura integer := CASE trunc(coalesce(banco, 0)) WHEN 104 THEN 6 WHEN 33 THEN 7 WHEN 748 THEN 5 ELSE 0 END;
BEGIN
  IF codigo IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN NULLIF(CASE WHEN length(d) >= largura THEN d ELSE repeat('0', largura - length(d)) || d END, '');
END $$;
)SQL"},
    // what is still open of a receivable title; null for an unknown title
    {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", "numeric,oracle.date", R"SQL(
CREATE OR REPLACE FUNCTION norva_fin."pkg_titulo_receber.valor_aberto"(p_titulo numeric, p_data oracle.date DEFAULT NULL)
  RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT coalesce(t.valor, 0) - coalesce(t.valor_recebido, 0) FROM norva_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = p_titulo);
END $$;
)SQL"},
    // the open value, after the due date with the fine and the daily interest, in cents
    {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO", "numeric,oracle.date", R"SQL(
CREATE OR REPLACE FUNCTION norva_fin."pkg_titulo_receber.valor_atualizado"(p_titulo numeric, p_data oracle.date)
  RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  aberto numeric := norva_fin."pkg_titulo_receber.valor_aberto"(p_titulo);
  dias integer;
  multa numeric;
  mora numeric;
BEGIN
  IF aberto IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT p_data::timestamp::date - t.data_vencimento::timestamp::date, coalesce(t.multa, 0), coalesce(t.mora_diaria, 0)
    INTO dias, multa, mora FROM norva_fin.titulo_receber t WHERE t.sequencial_titulo_receber = p_titulo;
  IF coalesce(dias, 0) > 0 THEN
    aberto := aberto + aberto * multa / 100 + mora * dias;
  END IF;
  RETURN round(aberto, 2);
END $$;
)SQL"},
    {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fin."pkg_titulo_receber.valor_recebido_todos"(p_titulo numeric) RETURNS numeric
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN coalesce((SELECT coalesce(t.valor_recebido, 0) FROM norva_fin.titulo_receber t
                     WHERE t.sequencial_titulo_receber = p_titulo), 0);
END $$;
)SQL"},
    // the titles of a withholding receipt, joined by ", "
    {"NORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_fis."pkg_comprovante_retencao_iva.retorna_titulos_comprovante"(p_id numeric) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT NULLIF(string_agg(t.numero_titulo::text, ', ' ORDER BY t.numero_titulo::text COLLATE "C"), '')
    FROM norva_fis.comprovante_retencao_iva_tit t WHERE t.id_relacionamento_retencao_iva = p_id);
END $$;
)SQL"},
    // the typeable line of the first of the invoice's receivables (by due date) that has one
    {"NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_nfe."pkg_nota_fiscal.linha_digitavel_nota"(p_id numeric) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT tr.linha_digitavel_boleto::text
    FROM norva_mat.nota_saida ns, norva_fin.relacionamento_titulo_receber r, norva_fin.titulo_receber tr
   WHERE ns.id_nota_fiscal = p_id AND r.sequencial_nota_saida = ns.sequencial_nota_saida
     AND tr.sequencial_titulo_receber = r.sequencial_titulo_receber AND tr.linha_digitavel_boleto IS NOT NULL
   ORDER BY tr.data_vencimento, tr.sequencial_titulo_receber LIMIT 1);
END $$;
)SQL"},
    // the date a technical note is in force from: the company's own row, then the environment's
    // ('P' or 'H', the codes 1 and 2 standing for them)
    {"NORVA_PDV.DATAVIGENCIANOTATECNICA", "text,numeric,text,numeric,text", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.datavigencianotatecnica(p_codigo text, p_empresa numeric, p_modelo text,
                                                             p_versao numeric, p_ambiente text)
  RETURNS oracle.date LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT v.data_vigencia FROM norva_pdv.nota_tecnica_vigencia v
   WHERE v.codigo_tecnico = p_codigo AND v.modelo_documento = p_modelo AND v.versao = p_versao
     AND (v.codigo_empresa IS NULL OR v.codigo_empresa = p_empresa)
     AND (v.ambiente IS NULL OR v.ambiente = CASE p_ambiente WHEN '1' THEN 'P' WHEN '2' THEN 'H' ELSE p_ambiente END)
   ORDER BY CASE WHEN v.codigo_empresa IS NULL THEN 1 ELSE 0 END, CASE WHEN v.ambiente IS NULL THEN 1 ELSE 0 END
   LIMIT 1);
END $$;
)SQL"},
    // a date and time of an NFC-e field, at the offset of Brasília
    {"NORVA_PDV.FORMAT_DATE_NFCE", "oracle.date", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.format_date_nfce(d oracle.date) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$ SELECT to_char(d::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00' $$;
)SQL"},
    // a value with `casas` decimals (0 to 10), '.' as the point, rounded half away from zero
    {"NORVA_PDV.FORMAT_VALOR_NFCE", "numeric,numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.format_valor_nfce(valor numeric, casas numeric) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  n integer := coalesce(trunc(casas), 2);
BEGIN
  IF valor IS NULL THEN
    RETURN NULL;
  END IF;
  IF n < 0 OR n > 10 THEN
    RAISE EXCEPTION 'ORA-20060: Casas decimais inválidas: %.', norva_pg.number_text(casas);
  END IF;
  RETURN round(valor, n)::text;
END $$;
)SQL"},
    // a coupon's payment indicator: 1 with a receipt of store credit (05), 0 with receipts, 2 without
    {"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_pdv.retorna_forma_pgto_nfce(p_cupom numeric) RETURNS integer
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT CASE WHEN count(*) = 0 THEN 2 WHEN count(*) FILTER (WHERE f.codigo_forma_pgto_sefaz = '05') > 0 THEN 1 ELSE 0 END
    FROM norva_pdv.cupom_recebimento r LEFT JOIN norva_pdv.forma_pagamento f ON f.id_forma_pagamento = r.id_forma_pagamento
   WHERE r.id_cupom = p_cupom);
END $$;
)SQL"},
    // the amount to pre-authorise on the card: the order's value and its percent, in cents
    {"NORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", "numeric", R"SQL(
CREATE OR REPLACE FUNCTION norva_ven."pkg_pedido.busca_valor_pre_autorizacao"(p_pedido numeric) RETURNS numeric
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RETURN (SELECT round(coalesce(p.valor, 0) * (1 + coalesce(p.prec_acresc_pre_autorizado, 0) / 100), 2)
    FROM norva_ven.pedido p WHERE p.sequencial_pedido = p_pedido);
END $$;
)SQL"},
    // the user's text of a database error: ORA-20xxx its own text, another code its mapping in
    // MENSAGEM_ERRO with %s the name in parentheses, the message itself when unmapped
    {"NORVA.PKG_ERRO.MENSAGEM_ERRO", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.mensagem_mapeada(p_mensagem text) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  m text[];
  v_codigo integer;
  texto text;
  objeto text;
  mapeada text;
BEGIN
  m := pg_catalog.regexp_match(p_mensagem, 'ORA-([0-9]{5}):? *([^\r\n]*)');
  IF m IS NULL THEN
    RETURN NULL;
  END IF;
  v_codigo := m[1]::integer;
  texto := m[2];
  IF v_codigo BETWEEN 20000 AND 20999 THEN
    RETURN NULLIF(texto, '');
  END IF;
  SELECT e.mensagem INTO mapeada FROM norva.mensagem_erro e WHERE e.codigo = v_codigo;
  IF mapeada IS NULL THEN
    RETURN NULL;
  END IF;
  IF pg_catalog.strpos(texto, '(') > 0 AND pg_catalog.length(texto) - pg_catalog.strpos(pg_catalog.reverse(texto), ')') + 1 > pg_catalog.strpos(texto, '(') THEN
    objeto := pg_catalog.substr(texto, pg_catalog.strpos(texto, '(') + 1,
                                pg_catalog.length(texto) - pg_catalog.strpos(pg_catalog.reverse(texto), ')') - pg_catalog.strpos(texto, '('));
  END IF;
  IF pg_catalog.strpos(mapeada, '%s') > 0 THEN
    mapeada := overlay(mapeada PLACING COALESCE(objeto, '') FROM pg_catalog.strpos(mapeada, '%s') FOR 2);
  END IF;
  RETURN NULLIF(mapeada, '');
END $$;
CREATE OR REPLACE FUNCTION norva."pkg_erro.mensagem_erro"(mensagem text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT COALESCE(norva_pg.mensagem_mapeada(mensagem), NULLIF(mensagem, '')) $$;
)SQL"},
    {"NORVA.PKG_ERRO.MENSAGEM_PKG", "text", R"SQL(
CREATE OR REPLACE FUNCTION norva."pkg_erro.mensagem_pkg"(mensagem text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.mensagem_mapeada(mensagem) $$;
)SQL"},
};

// Views as on Oracle: each keeps its own text (view_source). A table dropped, a column added,
// changed or dropped, a view replaced or dropped leave the views over it invalid: they are kept
// aside (invalid_view, in the order they depend on each other) and made again from their own text
// once what they read stands again; one that no longer compiles stays aside. A rename is followed,
// as the embedded file follows it.
const char* kInvalidViews = R"SQL(
CREATE TABLE IF NOT EXISTS norva_pg.invalid_view (name text PRIMARY KEY, ddl text NOT NULL, kept serial);
CREATE TABLE IF NOT EXISTS norva_pg.view_source (name text PRIMARY KEY, ddl text NOT NULL);
CREATE OR REPLACE FUNCTION norva_pg.set_aside_views(t regclass) RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
  v record;
  names text[] := '{}';
BEGIN
  FOR v IN WITH RECURSIVE deps(oid, depth) AS (
             SELECT r.ev_class, 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
              WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND d.refobjid = t
                AND r.ev_class <> t
             UNION
             SELECT r.ev_class, deps.depth + 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid JOIN deps ON d.refobjid = deps.oid
              WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND r.ev_class <> deps.oid)
           SELECT c.oid, quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS name, max(deps.depth) AS depth
             FROM deps JOIN pg_class c ON c.oid = deps.oid JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'v' GROUP BY c.oid, n.nspname, c.relname ORDER BY 3, 2 LOOP
    INSERT INTO norva_pg.invalid_view (name, ddl)
      SELECT v.name, COALESCE((SELECT s.ddl FROM norva_pg.view_source s WHERE s.name = v.name),
                              'CREATE VIEW ' || v.name || ' AS ' || pg_get_viewdef(v.oid))
      ON CONFLICT (name) DO UPDATE SET ddl = EXCLUDED.ddl;
    names := names || v.name;
  END LOOP;
  FOR i IN 1 .. coalesce(array_length(names, 1), 0) LOOP
    EXECUTE 'DROP VIEW IF EXISTS ' || names[i] || ' CASCADE';
  END LOOP;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.drop_table(t regclass, cascade_constraints boolean) RETURNS void
  LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM norva_pg.set_aside_views(t);
  EXECUTE 'DROP TABLE ' || t::text || CASE WHEN cascade_constraints THEN ' CASCADE' ELSE '' END;
END $$;
-- A view made (or replaced): its text kept, the views over the one it replaces set aside.
-- A view's text is made in the session's search path, as when it was first made.
CREATE OR REPLACE FUNCTION norva_pg.create_view(v text, ddl text, replace boolean) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF replace THEN
    PERFORM norva_pg.set_aside_views(pg_catalog.to_regclass(v));
    EXECUTE 'DROP VIEW IF EXISTS ' || v;
  ELSIF pg_catalog.to_regclass(v) IS NULL AND EXISTS (SELECT FROM norva_pg.invalid_view i WHERE i.name = v) THEN
    RAISE EXCEPTION 'ORA-00955: name is already used by an existing object';
  END IF;
  DELETE FROM norva_pg.invalid_view WHERE name = v;
  EXECUTE ddl;
  INSERT INTO norva_pg.view_source (name, ddl) VALUES (v, ddl) ON CONFLICT (name) DO UPDATE SET ddl = EXCLUDED.ddl;
END $$;
-- A view dropped, valid or not: the views over it set aside.
CREATE OR REPLACE FUNCTION norva_pg.drop_view(v text) RETURNS void LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  DELETE FROM norva_pg.view_source WHERE name = v;
  DELETE FROM norva_pg.invalid_view WHERE name = v;
  IF FOUND AND to_regclass(v) IS NULL THEN
    RETURN;
  END IF;
  PERFORM norva_pg.set_aside_views(to_regclass(v));
  EXECUTE 'DROP VIEW ' || v;
END $$;
-- A column or a table renamed: the views over it follow, as the server makes them now, and the
-- text each keeps is that form.
CREATE OR REPLACE FUNCTION norva_pg.views_follow_rename(t regclass, c text) RETURNS void
  LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  UPDATE norva_pg.view_source s SET ddl = 'CREATE VIEW ' || s.name || ' AS ' || pg_get_viewdef(k.oid)
    FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid JOIN pg_class k ON k.oid = r.ev_class
         JOIN pg_namespace n ON n.oid = k.relnamespace
   WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND d.refobjid = t AND k.oid <> t
     AND (c IS NULL OR d.refobjsubid = (SELECT a.attnum FROM pg_attribute a WHERE a.attrelid = t AND a.attname = c))
     AND s.name = quote_ident(n.nspname) || '.' || quote_ident(k.relname);
END $$;
CREATE OR REPLACE FUNCTION norva_pg.revalidate_views() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v record;
  progress boolean := true;
BEGIN
  WHILE progress LOOP
    progress := false;
    FOR v IN SELECT name, ddl FROM norva_pg.invalid_view ORDER BY kept LOOP
      BEGIN
        EXECUTE v.ddl;
        DELETE FROM norva_pg.invalid_view WHERE name = v.name;
        progress := true;
      EXCEPTION WHEN OTHERS THEN
        NULL;
      END;
    END LOOP;
  END LOOP;
END $$;
)SQL";

// An argument of a text parameter: a number as Oracle writes it, without the zeros of its scale.
// A number or a date becomes text as on Oracle: a number with the session's decimal character and
// no zero before it (",5"), a date in the session's NLS_DATE_FORMAT; the same for TO_CHAR without
// a format and for || of a number or a date.
const char* kAsText = R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.number_text(a numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT pg_catalog.replace(pg_catalog.regexp_replace(pg_catalog.trim_scale(a)::text, '^(-?)0\.', '\1.'), '.',
                            COALESCE(NULLIF(pg_catalog.current_setting('norva.nls_decimal', true), ''), ',')) $$;
CREATE OR REPLACE FUNCTION norva_pg.date_text(a oracle.date) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT pg_catalog.to_char(a::timestamp, COALESCE(NULLIF(pg_catalog.current_setting('norva.nls_date_format', true), ''),
                                                   'DD/MM/YYYY')) $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(a numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(a) $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(a oracle.date) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.date_text(a) $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(a timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.date_text(a::oracle.date) $$;
CREATE OR REPLACE FUNCTION norva_pg.value_text(b anynonarray) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE pg_catalog.pg_typeof(b) WHEN 'numeric'::regtype THEN norva_pg.number_text(b::text::numeric)
                                      WHEN 'timestamp'::regtype THEN norva_pg.date_text(b::text::timestamp::oracle.date)
                                      ELSE b::text END $$;
CREATE OR REPLACE FUNCTION norva_pg.concat(a text, b anynonarray) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(a, ''), COALESCE(norva_pg.value_text(b), '')), '') $$;
CREATE OR REPLACE FUNCTION norva_pg.concat(a anynonarray, b text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(norva_pg.value_text(a), ''), COALESCE(b, '')), '') $$;
CREATE OR REPLACE FUNCTION norva_pg.as_text(a text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a $$;
CREATE OR REPLACE FUNCTION norva_pg.as_text(a numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(a) $$;
CREATE OR REPLACE FUNCTION norva_pg.as_text(a oracle.date) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.date_text(a) $$;
CREATE OR REPLACE FUNCTION norva_pg.as_text(a anynonarray) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.value_text(a) $$;
-- NVL of a text and a number takes the first one's type, as on Oracle: the number as its text, or
-- the text read as a number (the session's decimal character).
CREATE OR REPLACE FUNCTION norva_pg.nvl(a text, b numeric) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$ BEGIN RETURN COALESCE(a, norva_pg.as_text(b)); END $$;
CREATE OR REPLACE FUNCTION norva_pg.nvl(a numeric, b text) RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$ BEGIN RETURN CASE WHEN a IS NULL THEN norva_pg.text_number(b) ELSE a END; END $$;
)SQL";

// Text functions as Oracle's: REPLACE with a NULL or no replacement removes, with a NULL search
// keeps the text; a number given where a text is asked for is its text, LIKE's too. A text holds
// 32767 bytes at most, as a VARCHAR2 of PL/SQL: a longer result of ||, LPAD, RPAD or REPLACE is
// ORA-01489, refused before it is built where its width or its count of replacements tells it.
const char* kTextFunctions = R"SQL(
DO $$
BEGIN
  IF pg_catalog.to_regtype('norva_pg.text_width') IS NULL THEN
    CREATE DOMAIN norva_pg.text_width AS numeric CONSTRAINT "ORA-01489" CHECK (VALUE <= 32767);
    CREATE DOMAIN norva_pg.limited_text AS text CONSTRAINT "ORA-01489" CHECK (pg_catalog.octet_length(VALUE) <= 32767);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.concat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(a, ''), COALESCE(b, ''))::norva_pg.limited_text::text, '') $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n numeric, f text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.lpad(t, pg_catalog.trunc(n)::norva_pg.text_width::integer, f)::norva_pg.limited_text::text, '') $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t, n, ' ') $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n numeric, f text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.rpad(t, pg_catalog.trunc(n)::norva_pg.text_width::integer, f)::norva_pg.limited_text::text, '') $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t, n, ' ') $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n integer, f text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.lpad(t, n::norva_pg.text_width::integer, f)::norva_pg.limited_text::text, '') $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t, n, ' ') $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n integer, f text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.rpad(t, n::norva_pg.text_width::integer, f)::norva_pg.limited_text::text, '') $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t, n, ' ') $$;
-- a width given as a text (a text bind) is the number it reads as
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n text, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t, norva_pg.text_number(n), f) $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t text, n text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t, norva_pg.text_number(n), ' ') $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n text, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t, norva_pg.text_number(n), f) $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t text, n text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t, norva_pg.text_number(n), ' ') $$;
CREATE OR REPLACE FUNCTION norva_pg.replace_growing(t text, search text, replacement text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  PERFORM (pg_catalog.octet_length(t) + (pg_catalog.octet_length(replacement)::bigint - pg_catalog.octet_length(search))
           * ((pg_catalog.octet_length(t) - pg_catalog.octet_length(pg_catalog.replace(t, search, ''))) / pg_catalog.octet_length(search)))
          ::norva_pg.text_width;
  RETURN NULLIF(pg_catalog.replace(t, search, replacement), '');
END $$;
CREATE OR REPLACE FUNCTION norva_pg.replace(t text, search text, replacement text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN search IS NULL OR search = '' THEN NULLIF(t, '')
                    WHEN pg_catalog.octet_length(replacement) > pg_catalog.octet_length(search)
                      THEN norva_pg.replace_growing(t, search, replacement)
                    ELSE NULLIF(pg_catalog.replace(t, search, COALESCE(replacement, '')), '') END $$;
CREATE OR REPLACE FUNCTION norva_pg.replace(t text, search text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.replace(t, search, NULL) $$;
CREATE OR REPLACE FUNCTION norva_pg.replace(t numeric, search text, replacement text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.replace(norva_pg.number_text(t), search, replacement) $$;
CREATE OR REPLACE FUNCTION norva_pg.replace(t numeric, search text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.replace(norva_pg.number_text(t), search, NULL) $$;
CREATE OR REPLACE FUNCTION norva_pg.substr(t numeric, b numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT oracle.substr(norva_pg.number_text(t), b::integer) $$;
CREATE OR REPLACE FUNCTION norva_pg.substr(t numeric, b numeric, n numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT oracle.substr(norva_pg.number_text(t), b::integer, n::integer) $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t numeric, n numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(norva_pg.number_text(t), n) $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t numeric, n numeric, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(norva_pg.number_text(t), n, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t numeric, n numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(norva_pg.number_text(t), n) $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t numeric, n numeric, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(norva_pg.number_text(t), n, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t integer, n integer) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t::numeric, n::numeric) $$;
CREATE OR REPLACE FUNCTION norva_pg.lpad(t integer, n integer, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.lpad(t::numeric, n::numeric, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t integer, n integer) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t::numeric, n::numeric) $$;
CREATE OR REPLACE FUNCTION norva_pg.rpad(t integer, n integer, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rpad(t::numeric, n::numeric, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.ltrim(t numeric, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.ltrim(norva_pg.number_text(t), f), '') $$;
CREATE OR REPLACE FUNCTION norva_pg.rtrim(t numeric, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.rtrim(norva_pg.number_text(t), f), '') $$;
CREATE OR REPLACE FUNCTION norva_pg.number_like(a numeric, b text) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(a) OPERATOR(pg_catalog.~~) b $$;
CREATE OR REPLACE FUNCTION norva_pg.number_not_like(a numeric, b text) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(a) OPERATOR(pg_catalog.!~~) b $$;
DO $$
BEGIN
  IF pg_catalog.to_regoperator('norva_pg.~~(numeric, text)') IS NULL THEN
    CREATE OPERATOR norva_pg.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = norva_pg.number_like);
    CREATE OPERATOR norva_pg.!~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = norva_pg.number_not_like);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.ltrim(t integer, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.ltrim(t::numeric, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.rtrim(t integer, f text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.rtrim(t::numeric, f) $$;
CREATE OR REPLACE FUNCTION norva_pg.upper(t numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(t) $$;
CREATE OR REPLACE FUNCTION norva_pg.lower(t numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.number_text(t) $$;
)SQL";

// TO_CHAR with a format model as Oracle writes it: D, G and L the session's characters (or those its
// third argument names, any other parameter refused), S, MI and $ where the model puts them, '#'
// over the whole width and its sign when the number does not fit, RR for the year, FM for every
// field after it; a text with a number model is the number it reads as, with another the text.
const char* kFormats = R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.nls_values(nls text) RETURNS text[] LANGUAGE plpgsql STABLE PARALLEL SAFE
  SET search_path = pg_catalog AS $$
DECLARE
  v text[] := ARRAY[COALESCE(NULLIF(current_setting('norva.nls_decimal', true), ''), ','),
                    COALESCE(NULLIF(current_setting('norva.nls_group', true), ''), '.'),
                    COALESCE(NULLIF(current_setting('norva.nls_currency', true), ''), 'R$')];
  p text[];
  name text;
  val text;
BEGIN
  IF nls IS NULL THEN
    RETURN v;
  END IF;
  FOR p IN SELECT regexp_matches(nls, '([^ ,=]+)[ =]*(?:''([^'']*)''?|"([^"]*)"?|([^ ]*))', 'g') LOOP
    name := upper(p[1]);
    val := COALESCE(p[2], p[3], p[4]);
    IF name = 'NLS_NUMERIC_CHARACTERS' THEN
      IF length(val) = 2 AND substr(val, 1, 1) <> substr(val, 2, 1) THEN
        v[1] := substr(val, 1, 1);
        v[2] := substr(val, 2, 1);
      END IF;
    ELSIF name = 'NLS_CURRENCY' THEN
      IF val <> '' THEN
        v[3] := val;
      END IF;
    ELSIF name NOT IN ('NLS_DATE_LANGUAGE', 'NLS_ISO_CURRENCY') THEN
      RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function';
    END IF;
  END LOOP;
  RETURN v;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.nls_characters(nls text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN nls IS NULL
              THEN COALESCE(NULLIF(pg_catalog.current_setting('norva.nls_decimal', true), ''), ',') OPERATOR(pg_catalog.||)
                   COALESCE(NULLIF(pg_catalog.current_setting('norva.nls_group', true), ''), '.')
              ELSE pg_catalog.array_to_string((norva_pg.nls_values(nls))[1:2], '') END $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(n numeric, fmt text, nls text DEFAULT NULL) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  chars text[];
  m text := upper(fmt);
  len integer := length(fmt);
  i integer := 1;
  first integer;
  c text;
  fm boolean := false;
  ints text := '';
  fracs text := '';
  width integer := 0;
  currencies integer := 0;
  seen_point boolean := false;
  point_is_d boolean := false;
  lead_sign boolean := false;
  trail_sign boolean := false;
  trail_minus boolean := false;
  currency boolean := false;
  dollar boolean := false;
  int_digits integer;
  frac_digits integer;
  first_zero integer;
  last_digit integer;
  plain boolean;
  negative boolean;
  digits text;
  int_part text;
  frac_part text;
  lead integer;
  point_char text;
  currency_text text;
  w text := '';
  f text := '';
  pos integer := 0;
  started boolean := false;
  keep integer;
  spaces integer;
  prefix text := '';
  r text;
BEGIN
  IF n IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  IF nls IS NOT NULL THEN
    chars := norva_pg.nls_values(nls);
  END IF;
  IF left(m, 2) = 'FM' THEN
    fm := true;
    i := 3;
  END IF;
  -- digits with a digit before the point, groups before it: the server's own TO_CHAR, which writes
  -- '.' and ',' whatever its locale
  IF m ~ '^(FM)?([90G]*[90](D[90]*)?|[90,]*[90](\.[90]*)?)$' THEN
    r := to_char(n, translate(m, 'DG', '.,'));
    IF strpos(r, '#') > 0 THEN
      RETURN repeat('#', len - i + 2);
    END IF;
    IF m ~ '[DG]' THEN
      r := translate(r, '.,', COALESCE(chars[1] || chars[2], norva_pg.nls_characters(NULL)));
    END IF;
    RETURN NULLIF(r, '');
  END IF;
  chars := COALESCE(chars, norva_pg.nls_values(NULL));
  IF i > len THEN
    RETURN replace(regexp_replace(trim_scale(n)::text, '^(-?)0\.', '\1.'), '.', chars[1]);
  END IF;
  -- elements: 9 and 0 digits, G and ',' groups, D and '.' the point, L and $ currencies, S a sign, MI a trailing minus
  first := i;
  WHILE i <= len LOOP
    c := substr(m, i, 1);
    IF c IN ('9', '0', 'G', ',') THEN
      IF seen_point THEN fracs := fracs || c; ELSE ints := ints || c; END IF;
      width := width + 1;
    ELSIF c IN ('D', '.') AND NOT seen_point THEN
      seen_point := true;
      point_is_d := c = 'D';
      width := width + 1;
    ELSIF c = 'L' THEN
      currency := true;
      currencies := currencies + 1;
    ELSIF c = '$' THEN
      currency := true;
      dollar := true;
      width := width + 1;
    ELSIF c = 'S' THEN
      IF i = first THEN lead_sign := true; ELSE trail_sign := true; END IF;
      width := width + 1;
    ELSIF c = 'M' AND substr(m, i + 1, 1) = 'I' THEN
      trail_minus := true;
      i := i + 1;
      width := width + 1;
    ELSE
      RAISE EXCEPTION 'ORA-01481: invalid number format model';
    END IF;
    i := i + 1;
  END LOOP;
  int_digits := length(ints) - length(translate(ints, '90', ''));
  frac_digits := length(fracs) - length(translate(fracs, '90', ''));
  first_zero := COALESCE(NULLIF(strpos(ints, '0'), 0) - 1, length(ints));
  last_digit := strpos(reverse(translate(ints, '0', '9')), '9');
  last_digit := CASE WHEN last_digit = 0 THEN length(ints) ELSE length(ints) - last_digit END;
  plain := fm AND NOT (lead_sign OR trail_sign OR trail_minus OR currency) AND translate(ints, '90', '') = ''
           AND translate(fracs, '0', '') = '';
  n := round(n, frac_digits);
  negative := n < 0;
  digits := abs(n)::text;
  int_part := split_part(digits, '.', 1);
  frac_part := split_part(digits, '.', 2);
  IF int_part = '0' THEN
    int_part := '';
  END IF;
  IF length(int_part) > int_digits THEN
    RETURN repeat('#', width + currencies * length(chars[3]) + 1);
  END IF;
  lead := int_digits - length(int_part);
  point_char := CASE WHEN point_is_d THEN chars[1] ELSE '.' END;
  IF plain THEN
    -- digits and the point only: zeros of the 0 positions before the first digit, the decimals padded
    r := CASE WHEN negative THEN '-' ELSE '' END || repeat('0', greatest(lead - first_zero, 0)) || int_part;
    IF int_part = '' AND frac_digits = 0 AND first_zero = length(ints) AND ints <> '' THEN
      r := r || '0';
    END IF;
    IF seen_point THEN
      r := r || point_char || rpad(frac_part, frac_digits, '0');
    END IF;
    RETURN NULLIF(r, '');
  END IF;
  -- the integer section right-aligned into its digit positions
  FOR k IN 0 .. length(ints) - 1 LOOP
    c := substr(ints, k + 1, 1);
    IF c IN ('G', ',') THEN
      IF started THEN
        w := w || CASE WHEN c = 'G' THEN chars[2] ELSE ',' END;
      ELSIF NOT fm THEN
        w := w || ' ';
      END IF;
      CONTINUE;
    END IF;
    IF pos >= lead THEN
      w := w || substr(int_part, pos - lead + 1, 1);
      started := true;
    ELSIF k >= first_zero OR (int_part = '' AND frac_digits = 0 AND k = last_digit) THEN
      w := w || '0';
      started := true;
    ELSIF NOT fm THEN
      w := w || ' ';
    END IF;
    pos := pos + 1;
  END LOOP;
  IF seen_point THEN
    pos := 0;
    FOR k IN 1 .. length(fracs) LOOP
      c := substr(fracs, k, 1);
      IF c = 'G' THEN
        f := f || chars[2];
      ELSIF c = ',' THEN
        f := f || ',';
      ELSE
        pos := pos + 1;
        f := f || COALESCE(NULLIF(substr(frac_part, pos, 1), ''), '0');
      END IF;
    END LOOP;
    IF fm THEN
      -- the trailing zeros of 9 positions go
      keep := length(fracs);
      WHILE keep > 0 AND substr(fracs, keep, 1) = '9' AND substr(f, keep, 1) = '0' LOOP
        keep := keep - 1;
      END LOOP;
      f := left(f, keep);
    END IF;
    w := w || point_char || f;
  END IF;
  -- the sign and the currency right before the first character written
  spaces := length(w) - length(ltrim(w, ' '));
  IF lead_sign THEN
    prefix := CASE WHEN negative THEN '-' ELSE '+' END;
  ELSIF NOT trail_sign AND NOT trail_minus AND (negative OR NOT fm) THEN
    prefix := CASE WHEN negative THEN '-' ELSE ' ' END;
  END IF;
  IF currency THEN
    currency_text := CASE WHEN dollar THEN '$' ELSE chars[3] END;
    prefix := prefix || currency_text;
  END IF;
  r := repeat(' ', spaces) || prefix || substr(w, spaces + 1);
  IF trail_sign THEN
    r := r || CASE WHEN negative THEN '-' ELSE '+' END;
  END IF;
  IF trail_minus AND (negative OR NOT fm) THEN
    r := r || CASE WHEN negative THEN '-' ELSE ' ' END;
  END IF;
  IF fm THEN
    r := ltrim(r, ' ');
  END IF;
  RETURN NULLIF(r, '');
END $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT t $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(t text, fmt text, nls text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN fmt ~ '[90]' AND fmt !~* '(YY|RR|MM|MON|DD|HH|SS|Y)'
                    THEN norva_pg.to_char(norva_pg.text_number(t), fmt, nls) ELSE t END $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(n numeric, fmt numeric, nls text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.to_char(n, norva_pg.number_text(fmt), nls) $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(n integer, fmt text, nls text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.to_char(n::numeric, fmt, nls) $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(n bigint, fmt text, nls text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.to_char(n::numeric, fmt, nls) $$;
CREATE OR REPLACE FUNCTION norva_pg.date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN f ~* '^FM' THEN pg_catalog.regexp_replace(pg_catalog.substr(f, 3), '(DD|MM|HH24|HH12|HH|MI|SS)', 'FM\1', 'gi')
              ELSE f END
    FROM (SELECT pg_catalog.regexp_replace(pg_catalog.regexp_replace(fmt, 'RRRR', 'YYYY', 'gi'), 'RR', 'YY', 'gi') AS f) x $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(d oracle.date, fmt text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.to_char(d::timestamp, norva_pg.date_format(fmt)), '') $$;
CREATE OR REPLACE FUNCTION norva_pg.to_char(d timestamp, fmt text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.to_char(d, norva_pg.date_format(fmt)), '') $$;
)SQL";

// RAW values: HEXTORAW (an odd count of digits takes a 0 in front), RAWTOHEX, DBMS_LOB.GETLENGTH
// and UTL_RAW.CAST_TO_VARCHAR2.
const char* kRaw = R"SQL(
CREATE SCHEMA IF NOT EXISTS dbms_lob;
CREATE SCHEMA IF NOT EXISTS utl_raw;
CREATE OR REPLACE FUNCTION norva_pg.hextoraw(h text) RETURNS bytea LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.decode(CASE WHEN pg_catalog.length(h) % 2 = 1 THEN '0' OPERATOR(pg_catalog.||) h ELSE h END, 'hex') $$;
CREATE OR REPLACE FUNCTION norva_pg.rawtohex(r bytea) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.upper(pg_catalog.encode(r, 'hex')), '') $$;
CREATE OR REPLACE FUNCTION dbms_lob.getlength(b bytea) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.length(b), 0) $$;
CREATE OR REPLACE FUNCTION dbms_lob.getlength(c text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.length(c), 0) $$;
CREATE OR REPLACE FUNCTION utl_raw.cast_to_varchar2(r bytea) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.convert_from(r, 'UTF8'), '') $$;
)SQL";

// TO_NUMBER as Oracle reads a text: the session's decimal character (a '.' where the text holds no
// such character), and with a model its D and G as the session's (or the third argument's)
// characters, its '.' and ',' as themselves.
const char* kToNumber = R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.to_number(t text, fmt text DEFAULT NULL, nls text DEFAULT NULL) RETURNS numeric
  LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
  chars text := norva_pg.nls_characters(nls);
  dec text := pg_catalog.substr(chars, 1, 1);
  grp text := pg_catalog.substr(chars, 2, 1);
  v text := pg_catalog.btrim(t);
BEGIN
  IF v IS NULL OR v = '' THEN
    RETURN NULL;
  END IF;
  IF fmt IS NULL THEN
    IF pg_catalog.strpos(v, dec) > 0 THEN
      v := pg_catalog.replace(v, dec, '.');
    END IF;
  ELSIF fmt ~* '[DG]' THEN
    v := pg_catalog.replace(pg_catalog.replace(v, grp, ''), dec, '.');
  ELSE
    v := pg_catalog.replace(v, ',', '');
  END IF;
  RETURN pg_catalog.regexp_replace(v, '^\$', '')::numeric;
END $$;
CREATE OR REPLACE FUNCTION norva_pg.to_number(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT n $$;
)SQL";

// DEFAULT SYSDATE: the session's clock, which a session sets before it writes a table with such a
// default (the server's own clock where none did).
const char* kSessionClock = R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.session_sysdate() RETURNS oracle.date LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT COALESCE(NULLIF(pg_catalog.current_setting('norva.sysdate', true), '')::timestamp, LOCALTIMESTAMP(0))::oracle.date $$;
)SQL";

// NVL of two dates, whether each is a DATE column (orafce's date) or a bound date, a date's
// arithmetic or TRUNC (a timestamp): one type for both, as on Oracle.
const char* kDates = R"SQL(
CREATE OR REPLACE FUNCTION norva_pg.nvl(a timestamp, b timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT COALESCE(a, b) $$;
)SQL";

// Lowers the ASCII letters only, whatever the process locale, which is how an unquoted ASCII name
// is folded by PostgreSQL. Dots, digits and underscores stay as they are, so a position found in
// the result holds for the argument as well. It works on its own copy, taken by value; the
// caller's string is unchanged.
std::string Lower(std::string s) {
  // Walks bytes, not characters: the bytes of a multi-byte UTF-8 letter all lie above 'Z' or,
  // where char is signed, below 'A', so they pass through whole. For 'M' the step gives 77 - 65 +
  // 97 = 109, which is 'm'; the sum is an int, hence the cast back to char.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Gives the server name and the parameter types of a registered routine, by a plain scan of
// kRoutines. "NORVA.SO_NUMERO" gives the name norva.so_numero and the single type text;
// "NORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE" gives
// norva_fin."pkg_remessa.formata_codigo_cedente" with numeric and text. A routine without a row is
// no error here: the form comes back as it was first made, and the caller has to tell that case
// apart. Only constant data is read, so calls from several threads do not disturb each other.
ServerForm ServerFormOf(const std::string& routine) {
  ServerForm form;
  // The scan goes through the whole table and does not stop at a match. With each name in one row
  // this changes nothing in the result; a repeated name would set form.name again and append a
  // second list of types.
  for (const ServerRoutine& r : kRoutines) {
    // A std::string compared with a const char* compares the contents, with case:
    // "norva.so_numero" would match no row. The argument is therefore not folded before the
    // comparison, only after it, for the server's name.
    if (routine != r.routine) continue;
    // The server name is derived from the registered one, not stored a second time. The lower case
    // matters most for package functions: their name is quoted below, and PostgreSQL does not fold
    // a quoted name, so upper case would look for a different function from the one the row's SQL
    // makes.
    const std::string name = Lower(routine);
    // The end of the schema's name. Each row of the table has at least this one dot; for
    // norva_fis.pkg_mdfe.descricao_situacao it is position 9, the length of norva_fis.
    const size_t dot = name.find('.');
    // A second dot means a function of a package. PostgreSQL has no packages, and would read three
    // unquoted parts as database, schema and function, so package and function together become one
    // quoted name inside the schema. With the first dot at 9,
    // norva_fis.pkg_mdfe.descricao_situacao is cut into norva_fis and pkg_mdfe.descricao_situacao
    // and joined as norva_fis."pkg_mdfe.descricao_situacao", the spelling the row's CREATE
    // FUNCTION uses. A name with one dot, such as norva.extenso, is left unquoted.
    form.name = name.find('.', dot + 1) == std::string::npos ? name
                                                               : name.substr(0, dot) + ".\"" + name.substr(dot + 1) + "\"";
    // Each turn takes one type off the front of the view, and the loop ends when nothing is left.
    // Checking for emptiness first makes "" an empty list and not a list of one empty type. For
    // "numeric,text" the first turn finds the comma at 7, adds numeric and leaves "text"; the
    // second finds none, adds text and leaves nothing. The view moves along the row's literal,
    // which outlives it.
    for (std::string_view p = r.parameters; !p.empty();) {
      // npos marks the last type of the list, and the two lines below each treat it in their own
      // way.
      const size_t comma = p.find(',');
      // With npos as its length substr takes everything to the end, so the last type needs no case
      // of its own. The order of the entries is that of the server function's parameters.
      form.parameters.emplace_back(p.substr(0, comma));
      // The last type is handled apart because npos + 1 wraps round to 0: p.substr(0) would be the
      // same text again and the loop would not end. Otherwise the view moves one past the comma,
      // so the comma itself belongs to neither type.
      p = comma == std::string_view::npos ? std::string_view() : p.substr(comma + 1);
    }
  }
  // Reached with a match and without one alike. A routine with a row but no parameters differs
  // from an unknown one only by its name, not by the empty list of types.
  return form;
}

// Builds one script, as text, that makes the schemas, the shared functions of norva_pg, the
// routines of kRoutines and last the function that tells the version; running it is left to the
// caller. The order is part of the result. PostgreSQL checks the body of a LANGUAGE sql function
// when it is created, unless check_function_bodies is off, so what such a body calls has to come
// earlier in the script. A PL/pgSQL body looks up the functions it calls only when it runs, which
// leaves more freedom but should not be relied on after a change of language.
std::string ServerRoutinesSql() {
  // The script leans on things it does not make itself: the schema norva_pg, the type oracle.date,
  // the function oracle.substr and norva_pg.text_number, which reads a text as a number. They have
  // to be in the database before it runs. The schema and the type are needed by the first
  // statements that use them; the two functions are called from LANGUAGE sql bodies such as
  // norva_pg.substr and norva_pg.lpad with a text width, and so are looked up while those are
  // being created.
  std::string sql;
  // Schemas come first because a CREATE FUNCTION in a schema that does not exist fails. The eight
  // names are the schema parts of the rows in kRoutines, so a row under another schema needs that
  // schema added here. IF NOT EXISTS leaves a schema that already holds tables untouched.
  for (const char* schema : {"norva", "norva_fin", "norva_fis", "norva_fro", "norva_mat", "norva_nfe", "norva_pdv", "norva_ven"})
    sql += std::string("CREATE SCHEMA IF NOT EXISTS ") + schema + ";\n";
  // set_aside_views walks pg_depend through the rewrite rules and takes each view at its greatest
  // depth, so a view over two others is stored after both. The drops use IF EXISTS because an
  // earlier CASCADE may already have removed a deeper view. revalidate_views runs the stored texts
  // in the order of kept and repeats while a pass made at least one view. Making a view and
  // deleting its row share one exception block, so a failure undoes both and the row waits. Each
  // repeated pass has removed a row, so the loop ends.
  sql += kInvalidViews;
  // Placed before the text functions and formats, whose SQL bodies call number_text. number_text
  // drops the zeros of the scale, then the zero before the point, then swaps the point: 0.50
  // becomes 0.5, .5 and ",5"; -0.5 becomes "-,5". The settings are read with missing_ok, and
  // NULLIF covers the empty string a custom setting can return once a transaction-local value has
  // ended. Reading settings makes these functions STABLE, so they cannot stand in an index
  // expression. concat takes NULL as empty text and gives NULL for an empty result, as Oracle
  // does.
  sql += kAsText;
  // The limit is enforced by casts to two domains whose CHECK is named ORA-01489, so the code
  // appears in the server's error text. lpad and rpad cast the width before padding and the result
  // after it, since 32767 characters may be more bytes. replace_growing works out the length
  // beforehand: replacing ',' by ' - ' in 'a,b,c' counts 5 - 3 = 2 commas and gets 5 + 2 * 2 = 9
  // bytes. It is used only when the replacement is longer than the search text; otherwise the
  // result cannot outgrow its input.
  sql += kTextFunctions;
  // A model of plain digits, groups and a point goes to the server's to_char and only its
  // characters are swapped: 1234.5 with 999G990D00 gives 1,234.50 after three blanks, then
  // 1.234,50. Other models are assembled by hand: -5 with 999S fills three positions as two blanks
  // and 5, then adds the sign, "  5-". Too many integer digits give '#' over the full width. For
  // dates, date_format repeats FM before each field because the server applies it to the next one
  // only: FMDD/MM/RRRR becomes FMDD/FMMM/YYYY.
  sql += kFormats;
  // Depends on no other block and makes its two schemas, dbms_lob and utl_raw, itself.
  // hextoraw('ABC') decodes 0ABC into the bytes 0A and BC, because decode refuses an odd count of
  // digits. getlength counts bytes of a bytea but characters of a text, and gives NULL, not 0, for
  // an empty value. cast_to_varchar2 reads the bytes as UTF-8 and raises an error where they are
  // not valid UTF-8.
  sql += kRaw;
  // to_number asks nls_characters, made with the formats, for the decimal and group characters.
  // Group characters are removed before the decimal one becomes '.', as the group character may
  // itself be '.': '1.234,56' with 999G999D99 goes through 1234,56 to 1234.56. Without a model
  // groups are not removed, so '1234,56' and '12.5' are read, while '1.234,56' becomes 1.234.56
  // and the cast to numeric raises an error. A model without D or G takes ',' as the group:
  // '1,234.5' is 1234.5. Blank text gives NULL.
  sql += kToNumber;
  // One more overload of norva_pg.nvl, beside those for a text and a number in kAsText. It calls
  // nothing of the other blocks, so its place among them is free. Taking timestamp on both sides
  // lets one signature serve mixed arguments, and the result is a timestamp in each case. It reads
  // no setting, which is why it can be IMMUTABLE where the other two are STABLE.
  sql += kDates;
  // session_sysdate reads the setting norva.sysdate and falls back to LOCALTIMESTAMP(0) when it is
  // unset or empty. That clock is the start of the current transaction, rounded to whole seconds,
  // so rows written in one transaction without the setting get the same time. A value in the
  // setting must be a text that casts to timestamp, or each insert that uses the default fails.
  // The function has to exist before a table is created with it as a default.
  sql += kSessionClock;
  // The table's order is kept, and some rows need it: norva_pdv.so_numero calls norva.so_numero
  // from an SQL body, and mensagem_pkg calls mensagem_mapeada, made in the row before it. modulo11
  // and cnpj_caracteres, made with NORVA_MAT.CNPJ, serve CHAVE_ACESSO too; modulo11('12') is 2 * 2
  // + 1 * 3 = 7, so the digit is 11 - 7 = 4. extenso(1234.5) splits 123450 cents into 1234 and 50
  // and gives "mil, duzentos e trinta e quatro reais e cinquenta centavos": the comma, because 234
  // is neither below a hundred nor a multiple of it.
  for (const ServerRoutine& r : kRoutines) sql += r.sql;
  // Made last, so a run that stops at an earlier statement does not reach it and leaves the number
  // of the installation before it. The number comes from kServerRoutinesVersion and is not derived
  // from the SQL: after an edit of a row or block it stays the same unless the constant is changed
  // too, and a database with the former functions then reports the same version as one with the
  // new ones.
  sql += "CREATE OR REPLACE FUNCTION norva_pg.routines_version() RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT " +
         std::to_string(kServerRoutinesVersion) + " $$;\n";
  // The script can be run again over a database that has it already, within limits. CREATE OR
  // REPLACE changes a body, but PostgreSQL refuses it when the return type or a parameter's name
  // changes, and with other parameter types it adds an overload beside the former function. The
  // domains and the LIKE operators are made only where they do not exist, so a changed limit would
  // not reach a database that has them. Changes of these kinds need an explicit DROP or ALTER in
  // the script.
  return sql;
}

}  // namespace oracle::pg
