// The manifest editor's tabs Transporte and Totais: vehicles, drivers, CIOT, toll vouchers, route,
// contracting parties, freight payments, totals and seals.
#include <memory>

#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "MDFeDetalheComponentes.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "U_MDFe.h"
#include "U_MDFeDetalhe.h"
#include "U_MDFeDetalheLacre.h"
#include "U_MDFeDetalheMotorista.h"
#include "U_MDFeDetalheValePedagio.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using namespace mdfe;

namespace {

// The selection list that carries the other slots' vehicles into the vehicle search.
constexpr int kVeiculosInformados = 19;

// Null, empty and blanks-only fields all come out as an empty string, so the checks below can test
// for "not filled in" with a single empty() call.
std::string Aparado(TField* f) { return f->IsNull() ? std::string() : Trim(f->AsString()); }


}  // namespace

// ---- datasets ------------------------------------------------------------------------------

void TF_MDFeDetalhe::CriaDadosFilhos() {
  // The inner join means a driver is listed only while V_FUNCIONARIO_ATIVO has a row for the same
  // entity. CODIGO_FUNCIONARIO comes from that view and is in neither write statement; it is
  // carried in the row because Q_MotoristaBeforePost uses it to find ID_ENTIDADE, which is the
  // column stored.
  Q_Motorista = Filho(
      this, "Q_Motorista",
      "SELECT M.ID_MDFE_MOTORISTA, M.ID_MDFE, M.ID_ENTIDADE, M.NOME, M.CPF, F.CODIGO_FUNCIONARIO\n"
      "  FROM NORVA_FIS.MDFE_MOTORISTA M, NORVA_RH.V_FUNCIONARIO_ATIVO F\n"
      " WHERE F.ID_ENTIDADE = M.ID_ENTIDADE\n"
      "   AND M.ID_MDFE = :ID_MDFE\n"
      " ORDER BY M.ID_MDFE_MOTORISTA",
      true, UPD_Motorista,
      "INSERT INTO NORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)\n"
      "VALUES (:ID_MDFE_MOTORISTA, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF)",
      "UPDATE NORVA_FIS.MDFE_MOTORISTA SET ID_ENTIDADE = :ID_ENTIDADE, NOME = :NOME, CPF = :CPF\n"
      " WHERE ID_MDFE_MOTORISTA = :OLD_ID_MDFE_MOTORISTA",
      "DELETE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE_MOTORISTA = :OLD_ID_MDFE_MOTORISTA");
  // The update statement is empty on purpose: a CIOT row is inserted or deleted, never changed.
  // The BeforeEdit handler set in LigaEventosTransporte stops an edit before it could reach the
  // missing statement.
  Q_MDfeCiot = Filho(this, "Q_MDfeCiot",
                     "SELECT * FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE = :ID_MDFE ORDER BY ID_MDFE_CIOT", false,
                     UPD_MDfeCiot,
                     "INSERT INTO NORVA_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, CNPJ_RESPONSAVEL_CIOT, REGISTRO_CIOT)\n"
                     "VALUES (:ID_MDFE_CIOT, :ID_MDFE, :CNPJ_RESPONSAVEL_CIOT, :REGISTRO_CIOT)",
                     "", "DELETE FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE_CIOT = :OLD_ID_MDFE_CIOT");
  // VALOR is read as 0 when null, so list and editor get a number. The key in the WHERE of update
  // and delete is the :OLD_ value, that is, the key as it was read, not as it may stand in the
  // edit buffer.
  Q_ValePedagio = Filho(
      this, "Q_ValePedagio",
      "SELECT M.ID_MDFE_VALE_PEDAGIO, M.ID_MDFE, M.VALE_PEDAGIO_FORNECEDOR_CNPJ, M.VALE_PEDAGIO_RESPONSAVEL_CNPJ,\n"
      "       M.VALE_PEDAGIO_NUM_COMPROVANTE, NVL(M.VALOR, 0) VALOR, M.TIPO, M.COMBINACAO_VEICULAR\n"
      "  FROM NORVA_FIS.MDFE_VALE_PEDAGIO M\n"
      " WHERE M.ID_MDFE = :ID_MDFE\n"
      " ORDER BY M.ID_MDFE_VALE_PEDAGIO",
      true, UPD_ValePedagio,
      "INSERT INTO NORVA_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, VALE_PEDAGIO_FORNECEDOR_CNPJ,\n"
      "  VALE_PEDAGIO_RESPONSAVEL_CNPJ, VALE_PEDAGIO_NUM_COMPROVANTE, VALOR, TIPO, COMBINACAO_VEICULAR)\n"
      "VALUES (:ID_MDFE_VALE_PEDAGIO, :ID_MDFE, :VALE_PEDAGIO_FORNECEDOR_CNPJ, :VALE_PEDAGIO_RESPONSAVEL_CNPJ,\n"
      "  :VALE_PEDAGIO_NUM_COMPROVANTE, :VALOR, :TIPO, :COMBINACAO_VEICULAR)",
      "UPDATE NORVA_FIS.MDFE_VALE_PEDAGIO SET VALE_PEDAGIO_FORNECEDOR_CNPJ = :VALE_PEDAGIO_FORNECEDOR_CNPJ,\n"
      "  VALE_PEDAGIO_RESPONSAVEL_CNPJ = :VALE_PEDAGIO_RESPONSAVEL_CNPJ,\n"
      "  VALE_PEDAGIO_NUM_COMPROVANTE = :VALE_PEDAGIO_NUM_COMPROVANTE, VALOR = :VALOR, TIPO = :TIPO,\n"
      "  COMBINACAO_VEICULAR = :COMBINACAO_VEICULAR\n"
      " WHERE ID_MDFE_VALE_PEDAGIO = :OLD_ID_MDFE_VALE_PEDAGIO",
      "DELETE FROM NORVA_FIS.MDFE_VALE_PEDAGIO WHERE ID_MDFE_VALE_PEDAGIO = :OLD_ID_MDFE_VALE_PEDAGIO");
  // ESTADO is joined in for the grid only and is not written. A freshly inserted row therefore has
  // no state name until the query is read again, which is why btnNovoPercursoClick reopens it.
  // Like the CIOT rows, route rows have no update statement.
  Q_Percurso = Filho(this, "Q_Percurso",
                     "SELECT P.ID_MDFE_UF_PERCURSO, P.ID_MDFE, P.UF, P.UF_CODIGO, E.NOME ESTADO\n"
                     "  FROM NORVA_FIS.MDFE_UF_PERCURSO P, NORVA_MAT.ESTADO E\n"
                     " WHERE E.UF = P.UF\n"
                     "   AND P.ID_MDFE = :ID_MDFE\n"
                     " ORDER BY P.ID_MDFE_UF_PERCURSO",
                     false, UPD_Percurso,
                     "INSERT INTO NORVA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF, UF_CODIGO)\n"
                     "VALUES (:ID_MDFE_UF_PERCURSO, :ID_MDFE, :UF, :UF_CODIGO)",
                     "", "DELETE FROM NORVA_FIS.MDFE_UF_PERCURSO WHERE ID_MDFE_UF_PERCURSO = :OLD_ID_MDFE_UF_PERCURSO");
  // Unlike CIOT and route, contracting parties can be edited after they were inserted, so this
  // query needs its update statement; PostaContratante posts such an edit.
  Q_Contratante = Filho(
      this, "Q_Contratante",
      "SELECT * FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE = :ID_MDFE ORDER BY ID_MDFE_CONTRATANTE", false,
      UPD_Contratante,
      "INSERT INTO NORVA_FIS.MDFE_CONTRATANTE (ID_MDFE_CONTRATANTE, ID_MDFE, CNPJ_CONTRATANTE, CPF_CONTRATANTE,\n"
      "  ID_ESTRANGEIRO, NOME_CONTRATANTE, NUMERO_CONTRATO, VALOR_GLOBAL_CONTRATO)\n"
      "VALUES (:ID_MDFE_CONTRATANTE, :ID_MDFE, :CNPJ_CONTRATANTE, :CPF_CONTRATANTE, :ID_ESTRANGEIRO,\n"
      "  :NOME_CONTRATANTE, :NUMERO_CONTRATO, :VALOR_GLOBAL_CONTRATO)",
      "UPDATE NORVA_FIS.MDFE_CONTRATANTE SET CNPJ_CONTRATANTE = :CNPJ_CONTRATANTE, CPF_CONTRATANTE = :CPF_CONTRATANTE,\n"
      "  ID_ESTRANGEIRO = :ID_ESTRANGEIRO, NOME_CONTRATANTE = :NOME_CONTRATANTE, NUMERO_CONTRATO = :NUMERO_CONTRATO,\n"
      "  VALOR_GLOBAL_CONTRATO = :VALOR_GLOBAL_CONTRATO\n"
      " WHERE ID_MDFE_CONTRATANTE = :OLD_ID_MDFE_CONTRATANTE",
      "DELETE FROM NORVA_FIS.MDFE_CONTRATANTE WHERE ID_MDFE_CONTRATANTE = :OLD_ID_MDFE_CONTRATANTE");
  // The outer joins keep a payment in the list when it has no bank, as with one made through an
  // IPEF and a PIX key, or no responsible entity. FANTASIA, DESC_PAGAMENTO and NOME_BANCO are for
  // display and are absent from the write statements. TIPO_PAGAMENTO 0 reads as 'Pagamento a
  // Vista' and 1 as 'Pagamento a Prazo'; another value gives a null description.
  Q_PagamentoFrete = Filho(
      this, "Q_PagamentoFrete",
      "SELECT PF.ID_MDFE_PAGAMENTO_FRETE, PF.ID_MDFE, PF.ID_RESPONSAVEL_PAGAMENTO, PF.TIPO_PAGAMENTO,\n"
      "       PF.VALOR_TOTAL_FRETE, PF.CNPJ_EPEF, PF.CODIGO_BANCO, PF.AGENCIA, PF.DIGITO_AGENCIA, PF.CHAVE_PIX,\n"
      "       NVL(PF.VALOR_CONTRATO, 0) VALOR_CONTRATO, NVL(PF.VALOR_ADIANTAMENTO, 0) VALOR_ADIANTAMENTO,\n"
      "       NVL(PF.TRANSPORTE_ALTO_DESEMPENHO, 0) TRANSPORTE_ALTO_DESEMPENHO,\n"
      "       NVL(PF.PERMITE_ANTECIPAR_ADIANTAMENTO, 0) PERMITE_ANTECIPAR_ADIANTAMENTO,\n"
      "       NVL(PF.ANTECIPACAO_PARCELA, 0) ANTECIPACAO_PARCELA, EN.FANTASIA,\n"
      "       DECODE(PF.TIPO_PAGAMENTO, 0, 'Pagamento a Vista', 1, 'Pagamento a Prazo') DESC_PAGAMENTO,\n"
      "       BC.NOME NOME_BANCO\n"
      "  FROM NORVA_FIS.MDFE_PAGAMENTO_FRETE PF, NORVA_FIS.MDFE MD, NORVA_VEN.ENTIDADE EN, NORVA_FIN.BANCO BC\n"
      " WHERE MD.ID_MDFE = PF.ID_MDFE\n"
      "   AND EN.ID_ENTIDADE(+) = PF.ID_RESPONSAVEL_PAGAMENTO\n"
      "   AND BC.CODIGO_BANCO(+) = PF.CODIGO_BANCO\n"
      "   AND PF.ID_MDFE = :ID_MDFE\n"
      " ORDER BY PF.ID_MDFE_PAGAMENTO_FRETE",
      true, UPD_PagamentoFrete,
      "INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_RESPONSAVEL_PAGAMENTO,\n"
      "  TIPO_PAGAMENTO, VALOR_TOTAL_FRETE, CNPJ_EPEF, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CHAVE_PIX, VALOR_CONTRATO,\n"
      "  VALOR_ADIANTAMENTO, TRANSPORTE_ALTO_DESEMPENHO, PERMITE_ANTECIPAR_ADIANTAMENTO, ANTECIPACAO_PARCELA)\n"
      "VALUES (:ID_MDFE_PAGAMENTO_FRETE, :ID_MDFE, :ID_RESPONSAVEL_PAGAMENTO, :TIPO_PAGAMENTO, :VALOR_TOTAL_FRETE,\n"
      "  :CNPJ_EPEF, :CODIGO_BANCO, :AGENCIA, :DIGITO_AGENCIA, :CHAVE_PIX, :VALOR_CONTRATO, :VALOR_ADIANTAMENTO,\n"
      "  :TRANSPORTE_ALTO_DESEMPENHO, NVL(:PERMITE_ANTECIPAR_ADIANTAMENTO, 0), NVL(:ANTECIPACAO_PARCELA, 0))",
      "UPDATE NORVA_FIS.MDFE_PAGAMENTO_FRETE SET ID_RESPONSAVEL_PAGAMENTO = :ID_RESPONSAVEL_PAGAMENTO,\n"
      "  TIPO_PAGAMENTO = :TIPO_PAGAMENTO, VALOR_TOTAL_FRETE = :VALOR_TOTAL_FRETE, CNPJ_EPEF = :CNPJ_EPEF,\n"
      "  CODIGO_BANCO = :CODIGO_BANCO, AGENCIA = :AGENCIA, DIGITO_AGENCIA = :DIGITO_AGENCIA, CHAVE_PIX = :CHAVE_PIX,\n"
      "  VALOR_CONTRATO = NVL(:VALOR_CONTRATO, 0), VALOR_ADIANTAMENTO = NVL(:VALOR_ADIANTAMENTO, 0),\n"
      "  TRANSPORTE_ALTO_DESEMPENHO = NVL(:TRANSPORTE_ALTO_DESEMPENHO, 0),\n"
      "  PERMITE_ANTECIPAR_ADIANTAMENTO = NVL(:PERMITE_ANTECIPAR_ADIANTAMENTO, 0),\n"
      "  ANTECIPACAO_PARCELA = NVL(:ANTECIPACAO_PARCELA, 0)\n"
      " WHERE ID_MDFE_PAGAMENTO_FRETE = :OLD_ID_MDFE_PAGAMENTO_FRETE",
      "DELETE FROM NORVA_FIS.MDFE_PAGAMENTO_FRETE WHERE ID_MDFE_PAGAMENTO_FRETE = :OLD_ID_MDFE_PAGAMENTO_FRETE");
  Q_Lacre = Filho(this, "Q_Lacre",
                  "SELECT * FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = :ID_MDFE ORDER BY ID_MDFE_LACRE", true, UPD_Lacre,
                  "INSERT INTO NORVA_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, LACRE) VALUES (:ID_MDFE_LACRE, :ID_MDFE, :LACRE)",
                  "UPDATE NORVA_FIS.MDFE_LACRE SET LACRE = :LACRE WHERE ID_MDFE_LACRE = :OLD_ID_MDFE_LACRE",
                  "DELETE FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE_LACRE = :OLD_ID_MDFE_LACRE");
  ds_Motorista = Fonte(this, "ds_Motorista", Q_Motorista);
  ds_MDfeCiot = Fonte(this, "ds_MDfeCiot", Q_MDfeCiot);
  ds_ValePedagio = Fonte(this, "ds_ValePedagio", Q_ValePedagio);
  ds_Percurso = Fonte(this, "ds_Percurso", Q_Percurso);
  ds_Contratante = Fonte(this, "ds_Contratante", Q_Contratante);
  ds_PagamentoFrete = Fonte(this, "ds_PagamentoFrete", Q_PagamentoFrete);
  ds_Lacre = Fonte(this, "ds_Lacre", Q_Lacre);

  auto consulta = [this](const std::string& nome, const std::string& sql) { return CriaConsulta(this, nome, sql); };
  // Only vehicles with ATIVO_INATIVO 'A' are found, so an inactive one looks just like an unknown
  // code to the exit handlers. The outer join keeps vehicles that have no owner. PreencheSlot
  // reads the alias DESC_PROPRITARIO in exactly this spelling, so both must change together.
  Q_BuscaVeiculo = consulta(
      "Q_BuscaVeiculo",
      "SELECT EQ.CODIGO_EQUIPAMENTO, SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO_VEICULO,\n"
      "       EQ.RNTRC, EQ.TIPO_RODADO, EQ.NUMERO_PLACA PLACA, EQ.RENAVAM, PR.DESCRICAO DESC_PROPRITARIO\n"
      "  FROM NORVA_FRO.EQUIPAMENTO EQ, NORVA_FRO.PROPRIETARIO PR\n"
      " WHERE PR.CODIGO_PROPRIETARIO(+) = EQ.CODIGO_PROPRIETARIO\n"
      "   AND EQ.ATIVO_INATIVO = 'A'\n"
      "   AND EQ.CODIGO_EQUIPAMENTO = :VEICULO");
  // Both joins are inner: a vehicle with no driver, or whose driver is not in the active employee
  // view, returns no row. TrocaMotoristaVeiculo then leaves the listed drivers alone.
  Q_MotoristaVeiculo = consulta("Q_MotoristaVeiculo",
                                "SELECT F.CODIGO_FUNCIONARIO, EN.CPF_CNPJ, EN.NOME, E.ID_ENTIDADE_MOTORISTA\n"
                                "  FROM NORVA_FRO.EQUIPAMENTO E, NORVA_VEN.ENTIDADE EN, NORVA_RH.V_FUNCIONARIO_ATIVO F\n"
                                " WHERE EN.ID_ENTIDADE = E.ID_ENTIDADE_MOTORISTA\n"
                                "   AND F.ID_ENTIDADE = EN.ID_ENTIDADE\n"
                                "   AND E.CODIGO_EQUIPAMENTO = :VEICULO");
  // The order matters: CarregaVinculados puts the first row in trailer slot 1, the second in slot
  // 2 and the third in slot 3.
  Q_EquipamentoVinculado = consulta("Q_EquipamentoVinculado",
                                    "SELECT CODIGO_EQUIPAMENTO_VINCULADO\n"
                                    "  FROM NORVA_FRO.EQUIPAMENTO_VINCULADO\n"
                                    " WHERE CODIGO_EQUIPAMENTO = :VEICULO\n"
                                    " ORDER BY ID_EQUIPAMENTO_VINCULADO");
  // An aggregate without GROUP BY returns exactly one row, and NVL turns its null sums into 0, so
  // a manifest without documents yields zeros rather than an empty result. Documents of
  // MODELO_TIPO 1, 1 and 3, for example, give QUANTIDADE_CTE 2, QUANTIDADE_NFE 1 and 0 for the
  // other two counts.
  Q_Totais = consulta("Q_Totais",
                      "SELECT NVL(SUM(DECODE(MODELO_TIPO, 4, 1, 0)), 0) QUANTIDADE_NF,\n"
                      "       NVL(SUM(DECODE(MODELO_TIPO, 3, 1, 0)), 0) QUANTIDADE_NFE,\n"
                      "       NVL(SUM(DECODE(MODELO_TIPO, 2, 1, 0)), 0) QUANTIDADE_CT,\n"
                      "       NVL(SUM(DECODE(MODELO_TIPO, 1, 1, 0)), 0) QUANTIDADE_CTE,\n"
                      "       NVL(SUM(VALOR_TOTAL_CARGA), 0) VALOR_TOTAL_CARGA, NVL(SUM(PESO_TOTAL_CARGA), 0) PESO_TOTAL_CARGA\n"
                      "  FROM NORVA_FIS.MDFE_DOCUMENTO\n"
                      " WHERE ID_MDFE = :ID_MDFE");
}

// ---- layout --------------------------------------------------------------------------------

void TF_MDFeDetalhe::CriaVeiculos(TWinControl* p) {
  // The arrays run in parallel, one entry per slot. Slot numbers start at 0 but field names at 1,
  // so slot 0 is bound to VEICULO1_CODIGO and slot 3 to VEICULO4_CODIGO; every method that builds
  // a field name from a slot adds this 1.
  const char* const titulos[] = {"Veículo Principal", "Reboque 1", "Reboque 2", "Reboque 3"};
  const char* const caixas[] = {"edtVeiculo", "edtVeiculo2", "edtVeiculo3", "edtVeiculo4"};
  const char* const botoes[] = {"btnVeiculo", "btnVeiculo2", "btnVeiculo3", "btnVeiculo4"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    // Rows are 44 pixels apart, at 6, 50, 94 and 138, which leaves the RNTRC line at 184 just
    // below the fourth.
    const int topo = 6 + i * 44;
    // Taken by reference so that the controls created below are stored in the form's Slots, where
    // the slot-based methods look for them.
    TSlotVeiculo& s = Slots[i];
    Rotulo(this, p, "lblVeiculo" + n, titulos[i], 8, topo);
    s.edt = Cria<TDBEdit>(this, caixas[i], p);
    s.edt->SetBounds(8, topo + 15, 70, 21);
    s.edt->SetDataField("VEICULO" + n + "_CODIGO");
    s.btn = Cria<TSpeedButton>(this, botoes[i], p);
    s.btn->SetBounds(80, topo + 14, 23, 22);
    s.btn->SetCaption("...");
    s.txtNome = Texto(this, p, "txtVeiculo" + n + "Nome", "VEICULO" + n + "_NOME", 108, topo + 18, 220);
    // This label and the other two are kept in the slot because MostraRotulos shows and hides
    // them; the slot's title label never changes and is not kept.
    s.lblPlaca = Rotulo(this, p, "lblVeiculo" + n + "Placa", "Placa", 336, topo + 18);
    s.txtPlaca = Texto(this, p, "txtVeiculo" + n + "Placa", "VEICULO" + n + "_PLACA", 378, topo + 18, 70);
    s.lblRenavam = Rotulo(this, p, "lblVeiculo" + n + "Renavam", "Renavan", 456, topo + 18);
    s.txtRenavam = Texto(this, p, "txtVeiculo" + n + "Renavam", "VEICULO" + n + "_RENAVAM", 514, topo + 18, 90);
    s.lblProprietario = Rotulo(this, p, "lblVeiculo" + n + "Proprietario", "Proprietário", 612, topo + 18, 84);
    s.txtProprietario =
        Texto(this, p, "txtVeiculo" + n + "Proprietario", "VEICULO" + n + "_PROPRIETARIO", 700, topo + 18, 250);
  }
  // The named members point to the same controls as the slots. Handlers that serve one box use the
  // names, code that loops over vehicles uses Slots, and a change through one is seen through the
  // other.
  edtVeiculo = Slots[0].edt;
  edtVeiculo2 = Slots[1].edt;
  edtVeiculo3 = Slots[2].edt;
  edtVeiculo4 = Slots[3].edt;
  btnVeiculo = Slots[0].btn;
  btnVeiculo2 = Slots[1].btn;
  btnVeiculo3 = Slots[2].btn;
  btnVeiculo4 = Slots[3].btn;
  Rotulo(this, p, "lblTxtRNTRC", "RNTRC do Veículo:", 8, 184, 118);
  // Two RNTRC values stand side by side: this plain label shows the one registered for the vehicle
  // and is filled by edtVeiculoExit, while edtRNTRC is bound to the manifest's own RNTRC field.
  // Neither is copied to the other here.
  txtRNTRC = Cria<TLabel>(this, "txtRNTRC", p);
  txtRNTRC->SetBounds(130, 184, 120, 13);
  txtRNTRC->SetCaption("");
  Rotulo(this, p, "lblRNTRC", "RNTRC", 260, 184);
  edtRNTRC = Cria<TDBEdit>(this, "edtRNTRC", p);
  edtRNTRC->SetBounds(306, 180, 110, 21);
  edtRNTRC->SetDataField("RNTRC");

  pgcMotoristaCiot = Cria<TPageControl>(this, "pgcMotoristaCiot", p);
  pgcMotoristaCiot->SetBounds(8, 208, 950, 220);
  pgcMotoristaCiot->SetAlign(alBottom);
  tabMotorista = Aba(this, pgcMotoristaCiot, "tabMotorista", "Motorista");
  tabCIOT = Aba(this, pgcMotoristaCiot, "tabCIOT", "CIOT");
  grdMotorista = Grade(this, tabMotorista, "grdMotorista", tvMotorista, ds_Motorista,
                       {{"CPF", "CPF", 130}, {"NOME", "Nome", 400}}, false);
  grdMotorista->SetBounds(4, 34, 930, 134);
  btnNovoMotorista = Botao(this, tabMotorista, "btnNovoMotorista", "Inclui Motorista", 4, 4);
  btnAlteraMotorista = Botao(this, tabMotorista, "btnAlteraMotorista", "Altera Motorista", 128, 4);
  btnExcluiMotorista = Botao(this, tabMotorista, "btnExcluiMotorista", "Exclui Motorista", 252, 4);
  // CIOT rows are typed straight into this grid: btnNovoCiotClick appends a row and moves the
  // focus here. Drivers, in contrast, go through their own editor.
  grdCiot = Grade(this, tabCIOT, "grdCiot", tvCiot, ds_MDfeCiot,
                  {{"CNPJ_RESPONSAVEL_CIOT", "CNPJ Responsável CIOT", 180}, {"REGISTRO_CIOT", "Registro CIOT", 160}},
                  true);
  grdCiot->SetBounds(4, 34, 930, 134);
  btnNovoCiot = Botao(this, tabCIOT, "btnNovoCiot", "Inclui CIOT", 4, 4);
  btnExcluiCiot = Botao(this, tabCIOT, "btnExcluiCiot", "Exclui CIOT", 128, 4);
}

// The grids are handed the data sources made by CriaDadosFilhos, so that method has to run before
// this one.
void TF_MDFeDetalhe::CriaTransporte() {
  pgcTransporte = Cria<TPageControl>(this, "pgcTransporte", tabTransporte);
  pgcTransporte->SetAlign(alClient);
  auto aba = [this](const std::string& nome, const std::string& titulo) {
    return Aba(this, pgcTransporte, nome, titulo);
  };
  tabVeiculo = aba("tabVeiculo", "Veículo");
  tabValePedagio = aba("tabValePedagio", "Vale Pedágio");
  tabPercurso = aba("tabPercurso", "Percurso");
  tabContratante = aba("tabContratante", "Contratante");
  tabSeguro = aba("tabSeguro", "Seguro");
  CriaSeguro(tabSeguro);
  tabPagamentoFrete = aba("tabPagamentoFrete", "Pagamento de Frete");
  CriaVeiculos(tabVeiculo);

  btnNovoValePedagio = Botao(this, tabValePedagio, "btnNovoValePedagio", "Inclui Vale Pedágio", 4, 4, 140);
  btnAlteraValePedagio = Botao(this, tabValePedagio, "btnAlteraValePedagio", "Altera Vale Pedágio", 148, 4, 140);
  btnExcluiValePedagio = Botao(this, tabValePedagio, "btnExcluiValePedagio", "Exclui Vale Pedágio", 292, 4, 140);
  grdValePedagio = Grade(this, tabValePedagio, "grdValePedagio", tvValePedagio, ds_ValePedagio,
                         {{"VALE_PEDAGIO_FORNECEDOR_CNPJ", "CNPJ Fornecedor", 150},
                          {"VALE_PEDAGIO_NUM_COMPROVANTE", "Número Comprovante", 150},
                          {"VALE_PEDAGIO_RESPONSAVEL_CNPJ", "CNPJ Responsável pelo Pagamento", 210},
                          {"VALOR", "Valor", 100}},
                         false);
  grdValePedagio->SetBounds(4, 34, 950, 360);

  btnNovoPercurso = Botao(this, tabPercurso, "btnNovoPercurso", "Inclui Percurso", 4, 4);
  btnExcluiPercurso = Botao(this, tabPercurso, "btnExcluiPercurso", "Exclui Percurso", 128, 4);
  grdPercurso = Grade(this, tabPercurso, "grdPercurso", tvPercurso, ds_Percurso,
                      {{"UF_CODIGO", "Código Sefaz", 100}, {"UF", "UF", 50}, {"ESTADO", "Estado", 250}}, false);
  grdPercurso->SetBounds(4, 34, 950, 360);

  // There is no alter button: an existing contracting party is edited in the grid itself, and the
  // edit is posted when the user changes tabs, if not earlier.
  btnNovoContratante = Botao(this, tabContratante, "btnNovoContratante", "Inclui Contratante", 4, 4, 140);
  btnExcluiContratante = Botao(this, tabContratante, "btnExcluiContratante", "Exclui Contratante", 148, 4, 140);
  grdContratante = Grade(this, tabContratante, "grdContratante", tvContratante, ds_Contratante,
                         {{"CNPJ_CONTRATANTE", "CNPJ", 130},
                          {"CPF_CONTRATANTE", "CPF", 110},
                          {"ID_ESTRANGEIRO", "ID Estrangeiro", 110},
                          {"NOME_CONTRATANTE", "Nome", 250},
                          {"NUMERO_CONTRATO", "Nº Contrato", 110},
                          {"VALOR_GLOBAL_CONTRATO", "Valor Global Contrato", 150}},
                         true);
  grdContratante->SetBounds(4, 34, 950, 360);
  grdContratante->SetHint("Utilizar somente no pagamento a prazo");

  B_AddPagFrete = Botao(this, tabPagamentoFrete, "B_AddPagFrete", "Inclui Pagamento", 4, 4, 140);
  B_ModPagFrete = Botao(this, tabPagamentoFrete, "B_ModPagFrete", "Altera Pagamento", 148, 4, 140);
  B_ExcluiPagFrete = Botao(this, tabPagamentoFrete, "B_ExcluiPagFrete", "Exclui Pagamento", 292, 4, 140);
  grdPagamentoFrete = Grade(this, tabPagamentoFrete, "grdPagamentoFrete", tvPagamentoFrete, ds_PagamentoFrete,
                            {{"FANTASIA", "Responsável Pagamento", 250},
                             {"DESC_PAGAMENTO", "Tipo Pagamento", 150},
                             {"VALOR_TOTAL_FRETE", "Valor Frete", 120}},
                            false);
  grdPagamentoFrete->SetBounds(4, 34, 950, 360);
}

void TF_MDFeDetalhe::CriaTotais() {
  TWinControl* p = tabTotais;
  // One row per document count. The first member is the address of a form member, so the loop
  // below can both create the control and store it where the rest of the form expects it.
  struct Total {
    TDBText** texto;
    const char* nome;
    const char* titulo;
    const char* campo;
    int esquerda;
  };
  const Total totais[] = {
      {&txtQuantidadeCTe, "txtQuantidadeCTe", "Quantidade CTe", "TOTAL_QUANTIDADE_CTE", 8},
      {&txtQuantidadeCT, "txtQuantidadeCT", "Quantidade CT Papel", "TOTAL_QUANTIDADE_CT", 160},
      {&txtQuantidadeNFe, "txtQuantidadeNFe", "Quantidade NFe", "TOTAL_QUANTIDADE_NFE", 320},
      {&txtQuantidadeNF, "txtQuantidadeNF", "Quantidade NF Papel", "TOTAL_QUANTIDADE_NF", 472},
  };
  for (const Total& t : totais) {
    // Adding 3 skips the "txt" prefix, so "txtQuantidadeCTe" gives the label name
    // "lblQuantidadeCTe". A name added to the table must keep a three-letter prefix.
    Rotulo(this, p, std::string("lbl") + (t.nome + 3), t.titulo, t.esquerda, 8);
    *t.texto = Texto(this, p, t.nome, t.campo, t.esquerda, 24, 80);
  }
  Rotulo(this, p, "lblValorMercadorias", "Valor Mercadorias", 8, 52);
  // Goods value and gross weight are edit boxes because the user may type them over the computed
  // sums, whereas the four counts above are read-only texts. CarregaTotais treats the two groups
  // differently for the same reason.
  edtValorMercadorias = Cria<TDBEdit>(this, "edtValorMercadorias", p);
  edtValorMercadorias->SetBounds(8, 67, 130, 21);
  edtValorMercadorias->SetDataField("TOTAL_VALOR_MERCADORIA_TRANSP");
  Rotulo(this, p, "lblUnidadeMedida", "Unidade Medida", 160, 52);
  lcbUnidadeMedida = Cria<TDBLookupComboBox>(this, "lcbUnidadeMedida", p);
  lcbUnidadeMedida->SetBounds(160, 67, 120, 21);
  // The manifest stores the CODIGO of the chosen unit; the user sees its DESCRICAO.
  lcbUnidadeMedida->SetDataField("TOTAL_UNIDADE_MEDIDA_CARGA");
  lcbUnidadeMedida->SetListSource(DS_UnidadeMedida);
  lcbUnidadeMedida->SetKeyField("CODIGO");
  lcbUnidadeMedida->SetListField("DESCRICAO");
  Rotulo(this, p, "lblPesoBruto", "Total Peso Bruto", 320, 52);
  edtPesoBruto = Cria<TDBEdit>(this, "edtPesoBruto", p);
  edtPesoBruto->SetBounds(320, 67, 130, 21);
  edtPesoBruto->SetDataField("TOTAL_PESO_BRUTO_CARGA");

  gbLacres = Cria<TGroupBox>(this, "gbLacres", p);
  gbLacres->SetCaption("Lacres");
  gbLacres->SetBounds(8, 100, 400, 290);
  btnNovoLacre = Botao(this, gbLacres, "btnNovoLacre", "Inclui Lacre", 8, 18, 110);
  btnExcluiLacre = Botao(this, gbLacres, "btnExcluiLacre", "Exclui Lacre", 122, 18, 110);
  grdLacre = Grade(this, gbLacres, "grdLacre", tvLacre, ds_Lacre, {{"LACRE", "Lacre", 200}}, false);
  grdLacre->SetBounds(8, 48, 384, 234);
}

// Every control and dataset named here is dereferenced, so this must run after CriaDadosFilhos,
// CriaTransporte and CriaTotais have created them.
void TF_MDFeDetalhe::LigaEventosTransporte() {
  pgcTransporte->OnChange = [this](TObject* s) { pgcTransporteChange(s); };
  edtVeiculo->OnEnter = [this](TObject* s) { edtVeiculoEnter(s); };
  edtVeiculo->OnExit = [this](TObject* s) { edtVeiculoExit(s); };
  // OnChange also fires when the bound field is set by code or another record is shown. Testing
  // the focus keeps those from counting as typing, which on a new manifest would replace the
  // drivers.
  edtVeiculo->OnChange = [this](TObject*) {
    if (edtVeiculo->Focused()) veiculoDigitado = true;
  };
  edtVeiculo2->OnExit = [this](TObject* s) { edtVeiculo2Exit(s); };
  edtVeiculo3->OnExit = [this](TObject* s) { edtVeiculo3Exit(s); };
  edtVeiculo4->OnExit = [this](TObject* s) { edtVeiculo4Exit(s); };
  btnVeiculo->OnClick = [this](TObject* s) { btnVeiculoClick(s); };
  btnVeiculo2->OnClick = [this](TObject* s) { btnVeiculo2Click(s); };
  btnVeiculo3->OnClick = [this](TObject* s) { btnVeiculo3Click(s); };
  btnVeiculo4->OnClick = [this](TObject* s) { btnVeiculo4Click(s); };
  btnNovoMotorista->OnClick = [this](TObject* s) { btnNovoMotoristaClick(s); };
  btnAlteraMotorista->OnClick = [this](TObject* s) { btnAlteraMotoristaClick(s); };
  btnExcluiMotorista->OnClick = [this](TObject* s) { btnExcluiMotoristaClick(s); };
  // A double click takes the same path as the button, so it is ignored too when the button is
  // disabled or the list is empty.
  tvMotorista->OnDblClick = [this](TObject* s) { btnAlteraMotoristaClick(s); };
  btnNovoCiot->OnClick = [this](TObject* s) { btnNovoCiotClick(s); };
  btnExcluiCiot->OnClick = [this](TObject* s) { btnExcluiCiotClick(s); };
  btnNovoValePedagio->OnClick = [this](TObject* s) { btnNovoValePedagioClick(s); };
  btnAlteraValePedagio->OnClick = [this](TObject* s) { btnAlteraValePedagioClick(s); };
  btnExcluiValePedagio->OnClick = [this](TObject* s) { btnExcluiValePedagioClick(s); };
  tvValePedagio->OnDblClick = [this](TObject* s) { btnAlteraValePedagioClick(s); };
  btnNovoPercurso->OnClick = [this](TObject* s) { btnNovoPercursoClick(s); };
  btnExcluiPercurso->OnClick = [this](TObject* s) { btnExcluiPercursoClick(s); };
  btnNovoContratante->OnClick = [this](TObject* s) { btnNovoContratanteClick(s); };
  btnExcluiContratante->OnClick = [this](TObject* s) { btnExcluiContratanteClick(s); };
  B_AddPagFrete->OnClick = [this](TObject* s) { B_AddPagFreteClick(s); };
  B_ModPagFrete->OnClick = [this](TObject* s) { B_ModPagFreteClick(s); };
  B_ExcluiPagFrete->OnClick = [this](TObject* s) { B_ExcluiPagFreteClick(s); };
  tvPagamentoFrete->OnDblClick = [this](TObject* s) { B_ModPagFreteClick(s); };
  btnNovoLacre->OnClick = [this](TObject* s) { btnNovoLacreClick(s); };
  btnExcluiLacre->OnClick = [this](TObject* s) { btnExcluiLacreClick(s); };

  Q_Motorista->AfterInsert = [this](TDataSet* d) { Q_MotoristaAfterInsert(d); };
  Q_Motorista->BeforePost = [this](TDataSet* d) { Q_MotoristaBeforePost(d); };
  Q_MDfeCiot->AfterInsert = [this](TDataSet* d) { Q_MDfeCiotAfterInsert(d); };
  // Abort raises a silent exception, so a key pressed on an existing CIOT row does nothing and
  // shows no message.
  Q_MDfeCiot->BeforeEdit = [](TDataSet*) { Abort(); };
  // Edits are blocked above, so a post can only come from an insert and only that right is
  // checked. The change right would never apply here.
  Q_MDfeCiot->BeforePost = [this](TDataSet* d) { VerificaDireito(NO_Insert, d); };
  Q_MDfeCiot->BeforeDelete = [this](TDataSet* d) { VerificaDireito(NO_Delete, d); };
  Q_ValePedagio->AfterInsert = [this](TDataSet* d) { Q_ValePedagioAfterInsert(d); };
  Q_Percurso->AfterInsert = [this](TDataSet* d) { Q_PercursoAfterInsert(d); };
  // Route rows are posted only after an Append, so here too the insert right is the one that
  // counts.
  Q_Percurso->BeforePost = [this](TDataSet* d) { VerificaDireito(NO_Insert, d); };
  Q_Percurso->BeforeDelete = [this](TDataSet* d) { VerificaDireito(NO_Delete, d); };
  Q_Contratante->AfterInsert = [this](TDataSet* d) { Q_ContratanteAfterInsert(d); };
  // Contracting parties can be both inserted and edited, so their handler picks the right by
  // dataset state and also validates the row.
  Q_Contratante->BeforePost = [this](TDataSet* d) { Q_ContratanteBeforePost(d); };
  Q_Contratante->BeforeDelete = [this](TDataSet* d) { VerificaDireito(NO_Delete, d); };
  Q_PagamentoFrete->AfterInsert = [this](TDataSet* d) { Q_PagamentoFreteAfterInsert(d); };
  Q_PagamentoFrete->BeforePost = [this](TDataSet* d) { Q_PagamentoFreteBeforePost(d); };
  Q_PagamentoFrete->BeforeDelete = [this](TDataSet* d) { Q_PagamentoFreteBeforeDelete(d); };
  Q_Lacre->AfterInsert = [this](TDataSet* d) { Q_LacreAfterInsert(d); };
}

// ---- rights of the writes made at once -----------------------------------------------------

void TF_MDFeDetalhe::VerificaDireito(bool Negado, TDataSet* DataSet) {
  // The flag says the right is denied, so true stops the operation and false lets it pass. Callers
  // need no result: what follows the call runs only when the right is there, because Abort at the
  // end unwinds them.
  if (!Negado) return;
  // The half-made row is dropped first, so that the user is not held in a row that can never be
  // posted. Callers with no row open yet pass nullptr.
  if (DataSet && (DataSet->State() == dsInsert || DataSet->State() == dsEdit)) DataSet->Cancel();
  MessageDlg("Atenção! Operação não permitida, o usuário não tem direito de gravar esta alteração!", mtWarning,
             {mbOK}, 0);
  // Abort raises a silent exception; in a BeforePost or BeforeDelete handler this is also what
  // keeps the dataset from carrying out the write.
  Abort();
}

// ---- vehicles ------------------------------------------------------------------------------

void TF_MDFeDetalhe::PesquisaVeiculo(int Slot) {
  // Offers the vehicles allowed in this slot, writes the chosen code to its field and then runs
  // the slot's exit handler, so that a picked vehicle passes the same checks as a typed one.
  TSlotVeiculo& s = Slots[Slot];
  if (!s.btn->Enabled()) return;
  // When the focus comes from elsewhere, entering box 0 runs edtVeiculoEnter, which notes the old
  // vehicle and resets veiculoDigitado. It must therefore come before the search, not after the
  // flag is set further down.
  if (s.edt->CanFocus()) s.edt->SetFocus();
  // The other slots' vehicles are left out through the session's selection list, never spliced
  // into the statement.
  LimpaClausulaIn(kVeiculosInformados);
  // An empty slot reads as 0 and is not added. This slot's own vehicle is also left out of the
  // list, so it can be picked again.
  for (int i = 0; i < 4; ++i) {
    if (i == Slot) continue;
    const double codigo = Campo("VEICULO" + std::to_string(i + 1) + "_CODIGO")->AsFloat();
    if (codigo != 0) InsereClausulaIn(kVeiculosInformados, Variant(codigo));
  }
  // The NUMERO IS NOT NULL test is essential: in SQL, NOT IN against a list that holds a null is
  // never true, so one null entry would empty the whole search.
  std::string sql =
      "SELECT codigo_equipamento \"Código\", SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(codigo_equipamento), 1, 30) "
      "\"Descrição\", numero_placa \"Placa\", RNTRC\n"
      "  FROM NORVA_FRO.equipamento\n"
      " WHERE ativo_inativo = 'A'\n"
      "   AND codigo_equipamento NOT IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = " +
      std::to_string(kVeiculosInformados) + " AND NUMERO IS NOT NULL)";
  // Trailer slots must not offer the tractor type '03'. NVL keeps vehicles without a type in the
  // list, since comparing a null with '03' would not be true and would drop them.
  if (Slot > 0) sql += "\n   AND NVL(tipo_rodado, ' ') <> '03'";
  const Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
  // Closing the search without a choice leaves the slot and the manifest's state untouched.
  if (Vazio(v)) return;
  if (!EmEdicao()) Main()->Edit();
  // A field set by code is not typing, so the flag is raised by hand; on a new manifest
  // edtVeiculoExit relies on it alone to see that the vehicle changed and to bring in its driver.
  if (Slot == 0) veiculoDigitado = true;
  Campo("VEICULO" + std::to_string(Slot + 1) + "_CODIGO")->SetValue(v);
  // Setting the field does not move the focus, so OnExit would not fire now by itself. The call
  // fills in the vehicle's data at once; it may raise Abort when the vehicle is refused.
  if (s.edt->OnExit) s.edt->OnExit(s.edt);
}

void TF_MDFeDetalhe::btnVeiculoClick(TObject*) { PesquisaVeiculo(0); }
void TF_MDFeDetalhe::btnVeiculo2Click(TObject*) { PesquisaVeiculo(1); }
void TF_MDFeDetalhe::btnVeiculo3Click(TObject*) { PesquisaVeiculo(2); }
void TF_MDFeDetalhe::btnVeiculo4Click(TObject*) { PesquisaVeiculo(3); }

void TF_MDFeDetalhe::MostraRotulos(int Slot, bool Mostrar) {
  // Only the captions are switched. The bound texts beside them go blank by themselves once
  // LimpaSlot has cleared their fields.
  for (TLabel* l : {Slots[Slot].lblPlaca, Slots[Slot].lblRenavam, Slots[Slot].lblProprietario}) l->SetVisible(Mostrar);
}

void TF_MDFeDetalhe::LimpaSlot(int Slot, bool ComCodigo) {
  const std::string n = "VEICULO" + std::to_string(Slot + 1) + "_";
  // Outside an edit nothing is cleared, because writing to a field of a manifest that is only
  // being viewed would raise an error. The exit handlers can therefore call this in any state.
  if (!EmEdicao()) return;
  // Passing false keeps the code, so that a wrong one stays in the box to be corrected while the
  // data of the previous vehicle disappears.
  if (ComCodigo) Campo(n + "CODIGO")->Clear();
  for (const char* c : {"NOME", "PLACA", "RENAVAM", "PROPRIETARIO"}) Campo(n + c)->Clear();
}

void TF_MDFeDetalhe::HabilitaReboques(bool Habilitar) {
  // Starts at 1 because slot 0 is the main vehicle, which decides whether trailers are allowed and
  // must itself stay reachable.
  for (int i = 1; i < 4; ++i) {
    Slots[i].edt->SetEnabled(Habilitar);
    Slots[i].edt->SetColor(Habilitar ? clWindow : clInactiveBorder);
    Slots[i].btn->SetEnabled(Habilitar);
  }
}

bool TF_MDFeDetalhe::VeiculoEmOutroSlot(int Slot) {
  // The slot asked about must be filled: an empty code reads as 0 and would match another empty
  // slot. Both callers test for null first. With codes 10, 20, 10 and none, slot 2 gives true
  // because of slot 0, and slot 1 gives false.
  const double codigo = Campo("VEICULO" + std::to_string(Slot + 1) + "_CODIGO")->AsFloat();
  for (int i = 0; i < 4; ++i)
    if (i != Slot && Campo("VEICULO" + std::to_string(i + 1) + "_CODIGO")->AsFloat() == codigo) return true;
  return false;
}

void TF_MDFeDetalhe::PreencheSlot(int Slot) {
  // Copies from the current row of Q_BuscaVeiculo, so the caller must have opened it for this
  // slot's vehicle and found it not empty.
  const std::string n = "VEICULO" + std::to_string(Slot + 1) + "_";
  // At every exit, also over a manifest saved before or a vehicle an import set: a value already
  // shown is left as it is, so that a row nobody changed stays unmodified.
  if (EmEdicao()) {
    const std::pair<const char*, const char*> campos[] = {
        {"NOME", "DESCRICAO_VEICULO"}, {"PLACA", "PLACA"}, {"RENAVAM", "RENAVAM"}, {"PROPRIETARIO", "DESC_PROPRITARIO"}};
    for (const auto& [campo, origem] : campos) {
      TField* f = Campo(n + campo);
      const Variant valor = Q_BuscaVeiculo->FieldByName(origem)->Value();
      // Null and an empty string both become empty text, so the text comparison alone would miss a
      // change between them; the second test compares the null state.
      if (VarToStr(f->Value()) != VarToStr(valor) || f->IsNull() != VarIsNull(valor)) f->SetValue(valor);
    }
  }
  // Done outside an edit as well, since a saved manifest that is only viewed needs its captions
  // too.
  MostraRotulos(Slot, true);
}

void TF_MDFeDetalhe::edtVeiculoEnter(TObject*) {
  // The code at the moment of entry is what edtVeiculoExit compares with to tell whether the
  // vehicle of an existing manifest was changed.
  veiculoOld = Campo("VEICULO1_CODIGO")->AsFloat();
  veiculoDigitado = false;
}

void TF_MDFeDetalhe::edtVeiculoExit(TObject*) {
  // Besides leaving the box, the search button and the return to the vehicle tab also run this. It
  // checks the code, fills in the vehicle's data, brings in the vehicle's driver if the vehicle
  // changed, and finally opens or clears the trailer slots.
  TField* codigo = Campo("VEICULO1_CODIGO");
  // Without a main vehicle no trailer may remain, so all four slots are emptied, codes included,
  // and the trailer boxes are locked.
  if (codigo->IsNull()) {
    txtRNTRC->SetCaption("");
    HabilitaReboques(false);
    for (int i = 0; i < 4; ++i) {
      MostraRotulos(i, false);
      LimpaSlot(i, true);
    }
    return;
  }
  Q_BuscaVeiculo->Close();
  Q_BuscaVeiculo->ParamByName("VEICULO")->SetValue(codigo->Value());
  Q_BuscaVeiculo->Open();
  // An unknown or inactive vehicle is removed together with its data, and Abort skips the driver
  // and trailer steps, which need a valid one.
  if (Q_BuscaVeiculo->IsEmpty()) {
    MessageDlg("Veículo inválido ou não cadastrado.", mtWarning, {mbOK}, 0);
    LimpaSlot(0, true);
    MostraRotulos(0, false);
    txtRNTRC->SetCaption("");
    if (edtVeiculo->CanFocus()) edtVeiculo->SetFocus();
    Abort();
  }
  // Here the code is left in the box for the user to correct. The check comes before PreencheSlot,
  // so the duplicate's data never reaches the manifest.
  if (VeiculoEmOutroSlot(0)) {
    MessageDlg("Veículo já foi Informado.", mtWarning, {mbOK}, 0);
    if (edtVeiculo->CanFocus()) edtVeiculo->SetFocus();
    Abort();
  }
  PreencheSlot(0);
  // State and comparisons are taken now because TrocaMotoristaVeiculo, further down, saves a new
  // manifest and updates veiculoOld, after which these tests would give other answers.
  const bool inserindo = Main()->State() == dsInsert;
  // On a new manifest the typing flag decides. On an existing one the codes do: entered with 120
  // and left with 135, the vehicle was changed; entered and left with 120, it was not, and the
  // drivers stay as they are.
  const bool trocou = inserindo ? veiculoDigitado : codigo->AsFloat() != veiculoOld;
  // This compares with the value last read from the table instead of the value on entry, so the
  // RNTRC warning below is not repeated over a saved manifest that nobody changed.
  const bool alterado = inserindo ? veiculoDigitado : !(codigo->OldValue() == codigo->Value());
  txtRNTRC->SetCaption(Q_BuscaVeiculo->FieldByName("RNTRC")->AsString());
  // A missing RNTRC only warns; the vehicle is accepted and the remaining steps go on.
  if (Q_BuscaVeiculo->FieldByName("RNTRC")->IsNull() && alterado) {
    MessageDlg("O Número RNTRC do Veículo " + codigo->AsString() + " não foi preenchido no cadastro de Bens.",
               mtWarning, {mbOK}, 0);
    txtRNTRC->SetCaption("");
  }
  const std::string rodado = Q_BuscaVeiculo->FieldByName("TIPO_RODADO")->AsString();
  // The drivers follow the vehicle only when it really changed, otherwise each pass through this
  // box would discard drivers chosen by hand.
  if (trocou && EmEdicao()) TrocaMotoristaVeiculo();
  // Lowered once the change has been dealt with, so that running this again, for instance on a tab
  // change, does not count the same typing twice.
  veiculoDigitado = false;
  // Only a vehicle of type '03', a tractor according to the message in SaidaReboque, pulls
  // trailers. For any other type slots 1 to 3 are locked and emptied, codes included.
  if (rodado != "03") {
    HabilitaReboques(false);
    for (int i = 1; i < 4; ++i) {
      MostraRotulos(i, false);
      LimpaSlot(i, true);
    }
    return;
  }
  // A disabled vehicle box means the vehicles may not be changed at present, so the trailer boxes
  // must not be opened either.
  if (!edtVeiculo->Enabled()) return;
  HabilitaReboques(true);
  if (btnVeiculo->Enabled()) CarregaVinculados();
}

void TF_MDFeDetalhe::CarregaVinculados() {
  // Fills the trailer slots from the trailers linked to the tractor in the fleet register. It
  // writes fields, hence the test for an edit.
  if (!EmEdicao()) return;
  Q_EquipamentoVinculado->Close();
  Q_EquipamentoVinculado->ParamByName("VEICULO")->SetValue(Campo("VEICULO1_CODIGO")->Value());
  Q_EquipamentoVinculado->Open();
  framework::FechaAoSair<TQuery> fecha(Q_EquipamentoVinculado);
  if (Q_EquipamentoVinculado->IsEmpty()) return;
  // Stops at three trailers or at the last link, whichever comes first. Links to 31 and 32 set
  // VEICULO2_CODIGO to 31 and VEICULO3_CODIGO to 32, and VEICULO4_CODIGO keeps what it had.
  for (int i = 1; i < 4 && !Q_EquipamentoVinculado->Eof(); ++i, Q_EquipamentoVinculado->Next())
    Campo("VEICULO" + std::to_string(i + 1) + "_CODIGO")
        ->SetValue(Q_EquipamentoVinculado->FieldByName("CODIGO_EQUIPAMENTO_VINCULADO")->Value());
  // Codes set by code do not trigger OnExit, so the checks and the filling in are run by hand.
  // They come after the loop so that the duplicate check sees all the new codes and none that is
  // about to be replaced.
  edtVeiculo2Exit(edtVeiculo2);
  edtVeiculo3Exit(edtVeiculo3);
  edtVeiculo4Exit(edtVeiculo4);
}

// The vehicle's own driver replaces the listed drivers. The change stays in the drivers' cache
// and is written with the manifest's save; cancelling the manifest drops it.
void TF_MDFeDetalhe::TrocaMotoristaVeiculo() {
  // A new manifest is saved first, so that the driver row inserted below belongs to a manifest
  // already in the table.
  if (Main()->State() == dsInsert) Grava();
  // The save may have left the manifest out of edit, while the rest of edtVeiculoExit still has
  // trailer fields to write.
  if (!EmEdicao()) Main()->Edit();
  // The new vehicle becomes the reference, so a second exit with the same code is not taken for
  // another change.
  veiculoOld = Campo("VEICULO1_CODIGO")->AsFloat();
  Q_MotoristaVeiculo->Close();
  Q_MotoristaVeiculo->ParamByName("VEICULO")->SetValue(Campo("VEICULO1_CODIGO")->Value());
  Q_MotoristaVeiculo->Open();
  framework::FechaAoSair<TQuery> fecha(Q_MotoristaVeiculo);
  // A vehicle without an active driver of its own leaves the list as it was, rather than emptying
  // it.
  if (Q_MotoristaVeiculo->IsEmpty()) return;
  // Both rights are checked before the first row is deleted, so a refusal leaves the list whole.
  // The delete right is needed only if there is something to delete.
  if (!Q_Motorista->IsEmpty()) VerificaDireito(NO_Delete, nullptr);
  VerificaDireito(NO_Insert, nullptr);
  // Each Delete makes the next row current, so starting at the first row and repeating until the
  // list is empty removes them all.
  Q_Motorista->First();
  while (!Q_Motorista->IsEmpty()) Q_Motorista->Delete();
  // Q_MotoristaAfterInsert fills in the key and the manifest's id at this point; only the driver's
  // own data is left to set.
  Q_Motorista->Insert();
  Q_Motorista->FieldByName("ID_ENTIDADE")->SetValue(Q_MotoristaVeiculo->FieldByName("ID_ENTIDADE_MOTORISTA")->Value());
  Q_Motorista->FieldByName("CODIGO_FUNCIONARIO")->SetValue(Q_MotoristaVeiculo->FieldByName("CODIGO_FUNCIONARIO")->Value());
  Q_Motorista->FieldByName("NOME")->SetValue(Q_MotoristaVeiculo->FieldByName("NOME")->Value());
  // The driver row keeps digits only: a register value of 111.222.333-44 is stored as 11122233344.
  Q_Motorista->FieldByName("CPF")->SetAsString(SomenteNumeros(Q_MotoristaVeiculo->FieldByName("CPF_CNPJ")->AsString()));
  try {
    // Post runs Q_MotoristaBeforePost, which refuses an inactive driver with Abort. The handler
    // below first leaves the insert, then undoes the cached deletes, and rethrows so that
    // edtVeiculoExit does not go on to the trailers.
    Q_Motorista->Post();
  } catch (...) {
    // A driver refused by the checks: the listed drivers come back.
    Q_Motorista->Cancel();
    Q_Motorista->CancelUpdates();
    throw;
  }
}

void TF_MDFeDetalhe::AplicaMotoristasPendentes() {
  // Called with a closed or unchanged driver list this does nothing, so the save can call it
  // without checking first.
  if (!Q_Motorista->Active() || !Q_Motorista->UpdatesPending()) return;
  Q_Motorista->ApplyUpdates();
  // Clears the pending marks once the rows are written; without it the same changes would still
  // count as pending. If ApplyUpdates raises, this line is not reached and the changes stay in the
  // cache.
  Q_Motorista->CommitUpdates();
}

void TF_MDFeDetalhe::SaidaReboque(int Slot) {
  // Common exit check for the three trailer boxes, with Slot from 1 to 3. It follows the order
  // used for the main vehicle: empty, unknown, duplicate, wrong type, and only then the filling
  // in.
  TField* codigo = Campo("VEICULO" + std::to_string(Slot + 1) + "_CODIGO");
  auto escondeSeguintes = [this, Slot] {
    // Covers this slot as well as those after it: leaving slot 1 hides the captions of 1, 2 and 3.
    for (int i = Slot; i < 4; ++i) MostraRotulos(i, false);
  };
  if (codigo->IsNull()) {
    LimpaSlot(Slot, false);
    escondeSeguintes();
    return;
  }
  Q_BuscaVeiculo->Close();
  Q_BuscaVeiculo->ParamByName("VEICULO")->SetValue(codigo->Value());
  Q_BuscaVeiculo->Open();
  TDBEdit* caixa = Slots[Slot].edt;
  // The bad code stays in the box for correction. This returns rather than raising, so when
  // CarregaVinculados is the caller the next trailer is still checked.
  if (Q_BuscaVeiculo->IsEmpty()) {
    MessageDlg("Veículo inválido ou não cadastrado.", mtWarning, {mbOK}, 0);
    LimpaSlot(Slot, false);
    escondeSeguintes();
    if (caixa->CanFocus()) caixa->SetFocus();
    return;
  }
  // Here the exit is aborted, and the previous vehicle's name and plate are not replaced by the
  // duplicate's.
  if (VeiculoEmOutroSlot(Slot)) {
    MessageDlg("Veículo já foi Informado.", mtWarning, {mbOK}, 0);
    if (caixa->CanFocus()) caixa->SetFocus();
    Abort();
  }
  // The search already hides tractors from the trailer slots, but a typed code or a linked vehicle
  // does not pass through it, so the type is tested here again.
  if (Q_BuscaVeiculo->FieldByName("TIPO_RODADO")->AsString() == "03") {
    MessageDlg("Já foi informado um Veículo com o Tipo Rodado Cavalo Mecânico.", mtWarning, {mbOK}, 0);
    if (caixa->CanFocus()) caixa->SetFocus();
    Abort();
  }
  PreencheSlot(Slot);
}

void TF_MDFeDetalhe::edtVeiculo2Exit(TObject*) { SaidaReboque(1); }
void TF_MDFeDetalhe::edtVeiculo3Exit(TObject*) { SaidaReboque(2); }
void TF_MDFeDetalhe::edtVeiculo4Exit(TObject*) { SaidaReboque(3); }

// ---- drivers, toll vouchers, seals ---------------------------------------------------------

void TF_MDFeDetalhe::Q_MotoristaAfterInsert(TDataSet*) {
  // The key comes from the sequence when the row is created, not when it is posted, and the
  // manifest's id ties the row to its parent. The other child datasets do the same in their own
  // AfterInsert handlers.
  Q_Motorista->FieldByName("ID_MDFE_MOTORISTA")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_MOTORISTA"));
  Q_Motorista->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::Q_MotoristaBeforePost(TDataSet*) {
  TField* funcionario = Q_Motorista->FieldByName("CODIGO_FUNCIONARIO");
  // A code of 0 counts as no driver, just like null.
  if (funcionario->IsNull() || funcionario->AsFloat() == 0) {
    MessageDlg("Motorista não Informado!", mtWarning, {mbOK}, 0);
    Abort();
  }
  // The entity is looked up again from the employee code at every post, so changing the employee
  // in an existing row cannot leave the previous person's entity behind.
  const Variant entidade =
      BuscaCampo("NORVA_RH.V_FUNCIONARIO_ATIVO", "ID_ENTIDADE", "CODIGO_FUNCIONARIO", "", funcionario->Value());
  Q_Motorista->FieldByName("ID_ENTIDADE")->SetValue(entidade);
  // An employee for whom no entity was found is checked as entity 0. A result of 0 means inactive
  // and stops the post.
  if (RetornaEntidadeAtiva(Vazio(entidade) ? 0 : entidade.AsDouble()) == 0) {
    MessageDlg("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    Abort();
  }
}

// New (0), alter (1) or delete (2) of a child row in its sub-editor, each only while its button
// is enabled; the manifest is saved first while it is being edited.
void TF_MDFeDetalhe::AcaoSubEditor(TSpeedButton* Botao, TF_DetailGrid5* Editor, TQuery* Dados, int Acao) {
  // Tested before anything else, so that clicking alter or delete on an empty list does not save
  // the manifest for nothing.
  if (!Botao->Enabled() || (Acao > 0 && Dados->IsEmpty())) return;
  // The delete right is checked before the save, so a refused delete leaves the manifest as it
  // was, still being edited.
  if (Acao == 2) VerificaDireito(NO_Delete, nullptr);
  GravaAntes(false);
  if (Acao == 0)
    Editor->NovoRegistro(Dados);
  else if (Acao == 1)
    Editor->AlteraRegistro(Dados);
  else
    Editor->ExcluiRegistro(Dados, true, 0);
}

void TF_MDFeDetalhe::btnNovoMotoristaClick(TObject*) { AcaoSubEditor(btnNovoMotorista, F_MDFeDetalheMotorista, Q_Motorista, 0); }

void TF_MDFeDetalhe::btnAlteraMotoristaClick(TObject*) { AcaoSubEditor(btnAlteraMotorista, F_MDFeDetalheMotorista, Q_Motorista, 1); }

void TF_MDFeDetalhe::btnExcluiMotoristaClick(TObject*) { AcaoSubEditor(btnExcluiMotorista, F_MDFeDetalheMotorista, Q_Motorista, 2); }

void TF_MDFeDetalhe::Q_ValePedagioAfterInsert(TDataSet*) {
  Q_ValePedagio->FieldByName("ID_MDFE_VALE_PEDAGIO")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_VALE_PEDAGIO"));
  Q_ValePedagio->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::btnNovoValePedagioClick(TObject*) { AcaoSubEditor(btnNovoValePedagio, F_MDFeDetalheValePedagio, Q_ValePedagio, 0); }

void TF_MDFeDetalhe::btnAlteraValePedagioClick(TObject*) { AcaoSubEditor(btnAlteraValePedagio, F_MDFeDetalheValePedagio, Q_ValePedagio, 1); }

void TF_MDFeDetalhe::btnExcluiValePedagioClick(TObject*) { AcaoSubEditor(btnExcluiValePedagio, F_MDFeDetalheValePedagio, Q_ValePedagio, 2); }

void TF_MDFeDetalhe::Q_LacreAfterInsert(TDataSet*) {
  Q_Lacre->FieldByName("ID_MDFE_LACRE")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_LACRE"));
  Q_Lacre->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::btnNovoLacreClick(TObject*) { AcaoSubEditor(btnNovoLacre, F_MDFeDetalheLacre, Q_Lacre, 0); }

void TF_MDFeDetalhe::btnExcluiLacreClick(TObject*) { AcaoSubEditor(btnExcluiLacre, F_MDFeDetalheLacre, Q_Lacre, 2); }

// ---- CIOT and route ------------------------------------------------------------------------

void TF_MDFeDetalhe::Q_MDfeCiotAfterInsert(TDataSet*) {
  Q_MDfeCiot->FieldByName("ID_MDFE_CIOT")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe_ciot"));
  Q_MDfeCiot->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::btnNovoCiotClick(TObject*) {
  if (!btnNovoCiot->Enabled()) return;
  GravaAntes(true);
  // The row stays open for typing in the grid. The insert right is checked only when it is posted,
  // by the BeforePost handler, which then cancels the row if the right is missing.
  Q_MDfeCiot->Append();
  if (grdCiot->CanFocus()) grdCiot->SetFocus();
}

void TF_MDFeDetalhe::btnExcluiCiotClick(TObject*) {
  if (!btnExcluiCiot->Enabled()) return;
  GravaAntes(true);
  // A row still being typed is not in the table yet, so cancelling it is enough: no delete
  // statement is sent and no delete right is needed.
  if (Q_MDfeCiot->State() == dsInsert) {
    Q_MDfeCiot->Cancel();
    return;
  }
  if (!Q_MDfeCiot->IsEmpty()) Q_MDfeCiot->Delete();
}

void TF_MDFeDetalhe::Q_PercursoAfterInsert(TDataSet*) {
  Q_Percurso->FieldByName("ID_MDFE_UF_PERCURSO")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe_uf_percurso"));
  Q_Percurso->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

void TF_MDFeDetalhe::btnNovoPercursoClick(TObject*) {
  if (!btnNovoPercurso->Enabled()) return;
  GravaAntes(true);
  if (grdPercurso->CanFocus()) grdPercurso->SetFocus();
  struct Reabertura {
    TQuery* q;
    // Runs on every way out, whether the search is closed without a choice, the row is posted or
    // an error is raised. It drops an unfinished insert and re-reads the list, which also brings
    // in the state name that a new row lacks.
    ~Reabertura() {
      if (q->State() == dsInsert) q->Cancel();
      q->Close();
      q->Open();
    }
  } reabre{Q_Percurso};
  const Variant uf = F_PesquisaGlobal5->Open(
      "SELECT UF \"UF\", NOME \"Nome\", CODIGO_ORGAO_SEFAZ \"Código Sefaz\"\n"
      "  FROM NORVA_MAT.ESTADO\n"
      " ORDER BY UF",
      1, 2, 3, pgWordSearch, "");
  // Even this early return passes through the destructor above, so the route is read again.
  if (Vazio(uf)) return;
  Q_Percurso->Append();
  Q_Percurso->FieldByName("UF")->SetValue(uf);
  // The tax office code is copied from the state table into the route row, so the stored row
  // carries both the letters and the number.
  Q_Percurso->FieldByName("UF_CODIGO")->SetValue(BuscaCampo("NORVA_MAT.estado", "codigo_orgao_sefaz", "uf", "", uf));
  // The insert right is checked inside this Post; when it is denied the row is cancelled and Abort
  // unwinds through the reopening guard.
  Q_Percurso->Post();
}

void TF_MDFeDetalhe::btnExcluiPercursoClick(TObject*) {
  if (!btnExcluiPercurso->Enabled()) return;
  // The question comes first and the right is checked afterwards, in the BeforeDelete handler, so
  // a user without it is refused only after confirming.
  if (MessageDlg("Deseja excluir registro?", mtConfirmation, mbYesNo, 0) != mrYes) return;
  if (!Q_Percurso->IsEmpty()) Q_Percurso->Delete();
}

// ---- contracting parties -------------------------------------------------------------------

void TF_MDFeDetalhe::Q_ContratanteAfterInsert(TDataSet*) {
  Q_Contratante->FieldByName("ID_MDFE_CONTRATANTE")->SetAsFloat(RetornaSequence("norva_fis.sq_mdfe_contratante"));
  Q_Contratante->FieldByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
}

std::string TF_MDFeDetalhe::ValidaParContrato() {
  // Contract number and global value must be given together or not at all. An empty result means
  // the current row is in order; otherwise the text is the message, left to the caller to show. An
  // empty list is still checked while its first row is being inserted.
  if (!Q_Contratante->Active() || (Q_Contratante->IsEmpty() && Q_Contratante->State() != dsInsert)) return {};
  const std::string numero = Aparado(Q_Contratante->FieldByName("NUMERO_CONTRATO"));
  const std::string valor = Aparado(Q_Contratante->FieldByName("VALOR_GLOBAL_CONTRATO"));
  if (numero.empty() && valor.empty()) return {};
  // Reached only when at least one of the two is filled, so an empty number here means the value
  // stands alone. A number of 77 without a value falls through to the next test instead.
  if (numero.empty())
    return "Atenção! É obrigatório o preenchimento do \"Nº Contrato\" quando  \"Valor Global Contrato\" for informado. "
           "Por favor Verificar! ";
  if (valor.empty())
    return "Atenção! É obrigatório o preenchimento do \"Valor Global Contrato\" quando \"Nº Contrato\" for informado. "
           "Por favor Verificar! ";
  return {};
}

void TF_MDFeDetalhe::MostraContratante() {
  // The outer page is chosen before the inner one, so the user ends up looking at the row the
  // message is about, wherever the save was started.
  pgcPrincipal->SetActivePage(tabTransporte);
  pgcTransporte->SetActivePage(tabContratante);
}

std::string TF_MDFeDetalhe::ValidaContratante(TDataSet* DataSet) {
  // The checks below run in order and the first failure is returned, so the user sees one message
  // at a time. An empty result means the row may be posted.
  auto vazio = [DataSet](const char* campo) { return Aparado(DataSet->FieldByName(campo)).empty(); };
  if (vazio("NOME_CONTRATANTE"))
    return "Atenção! É obrigatório o preenchimento do \"Nome\" do Contratante. Por favor Verificar! ";
  // Any one of the three documents is enough; more than one is not refused.
  if (vazio("CNPJ_CONTRATANTE") && vazio("CPF_CONTRATANTE") && vazio("ID_ESTRANGEIRO"))
    return "Atenção! É obrigatório o preenchimento do Documento do Contratante(CNPJ ou CPF ou ID Estrangeiro) . Por "
           "favor Verificar! ";
  const std::string par = ValidaParContrato();
  if (!par.empty()) {
    MostraContratante();
    return par;
  }
  std::string valor = Aparado(DataSet->FieldByName("VALOR_GLOBAL_CONTRATO"));
  std::string limpo;
  for (char c : valor)
    if (c != ',' && c != ' ') limpo += c;
  // Counts the characters left after commas and blanks are removed, since 13 whole digits and 2
  // decimals make 15. So 1234567890123,45 has 15 and passes, while 12345678901234,56 has 16 and is
  // refused.
  if (Trim(limpo).size() > 15) {
    MostraContratante();
    return "Atenção! O valor do campo \"Valor Global Contrato\" é maior que o permitido [15 posições, sendo 13 "
           "inteiras e 2 decimais]. Por favor Verificar! ";
  }
  return {};
}

void TF_MDFeDetalhe::Q_ContratanteBeforePost(TDataSet* DataSet) {
  // The dataset's state tells a new row from a changed one and so selects the right. A missing
  // right cancels the row, whereas a failed validation below leaves it open so that the user can
  // correct it.
  VerificaDireito(DataSet->State() == dsInsert ? NO_Insert : NO_Update, DataSet);
  const std::string falha = ValidaContratante(DataSet);
  if (falha.empty()) return;
  MessageDlg(falha, mtError, {mbOK}, 0);
  Abort();
}

void TF_MDFeDetalhe::btnNovoContratanteClick(TObject*) {
  if (!btnNovoContratante->Enabled()) return;
  GravaAntes(true);
  Q_Contratante->Append();
  if (grdContratante->CanFocus()) grdContratante->SetFocus();
}

void TF_MDFeDetalhe::btnExcluiContratanteClick(TObject*) {
  if (!btnExcluiContratante->Enabled()) return;
  GravaAntes(true);
  if (Q_Contratante->State() == dsInsert) {
    Q_Contratante->Cancel();
    return;
  }
  // Changes still being typed are dropped first, so the row is deleted as it stands in the table
  // and its unfinished content is not validated.
  if (Q_Contratante->State() == dsEdit) Q_Contratante->Cancel();
  if (!Q_Contratante->IsEmpty()) Q_Contratante->Delete();
}

void TF_MDFeDetalhe::PostaContratante() {
  // Only a change to an existing row is posted. A new row that is still being filled in is left
  // open, as posting it would run the mandatory-field checks too early.
  if (Q_Contratante->State() == dsEdit) Q_Contratante->Post();
}

void TF_MDFeDetalhe::pgcTransporteChange(TObject*) {
  // Coming back to the vehicle tab runs the exit logic again, which restores the captions, the
  // RNTRC label and the locking of the trailer boxes for the current manifest.
  if (pgcTransporte->ActivePage() == tabVeiculo) edtVeiculoExit(edtVeiculo);
  PostaContratante();
}

// ---- freight payments ----------------------------------------------------------------------

void TF_MDFeDetalhe::AbrePagamentosFrete() {
  // Reads the payments of the current manifest afresh. The parameter is set between Close and Open
  // because a new value takes effect only when the query is opened.
  Q_PagamentoFrete->Close();
  Q_PagamentoFrete->ParamByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  Q_PagamentoFrete->Open();
  // The formats are set after opening, when the fields are there to take them. With Brazilian
  // settings 1234.5 is then shown as 1.234,50.
  for (const char* c : {"VALOR_TOTAL_FRETE", "VALOR_CONTRATO", "VALOR_ADIANTAMENTO"})
    Q_PagamentoFrete->FieldByName(c)->SetDisplayFormat(",0.00");
  Q_PagamentoFrete->FieldByName("CNPJ_EPEF")->SetEditMask(MASK_CNPJ);
  // Payments can be changed only while SITUACAO_FECHAMENTO is 'A'; any other value, null included,
  // disables all three buttons. Alter and delete also need a payment to work on, which is why this
  // is evaluated again after each action.
  const bool aberto = Campo("SITUACAO_FECHAMENTO")->AsString() == "A";
  B_AddPagFrete->SetEnabled(aberto);
  B_ModPagFrete->SetEnabled(aberto && !Q_PagamentoFrete->IsEmpty());
  B_ExcluiPagFrete->SetEnabled(aberto && !Q_PagamentoFrete->IsEmpty());
}

void TF_MDFeDetalhe::AcaoPagamento(int Acao) {
  // The editor comes from a factory that may not be set. This is tested first, before anything has
  // been created that would need freeing.
  if (!CriaEditorPagamentoFrete) throw Exception("Editor de pagamento de frete indisponível nesta versão.");
  // The editor is this one's for the action only: freed, and the payments re-read, also on error.
  struct Uso {
    TF_MDFeDetalhe* f;
    TF_DetailGrid5* editor;
    // The editor is freed before the query is closed and reopened, so it is no longer working on
    // the dataset when its rows are replaced.
    ~Uso() {
      editor->Free();
      f->AbrePagamentosFrete();
    }
  } uso{this, CriaEditorPagamentoFrete(this)};
  if (Acao == 0)
    uso.editor->NovoRegistro(Q_PagamentoFrete);
  else if (Acao == 1)
    uso.editor->AlteraRegistro(Q_PagamentoFrete);
  else
    uso.editor->ExcluiRegistro(Q_PagamentoFrete, true, 0);
}

void TF_MDFeDetalhe::B_AddPagFreteClick(TObject*) {
  if (!B_AddPagFrete->Enabled()) return;
  // The manifest is saved before a new payment is made: the payment query joins the MDFE table, so
  // a payment would not be listed without the manifest's row. Altering and deleting start from a
  // payment already listed and skip this.
  GravaAntes(false);
  AcaoPagamento(0);
}

void TF_MDFeDetalhe::B_ModPagFreteClick(TObject*) {
  if (!B_ModPagFrete->Enabled()) return;
  AcaoPagamento(1);
}

void TF_MDFeDetalhe::B_ExcluiPagFreteClick(TObject*) {
  if (!B_ExcluiPagFrete->Enabled()) return;
  // Checked before the editor is created, so a refusal has nothing to clean up.
  VerificaDireito(NO_Delete, nullptr);
  AcaoPagamento(2);
}

void TF_MDFeDetalhe::Q_PagamentoFreteAfterInsert(TDataSet*) {
  auto f = [this](const char* nome) { return Q_PagamentoFrete->FieldByName(nome); };
  f("ID_MDFE_PAGAMENTO_FRETE")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_PAGAMENTO_FRETE"));
  f("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  // The issuer is proposed as the party responsible for the payment; the user can change it in the
  // editor.
  f("ID_RESPONSAVEL_PAGAMENTO")->SetValue(Campo("EMITENTE_ID_ENTIDADE")->Value());
  // These start at 0 so that none is stored as null. For VALOR_CONTRATO this is only a starting
  // point, since Q_PagamentoFreteBeforePost demands a value above zero.
  for (const char* c : {"VALOR_CONTRATO", "VALOR_ADIANTAMENTO", "TRANSPORTE_ALTO_DESEMPENHO",
                        "PERMITE_ANTECIPAR_ADIANTAMENTO", "ANTECIPACAO_PARCELA"})
    f(c)->SetAsInteger(0);
}

void TF_MDFeDetalhe::ExcluiFilhosPagamentoFrete(double IdPagamentoFrete) {
  // Components and instalments of the payment are removed from both tables. A table name cannot be
  // bound as a parameter, so it is taken from this fixed list, while the payment's id is bound.
  for (const char* tabela : {"NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE", "NORVA_FIS.MDFE_PAGAMENTO_PRAZO"}) {
    auto q = framework::ConsultaAvulsa(std::string("DELETE FROM ") + tabela +
                                       " cc where cc.ID_MDFE_PAGAMENTO_FRETE = :id_cte_pagamento_frete");
    q->ParamByName("id_cte_pagamento_frete")->SetAsFloat(IdPagamentoFrete);
    q->ExecSQL();
  }
}

void TF_MDFeDetalhe::Q_PagamentoFreteBeforeDelete(TDataSet*) {
  // Done before the payment itself is deleted, so that its child rows are not left pointing to a
  // payment that no longer exists.
  ExcluiFilhosPagamentoFrete(Q_PagamentoFrete->FieldByName("ID_MDFE_PAGAMENTO_FRETE")->AsFloat());
}

void TF_MDFeDetalhe::Q_PagamentoFreteBeforePost(TDataSet*) {
  auto f = [this](const char* nome) { return Q_PagamentoFrete->FieldByName(nome); };
  // Shows the message and raises Abort, so the first failed check ends the method and the payment
  // stays open for correction. The checks below can therefore assume that all earlier ones passed.
  auto erro = [](const std::string& texto) {
    MessageDlg(texto, mtError, {mbOK}, 0);
    Abort();
  };
  // Blanks count as not filled in for all three flags, which together decide which way of payment
  // the row describes.
  const bool semBanco = Aparado(f("CODIGO_BANCO")).empty();
  const bool semAgencia = Aparado(f("AGENCIA")).empty();
  const bool semIpef = Aparado(f("CNPJ_EPEF")).empty();
  if (f("ID_RESPONSAVEL_PAGAMENTO")->IsNull()) erro("É necessário informar o Responsável Pagamento. Por favor, verifique!");
  if (f("TIPO_PAGAMENTO")->IsNull()) erro("É necessário informar o Tipo do Pagamento. Por favor, verifique!");
  if (f("VALOR_TOTAL_FRETE")->IsNull()) erro("É necessário informar o Valor Total do Frete. Por favor, verifique!");
  // With neither bank nor agency the payment must go through an IPEF. A PIX key alone does not
  // satisfy this.
  if (semBanco && semAgencia && f("CNPJ_EPEF")->IsNull())
    erro("É necessário informar o CNPJ da IPEF. Por favor, verifique!");
  // The two ways exclude each other: bank and agency both given, plus an IPEF, is refused.
  if (!semBanco && !semAgencia && !semIpef)
    erro("Atenção! O Campo \"CNPJ da IPEF\" só deverá ser informado quando os campo \"Banco\" e \"Agencia\" não forem "
         "informados. ");
  // Without a PIX key and without an IPEF, bank and agency are both required. A bank code alone
  // passes the first test and is stopped by the one for the agency.
  if (f("CHAVE_PIX")->IsNull() || f("CHAVE_PIX")->AsString().empty()) {
    if (f("CODIGO_BANCO")->IsNull() && semIpef) erro("É obrigatório informar o Código do Banco. Por favor, verifique!");
    const bool comAgencia = !f("AGENCIA")->IsNull() && !f("AGENCIA")->AsString().empty();
    if (!comAgencia && semIpef) erro("É obrigatório informar a Agência. Por favor, verifique!");
  }
  // An IPEF always needs the PIX key as well, so the block above, which lets an IPEF without a key
  // through, does not have the last word.
  if (!semIpef && Aparado(f("CHAVE_PIX")).empty())
    erro("Atenção! Quando o campo \"CNPJ da IPEF\" for informado é necessário informar o campo \"Chave PIX\".");
  if (!semIpef && !ValidaCNPJ(f("CNPJ_EPEF")->AsString())) erro("CNPJ Inválido. Por favor, verifique!");
  // Null is tested apart from zero to give it its own message; read as a number, null would be 0
  // and get the text meant for a value that is too low.
  if (f("VALOR_CONTRATO")->IsNull()) erro("É necessário informar o Valor Contrato. Por favor, verifique!");
  if (f("VALOR_CONTRATO")->AsFloat() <= 0)
    erro("É necessário que o Valor Contrato seja Maior que Zero. Por favor, verifique!");
}

// ---- totals --------------------------------------------------------------------------------

void TF_MDFeDetalhe::AtualizaTotais() {
  // Drivers replaced by a vehicle change wait in the cache for the save; they are not re-read.
  AbreDocumentos();
  if (!Q_Motorista->UpdatesPending()) Reabre(Q_Motorista);
  Reabre(Q_Lacre);
  // CarregaTotais writes to the manifest's fields, which needs an edit; the save at the end then
  // stores the new totals.
  if (!EmEdicao()) Main()->Edit();
  // The documents have changed, so sums typed earlier are replaced too, not just the counts.
  CarregaTotais(true);
  GravaAntes(false);
}

void TF_MDFeDetalhe::CarregaTotais(bool Sempre) {
  // The sums are taken from the document table, not from the rows on screen, so a document counts
  // only once it is stored. The manifest must be in edit when this is called.
  Q_Totais->Close();
  Q_Totais->ParamByName("ID_MDFE")->SetValue(Campo("ID_MDFE")->Value());
  Q_Totais->Open();
  auto total = [this](const char* destino, const char* origem) {
    Campo(destino)->SetValue(Q_Totais->FieldByName(origem)->Value());
  };
  // The four counts are always overwritten, since the user has no box to type them in.
  total("TOTAL_QUANTIDADE_CTE", "QUANTIDADE_CTE");
  total("TOTAL_QUANTIDADE_CT", "QUANTIDADE_CT");
  total("TOTAL_QUANTIDADE_NFE", "QUANTIDADE_NFE");
  total("TOTAL_QUANTIDADE_NF", "QUANTIDADE_NF");
  // Typed sums stay on tab entry; an update after an import replaces them.
  if (Sempre || Campo("TOTAL_VALOR_MERCADORIA_TRANSP")->AsFloat() == 0)
    total("TOTAL_VALOR_MERCADORIA_TRANSP", "VALOR_TOTAL_CARGA");
  // Zero or null counts as not typed. On tab entry a typed weight of 5000 stays even if the
  // documents add up to 4800; with Sempre true it becomes 4800.
  if (Sempre || Campo("TOTAL_PESO_BRUTO_CARGA")->AsFloat() == 0) total("TOTAL_PESO_BRUTO_CARGA", "PESO_TOTAL_CARGA");
}
