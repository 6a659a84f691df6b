#pragma once
// Invoices of company 1 for the printing tests: load 951 with an authorised, a typed and a
// cancelled NF-e (in that order), and two service invoices (an authorised and a typed one), all to
// one customer with a billing address; the
// Manager eDoc stand-in holding the authorised and cancelled ones as the send left them.
#include <string>
#include <vector>

#include "peers/manager_edoc/ManagerServer.h"
#include "peers/manager_edoc/ServerState.h"

namespace impressao_notas {

struct Nota {
  int id;
  int numero;
  const char* situacao;
  const char* manager;  // what the Manager holds; empty: nothing
  bool servico;
};

inline const std::vector<Nota>& Notas() {
  static const std::vector<Nota> notas = {{9501, 95001, "A", "AUTORIZADA", false},
                                          {9502, 95002, "D", "", false},
                                          {9503, 95003, "C", "CANCELADA", false},
                                          {9511, 95011, "A", "AUTORIZADA", true},
                                          {9512, 95012, "D", "", true}};
  return notas;
}

inline std::string Chave(int numero) {
  std::string n = std::to_string(numero);
  return "4126124455566600018155001" + std::string(9 - n.size(), '0') + n + "1000095010";
}

// The statements that put the invoices in the database (without the final COMMIT).
inline std::vector<std::string> Insercoes() {
  std::vector<std::string> sql = {
      "INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA, PLACA_VEICULO, CODIGO_EMPRESA) "
      "VALUES (951, TRUNC(SYSDATE), 'SAZ9P51', 1)",
      "INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA, CODIGO_ENTIDADE, NOME) VALUES (9590, 1, 95900, "
      "'ARMAZÉNS DO PORTO LTDA')",
      "INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
      "VALUES (9590, 9590, 'fiscal@armazensdoporto.com.br', 'FA')"};
  int ordem = 0;
  for (const Nota& n : Notas()) {
    const std::string id = std::to_string(n.id);
    sql.push_back("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ESPECIE, "
                  "CHAVE_ACESSO, SITUACAO, FORMA_EMISSAO, TIPO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, VALOR_TOTAL, DATA_EMISSAO, "
                  "DATA_CRIACAO, USUARIO_CRIACAO) VALUES (" +
                  id + ", 1, " + std::to_string(n.numero) + ", 1, '" + (n.servico ? "NFS" : "NFE") + "', '" +
                  (n.servico ? std::string() : Chave(n.numero)) + "', '" + n.situacao +
                  "', '1', 1, 9590, 'ARMAZÉNS DO PORTO LTDA', 1250.5, SYSDATE, SYSDATE - 1 + " + std::to_string(++ordem) +
                  " / 1000, 'NORVA')");
    sql.push_back("INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (" +
                  id + ", " + id + ", " + (n.servico ? "NULL" : "951") + ")");
  }
  return sql;
}

inline std::string InsercoesSql() {
  std::string s;
  for (const std::string& i : Insercoes()) s += i + ";\n";
  return s + "COMMIT;\n";
}

// The invoices the Manager holds, in its document store.
inline void GuardaNoManager(manager_edoc::ManagerServer& server) {
  for (const Nota& n : Notas()) {
    if (!*n.manager) continue;
    manager_edoc::Document d;
    d.kind = n.servico ? manager_edoc::Kind::NFSe : manager_edoc::Kind::NFe;
    d.grupo = "SERRAAZUL";
    d.cnpj = "44555666000181";
    d.chave = n.servico ? "" : Chave(n.numero);
    d.idintegracao = std::to_string(n.id);
    d.numero = std::to_string(n.numero);
    d.serie = "1";
    d.tp_emis = "1";
    d.ambiente = "2";
    d.situacao = n.manager;
    d.cstat = "100";
    d.destinatario = "ARMAZÉNS DO PORTO LTDA";
    d.valor = "1250.50";
    d.token = "b7e1c0d95a3f4e2b8c6d" + std::to_string(n.id * 7919);  // unique per note
    server.state().store.insert(d);
  }
}

}  // namespace impressao_notas
