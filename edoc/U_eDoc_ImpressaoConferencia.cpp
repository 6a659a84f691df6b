// The conference reports the manager prints itself for documents the Manager eDoc cannot print
// yet (not authorised): the DANFE of NF-e (`Relatorio`, whose stamp reads "Documento para
// Conferência" or "Documento Cancelado"), the NFS-e (`RelatorioNFSe`), and the DACTE of issued
// and of manual CT-e (`DacteConferencia`, `ppRCT`), each over the documents listed under its key.
#include "framework/C_Componentes.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_Preview.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_NFe.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

namespace {

constexpr uint32_t kCorTarja = 0xB00000;
constexpr double kLargura = 718;

TQuery* ConsultaDoRelatorio(TComponent* dono, const std::string& nome, const std::string& sql, TDataSource*& fonte,
                             TppDBPipeline*& pipe) {
  auto* q = framework::CriaConsulta(dono, nome, sql);
  fonte = framework::Cria<TDataSource>(dono, "DS_" + nome.substr(2));
  fonte->SetDataSet(q);
  pipe = framework::Cria<TppDBPipeline>(dono, "pp" + nome.substr(2));
  pipe->SetDataSource(fonte);
  pipe->SetUserName(nome.substr(2));
  return q;
}

// A detail of the conference notes reopened for the note `nota` stands on.
void ReabreDaNota(TQuery* detalhe, TQuery* nota) {
  detalhe->Close();
  detalhe->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(nota->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  detalhe->Open();
}

report::Label& Rotulo(report::Band& b, const std::string& nome, const std::string& texto, double left, double top,
                      double width, double size = 7, bool negrito = false) {
  auto& l = b.Add<report::Label>();
  l.name = nome;
  l.caption = texto;
  l.left = left;
  l.top = top;
  l.width = width;
  l.height = size * 1.9;
  l.font.size = size;
  l.font.bold = negrito;
  return l;
}

// A framed box with a small caption over the field's text.
void Caixa(report::Band& b, const std::string& titulo, const std::string& campo, double left, double top,
           double width) {
  auto& moldura = b.Add<report::Shape>();
  moldura.kind = report::ShapeKind::Rectangle;
  moldura.left = left;
  moldura.top = top;
  moldura.width = width;
  moldura.height = 30;
  Rotulo(b, "", titulo, left + 3, top + 1, width - 6, 6);
  auto& f = b.Add<report::DataField>();
  f.name = "db" + campo;
  f.field = campo;
  f.left = left + 3;
  f.top = top + 13;
  f.width = width - 6;
  f.height = 16;
  f.font.size = 9;
  f.font.bold = true;
}

struct CaixaCampo {
  const char* titulo;
  const char* campo;
  double left, top, width;
};

// Title, company, and the three stamp labels of a conference document, then the footer's page.
void Moldura(TppReport& r, const std::string& titulo, const std::string& subtitulo, const std::string& prefixoTarja,
             const std::string& campoEmpresa) {
  report::Band& cab = r.AddBand(report::BandKind::PageHeader, 96);
  auto& logo = cab.Add<report::Image>();
  logo.name = "imgLogo";
  logo.width = 90;
  logo.height = 60;
  Rotulo(cab, "lblTitulo", titulo, 100, 0, 380, 14, true);
  Rotulo(cab, "lblSubtitulo", subtitulo, 100, 28, 380, 8);
  auto& empresa = cab.Add<report::DataField>();
  empresa.name = "db" + campoEmpresa;
  empresa.field = campoEmpresa;
  empresa.left = 100;
  empresa.top = 46;
  empresa.width = 380;
  empresa.height = 18;
  empresa.font.bold = true;
  const char* const tarja[] = {"Documento", "para", "Conferência"};
  for (int i = 0; i < 3; ++i) {
    auto& l = Rotulo(cab, prefixoTarja + std::to_string(i + 1), tarja[i], 490, i * 24.0, 228, 15, true);
    l.alignment = report::Alignment::Center;
    l.font.color = kCorTarja;
  }
  auto& pagina = Rotulo(cab, "lblPagina", "", 490, 72, 228, 8);
  pagina.alignment = report::Alignment::Right;
  auto& linha = cab.Add<report::Shape>();
  linha.top = 90;
  linha.width = kLargura;
  report::Band& rodape = r.AddBand(report::BandKind::PageFooter, 20);
  auto& numero = rodape.Add<report::SysData>();
  numero.kind = report::SysDataKind::PageNumber;
  numero.prefix = "Página: ";
  numero.left = 600;
  numero.width = 118;
  numero.height = 16;
  numero.alignment = report::Alignment::Right;
  auto& data = rodape.Add<report::SysData>();
  data.kind = report::SysDataKind::DateTime;
  data.prefix = "Impresso em ";
  data.width = 300;
  data.height = 16;
}

// One group a document, on a page of its own, with its boxes in the group header.
report::Band& GrupoDocumento(TppReport& r, const std::string& chave, std::initializer_list<CaixaCampo> caixas,
                             double altura) {
  TppGroup& g = r.AddGroup(chave, altura, 0);
  g.NewPage = true;
  for (const CaixaCampo& c : caixas) Caixa(g.HeaderBand, c.titulo, c.campo, c.left, c.top, c.width);
  return g.HeaderBand;
}

// A sub-report of lines under the detail band: a caption row, then one row a record.
report::Band& Linhas(report::Band& detalhe, TppDBPipeline* pipe, const std::string& titulo,
                     std::initializer_list<CaixaCampo> colunas, double topo = 4) {
  auto& sub = detalhe.Add<TppSubReport>();
  sub.name = "sub" + pipe->UserName();
  sub.top = topo;
  sub.Report.DataPipeline = pipe;
  report::Band& t = sub.Report.AddBand(report::BandKind::Title, 34);
  Rotulo(t, "", titulo, 0, 0, kLargura, 9, true);
  report::Band& d = sub.Report.AddBand(report::BandKind::Detail, 15);
  for (const CaixaCampo& c : colunas) {
    Rotulo(t, "", c.titulo, c.left, 18, c.width, 7, true);
    auto& f = d.Add<report::DataField>();
    f.name = "db" + std::string(c.campo);
    f.field = c.campo;
    f.left = c.left;
    f.width = c.width;
    f.height = 14;
    f.font.size = 8;
  }
  return d;
}

TppDBPipeline* Pipeline(TComponent* dono, TQuery* q) {
  const std::string nome = q->Name().substr(2);
  auto* fonte = framework::Cria<TDataSource>(dono, "DS_" + nome);
  fonte->SetDataSet(q);
  auto* pipe = framework::Cria<TppDBPipeline>(dono, "pp" + nome);
  pipe->SetDataSource(fonte);
  pipe->SetUserName(nome);
  return pipe;
}

const char* const kSelecaoNota =
    "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA (+) = N.CODIGO_EMPRESA\n"
    "   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 5)\n"
    " ORDER BY N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL";

const char* const kColunasNota =
    "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.CHAVE_ACESSO, N.SITUACAO, N.DATA_EMISSAO, N.NOME_DEST,\n"
    "       N.MUNICIPIO_DEST, N.VALOR_TOTAL, N.PESO_BRUTO, E.RAZAO_SOCIAL,\n"
    "       DECODE(N.SITUACAO, 'D', 'Em Digitação', 'P', 'Em Processamento', 'A', 'Autorizada', 'C', 'Cancelada',\n"
    "              'G', 'Denegada', N.SITUACAO) DESCRICAO_SITUACAO\n";

}  // namespace

void TF_eDoc::CriaConsultasImpressao() {
  Q_email = framework::Cria<TQuery>(this, "Q_email");
  Q_email->SetDatabaseName("Data_Base");
  Q_email->SQL().SetText(
      "SELECT EM.EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL EM\n"
      " WHERE EM.ID_ENTIDADE = :ID_ENTIDADE AND EM.TIPO_MAIL = 'FA'\n"
      " GROUP BY EM.EMAIL ORDER BY EM.EMAIL");
  TDataSource* fonte = nullptr;
  // the DANFE's datasets and report are the NF-e family's; the NFS-e report shares its details
  NFe->Q_DanfeConferencia = ConsultaDoRelatorio(NFe, "Q_DanfeConferencia", std::string(kColunasNota) + kSelecaoNota,
                                                fonte, NFe->ppDanfeConferencia);
  NFe->Q_DanfeConferenciaItem = ConsultaDoRelatorio(
      NFe, "Q_DanfeConferenciaItem",
      "SELECT ID_ITEM_NOTA, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL FROM NORVA_NFE.ITEM_NOTA\n"
      " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY ID_ITEM_NOTA",
      fonte, NFe->ppDanfeConferenciaItem);
  Q_DanfeConferenciaNFSe = ConsultaDoRelatorio(this, "Q_DanfeConferenciaNFSe", std::string(kColunasNota) + kSelecaoNota,
                                        fonte, ppDanfeConferenciaNFSe);
  NFe->Q_DanfeConferenciaFatura = ConsultaDoRelatorio(
      NFe, "Q_DanfeConferenciaFatura",
      "SELECT NDUP, VDUP, DVENC DATA_VENCIMENTO FROM NORVA_NFE.VW_FATURA2\n"
      " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND VDUP > 0 ORDER BY DVENC, ID_DUPLICATA_NOTA",
      fonte, NFe->ppDanfeConferenciaFatura);
  // Under the note's boxes its duplicates, under the group its items; each reopened for the note
  // the report stands on.
  const auto duplicatasEItens = [this](TppReport& r, const std::function<void()>& duplicatas,
                                       const std::function<void()>& itensDaNota) {
    report::Band& cabecalho = r.Groups(0).HeaderBand;
    cabecalho.height = 96 + 50;
    Linhas(cabecalho, NFe->ppDanfeConferenciaFatura, "FATURA / DUPLICATAS",
           {{"NÚMERO", "NDUP", 0, 0, 120}, {"VENCIMENTO", "DATA_VENCIMENTO", 120, 0, 120},
            {"VALOR", "VDUP", 240, 0, 120}},
           96);
    cabecalho.BeforePrint = [duplicatas](report::Band&, bool&) { duplicatas(); };
    report::Band& itens = r.AddBand(report::BandKind::Detail, 8);
    itens.BeforePrint = [itensDaNota](report::Band&, bool&) { itensDaNota(); };
    Linhas(itens, NFe->ppDanfeConferenciaItem, "DADOS DOS PRODUTOS / SERVIÇOS",
           {{"ITEM", "ID_ITEM_NOTA", 0, 0, 80}, {"UNIDADE", "UNIDADE_MEDIDA", 80, 0, 100},
            {"UNIDADE TRIBUTÁVEL", "UNIDADE_TRIBUTAVEL", 180, 0, 140}});
  };

  const std::initializer_list<CaixaCampo> caixasNota = {
      {"NÚMERO", "NUMERO_DOCUMENTO", 0, 0, 110},          {"SÉRIE", "SERIE", 110, 0, 60},
      {"CHAVE DE ACESSO", "CHAVE_ACESSO", 170, 0, 400},    {"SITUAÇÃO", "DESCRICAO_SITUACAO", 570, 0, 148},
      {"DESTINATÁRIO", "NOME_DEST", 0, 30, 400},           {"MUNICÍPIO", "MUNICIPIO_DEST", 400, 30, 200},
      {"EMISSÃO", "DATA_EMISSAO", 600, 30, 118},           {"VALOR TOTAL DA NOTA", "VALOR_TOTAL", 0, 60, 200},
      {"PESO BRUTO", "PESO_BRUTO", 200, 60, 150}};

  TeDoc_NFe* nfe = NFe;
  TppReport* Relatorio = nfe->Relatorio = framework::Cria<TppReport>(nfe, "Relatorio");
  Relatorio->DataPipeline = nfe->ppDanfeConferencia;
  Relatorio->PrinterSetup.DocumentName = "DANFE de Conferência";
  Moldura(*Relatorio, "DANFE", "Documento Auxiliar da Nota Fiscal Eletrônica", "lblTarja", "RAZAO_SOCIAL");
  Relatorio->BeforePrint = [nfe](TObject*) { nfe->RelatorioBeforePrint(); };
  GrupoDocumento(*Relatorio, "ID_NOTA_FISCAL", caixasNota, 96);
  duplicatasEItens(
      *Relatorio, [nfe] { ReabreDaNota(nfe->Q_DanfeConferenciaFatura, nfe->Q_DanfeConferencia); },
      [nfe] { ReabreDaNota(nfe->Q_DanfeConferenciaItem, nfe->Q_DanfeConferencia); });

  RelatorioNFSe = framework::Cria<TppReport>(this, "RelatorioNFSe");
  RelatorioNFSe->DataPipeline = ppDanfeConferenciaNFSe;
  RelatorioNFSe->PrinterSetup.DocumentName = "NFS-e de Conferência";
  Moldura(*RelatorioNFSe, "NFS-e", "Nota Fiscal de Serviço Eletrônica", "lblTarjaNFSe", "RAZAO_SOCIAL");
  GrupoDocumento(*RelatorioNFSe, "ID_NOTA_FISCAL", caixasNota, 96);
  duplicatasEItens(
      *RelatorioNFSe, [this] { ppGroupHeaderBand9BeforePrint(nullptr); }, [this] { ppDetailBand19BeforePrint(nullptr); });
}

// The DACTE of issued and of manual CT-e over the CT-e family's datasets: its header event per page
// (the CT-e's documents and services, the logo, the page label) and its document-band event.
void TeDoc_CTe::CriaRelatoriosConferenciaCTe() {
  ppDacteConferencia = Pipeline(this, Q_DacteConferencia);
  ppDacteDocumentos = Pipeline(this, Q_DacteDocumentos);
  ppDacteServicos = Pipeline(this, Q_DacteServicos);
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
  }
}

void TF_eDoc::ppGroupHeaderBand9BeforePrint(TObject*) {
  ReabreDaNota(NFe->Q_DanfeConferenciaFatura, Q_DanfeConferenciaNFSe);
}

void TF_eDoc::ppDetailBand19BeforePrint(TObject*) { ReabreDaNota(NFe->Q_DanfeConferenciaItem, Q_DanfeConferenciaNFSe); }

void TF_eDoc::mostrarRelatorioConferencia(TppReport* relatorio) {
  relatorio->DeviceType = dtScreen;
  habilitarBotoes(false, false);
  auto* preview = TCustomForm::Create<TF_Preview>(this);
  try {
    preview->Execute(relatorio);
  } catch (...) {
    preview->Free();
    habilitarBotoes(true, false);
    throw;
  }
  preview->Free();
  habilitarBotoes(true, false);
}
