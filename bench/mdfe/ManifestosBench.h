#pragma once
// What the list's benchmarks share: the painting of its first screen, and its manifests after the
// demo rows (the demo's own manifests deleted, 40 more emitters, entities and codes 90000 to
// 90039, which the demo does not use, and `manifests` manifests, the first fifth of emitter 1001 of
// company 1, the others spread over the 40 emitters; every situation, all within the period),
// inside the caller's transaction.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "mdfe/U_MDFe.h"
#include "oracle/Database.h"

inline void InsereManifestosBench(oracle::Session& s, int manifests) {
  int digits = 0;
  for (int n = 1; n < manifests; n *= 10) ++digits;
  for (const char* t : {"MDFE_LOCAL_CARREGAMENTO", "MDFE_COMPONENTES_PAG_FRETE", "MDFE_PAGAMENTO_PRAZO", "MDFE_PAGAMENTO_FRETE", "MDFE_DOCUMENTO", "MDFE_MOTORISTA", "MDFE_UF_PERCURSO", "MDFE_VALE_PEDAGIO", "MDFE_CIOT",
                        "MDFE_CONTRATANTE", "MDFE_LACRE", "MDFE_SEGURO_AVERBACAO", "MDFE_SEGURO", "MDFE"})
    s.Execute(std::string("DELETE FROM NORVA_FIS.") + t);
  s.Execute("CREATE TABLE NORVA.BENCH_DIGITO (N NUMBER(1))");
  for (int d = 0; d < 10; ++d) s.Execute("INSERT INTO NORVA.BENCH_DIGITO (N) VALUES (" + std::to_string(d) + ")");
  s.Execute(
      "INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA, CODIGO_ENTIDADE, NOME, CPF_CNPJ, UF, ID_PAIS) "
      "SELECT 90000 + A.N * 10 + B.N, 1, 90000 + A.N * 10 + B.N, 'TRANSPORTADORA ' || (A.N * 10 + B.N), "
      "'11222333000' || LPAD(A.N * 10 + B.N, 3, '0'), 'PR', 1 FROM NORVA.BENCH_DIGITO A, NORVA.BENCH_DIGITO B "
      "WHERE A.N < 4");
  std::string k, from;
  for (int d = 0; d < digits; ++d) {
    const std::string t = "D" + std::to_string(d);
    k += (d ? " + " : "") + t + ".N * " + std::to_string(static_cast<long long>(std::pow(10, d)));
    from += std::string(d ? ", " : "") + "NORVA.BENCH_DIGITO " + t;
  }
  s.Execute(
      "INSERT INTO NORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, ORIGEM, MODELO_CODIGO_DOCUMENTO, SITUACAO_FECHAMENTO, "
      "SITUACAO_MDFE, TIPO_AMBIENTE, TIPO_EMITENTE, SERIE, NUMERO_MDFE, DATA_EMISSAO, DATA_SAIDA, "
      "MODALIDADE_TRANSPORTE, FORMA_EMISSAO, EMITENTE_ID_ENTIDADE, TOTAL_VALOR_MERCADORIA_TRANSP, "
      "TOTAL_PESO_BRUTO_CARGA, VEICULO1_CODIGO, VEICULO2_CODIGO, SEQUENCIAL_CATEGORIA_PEDIDO, TIPO_TRANSPORTADOR, "
      "CEP_INICIAL, CEP_FINAL, TIPO_CARGA, SQ_PRODUTO_PREDOMINANTE, PRODUTO_PREDOMINANTE, ID_CLASSIFICACAO_FISCAL, "
      "EMITENTE_RAZAO_SOCIAL) "
      "SELECT K + 1, 1, 'M', '58', DECODE(MOD(K, 6), 0, 'A', 'F'), DECODE(MOD(K, 6), 0, 'D', 1, 'P', 2, 'A', 3, 'G', "
      "4, 'C', 'E'), 2, 1, '1', K + 1, SYSDATE - MOD(K, 15), SYSDATE - MOD(K, 15), 1, DECODE(MOD(K, 50), 0, 2, 1), "
      "CASE WHEN K < " + std::to_string(manifests / 5) + " THEN 101 ELSE 90000 + MOD(K, 40) END, "
      "1000 + MOD(K, 997) * 13.25, MOD(K, 37) * 1000.5, DECODE(MOD(K, 3), 0, 13, 11), DECODE(MOD(K, 3), 0, NULL, 12), "
      "10, 'ETC', '80010-000', '88301-000', 5, 1, 'SOJA EM GRÃOS A GRANEL', 1, 'TRANSPORTES SERRA AZUL LTDA' "
      "FROM (SELECT " + k + " K FROM " + from + ")");
}

// The rows the list's window shows.
constexpr int kShownRows = 30;

// What the first screen shows: the rows that fit in the window, every column's text and colour.
// The window asks for its rows only; the rest are neither read nor counted.
inline void PaintFirstScreen(TF_MDFe* screen) {
  auto* view = screen->grdMDFeDBTableView1;
  const int rows = view->RowsUpTo(kShownRows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < view->VisibleColumnCount(); ++c) {
      benchmark::DoNotOptimize(view->UserDisplayText(r, c));
      benchmark::DoNotOptimize(view->CellLook(r, view->VisibleColumns(c)).fontColor);
    }
}
