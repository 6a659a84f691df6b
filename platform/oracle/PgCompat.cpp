// What a module's database on the server holds beside the NORVA schemas: Oracle's semantics that
// PostgreSQL and orafce lack, in a schema of their own that every session searches before
// pg_catalog, and the data dictionary views.
#include "PgDialect.h"

namespace oracle::pg {

// Gives one static text of many statements, which the caller must not free. It expects a database
// without the schema: CREATE SCHEMA has no IF NOT EXISTS, so a second run fails there. Order
// matters: orafce comes first because the date operators name oracle.date, functions precede the
// operators and aggregate built on them, divide precedes days_between and avg_final, and
// temporary_table precedes the views that read it. Some objects depend on session settings: with
// norva.oracle_user unset, user_tables and user_sequences give no rows, and unless
// norva.nls_decimal is ',' text_number casts the text as it stands.
const char* CompatibilitySql() {
  // Bodies write OPERATOR(pg_catalog.*) because this schema is searched first: a bare * in
  // multiply would find norva_pg.* and call itself. divide rounds to 37 - floor(log10 |q|) places:
  // 1/24 = 0.041666… has floor -2, so 39 places, which is 38 significant digits; q = 0 is handled
  // earlier, having no logarithm. add_months counts in whole months: 31 January 2024 plus 1 is
  // 2024 * 12 + 0 + 1 = 24289, so year 2024, month 2, and the last day stays last, the 29th.
  // rownum_advance stores 'stamp|count', so a new statement's stamp restarts the count; a NULL
  // keep sets no limit.
  return R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA norva_pg;

-- Concatenation: a NULL operand is the empty text, and an empty result is NULL.
CREATE FUNCTION norva_pg.concat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(a, ''), COALESCE(b, '')), '') $$;
CREATE FUNCTION norva_pg.concat(a text, b anynonarray) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(a, ''), COALESCE(b::text, '')), '') $$;
CREATE FUNCTION norva_pg.concat(a anynonarray, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(a::text, ''), COALESCE(b, '')), '') $$;
CREATE OPERATOR norva_pg.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = norva_pg.concat);
CREATE OPERATOR norva_pg.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = norva_pg.concat);
CREATE OPERATOR norva_pg.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = norva_pg.concat);

-- NVL of two texts of no declared type (literals, text binds).
CREATE FUNCTION norva_pg.nvl(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT COALESCE(a, b) $$;

-- A NUMBER holds magnitudes below 1E126: a product or quotient past it is ORA-01426.
CREATE FUNCTION norva_pg.numeric_overflow(r numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION 'ORA-01426: numeric overflow';
END $$;
CREATE FUNCTION norva_pg.multiply(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN pg_catalog.abs(a OPERATOR(pg_catalog.*) b) >= 1e126 THEN norva_pg.numeric_overflow(a OPERATOR(pg_catalog.*) b)
              ELSE a OPERATOR(pg_catalog.*) b END $$;
CREATE OPERATOR norva_pg.* (LEFTARG = numeric, RIGHTARG = numeric, FUNCTION = norva_pg.multiply);

-- Division in decimal to 38 significant digits, integers included (1/24 is not 0).
CREATE FUNCTION norva_pg.divide(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN q = 0 THEN 0 WHEN pg_catalog.abs(q) >= 1e126 THEN norva_pg.numeric_overflow(q) ELSE pg_catalog.trim_scale(pg_catalog.round(q, 37 - pg_catalog.floor(pg_catalog.log(pg_catalog.abs(q)))::int)) END
    FROM (SELECT (a + 0.00000000000000000000000000000000000000000000000000) OPERATOR(pg_catalog./) b AS q) d $$;
CREATE OPERATOR norva_pg./ (LEFTARG = numeric, RIGHTARG = numeric, FUNCTION = norva_pg.divide);
CREATE FUNCTION norva_pg.divide(a int4, b int4) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.divide(a::numeric, b::numeric) $$;
CREATE OPERATOR norva_pg./ (LEFTARG = int4, RIGHTARG = int4, FUNCTION = norva_pg.divide);
CREATE FUNCTION norva_pg.divide(a int8, b int8) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.divide(a::numeric, b::numeric) $$;
CREATE OPERATOR norva_pg./ (LEFTARG = int8, RIGHTARG = int8, FUNCTION = norva_pg.divide);
CREATE FUNCTION norva_pg.divide(a int4, b int8) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.divide(a::numeric, b::numeric) $$;
CREATE OPERATOR norva_pg./ (LEFTARG = int4, RIGHTARG = int8, FUNCTION = norva_pg.divide);
CREATE FUNCTION norva_pg.divide(a int8, b int4) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.divide(a::numeric, b::numeric) $$;
CREATE OPERATOR norva_pg./ (LEFTARG = int8, RIGHTARG = int4, FUNCTION = norva_pg.divide);

-- Date arithmetic as Oracle's: the difference of two dates is a number of days, a number of days
-- adds to a date on either side, two dates do not add, and a date stays within years -4712 to 9999.
CREATE FUNCTION norva_pg.add_days(a timestamp, b numeric) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r timestamp;
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF pg_catalog.abs(b) < 4000000 THEN
    r := a OPERATOR(pg_catalog.+) pg_catalog.make_interval(secs => (b OPERATOR(pg_catalog.*) 86400)::float8);
    IF r >= '4713-01-01 00:00:00 BC'::timestamp AND r < '10000-01-01 00:00:00'::timestamp THEN RETURN r; END IF;
  END IF;
  RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
END $$;
CREATE FUNCTION norva_pg.days_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT norva_pg.divide(EXTRACT(epoch FROM a OPERATOR(pg_catalog.-) b), 86400) $$;
CREATE FUNCTION norva_pg.dates_added(a timestamp, b timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION 'ORA-00975: date + date not allowed';
END $$;
DO $$
DECLARE
  d text;
  e text;
  f text;
  n text;
BEGIN
  FOREACH d IN ARRAY ARRAY['oracle.date', 'timestamp'] LOOP
    f := CASE d WHEN 'timestamp' THEN 'timestamp' ELSE 'date' END;
    -- orafce's operators of its date take integers: the same operand types here come first
    FOREACH n IN ARRAY ARRAY['numeric', 'integer', 'bigint', 'smallint'] LOOP
      EXECUTE format('CREATE FUNCTION norva_pg.%s_plus(a %s, b %s) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT norva_pg.add_days(a, b) $f$', f, d, n);
      EXECUTE format('CREATE FUNCTION norva_pg.%s_minus(a %s, b %s) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT norva_pg.add_days(a, OPERATOR(pg_catalog.-) b) $f$', f, d, n);
      EXECUTE format('CREATE FUNCTION norva_pg.plus_%s(a %s, b %s) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT norva_pg.add_days(b, a) $f$', f, n, d);
      EXECUTE format('CREATE OPERATOR norva_pg.+ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = norva_pg.%s_plus)', d, n, f);
      EXECUTE format('CREATE OPERATOR norva_pg.- (LEFTARG = %s, RIGHTARG = %s, FUNCTION = norva_pg.%s_minus)', d, n, f);
      EXECUTE format('CREATE OPERATOR norva_pg.+ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = norva_pg.plus_%s)', n, d, f);
    END LOOP;
    FOREACH e IN ARRAY ARRAY['oracle.date', 'timestamp'] LOOP
      IF d = 'oracle.date' OR e = 'oracle.date' THEN
      EXECUTE format('CREATE FUNCTION norva_pg.days_between(a %s, b %s) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT norva_pg.days_between(a::timestamp, b::timestamp) $f$', d, e);
      EXECUTE format('CREATE FUNCTION norva_pg.dates_added(a %s, b %s) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT norva_pg.dates_added(a::timestamp, b::timestamp) $f$', d, e);
      END IF;
      EXECUTE format('CREATE OPERATOR norva_pg.- (LEFTARG = %s, RIGHTARG = %s, FUNCTION = norva_pg.days_between)', d, e);
      EXECUTE format('CREATE OPERATOR norva_pg.+ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = norva_pg.dates_added)', d, e);
    END LOOP;
  END LOOP;
END $$;

-- AVG of numbers to 38 significant digits, as the division; ROUND and TRUNC to a number of
-- places given as any number (its integer part, within the places a NUMBER has).
CREATE FUNCTION norva_pg.avg_step(s numeric[], v numeric) RETURNS numeric[] LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN v IS NULL THEN s ELSE ARRAY[s[1] OPERATOR(pg_catalog.+) v, s[2] OPERATOR(pg_catalog.+) 1] END $$;
CREATE FUNCTION norva_pg.avg_final(s numeric[]) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN s[2] = 0 THEN NULL ELSE norva_pg.divide(s[1], s[2]) END $$;
CREATE AGGREGATE norva_pg.avg(numeric) (SFUNC = norva_pg.avg_step, STYPE = numeric[], FINALFUNC = norva_pg.avg_final,
  INITCOND = '{0,0}', PARALLEL = SAFE);
CREATE FUNCTION norva_pg.round(n numeric, places numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.round(n, LEAST(GREATEST(pg_catalog.trunc(places), -130), 130)::integer) $$;
CREATE FUNCTION norva_pg.trunc(n numeric, places numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.trunc(n, LEAST(GREATEST(pg_catalog.trunc(places), -130), 130)::integer) $$;

-- ADD_MONTHS as Oracle's: the last day of a month gives the last day, the time of day is kept and
-- a year past -4712..9999 or 0 is ORA-01841.
CREATE FUNCTION norva_pg.add_months(d timestamp, months numeric) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  y integer := EXTRACT(year FROM d);
  m integer := EXTRACT(month FROM d);
  day integer := EXTRACT(day FROM d);
  total numeric;
  last integer;
BEGIN
  IF d IS NULL OR months IS NULL THEN RETURN NULL; END IF;
  total := y::numeric * 12 + (m - 1) + pg_catalog.trunc(months);
  IF total < 12 OR total >= 12 * 10000 THEN
    RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
  END IF;
  last := EXTRACT(day FROM pg_catalog.date_trunc('month', d) + interval '1 month' - interval '1 day');
  y := pg_catalog.div(total, 12);
  m := pg_catalog.mod(total, 12) + 1;
  IF day = last OR day > EXTRACT(day FROM pg_catalog.make_date(y, m, 1) + interval '1 month' - interval '1 day') THEN
    day := EXTRACT(day FROM pg_catalog.make_date(y, m, 1) + interval '1 month' - interval '1 day');
  END IF;
  RETURN pg_catalog.make_date(y, m, day) + d::time;
END $$;
CREATE FUNCTION norva_pg.currval(sequence text) RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RETURN pg_catalog.currval(sequence::regclass);
EXCEPTION WHEN undefined_table OR object_not_in_prerequisite_state THEN
  RAISE EXCEPTION 'ORA-08002: sequence %.CURRVAL is not yet defined in this session', pg_catalog.upper(sequence);
END $$;

-- A text meeting a number compares as a number, as on Oracle: read with the session's decimal
-- character (NLS_NUMERIC_CHARACTERS), so that '7,5' is 7.5 where the decimal character is ','.
CREATE FUNCTION norva_pg.text_number(a text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (CASE WHEN pg_catalog.current_setting('norva.nls_decimal', true) = ','
               THEN pg_catalog.translate(a, ',.', '.,') ELSE a END)::numeric $$;
DO $$
DECLARE
  op text;
  fn text;
  ops text[] := ARRAY['=', '<>', '<', '>', '<=', '>='];
  names text[] := ARRAY['eq', 'ne', 'lt', 'gt', 'le', 'ge'];
BEGIN
  FOR k IN 1 .. 6 LOOP
    op := ops[k];
    fn := 'text_number_' || names[k];
    EXECUTE format('CREATE FUNCTION norva_pg.%s(a text, b numeric) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE '
                   'AS $f$ SELECT norva_pg.text_number(a) OPERATOR(pg_catalog.%s) b $f$', fn, op);
    EXECUTE format('CREATE OPERATOR norva_pg.%s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = norva_pg.%s)', op, fn);
    fn := 'number_text_' || names[k];
    EXECUTE format('CREATE FUNCTION norva_pg.%s(a numeric, b text) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE '
                   'AS $f$ SELECT a OPERATOR(pg_catalog.%s) norva_pg.text_number(b) $f$', fn, op);
    EXECUTE format('CREATE OPERATOR norva_pg.%s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = norva_pg.%s)', op, fn);
  END LOOP;
END $$;

-- ROWNUM over a join: the rows are counted as the server makes them, one count a block of the
-- statement, started again by every statement.
CREATE FUNCTION norva_pg.rownum_advance(name text, keep bigint) RETURNS bigint LANGUAGE plpgsql VOLATILE COST 100000 AS $$
DECLARE
  stamp text := pg_catalog.statement_timestamp()::text;
  kept text := pg_catalog.current_setting(name, true);
  n bigint := 0;
BEGIN
  IF kept IS NOT NULL AND pg_catalog.split_part(kept, '|', 1) = stamp THEN n := pg_catalog.split_part(kept, '|', 2)::bigint; END IF;
  IF n >= keep THEN RETURN NULL; END IF;
  PERFORM pg_catalog.set_config(name, stamp || '|' || (n + 1), false);
  RETURN n + 1;
END $$;
CREATE FUNCTION norva_pg.rownum_keep(block integer, keep bigint) RETURNS boolean LANGUAGE sql VOLATILE COST 100000
  AS $$ SELECT norva_pg.rownum_advance('norva.rownum_' || block, keep) IS NOT NULL $$;
CREATE FUNCTION norva_pg.rownum_count(block integer) RETURNS bigint LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.split_part(pg_catalog.current_setting('norva.rownum_' || block, true), '|', 2)::bigint $$;
CREATE FUNCTION norva_pg.rownum_next(block integer) RETURNS bigint LANGUAGE sql VOLATILE
  AS $$ SELECT norva_pg.rownum_advance('norva.rownum_next_' || block, NULL) $$;

-- A text in arithmetic with a number is read as a number, as in a comparison.
DO $$
DECLARE
  ops text[] := ARRAY['+', '-', '*', '/'];
  names text[] := ARRAY['plus', 'minus', 'times', 'over'];
BEGIN
  FOR k IN 1 .. 4 LOOP
    EXECUTE format('CREATE FUNCTION norva_pg.text_number_%s(a text, b numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE '
                   'AS $f$ SELECT norva_pg.text_number(a) OPERATOR(%s) b $f$', names[k],
                   CASE WHEN k <= 2 THEN 'pg_catalog.' ELSE 'norva_pg.' END || ops[k]);
    EXECUTE format('CREATE FUNCTION norva_pg.number_text_%s(a numeric, b text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE '
                   'AS $f$ SELECT a OPERATOR(%s) norva_pg.text_number(b) $f$', names[k],
                   CASE WHEN k <= 2 THEN 'pg_catalog.' ELSE 'norva_pg.' END || ops[k]);
    EXECUTE format('CREATE OPERATOR norva_pg.%s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = norva_pg.text_number_%s)', ops[k], names[k]);
    EXECUTE format('CREATE OPERATOR norva_pg.%s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = norva_pg.number_text_%s)', ops[k], names[k]);
  END LOOP;
END $$;

-- The schemas' versions, by schema file.
CREATE TABLE norva_pg.schema_version (file text PRIMARY KEY, version integer NOT NULL);
-- The session tables (global temporary tables), made by every session that opens.
CREATE TABLE norva_pg.temporary_table (name text PRIMARY KEY, ddl text NOT NULL);

-- The data dictionary.
CREATE VIEW norva_pg.all_tables AS
  SELECT upper(table_schema)::varchar(128) AS owner, upper(table_name)::varchar(128) AS table_name, 'N'::varchar(1) AS temporary
    FROM information_schema.tables
   WHERE table_type = 'BASE TABLE' AND table_schema LIKE 'norva%' AND table_schema <> 'norva_pg'
  UNION ALL
  SELECT split_part(name, '.', 1)::varchar(128), split_part(name, '.', 2)::varchar(128), 'Y' FROM norva_pg.temporary_table;
CREATE VIEW norva_pg.user_tables AS
  SELECT table_name, temporary FROM norva_pg.all_tables WHERE owner = current_setting('norva.oracle_user', true);
CREATE VIEW norva_pg.all_tab_columns AS
  SELECT upper(c.table_schema)::varchar(128) AS owner, upper(c.table_name)::varchar(128) AS table_name,
         upper(c.column_name)::varchar(128) AS column_name,
         (CASE WHEN c.data_type = 'character varying' THEN 'VARCHAR2' WHEN c.data_type = 'numeric' THEN 'NUMBER'
               WHEN c.domain_name = 'date' OR c.data_type LIKE 'timestamp%' THEN 'DATE' WHEN c.data_type = 'text' THEN 'CLOB'
               WHEN c.data_type = 'bytea' THEN 'BLOB' WHEN c.data_type = 'character' THEN 'CHAR'
               ELSE upper(c.data_type) END)::varchar(128) AS data_type,
         (CASE WHEN c.character_maximum_length IS NOT NULL THEN c.character_maximum_length
               WHEN c.data_type = 'numeric' THEN 22 WHEN c.domain_name = 'date' THEN 7 ELSE 4000 END)::numeric AS data_length,
         c.numeric_precision::numeric AS data_precision, c.numeric_scale::numeric AS data_scale,
         (CASE WHEN c.is_nullable = 'YES' THEN 'Y' ELSE 'N' END)::varchar(1) AS nullable,
         c.ordinal_position::numeric AS column_id
    FROM information_schema.columns c
   WHERE c.table_schema LIKE 'norva%' AND c.table_schema <> 'norva_pg';
CREATE VIEW norva_pg.all_objects AS
  SELECT upper(n.nspname)::varchar(128) AS owner, upper(c.relname)::varchar(128) AS object_name,
         (CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'v' THEN 'VIEW' WHEN 'i' THEN 'INDEX' WHEN 'S' THEN 'SEQUENCE' END)::varchar(23) AS object_type,
         'VALID'::varchar(7) AS status
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
   WHERE n.nspname LIKE 'norva%' AND n.nspname <> 'norva_pg' AND c.relkind IN ('r', 'v', 'i', 'S')
  UNION ALL
  SELECT split_part(name, '.', 1)::varchar(128), split_part(name, '.', 2)::varchar(128), 'TABLE', 'VALID' FROM norva_pg.temporary_table;
CREATE VIEW norva_pg.user_sequences AS
  SELECT upper(sequencename)::varchar(128) AS sequence_name, min_value::numeric, max_value::numeric,
         increment_by::numeric, (CASE WHEN cycle THEN 'Y' ELSE 'N' END)::varchar(1) AS cycle_flag,
         COALESCE(last_value + increment_by, start_value)::numeric AS last_number
    FROM pg_catalog.pg_sequences WHERE upper(schemaname) = current_setting('norva.oracle_user', true);
)SQL";
}

}  // namespace oracle::pg
