#pragma once
// One CT-e through sending: its own TX2 lines and what the send learns of it.
#include <string>
#include <vector>

struct TCTe {
  int id_cte = 0;
  std::vector<std::string> CTe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};
