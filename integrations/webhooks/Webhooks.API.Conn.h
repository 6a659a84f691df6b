#pragma once
// TConexao: the webhook connection. Posts JSON documents to a webhook API of the integration
// console, found by name, and logs every call in the console's log through a database connection of
// its own, opened from the host connection's parameters.
#include <memory>
#include <string>
#include <vector>

#include "db/FDConnection.h"
#include "db/FDQuery.h"
#include "ui/Forms.h"
#include "net/IdHTTP.h"
#include "integrations/console/U_ConsoleIntegracao.h"

class TConexao : public TDataModule {
 public:
  explicit TConexao(TComponent* AOwner);
  ~TConexao() override;
  std::string ClassName() const override { return "TConexao"; }

  std::unique_ptr<TIdSSLIOHandlerSocketOpenSSL> IdSSLIOHandlerSocketOpenSSL1;
  std::unique_ptr<TIdHTTP> idHTTP;
  TFDConnection* Conexao;
  TFDQuery* TDadosAPI;
  TFDQuery* TIntegracaoRecurso;
  TFDQuery* TIntegracaoLog;
  // Where progress lines go (the caller's log box); none by default.
  TExibeLog ExibeLog;

  virtual void DataModuleCreate(TObject* Sender);
  virtual void ConexaoAfterConnect(TObject* Sender);

  // On the host's connection: a resource of an API whose upper-cased name contains ANomeApi's.
  bool RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso);
  std::string RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso);
  std::string RetornaNomeRecurso(const std::string& ANomeApi, const std::string& AServico);
  std::string RetornaOperacao(const std::string& AOperacao) { return ::RetornaOperacao(AOperacao); }
  TJSONObject RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                              const std::string& Aid_integracao) {
    return ::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao, ExibeLog);
  }

  // Sends AJson to the path AServico of the API ANomeApi with the method of AOperacao, logs the call
  // under Aid_integracao with the word of AMetodoLog; AJsonRetorno "N" asks for "OK" when the answer's
  // status is "OK". An HTTP error status is returned, never raised; other failures are logged and raised.
  std::string RequestJson(const std::string& ANomeApi, const std::string& AOperacao, const std::string& AServico,
                          const std::string& Aid_integracao, const TJSONObject& AJson, int& AStatusCode,
                          const std::string& AMetodoLog, const std::string& AJsonRetorno);

  // One row of the call log of the resource at path AServico; older pending rows of the same
  // resource, identifier and key are resolved by it when the call succeeded.
  void GravaLogIntegracao(const std::string& ANomeApi, const std::string& AServico, const std::string& AMetodoLog,
                          int AStatusCode, const std::string& AChave, const std::string& AJsonEnvio,
                          const std::string& AJsonRetorno, const std::string& APrefixo,
                          const std::string& AMensagem);

 private:
  std::vector<std::string> segredos_;  // the API's password: never written to a log or an error
};

// The instance its creator made, nil otherwise.
extern TConexao* ConexaoWebhooks;
