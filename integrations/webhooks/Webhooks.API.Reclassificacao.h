#pragma once
// TReclassificacao: tells the webhook API "VendraliWebhooks" (resource "Reclassificacao") that
// products left stock under another code: a reclassification production table ("OP"), an incoming
// invoice of reclassified products ("NF"), the orders of a load ("FAT") or a deboning production
// table ("EP").
#include <string>

#include "ui/Forms.h"
#include "db/Query.h"
#include "integrations/console/U_ConsoleIntegracao.h"

class TReclassificacao : public TDataModule {
 public:
  explicit TReclassificacao(TComponent* AOwner);
  std::string ClassName() const override { return "TReclassificacao"; }

  // The document (the dataset the original names after the class) and its items, on the host's connection,
  // with the parameters id_reclassificacao and tipo.
  TQuery* TDocumentoReclassificacao;
  TQuery* TItemReclassificacao;
  // Where progress lines go (the caller's log box); none by default.
  TExibeLog ExibeLog;

  // "OK" on success and when there is nothing to post; otherwise the failure's text or the API's
  // answer. Raises only when the webhook connection cannot be made or the enabled check fails.
  std::string Post_Reclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                   const std::string& ATipoReclassificacao, const std::string& AJsonRetorno);
};

// A dataset row as the webhook document carries it: lower-case member names in column order; numbers,
// texts, dates as "yyyy-mm-dd hh:nn:ss"; null texts "", null numbers 0, null dates null.
TJSONObject LinhaJson(const TDataSet& dados);
