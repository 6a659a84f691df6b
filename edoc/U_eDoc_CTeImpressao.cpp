// The CT-e family's printing: the print run of the selection on the Manager's printer, and the
// DACTE conference reports of issued and of manual CT-e (`DacteConferencia`, `ppRCT`).
#include "framework/C_Componentes.h"
#include "net/FormEncoding.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_Impressao.h"
#include "U_eDocCaminhos.h"

using namespace edoc::conferencia;

void TeDoc_CTe::imprimirCTe() {
  Vista->habilitarBotoes(false, false);
  edoc::ImprimeSelecao(Nucleo, Vista, selecionarCTe(), "SITUACAO", {"A", "C"}, "NUMERO_DOCUMENTO",
                       Nucleo->ServerURL + edoc::caminhos::kCTeImprime,
                       "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
}

// The DACTE of issued and of manual CT-e over the CT-e family's datasets: its header event per page
// (the CT-e's documents and services, the logo, the page label), its detail event (the CT-e's
// vehicles) and its document-band event.
void TeDoc_CTe::CriaRelatoriosConferenciaCTe() {
  ppDacteConferencia = Pipeline(this, Q_DacteConferencia);
  ppDacteDocumentos = Pipeline(this, Q_DacteDocumentos);
  ppDacteServicos = Pipeline(this, Q_DacteServicos);
  ppDacteTransportador = Pipeline(this, Q_DacteTransportador);
  const std::initializer_list<CaixaCampo> caixasCTe = {
      {"NÚMERO", "NUMERO_DOCUMENTO", 0, 0, 110},          {"SÉRIE", "SERIE", 110, 0, 60},
      {"CHAVE DE ACESSO", "CHAVE_ACESSO", 170, 0, 400},    {"EMISSÃO", "DATA_EMISSAO", 570, 0, 148},
      {"REMETENTE", "REMETENTE_NOME", 0, 30, 359},         {"DESTINATÁRIO", "DESTINATARIO_NOME", 359, 30, 359},
      {"EXPEDIDOR", "EXPEDIDOR_NOME", 0, 60, 359},         {"RECEBEDOR", "RECEBEDOR_NOME", 359, 60, 359},
      {"TOMADOR DO SERVIÇO", "TOMADOR_NOME", 0, 90, 359},  {"RNTRC", "MRODO_RNTRC", 359, 90, 120},
      {"VALOR TOTAL DA CARGA", "VALOR_TOTAL_CARGA", 0, 120, 240},
      {"VALOR TOTAL DA PRESTAÇÃO", "VALOR_PREST_SERVICO_TOTAL", 240, 120, 240}};
  struct Dacte {
    TppReport*& relatorio;
    const char* nome;
    const char* subtitulo;
  };
  for (const Dacte& d : {Dacte{DacteConferencia, "DacteConferencia", "Documento Auxiliar do Conhecimento de Transporte Eletrônico"},
                         Dacte{ppRCT, "ppRCT", "Conhecimento de Transporte Rodoviário de Cargas"}}) {
    TppReport* r = d.relatorio = framework::Cria<TppReport>(this, d.nome);
    r->DataPipeline = ppDacteConferencia;
    r->PrinterSetup.DocumentName = d.nome;
    Moldura(*r, "DACTE", d.subtitulo, std::string("lblTarja") + d.nome, "EMITENTE_NOME");
    r->Band(report::BandKind::PageHeader)->BeforePrint = [this, r](report::Band& b, bool&) {
      // A CT-e whose lists run onto a new page: the header reopens them, and their walk goes on
      // from the row it stood on instead of from the first one again.
      struct Posicao {
        TQuery* q;
        std::string idCte;
        int linha;
        bool fim;
      };
      std::vector<Posicao> posicoes;
      for (TQuery* q : {Q_DacteDocumentos, Q_DacteServicos})
        if (q->Active()) posicoes.push_back({q, q->ParamByName("ID_CTE")->AsString(), q->RecNo(), q->Eof()});
      ppHeaderBand1BeforePrint(r);
      for (const Posicao& p : posicoes) {
        if (!p.q->Active() || p.q->ParamByName("ID_CTE")->AsString() != p.idCte || p.q->IsEmpty()) continue;
        if (p.fim) {
          p.q->Last();
          p.q->Next();
        } else {
          p.q->SetRecNo(p.linha);
        }
      }
      auto* logo = static_cast<report::Image*>(b.Find("imgLogo"));
      logo->enabled = conferenciaCTe.logoVisivel;
      if (logo->Empty() && !conferenciaCTe.logo.empty()) logo->SetPng(conferenciaCTe.logo);
      static_cast<report::Label*>(b.Find("lblPagina"))->caption = conferenciaCTe.paginaTexto;
    };
    GrupoDocumento(*r, "ID_CTE", caixasCTe, 156);
    report::Band& detalhe = r->AddBand(report::BandKind::Detail, 8);
    detalhe.BeforePrint = [this](report::Band&, bool&) { ppDetailBand4BeforePrint(nullptr); };
    report::Band& documentos =
        Linhas(detalhe, ppDacteDocumentos, "DOCUMENTOS ORIGINÁRIOS",
               {{"MODELO", "MODELO", 0, 0, 60}, {"CNPJ DO EMITENTE", "EMITENTE_CNPJ", 60, 0, 140},
                {"DOCUMENTO", "DESCRICAO", 200, 0, 518}});
    documentos.BeforePrint = [this](report::Band& b, bool&) {
      ppDetailBand6BeforePrint(nullptr);
      // An NF-e row's description is its key and number; a row without key shows its emitter.
      b.Find("dbEMITENTE_CNPJ")->enabled = conferenciaCTe.cnpjEmitenteVisivel;
      b.Find("dbDESCRICAO")->enabled = conferenciaCTe.descricaoDocumentoVisivel || conferenciaCTe.chaveVisivel;
    };
    // The services print in the documents' summary, so they start under the last document
    // instead of over the first.
    auto* subDocumentos = static_cast<TppSubReport*>(detalhe.Find("sub" + ppDacteDocumentos->UserName()));
    Linhas(subDocumentos->Report.AddBand(report::BandKind::Summary, 8), ppDacteServicos,
           "COMPONENTES DO VALOR DA PRESTAÇÃO",
           {{"COMPONENTE", "DESCRICAO", 0, 0, 300}, {"VALOR", "VALOR", 300, 0, 120}}, 4);
    // and the vehicles under the services
    auto* subServicos = static_cast<TppSubReport*>(
        subDocumentos->Report.Band(report::BandKind::Summary)->Find("sub" + ppDacteServicos->UserName()));
    Linhas(subServicos->Report.AddBand(report::BandKind::Summary, 8), ppDacteTransportador, "VEÍCULOS",
           {{"TIPO", "TIPO_VEICULO", 0, 0, 80}, {"RODADO", "TIPO_RODADO", 80, 0, 80}, {"PLACA", "PLACA", 160, 0, 120},
            {"UF", "UF", 280, 0, 60}, {"RNTRC DO PROPRIETÁRIO", "PROPRIETARIO_RNTRC", 340, 0, 200}},
           4);
  }
}
