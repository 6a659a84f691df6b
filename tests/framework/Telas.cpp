/*
 * Supplies the people table, a query over it, its update statements and two small screens for
 * tests to drive. CriaTabelaPessoa has to run before the query or the list is opened, since both
 * hold no more than SQL text until then. The list screen carries its own statement in MainTable,
 * while the editor has no query and shows whatever Liga gives it.
 */
#include "Telas.h"

#include "db/Field.h"

void CriaTabelaPessoa(Ambiente&, oracle::Session& s, int linhas) {
  s.Execute(
      "CREATE TABLE NORVA.TESTE_PESSOA (ID NUMBER(5) NOT NULL, NOME VARCHAR2(60), NASCIMENTO DATE, "
      "VALOR NUMBER(15,2), CONSTRAINT PK_TESTE_PESSOA PRIMARY KEY (ID))");
  for (int i = 1; i <= linhas; ++i) {
    // Values can be worked out from the row number. Row 3 has VALOR 30.50 and is born on 3 January
    // 2024; the day repeats every 28 rows, so row 29 is on 1 January again.
    std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(i)},
                                {"NOME", oracle::Value::FromText("Pessoa " + std::to_string(i))},
                                {"DIA", oracle::Value::FromInteger((i - 1) % 28 + 1)},
                                {"VALOR", oracle::Value::FromDecimal(std::to_string(i * 10) + ".50")}};
    s.Execute(
        "INSERT INTO NORVA.TESTE_PESSOA (ID, NOME, NASCIMENTO, VALOR) VALUES (:ID, :NOME, "
        "TO_DATE('2024-01-01', 'YYYY-MM-DD') + :DIA - 1, :VALOR)",
        b);
  }
}

TQuery* ConsultaPessoa() {
  auto* q = new TQuery(nullptr);
  q->SetDatabaseName("Data_Base");
  q->SQL().Add("SELECT ID, NOME, NASCIMENTO, VALOR FROM NORVA.TESTE_PESSOA ORDER BY ID");
  return q;
}

void AtualizacaoPessoa(TUpdateSQL* Upd) {
  Upd->DeleteSQL().Add("DELETE FROM NORVA.TESTE_PESSOA WHERE ID = :OLD_ID");
  // :OLD_ID stands for the key as it was read. ID and NASCIMENTO are not in the SET list, so edits
  // to them do not reach the table.
  Upd->ModifySQL().Add("UPDATE NORVA.TESTE_PESSOA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
  Upd->InsertSQL().Add("INSERT INTO NORVA.TESTE_PESSOA (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");
}

TF_TesteLista::TF_TesteLista(TComponent* AOwner) : TF_EntryGrid5(AOwner) {
  SetName("F_TesteLista");
  SetCaption("Pessoas");
  MainTable->SQL().Add("SELECT ID, NOME, NASCIMENTO, VALOR");
  MainTable->SQL().Add("  FROM NORVA.TESTE_PESSOA");
  MainTable->SQL().Add("/* Clausula WHERE */");
  MainTable->SQL().Add("/* Clausula ORDER BY */");
  MainTable->SQL().Add("ORDER BY ID");
  AtualizacaoPessoa(UPD_MainTable);
  DBGrid1 = new TDBGrid(this);
  DBGrid1->SetName("DBGrid1");
  DBGrid1->SetParent(this);
  DBGrid1->SetAlign(alClient);
  DBGrid1->SetDataSource(DS_MainTable);
  // Grid is inherited, so this is how the base class gets to know the grid made here.
  Grid = DBGrid1;
}

TF_TesteEditor::TF_TesteEditor(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_TesteEditor");
  SetCaption("Pessoa");
  DS_Pessoa = new TDataSource(this);
  DS_Pessoa->SetName("DS_Pessoa");
  DBEdit_Nome = new TDBEdit(this);
  DBEdit_Nome->SetName("DBEdit_Nome");
  DBEdit_Nome->SetParent(this);
  // Both edits and the grid share one data source and so follow the same current row.
  DBEdit_Nome->SetDataSource(DS_Pessoa);
  DBEdit_Nome->SetDataField("NOME");
  DBEdit_Valor = new TDBEdit(this);
  DBEdit_Valor->SetName("DBEdit_Valor");
  DBEdit_Valor->SetParent(this);
  DBEdit_Valor->SetDataSource(DS_Pessoa);
  DBEdit_Valor->SetDataField("VALOR");
  DBGrid1 = new TDBGrid(this);
  DBGrid1->SetName("DBGrid1");
  DBGrid1->SetParent(this);
  DBGrid1->SetDataSource(DS_Pessoa);
}

void TF_TesteEditor::Liga(TQuery* Query) { DS_Pessoa->SetDataSet(Query); }
