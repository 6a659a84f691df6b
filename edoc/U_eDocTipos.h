#pragma once
// The records the manager's operations pass around: one parsed Manager eDoc answer, an emission
// mode, and the origins and paths of the point-of-sale calls.
#include <string>
#include <vector>

// One answer line of the Manager eDoc, parsed (fields in the order of the answer).
struct TRetornoManager {
  double id_documento = 0;
  std::string protocolo;
  std::string chaveAcesso;
  std::string digitoChaveAcesso;
  std::string formaEmissao;
  std::string modeloDocumento;
  std::string codigoRetorno;
  std::string descricaoRetorno;
  std::string situacao;
  std::string descricaoSituacao;
  std::string eMailEnviado;
  std::string destinatariosEmail;
  std::string descricaoFormaEmissao;
  std::string dataCancelamento;
  std::string dataAutorizacao;
  std::string numero_documento;
  std::string serie_documento;
  std::string protocoloCancelamento;
  std::string xmlDestinatario;
  std::string dataEncerramento;
  std::string protocoloEncerramento;
  std::string retorno_completo;
  bool EPEC = false;
};

// An emission mode: the emission-type code of the fiscal layouts and the name the selector shows.
// What the cancellation dialog handed over (dadosCancelamento) and whether it was confirmed; the
// reprint choice the selection offers the dialog.
struct TDadosCancelamento {
  std::string cancJustificativa;
  std::string cancMotivo;
  int cancReimprime = 0;
  bool cancelamento_nota = false;
  int cancRecepcaoProduto = 0;
  int cancPedidoDestino = 0;
  std::string reimprimeSelecao = "0";
};

struct TFormaEmissao {
  short codigo = 1;
  std::string descricao;
  std::string MotivoContingencia;
};

// One manifest through sending: its TX2 lines and what the send learns of it.
struct TMDFe {
  int id_mdfe = 0;
  std::vector<std::string> MDFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
  std::string retorno_completo;
};

// One invoice (NF-e or NFS-e) through sending: its TX2 lines and what the send learns of it.
struct TNFe {
  int id_nota = 0;
  std::vector<std::string> NFe;
  std::string chave_acesso;
  std::string descricaoFormaEmissao;
  std::string situacao;
  std::string descricao_situacao;
};

enum TTipoConexao { tcBDE, tcDBE };
enum TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };
