/*
 * Sets up a consultation form's tool bar on top of TF_Single_Form5 and re-sorts a grid's query by
 * column. The sort leaves a marker comment in the SQL, by which the next call finds the clause to
 * replace.
 */
#include "C_Consult_Form5.h"

#include "C_BotaoBarra.h"
#include "framework/C_Componentes.h"
#include "db/Query.h"

using framework::Cria;

namespace {

TSpeedButton* Botao(TF_Consult_Form5* f, const std::string& name, const std::string& caption, const std::string& hint) {
  return printing::CriaBotaoBarra(f, f->ToolBar1, name, caption, hint);
}

const std::string kMarcaOrderBy = "/* Clausula ORDER BY */";

}  // namespace

TF_Consult_Form5::TF_Consult_Form5(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_Consult_Form5");
  SetCaption("F_Consult_Form5");
  B_Sair->SetHint("Fechar a janela");
  ToolButton1 = Cria<TToolButton>(this, "ToolButton1", ToolBar1);
  ToolButton1->SetStyle(tbsDivider);
  B_Localiza = Botao(this, "B_Localiza", "&Localizar", "Localiza um registro");
  b_detalhe = Botao(this, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
  b_imprime = Botao(this, "b_imprime", "&Imprime", "Imprimir os dados da consulta");
  b_grafico = Botao(this, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
  b_grafico->SetVisible(false);
  PrintDialog1 = Cria<TPrintDialog>(this, "PrintDialog1");
  B_Localiza->OnClick = [this](TObject* s) { B_LocalizaClick(s); };
}

void TF_Consult_Form5::B_LocalizaClick(TObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(TColumn* Column) {
  framework::CursorEspera espera;
  const std::string campo = Column->FieldName();
  auto* query = dynamic_cast<TQuery*>(Column->Grid()->DataSource()->DataSet());
  // A data set that is not a TQuery has no SQL to edit here, so nothing changes.
  if (!query) return;
  query->Close();
  TStringList& sql = query->SQL();
  int marca = -1;
  for (int i = 0; i < sql.Count(); ++i)
    if (sql[i].find(kMarcaOrderBy) != std::string::npos) marca = i;
  if (marca >= 0) {
    while (sql.Count() > marca) sql.Delete(sql.Count() - 1);
  } else {
    sql.Add("/* Clausula WHERE */");
  }
  std::string nome;
  // Doubling a quote keeps it inside the quoted name: a"b becomes a""b.
  for (char c : campo) nome += c == '"' ? std::string("\"\"") : std::string(1, c);
  sql.Add(kMarcaOrderBy);
  sql.Add("ORDER BY \"" + nome + "\"");
  query->Open();
}
