#pragma once
// The notification composer: it never mails anything itself. It writes e-mails into the queue
// NORVA.NOTIFICACAO (attachments in NORVA.NOTIFICACAO_ANEXO), which a sender outside the module
// mails, with the tags of each recipient entity replaced in subject and text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DBTables.h"
#include "db/MemTable.h"
#include "framework/C_Form5.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "ui/cxGrid.h"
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

  TSpeedButton* btnEnviar;  // "&Enviar"
  TPanel* pnlRemetente;
  TLabel* lblRemetente;
  TDBLookupComboBox* cmbRemetente;
  TQuery* qryRemetente;
  TDataSource* dsRemetente;
  TGroupBox* gbDestinatarios;
  TcxGrid* cxGridDestinatario;
  TcxGridDBTableView* cxGridDestinatarioDBTV;
  TcxGridDBColumn* cxGridDestinatarioDBTVSELECIONADO;
  TcxGridDBColumn* cxGridDestinatarioDBTVCODIGO_CLIENTE;
  TcxGridDBColumn* cxGridDestinatarioDBTVRAZAO_SOCIAL;
  TcxGridDBColumn* cxGridDestinatarioDBTVEMAIL;
  TcxGridDBColumn* cxGridDestinatarioDBTVID_ENTIDADE;
  TMemTable* qryDestinatario;
  TDataSource* dsDestinatario;
  TSpeedButton* btnEmailDestinatario;
  TSpeedButton* b_SelecionarTodos;
  TSpeedButton* b_DesmarcarTodos;
  TSpeedButton* b_InverterSelecao;
  TLabel* lblAssunto;
  TEdit* edtAssunto;
  TSpeedButton* btnLocalizarAssunto;
  TLabel* lblMensagem;
  TMemo* meMensagens;
  TPanel* pnlAnexos;
  TLabel* lblAnexo;
  TSpeedButton* btnAnexarArquivo;
  TSpeedButton* btnRemoverAnexo;
  TListView* lvAnexos;
  TOpenDialog* OpenDialog1;

  // Prepares the screen for a process: the sender list, the recipients of `ListaEntidade` (the
  // caller keeps the entities) and the attachment panel when `vExibiListaAnexos`; then show it.
  void gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                             const std::vector<std::shared_ptr<TEntidade>>& ListaEntidade, double vCodigoEmpresa,
                             bool vExibiListaAnexos);
  // One grid row per entity with the addresses of the process's type.
  void alimentarGridDestinatario(const std::vector<std::shared_ptr<TEntidade>>& ListaEntidade);
  // One notification per ticked row, with the screen's texts and attachments.
  void alimentarListaNotificacoes();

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

  void FormShow(TObject* Sender) override;
  virtual void btnEnviarClick(TObject* Sender);
  virtual void btnEmailDestinatarioClick(TObject* Sender);
  virtual void b_SelecionarTodosClick(TObject* Sender);
  virtual void b_DesmarcarTodosClick(TObject* Sender);
  virtual void b_InverterSelecaoClick(TObject* Sender);
  virtual void btnLocalizarAssuntoClick(TObject* Sender);
  virtual void btnAnexarArquivoClick(TObject* Sender);
  virtual void btnRemoverAnexoClick(TObject* Sender);
  virtual void lvAnexosDblClick(TObject* Sender);

 private:
  void marcarDestinatarios(int modo);  // 1 ticks, 0 unticks, 2 inverts every row
  void listarAnexo(const TAnexo& anexo);

  double idProcesso = 0;
  double codigoEmpresa = 0;
  std::string vTabela;
  std::vector<std::unique_ptr<TNotificacoes>> listaNotificacoes;
  std::vector<std::shared_ptr<TAnexo>> listaAnexos;
  std::vector<std::shared_ptr<TEntidade>> ListaEntidades;
};

extern TF_Notify* F_Notify;
