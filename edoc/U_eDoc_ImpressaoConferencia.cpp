// The conference reports the manager prints itself for documents the Manager eDoc cannot print
// yet (not authorised): the parts each family's report is built of, and the DANFE of NF-e
// (`Relatorio`, whose stamp reads "Documento para Conferência" or "Documento Cancelado") over the
// notes listed under key 5. The NFS-e's and the CT-e's reports are their families'.
#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "printing/U_Preview.h"
#include "U_eDoc_Impressao.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"

namespace {

constexpr uint32_t kCorTarja = 0xB00000;
// The usable width all parts share: the first row of note boxes adds up to it (110 + 60 + 400 +
// 148), as does the second (400 + 200 + 118).
constexpr double kLargura = 718;

// Returns the label so that the caller can still set its alignment or colour; captions that need
// no name pass an empty one.
report::Label& Rotulo(report::Band& b, const std::string& nome, const std::string& texto, double left, double top,
                      double width, double size = 7, bool negrito = false) {
  auto& l = b.Add<report::Label>();
  l.name = nome;
  l.caption = texto;
  l.left = left;
  l.top = top;
  l.width = width;
  // The height follows the font: size 7 gives 13.3, size 14 gives 26.6.
  l.height = size * 1.9;
  l.font.size = size;
  l.font.bold = negrito;
  return l;
}

// A framed box with a small caption over the field's text.
void Caixa(report::Band& b, const std::string& titulo, const std::string& campo, double left, double top,
           double width) {
  // The parts fit a height of 30: the caption of size 6 runs from 1 to 12.4, the field from 13 to
  // 29. Callers stacking boxes must therefore step by 30.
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

}  // namespace

namespace edoc::conferencia {

// The key 5 list must be filled before this is opened. The outer join keeps a note whose company
// has no row, and a situation outside the DECODE list shows its raw code. The note's id in the
// order keeps notes with equal numbers in a fixed sequence.
const char* const kSqlNota =
    "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.CHAVE_ACESSO, N.SITUACAO, N.DATA_EMISSAO, N.NOME_DEST,\n"
    "       N.MUNICIPIO_DEST, N.VALOR_TOTAL, N.PESO_BRUTO, E.RAZAO_SOCIAL,\n"
    "       DECODE(N.SITUACAO, 'D', 'Em Digitação', 'P', 'Em Processamento', 'A', 'Autorizada', 'C', 'Cancelada',\n"
    "              'G', 'Denegada', N.SITUACAO) DESCRICAO_SITUACAO\n"
    "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA (+) = N.CODIGO_EMPRESA\n"
    "   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 5)\n"
    " ORDER BY N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL";

// Three rows at 0, 30 and 60, one box height apart; the last ends at 90, inside the header height
// of 96 given to GrupoDocumento.
const std::initializer_list<CaixaCampo> kCaixasNota = {
    {"NÚMERO", "NUMERO_DOCUMENTO", 0, 0, 110},          {"SÉRIE", "SERIE", 110, 0, 60},
    {"CHAVE DE ACESSO", "CHAVE_ACESSO", 170, 0, 400},    {"SITUAÇÃO", "DESCRICAO_SITUACAO", 570, 0, 148},
    {"DESTINATÁRIO", "NOME_DEST", 0, 30, 400},           {"MUNICÍPIO", "MUNICIPIO_DEST", 400, 30, 200},
    {"EMISSÃO", "DATA_EMISSAO", 600, 30, 118},           {"VALOR TOTAL DA NOTA", "VALOR_TOTAL", 0, 60, 200},
    {"PESO BRUTO", "PESO_BRUTO", 200, 60, 150}};

// The first two characters of `nome` are cut as the prefix: "Q_DanfeConferencia" yields
// "DS_DanfeConferencia" and "ppDanfeConferencia". Data flows from the query through the source to
// the pipeline, and both output references are overwritten.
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

TppDBPipeline* Pipeline(TComponent* dono, TQuery* q) {
  // The names derive from the query's own, so it must already be named with its "Q_" prefix.
  const std::string nome = q->Name().substr(2);
  auto* fonte = framework::Cria<TDataSource>(dono, "DS_" + nome);
  fonte->SetDataSet(q);
  auto* pipe = framework::Cria<TppDBPipeline>(dono, "pp" + nome);
  pipe->SetDataSource(fonte);
  pipe->SetUserName(nome);
  return pipe;
}

// The query must have an ID_NOTA_FISCAL parameter. It is closed first so that reopening fetches
// the rows of the new note instead of keeping those of the previous one.
void ReabreDaNota(TQuery* detalhe, TQuery* nota) {
  detalhe->Close();
  detalhe->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(nota->FieldByName("ID_NOTA_FISCAL")->AsFloat());
  detalhe->Open();
}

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
  // Stacks the stamp's words 24 apart, at 0, 24 and 48. The numbered names (lblTarja1 to lblTarja3
  // for the prefix "lblTarja") let each word be found and changed separately.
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
  // 600 + 118 ends at 718, flush with the right edge of the header's line.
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

// A new group starts when the value of `chave` changes, so the data must come with equal keys
// together. `altura` has to cover the lowest box.
report::Band& GrupoDocumento(TppReport& r, const std::string& chave, std::initializer_list<CaixaCampo> caixas,
                             double altura) {
  TppGroup& g = r.AddGroup(chave, altura, 0);
  g.NewPage = true;
  for (const CaixaCampo& c : caixas) Caixa(g.HeaderBand, c.titulo, c.campo, c.left, c.top, c.width);
  return g.HeaderBand;
}

// Of each column only left and width are used, its `top` is ignored. In the title band of 34 the
// heading ends at 17.1 and the captions run from 18 to 31.3; the returned detail band takes one
// row of 14.
report::Band& Linhas(report::Band& detalhe, TppDBPipeline* pipe, const std::string& titulo,
                     std::initializer_list<CaixaCampo> colunas, double topo) {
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

void DuplicatasEItens(TppReport& r, TppDBPipeline* fatura, TppDBPipeline* item, const std::function<void()>& duplicatas,
                      const std::function<void()>& itensDaNota) {
  // Takes the report's first group, so GrupoDocumento must have run before.
  report::Band& cabecalho = r.Groups(0).HeaderBand;
  // Replaces the height the group was made with: 96 for the boxes, then 50 for the duplicates
  // placed at 96, enough for their title of 34 and one row of 15.
  cabecalho.height = 96 + 50;
  Linhas(cabecalho, fatura, "FATURA / DUPLICATAS",
         {{"NÚMERO", "NDUP", 0, 0, 120}, {"VENCIMENTO", "DATA_VENCIMENTO", 120, 0, 120},
          {"VALOR", "VDUP", 240, 0, 120}},
         96);
  // The duplicates are fetched just before the header prints, because their sub-report sits in it.
  // The handler keeps its own copy of the function, which outlives this call.
  cabecalho.BeforePrint = [duplicatas](report::Band&, bool&) { duplicatas(); };
  report::Band& itens = r.AddBand(report::BandKind::Detail, 8);
  // The items follow the same pattern one band lower, reopened before the detail band that holds
  // their sub-report.
  itens.BeforePrint = [itensDaNota](report::Band&, bool&) { itensDaNota(); };
  Linhas(itens, item, "DADOS DOS PRODUTOS / SERVIÇOS",
         {{"ITEM", "ID_ITEM_NOTA", 0, 0, 80}, {"UNIDADE", "UNIDADE_MEDIDA", 80, 0, 100},
          {"UNIDADE TRIBUTÁVEL", "UNIDADE_TRIBUTAVEL", 180, 0, 140}});
}

}  // namespace edoc::conferencia

using namespace edoc::conferencia;

// Builds from the data upwards: queries and pipelines first, then the frame, the group, and last
// the sub-reports that hang on the group.
void TeDoc_NFe::CriaRelatorioConferencia() {
  // Reused for the three queries, so it ends up holding only the last data source; each pipeline
  // has already been given its own.
  TDataSource* fonte = nullptr;
  TeDoc_NFe* nfe = this;
  nfe->Q_DanfeConferencia = ConsultaDoRelatorio(nfe, "Q_DanfeConferencia", kSqlNota, fonte, nfe->ppDanfeConferencia);
  nfe->Q_DanfeConferenciaItem = ConsultaDoRelatorio(
      nfe, "Q_DanfeConferenciaItem",
      "SELECT ID_ITEM_NOTA, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL FROM NORVA_NFE.ITEM_NOTA\n"
      " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY ID_ITEM_NOTA",
      fonte, nfe->ppDanfeConferenciaItem);
  // Duplicates without a positive value are left out. DVENC is renamed because the duplicates'
  // column asks for DATA_VENCIMENTO.
  nfe->Q_DanfeConferenciaFatura = ConsultaDoRelatorio(
      nfe, "Q_DanfeConferenciaFatura",
      "SELECT NDUP, VDUP, DVENC DATA_VENCIMENTO FROM NORVA_NFE.VW_FATURA2\n"
      " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND VDUP > 0 ORDER BY DVENC, ID_DUPLICATA_NOTA",
      fonte, nfe->ppDanfeConferenciaFatura);

  TppReport* Relatorio = nfe->Relatorio = framework::Cria<TppReport>(nfe, "Relatorio");
  Relatorio->DataPipeline = nfe->ppDanfeConferencia;
  Relatorio->PrinterSetup.DocumentName = "DANFE de Conferência";
  Moldura(*Relatorio, "DANFE", "Documento Auxiliar da Nota Fiscal Eletrônica", "lblTarja", "RAZAO_SOCIAL");
  Relatorio->BeforePrint = [nfe](TObject*) { nfe->RelatorioBeforePrint(); };
  GrupoDocumento(*Relatorio, "ID_NOTA_FISCAL", kCaixasNota, 96);
  // The handlers capture the family's pointer and look up its queries at print time, so the family
  // must outlive the report. Both details follow the row on which Q_DanfeConferencia stands.
  DuplicatasEItens(
      *Relatorio, nfe->ppDanfeConferenciaFatura, nfe->ppDanfeConferenciaItem,
      [nfe] { ReabreDaNota(nfe->Q_DanfeConferenciaFatura, nfe->Q_DanfeConferencia); },
      [nfe] { ReabreDaNota(nfe->Q_DanfeConferenciaItem, nfe->Q_DanfeConferencia); });
}
