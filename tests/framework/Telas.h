#pragma once
// Screens of the tests, built on the framework's bases over the table NORVA.TESTE_PESSOA.
#include "Ambiente.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "ui/DBCtrls.h"
#include "ui/DBGrids.h"

// Creates NORVA.TESTE_PESSOA (ID, NOME, NASCIMENTO, VALOR) with `linhas` rows.
void CriaTabelaPessoa(Ambiente& a, oracle::Session& s, int linhas);

// A closed query of every row of NORVA.TESTE_PESSOA, ordered by ID; the caller owns it.
TQuery* ConsultaPessoa();
// The update statements of NORVA.TESTE_PESSOA.
void AtualizacaoPessoa(TUpdateSQL* Upd);

class TF_TesteLista : public TF_EntryGrid5 {
 public:
  explicit TF_TesteLista(TComponent* AOwner);
  TDBGrid* DBGrid1;
};

class TF_TesteEditor : public TF_DetailGrid5 {
 public:
  explicit TF_TesteEditor(TComponent* AOwner);
  // Binds the edits to the caller's query.
  void Liga(TQuery* Query);
  TDataSource* DS_Pessoa;
  TDBEdit* DBEdit_Nome;
  TDBEdit* DBEdit_Valor;
  TDBGrid* DBGrid1;
};
