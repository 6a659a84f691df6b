#pragma once
// What every document family of the manager shares, apart from the screen: the Manager eDoc
// connection (IdHTTP1, ServerURL, the cookie line, delimitador) on the company's parameters, the
// reading of its answers, the TX2 field writer and the progress log. The screen owns one and is its
// view; a core made without the screen asks Nenhuma(), which answers as an empty screen.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/C_Consultas.h"
#include "ui/ComCtrls.h"
#include "db/DBTables.h"
#include "ui/Graphics.h"
#include "net/HttpClient.h"
#include "U_eDocLinhasTX2.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Vista.h"
#include "rtl/Variants.h"

class TStringList;

namespace edoc::tx2nfe {
struct Linha;
}

class TNucleoEDoc : public TComponent {
 public:
  // `vista` may be null: the core then asks Nenhuma().
  explicit TNucleoEDoc(TComponent* AOwner, TVistaEDoc* vista = nullptr);
  ~TNucleoEDoc() override;
  std::string ClassName() const override { return "TNucleoEDoc"; }

  // ---- the Manager eDoc connection ----------------------------------------------------------
  std::unique_ptr<net::HttpClient> IdHTTP1;
  std::string ServerURL;
  std::string delimitador;
  // The company's e-document parameters (:codigo_empresa).
  TQuery* Q_Parametros = nullptr;
  // Points the client at the company of the active dataset's current row (cnpj Null: the
  // company's own number). A missing parameter shows its error box and aborts.
  void configurarParametrosEDoc(const Variant& cnpj);
  // The Manager's cookie line for a tax number and the company's account; every connection to the
  // Manager eDoc sends it.
  static std::string linhaCookie(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                                 const std::string& senha);
  // Raises the message of the first parameter every connection needs that `falta` finds missing.
  static void exigirParametrosEDoc(const std::function<bool(const char* coluna)>& falta);
  // Points `cliente` at the Manager of a parameters row (EDOC_HOST, EDOC_PORTA, the account and
  // EDOC_DELIMITADOR) for the tax number `cnpj`: its address, its cookie line and its delimiter.
  static void apontarConexao(TDataSet* parametros, const std::string& cnpj, net::HttpClient& cliente,
                             std::string& url, std::string& delimitador);
  // The same, for this core's own client.
  void apontarConexao(TDataSet* parametros, const std::string& cnpj) {
    apontarConexao(parametros, cnpj, *IdHTTP1, ServerURL, delimitador);
  }
  void validaException(const std::string& retorno);
  bool validaExceptionSemRetornarExcecao(const std::string& retorno);

  // ---- answers ------------------------------------------------------------------------------
  TRetornoManager interpretarRetornoManager(const std::string& linha, double id);
  // Contingency adjustment of a parsed line (consultarNovamente asks the family's consultation
  // again; without it the line is parsed as given).
  TRetornoManager tratarRetornoContingencia(int id, const std::string& chave, bool consultarNovamente,
                                            const std::string& modo, const std::string& linha);
  // The access keys a send answer carries, in order, empty keys skipped.
  std::vector<std::string> chavesRetornoEnvio(const std::string& retorno);

  // ---- TX2 text -----------------------------------------------------------------------------
  void incluirCamposTX2(edoc::LinhasTX2 lista, TDataSet* query);
  // The lines `linhas` (a name and the column of its value) of the record of `query`.
  void incluirCamposTX2(edoc::LinhasTX2 lista, TDataSet* query, const std::vector<edoc::tx2nfe::Linha>& linhas);
  // The access key after the prefix of an identification value ("NFe", "CTe", "MDFe"); raises
  // "Atenção! A Chave de acesso não foi gerada corretamente!" when it is empty.
  std::string extrairChaveAcesso(const std::string& identificacao, const std::string& prefixo);
  // The technical responsible's hash of one document (CalculaHashCSRT): Base64 of the SHA-1 of
  // the CSRT secret (the setting NORVA_CSRT_RESP_TECNICO) followed by the document's own access
  // key, 28 characters; empty when the parameters do not ask for the fields or no secret is set.
  std::string hashCSRT(const std::string& chaveAcesso);
  std::string idCSRT();
  // One framed group per row of `q` (opened here, closed at the end).
  void incluirSecaoTX2(TStringList* lista, TQuery* q, const std::string& abre, const std::string& fecha);

  // ---- technical notes and numbering ----------------------------------------------------------
  // The date from which a technical note is in force (Null when none is known).
  Variant consultarVigenciaNotaTecnica(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                       const std::string& Ambiente, double Versao, double Empresa);
  // The texts of one batch are built while one of these lives: each note's validity for a
  // company, model and environment, and the server's date, are read once for the whole batch.
  class LoteTX2 {
   public:
    explicit LoteTX2(TNucleoEDoc& nucleo);
    ~LoteTX2();
    LoteTX2(const LoteTX2&) = delete;
    LoteTX2& operator=(const LoteTX2&) = delete;

   private:
    friend class TNucleoEDoc;
    struct Nota {
      double empresa, versao;
      std::string modelo, ambiente, codigo;
      Variant data;
    };
    TNucleoEDoc& nucleo_;
    LoteTX2* anterior_;
    double hoje_ = -1;
    std::vector<Nota> notas_;
  };
  // consultarVigenciaNotaTecnica, read once per batch while a LoteTX2 lives.
  Variant vigenciaNotaTecnicaLote(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                  const std::string& Ambiente, double Versao, double Empresa);
  // The database server's date, read once per batch while a LoteTX2 lives.
  double dataServidorLote();
  // The Manager's "NumeroAutomatico" for "NFCE", "NFE", "MDFE" or "CTE" (empty for other kinds),
  // asked of the server of the previous request.
  std::string verificarNumeracaoAutomatica(const std::string& tipo);
  // Fetches a document the Manager handed out by its address into `arquivo`; an address off the
  // Manager's own host and port is refused, naming `documento` ("do MDFe 12").
  void baixarDocumentoManager(const std::string& endereco, const std::string& arquivo, const std::string& documento);
  // The PDF the Manager hands out for the request `pedido` (its answer is the PDF's address)
  // fetched into `arquivo` and added to `arquivos`; a document the Manager cannot hand out is left
  // out and the failure's text returned (empty when fetched).
  std::string baixarPDFManager(const std::string& pedido, const std::string& arquivo, const std::string& documento,
                               TStringList& arquivos);
  // One request per billing e-mail address of the entity; envia posts to one address, confirmacao
  // makes the green line of an accepted answer.
  TQuery* Q_email = nullptr;
  // The manifests a document is in (the NF-e and CT-e cancellation checks): true when one of
  // them is neither in typing nor cancelled; Q_MDFeDocumentos stays on the first.
  TQuery* Q_MDFeDocumentos = nullptr;
  bool documentoEmMDFeAtivo(double id_cte, double id_nota_fiscal);
  // "ImprimirUnidadeTributada" for the NF-e listed under key 1, told to the Manager of the
  // previous request.
  void configurarImpressaoUnidadeTributada();
  void enviarParaEmailsEntidade(double id_entidade, const std::string& semEmail,
                                const std::function<std::string(const std::string&)>& envia,
                                const std::function<std::string(const std::string&)>& confirmacao);

  // ---- the database -------------------------------------------------------------------------
  // Runs one anonymous block with its binds; a database error is raised with `prefixo` before it.
  static void executarBloco(const std::string& sql, const std::string& prefixo,
                            const std::vector<std::pair<std::string, Variant>>& valores);
  // The replication-mode frame of the denied and cancelled setters: the change is made with
  // replication on and turned off again also when it fails; `depois` runs after it.
  static std::string blocoComReplicacao(const std::string& alteracao, const std::string& depois = "");

  // ---- the progress log -----------------------------------------------------------------------
  // A line in `cor` (bold unless black) in the log box.
  void exibirLog(const std::string& texto, TColor cor);
  // The screen's log box; a box of the core's own until the screen gives one.
  TRichEdit* RichProgresso();
  void SetRichProgresso(TRichEdit* caixa) { richProgresso_ = caixa; }

  // ---- what the screen tells ------------------------------------------------------------------
  // Which family's answers are read, the dataset whose current row names the company, the title
  // of the error box.
  TVistaEDoc* const Vista;

 private:
  TRichEdit* richProgresso_ = nullptr;
  LoteTX2* loteTX2_ = nullptr;
  std::vector<db::detail::ValueView> celulasTX2_;  // one record's cells, its space kept between records
};
