/*
 * Lists electronic manifests by the choices in a filter panel and passes them to the record editor
 * or to the transmission manager. The filters reach the query in one place, MainTableBeforeOpen,
 * so a search is simply a close and an open of MainTable. The editor is handed that same dataset,
 * and therefore the defaults of a new record and the checks before posting live here as events of
 * MainTable. The form creates and frees both partners through globals: F_MDFeDetalhe lasts as long
 * as the form, F_eDoc only for one click of its button.
 */
#include "U_MDFe.h"

#include <memory>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_FuncoesTexto.h"
#include "U_MDFeDetalhe.h"
#include "host/U_RotinasGlobais.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_MDFe.h"

using framework::Cria;
using framework::CriaBotao;

TF_MDFe* F_MDFe = nullptr;

namespace {

// SELECAO is a constant 0, so ticks exist only in the open dataset and vanish when it is reopened.
// The NVL pairs fall back on the entity's register while the manifest has no emitter data of its
// own. Zero in company, driver, number, vehicle or CT-e means no filter, but the emitter's code is
// compulsory: its condition has no such escape. CT-e 1234 is padded to "000001234" and compared
// with characters 26 to 34 of the access key; a document without a key is compared by number. A
// null situation and "P" are listed with the open ones.
const char* const kListaMDFe = R"SQL(SELECT /*PRG# 9100*/ 0 SELECAO,
       MDFE.ID_MDFE, MDFE.CODIGO_EMPRESA, MDFE.SITUACAO_FECHAMENTO, MDFE.SITUACAO_MDFE, MDFE.TIPO_EMITENTE,
       MDFE.EMITENTE_ID_ENTIDADE, MDFE.TOTAL_QUANTIDADE_CTE, MDFE.TOTAL_QUANTIDADE_CT, MDFE.TOTAL_QUANTIDADE_NFE,
       MDFE.TOTAL_QUANTIDADE_NF, MDFE.TOTAL_VALOR_MERCADORIA_TRANSP, MDFE.TOTAL_UNIDADE_MEDIDA_CARGA,
       MDFE.TOTAL_PESO_BRUTO_CARGA, MDFE.MODELO_ID_DOCUMENTO, MDFE.MODELO_CODIGO_DOCUMENTO, MDFE.SERIE,
       MDFE.NUMERO_MDFE, MDFE.DATA_EMISSAO, MDFE.DATA_SAIDA, MDFE.FORMA_EMISSAO, MDFE.DATA_CRIACAO,
       MDFE.USUARIO_CRIACAO, MDFE.CHAVE_ACESSO, MDFE.CHAVE_ACESSO_DIGITO, MDFE.MODALIDADE_TRANSPORTE,
       MDFE.TIPO_AMBIENTE, MDFE.PROCESSO_EMISSAO, MDFE.PROCESSO_EMISSAO_VERSAO, MDFE.UF_CARREGAMENTO_INICIAL_CODIGO,
       MDFE.UF_CARREGAMENTO_INICIAL, MDFE.UF_DESCARREGAMENTO_FINAL_COD, MDFE.UF_DESCARREGAMENTO_FINAL,
       NVL(MDFE.EMITENTE_INSCRICAO_ESTADUAL, NORVA.SO_NUMERO(ETD.RG_INSCRICAO)) EMITENTE_INSCRICAO_ESTADUAL,
       NVL(MDFE.EMITENTE_CNPJ, ETD.CPF_CNPJ) EMITENTE_CNPJ, MDFE.EMITENTE_UF_CODIGO_IBGE,
       NVL(MDFE.EMITENTE_RAZAO_SOCIAL, ETD.NOME) EMITENTE_RAZAO_SOCIAL,
       NVL(MDFE.EMITENTE_NOME_FANTASIA, ETD.FANTASIA) EMITENTE_NOME_FANTASIA,
       NVL(MDFE.EMITENTE_CEP, NORVA.SO_NUMERO(ETD.CEP)) EMITENTE_CEP,
       NVL(MDFE.EMITENTE_ENDERECO, ETD.ENDERECO) EMITENTE_ENDERECO,
       NVL(MDFE.EMITENTE_ENDERECO_NUMERO, ETD.NUMERO) EMITENTE_ENDERECO_NUMERO,
       NVL(MDFE.EMITENTE_COMPLEMENTO, ETD.COMPLEMENTO) EMITENTE_COMPLEMENTO,
       NVL(MDFE.EMITENTE_BAIRRO, ETD.BAIRRO) EMITENTE_BAIRRO, NVL(MDFE.EMITENTE_FONE, ETD.FONE) EMITENTE_FONE,
       NVL(MDFE.EMITENTE_MUNICIPIO_ID, ETD.ID_CIDADE) EMITENTE_MUNICIPIO_ID, MDFE.EMITENTE_MUNICIPIO_CODIGO,
       NVL(MDFE.EMITENTE_MUNICIPIO_NOME, ETD.CIDADE) EMITENTE_MUNICIPIO_NOME, NVL(MDFE.EMITENTE_UF, ETD.UF) EMITENTE_UF,
       MDFE.CIOT,
       MDFE.SEQUENCIAL_CATEGORIA_PEDIDO, MDFE.SEQUENCIAL_ROMANEIO, MDFE.INFORMACAO_FISCO, MDFE.INFORMACAO_COMPLEMENTAR,
       MDFE.VEICULO1_CODIGO, MDFE.VEICULO2_CODIGO, MDFE.VEICULO3_CODIGO, MDFE.VEICULO4_CODIGO,
       MDFE.VEICULO1_PLACA, MDFE.VEICULO2_PLACA, MDFE.VEICULO3_PLACA, MDFE.VEICULO4_PLACA, MDFE.ORIGEM, MDFE.RNTRC,
       MDFE.CNPJ_RESPONSAVEL_CIOT, MDFE.CEP_INICIAL, MDFE.CEP_FINAL, MDFE.TIPO_CARGA, MDFE.SQ_PRODUTO_PREDOMINANTE,
       MDFE.PRODUTO_PREDOMINANTE, MDFE.ID_CLASSIFICACAO_FISCAL, MDFE.GTIN,
       DECODE(MDFE.SITUACAO_FECHAMENTO, 'A', 'Aberto', 'Fechado') DESC_SITUACAO,
       'MDF' ESPECIE,
       DECODE(MDFE.FORMA_EMISSAO, 1, 'Normal', 'Contingência') DESC_FORMA_EMISSAO,
       DECODE(MDFE.FORMA_EMISSAO, 1, 'Normal', 'Contingência') DESCRICAO_FORMA_EMISSAO,
       PS.DESCRICAO EMITENTE_PAIS,
       CP.DESCRICAO DESC_CATEGORIA_PEDIDO,
       ETD.CODIGO_ENTIDADE EMITENTE_CODIGO_ENTIDADE,
       DECODE(MDFE.SITUACAO_MDFE, 'D', 'Aberto', 'A', 'Emitido', 'G', 'Denegado', 'C', 'Cancelado',
              'E', 'Encerrado', 'Aberto') SITUACAO_DESCRICAO,
       SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(MDFE.VEICULO1_CODIGO), 1, 30) VEICULO1_NOME,
       SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(MDFE.VEICULO2_CODIGO), 1, 30) VEICULO2_NOME,
       SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(MDFE.VEICULO3_CODIGO), 1, 30) VEICULO3_NOME,
       SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(MDFE.VEICULO4_CODIGO), 1, 30) VEICULO4_NOME,
       EQ1.RENAVAM VEICULO1_RENAVAM, EQ2.RENAVAM VEICULO2_RENAVAM, EQ3.RENAVAM VEICULO3_RENAVAM,
       EQ4.RENAVAM VEICULO4_RENAVAM,
       PR1.DESCRICAO VEICULO1_PROPRIETARIO, PR2.DESCRICAO VEICULO2_PROPRIETARIO, PR3.DESCRICAO VEICULO3_PROPRIETARIO,
       PR4.DESCRICAO VEICULO4_PROPRIETARIO,
       NVL(MDFE.TIPO_TRANSPORTADOR, 'SC') TIPO_TRANSPORTADOR,
       DECODE(MDFE.TIPO_TRANSPORTADOR, 'NS', 'Não selecionado', 'ETC', 'ETC', 'TAC', 'TAC', 'CTC', 'CTC')
         DESC_TIPO_TRANSPORTADOR,
       CF.CODIGO_CLASSIFICACAO, CF.CODIGO_NCM, SUBSTR(UPPER(CF.DESCRICAO), 1, 100) DESCRICAO_CLASSIFICACAO_FISCAL,
       PRD.CODIGO_PRODUTO
  FROM NORVA_FIS.V_MDFE MDFE, NORVA_VEN.ENTIDADE ETD,
       NORVA_FRO.EQUIPAMENTO EQ1, NORVA_FRO.PROPRIETARIO PR1, NORVA_FRO.EQUIPAMENTO EQ2, NORVA_FRO.PROPRIETARIO PR2,
       NORVA_FRO.EQUIPAMENTO EQ3, NORVA_FRO.PROPRIETARIO PR3, NORVA_FRO.EQUIPAMENTO EQ4, NORVA_FRO.PROPRIETARIO PR4,
       NORVA_FIS.PAIS PS, NORVA_VEN.CATEGORIA_PEDIDO CP, NORVA_FIS.CLASSIFICACAO_FISCAL CF, NORVA_VEN.PRODUTO PRD
 WHERE ETD.ID_ENTIDADE(+) = MDFE.EMITENTE_ID_ENTIDADE
   AND EQ1.CODIGO_EQUIPAMENTO(+) = MDFE.VEICULO1_CODIGO
   AND PR1.CODIGO_PROPRIETARIO(+) = EQ1.CODIGO_PROPRIETARIO
   AND EQ2.CODIGO_EQUIPAMENTO(+) = MDFE.VEICULO2_CODIGO
   AND PR2.CODIGO_PROPRIETARIO(+) = EQ2.CODIGO_PROPRIETARIO
   AND EQ3.CODIGO_EQUIPAMENTO(+) = MDFE.VEICULO3_CODIGO
   AND PR3.CODIGO_PROPRIETARIO(+) = EQ3.CODIGO_PROPRIETARIO
   AND EQ4.CODIGO_EQUIPAMENTO(+) = MDFE.VEICULO4_CODIGO
   AND PR4.CODIGO_PROPRIETARIO(+) = EQ4.CODIGO_PROPRIETARIO
   AND PS.ID_PAIS(+) = ETD.ID_PAIS
   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO(+) = MDFE.SEQUENCIAL_CATEGORIA_PEDIDO
   AND CF.ID_CLASSIFICACAO_FISCAL(+) = MDFE.ID_CLASSIFICACAO_FISCAL
   AND PRD.SEQUENCIAL_PRODUTO(+) = MDFE.SQ_PRODUTO_PREDOMINANTE
   AND (NVL(:CODIGO_EMPRESA, 0) = 0 OR MDFE.CODIGO_EMPRESA = :CODIGO_EMPRESA)
   AND ETD.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND (:CODIGO_MOTORISTA = 0 OR EXISTS (SELECT 1
                                           FROM NORVA_FIS.MDFE_MOTORISTA MM, NORVA_RH.FUNCIONARIO FU
                                          WHERE MM.ID_MDFE = MDFE.ID_MDFE
                                            AND MM.ID_ENTIDADE = FU.ID_ENTIDADE
                                            AND FU.CODIGO_FUNCIONARIO = :CODIGO_MOTORISTA))
   AND MDFE.NUMERO_MDFE = DECODE(:NUMERO_MDFE, 0, MDFE.NUMERO_MDFE, :NUMERO_MDFE)
   AND (:CODIGO_VEICULO = 0 OR :CODIGO_VEICULO IN (MDFE.VEICULO1_CODIGO, MDFE.VEICULO2_CODIGO,
                                                    MDFE.VEICULO3_CODIGO, MDFE.VEICULO4_CODIGO))
   AND (:CTE_EMBARCADO = 0 OR EXISTS (SELECT 1
                                        FROM NORVA_FIS.MDFE_DOCUMENTO DOC
                                       WHERE DOC.ID_MDFE = MDFE.ID_MDFE
                                         AND ((DOC.CHAVE_ACESSO IS NOT NULL
                                               AND LENGTH(TO_CHAR(:CTE_EMBARCADO)) <= 9
                                               AND SUBSTR(DOC.CHAVE_ACESSO, 26, 9) = LPAD(TO_CHAR(:CTE_EMBARCADO), 9, '0'))
                                           OR (DOC.CHAVE_ACESSO IS NULL AND DOC.NUMERO_DOCUMENTO = :CTE_EMBARCADO))))
   AND ((:ABERTO = 1 AND NVL(MDFE.SITUACAO_MDFE, 'D') IN ('D', 'P'))
     OR (:EMITIDO = 1 AND MDFE.SITUACAO_MDFE = 'A')
     OR (:DENEGADO = 1 AND MDFE.SITUACAO_MDFE = 'G')
     OR (:CANCELADO = 1 AND MDFE.SITUACAO_MDFE = 'C')
     OR (:ENCERRADO = 1 AND MDFE.SITUACAO_MDFE = 'E'))
   AND (NVL(:PERIODO, 0) = 0 OR TRUNC(MDFE.DATA_EMISSAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL)
/* Clausula WHERE */
/* Clausula ORDER BY */
 ORDER BY MDFE.SERIE, MDFE.NUMERO_MDFE)SQL";

// The columns the screens write; insert writes the creation columns as well.
const char* const kColunasGravadas[] = {
    "CODIGO_EMPRESA", "ORIGEM", "MODELO_ID_DOCUMENTO", "MODELO_CODIGO_DOCUMENTO", "SITUACAO_FECHAMENTO",
    "SITUACAO_MDFE", "TIPO_AMBIENTE", "TIPO_EMITENTE", "SERIE", "NUMERO_MDFE", "DATA_EMISSAO", "DATA_SAIDA",
    "MODALIDADE_TRANSPORTE", "FORMA_EMISSAO", "PROCESSO_EMISSAO", "PROCESSO_EMISSAO_VERSAO", "EMITENTE_ID_ENTIDADE",
    "UF_CARREGAMENTO_INICIAL", "UF_DESCARREGAMENTO_FINAL", "UF_CARREGAMENTO_INICIAL_CODIGO",
    "UF_DESCARREGAMENTO_FINAL_COD", "TOTAL_QUANTIDADE_CTE", "TOTAL_QUANTIDADE_CT", "TOTAL_QUANTIDADE_NFE",
    "TOTAL_QUANTIDADE_NF", "TOTAL_VALOR_MERCADORIA_TRANSP", "TOTAL_UNIDADE_MEDIDA_CARGA", "TOTAL_PESO_BRUTO_CARGA",
    "INFORMACAO_FISCO", "INFORMACAO_COMPLEMENTAR", "VEICULO1_CODIGO", "VEICULO2_CODIGO", "VEICULO3_CODIGO",
    "VEICULO4_CODIGO", "SEQUENCIAL_CATEGORIA_PEDIDO", "CIOT", "CNPJ_RESPONSAVEL_CIOT", "TIPO_TRANSPORTADOR", "RNTRC",
    "CEP_INICIAL", "CEP_FINAL", "TIPO_CARGA", "SQ_PRODUTO_PREDOMINANTE", "PRODUTO_PREDOMINANTE",
    "ID_CLASSIFICACAO_FISCAL", "GTIN"};

// The modify, insert and delete statements of the list's update object, written once.
struct Atualizacao {
  // Column names double as parameter names, since the update object fills each parameter from the
  // dataset field of the same name. A column added to kColunasGravadas must therefore be in the
  // list query as well.
  std::string modifica, insere, exclui;
  // Builds all texts from one column list, so update and insert cannot drift apart. ID_MDFE is
  // seeded into the insert only, hence an update never changes the key. The update begins "SET
  // CODIGO_EMPRESA = :CODIGO_EMPRESA, ORIGEM = :ORIGEM"; the flag primeira keeps the comma away
  // from the first column.
  Atualizacao() {
    modifica = "UPDATE NORVA_FIS.MDFE SET ";
    std::string colunas = "ID_MDFE", valores = ":ID_MDFE";
    bool primeira = true;
    for (const char* c : kColunasGravadas) {
      modifica += std::string(primeira ? "" : ", ") + c + " = :" + c;
      colunas += std::string(", ") + c;
      valores += std::string(", :") + c;
      primeira = false;
    }
    modifica += " WHERE ID_MDFE = :ID_MDFE";
    // The creation columns are named here and not in the shared list, so later updates leave the
    // original date and user alone.
    insere = "INSERT INTO NORVA_FIS.MDFE (" + colunas + ", DATA_CRIACAO, USUARIO_CRIACAO) VALUES (" + valores +
             ", :DATA_CRIACAO, :USUARIO_CRIACAO)";
    // The OLD_ prefix asks the update object for the value the key had before the edit.
    exclui = "DELETE FROM NORVA_FIS.MDFE WHERE ID_MDFE = :OLD_ID_MDFE";
  }
};

// The static is built at the first call and reused by later forms. Columns that the query joins
// in, such as VEICULO1_NOME or CODIGO_PRODUTO, are not among the written ones: assigning them
// changes what the screen shows, never the table.
void MontaAtualizacao(TUpdateSQL* Upd) {
  static const Atualizacao texto;
  Upd->ModifySQL().SetText(texto.modifica);
  Upd->InsertSQL().SetText(texto.insere);
  Upd->DeleteSQL().SetText(texto.exclui);
}

TLabel* CriaRotulo(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption, int Left,
                   int Top) {
  auto* l = Cria<TLabel>(Owner, Name, Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, Top, 200, 13);
  return l;
}

// Starts at 0, which the driver, vehicle, number and CT-e filters read as "no filter". There are
// no decimals because the boxes hold codes and document numbers.
TNumEdit* CriaNumero(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top) {
  auto* e = Cria<TNumEdit>(Owner, Name, Parent);
  e->SetBounds(Left, Top, 70, 21);
  e->SetDecimals(0);
  e->SetShowSeparator(true);
  e->SetValue(0);
  return e;
}

TSpeedButton* CriaPesquisa(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top) {
  auto* b = Cria<TSpeedButton>(Owner, Name, Parent);
  b->SetBounds(Left, Top, 23, 22);
  b->SetHint("Pesquisa");
  b->Glyph()->LoadFromResourceName("search");
  return b;
}

// Created ticked, so the first search covers all the situations on the panel and is limited by the
// period.
TCheckBox* CriaCaixa(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                     int Left, int Top) {
  auto* c = Cria<TCheckBox>(Owner, Name, Parent);
  c->SetCaption(Caption);
  c->SetBounds(Left, Top, 120, 17);
  c->SetChecked(true);
  return c;
}

// Whole numbers of this size are exact in a double, so the handlers can compare the result with 0
// directly.
double ValorDe(TNumEdit* e) { return static_cast<double>(e->Value()); }

}  // namespace

// The order of the steps matters. CriaFiltros needs the DS_Empresa made by CriaConsultas,
// CriaTraducao refers to the finished components by name, and the handlers are attached last so
// that setting initial ticks and dates while building cannot run them.
TF_MDFe::TF_MDFe(TComponent* AOwner) : TF_EntryGrid5(AOwner) {
  SetName("F_MDFe");
  SetCaption("Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 1000, 640);
  B_Filtro->SetVisible(false);
  B_Print->SetVisible(false);
  B_eDoc = CriaBotao(this, ToolBar1, "B_eDoc", "e&Doc", "Imprime relatório de conferência");
  B_eDoc->Font()->SetColor(clNavy);
  B_eDoc->Font()->SetStyle(fsBold);
  CriaConsultas();
  CriaFiltros();
  CriaGrade();
  CriaTraducao();

  B_Novo->OnClick = [this](TObject* s) { B_NovoClick(s); };
  B_eDoc->OnClick = [this](TObject* s) { B_eDocClick(s); };
  // Attached to the dataset and not to the search button, so the filters are copied at any opening
  // of the list, whoever asks for it.
  MainTable->BeforeOpen = [this](TDataSet* d) { MainTableBeforeOpen(d); };
  MainTable->AfterInsert = [this](TDataSet* d) { MainTableAfterInsert(d); };
  MainTable->BeforePost = [this](TDataSet* d) { MainTableBeforePost(d); };
  dblEmpresa->OnCloseUp = [this](TObject* s) { dblEmpresaCloseUp(s); };
  b_emitente->OnClick = [this](TObject* s) { b_emitenteClick(s); };
  edtEmitente->OnExit = [this](TObject* s) { edtEmitenteExit(s); };
  edtEmitente->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { edtEmitenteKeyDown(s, k, sh); };
  btnMotorista->OnClick = [this](TObject* s) { btnMotoristaClick(s); };
  edtMotorista->OnExit = [this](TObject* s) { edtMotoristaExit(s); };
  edtMotorista->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { edtMotoristaKeyDown(s, k, sh); };
  btnVeiculo->OnClick = [this](TObject* s) { btnVeiculoClick(s); };
  edtVeiculo->OnExit = [this](TObject* s) { edtVeiculoExit(s); };
  edtVeiculo->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { edtVeiculoKeyDown(s, k, sh); };
  btnMDFe->OnClick = [this](TObject* s) { btnMDFeClick(s); };
  edtMDFe->OnExit = [this](TObject* s) { edtMDFeExit(s); };
  edtMDFe->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { edtMDFeKeyDown(s, k, sh); };
  ckbAbertos->OnClick = [this](TObject* s) { ckbAbertosClick(s); };
  ckbEmitidos->OnClick = [this](TObject* s) { ckbEmitidosClick(s); };
  ckbDenegados->OnClick = [this](TObject* s) { ckbDenegadosClick(s); };
  ckbCancelados->OnClick = [this](TObject* s) { ckbCanceladosClick(s); };
  ckbEncerrados->OnClick = [this](TObject* s) { ckbEncerradosClick(s); };
  ckbPeriodo->OnClick = [this](TObject* s) { ckbPeriodoClick(s); };
  // Both dates share one handler because it judges the period as a pair.
  edtDataInicial->Properties()->OnChange = [this](TObject* s) { edtDataPeriodoChange(s); };
  edtDataFinal->Properties()->OnChange = [this](TObject* s) { edtDataPeriodoChange(s); };
  grdMDFeDBTableView1->OnDblClick = [this](TObject* s) { grdMDFeDBTableView1DblClick(s); };
  grdMDFeDBTableView1->OnCustomDrawCell = [this](TcxCustomGridTableView* v, TcxCanvas* c,
                                                 TcxGridTableDataCellViewInfo* i, bool& d) {
    grdMDFeDBTableView1CustomDrawCell(v, c, i, d);
  };
  b_SelecionarTodos->OnClick = [this](TObject* s) { b_SelecionarTodosClick(s); };
  b_DesmarcarTodos->OnClick = [this](TObject* s) { b_DesmarcarTodosClick(s); };
  b_InverterSelecao->OnClick = [this](TObject* s) { b_InverterSelecaoClick(s); };
}

// MainTable and its update object already exist, made by the base class; this gives them their SQL
// and creates the queries and the procedure that belong to this screen. Nothing is opened here.
void TF_MDFe::CriaConsultas() {
  MainTable->SQL().SetText(kListaMDFe);
  MontaAtualizacao(UPD_MainTable);

  // PERMISSAO_EMPRESA leaves only the companies it grants the user. ORDER BY 2 sorts by the text
  // shown, and as the code comes first, padded to two digits, that amounts to sorting by code:
  // company 5 reads "( 05) " plus its name, the blank being Oracle's place for the sign.
  Q_Empresa = framework::CriaConsulta(this, "Q_Empresa",
      "SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL, UF\n"
      "  FROM NORVA_FIS.EMPRESA\n"
      " WHERE NORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
      " ORDER BY 2");
  DS_Empresa = Cria<TDataSource>(this, "DS_Empresa");
  DS_Empresa->SetDataSet(Q_Empresa);

  // Gives a company's default emitter. No row comes back when the company has none or the entity
  // is not registered; CarregaEmitentePadrao treats both alike.
  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros",
      "SELECT P.EMITENTE_ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME\n"
      "  FROM NORVA_VEN.PARAMETROS P, NORVA_VEN.ENTIDADE E\n"
      " WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND E.ID_ENTIDADE = P.EMITENTE_ID_ENTIDADE");

  SP_DESCRICAO_SITUACAO_TELAS = framework::CriaProcedimento(this, "SP_DESCRICAO_SITUACAO_TELAS",
                                                           "NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS");
  // SITUACAO travels both ways: the situation's letter goes in and its caption comes out in the
  // same parameter. It must therefore be set again before each execution, as SituacaoTela does.
  SP_DESCRICAO_SITUACAO_TELAS->Params().CreateParam(ftString, "SITUACAO", ptInputOutput);
  SP_DESCRICAO_SITUACAO_TELAS->Params().CreateParam(ftString, "COR_LABEL", ptInputOutput);
}

void TF_MDFe::CriaFiltros() {
  pnlPesquisa = Cria<TPanel>(this, "pnlPesquisa", this);
  pnlPesquisa->SetAlign(alTop);
  pnlPesquisa->SetHeight(130);
  pnlPesquisa->SetBevelOuter(bvNone);

  lblEmpresa = CriaRotulo(this, pnlPesquisa, "lblEmpresa", "Empresa", 8, 6);
  dblEmpresa = Cria<TDBLookupComboBox>(this, "dblEmpresa", pnlPesquisa);
  dblEmpresa->SetBounds(8, 21, 330, 21);
  // Only a list source is set, no record source: the choice is not stored anywhere.
  // CarregaEmitentePadrao reads it from the combo's key and EmpresaEscolhida from the current row
  // of Q_Empresa.
  dblEmpresa->SetListSource(DS_Empresa);
  dblEmpresa->SetKeyField("CODIGO_EMPRESA");
  dblEmpresa->SetListField("RAZAO_SOCIAL");

  lblEmitente = CriaRotulo(this, pnlPesquisa, "lblEmitente", "Emitente", 348, 6);
  edtEmitente = CriaNumero(this, pnlPesquisa, "edtEmitente", 348, 21);
  b_emitente = CriaPesquisa(this, pnlPesquisa, "b_emitente", 420, 20);
  lblEmitenteNome = CriaRotulo(this, pnlPesquisa, "lblEmitenteNome", "", 446, 25);

  lblMotorista = CriaRotulo(this, pnlPesquisa, "lblMotorista", "Motorista", 8, 48);
  edtMotorista = CriaNumero(this, pnlPesquisa, "edtMotorista", 8, 63);
  btnMotorista = CriaPesquisa(this, pnlPesquisa, "btnMotorista", 80, 62);
  txtMotorista = CriaRotulo(this, pnlPesquisa, "txtMotorista", "<Todos>", 106, 67);

  lblMDFe = CriaRotulo(this, pnlPesquisa, "lblMDFe", "MDFe", 348, 48);
  edtMDFe = CriaNumero(this, pnlPesquisa, "edtMDFe", 348, 63);
  btnMDFe = CriaPesquisa(this, pnlPesquisa, "btnMDFe", 420, 62);
  txtMDFe = CriaRotulo(this, pnlPesquisa, "txtMDFe", "<Todos>", 446, 67);

  lblVeiculo = CriaRotulo(this, pnlPesquisa, "lblVeiculo", "Veículo", 8, 88);
  edtVeiculo = CriaNumero(this, pnlPesquisa, "edtVeiculo", 8, 103);
  btnVeiculo = CriaPesquisa(this, pnlPesquisa, "btnVeiculo", 80, 102);
  txtVeiculo = CriaRotulo(this, pnlPesquisa, "txtVeiculo", "<Todos>", 106, 107);

  lblCTeEmbarcado = CriaRotulo(this, pnlPesquisa, "lblCTeEmbarcado", "CTe Embarcado", 348, 88);
  edtCTeEmbarcado = CriaNumero(this, pnlPesquisa, "edtCTeEmbarcado", 348, 103);

  gbSituacao = Cria<TGroupBox>(this, "gbSituacao", pnlPesquisa);
  gbSituacao->SetCaption("Situação");
  gbSituacao->SetBounds(720, 4, 150, 120);  // clear of the longest emitter name
  ckbAbertos = CriaCaixa(this, gbSituacao, "ckbAbertos", "Abertos", 8, 18);
  ckbEmitidos = CriaCaixa(this, gbSituacao, "ckbEmitidos", "Emitidos", 8, 38);
  ckbDenegados = CriaCaixa(this, gbSituacao, "ckbDenegados", "Denegados", 8, 58);
  ckbCancelados = CriaCaixa(this, gbSituacao, "ckbCancelados", "Cancelados", 8, 78);
  ckbEncerrados = CriaCaixa(this, gbSituacao, "ckbEncerrados", "Encerrados", 8, 98);

  ckbPeriodo = CriaCaixa(this, pnlPesquisa, "ckbPeriodo", "Período Emissão", 880, 6);
  edtDataInicial = Cria<TcxDateEdit>(this, "edtDataInicial", pnlPesquisa);
  edtDataInicial->SetBounds(880, 26, 90, 21);
  edtDataFinal = Cria<TcxDateEdit>(this, "edtDataFinal", pnlPesquisa);
  edtDataFinal->SetBounds(880, 52, 90, 21);
  // the period's defaults from the start: the base's show opens the list before this screen's show
  // sets them again
  edtDataInicial->SetDate(Date() - 20);
  // Both ends count in the query's BETWEEN, so the default period covers 21 days: on the 21st it
  // starts on the 1st.
  edtDataFinal->SetDate(Date());
}

// Creates the grid, its columns, the style sheet and the selection buttons. The style sheet is
// only prepared here; FormShow puts it on the view.
void TF_MDFe::CriaGrade() {
  grdMDFe = Cria<TcxGrid>(this, "grdMDFe", this);
  grdMDFe->SetAlign(alClient);
  grdMDFeDBTableView1 = Cria<TcxGridDBTableView>(this, "grdMDFeDBTableView1");
  grdMDFeDBTableView1->DataController()->SetDataSource(DS_MainTable);
  grdMDFeDBTableView1->DataController()->SetKeyFieldNames("ID_MDFE");
  grdMDFeDBTableView1->OptionsView().GroupByBox = false;
  grdMDFeLevel1 = grdMDFe->AddLevel();
  grdMDFeLevel1->SetName("grdMDFeLevel1");
  grdMDFeLevel1->SetGridView(grdMDFeDBTableView1);
  cxGridTV = grdMDFeDBTableView1;

  struct Coluna {
    // Address of the form's own pointer for this column. The loop below stores the created column
    // through it, which is what lets later code ask for DBTVChave->Index() or
    // DBTVSituacao->Field().
    TcxGridDBColumn** coluna;
    const char* nome;
    const char* titulo;
    const char* campo;
    int largura;
  };
  const Coluna colunas[] = {
      {&DBTVSelecao, "DBTVSelecao", "", "SELECAO", 24},
      {&DBTVChave, "DBTVChave", "Chave", "ID_MDFE", 60},
      {&DBTVModelo, "DBTVModelo", "Mod.", "MODELO_CODIGO_DOCUMENTO", 40},
      {&DBTVEspecie, "DBTVEspecie", "Esp.", "ESPECIE", 40},
      {&DBTVSerie, "DBTVSerie", "Série", "SERIE", 40},
      {&DBTVDocumento, "DBTVDocumento", "Documento", "NUMERO_MDFE", 80},
      {&DBTVSituacao, "DBTVSituacao", "Situação", "SITUACAO_DESCRICAO", 80},
      {&DBTVModo, "DBTVModo", "Modo", "DESC_FORMA_EMISSAO", 80},
      {&DBTVEmissao, "DBTVEmissao", "Emissão", "DATA_EMISSAO", 120},
      {&DBTVEmitente, "DBTVEmitente", "Emitente", "EMITENTE_RAZAO_SOCIAL", 240},
      {&DBTVValorTotal, "DBTVValorTotal", "Valor Total", "TOTAL_VALOR_MERCADORIA_TRANSP", 100},
      {&DBTVPesoTotal, "DBTVPesoTotal", "Peso Total", "TOTAL_PESO_BRUTO_CARGA", 100},
  };
  for (const Coluna& c : colunas) {
    TcxGridDBColumn* col = grdMDFeDBTableView1->CreateColumn();
    col->SetName(c.nome);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    // Every column starts locked; the tick column is opened again after the loop, so the user can
    // change nothing else in the grid.
    col->Options().Editing = false;
    *c.coluna = col;
  }
  DBTVSelecao->SetPropertiesClassName("TcxCheckBoxProperties");
  // The values 1 and 0 are a convention shared with SelecionarMDFes, InverterSelecao and the test
  // in B_eDocClick; changing them here alone would make ticks unreadable there.
  DBTVSelecao->CheckProperties()->SetValueChecked(1);
  DBTVSelecao->CheckProperties()->SetValueUnchecked(0);
  DBTVSelecao->Options().Editing = true;

  cxStyleRepository1 = Cria<TcxStyleRepository>(this, "cxStyleRepository1");
  Default2 = Cria<TcxGridTableViewStyleSheet>(this, "Default2");
  Default2->SetCaption("Windows Standard");
  TcxStyle* conteudo = cxStyleRepository1->CreateStyle("cxStyle1");
  conteudo->SetColor(clWindow);
  conteudo->SetTextColor(clWindowText);
  TcxStyle* cabecalho = cxStyleRepository1->CreateStyle("cxStyle2");
  cabecalho->SetColor(clBtnFace);
  cabecalho->SetTextColor(clBtnText);
  TcxStyle* selecao = cxStyleRepository1->CreateStyle("cxStyle3");
  selecao->SetColor(clHighlight);
  selecao->SetTextColor(clHighlightText);
  Default2->Styles()->SetStyle("Content", conteudo);
  Default2->Styles()->SetStyle("Header", cabecalho);
  Default2->Styles()->SetStyle("Selection", selecao);

  pnlBotoesSelecao = Cria<TPanel>(this, "pnlBotoesSelecao", this);
  pnlBotoesSelecao->SetAlign(alBottom);
  pnlBotoesSelecao->SetHeight(30);
  pnlBotoesSelecao->SetBevelOuter(bvNone);
  b_SelecionarTodos = Cria<TSpeedButton>(this, "b_SelecionarTodos", pnlBotoesSelecao);
  b_SelecionarTodos->SetBounds(4, 3, 24, 24);
  b_SelecionarTodos->SetHint("Selecionar Todos");
  b_DesmarcarTodos = Cria<TSpeedButton>(this, "b_DesmarcarTodos", pnlBotoesSelecao);
  b_DesmarcarTodos->SetBounds(30, 3, 24, 24);
  b_DesmarcarTodos->SetHint("Desmarcar Todos");
  b_InverterSelecao = Cria<TSpeedButton>(this, "b_InverterSelecao", pnlBotoesSelecao);
  b_InverterSelecao->SetBounds(56, 3, 24, 24);
  b_InverterSelecao->SetHint("Inverter Seleção");
  b_SelecionarTodos->Glyph()->LoadFromResourceName("select-all");
  b_DesmarcarTodos->Glyph()->LoadFromResourceName("select-none");
  b_InverterSelecao->Glyph()->LoadFromResourceName("select-invert");
  for (TSpeedButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) b->SetShowHint(true);
}

// Texts are keyed by component name and given in the order Portuguese, Spanish, English. Renaming
// a component without renaming its entry leaves it untranslated. Buttons and menu items of the
// base class are in the tables as well.
void TF_MDFe::CriaTraducao() {
  siLang_F_MDFe = Cria<TsiLang>(this, "siLang_F_MDFe");
  static const std::pair<const char*, TsiTexts> legendas[] = {
      {"F_MDFe", {"Manifesto Eletrônico de Documentos Fiscais - MDFe",
                  "Manifiesto Electrónico de Documentos Fiscales - MDFe",
                  "Electronic Manifest of Fiscal Documents - MDFe"}},
      {"B_Novo", {"&Novo", "&Nuevo", "&New"}},
      {"B_Altera", {"&Altera", "&Modifica", "&Edit"}},
      {"B_Exclui", {"&Exclui", "&Borra", "De&lete"}},
      {"B_Localiza", {"&Localiza", "&Localiza", "&Find"}},
      {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
      {"Novo1", {"&Novo", "&Nuevo", "&New"}},
      {"Altera1", {"&Altera", "&Modifica", "&Edit"}},
      {"Exclui1", {"&Exclui", "&Borra", "De&lete"}},
      {"Sair1", {"&Sair", "&Salir", "E&xit"}},
      {"lblEmpresa", {"Empresa", "Empresa", "Company"}},
      {"lblEmitente", {"Emitente", "Emisor", "Issuer"}},
      {"lblMotorista", {"Motorista", "Conductor", "Driver"}},
      {"lblVeiculo", {"Veículo", "Vehículo", "Vehicle"}},
      {"lblMDFe", {"MDFe", "MDFe", "MDFe"}},
      {"lblCTeEmbarcado", {"CTe Embarcado", "CTe Embarcado", "Shipped CTe"}},
      {"txtMotorista", {"<Todos>", "<Todos>", "<All>"}},
      {"txtMDFe", {"<Todos>", "<Todos>", "<All>"}},
      {"txtVeiculo", {"<Todos>", "<Todos>", "<All>"}},
      {"B_eDoc", {"e&Doc", "e&Doc", "e&Doc"}},
      {"gbSituacao", {"Situação", "Situación", "Status"}},
      // The four boxes show the server's captions of their situations.
      {"ckbAbertos", {"Em Digitação", "En Digitación", "Being Entered"}},
      {"ckbEmitidos", {"Autorizados", "Autorizados", "Authorized"}},
      {"ckbDenegados", {"Resolver", "Resolver", "To Resolve"}},
      {"ckbCancelados", {"Cancelados", "Cancelados", "Cancelled"}},
      {"ckbEncerrados", {"Encerrados", "Cerrados", "Closed"}},
      {"ckbPeriodo", {"Período Emissão", "Período Emisión", "Issue Period"}},
      {"DBTVChave", {"Chave", "Clave", "Key"}},
      {"DBTVModelo", {"Mod.", "Mod.", "Mod."}},
      {"DBTVEspecie", {"Esp.", "Esp.", "Esp."}},
      {"DBTVSerie", {"Série", "Serie", "Series"}},
      {"DBTVDocumento", {"Documento", "Documento", "Document"}},
      {"DBTVSituacao", {"Situação", "Situación", "Status"}},
      {"DBTVModo", {"Modo", "Modo", "Mode"}},
      {"DBTVEmissao", {"Emissão", "Emisión", "Issue"}},
      {"DBTVEmitente", {"Emitente", "Emisor", "Issuer"}},
      {"DBTVValorTotal", {"Valor Total", "Valor Total", "Total Value"}},
      {"DBTVPesoTotal", {"Peso Total", "Peso Total", "Total Weight"}},
  };
  static const auto tabelaLegendas = TsiTable::Make(legendas);  // one table for every creation
  siLang_F_MDFe->AddCaptions(tabelaLegendas);
  static const std::pair<const char*, TsiTexts> dicas[] = {
      {"B_Novo", {"Cria um novo registro", "Crea un nuevo registro", "Creates a new record"}},
      {"B_Altera", {"Altera o registro corrente", "Modifica el registro actual", "Edits the current record"}},
      {"B_Exclui", {"Exclui o registro corrente", "Borra el registro actual", "Deletes the current record"}},
      {"B_Localiza", {"Localiza um registro", "Localiza un registro", "Finds a record"}},
      {"B_Sair", {"Fechar a janela", "Cerrar la ventana", "Close the window"}},
      {"B_eDoc", {"Imprime relatório de conferência", "Imprime informe de conferencia", "Prints the checking report"}},
      {"b_emitente", {"Pesquisa", "Búsqueda", "Search"}},
      {"btnMotorista", {"Pesquisa", "Búsqueda", "Search"}},
      {"btnMDFe", {"Pesquisa", "Búsqueda", "Search"}},
      {"btnVeiculo", {"Pesquisa", "Búsqueda", "Search"}},
      {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar Todos", "Select All"}},
      {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar Todos", "Unselect All"}},
      {"b_InverterSelecao", {"Inverter Seleção", "Invertir Selección", "Invert Selection"}},
  };
  static const auto tabelaDicas = TsiTable::Make(dicas);
  siLang_F_MDFe->AddHints(tabelaDicas);
  // Comes after both tables are added, so that captions and hints are there when the translation
  // is connected to the form.
  LigaTraducao(siLang_F_MDFe);
}

// ---- creation, show, destruction -----------------------------------------------------------

void TF_MDFe::FormCreate(TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  // Created without an owner, so no other component frees it; FormDestroy does. The one instance
  // serves new, alter and delete.
  F_MDFeDetalhe = TCustomForm::Create<TF_MDFeDetalhe>(nullptr);
  // Opened before the key is set so that the combo has rows in which to find the user's company.
  // CarregaEmitentePadrao comes last because it reads that key.
  Q_Empresa->Open();
  dblEmpresa->SetKeyValue(RetornaEmpresa());
  CarregaEmitentePadrao();
}

// The query is closed before its parameter changes and opened again to take it. Box and name are
// set together because assigning the box from code does not run edtEmitenteExit, which normally
// finds the name. Without a default emitter both are emptied, and B_NovoClick and B_AlteraClick
// then ask for one.
void TF_MDFe::CarregaEmitentePadrao() {
  Q_Parametros->Close();
  Q_Parametros->ParamByName("codigo_empresa")->SetValue(dblEmpresa->KeyValue());
  Q_Parametros->Open();
  if (!Q_Parametros->IsEmpty()) {
    edtEmitente->SetValue(Q_Parametros->FieldByName("CODIGO_ENTIDADE")->AsFloat());
    lblEmitenteNome->SetCaption(Q_Parametros->FieldByName("NOME")->AsString());
  } else {
    edtEmitente->SetValue(0);
    lblEmitenteNome->SetCaption("");
  }
}

// Choosing a company replaces the emitter, even one typed by hand. The list stays as it is until
// the next search.
void TF_MDFe::dblEmpresaCloseUp(TObject*) { CarregaEmitentePadrao(); }

// Sends a situation's letter and takes back the caption and colour for its tick box. The colour
// has a second use: grdMDFeDBTableView1CustomDrawCell paints the grid rows with the font colour of
// these boxes, so a box left uncoloured here would leave its rows uncoloured too.
void TF_MDFe::SituacaoTela(const std::string& Situacao, TCheckBox* Caixa) {
  SP_DESCRICAO_SITUACAO_TELAS->ParamByName("SITUACAO")->SetAsString(Situacao);
  SP_DESCRICAO_SITUACAO_TELAS->ExecProc();
  Caixa->SetCaption(SP_DESCRICAO_SITUACAO_TELAS->ParamByName("SITUACAO")->AsString());
  Caixa->Font()->SetColor(StringToColor(SP_DESCRICAO_SITUACAO_TELAS->ParamByName("COR_LABEL")->AsString()));
}

void TF_MDFe::FormShow(TObject*) {
  // the search at the end opens the list: opened by the base's show as well, its first rows
  // would be read only to be read again
  FormShowSemLista();
  Ativa_Desativa_Botoes();
  grdMDFeDBTableView1->Styles()->SetStyleSheet(Default2);
  // Called by hand only to bring the date boxes into line with the tick; it does not search.
  ckbPeriodoClick(ckbPeriodo);
  SituacaoTela("D", ckbAbertos);
  SituacaoTela("A", ckbEmitidos);
  // The letters are those the procedure expects. This box asks under "R" although the rows it
  // filters carry "G" in SITUACAO_MDFE.
  SituacaoTela("R", ckbDenegados);
  SituacaoTela("C", ckbCancelados);
  // This situation's colour is fixed here and its caption comes from the translation table; the
  // procedure is not asked.
  ckbEncerrados->Font()->SetColor(clGreen);
  // Each show puts the period back to the default, dropping dates chosen earlier. It has to
  // precede the search below, which reads the two boxes.
  edtDataInicial->SetDate(Date() - 20);
  edtDataFinal->SetDate(Date());
  B_Localiza->Click();
}

// The global is cleared before the editor is freed, so code that runs during its destruction and
// tests F_MDFeDetalhe, as MainTableBeforePost and CaixaProduto do, finds no editor instead of a
// dying one.
void TF_MDFe::FormDestroy(TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  TF_MDFeDetalhe* editor = F_MDFeDetalhe;
  F_MDFeDetalhe = nullptr;
  if (editor) editor->Free();
}

// ---- search --------------------------------------------------------------------------------

double TF_MDFe::EmpresaEscolhida() const {
  // The company is the row on which Q_Empresa stands, not the combo's key. A closed or empty query
  // gives 0, which the list query takes as all companies.
  if (!Q_Empresa->Active() || Q_Empresa->IsEmpty()) return 0;
  return Q_Empresa->FieldByName("CODIGO_EMPRESA")->AsFloat();
}

// Reopening is what applies the filters, through MainTableBeforeOpen. It also discards the ticks,
// because the query returns SELECAO as 0 for each row.
void TF_MDFe::B_LocalizaClick(TObject* Sender) {
  TF_EntryGrid5::B_LocalizaClick(Sender);
  MainTable->Close();
  MainTable->Open();
}

// Copies the panel as it stands at the moment of opening. Values typed but not yet searched are
// therefore applied by any reopening, including those in SelecionarMDFes and at the end of
// B_eDocClick.
void TF_MDFe::MainTableBeforeOpen(TDataSet*) {
  auto numero = [this](const char* nome, TNumEdit* e) { MainTable->ParamByName(nome)->SetAsFloat(ValorDe(e)); };
  // Ticks travel as 1 or 0 because the query compares them with numbers, as in ":ABERTO = 1".
  auto caixa = [this](const char* nome, TCheckBox* c) { MainTable->ParamByName(nome)->SetAsInteger(c->Checked() ? 1 : 0); };
  MainTable->ParamByName("CODIGO_EMPRESA")->SetAsFloat(EmpresaEscolhida());
  numero("CODIGO_ENTIDADE", edtEmitente);
  numero("CODIGO_MOTORISTA", edtMotorista);
  numero("NUMERO_MDFE", edtMDFe);
  numero("CTE_EMBARCADO", edtCTeEmbarcado);
  numero("CODIGO_VEICULO", edtVeiculo);
  // The dates are sent even with the period off; the query then ignores them because PERIODO is 0.
  // edtDataPeriodoChange relies on finding here the dates of the last opening.
  MainTable->ParamByName("DATA_INICIAL")->SetAsDate(edtDataInicial->Date());
  MainTable->ParamByName("DATA_FINAL")->SetAsDate(edtDataFinal->Date());
  caixa("PERIODO", ckbPeriodo);
  caixa("ABERTO", ckbAbertos);
  caixa("EMITIDO", ckbEmitidos);
  caixa("DENEGADO", ckbDenegados);
  caixa("CANCELADO", ckbCancelados);
  caixa("ENCERRADO", ckbEncerrados);
}

// Formats and masks are applied again after each opening, once the base class has done its own
// part.
void TF_MDFe::MainTableAfterOpen(TDataSet* DataSet) {
  TF_EntryGrid5::MainTableAfterOpen(DataSet);
  // Affects the display only: 1234.5 appears with grouped thousands and two decimals while the
  // field keeps its value. The weight below gets three.
  MainTable->FieldByName("TOTAL_VALOR_MERCADORIA_TRANSP")->SetDisplayFormat(",0.00");
  MainTable->FieldByName("TOTAL_PESO_BRUTO_CARGA")->SetDisplayFormat(",0.000");
  MainTable->FieldByName("CNPJ_RESPONSAVEL_CIOT")->SetEditMask(VarToStr(RetornaConfiguracao("MASCARA_CNPJ")));
  // A mask without the ";0" part keeps its literals in the text, so this postal code is held with
  // its dash, as in "12345-678". The emitter's mask further down has that part and leaves the dash
  // out.
  MainTable->FieldByName("CEP_INICIAL")->SetEditMask("00000-000");
  MainTable->FieldByName("CEP_FINAL")->SetEditMask("00000-000");
  // the emitter's postal code shows one way, stored as digits or as the register writes it
  MainTable->FieldByName("EMITENTE_CEP")->SetEditMask("00000-000;0;_");
}

// A situation's tick searches at once. With all five off, none of the query's alternatives holds
// and the list comes back empty.
void TF_MDFe::ckbAbertosClick(TObject*) { B_Localiza->Click(); }
void TF_MDFe::ckbEmitidosClick(TObject*) { B_Localiza->Click(); }
void TF_MDFe::ckbDenegadosClick(TObject*) { B_Localiza->Click(); }
void TF_MDFe::ckbCanceladosClick(TObject*) { B_Localiza->Click(); }
void TF_MDFe::ckbEncerradosClick(TObject*) { B_Localiza->Click(); }

// Locks or opens the two date boxes and shows it by colour. It does not search, which lets
// FormShow call it while the screen is still being prepared; the new state of the tick counts from
// the next opening of the list.
void TF_MDFe::ckbPeriodoClick(TObject*) {
  const bool ativo = ckbPeriodo->Checked();
  for (TcxDateEdit* d : {edtDataInicial, edtDataFinal}) {
    d->Properties()->SetReadOnly(!ativo);
    d->SetEnabled(ativo);
    d->Style()->SetColor(ativo ? clWhite : clMenu);
  }
}

void TF_MDFe::edtDataPeriodoChange(TObject*) {
  // Before the first search there is nothing to refresh, and with the period off the dates do not
  // filter.
  if (!MainTable->Active() || !ckbPeriodo->Checked()) return;
  TDateTime inicial = 0, final = 0;
  try {
    // a date still being typed waits for its last digit
    if (edtDataInicial->Text().size() != 10 || edtDataFinal->Text().size() != 10) return;
    inicial = edtDataInicial->Date();
    final = edtDataFinal->Date();
  } catch (const EConvertError&) {
    // Ten characters can still be an impossible date; the conversion error is swallowed because
    // the user may be in the middle of correcting it.
    return;
  }
  // The parameters still hold the dates of the last opening. Comparing with them avoids reading
  // the list again when a change event leaves the period as it was.
  if (inicial == MainTable->ParamByName("DATA_INICIAL")->AsDate() &&
      final == MainTable->ParamByName("DATA_FINAL")->AsDate())
    return;
  B_Localiza->Click();
}

// ---- lookups of the filter panel -----------------------------------------------------------

void TF_MDFe::ApertaF3(TKey Key, TSpeedButton* btnPesquisa) {
  // Runs the button's handler directly with a null sender, which these handlers ignore. A disabled
  // button is not stopped here, so the driver, vehicle and manifest handlers test Enabled
  // themselves.
  if (Key == VK_F3 && btnPesquisa && btnPesquisa->OnClick) btnPesquisa->OnClick(nullptr);
}

// Offers only carriers marked with MDFE_GERAR = 1, the same condition edtEmitenteExit applies to a
// typed code. Cancelling leaves box and name as they were.
void TF_MDFe::b_emitenteClick(TObject*) {
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT ETD.CODIGO_ENTIDADE \"Código\", ETD.NOME \"Razão Social\", ETD.CPF_CNPJ \"CNPJ\", "
      "ETD.FANTASIA \"Fantasia\"\n"
      "  FROM NORVA_VEN.V_ENTIDADE ETD, NORVA_VEN.TRANSPORTADORA TR\n"
      " WHERE ETD.ID_ENTIDADE = TR.ID_ENTIDADE\n"
      "   AND TR.MDFE_GERAR = 1",
      1, 2, 1, pgWordSearch, "");
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtEmitente->SetValue(v.AsDouble());
  edtEmitente->SetFocus();
  // Assigning the value does not fire the exit event, so it is run here to show the name and
  // refuse an inactive emitter at once.
  edtEmitenteExit(edtEmitente);
}

// Zero and a code that is no manifest-issuing carrier both blank the name without a message. An
// inactive emitter gets a message, the focus back and an Abort, which also stops whatever was
// about to follow, such as the end of b_emitenteClick.
void TF_MDFe::edtEmitenteExit(TObject*) {
  const double codigo = ValorDe(edtEmitente);
  if (codigo == 0) {
    lblEmitenteNome->SetCaption("");
    return;
  }
  const Variant nome = BuscaCampo("NORVA_VEN.ENTIDADE ETD, NORVA_VEN.TRANSPORTADORA TR", "ETD.NOME",
                                  "ETD.CODIGO_ENTIDADE", "ETD.ID_ENTIDADE = TR.ID_ENTIDADE AND TR.MDFE_GERAR = 1",
                                  codigo);
  if (VarIsNull(nome)) {
    lblEmitenteNome->SetCaption("");
    return;
  }
  lblEmitenteNome->SetCaption(VarToStr(nome));
  // The activity test works on the entity's id while the box holds its code, hence this second
  // lookup. A missing id becomes 0 and skips the test.
  const Variant id = BuscaCampo("NORVA_VEN.ENTIDADE", "ID_ENTIDADE", "CODIGO_ENTIDADE", "", codigo);
  const double idEntidade = VarIsNull(id) ? 0 : id.AsDouble();
  if (idEntidade != 0 && RetornaEntidadeAtiva(idEntidade) == 0) {
    MessageDlg("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    edtEmitente->SetFocus();
    Abort();
  }
}

void TF_MDFe::edtEmitenteKeyDown(TObject*, TKey& Key, TShiftState) { ApertaF3(Key, b_emitente); }

namespace {

// The active employees whose function is the drivers' function of the installation.
const char* const kMotoristas =
    "SELECT FU.CODIGO_FUNCIONARIO \"Código\", ETD.CPF_CNPJ \"CPF\", ETD.NOME \"Nome\"\n"
    "  FROM NORVA_RH.V_FUNCIONARIO_ATIVO FU, NORVA_VEN.V_ENTIDADE ETD\n"
    " WHERE FU.ID_ENTIDADE = ETD.ID_ENTIDADE\n"
    "   AND FU.CODIGO_FUNCAO = (SELECT CODIGO_FUNCAO_MOTORISTA FROM NORVA.CONFIG_NORVA)";

}  // namespace

void TF_MDFe::btnMotoristaClick(TObject*) {
  // F3 reaches this handler even when the button is disabled, so the state is tested here.
  if (!btnMotorista->Enabled()) return;
  const Variant v = F_PesquisaGlobal5->Open(std::string(kMotoristas) + "\n ORDER BY FU.CODIGO_FUNCIONARIO", 1, 3, 3,
                                            pgWordSearch, "");
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtMotorista->SetValue(v.AsDouble());
  edtMotorista->SetFocus();
  edtMotoristaExit(edtMotorista);
}

// Shows the driver's name for the typed code. Zero stands for all drivers and asks nothing of the
// database.
void TF_MDFe::edtMotoristaExit(TObject*) {
  const double codigo = ValorDe(edtMotorista);
  if (codigo == 0) {
    txtMotorista->SetCaption("<Todos>");
    return;
  }
  // Repeats the conditions of kMotoristas and adds the code, so a code the search would not offer
  // is reported as invalid. A change to the rule for who is a driver has to be made in both texts.
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(
      "SELECT ETD.NOME, ETD.ID_ENTIDADE, ETD.ATIVA\n"
      "  FROM NORVA_RH.V_FUNCIONARIO_ATIVO FU, NORVA_VEN.V_ENTIDADE ETD\n"
      " WHERE FU.ID_ENTIDADE = ETD.ID_ENTIDADE\n"
      "   AND FU.CODIGO_FUNCAO = (SELECT CODIGO_FUNCAO_MOTORISTA FROM NORVA.CONFIG_NORVA)\n"
      "   AND FU.CODIGO_FUNCIONARIO = :CODIGO");
  q->ParamByName("CODIGO")->SetAsFloat(codigo);
  q->Open();
  if (q->IsEmpty()) {
    MessageDlg("ATENÇÃO: Código do Motorista inválido!", mtInformation, {mbOK}, 0);
    txtMotorista->SetCaption("<Todos>");
    return;
  }
  txtMotorista->SetCaption(q->FieldByName("NOME")->AsString());
  // The employee may be active while the entity behind it is not; this second test catches that
  // case and returns the user to the box.
  if (RetornaEntidadeAtiva(q->FieldByName("ID_ENTIDADE")->AsFloat()) == 0) {
    MessageDlg("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    edtMotorista->SetFocus();
    Abort();
  }
}

void TF_MDFe::edtMotoristaKeyDown(TObject*, TKey& Key, TShiftState) { ApertaF3(Key, btnMotorista); }

void TF_MDFe::btnVeiculoClick(TObject*) {
  if (!btnVeiculo->Enabled()) return;
  // Focus moves before the search window opens, so cancelling it leaves the user in the box.
  edtVeiculo->SetFocus();
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT EQ.CODIGO_EQUIPAMENTO \"Código\", SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) "
      "\"Descrição\", EQ.NUMERO_PLACA \"Placa\", EQ.RNTRC\n"
      "  FROM NORVA_FRO.EQUIPAMENTO EQ\n"
      " WHERE EQ.ATIVO_INATIVO = 'A'",
      1, 2, 3, pgWordSearch, "");
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtVeiculo->SetValue(v.AsDouble());
  edtVeiculoExit(edtVeiculo);
}

// Looks only among active vehicles. A deactivated one is therefore reported as an invalid code,
// with no message of its own. The description is cut to 30 characters, as in the search and the
// list.
void TF_MDFe::edtVeiculoExit(TObject*) {
  const double codigo = ValorDe(edtVeiculo);
  if (codigo == 0) {
    txtVeiculo->SetCaption("<Todos>");
    return;
  }
  const Variant descricao =
      BuscaCampo("NORVA_FRO.EQUIPAMENTO EQ", "SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30)",
                 "EQ.CODIGO_EQUIPAMENTO", "EQ.ATIVO_INATIVO = 'A'", codigo);
  if (VarIsNull(descricao)) {
    MessageDlg("ATENÇÃO: Código do Veículo inválido!", mtInformation, {mbOK}, 0);
    txtVeiculo->SetCaption("<Todos>");
    return;
  }
  txtVeiculo->SetCaption(VarToStr(descricao));
}

void TF_MDFe::edtVeiculoKeyDown(TObject*, TKey& Key, TShiftState) { ApertaF3(Key, btnVeiculo); }

// Lists the manifests of the chosen company, newest first, and brings back the number alone.
// Series and key are shown to help the choice but are not kept.
void TF_MDFe::btnMDFeClick(TObject*) {
  if (!btnMDFe->Enabled()) return;
  edtMDFe->SetFocus();
  // The company is a number of the list, never text of the user.
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT NUMERO_MDFE \"Número\", SERIE \"Série\", DATA_EMISSAO \"Data Emissão\", ID_MDFE \"Chave\", "
      "CHAVE_ACESSO \"Chave Acesso\"\n"
      "  FROM NORVA_FIS.V_MDFE\n"
      " WHERE CODIGO_EMPRESA = " +
          FloatToStr(EmpresaEscolhida()) +
          "\n"
          " ORDER BY DATA_EMISSAO DESC",
      1, 1, 3, pgWordSearch, "");
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtMDFe->SetValue(v.AsDouble());
  edtMDFeExit(edtMDFe);
}

// A number can exist in more than one series. The query sorts by issue date, newest first, and
// only its first row is read, so the caption describes the latest one. The list filters by number
// alone: with number 15 in series 1 and 2 it can show both while the caption names one.
void TF_MDFe::edtMDFeExit(TObject*) {
  const double numero = ValorDe(edtMDFe);
  if (numero == 0) {
    txtMDFe->SetCaption("<Todos>");
    return;
  }
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(
      "SELECT SERIE, ID_MDFE, DATA_EMISSAO\n"
      "  FROM NORVA_FIS.V_MDFE\n"
      " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND NUMERO_MDFE = :NUMERO_MDFE\n"
      " ORDER BY DATA_EMISSAO DESC");
  q->ParamByName("CODIGO_EMPRESA")->SetAsFloat(EmpresaEscolhida());
  q->ParamByName("NUMERO_MDFE")->SetAsFloat(numero);
  q->Open();
  if (q->IsEmpty()) {
    MessageDlg("ATENÇÃO: MDFe inválido!", mtInformation, {mbOK}, 0);
    txtMDFe->SetCaption("<Todos>");
    return;
  }
  txtMDFe->SetCaption("Série: " + q->FieldByName("SERIE")->AsString() + " -  Chave: " +
                      q->FieldByName("ID_MDFE")->AsString() + " -  Data Emissão: " +
                      q->FieldByName("DATA_EMISSAO")->AsString());
}

void TF_MDFe::edtMDFeKeyDown(TObject*, TKey& Key, TShiftState) { ApertaF3(Key, btnMDFe); }

// ---- new, alter, delete --------------------------------------------------------------------

void TF_MDFe::B_NovoClick(TObject*) {
  // A new manifest needs an emitter, and this stops the work before anything is inserted or a
  // sequence number spent.
  if (ValorDe(edtEmitente) == 0) {
    MessageDlg("Atenção! Informe o Emitente!", mtInformation, {mbOK}, 0);
    return;
  }
  // The editor receives the list's own dataset, so an insert made on it runs MainTableAfterInsert
  // and a post runs MainTableBeforePost.
  F_MDFeDetalhe->NovoRegistro(MainTable);
  B_Localiza->Click();
}

void TF_MDFe::B_AlteraClick(TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  if (ValorDe(edtEmitente) == 0) {
    MessageDlg("Atenção! Informe o Emitente!", mtInformation, {mbOK}, 0);
    return;
  }
  F_MDFeDetalhe->AlteraRegistro(MainTable);
  // The search rereads the row from the database, which refreshes joined columns such as names and
  // descriptions. It also applies the current filters, so a record that no longer matches them
  // leaves the list.
  B_Localiza->Click();
}

void TF_MDFe::B_ExcluiClick(TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  F_MDFeDetalhe->ExcluiRegistro(MainTable, true, 0);
}

// Goes through the button, so a double click meets the same steps and the same emitter check as
// Altera.
void TF_MDFe::grdMDFeDBTableView1DblClick(TObject*) { B_Altera->Click(); }

// ---- new-record defaults and the checks before post ----------------------------------------

void TF_MDFe::MainTableAfterInsert(TDataSet*) {
  // Fills a row the moment it is inserted, whoever inserts it. Part of the values are stored
  // columns; others are display columns that the query would normally compute and that a row not
  // yet read from the database would otherwise show blank.
  auto campo = [this](const char* nome) { return MainTable->FieldByName(nome); };
  // The key is drawn now and not at the post, so child rows can refer to it while the manifest is
  // still being entered. Cancelling the insert leaves a gap in the sequence.
  campo("ID_MDFE")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe"));
  campo("CODIGO_EMPRESA")->SetAsFloat(EmpresaEscolhida());
  campo("ORIGEM")->SetAsString("M");
  campo("SITUACAO_FECHAMENTO")->SetAsString("A");
  campo("SITUACAO_MDFE")->SetAsString("D");
  campo("TIPO_EMITENTE")->SetAsInteger(1);
  campo("ESPECIE")->SetAsString("MDF");
  // Text for the screen only. It must match the query's DECODE for "D", because the row colours
  // are chosen by comparing this text.
  campo("SITUACAO_DESCRICAO")->SetAsString("Aberto");
  campo("SELECAO")->SetAsInteger(0);
  // Taken from the database server, so a workstation's wrong clock does not reach the document.
  campo("DATA_EMISSAO")->SetAsDateTime(RetornaDataServidor());
  campo("MODALIDADE_TRANSPORTE")->SetAsInteger(1);
  campo("FORMA_EMISSAO")->SetAsInteger(1);
  // The text the query gives for FORMA_EMISSAO 1, set just above; the two have to change together.
  campo("DESC_FORMA_EMISSAO")->SetAsString("Normal");
  campo("PROCESSO_EMISSAO")->SetAsInteger(0);
  campo("PROCESSO_EMISSAO_VERSAO")->SetAsString("3.00");
  campo("DATA_CRIACAO")->SetAsDateTime(RetornaDataServidor());
  // Copied from the issue date instead of asking the server again, so both start exactly equal.
  campo("DATA_SAIDA")->SetValue(campo("DATA_EMISSAO")->Value());
  campo("USUARIO_CRIACAO")->SetAsString(RetornaUsuarioOracle());
  // Totals begin at 0 and not null, so they show as numbers from the start.
  for (const char* total : {"TOTAL_QUANTIDADE_CTE", "TOTAL_QUANTIDADE_CT", "TOTAL_QUANTIDADE_NFE", "TOTAL_QUANTIDADE_NF",
                            "TOTAL_VALOR_MERCADORIA_TRANSP", "TOTAL_PESO_BRUTO_CARGA"})
    campo(total)->SetAsInteger(0);
  campo("TOTAL_UNIDADE_MEDIDA_CARGA")->SetAsString("01");
  // "NS" is the code the query translates as "Não selecionado".
  campo("TIPO_TRANSPORTADOR")->SetAsString("NS");
  const Variant ambiente =
      BuscaCampo("NORVA_NFE.PARAMETROS", "IDENTIFICACAO_AMBIENTE_MDFE", "CODIGO_EMPRESA", "", EmpresaEscolhida());
  campo("TIPO_AMBIENTE")->SetValue(ambiente);
  if (VarIsNull(ambiente)) {
    MessageDlg(
        "Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do MDFe! Verifique nos parâmetros.",
        mtWarning, {mbOK}, 0);
    // Without a transmission environment the manifest is given up: Cancel removes the half-filled
    // row first, then Abort stops the code that asked for the insert. In the opposite order the
    // row would stay in the dataset.
    MainTable->Cancel();
    Abort();
  }
}

namespace {

// The editor's product box, when the editor is showing.
TDBEdit* CaixaProduto() {
  // Null while the editor is hidden, so a post made from the list does not try to move the focus
  // to an invisible box.
  return F_MDFeDetalhe && F_MDFeDetalhe->Showing() ? F_MDFeDetalhe->edtProdutoPredominante : nullptr;
}

// A masked postal code can hold its dash and no digit at all. Looking for digits treats such a
// text as missing, where a test for empty text would let it pass.
bool SemDigitos(TField* f) { return f->IsNull() || SomenteNumeros(f->AsString()).empty(); }

}  // namespace

// Completes derived columns and refuses an incomplete record by Abort, which keeps the dataset in
// its edit state so the user can go on correcting. It runs for any post of MainTable, including
// those of MarcaLinhas that change nothing but the tick.
void TF_MDFe::MainTableBeforePost(TDataSet*) {
  auto campo = [this](const char* nome) { return MainTable->FieldByName(nome); };
  // The codes of the two states come from the rows on which the editor's state queries stand, so
  // those must match the states chosen. With the editor hidden the stored codes are kept.
  if (F_MDFeDetalhe && F_MDFeDetalhe->Showing()) {
    if (F_MDFeDetalhe->Q_UFInicial->Active() && !F_MDFeDetalhe->Q_UFInicial->IsEmpty())
      campo("UF_CARREGAMENTO_INICIAL_CODIGO")->SetValue(F_MDFeDetalhe->Q_UFInicial->FieldByName("CODIGO_ORGAO_SEFAZ")->Value());
    if (F_MDFeDetalhe->Q_UFFinal->Active() && !F_MDFeDetalhe->Q_UFFinal->IsEmpty())
      campo("UF_DESCARREGAMENTO_FINAL_COD")->SetValue(F_MDFeDetalhe->Q_UFFinal->FieldByName("CODIGO_ORGAO_SEFAZ")->Value());
  }
  // A closed manifest skips all the checks below; the state codes above are written even so.
  if (campo("SITUACAO_FECHAMENTO")->AsString() == "F") return;

  TField* emitente = campo("EMITENTE_ID_ENTIDADE");
  // A null or zero emitter is not refused here; the test is only whether a known one is still
  // active.
  if (!emitente->IsNull() && emitente->AsFloat() != 0 && RetornaEntidadeAtiva(emitente->AsFloat()) == 0) {
    MessageDlg("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", mtError,
               {mbOK}, 0);
    Abort();
  }

  TField* codigoProduto = campo("CODIGO_PRODUTO");
  TDBEdit* caixa = CaixaProduto();
  // Three cases. With a product code, its sequence, GTIN and description are fetched and replace
  // whatever was typed. With a description alone, the product is free text and the sequence is
  // cleared so that it points to no registered product. With neither, the post is refused.
  if (!codigoProduto->AsString().empty()) {
    const Variant sequencial =
        BuscaCampo("NORVA_VEN.PRODUTO PR", "PR.SEQUENCIAL_PRODUTO", "PR.CODIGO_PRODUTO", "", codigoProduto->AsString());
    if (VarIsNull(sequencial)) {
      const bool focado = caixa && caixa->Focused();
      // With the cursor already in the product box the post is refused without the message; from
      // anywhere else the message appears and the cursor is taken there.
      if (!focado) MessageDlg("ATENÇÃO! Produto Predominante não localizado, por favor verifique!", mtWarning, {mbOK}, 0);
      if (caixa && caixa->CanFocus()) caixa->SetFocus();
      Abort();
    }
    campo("SQ_PRODUTO_PREDOMINANTE")->SetValue(sequencial);
    // The code is passed as a number, so it has to be numeric: StrToInt raises on letters.
    // "000123" becomes 123, which the search matches by dropping leading zeros on its side. A
    // product without a bar code gives an empty text.
    campo("GTIN")->SetAsString(
        BuscaGTINProduto(campo("CODIGO_EMPRESA")->AsInteger(), StrToInt(codigoProduto->AsString())));
    campo("PRODUTO_PREDOMINANTE")->SetValue(
        BuscaCampo("NORVA_VEN.PRODUTO PR", "PR.DESCRICAO", "PR.CODIGO_PRODUTO", "", codigoProduto->AsString()));
  } else if (campo("PRODUTO_PREDOMINANTE")->AsString().empty()) {
    MessageDlg("ATENÇÃO! É necessário informar o Produto Predominante, por favor verifique.", mtWarning, {mbOK}, 0);
    if (caixa && !caixa->Focused() && caixa->CanFocus()) caixa->SetFocus();
    Abort();
  } else {
    campo("SQ_PRODUTO_PREDOMINANTE")->Clear();
  }

  TField* classificacao = campo("ID_CLASSIFICACAO_FISCAL");
  // Zero and negative values are refused along with null; the cargo type below follows the same
  // rule.
  if (classificacao->IsNull() || classificacao->AsFloat() <= 0) {
    MessageDlg("Atenção! É Necessário Informar a Classificação Fiscal. Por favor Verifique! ", mtError, {mbOK}, 0);
    Abort();
  }
  TField* tipoCarga = campo("TIPO_CARGA");
  if (tipoCarga->IsNull() || tipoCarga->AsFloat() <= 0) {
    MessageDlg("Atenção! É Necessário Informar o Tipo Carga. Por favor Verifique! ", mtError, {mbOK}, 0);
    Abort();
  }
  if (SemDigitos(campo("CEP_INICIAL"))) {
    MessageDlg("Atenção! É Necessário Informar o CEP Inicial. Por favor Verifique! ", mtError, {mbOK}, 0);
    Abort();
  }
  if (SemDigitos(campo("CEP_FINAL"))) {
    MessageDlg("Atenção! É Necessário Informar o CEP Final. Por favor Verifique! ", mtError, {mbOK}, 0);
    Abort();
  }
}

// ---- selection and row colours -------------------------------------------------------------

void TF_MDFe::SelecionarMDFes(int selecao) {
  // Reopens first, so the marks fall on the rows as they are now in the database and under the
  // current filters. The marking function ignores the old value and returns the wanted one.
  MainTable->Close();
  MainTable->Open();
  MarcaLinhas([selecao](int) { return selecao; });
}

void TF_MDFe::InverterSelecao() {
  // Does not reopen the list, as SelecionarMDFes does: that would reset the ticks to 0 and leave
  // nothing to invert. A null tick reads as 0 and so becomes 1.
  MarcaLinhas([](int atual) { return atual == 1 ? 0 : 1; });
}

// Applies Marca to the tick of each row in the grid's view. The grid decides which rows are
// visited, and the dataset is moved to each by its key and edited there.
void TF_MDFe::MarcaLinhas(const std::function<int(int)>& Marca) {
  MainTable->First();
  // Opens collapsed groups so that their rows are counted too; it has to come before RowCount is
  // read.
  grdMDFeDBTableView1->ViewData()->Expand(true);
  const int n = grdMDFeDBTableView1->ViewData()->RowCount();
  if (n == 0) return;
  // Keeps the grid from redrawing at each move and post. The calls must stay paired, for a dataset
  // left with its controls disabled no longer updates the screen; hence the catch below, which
  // enables them again before passing the error on.
  MainTable->DisableControls();
  try {
    for (int i = 0; i < n; ++i) {
      const std::string chave = grdMDFeDBTableView1->ViewData()->Rows(i)->DisplayTexts(DBTVChave->Index());
      // The key is read as the grid displays it and turned back into a number, so the key column
      // must keep a format that StrToFloat accepts. A row no longer found is passed over.
      if (MainTable->Locate("ID_MDFE", StrToFloat(chave))) {
        MainTable->Edit();
        TField* f = MainTable->FieldByName("SELECAO");
        f->SetAsInteger(Marca(f->AsInteger()));
        MainTable->Post();
      }
    }
  } catch (...) {
    MainTable->EnableControls();
    throw;
  }
  MainTable->EnableControls();
}

void TF_MDFe::b_SelecionarTodosClick(TObject*) { SelecionarMDFes(1); }
void TF_MDFe::b_DesmarcarTodosClick(TObject*) { SelecionarMDFes(0); }
void TF_MDFe::b_InverterSelecaoClick(TObject*) { InverterSelecao(); }

// Colours a row's text by its situation. Only the canvas font is changed and the last argument is
// left alone, so the grid goes on to draw the cell itself with that colour.
void TF_MDFe::grdMDFeDBTableView1CustomDrawCell(TcxCustomGridTableView*, TcxCanvas* ACanvas,
                                                TcxGridTableDataCellViewInfo* AViewInfo, bool&) {
  // Selected rows keep the highlight colours of the style sheet.
  if (AViewInfo->Selected()) return;
  // the row's text read at its first cell: the others of the row take the box found then while
  // the grid keeps the text unchanged (under the same mark a row shows the same record)
  TField* campo = DBTVSituacao->Field();
  const TcxCustomGridTableView::TextMark marca = grdMDFeDBTableView1->RowTextMark(campo);
  const int linha = AViewInfo->GridRecord()->Index();
  CorDaLinha& cor = corDaLinha_;
  // The situation is looked up again when the grid's text may have changed, or when field or row
  // differ from the remembered ones. A row of twelve columns thus needs one lookup and eleven
  // reuses while the mark is kept.
  if (!marca.Kept() || !(marca == cor.marca) || campo != cor.campo || linha != cor.linha) {
    const std::string situacao = AViewInfo->GridRecord()->DisplayTexts(DBTVSituacao->Index());
    // Serves any text not listed below, "Encerrado" among them. The words compared are those of
    // the query's SITUACAO_DESCRICAO, not the captions of the boxes, which the server and the
    // translation may change.
    TCheckBox* caixa = ckbEncerrados;
    if (situacao == "Aberto") caixa = ckbAbertos;
    else if (situacao == "Emitido") caixa = ckbEmitidos;
    else if (situacao == "Denegado") caixa = ckbDenegados;
    else if (situacao == "Cancelado") caixa = ckbCancelados;
    cor = {marca, campo, linha, caixa};
  }
  // The colour is read from the box at each drawing and not remembered, so a new colour set by
  // SituacaoTela shows at the next repaint.
  ACanvas->Font()->SetColor(cor.caixa->Font()->Color());
}

// ---- hand-over to the electronic-document manager ------------------------------------------

void TF_MDFe::B_eDocClick(TObject*) {
  if (edtEmitente->Text().empty() || edtEmitente->Text() == "0") {
    MessageDlg("É obrigatório escolher o emitente antes de gerenciar a transmissão do MDFe!", mtWarning, {mbOK}, 0);
    edtEmitente->SetFocus();
    Abort();
  }
  // The list is emptied before being filled, or manifests chosen at an earlier click would go
  // along. The number must be the same here and in InsereClausulaIn.
  LimpaClausulaIn(16);
  // A tick just made can still be an unposted edit. Posting it makes it part of the row before the
  // grid is read, and passes through MainTableBeforePost.
  if (MainTable->State() == dsEdit || MainTable->State() == dsInsert) MainTable->Post();
  const int n = grdMDFeDBTableView1->ViewData()->RowCount();
  for (int i = 0; i < n; ++i) {
    TcxCustomGridRow* linha = grdMDFeDBTableView1->ViewData()->Rows(i);
    const Variant marca = linha->Values(DBTVSelecao->Index());
    // Null and unassigned are ruled out first, since AsDouble is meant for a value that is there.
    if (!VarIsNull(marca) && !VarIsEmpty(marca) && marca.AsDouble() == 1)
      InsereClausulaIn(16, Variant(StrToFloat(linha->DisplayTexts(DBTVChave->Index()))));
  }
  if (n == 0) {
    MessageDlg("Por favor selecione um MDFe para continuar!", mtInformation, {mbOK}, 0);
    Abort();
  }
  // The manager lives while it is shown; the list then reads its manifests again.
  struct Libera {
    TF_MDFe* lista;
    // Runs on a normal return and when an exception passes. The global is cleared before the
    // manager is freed, so nothing reaches it through F_eDoc meanwhile. Reopening the list shows
    // what the transmission changed and clears the ticks.
    ~Libera() {
      if (F_eDoc) {
        TF_eDoc* manager = F_eDoc;
        F_eDoc = nullptr;
        manager->Free();
      }
      lista->MainTable->Close();
      lista->MainTable->Open();
    }
  } libera{this};
  // The guard above is declared first so that it also covers a failure in this creation; the list
  // is then still reopened.
  F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
  F_eDoc->gerenciarMDFe();
}

// ---- services of the record editor ---------------------------------------------------------

bool TF_MDFe::validaEmpresaEmitente() {
  // Only a new record is checked. It is refused when exactly one company has the emitter's CNPJ
  // and that company is not the chosen one: emitter of company 2 with company 1 selected gives
  // false. No match or several matches prove nothing and pass. The result is returned without
  // Abort, so the caller must act on it.
  if (MainTable->State() != dsInsert) return true;
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa("SELECT codigo_empresa FROM NORVA_FIS.EMPRESA WHERE cgc = :cgc");
  q->ParamByName("cgc")->SetAsString(MainTable->FieldByName("EMITENTE_CNPJ")->AsString());
  q->Open();
  if (q->RecordCount() != 1) return true;
  if (q->FieldByName("codigo_empresa")->AsFloat() == EmpresaEscolhida()) return true;
  MessageDlg("Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!", mtWarning,
             {mbOK}, 0);
  return false;
}

// Finds the product's bar code in three places, in order of preference, and returns an empty text
// when none has it. The order is the COALESCE's: a later source counts only when the earlier ones
// give null.
std::string TF_MDFe::BuscaGTINProduto(int vCodigoEmpresa, int vCodigoProduto) {
  // MAX and MIN reduce each source to a single value, as a scalar subquery requires. The first
  // source takes the material's code, whatever the company. The second accepts an EAN only within
  // an approved range: contract "1234567" with standard 13 leaves 6 digits, so a range starting at
  // 1 begins at "1234567000001". The lengths are compared too, because BETWEEN on texts alone
  // would admit shorter or longer codes. The third takes products of nature "M" without a range
  // test.
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(R"SQL(SELECT /*DB# 9944*/ COALESCE(
         (SELECT MAX(MT.CODIGO_BARRA)
            FROM NORVA_VEN.PRODUTO PR, NORVA_MAT.MATERIAL MT
           WHERE MT.CODIGO_MATERIAL = PR.CODIGO_MATERIAL
             AND LTRIM(TRIM(PR.CODIGO_PRODUTO), '0') = TO_CHAR(:p_codigo_produto)
             AND MT.TIPO_MATERIAL = 'M'
             AND NVL(MT.PADRAO_CODIGO_BARRA, 'X') <> 'UI'),
         (SELECT MIN(TRIM(PE.CODIGO_EAN))
            FROM NORVA_VEN.PRODUTO_EAN PE, NORVA_VEN.PRODUTO PR, NORVA_MAT.EAN_HOMOLOGADO EH
           WHERE PE.CODIGO_EMPRESA = :p_codigo_empresa
             AND NORVA.SO_NUMERO(PE.CODIGO_PRODUTO) = :p_codigo_produto
             AND PR.CODIGO_PRODUTO = PE.CODIGO_PRODUTO
             AND PR.NATUREZA = 'P'
             AND NVL(PE.PADRAO_CODIGO_BARRA, 'X') <> 'UI'
             AND EH.PADRAO - LENGTH(EH.CONTRATO) BETWEEN 1 AND 6
             AND LENGTH(TRIM(PE.CODIGO_EAN)) =
                 LENGTH(EH.CONTRATO || LPAD(EH.FAIXA_PRODUTO_INICIAL, EH.PADRAO - LENGTH(EH.CONTRATO), '0'))
             AND TRIM(PE.CODIGO_EAN) BETWEEN EH.CONTRATO || LPAD(EH.FAIXA_PRODUTO_INICIAL, EH.PADRAO - LENGTH(EH.CONTRATO), '0')
                                         AND EH.CONTRATO || LPAD(EH.FAIXA_PRODUTO_FINAL, EH.PADRAO - LENGTH(EH.CONTRATO), '0')),
         (SELECT MIN(TRIM(PE.CODIGO_EAN))
            FROM NORVA_VEN.PRODUTO_EAN PE, NORVA_VEN.PRODUTO PR
           WHERE PE.CODIGO_EMPRESA = :p_codigo_empresa
             AND NORVA.SO_NUMERO(PE.CODIGO_PRODUTO) = :p_codigo_produto
             AND PR.CODIGO_PRODUTO = PE.CODIGO_PRODUTO
             AND PR.NATUREZA = 'M'
             AND NVL(PE.PADRAO_CODIGO_BARRA, 'X') <> 'UI')) EAN
  FROM DUAL)SQL");
  q->ParamByName("p_codigo_empresa")->SetAsInteger(vCodigoEmpresa);
  q->ParamByName("p_codigo_produto")->SetAsInteger(vCodigoProduto);
  q->Open();
  // Selecting from DUAL returns one row even when nothing is found, so a null value is tested and
  // not an empty result.
  return q->FieldByName("EAN")->IsNull() ? std::string() : q->FieldByName("EAN")->AsString();
}

// Demands a contractor when the manifest carries CT-e documents, unless a toll voucher or a CIOT
// with a responsible CNPJ stands in for it. Three CT-e, no contractor and one such CIOT pass;
// without the CIOT the message appears and Abort stops the closing. The counts come from the
// database, so child rows still unsaved are not seen.
void TF_MDFe::validaContratante() {
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(R"SQL(SELECT (SELECT COUNT(1) FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = :ID_MDFE AND MODELO_TIPO = 1) CTE,
       (SELECT COUNT(1) FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = :ID_MDFE) CONTRATANTE,
       (SELECT COUNT(1) FROM NORVA_FIS.MDFE_VALE_PEDAGIO
         WHERE ID_MDFE = :ID_MDFE AND VALE_PEDAGIO_RESPONSAVEL_CNPJ IS NOT NULL) PEDAGIO,
       (SELECT COUNT(1) FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE = :ID_MDFE AND CNPJ_RESPONSAVEL_CIOT IS NOT NULL) CIOT
  FROM DUAL)SQL");
  q->ParamByName("ID_MDFE")->SetValue(MainTable->FieldByName("ID_MDFE")->Value());
  q->Open();
  if (q->FieldByName("CTE")->AsInteger() == 0 || q->FieldByName("CONTRATANTE")->AsInteger() > 0) return;
  if (q->FieldByName("PEDAGIO")->AsInteger() > 0 || q->FieldByName("CIOT")->AsInteger() > 0) return;
  MessageDlg(
      "Atenção! É obrigatório informar o contratante caso os campos relativos a CIOT e CNPJ responsável e o vale "
      "pedágio não forem informados!",
      mtWarning, {mbOK}, 0);
  Abort();
}

// Applies only to emitter type 1, which the message calls a service provider. One endorsement
// under any of the manifest's insurances is enough. It counts saved rows, like validaContratante.
void TF_MDFe::validaAverbacao() {
  if (MainTable->FieldByName("TIPO_EMITENTE")->AsInteger() != 1) return;
  std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(
      "SELECT COUNT(1) QTDE\n"
      "  FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO SA, NORVA_FIS.MDFE_SEGURO SG\n"
      " WHERE SA.ID_MDFE_SEGURO = SG.ID_MDFE_SEGURO\n"
      "   AND SG.ID_MDFE = :ID_MDFE");
  q->ParamByName("ID_MDFE")->SetValue(MainTable->FieldByName("ID_MDFE")->Value());
  q->Open();
  if (q->FieldByName("QTDE")->AsInteger() > 0) return;
  MessageDlg("Atenção! É obrigatório informar a averbação do seguro quando o emitente se trata de um prestador de "
             "serviços!",
             mtWarning, {mbOK}, 0);
  Abort();
}

// Closes with "F" and reopens with "R". The state is read from MainTable's current row while the
// id comes as an argument, so the dataset must stand on that same manifest.
void TF_MDFe::fecharReabrirMDFe(const std::string& Operacao, int id_mdfe) {
  if (Operacao == "F") {
    // The checks come before a closing only and end in Abort when they fail. They stand outside
    // the try below, so their silent exception is not turned into a "Problemas ao Fechar" error.
    validaContratante();
    validaAverbacao();
  }
  const std::string fechamento = MainTable->FieldByName("SITUACAO_FECHAMENTO")->AsString();
  // Lets through only open plus "F" and closed plus "R". The procedure receives the id and not the
  // direction, so without this test a second "F" on a closed manifest would still call it. Other
  // combinations return without a message.
  if (!((fechamento == "A" && Operacao == "F") || (fechamento == "F" && Operacao == "R"))) return;
  try {
    std::unique_ptr<TQuery> q = framework::ConsultaAvulsa("BEGIN\n  norva_fis.pkg_mdfe.fechar_reabrir_mdfe(:p_id_mdfe);\nEND;");
    q->ParamByName("p_id_mdfe")->SetAsInteger(id_mdfe);
    q->ExecSQL();
  } catch (const Exception& e) {
    // Raised again with the context in front and the database's own text after it, so the cause is
    // not lost.
    throw Exception(std::string("Problemas ao Fechar MDFe!") + "\r" + e.Message());
  }
}

// Search for a box of the editor. Focus returns to the box even when the search is cancelled; a
// chosen value puts the dataset into edit if needed and goes to the field. With ExecOnExit the
// box's exit handler then runs, to fill whatever depends on the value.
void TF_MDFe::btnPesquisa(const std::string& SQL, TDBEdit* DBEdit, bool ExecOnExit) {
  const Variant v = F_PesquisaGlobal5->Open(SQL, 1, 2, 3, pgWordSearch, "");
  if (DBEdit->CanFocus()) DBEdit->SetFocus();
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  TDataSet* ds = DBEdit->Field()->DataSet();
  if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
  DBEdit->Field()->SetValue(v);
  if (ExecOnExit && DBEdit->OnExit) DBEdit->OnExit(DBEdit);
}

// Shows beside a code the text that belongs to it. chave names the filter column for BuscaCampo,
// or the parameter inside vSQL when a statement is given; campo is the column read either way. The
// result is written to a field, so the record must already be in edit or insert.
void TF_MDFe::DBEditOnExit(const std::string& tabela, const std::string& campo, const std::string& chave,
                           const std::string& criterio, const Variant& valor, TDBText* DBText,
                           const std::string& vSQL) {
  TField* destino = DBText->Field();
  // An emptied code clears its description as well, or the text of the former code would remain.
  if (VarIsNull(valor) || VarIsEmpty(valor) || VarToStr(valor).empty()) {
    destino->Clear();
    return;
  }
  Variant resultado;
  if (!vSQL.empty()) {
    std::unique_ptr<TQuery> q = framework::ConsultaAvulsa(vSQL);
    q->ParamByName(chave)->SetValue(valor);
    q->Open();
    // Only the first row of the statement counts; no row is treated as null and clears the
    // description.
    resultado = q->IsEmpty() ? Null() : q->FieldByName(campo)->Value();
  } else {
    resultado = BuscaCampo(tabela, campo, chave, criterio, valor);
  }
  if (VarIsNull(resultado)) destino->Clear();
  else destino->SetValue(resultado);
}
