#pragma once
// The notification composer: it never mails anything itself. It writes e-mails into the queue
// NORVA.NOTIFICACAO (attachments in NORVA.NOTIFICACAO_ANEXO), which a sender outside the module
// mails, with the tags of each recipient entity replaced in subject and text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/C_Form5.h"
#include "rtl/Variants.h"

// One tag: its placeholder ("<LISTA_ANEXO>") and what replaces it.
class TTag {
 public:
  TTag() = default;
  TTag(Variant variavel, Variant valor) : variavel(std::move(variavel)), valor(std::move(valor)) {}
  Variant variavel;
  Variant valor;
};

// A recipient entity and its tags, in the order they were added (the same placeholder may come
// twice: the first wins).
class TEntidade {
 public:
  Variant idEntidade;
  std::vector<std::unique_ptr<TTag>> ListaTags;
  // Appends the tag (the entity owns it from now on); false, as the original returns.
  bool adicionarTag(std::unique_ptr<TTag> Tag);
  bool adicionarTag(const Variant& variavel, const Variant& valor);
};

// One attachment: its file name (also its identity), full path, size text, and the entity it goes
// with (0 or empty: every recipient).
class TAnexo {
 public:
  Variant nomeArquivo;
  std::string caminhoArquivo;
  std::string tamanhoArquivo;
  Variant idEntidade;
};

// One e-mail to queue.
class TNotificacoes {
 public:
  TNotificacoes() : Entidade(std::make_shared<TEntidade>()) {}
  Variant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
  std::vector<std::shared_ptr<TAnexo>> ListaAnexos;
  std::shared_ptr<TEntidade> Entidade;
};

class TF_Notify : public TF_Single_Form5 {
 public:
  explicit TF_Notify(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Notify"; }

  // Adds a copy of the attachment, going with `idEntidade`; false, with a warning, when one of the
  // same file name is there already.
  bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
  void removerAnexo(const std::string& arquivo);
  const std::vector<std::shared_ptr<TAnexo>>& Anexos() const { return listaAnexos; }
  // Queues every notification of the list; true when every insert succeeded (false for an empty
  // list). A failed insert is shown and the rest goes on.
  bool notificar(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes);
  // Checks text, sender, subject and addresses of each notification; the first failure is shown.
  bool validarListaDeEmail(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes);
  // Saves the addresses of each notification its entity does not have yet under the process's type.
  void gravarEmailsEntidade(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes, double idProcesso);
  static bool validarEmail(const std::string& email);
  static std::string SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& ListaTags,
                                               const std::string& mensagemOriginal);
  static std::string getTamanhoArquivoFormatado(const std::string& Caminho);
  static int64_t TamanhoArquivoBytes(const std::string& arquivo);  // -1 when the file is not found
  // The e-mail type a process fills in for its recipients ("" for none) and saves new addresses under.
  static std::string TipoEmailProcesso(double idProcesso);
  static std::string TipoEmailGravacao(double idProcesso);

 private:
  std::vector<std::shared_ptr<TAnexo>> listaAnexos;
};

extern TF_Notify* F_Notify;
