/*
 * Builds in code the form that edits one toll-voucher row. The constructor creates two lookup
 * queries, links each to a data source and lays out labelled edits and combo boxes that know their
 * field names but not yet their record. Liga then hands them the caller's data source, so it has
 * to be called before the form can show or change a row. FormShow re-runs both lookups each time
 * the form appears.
 */
#include "U_MDFeDetalheValePedagio.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"

using framework::Cria;
using framework::CriaConsulta;

TF_MDFeDetalheValePedagio* F_MDFeDetalheValePedagio = nullptr;

namespace {

// View is joined straight into the SQL text, so pass a constant name, never typed input. It must
// expose CODIGO and DESCRICAO; code 1 with description X comes back with TIPO '1 - X'.
TQuery* Lista(TComponent* Owner, const std::string& Name, const std::string& View) {
  return CriaConsulta(Owner, Name, "SELECT CODIGO, DESCRICAO, CODIGO || \' - \' || DESCRICAO TIPO FROM " + View + " ORDER BY CODIGO");
}

}  // namespace

TF_MDFeDetalheValePedagio::TF_MDFeDetalheValePedagio(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheValePedagio");
  SetCaption("Detalhe MDFe Vale Pedágio");
  SetBounds(0, 0, 560, 260);
  Q_ViewTipo = Lista(this, "Q_ViewTipo", "NORVA_FIS.V_TIPO_VALE_PEDAGIO");
  Q_ViewCombinacaoVeicular = Lista(this, "Q_ViewCombinacaoVeicular", "NORVA_FIS.V_COMBINACAO_VEICULAR");
  DS_ViewTipo = Cria<TDataSource>(this, "DS_ViewTipo");
  DS_ViewTipo->SetDataSet(Q_ViewTipo);
  DS_ViewCombinacaoVeicular = Cria<TDataSource>(this, "DS_ViewCombinacaoVeicular");
  DS_ViewCombinacaoVeicular->SetDataSet(Q_ViewCombinacaoVeicular);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  // The lambdas below capture topo by reference and move it down 28 per row, so the order of calls
  // is the order on screen: 12, 40, 68, 96, 124, 152.
  int topo = 12;
  auto rotulo = [this, &topo](const std::string& nome, const std::string& titulo) {
    auto* l = Cria<TLabel>(this, nome, pnlDados);
    l->SetCaption(titulo);
    l->SetBounds(8, topo + 3, 190, 13);
  };
  auto caixa = [this, &topo, &rotulo](const std::string& nome, const std::string& rotuloNome, const std::string& titulo,
                                      const std::string& campo, int largura) {
    // The label must be placed before topo advances, or it would sit beside the next row.
    rotulo(rotuloNome, titulo);
    auto* e = Cria<TDBEdit>(this, nome, pnlDados);
    e->SetBounds(200, topo, largura, 21);
    e->SetDataField(campo);
    topo += 28;
    return e;
  };
  edtCnpjFornecedor = caixa("edtCnpjFornecedor", "lblCnpjFornecedor", "CNPJ Fornecedor", "VALE_PEDAGIO_FORNECEDOR_CNPJ", 150);
  edtNumeroComprovante =
      caixa("edtNumeroComprovante", "lblNumeroComprovante", "Número Comprovante", "VALE_PEDAGIO_NUM_COMPROVANTE", 150);
  edtCnpjResponsavelPagamento = caixa("edtCnpjResponsavelPagamento", "lblCnpjResponsavelPagamento",
                                      "CNPJ Responsável Pagamento", "VALE_PEDAGIO_RESPONSAVEL_CNPJ", 150);
  for (TDBEdit* e : {edtCnpjFornecedor, edtNumeroComprovante, edtCnpjResponsavelPagamento}) e->SetCharCase(ecUpperCase);
  DBEditValor = caixa("DBEditValor", "lblValor", "Valor", "VALOR", 100);
  auto lista = [this, &topo, &rotulo](const std::string& nome, const std::string& rotuloNome,
                                      const std::string& titulo, const std::string& campo, TDataSource* fonte) {
    rotulo(rotuloNome, titulo);
    auto* c = Cria<TDBLookupComboBox>(this, nome, pnlDados);
    c->SetBounds(200, topo, 330, 21);
    c->SetDataField(campo);
    // The list source supplies the choices, while the record's source comes later from Liga.
    // CODIGO is what gets stored in campo; TIPO here is the joined text built by Lista.
    c->SetListSource(fonte);
    c->SetKeyField("CODIGO");
    c->SetListField("TIPO");
    topo += 28;
    return c;
  };
  lcbTipo = lista("lcbTipo", "lblTipo", "Tipo", "TIPO", DS_ViewTipo);
  lcbCombinacaoVeicular = lista("lcbCombinacaoVeicular", "lblCombinacaoVeicular", "Combinação Veicular",
                                "COMBINACAO_VEICULAR", DS_ViewCombinacaoVeicular);
}

void TF_MDFeDetalheValePedagio::Liga(TDataSource* Fonte) {
  for (TDBEdit* e : {edtCnpjFornecedor, edtNumeroComprovante, edtCnpjResponsavelPagamento, DBEditValor})
    e->SetDataSource(Fonte);
  lcbTipo->SetDataSource(Fonte);
  lcbCombinacaoVeicular->SetDataSource(Fonte);
}

void TF_MDFeDetalheValePedagio::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = edtCnpjFornecedor;
}

void TF_MDFeDetalheValePedagio::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // SetFocus raises an error on a control that cannot take focus, hence the test.
  if (edtCnpjFornecedor->CanFocus()) edtCnpjFornecedor->SetFocus();
  for (TQuery* q : {Q_ViewTipo, Q_ViewCombinacaoVeicular}) {
    // An open query keeps its old rows; closing it first makes Open read the view again.
    q->Close();
    q->Open();
  }
}
