#pragma once
// What the document server keeps: documents by access key with their situation, protocols and
// dates, the events recorded on them, and the voided number ranges.
#include <optional>
#include <string>
#include <string_view>

namespace manager_edoc {

enum class Kind { NFe, NFCe, CTe, MDFe, NFSe };

struct KindInfo {
  Kind kind;
  const char* path;       // "nfe", "nfce", "cte", "mdfe", "nfse"
  const char* model;      // model digits inside the access key ("" for NFS-e)
  const char* view;       // consultation view: "TspdNFe" ...
  const char* label;      // "NF-e", "MDF-e" ...
  const char* not_found;  // exception class of an unknown document
};

const KindInfo& kind_info(Kind kind);
std::optional<Kind> kind_from_path(std::string_view path);

struct Document {
  long long handle = 0;
  Kind kind = Kind::NFe;
  std::string grupo;
  std::string cnpj;          // emitter: digits, and the letters of an alphanumeric CNPJ
  std::string chave;         // 44 characters ("" for NFS-e)
  std::string idintegracao;
  std::string lote;
  std::string numero;        // without leading zeros
  std::string serie;         // without leading zeros
  std::string tp_emis;
  std::string ambiente;
  std::string situacao;      // AUTORIZADA, REJEITADA, DENEGADA, CANCELADA, ENCERRADA, ENVIADA, REGISTRADA
  std::string cstat;
  std::string motivo;
  std::string protocolo;
  std::string dt_recebimento;
  std::string dt_autorizacao;
  std::string dt_cancelamento;
  std::string nprotcanc;
  std::string justificativa;  // of the cancellation
  std::string dt_encerramento;
  std::string nprotenc;
  std::string envemail = "Não";
  std::string email;          // addresses the document was e-mailed to
  std::string emitente;       // emitter name from the TX2
  std::string destinatario;   // recipient name from the TX2
  std::string valor;          // document total from the TX2
  std::string dh_emi;
  std::string email_destino;  // recipient e-mail lines of the TX2
  std::string tx2;
  std::string token;          // secret part of the download links
  std::string nnota;          // NFS-e: the city hall's invoice number
  std::string codverificacao; // NFS-e: the city hall's verification code
  std::string rejeicao;       // why the authority refuses the text as sent (kept with the answer only)
};

struct Event {
  long long id = 0;
  long long handle = 0;
  std::string tipo;  // "cancelamento", "encerramento", "inclusao_condutor", "email", "impressao"
  std::string protocolo;
  std::string cstat;
  std::string motivo;
  std::string dh_evento;
  std::string detalhe;
  std::string criado;
};

struct Voiding {
  long long id = 0;
  Kind kind = Kind::NFe;
  std::string grupo;
  std::string cnpj;
  std::string ano;
  std::string serie;
  long long inicio = 0;
  long long fim = 0;
  std::string justificativa;
  std::string protocolo;
  std::string criado;
};

}  // namespace manager_edoc
