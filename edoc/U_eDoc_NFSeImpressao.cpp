// The NFS-e conference report (`RelatorioNFSe`) over the service invoices listed under key 5, with
// the DANFE's duplicates and items reopened for the current NFS-e.
#include "framework/C_Componentes.h"
#include "U_eDoc_Impressao.h"
#include "U_eDoc_NFSe.h"

using namespace edoc::conferencia;

void TeDoc_NFSe::CriaRelatorioConferenciaNFSe(TQuery* fatura, TppDBPipeline* ppFatura, TQuery* item,
                                              TppDBPipeline* ppItem) {
  // The two datasets belong to the caller and are only kept here. They must stay alive while the
  // report is in use, because its band handlers reopen them.
  Q_DanfeConferenciaFatura = fatura;
  Q_DanfeConferenciaItem = item;
  TDataSource* fonte = nullptr;
  // This comes before the report is set up because it supplies the pipeline assigned below.
  Q_DanfeConferenciaNFSe = ConsultaDoRelatorio(this, "Q_DanfeConferenciaNFSe", kSqlNota, fonte, ppDanfeConferenciaNFSe);
  RelatorioNFSe = framework::Cria<TppReport>(this, "RelatorioNFSe");
  RelatorioNFSe->DataPipeline = ppDanfeConferenciaNFSe;
  RelatorioNFSe->PrinterSetup.DocumentName = "NFS-e de Conferência";
  Moldura(*RelatorioNFSe, "NFS-e", "Nota Fiscal de Serviço Eletrônica", "lblTarjaNFSe", "RAZAO_SOCIAL");
  GrupoDocumento(*RelatorioNFSe, "ID_NOTA_FISCAL", kCaixasNota, 96);
  // The handlers ignore their Sender, so null is passed.
  DuplicatasEItens(
      *RelatorioNFSe, ppFatura, ppItem, [this] { ppGroupHeaderBand9BeforePrint(nullptr); },
      [this] { ppDetailBand19BeforePrint(nullptr); });
}

void TeDoc_NFSe::ppGroupHeaderBand9BeforePrint(TObject*) {
  // Reopens the duplicates for the NFS-e on which the report's main query stands, so each group
  // shows its own.
  ReabreDaNota(Q_DanfeConferenciaFatura, Q_DanfeConferenciaNFSe);
}

// Does for the items what the group header does for the duplicates.
void TeDoc_NFSe::ppDetailBand19BeforePrint(TObject*) { ReabreDaNota(Q_DanfeConferenciaItem, Q_DanfeConferenciaNFSe); }
