#pragma once
// The listing of a screen's grid: one header label and one data field per grid column, turned to
// landscape when the columns do not fit the portrait page.
#include <memory>
#include <string>

#include "C_DadosRelatorio.h"
#include "U_Relatorio_Default5.h"

class TDBGrid;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;

class TF_Listagem5 : public TF_Relatorio_Default5 {
 public:
  explicit TF_Listagem5(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Listagem5"; }

  report::Band* ColumnHeaderBand1;
  report::Band* DetailBand1;
  report::Shape* QRShape1;  // the line over the footer

  void CriaRelatorio(TDBGrid* Grid);
  void CriaRelatorio(TcxGridDBTableView* Grid);
  void CriaRelatorio(TcxGridDBBandedTableView* Grid);

 private:
  void UsaDados(TDataSet* DataSet);
  // Adds the column's label and field; false when it does not fit even in landscape.
  bool AdicionaColuna(const std::string& Titulo, int Largura, const std::string& Campo, report::Alignment Alinhamento);
  void ViraPaisagem();

  std::unique_ptr<framework::DadosRelatorio> dados_;
};
