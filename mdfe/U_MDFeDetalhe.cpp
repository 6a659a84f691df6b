/*
 * Builds and runs the editor of one manifest, whose record is the current row of the list screen's
 * MainTable, reached through Main() and Campo(). The constructor creates the queries, boxes and
 * events, FormCreate creates the line editors, and FormShow links the boxes to the record and
 * fills them, so these run in that order and need F_MDFe alive. Leaving a code box looks the code
 * up and copies what was found into fields of the record, which the linked controls then show. The
 * child tables are opened apart, by ID_MDFE. SITUACAO_FECHAMENTO decides in ControlaEdicao what
 * can be edited; b_FecharClick has it changed through the list screen and then reads the record
 * again.
 */
#include "U_MDFeDetalhe.h"

#include <memory>

#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "MDFeDetalheComponentes.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_FuncoesTexto.h"
#include "U_MDFe.h"
#include "U_MDFeDetalheDocCt.h"
#include "U_MDFeDetalheDocCte.h"
#include "U_MDFeDetalheDocNfe.h"
#include "U_MDFeDetalheLacre.h"
#include "U_MDFeDetalheMotorista.h"
#include "U_MDFeDetalheSeguro.h"
#include "U_PagamentoFreteMDFe_Detalhe.h"
#include "U_MDFeDetalheValePedagio.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using framework::CriaBotao;
using namespace mdfe;

TF_MDFeDetalhe* F_MDFeDetalhe = nullptr;
// Creates the freight payment editor for the owner it is given. It is a static member shared by
// the instances of this form, and FormCreate installs the default only while it is empty, so a
// function assigned before that stays in force.
std::function<TF_DetailGrid5*(TComponent*)> TF_MDFeDetalhe::CriaEditorPagamentoFrete;

namespace {

// The fiscal classification's description as the editor shows it: upper case, at most 100.
const char* const kClassificacao =
    "SELECT ID_CLASSIFICACAO_FISCAL, CODIGO_CLASSIFICACAO, CODIGO_NCM, UPPER(SUBSTR(DESCRICAO, 1, 255)) DESCRICAO\n"
    "  FROM NORVA_FIS.CLASSIFICACAO_FISCAL\n";

}  // namespace

TF_MDFeDetalhe::TF_MDFeDetalhe(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalhe");
  SetCaption("Detalhes Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 1000, 660);
  auto* separador = Cria<TToolButton>(this, "ToolButton1", ToolBar1);
  separador->SetStyle(tbsSeparator);
  separador->SetWidth(8);
  b_Fechar = CriaBotao(this, ToolBar1, "b_Fechar", "&Liberar Emissão", "Liberar a Emissão");
  b_Fechar->SetWidth(130);
  b_Fechar->Font()->SetColor(clNavy);
  b_Fechar->Font()->SetStyle(fsBold);

  pnlPrincipal = Cria<TPanel>(this, "pnlPrincipal", this);
  pnlPrincipal->SetAlign(alClient);
  pnlPrincipal->SetBevelOuter(bvNone);
  // The queries and their data sources come before the boxes because Lista receives the DS_
  // pointers as arguments: a lookup box built earlier would be given a source that does not exist
  // yet.
  CriaConsultas();
  CriaDadosFilhos();
  CriaCabecalho();
  pgcPrincipal = Cria<TPageControl>(this, "pgcPrincipal", pnlPrincipal);
  pgcPrincipal->SetAlign(alClient);
  auto aba = [this](const std::string& nome, const std::string& titulo) {
    return Aba(this, pgcPrincipal, nome, titulo);
  };
  tabDados = aba("tabDados", "Dados");
  tabDocumentos = aba("tabDocumentos", "Documentos");
  tabTransporte = aba("tabTransporte", "Transporte");
  tabTotais = aba("tabTotais", "Totais");
  tabObservacao = aba("tabObservacao", "Observações");
  CriaDados();
  CriaDocumentos();
  CriaTransporte();
  CriaTotais();
  CriaObservacoes();
  CriaTraducao();
  // Events are linked last, since LigaEventos dereferences the boxes and buttons of the header and
  // the tabs, the vehicle boxes included, and copies button pointers into the F3 handlers.
  LigaEventos();
  LigaEventosTransporte();
  LigaEventosDocumentos();
}

void TF_MDFeDetalhe::CriaConsultas() {
  // The rows of the DUAL lists are written in the statements themselves, and their code column is
  // what the record's field is matched against. Changing a code here leaves stored manifests
  // without a matching row; CarregaDadosEmitente also writes 1 and 'NS' as defaults and needs both
  // to exist.
  Q_TipoEmitente = CriaConsulta(this, "Q_TipoEmitente",
                            "SELECT 1 CODIGO, 'Prestação de Serviço de Transporte' DESCRICAO FROM DUAL UNION ALL\n"
                            "SELECT 2, 'Transportador de Carga Própria' FROM DUAL");
  Q_Modalidade = CriaConsulta(this, "Q_Modalidade",
                          "SELECT 1 CODIGO_MODALIDADE, 'Rodoviário' DESCRICAO_MODALIDADE FROM DUAL UNION ALL\n"
                          "SELECT 2, 'Aéreo' FROM DUAL UNION ALL\n"
                          "SELECT 3, 'Aquaviário' FROM DUAL UNION ALL\n"
                          "SELECT 4, 'Ferroviário' FROM DUAL");
  // Two queries with the same text, because each keeps its own current row: PosicionaEstados puts
  // one on the loading state and the other on the unloading state, which a single shared list
  // could not hold at once.
  Q_UFInicial = CriaConsulta(this, "Q_UFInicial", "SELECT CODIGO_ORGAO_SEFAZ, UF FROM NORVA_MAT.ESTADO ORDER BY UF");
  Q_UFFinal = CriaConsulta(this, "Q_UFFinal", "SELECT CODIGO_ORGAO_SEFAZ, UF FROM NORVA_MAT.ESTADO ORDER BY UF");
  Q_TipoTransportador = CriaConsulta(this, "Q_TipoTransportador",
                                 "SELECT 'NS' CODIGO, 'Não selecionado' DESCRICAO FROM DUAL UNION ALL\n"
                                 "SELECT 'ETC', 'ETC' FROM DUAL UNION ALL\n"
                                 "SELECT 'TAC', 'TAC' FROM DUAL UNION ALL\n"
                                 "SELECT 'CTC', 'CTC' FROM DUAL");
  Q_TipoCarga = CriaConsulta(this, "Q_TipoCarga", "SELECT * FROM NORVA_FIS.V_TIPO_CARGA");
  Q_UnidadeMedida = CriaConsulta(this, "Q_UnidadeMedida",
                             "SELECT '01' CODIGO, 'KG' DESCRICAO FROM DUAL UNION ALL\n"
                             "SELECT '02', 'Tonelada' FROM DUAL");
  DS_TipoEmitente = Fonte(this, "DS_TipoEmitente", Q_TipoEmitente);
  DS_Modalidade = Fonte(this, "DS_Modalidade", Q_Modalidade);
  DS_UFInicial = Fonte(this, "DS_UFInicial", Q_UFInicial);
  DS_UFFinal = Fonte(this, "DS_UFFinal", Q_UFFinal);
  DS_TipoTransportador = Fonte(this, "DS_TipoTransportador", Q_TipoTransportador);
  DS_TipoCarga = Fonte(this, "DS_TipoCarga", Q_TipoCarga);
  DS_UnidadeMedida = Fonte(this, "DS_UnidadeMedida", Q_UnidadeMedida);

  // Finds the emitter by CODIGO_ENTIDADE, and only when it is a carrier with mdfe_gerar = 1 that
  // has a category with a document model; otherwise the result is empty. The series is the one
  // kept for the company in TRANSPORTADORA_CTE when the model is '58', and the carrier's own
  // MDFE_SERIE when that gives null. LTRIM drops the blank TO_CHAR keeps for the sign: series 1
  // with format '000' becomes ' 001' and then '001'.
  Q_Emitente = CriaConsulta(this, "Q_Emitente", R"SQL(SELECT etd.id_entidade, etd.nome, etd.cpf_cnpj, etd.rg_inscricao, etd.endereco, etd.bairro,
       etd.cidade, etd.cep, etd.uf, etd.numero, etd.id_pais, uf.codigo_orgao_sefaz uf_ibge, ps.descricao nome_pais,
       ps.codigo_bacen pais_ibge, ps.codigo_siscomex,
       NVL((SELECT DECODE(md.FORMATO_SERIE, NULL, TO_CHAR(TC.SERIE_MDFE), LTRIM(TO_CHAR(TC.SERIE_MDFE, md.FORMATO_SERIE)))
              FROM NORVA_VEN.TRANSPORTADORA_CTE TC
             WHERE md.CODIGO = '58'
               AND TC.CODIGO_EMPRESA = :CODIGO_EMPRESA
               AND TC.SEQUENCIAL_TRANSPORTADORA = :CODIGO_ENTIDADE), tr.MDFE_SERIE) MDFE_SERIE,
       tr.tipo_emitente, tr.sequencial_categoria_pedido, cp.descricao desc_categoria_pedido,
       md.id_modelo_documento_efd, md.codigo codigo_modelo_documento_efd, tr.tipo_transportador
  FROM NORVA_VEN.ENTIDADE etd, NORVA_MAT.ESTADO uf, NORVA_FIS.PAIS ps, NORVA_VEN.TRANSPORTADORA tr,
       NORVA_VEN.CATEGORIA_PEDIDO cp, NORVA_FIS.MODELO_DOCUMENTO_EFD md
 WHERE uf.uf(+) = etd.uf
   AND ps.id_pais(+) = etd.id_pais
   AND tr.id_entidade = etd.id_entidade
   AND tr.mdfe_gerar = 1
   AND cp.sequencial_categoria_pedido = tr.sequencial_categoria_pedido
   AND md.id_modelo_documento_efd = cp.id_modelo_documento_efd
   AND etd.codigo_entidade = :CODIGO_ENTIDADE)SQL");
}

void TF_MDFeDetalhe::CriaCabecalho() {
  pnlTopo = Cria<TPanel>(this, "pnlTopo", pnlPrincipal);
  pnlTopo->SetAlign(alTop);
  pnlTopo->SetHeight(118);
  pnlTopo->SetBevelOuter(bvNone);
  TWinControl* p = pnlTopo;
  Rotulo(this, p, "lblEmpresa", "Empresa", 8, 6);
  // The company list is passed as null because it belongs to the list screen; LigaRegistro
  // supplies it at the first show. The data source of this same box also tells LigaRegistro
  // whether the linking was already done.
  lcbEmpresa = Lista(this, p, "lcbEmpresa", "CODIGO_EMPRESA", nullptr, "CODIGO_EMPRESA", "RAZAO_SOCIAL", 8, 21, 380);
  lcbEmpresa->SetReadOnly(true);
  Rotulo(this, p, "lblChaveAcesso", "Chave de Acesso", 400, 6);
  edtChaveAcesso = Caixa(this, p, "edtChaveAcesso", "CHAVE_ACESSO", 400, 21, 330);
  edtChaveAcesso->SetReadOnly(true);
  edtChaveAcesso->SetColor(clMenu);

  Rotulo(this, p, "lblEmitente", "Emitente", 8, 46);
  edtEmitente = Caixa(this, p, "edtEmitente", "EMITENTE_CODIGO_ENTIDADE", 8, 61, 70);
  btnPesquisaEntidade = Pesquisa(this, p, "btnPesquisaEntidade", 80, 60);
  txtEmitenteRazaoSocial = Texto(this, p, "txtEmitenteRazaoSocial", "EMITENTE_RAZAO_SOCIAL", 108, 64, 290);
  Rotulo(this, p, "lblCategoria", "Categoria", 400, 46);
  edtCodigoCategoria = Caixa(this, p, "edtCodigoCategoria", "SEQUENCIAL_CATEGORIA_PEDIDO", 400, 61, 60);
  btnPesquisaCategoria = Pesquisa(this, p, "btnPesquisaCategoria", 462, 60);
  txtCategoria = Texto(this, p, "txtCategoria", "DESC_CATEGORIA_PEDIDO", 490, 64, 260);

  struct Dado {
    TDBText** texto;
    const char* nome;
    const char* rotulo;
    const char* titulo;
    const char* campo;
    int esquerda, topo, largura;
  };
  const Dado dados[] = {
      {&txtEmitenteCNPJ, "txtEmitenteCNPJ", "lblEmitenteCNPJ", "CNPJ", "EMITENTE_CNPJ", 8, 88, 130},
      {&txtEmitenteInscricao, "txtEmitenteInscricao", "lblEmitenteInscricao", "Ins. Estadual",
       "EMITENTE_INSCRICAO_ESTADUAL", 180, 88, 100},
      {&txtEmitenteCEP, "txtEmitenteCEP", "lblEmitenteCEP", "CEP", "EMITENTE_CEP", 380, 88, 70},
      {&txtEmitenteEndereco, "txtEmitenteEndereco", "lblEmitenteEndereco", "Endereço", "EMITENTE_ENDERECO", 8, 104,
       180},
      {&txtEmitenteNumero, "txtEmitenteNumero", "lblEmitenteNumero", "Número", "EMITENTE_ENDERECO_NUMERO", 265, 104,
       50},
      {&txtEmitenteBairro, "txtEmitenteBairro", "lblEmitenteBairro", "Bairro", "EMITENTE_BAIRRO", 378, 104, 130},
      {&txtEmitenteCidade, "txtEmitenteCidade", "lblEmitenteCidade", "Cidade", "EMITENTE_MUNICIPIO_NOME", 564, 104,
       130},
      {&txtEmitenteUF, "txtEmitenteUF", "lblEmitenteUF", "UF", "EMITENTE_UF", 750, 104, 30},
      {&txtEmitentePais, "txtEmitentePais", "lblEmitentePais", "Pais", "EMITENTE_PAIS", 808, 104, 120},
  };
  // each caption and its text after the one before it on the row
  int fimLinha = 0, linha = -1;
  // Positions in the table are the smallest left edges, and a wide caption pushes the rest of its
  // row to the right. For example, CNPJ starts at 8 with a text 130 wide: if its caption measures
  // 40, the text starts at 52 and ends at 182, so the next caption starts at max(180, 188) = 188.
  // A change of topo starts a new row, where the table's own position counts again.
  for (const Dado& d : dados) {
    const int esquerda = d.topo == linha ? std::max(d.esquerda, fimLinha + 6) : d.esquerda;
    TLabel* l = Rotulo(this, p, d.rotulo, d.titulo, esquerda, d.topo);
    *d.texto = Texto(this, p, d.nome, d.campo, esquerda + l->Width() + 4, d.topo, d.largura);
    linha = d.topo;
    fimLinha = (*d.texto)->Left() + d.largura;
  }
  pnlTopo->SetHeight(124);
}

void TF_MDFeDetalhe::CriaDados() {
  TWinControl* p = tabDados;
  Rotulo(this, p, "lblSerie", "Série", 8, 8);
  edtSerie = Caixa(this, p, "edtSerie", "SERIE", 8, 23, 50);
  edtSerie->SetReadOnly(true);
  Rotulo(this, p, "lblNumero", "Número", 66, 8);
  edtNumero = Caixa(this, p, "edtNumero", "NUMERO_MDFE", 66, 23, 90);
  edtNumero->SetReadOnly(true);
  Rotulo(this, p, "lblDataEmissao", "Data Emissão", 164, 8);
  edtDataEmissao = Cria<TcxDBDateTimeEdit>(this, "edtDataEmissao", p);
  edtDataEmissao->SetBounds(164, 23, 190, 21);
  edtDataEmissao->SetDataField("DATA_EMISSAO");
  Rotulo(this, p, "lblModalidade", "Modalidade", 362, 8);
  lcbModalidade = Lista(this, p, "lcbModalidade", "MODALIDADE_TRANSPORTE", DS_Modalidade, "CODIGO_MODALIDADE",
                        "DESCRICAO_MODALIDADE", 362, 23, 140);
  Rotulo(this, p, "lblModoEmissao", "Modo Emissão", 510, 8);
  txtModoEmissao = Texto(this, p, "txtModoEmissao", "DESC_FORMA_EMISSAO", 510, 27, 110);

  Rotulo(this, p, "lblDataSaida", "Data Saída", 8, 52);
  edtDataSaida = Cria<TcxDBDateTimeEdit>(this, "edtDataSaida", p);
  edtDataSaida->SetBounds(8, 67, 190, 21);
  edtDataSaida->SetDataField("DATA_SAIDA");
  Rotulo(this, p, "lblTipoEmitente", "Tipo Emitente", 206, 52);
  lcbTipoEmitente = Lista(this, p, "lcbTipoEmitente", "TIPO_EMITENTE", DS_TipoEmitente, "CODIGO", "DESCRICAO", 206, 67,
                          240);
  Rotulo(this, p, "lblUFFinal", "UF Final", 454, 52);
  lcbUFFinal = Lista(this, p, "lcbUFFinal", "UF_DESCARREGAMENTO_FINAL", DS_UFFinal, "UF", "UF", 454, 67, 60);

  Rotulo(this, p, "lblTipoTransportador", "Tipo Transportador", 8, 96);
  lcbTipoTransportador = Lista(this, p, "lcbTipoTransportador", "TIPO_TRANSPORTADOR", DS_TipoTransportador, "CODIGO",
                               "DESCRICAO", 8, 111, 150);
  Rotulo(this, p, "lblCEPFinal", "CEP Final", 164, 96);
  edtCEPFinal = Caixa(this, p, "edtCEPFinal", "CEP_FINAL", 164, 111, 80);
  btnCEPFinal = Pesquisa(this, p, "btnCEPFinal", 246, 110);
  Rotulo(this, p, "lblTipoCarga", "Tipo da Carga", 278, 96);
  // The key and list fields are the accented column names of V_TIPO_CARGA, which is read with
  // SELECT *. Renaming a column of the view breaks this box although no statement here names it.
  lcbTipoCarga = Lista(this, p, "lcbTipoCarga", "TIPO_CARGA", DS_TipoCarga, "Código", "Descrição", 278, 111, 220);

  Rotulo(this, p, "lblProdutoPredominante", "Produto Predominante", 8, 140);
  edtProdutoPredominante = Caixa(this, p, "edtProdutoPredominante", "CODIGO_PRODUTO", 8, 155, 80);
  btnProdutoPredominante = Pesquisa(this, p, "btnProdutoPredominante", 90, 154);
  edtProdutoPredominanteDesc = Caixa(this, p, "edtProdutoPredominanteDesc", "PRODUTO_PREDOMINANTE", 118, 155, 380);
  Rotulo(this, p, "lblClassificacaoFiscal", "Classificação Fiscal", 8, 184);
  edtClassificacaoFiscal = Caixa(this, p, "edtClassificacaoFiscal", "CODIGO_CLASSIFICACAO", 8, 199, 100);
  btnClassificacaoFiscal = Pesquisa(this, p, "btnClassificacaoFiscal", 110, 198);
  txtClassificacaoFiscal = Texto(this, p, "txtClassificacaoFiscal", "DESCRICAO_CLASSIFICACAO_FISCAL", 138, 202, 480);
  Rotulo(this, p, "lblCodigoNCM", "Código NCM", 8, 228);
  txtCodigoNCM = Texto(this, p, "txtCodigoNCM", "CODIGO_NCM", 8, 243, 100);
  Rotulo(this, p, "lblGTIN", "GTIN", 118, 228);
  edtGTIN = Caixa(this, p, "edtGTIN", "GTIN", 118, 243, 130);

  // The loading state and postal code stand on a panel of their own so that ControlaEdicao can
  // enable them again after locking the rest of the Dados tab. A control moved off this panel
  // loses that exception.
  pnlCEPCarregamento = Cria<TPanel>(this, "pnlCEPCarregamento", p);
  pnlCEPCarregamento->SetBounds(640, 4, 250, 90);
  pnlCEPCarregamento->SetBevelOuter(bvNone);
  Rotulo(this, pnlCEPCarregamento, "lblUFInicial", "UF Inicial", 8, 4);
  lcbUFInicial = Lista(this, pnlCEPCarregamento, "lcbUFInicial", "UF_CARREGAMENTO_INICIAL", DS_UFInicial, "UF", "UF", 8,
                       19, 60);
  Rotulo(this, pnlCEPCarregamento, "lblCEPInicial", "CEP Inicial", 80, 4);
  edtCEPInicial = Caixa(this, pnlCEPCarregamento, "edtCEPInicial", "CEP_INICIAL", 80, 19, 80);
  btnCEP_INICIAL = Pesquisa(this, pnlCEPCarregamento, "btnCEP_INICIAL", 162, 18);
  // on the first row, beside the modality: Tab goes on from the loading state to the exit date
  pnlCEPCarregamento->SetTabOrder(lcbModalidade->TabOrder() + 1);
}

void TF_MDFeDetalhe::CriaObservacoes() {
  gbObservacoesGerais = Cria<TGroupBox>(this, "gbObservacoesGerais", tabObservacao);
  gbObservacoesGerais->SetCaption("Observações Gerais");
  gbObservacoesGerais->SetBounds(8, 8, 960, 190);
  mmoInformacaoComplementar = Cria<TDBMemo>(this, "mmoInformacaoComplementar", gbObservacoesGerais);
  mmoInformacaoComplementar->SetBounds(8, 18, 944, 164);
  mmoInformacaoComplementar->SetDataField("INFORMACAO_COMPLEMENTAR");
  gbInformacoesFisco = Cria<TGroupBox>(this, "gbInformacoesFisco", tabObservacao);
  gbInformacoesFisco->SetCaption("Informações Adicionais de Interesse do Fisco");
  gbInformacoesFisco->SetBounds(8, 206, 960, 190);
  mmoInformacaoFisco = Cria<TDBMemo>(this, "mmoInformacaoFisco", gbInformacoesFisco);
  mmoInformacaoFisco->SetBounds(8, 18, 944, 164);
  mmoInformacaoFisco->SetDataField("INFORMACAO_FISCO");
}

// Entries are keyed by component name, the form's own name giving the window title, and hold the
// Portuguese, Spanish and English texts in that order. The caption of b_Fechar is not in the
// table, since ControlaEdicao sets it from the state of the record.
void TF_MDFeDetalhe::CriaTraducao() {
  siLang_F_MDFeDetalhe = Cria<TsiLang>(this, "siLang_F_MDFeDetalhe");
  static const std::pair<const char*, TsiTexts> legendas[] = {
      {"F_MDFeDetalhe", {"Detalhes Manifesto Eletrônico de Documentos Fiscais - MDFe",
                         "Detalles Manifiesto Electrónico de Documentos Fiscales - MDFe",
                         "Electronic Manifest of Fiscal Documents Details - MDFe"}},
      {"tabDados", {"Dados", "Datos", "Data"}},
      {"tabDocumentos", {"Documentos", "Documentos", "Documents"}},
      {"tabTransporte", {"Transporte", "Transporte", "Transport"}},
      {"tabTotais", {"Totais", "Totales", "Totals"}},
      {"tabObservacao", {"Observações", "Observaciones", "Remarks"}},
      {"lblEmpresa", {"Empresa", "Empresa", "Company"}},
      {"lblEmitente", {"Emitente", "Emisor", "Issuer"}},
      {"lblCategoria", {"Categoria", "Categoría", "Category"}},
  };
  static const auto tabelaLegendas = TsiTable::Make(legendas);  // one table for every creation
  siLang_F_MDFeDetalhe->AddCaptions(tabelaLegendas);
  LigaTraducao(siLang_F_MDFeDetalhe);
}

void TF_MDFeDetalhe::LigaEventos() {
  b_Fechar->OnClick = [this](TObject* s) { b_FecharClick(s); };
  pgcPrincipal->OnChange = [this](TObject* s) { pgcPrincipalChange(s); };
  edtEmitente->OnExit = [this](TObject* s) { edtEmitenteExit(s); };
  btnPesquisaEntidade->OnClick = [this](TObject* s) { btnPesquisaEntidadeClick(s); };
  edtCodigoCategoria->OnExit = [this](TObject* s) { edtCodigoCategoriaExit(s); };
  btnPesquisaCategoria->OnClick = [this](TObject* s) { btnPesquisaCategoriaClick(s); };
  edtProdutoPredominante->OnExit = [this](TObject* s) { edtProdutoPredominanteExit(s); };
  btnProdutoPredominante->OnClick = [this](TObject* s) { btnProdutoPredominanteClick(s); };
  edtClassificacaoFiscal->OnExit = [this](TObject* s) { edtClassificacaoFiscalExit(s); };
  btnClassificacaoFiscal->OnClick = [this](TObject* s) { btnClassificacaoFiscalClick(s); };
  edtCEPInicial->OnExit = [this](TObject* s) { edtCEPInicialExit(s); };
  edtCEPFinal->OnExit = [this](TObject* s) { edtCEPFinalExit(s); };
  btnCEP_INICIAL->OnClick = [this](TObject* s) { btnCEP_INICIALClick(s); };
  btnCEPFinal->OnClick = [this](TObject* s) { btnCEPFinalClick(s); };
  lcbUFInicial->OnCloseUp = [this](TObject* s) { lcbUFInicialCloseUp(s); };
  lcbUFFinal->OnCloseUp = [this](TObject* s) { lcbUFFinalCloseUp(s); };
  // F3 in a search box presses its button.
  const std::pair<TDBEdit*, TSpeedButton*> buscas[] = {
      {edtEmitente, btnPesquisaEntidade},   {edtCodigoCategoria, btnPesquisaCategoria},
      {edtProdutoPredominante, btnProdutoPredominante}, {edtClassificacaoFiscal, btnClassificacaoFiscal},
      {edtCEPInicial, btnCEP_INICIAL},      {edtCEPFinal, btnCEPFinal},
      {edtVeiculo, btnVeiculo},             {edtVeiculo2, btnVeiculo2},
      {edtVeiculo3, btnVeiculo3},           {edtVeiculo4, btnVeiculo4},
  };
  for (const auto& [caixa, botao] : buscas) {
    // The button is copied to a plain variable because C++17 does not let a lambda capture a
    // structured binding. The copy by value also keeps the handler valid after the loop and its
    // local table are gone.
    TSpeedButton* b = botao;
    caixa->OnKeyDown = [b](TObject*, TKey& Key, TShiftState) {
      // The global is tested when the key is pressed, not when the handler is linked, so the key
      // does nothing while there is no list screen.
      if (F_MDFe) F_MDFe->ApertaF3(Key, b);
    };
  }
}

// ---- creation, show, destruction -----------------------------------------------------------

void TF_MDFeDetalhe::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Drivers replaced because of a vehicle change wait as pending updates of Q_Motorista and are
  // applied here, with the manifest's own commit, and only for action 0. What is still pending
  // when the editor closes is cancelled in FormClose.
  OnCommit = [this](int Acao) {
    if (Acao == 0) AplicaMotoristasPendentes();
  };
  // These editors get no owner, so nothing frees them with the form: each one created here needs
  // its line in FormDestroy. Each is then linked to the data source of the rows it edits, the
  // three document editors sharing DS_Documentos.
  F_MDFeDetalheMotorista = TCustomForm::Create<TF_MDFeDetalheMotorista>(nullptr);
  F_MDFeDetalheValePedagio = TCustomForm::Create<TF_MDFeDetalheValePedagio>(nullptr);
  F_MDFeDetalheLacre = TCustomForm::Create<TF_MDFeDetalheLacre>(nullptr);
  F_MDFeDetalheDocCte = TCustomForm::Create<TF_MDFeDetalheDocCte>(nullptr);
  F_MDFeDetalheDocCt = TCustomForm::Create<TF_MDFeDetalheDocCt>(nullptr);
  F_MDFeDetalheDocNfe = TCustomForm::Create<TF_MDFeDetalheDocNfe>(nullptr);
  F_MDFeDetalheSeguro = TCustomForm::Create<TF_MDFeDetalheSeguro>(nullptr);
  F_MDFeDetalheDocCte->Liga(DS_Documentos);
  F_MDFeDetalheDocCt->Liga(DS_Documentos);
  F_MDFeDetalheDocNfe->Liga(DS_Documentos);
  F_MDFeDetalheSeguro->Liga(DS_mdfe_seguro);
  if (!CriaEditorPagamentoFrete)
    CriaEditorPagamentoFrete = [](TComponent* Owner) -> TF_DetailGrid5* {
      // Unlike the editors above, this one is created later, when the function is called, and gets
      // an owner; FormDestroy therefore does not free it.
      F_PagamentoFreteMDFe_Detalhe = TCustomForm::Create<TF_PagamentoFreteMDFe_Detalhe>(Owner);
      return F_PagamentoFreteMDFe_Detalhe;
    };
  F_MDFeDetalheMotorista->Liga(ds_Motorista);
  F_MDFeDetalheValePedagio->Liga(ds_ValePedagio);
  F_MDFeDetalheLacre->Liga(ds_Lacre);
}

void TF_MDFeDetalhe::FormDestroy(TObject*) {
  // The global is set to null before the form is freed, so code that runs during the destruction
  // and looks at the global finds null instead of a half-destroyed form. An editor that was never
  // created is skipped.
  auto libera = [](auto*& global) {
    auto* f = global;
    global = nullptr;
    if (f) f->Free();
  };
  libera(F_MDFeDetalheMotorista);
  libera(F_MDFeDetalheValePedagio);
  libera(F_MDFeDetalheLacre);
  libera(F_MDFeDetalheDocCte);
  libera(F_MDFeDetalheDocCt);
  libera(F_MDFeDetalheDocNfe);
  libera(F_MDFeDetalheSeguro);
}

// The editor keeps no copy of the record: what it writes goes into the list screen's own row, and
// moving or closing that table changes what is edited here. F_MDFe is not tested, so it must exist
// before any call.
TQuery* TF_MDFeDetalhe::Main() const { return F_MDFe->MainTable; }

TField* TF_MDFeDetalhe::Campo(const std::string& Nome) const { return Main()->FieldByName(Nome); }

// Fields can be written only in these two states. Handlers that fill fields test this first, or
// call Edit() themselves when the user has picked a value.
bool TF_MDFeDetalhe::EmEdicao() const { return Main()->State() == dsEdit || Main()->State() == dsInsert; }

// Links the controls to the manifest once, at the first show, when the list screen and its sources
// exist. The walk goes down through each container and gives DS_MainTable to a data-aware control
// that names a field and has no source yet, so controls already tied to a child table keep theirs.
// The company box is linked by the same walk, which makes later calls return at once; a control
// added after the first show must be linked by hand.
void TF_MDFeDetalhe::LigaRegistro() {
  if (!F_MDFe || lcbEmpresa->DataSource()) return;
  lcbEmpresa->SetListSource(F_MDFe->DS_Empresa);
  // Every data-aware control of the header and the tabs that names a field of the manifest.
  std::function<void(TWinControl*)> liga = [&](TWinControl* c) {
    for (int i = 0; i < c->ControlCount(); ++i) {
      TControl* filho = c->Controls(i);
      if (auto* d = filho->AsDataAware(); d && !d->DataSource() && !d->DataField().empty())
        d->SetDataSource(F_MDFe->DS_MainTable);
      if (auto* w = filho->AsWinControl()) liga(w);
    }
  };
  liga(pnlPrincipal);
}

void TF_MDFeDetalhe::FormShow(TObject* Sender) {
  LigaRegistro();
  TF_DetailGrid5::FormShow(Sender);
  const std::string emitente = F_MDFe->edtEmitente->Text();
  // An emitter chosen in the list's filter is imposed on the record and locked here. Both an empty
  // box and "0" mean no emitter was chosen.
  const bool fixo = !emitente.empty() && emitente != "0";
  if (fixo) {
    const double codigo = F_MDFe->edtEmitente->Value();
    // Written only when it differs, so that opening a manifest that already has this emitter does
    // not change the record.
    if (Campo("EMITENTE_CODIGO_ENTIDADE")->AsFloat() != codigo) Campo("EMITENTE_CODIGO_ENTIDADE")->SetAsFloat(codigo);
  }
  edtEmitente->SetReadOnly(fixo);
  edtEmitente->SetColor(fixo ? clMenu : clWindow);
  btnPesquisaEntidade->SetEnabled(!fixo);
  Reabre(Q_TipoEmitente);
  Reabre(Q_TipoTransportador);
  Reabre(Q_TipoCarga);
  veiculoOld = Campo("VEICULO1_CODIGO")->AsFloat();
  veiculoDigitado = false;
  // The masks must be read before ReabreFilhos, which puts them on the fields of the child tables.
  MASK_CNPJ = VarToStr(RetornaConfiguracao("MASCARA_CNPJ"));
  MASK_CPF = VarToStr(RetornaConfiguracao("mascara_cpf"));
  pgcPrincipal->SetActivePage(tabDados);
  pgcTransporte->SetActivePage(tabVeiculo);
  // An emitter refused here stops only its exit (its message is shown); the editor opens.
  if (Main()->State() == dsInsert) {
    try {
      // A new record runs the exit as if the user had left the box, which brings in the emitter's
      // data, series and number. A record without an emitter code returns from it at once.
      edtEmitenteExit(edtEmitente);
    } catch (EAbort&) {
    }
  }
  Reabre(Q_Modalidade);
  Reabre(Q_UFInicial);
  Reabre(Q_UFFinal);
  // A reopened query stands on its first row, so the two state lists have to be put back on the
  // record's states after the openings above.
  PosicionaEstados();
  Reabre(Q_UnidadeMedida);
  ReabreFilhos();
  for (TcxGridDBTableView* v : {tvMotorista, tvCiot, tvValePedagio, tvPercurso, tvContratante, tvPagamentoFrete, tvLacre,
                                tvDocumentos, tvSeguro})
    v->Styles()->SetStyleSheet(F_MDFe->Default2);
  ultimoMunicipio = 0;
  tbcDocumentos->SetTabIndex(0);
  ConfiguraGradeDocumentos();
  AbreDocumentos();
  // A stored manifest keeps its product data as saved: the show only locks the product boxes.
  if (Main()->State() == dsInsert || Campo("CODIGO_PRODUTO")->AsString().empty())
    edtProdutoPredominanteExit(edtProdutoPredominante);
  else
    LiberaCamposProduto(false);
  // Comes last because it enables or disables the controls by the manifest's state, over what the
  // steps above have set.
  ControlaEdicao();
}

// Points the child tables at the current manifest; each is closed first because a new parameter
// value takes effect only at the next opening. Documents and freight payments are not in this
// list: AbreDocumentos and AbrePagamentosFrete open them. A new child table filtered by ID_MDFE
// belongs in the loop, or it would go on showing the rows of the manifest edited before.
void TF_MDFeDetalhe::ReabreFilhos() {
  const Variant id = Campo("ID_MDFE")->Value();
  for (TQuery* q : {Q_Motorista, Q_ValePedagio, Q_Contratante, Q_MDfeCiot, Q_Lacre, Q_Percurso, Q_mdfe_seguro}) {
    q->Close();
    q->ParamByName("ID_MDFE")->SetValue(id);
    q->Open();
  }
  Q_Motorista->FieldByName("CPF")->SetEditMask(MASK_CPF);
  Q_MDfeCiot->FieldByName("CNPJ_RESPONSAVEL_CIOT")->SetEditMask(MASK_CNPJ);
  Q_ValePedagio->FieldByName("VALE_PEDAGIO_FORNECEDOR_CNPJ")->SetEditMask(MASK_CNPJ);
  Q_ValePedagio->FieldByName("VALE_PEDAGIO_RESPONSAVEL_CNPJ")->SetEditMask(MASK_CNPJ);
  // The comma asks for thousands separators and the zeros for at least one whole digit and two
  // decimals: 1234.5 shows as 1,234.50 and 0.5 as 0.50, with the separators of the system's
  // locale.
  Q_ValePedagio->FieldByName("VALOR")->SetDisplayFormat(",#0.00");
  Q_Contratante->FieldByName("CNPJ_CONTRATANTE")->SetEditMask(MASK_CNPJ);
  Q_Contratante->FieldByName("CPF_CONTRATANTE")->SetEditMask(MASK_CPF);
  Q_Contratante->FieldByName("VALOR_GLOBAL_CONTRATO")->SetDisplayFormat(",#0.00");
}

// Saves the manifest before a step that needs it stored, then puts it back in edit so that the
// user can go on. With SomenteInserindo true only a new record is saved; with false a changed one
// is saved too. Outside edit and insert nothing happens, and the table is not put in edit either.
void TF_MDFeDetalhe::GravaAntes(bool SomenteInserindo) {
  const bool salvar = SomenteInserindo ? Main()->State() == dsInsert : EmEdicao();
  if (!salvar) return;
  Grava();
  Main()->Edit();
}

void TF_MDFeDetalhe::B_NovoClick(TObject* Sender) {
  TF_DetailGrid5::B_NovoClick(Sender);
  // The new record has to set the product boxes again, since they may still be locked from the
  // manifest before. With an empty product code this call only unlocks them.
  edtProdutoPredominanteExit(edtProdutoPredominante);
}

void TF_MDFeDetalhe::FormClose(TObject* Sender, TCloseAction& Action) {
  // A non-empty text is the reason the contract data is refused. The window then stays open on the
  // contractor page, with the record in edit so that it can be corrected, and the base class's
  // closing is not reached.
  const std::string falha = ValidaParContrato();
  if (!falha.empty()) {
    pgcPrincipal->SetActivePage(tabTransporte);
    pgcTransporte->SetActivePage(tabContratante);
    if (!EmEdicao()) Main()->Edit();
    MessageDlg(falha, mtError, {mbOK}, 0);
    Action = caNone;
    return;
  }
  TF_DetailGrid5::FormClose(Sender, Action);
  // Drivers replaced with a vehicle change that the manifest's save did not take go with it.
  if (Action != caNone && Q_Motorista->Active() && Q_Motorista->UpdatesPending()) Q_Motorista->CancelUpdates();
}

// ---- emitter and number --------------------------------------------------------------------

double TF_MDFeDetalhe::GeraNumeroMdfe(double vEntidade, const std::string& vSerie, const std::string& vEspecie) {
  // The number comes from a server function, called through a SELECT on DUAL. p_entidade takes the
  // emitter's ID_ENTIDADE, not the code typed in the box; CarregaDadosEmitente passes "MDF" as the
  // kind.
  auto q = framework::ConsultaAvulsa(
      "select norva_fis.pkg_mdfe.gerar_numero_mdfe(:p_entidade,:p_serie,:p_especie) numeracao from dual");
  q->ParamByName("p_entidade")->SetAsFloat(vEntidade);
  q->ParamByName("p_serie")->SetAsString(vSerie);
  q->ParamByName("p_especie")->SetAsString(vEspecie);
  q->Open();
  return q->FieldByName("numeracao")->AsFloat();
}

// Loads the emitter's data first and only then asks the list screen whether company and emitter go
// together; a refusal clears the code and returns the focus to the box. An inactive emitter never
// gets that far, as CarregaDadosEmitente leaves with Abort. CanFocus is tested because FormShow
// also calls this.
void TF_MDFeDetalhe::edtEmitenteExit(TObject*) {
  if (Campo("EMITENTE_CODIGO_ENTIDADE")->IsNull()) return;
  CarregaDadosEmitente();
  if (!F_MDFe->validaEmpresaEmitente()) {
    Campo("EMITENTE_CODIGO_ENTIDADE")->Clear();
    if (edtEmitente->CanFocus()) edtEmitente->SetFocus();
  }
}

void TF_MDFeDetalhe::CarregaDadosEmitente() {
  Q_Emitente->Close();
  Q_Emitente->ParamByName("CODIGO_ENTIDADE")->SetValue(Campo("EMITENTE_CODIGO_ENTIDADE")->Value());
  Q_Emitente->ParamByName("CODIGO_EMPRESA")->SetValue(Campo("CODIGO_EMPRESA")->Value());
  Q_Emitente->Open();
  framework::FechaAoSair<TQuery> fecha(Q_Emitente);
  auto e = [this](const char* nome) { return Q_Emitente->FieldByName(nome); };
  const char* const emitente[] = {"EMITENTE_ID_ENTIDADE", "EMITENTE_RAZAO_SOCIAL", "EMITENTE_CNPJ",
                                  "EMITENTE_INSCRICAO_ESTADUAL", "EMITENTE_ENDERECO", "EMITENTE_BAIRRO",
                                  "EMITENTE_MUNICIPIO_NOME", "EMITENTE_CEP", "EMITENTE_UF",
                                  "EMITENTE_UF_CODIGO_IBGE", "EMITENTE_ENDERECO_NUMERO", "EMITENTE_PAIS"};
  // An unknown emitter leaves nothing of the previous one behind: its fields are cleared and the
  // two lists fall back to their first codes. With category and series cleared, the condition at
  // the end is false and no number is requested.
  if (Q_Emitente->IsEmpty()) {
    for (const char* c : emitente) Campo(c)->Clear();
    Campo("TIPO_EMITENTE")->SetAsInteger(1);
    Campo("TIPO_TRANSPORTADOR")->SetAsString("NS");
    for (const char* c : {"SEQUENCIAL_CATEGORIA_PEDIDO", "DESC_CATEGORIA_PEDIDO", "MODELO_CODIGO_DOCUMENTO",
                          "MODELO_ID_DOCUMENTO", "SERIE"})
      Campo(c)->Clear();
  } else {
    Campo("EMITENTE_ID_ENTIDADE")->SetValue(e("id_entidade")->Value());
    Campo("EMITENTE_RAZAO_SOCIAL")->SetValue(e("nome")->Value());
    Campo("EMITENTE_CNPJ")->SetValue(e("cpf_cnpj")->Value());
    // State registration and postal code are stored as digits only, so 12345-678 becomes 12345678;
    // cpf_cnpj is copied as it stands in the register.
    Campo("EMITENTE_INSCRICAO_ESTADUAL")->SetAsString(SomenteNumeros(e("rg_inscricao")->AsString()));
    Campo("EMITENTE_ENDERECO")->SetValue(e("endereco")->Value());
    Campo("EMITENTE_BAIRRO")->SetValue(e("bairro")->Value());
    Campo("EMITENTE_MUNICIPIO_NOME")->SetValue(e("cidade")->Value());
    Campo("EMITENTE_CEP")->SetAsString(SomenteNumeros(e("cep")->AsString()));
    Campo("EMITENTE_UF")->SetValue(e("uf")->Value());
    Campo("EMITENTE_UF_CODIGO_IBGE")->SetValue(e("uf_ibge")->Value());
    Campo("EMITENTE_ENDERECO_NUMERO")->SetValue(e("numero")->Value());
    Campo("EMITENTE_PAIS")->SetValue(e("nome_pais")->Value());
    Campo("TIPO_EMITENTE")->SetValue(e("tipo_emitente")->Value());
    Campo("TIPO_TRANSPORTADOR")->SetValue(e("tipo_transportador")->Value());
    // Abort raises EAbort, which ends the exit without a second message, before this emitter can
    // give the manifest a series or a number. FormShow catches it so that the editor still opens.
    if (RetornaEntidadeAtiva(Campo("EMITENTE_ID_ENTIDADE")->AsFloat()) == 0) {
      MessageDlg("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                 mtError, {mbOK}, 0);
      Abort();
    }
    // Category, document model and series follow the emitter only until the manifest has a number.
    // The number was drawn for one series, so changing the series afterwards would part the two.
    if (Campo("NUMERO_MDFE")->IsNull()) {
      Campo("SEQUENCIAL_CATEGORIA_PEDIDO")->SetValue(e("sequencial_categoria_pedido")->Value());
      Campo("DESC_CATEGORIA_PEDIDO")->SetValue(e("desc_categoria_pedido")->Value());
      Campo("TIPO_EMITENTE")->SetValue(e("tipo_emitente")->Value());
      Campo("MODELO_CODIGO_DOCUMENTO")->SetValue(e("codigo_modelo_documento_efd")->Value());
      Campo("MODELO_ID_DOCUMENTO")->SetValue(e("id_modelo_documento_efd")->Value());
      Campo("SERIE")->SetValue(e("MDFE_SERIE")->Value());
    }
  }
  // A number is requested once, when category and series are known and none is set. Running the
  // exit again finds NUMERO_MDFE filled and keeps it, so leaving the box repeatedly draws no
  // further numbers.
  if (Campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat() > 0 && !Campo("SERIE")->AsString().empty() &&
      Campo("NUMERO_MDFE")->IsNull())
    Campo("NUMERO_MDFE")->SetAsFloat(
        GeraNumeroMdfe(Campo("EMITENTE_ID_ENTIDADE")->AsFloat(), Campo("SERIE")->AsString(), "MDF"));
}

void TF_MDFeDetalhe::btnPesquisaEntidadeClick(TObject*) {
  if (edtEmitente->ReadOnly() || !btnPesquisaEntidade->Enabled()) return;
  // The search offers only carriers with MDFE_GERAR = 1, a condition Q_Emitente also sets; without
  // it the user could pick an entity that the exit then treats as unknown.
  F_MDFe->btnPesquisa(
      "SELECT ETD.CODIGO_ENTIDADE \"Código\", ETD.NOME \"Razão Social\", ETD.CPF_CNPJ \"CNPJ\", ETD.FANTASIA "
      "\"Fantasia\"\n"
      "  FROM NORVA_VEN.V_ENTIDADE ETD, NORVA_VEN.TRANSPORTADORA TR\n"
      " WHERE ETD.ID_ENTIDADE = TR.ID_ENTIDADE\n"
      "   AND TR.MDFE_GERAR = 1",
      edtEmitente, true);
}

// ---- category ------------------------------------------------------------------------------

void TF_MDFeDetalhe::btnPesquisaCategoriaClick(TObject*) {
  if (edtCodigoCategoria->ReadOnly() || !btnPesquisaCategoria->Enabled()) return;
  F_MDFe->btnPesquisa(
      "SELECT SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", DESCRICAO \"Descrição\"\n"
      "  FROM NORVA_VEN.CATEGORIA_PEDIDO\n"
      " WHERE MANIFESTO_ELETRONICO = 1",
      edtCodigoCategoria, true);
}

// The list screen looks up the description and puts it in the field behind txtCategoria,
// DESC_CATEGORIA_PEDIDO. That field being null afterwards is how an unknown category is
// recognised, so txtCategoria must stay bound to it.
void TF_MDFeDetalhe::edtCodigoCategoriaExit(TObject*) {
  TField* categoria = Campo("SEQUENCIAL_CATEGORIA_PEDIDO");
  if (categoria->IsNull()) return;
  F_MDFe->DBEditOnExit("NORVA_VEN.CATEGORIA_PEDIDO", "DESCRICAO", "SEQUENCIAL_CATEGORIA_PEDIDO", "", categoria->Value(),
                       txtCategoria, "");
  if (Campo("DESC_CATEGORIA_PEDIDO")->IsNull()) {
    if (edtCodigoCategoria->CanFocus()) edtCodigoCategoria->SetFocus();
    MessageDlg("Atenção! Categoria não localizada!", mtWarning, {mbOK}, 0);
    Campo("MODELO_ID_DOCUMENTO")->Clear();
    Campo("MODELO_CODIGO_DOCUMENTO")->Clear();
    return;
  }
  // The document model takes two lookups: the category gives the model's id, and the id gives its
  // code. Both fields are written together, and a category without a model clears the code, so id
  // and code do not come from different models.
  const Variant modelo = BuscaCampo("NORVA_VEN.CATEGORIA_PEDIDO", "ID_MODELO_DOCUMENTO_EFD",
                                    "SEQUENCIAL_CATEGORIA_PEDIDO", "", categoria->Value());
  Campo("MODELO_ID_DOCUMENTO")->SetValue(modelo);
  if (Vazio(modelo))
    Campo("MODELO_CODIGO_DOCUMENTO")->Clear();
  else
    Campo("MODELO_CODIGO_DOCUMENTO")->SetValue(
        BuscaCampo("NORVA_FIS.MODELO_DOCUMENTO_EFD", "CODIGO", "ID_MODELO_DOCUMENTO_EFD", "", modelo));
}

// ---- product and fiscal classification -----------------------------------------------------

void TF_MDFeDetalhe::LiberaCamposProduto(bool Liberar) {
  // Description, classification and GTIN are locked while a registered product supplies them, and
  // open for typing when there is no product code. The code box is not among them: clearing it and
  // leaving it is what unlocks the others.
  for (TDBEdit* e : {edtProdutoPredominanteDesc, edtClassificacaoFiscal, edtGTIN}) {
    e->SetReadOnly(!Liberar);
    e->SetColor(Liberar ? clWindow : clMenu);
  }
  btnProdutoPredominante->SetEnabled(Liberar);
  btnClassificacaoFiscal->SetEnabled(Liberar);
}

// Takes a row read with kClassificacao, whose text is already in upper case; the comparison below
// relies on that. The statement cuts the text at 255 and this method at 100, so a description of
// 140 keeps its first 100.
void TF_MDFeDetalhe::DescricaoClassificacao(TQuery* q) {
  const std::string descricao = q->FieldByName("DESCRICAO")->AsString().substr(
      0, std::min<size_t>(q->FieldByName("DESCRICAO")->AsString().size(), 100));
  TField* f = Campo("DESCRICAO_CLASSIFICACAO_FISCAL");
  // The same description in other letters is no change of the record.
  if (AnsiUpperCase(f->AsString()) != descricao) f->SetAsString(descricao);
}

// Fills code, NCM and description from the classification's id, and clears the three when the id
// is empty or unknown. ID_CLASSIFICACAO_FISCAL itself is left to the caller.
// edtClassificacaoFiscalExit goes the opposite way, from the typed code to the id.
void TF_MDFeDetalhe::CarregaClassificacao(const Variant& IdClassificacao) {
  if (Vazio(IdClassificacao)) {
    for (const char* c : {"DESCRICAO_CLASSIFICACAO_FISCAL", "CODIGO_CLASSIFICACAO", "CODIGO_NCM"}) Campo(c)->Clear();
    return;
  }
  auto q = framework::ConsultaAvulsa(std::string(kClassificacao) + " WHERE ID_CLASSIFICACAO_FISCAL = :ID");
  q->ParamByName("ID")->SetValue(IdClassificacao);
  q->Open();
  if (q->IsEmpty()) {
    for (const char* c : {"DESCRICAO_CLASSIFICACAO_FISCAL", "CODIGO_CLASSIFICACAO", "CODIGO_NCM"}) Campo(c)->Clear();
    return;
  }
  DescricaoClassificacao(q.get());
  Campo("CODIGO_CLASSIFICACAO")->SetValue(q->FieldByName("CODIGO_CLASSIFICACAO")->Value());
  Campo("CODIGO_NCM")->SetValue(q->FieldByName("CODIGO_NCM")->Value());
}

// An empty code means a product described by hand, so the boxes are only unlocked and what they
// hold stays. A code that is found overwrites description, classification and GTIN and locks them.
// One that is not found clears them, unlocks them for typing and keeps the code as typed, with the
// focus back on it.
void TF_MDFeDetalhe::edtProdutoPredominanteExit(TObject*) {
  TField* codigo = Campo("CODIGO_PRODUTO");
  if (codigo->AsString().empty()) {
    LiberaCamposProduto(true);
    return;
  }
  // Stands after the empty case, which writes no field, and before the writes below, which need
  // the record in edit or insert.
  if (!EmEdicao()) return;
  const Variant descricao =
      BuscaCampo("NORVA_VEN.PRODUTO PR", "PR.DESCRICAO", "PR.CODIGO_PRODUTO", "", codigo->AsString());
  if (VarIsNull(descricao)) {
    for (const char* c : {"PRODUTO_PREDOMINANTE", "ID_CLASSIFICACAO_FISCAL", "GTIN", "CODIGO_CLASSIFICACAO",
                          "CODIGO_NCM"})
      Campo(c)->Clear();
    MessageDlg("ATENÇÃO! Produto não localizado, por favor verifique!", mtWarning, {mbOK}, 0);
    LiberaCamposProduto(true);
    if (edtProdutoPredominante->CanFocus()) edtProdutoPredominante->SetFocus();
    return;
  }
  Campo("PRODUTO_PREDOMINANTE")->SetValue(descricao);
  const Variant classificacao =
      BuscaCampo("NORVA_VEN.PRODUTO PR", "PR.ID_CLASSIFICACAO_FISCAL", "PR.CODIGO_PRODUTO", "", codigo->AsString());
  Campo("ID_CLASSIFICACAO_FISCAL")->SetValue(classificacao);
  CarregaClassificacao(classificacao);
  // The GTIN lookup takes an integer while the product code is text: "1001" is passed as 1001, and
  // a code that is not a number, such as "A12", as 0.
  Campo("GTIN")->SetAsString(
      F_MDFe->BuscaGTINProduto(Campo("CODIGO_EMPRESA")->AsInteger(), StrToIntDef(codigo->AsString(), 0)));
  LiberaCamposProduto(false);
}

void TF_MDFeDetalhe::btnProdutoPredominanteClick(TObject*) {
  if (!btnProdutoPredominante->Enabled()) return;
  if (edtProdutoPredominante->CanFocus()) edtProdutoPredominante->SetFocus();
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT /*PRG# 9111*/ PR.CODIGO_PRODUTO \"Código\", PR.DESCRICAO \"Descrição\"\n"
      "  FROM NORVA_VEN.PRODUTO PR\n"
      " ORDER BY LPAD(PR.CODIGO_PRODUTO, 20)",  // codes of digits by their number: 100, 200, 1001
      1, 2, 3, pgWordSearch, "");
  if (Vazio(v)) return;
  // The record goes into edit only after something was picked, so a search given up without a
  // choice leaves it untouched.
  if (!EmEdicao()) Main()->Edit();
  Campo("CODIGO_PRODUTO")->SetValue(v);
  // Writing the field from code does not make the box fire its exit, so the exit is called here to
  // fill the fields that depend on the product.
  edtProdutoPredominanteExit(edtProdutoPredominante);
}

void TF_MDFeDetalhe::edtClassificacaoFiscalExit(TObject*) {
  TField* codigo = Campo("CODIGO_CLASSIFICACAO");
  if (!EmEdicao()) return;
  // Clearing the code also clears the id, since the record stores the id as well and would
  // otherwise keep a classification the user has removed. An unknown code is handled the same way
  // further down, except that the typed text stays in its box.
  if (codigo->AsString().empty()) {
    for (const char* c : {"DESCRICAO_CLASSIFICACAO_FISCAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM"}) Campo(c)->Clear();
    return;
  }
  auto q = framework::ConsultaAvulsa(std::string(kClassificacao) + " WHERE CODIGO_CLASSIFICACAO = :CODIGO");
  q->ParamByName("CODIGO")->SetAsString(codigo->AsString());
  q->Open();
  if (q->IsEmpty()) {
    for (const char* c : {"DESCRICAO_CLASSIFICACAO_FISCAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NCM"}) Campo(c)->Clear();
    return;
  }
  DescricaoClassificacao(q.get());
  Campo("ID_CLASSIFICACAO_FISCAL")->SetValue(q->FieldByName("ID_CLASSIFICACAO_FISCAL")->Value());
  Campo("CODIGO_NCM")->SetValue(q->FieldByName("CODIGO_NCM")->Value());
}

void TF_MDFeDetalhe::btnClassificacaoFiscalClick(TObject*) {
  if (!btnClassificacaoFiscal->Enabled()) return;
  if (edtClassificacaoFiscal->CanFocus()) edtClassificacaoFiscal->SetFocus();
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT /*PRG# 1737*/ codigo_classificacao \"Código\", codigo_ncm \"Código NCM\", "
      "UPPER(substr(descricao,1,255)) \"Descrição\"\n"
      "  FROM NORVA_FIS.Classificacao_Fiscal",
      1, 3, 1, pgWordSearch, "");
  if (Vazio(v)) return;
  if (!EmEdicao()) Main()->Edit();
  Campo("CODIGO_CLASSIFICACAO")->SetValue(v);
  // The search returns only the code; the exit finds its id, description and NCM.
  edtClassificacaoFiscalExit(edtClassificacaoFiscal);
}

// ---- postal codes and states ---------------------------------------------------------------

void TF_MDFeDetalhe::VerificaCEP(TDBEdit* Caixa) {
  // Checks a postal code and only warns: an unregistered one stays in the record. A field without
  // any digit is not checked. With eight digits, 12345678 becomes 12345-678 before the lookup,
  // while 12345-678 is already in that form and is not written again. With any other count of
  // digits the text is looked up as typed.
  TField* f = Caixa->Field();
  if (!f || SomenteNumeros(f->AsString()).empty()) return;
  // the register keeps "99999-999": eight digits typed without the hyphen are put in that form
  const std::string digitos = SomenteNumeros(f->AsString());
  if (digitos.size() == 8 && f->AsString() != digitos.substr(0, 5) + "-" + digitos.substr(5))
    f->SetAsString(digitos.substr(0, 5) + "-" + digitos.substr(5));
  if (VarIsNull(BuscaCampo("NORVA_FIN.CEP", "CEP", "CEP", "", f->AsString())))
    MessageDlg("Atenção! CEP Não Cadastrado!", mtWarning, {mbOK}, 0);
}

void TF_MDFeDetalhe::edtCEPInicialExit(TObject*) { VerificaCEP(edtCEPInicial); }

void TF_MDFeDetalhe::edtCEPFinalExit(TObject*) { VerificaCEP(edtCEPFinal); }

void TF_MDFeDetalhe::PesquisaCEP(TDBEdit* CaixaCEP, TDBLookupComboBox* Estado) {
  std::string sql =
      "SELECT CEP.CEP \"CEP\", CEP.LOGRADOURO \"Logradouro\", CCC.DESCRICAO \"Cidade\", CEP.UF\n"
      "  FROM NORVA_FIN.CEP CEP, NORVA_FIN.CIDADE CCC\n"
      " WHERE CEP.CODIGO_CIDADE = CCC.ID_CIDADE\n";
  // The search dialog takes a statement only: the chosen state goes through the session's
  // selection list 18, never into the text.
  const std::string uf = Estado->Field() ? Estado->Field()->AsString() : std::string();
  // Cleared even when no state is chosen, so that the state of an earlier search cannot stay in
  // the list. The condition on list 18 is added only when there is a state, because an empty list
  // would match no city; without one the search covers the whole register.
  LimpaClausulaIn(18);
  if (!uf.empty()) {
    InsereClausulaIn(18, Variant(uf));
    sql += "   AND CCC.UF IN (SELECT CARACTER FROM NORVA.CLAUSULA_IN WHERE CHAVE = 18)\n";
  }
  sql += " ORDER BY CCC.DESCRICAO, CEP.LOGRADOURO";
  F_MDFe->btnPesquisa(sql, CaixaCEP, true);
}

void TF_MDFeDetalhe::btnCEP_INICIALClick(TObject*) {
  // The handler tests the button itself, so a call that does not come from a mouse click also
  // respects the lock set by ControlaEdicao. The state box beside the postal code narrows the
  // search.
  if (btnCEP_INICIAL->Enabled()) PesquisaCEP(edtCEPInicial, lcbUFInicial);
}

void TF_MDFeDetalhe::btnCEPFinalClick(TObject*) {
  if (btnCEPFinal->Enabled()) PesquisaCEP(edtCEPFinal, lcbUFFinal);
}

// The state lists stand on the record's states, as the lookup boxes show them: the list screen's
// save takes the SEFAZ codes from their current rows.
void TF_MDFeDetalhe::PosicionaEstados() {
  const std::pair<TQuery*, const char*> estados[] = {{Q_UFInicial, "UF_CARREGAMENTO_INICIAL"},
                                                     {Q_UFFinal, "UF_DESCARREGAMENTO_FINAL"}};
  // A state that is null leaves its list on whatever row it stands, which after an opening is the
  // first one, not an empty choice.
  for (const auto& [lista, campo] : estados)
    if (!Campo(campo)->IsNull()) lista->Locate("UF", Campo(campo)->Value());
}

void TF_MDFeDetalhe::lcbUFInicialCloseUp(TObject*) {
  // PosicionaEstados runs only at the show and after a release or return, so a state picked in
  // between has to move the list here. A null key means nothing is chosen, and the list stays
  // where it was.
  if (!VarIsNull(lcbUFInicial->KeyValue())) Q_UFInicial->Locate("UF", lcbUFInicial->KeyValue());
}

void TF_MDFeDetalhe::lcbUFFinalCloseUp(TObject*) {
  if (!VarIsNull(lcbUFFinal->KeyValue())) Q_UFFinal->Locate("UF", lcbUFFinal->KeyValue());
}

// ---- read-only rules, release and return ---------------------------------------------------

void TF_MDFeDetalhe::HabilitaControles(TWinControl* Container, bool Habilitar) {
  // Goes through the container and its panels, group boxes and pages. These are not disabled
  // themselves, because a disabled parent would block its children and ControlaEdicao could not
  // open a part inside a locked tab. Classes are compared by exact name, so a control of a class
  // not listed, a grid for instance, is left as it is; a new kind of input must be added here to
  // follow the lock.
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    const std::string classe = c->ClassName();
    if (classe == "TPanel" || classe == "TGroupBox" || classe == "TTabSheet" || classe == "TPageControl") {
      HabilitaControles(static_cast<TWinControl*>(c), Habilitar);
      continue;
    }
    const bool edicao = classe == "TEdit" || classe == "TDBEdit" || classe == "TDateEdit";
    const bool outros = classe == "TMemo" || classe == "TDBMemo" || classe == "TDBDateEdit" ||
                        classe == "TcxDBDateEdit" || classe == "TcxDateEdit" || classe == "TDBLookupComboBox" ||
                        classe == "TButton" || classe == "TBitBtn" || classe == "TSpeedButton" ||
                        classe == "TCheckBox" || classe == "TDBCheckBox" || classe == "TRadioButton" ||
                        classe == "TRadioGroup" || classe == "TDBRadioGroup";
    if (!edicao && !outros) continue;
    c->SetEnabled(Habilitar);
    // Only the text boxes are coloured. A read-only one keeps its colour, so boxes such as the
    // access key stay grey when the manifest is open.
    if (edicao) {
      auto* e = static_cast<TCustomEdit*>(c);
      if (!e->ReadOnly()) e->SetColor(Habilitar ? clWhite : clMenu);
    }
  }
}

void TF_MDFeDetalhe::ControlaEdicao() {
  const std::string fechamento = Campo("SITUACAO_FECHAMENTO")->AsString();
  // Only "F" offers the return to typing, and only "A" leaves the controls enabled; any other
  // value locks the editor and still shows the release caption.
  b_Fechar->SetCaption(fechamento == "F" ? "Retornar Digitação" : "Liberar Emissão");
  const bool aberto = fechamento == "A";
  HabilitaControles(pnlPrincipal, aberto);
  btnPesquisaEntidade->SetEnabled(false);
  // The grids stay usable for browsing; those edited in place take changes only while open.
  tvCiot->OptionsData().Editing = aberto;
  tvContratante->OptionsData().Editing = aberto;
  if (aberto && Campo("ORIGEM")->AsString() == "A") {
    // The order matters: the four tabs are locked whole, and then the parts that stay editable for
    // ORIGEM "A" are opened again, some of them lying inside those tabs. Reversed, the lock would
    // close them once more. The header is in neither list and stays as the general rule left it.
    for (TWinControl* t : {static_cast<TWinControl*>(tabDados), static_cast<TWinControl*>(tabDocumentos),
                           static_cast<TWinControl*>(tabTransporte), static_cast<TWinControl*>(tabTotais)})
      HabilitaControles(t, false);
    for (TWinControl* t : {static_cast<TWinControl*>(tabPercurso), static_cast<TWinControl*>(tabObservacao),
                           static_cast<TWinControl*>(tabContratante), static_cast<TWinControl*>(tabSeguro),
                           static_cast<TWinControl*>(tabCIOT), static_cast<TWinControl*>(pnlCEPCarregamento)})
      HabilitaControles(t, true);
  }
}

void TF_MDFeDetalhe::b_FecharClick(TObject*) {
  // The changes are saved first, so that the release works on what the user sees and the reload
  // below loses nothing. The situation is read after this save.
  GravaAntes(false);
  const std::string situacao = Campo("SITUACAO_MDFE")->AsString();
  if (situacao == "C") {
    MessageDlg("Atenção! Operação não permitida, o MDFe está cancelado!", mtWarning, {mbOK}, 0);
    return;
  }
  // Only situation "D" goes on. "C" was answered above with its own message, so everything else is
  // reported here as already transmitted.
  if (situacao != "D") {
    MessageDlg("Atenção! Operação não permitida, o MDFe já foi transmitido!", mtWarning, {mbOK}, 0);
    return;
  }
  const double id = Campo("ID_MDFE")->AsFloat();
  // The operation is the opposite of the current state: an open manifest, "A", is sent "F", and
  // any other state is sent "R".
  F_MDFe->fecharReabrirMDFe(Campo("SITUACAO_FECHAMENTO")->AsString() != "A" ? "R" : "F", static_cast<int>(id));
  // The state was changed outside this table, so the record is read again. Closing loses the
  // current row, which is why the id was kept above: Locate returns to the manifest and Edit
  // resumes the editing. ControlaEdicao must come after this, as it reads the new
  // SITUACAO_FECHAMENTO.
  Main()->Close();
  Main()->Open();
  Main()->Locate("ID_MDFE", id);
  Main()->Edit();
  Reabre(Q_Contratante);
  PosicionaEstados();
  ControlaEdicao();
  AbrePagamentosFrete();
}

void TF_MDFeDetalhe::pgcPrincipalChange(TObject*) {
  if (pgcPrincipal->ActivePage() == tabDocumentos) {
    tbcDocumentosChange(tbcDocumentos);
  } else if (pgcPrincipal->ActivePage() == tabTransporte) {
    // The exits of the four vehicle boxes are run on entering the tab, as if the user had left
    // each one, so the page is worked out from the codes now in the record. This also happens when
    // the user only looks at the tab.
    edtVeiculoExit(edtVeiculo);
    edtVeiculo2Exit(edtVeiculo2);
    edtVeiculo3Exit(edtVeiculo3);
    edtVeiculo4Exit(edtVeiculo4);
    AbrePagamentosFrete();
  } else if (pgcPrincipal->ActivePage() == tabTotais) {
    // The totals are loaded only while the record is in edit or insert; otherwise the tab shows
    // the values as they are stored.
    if (!EmEdicao()) return;
    CarregaTotais(false);
    Reabre(Q_UnidadeMedida);
  }
}
