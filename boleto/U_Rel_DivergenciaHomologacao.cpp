/*
 * Builds a report of changed slip fields and shows it in a preview window. The constructor makes
 * the query, data source and pipeline and lays out the bands on top of them; none of that reads
 * the divergences yet. Each call of Pr_ImprimeDivergenciaHomologacao then binds the scope kept by
 * the validation unit, opens the query, fills the captions that vary and runs the preview. A
 * validation must therefore have run before, and the query stays open only as long as the preview
 * needs it.
 */
#include "U_Rel_DivergenciaHomologacao.h"

#include <memory>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "db/Field.h"
#include "U_ItemRelatorio.h"
#include "U_ValidacaoHomologacaoBoleto.h"
#include "printing/U_Preview.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using report::MmToUnits;

// Starts null, and the constructor does not set it: the code that creates the form has to assign
// it.
TF_Rel_DivergenciaHomologacao* F_Rel_DivergenciaHomologacao = nullptr;

namespace {

// Positions and sizes are on the same millimetre scale as the band heights: the rule at 51.5 fits
// inside the header of 52. The default height of 4.2 suits one line of the 9-point text used
// below.
template <class T>
T& Item(report::Band& band, double left, double top, double width, double height = 4.2) {
  return boleto::ItemRelatorio<T>(band, left, top, width, height);
}

// Returns the label itself, so a caller can go on to change its alignment or keep its address for
// a caption filled in later.
report::Label& Rotulo(report::Band& band, const char* texto, double left, double top, double width, bool bold = false) {
  auto& l = Item<report::Label>(band, left, top, width);
  l.caption = texto;
  l.font.size = 9;
  l.font.bold = bold;
  return l;
}

// `campo` must be a column name or alias of the query's SELECT; renaming an alias there means
// renaming it here too.
report::DataField& Campo(report::Band& band, const char* campo, double left, double top, double width) {
  auto& f = Item<report::DataField>(band, left, top, width);
  f.field = campo;
  f.font.size = 9;
  return f;
}

}  // namespace

// The order matters: the pipeline hangs on the data source, the data source on the query, and
// CriaRelatorio reads the finished pipeline. The query uses inner joins, so a divergence shows up
// only when its title, company, account, agency, bank and species are all found.
TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(TComponent* AOwner) : TFilter(AOwner) {
  SetName("F_Rel_DivergenciaHomologacao");
  SetCaption("Divergências Homologação Boleto");
  // the divergences of the validation that found them
  Q_DivergenciaHomologacaoBoleto = framework::CriaConsulta(this, "Q_DivergenciaHomologacaoBoleto",
      "SELECT D.SEQUENCIAL_CONTA_CORRENTE, ES.ID_ESPECIE_COBRANCA || ' - ' || ES.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,\n"
      "       D.SEQUENCIAL_TITULO_RECEBER, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ')' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
      "       B.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO, AG.CODIGO_AGENCIA || ' - ' || AG.NOME AGENCIA_DESCRICAO,\n"
      "       CC.NUMERO_CONTA || '-' || CC.DIGITO || ' - ' || CC.NOME CONTA_DESCRICAO,\n"
      "       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO\n"
      "  FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D, NORVA_FIN.CONTA_CORRENTE CC, NORVA_FIN.TITULO_RECEBER T,\n"
      "       NORVA_FIS.EMPRESA E, NORVA_FIN.ESPECIE_COBRANCA ES, NORVA_FIN.AGENCIA AG, NORVA_FIN.BANCO B\n"
      " WHERE CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
      "   AND T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
      "   AND ES.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA\n"
      "   AND AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
      "   AND B.CODIGO_BANCO = AG.CODIGO_BANCO\n"
      "   AND D.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
      "   AND D.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA\n"
      "   AND D.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      "   AND D.ID_VALIDACAO = :ID_VALIDACAO\n"
      " ORDER BY D.CAMPO_ALTERADO");
  DS_DivergenciaHomologacaoBoleto = Cria<TDataSource>(this, "DS_DivergenciaHomologacaoBoleto");
  DS_DivergenciaHomologacaoBoleto->SetDataSet(Q_DivergenciaHomologacaoBoleto);
  BDEPpDivergencia = Cria<TppDBPipeline>(this, "BDEPpDivergencia");
  BDEPpDivergencia->SetDataSource(DS_DivergenciaHomologacaoBoleto);
  CriaRelatorio();
}

void TF_Rel_DivergenciaHomologacao::CriaRelatorio() {
  ppRpDivergencia = Cria<TppReport>(this, "ppRpDivergencia");
  TppReport& r = *ppRpDivergencia;
  r.PrinterSetup.DocumentName = "Divergências Homologação Boleto";
  r.PrinterSetup.Page.paperWidth = MmToUnits(215.9);  // Letter
  r.PrinterSetup.Page.paperHeight = MmToUnits(279.4);
  // Letter width less both margins leaves 215.9 - 2 * 6.35 = 203.2 mm, which is why the rightmost
  // items end at 203 (134 + 69, 170 + 33, 100 + 103).
  const double margem = MmToUnits(6.35);
  r.PrinterSetup.Page.leftMargin = r.PrinterSetup.Page.rightMargin = margem;
  r.PrinterSetup.Page.topMargin = r.PrinterSetup.Page.bottomMargin = margem;
  r.DataPipeline = BDEPpDivergencia;

  report::Band& cabecalho = r.AddBand(report::BandKind::PageHeader, MmToUnits(52));
  // The logo, title and user items are kept in members because their content is set at print time,
  // not here.
  ppImgLogo = &Item<report::Image>(cabecalho, 0, 0, 45, 20);
  ppImgLogo->stretch = true;
  ppLblTitulo = &Rotulo(cabecalho, "", 100, 2, 103, true);
  ppLblTitulo->font.size = 11;
  ppLblTitulo->font.family = "Arial";
  ppLblTitulo->alignment = report::Alignment::Right;
  const struct {
    const char* rotulo;
    const char* campo;
  } dados[] = {{"Empresa:", "RAZAO_SOCIAL"},
               {"Banco:", "BANCO_DESCRICAO"},
               {"Agência:", "AGENCIA_DESCRICAO"},
               {"Conta Corrente:", "CONTA_DESCRICAO"},
               {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
  // Five rows of 4.6 starting at 22 put the last one at 40.4, ending at 44.6, just above the
  // column headings at 47. A sixth row would run into them.
  double topo = 22;
  for (const auto& d : dados) {
    Rotulo(cabecalho, d.rotulo, 0, topo, 30, true).alignment = report::Alignment::Right;
    Campo(cabecalho, d.campo, 32, topo, 170);
    topo += 4.6;
  }
  // The headings share left edge and width with the detail fields below (0/60, 62/70, 134/69);
  // move both together.
  Rotulo(cabecalho, "Campo Alterado", 0, 47, 60, true);
  Rotulo(cabecalho, "Valor Antigo", 62, 47, 70, true);
  Rotulo(cabecalho, "Valor Novo", 134, 47, 69, true);
  Item<report::Shape>(cabecalho, 0, 51.5, 203, 0.3).kind = report::ShapeKind::HorizontalLine;

  report::Band& detalhe = r.AddBand(report::BandKind::Detail, MmToUnits(5));
  Campo(detalhe, "CAMPO_ALTERADO", 0, 0.4, 60).wordWrap = true;
  Campo(detalhe, "VALOR_ANTIGO", 62, 0.4, 70).wordWrap = true;
  Campo(detalhe, "VALOR_NOVO", 134, 0.4, 69).wordWrap = true;

  report::Band& rodape = r.AddBand(report::BandKind::PageFooter, MmToUnits(8));
  Item<report::Shape>(rodape, 0, 0.5, 203, 0.3).kind = report::ShapeKind::HorizontalLine;
  Rotulo(rodape, "VENDRALI Software", 0, 1.5, 40);
  Rotulo(rodape, "Usuário:", 45, 1.5, 15, true);
  ppLblUsuario = &Rotulo(rodape, "", 61, 1.5, 40);
  Rotulo(rodape, "Emissão:", 105, 1.5, 15, true);
  auto& emissao = Item<report::SysData>(rodape, 121, 1.5, 40);
  emissao.kind = report::SysDataKind::DateTime;
  emissao.font.size = 9;
  auto& pagina = Item<report::SysData>(rodape, 170, 1.5, 33);
  pagina.kind = report::SysDataKind::PageNumber;
  pagina.prefix = "Página ";
  pagina.font.size = 9;
  pagina.alignment = report::Alignment::Right;

  // Runs when printing starts, so the logo is fetched only if the report is really shown. A
  // disabled image returns before the flag is set and can still load on a later run.
  r.BeforePrint = [this](TObject*) {
    if (logoCarregado_ || !ppImgLogo->enabled) return;
    // Set before the attempt, so a missing or failing logo is not tried again for the life of this
    // form.
    logoCarregado_ = true;
    try {
      if (auto logo = RetornaLogotipoEmpresa(); logo && !logo->Empty()) ppImgLogo->SetPng(logo->Data());
    } catch (const std::exception&) {
      // A logo that cannot be read must not stop the report; it goes on with an empty image.
      ppImgLogo->Clear();
    }
  };
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao() {
  TQuery* q = Q_DivergenciaHomologacaoBoleto;
  q->Close();
  // The scope outlives the validation, unlike the homologation record, so it can still be read
  // here. All four values are needed: the validation id keeps apart rows that other validations
  // wrote for the same title.
  const TEscopoDivergencia& e = EscopoDivergenciaHomologacao();
  q->ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(e.SequencialContaCorrente);
  q->ParamByName("ID_ESPECIE_COBRANCA")->SetAsFloat(e.IdEspecieCobranca);
  q->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(e.SequencialTituloReceber);
  q->ParamByName("ID_VALIDACAO")->SetAsFloat(e.IdValidacao);
  q->Open();
  ppLblUsuario->caption = RetornaUsuarioOracle();
  ppLblTitulo->caption = "Divergências Homologação Boleto";
  ppRpDivergencia->DeviceType = dtScreen;
  // Declared before the preview, so it is destroyed after it: the preview form goes first, then
  // the query closes. This also holds when Execute raises.
  struct Fecha {
    TQuery* q;
    ~Fecha() { q->Close(); }
  } fecha{q};
  std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
  preview->Execute(ppRpDivergencia);
}
