#pragma once
// The demo database with `titulos` copies of the demo's Bradesco title 82005 (observation,
// abatement instruction, protest days), each of a note of its own (100000 + n), for the slip
// benchmarks.
#include "bench/edoc/TX2BenchApoio.h"

namespace boletobench {

inline tx2bench::fs::path DemoComTitulos(const std::string& nome, int titulos) {
  using namespace tx2bench;
  const fs::path file = ArquivoDemo(nome);
  auto s = DemoComNumeros(file, 1, titulos);
  s->StartTransaction();
  s->Execute(Copia(*s, "NORVA_MAT.NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA = 804",
                   {{"SEQUENCIAL_NOTA_SAIDA", "100000 + B.N"}, {"NOTA_SAIDA", "100000 + B.N"}}, "B.N >= 1"));
  s->Execute(Copia(*s, "NORVA_FIN.TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER = 82005",
                   {{"SEQUENCIAL_TITULO_RECEBER", "1000000 + B.N"}, {"NUMERO_TITULO_BANCO", "TO_CHAR(B.N)"},
                    {"NUMERO_TITULO", "TO_CHAR(100000 + B.N) || '/1'"}},
                   "B.N >= 1"));
  s->Execute("INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "SELECT 1000000 + N, 100000 + N FROM NORVA.BENCH_N");
  s->Execute("INSERT INTO NORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, ID_INSTRUCAO_COBRANCA, COMPLEMENTO) "
             "SELECT 1000000 + N, 8201, '1234.50' FROM NORVA.BENCH_N");
  s->Commit();
  return file;
}

}  // namespace boletobench
