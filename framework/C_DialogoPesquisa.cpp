/*
 * Holds the untemplated parts of the search dialogs: letter case choice, title ordering and column
 * list.
 */
#include "C_DialogoPesquisa.h"

namespace framework {

CaixaPesquisa CaixaEscolhida(TRadioButton* Minuscula, TRadioButton* Identico) {
  if (Minuscula->Checked()) return CaixaPesquisa::Minusculas;
  if (Identico->Checked()) return CaixaPesquisa::Identico;
  return CaixaPesquisa::Maiusculas;
}

void OrdenaPeloTitulo(TQuery* Query, TColumn* Column) {
  CursorEspera cursor;
  const std::string campo = Column->FieldName();  // the column goes when the grid rebuilds
  OrdenaPesquisa(Query->SQL(), campo);
  Query->Open();
}

void PreencheColunas(TQuery* Query, TComboBox* Colunas, int CampoPadrao, bool TiraRowid) {
  Colunas->Clear();
  for (int i = 0; i < Query->FieldCount(); ++i) Colunas->Items()->Add(Query->Fields(i)->FieldName());
  // CampoPadrao 1 selects item 0; 0 gives -1, no selection.
  Colunas->SetItemIndex(CampoPadrao - 1);
  if (!TiraRowid) return;
  // Runs backwards because a deletion shifts the later items down.
  for (int i = Colunas->Items()->Count() - 1; i >= 0; --i)
    if (SameText(Colunas->Items()->Strings(i), "ROWID")) Colunas->Items()->Delete(i);
}

}  // namespace framework
