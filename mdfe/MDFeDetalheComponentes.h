#pragma once
// The pieces the manifest editor's units build their screens from: labels, data-aware boxes and
// texts, search buttons, lookup lists, queries on the module's database, data sources and tab sheets.
#include <string>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/DBCtrls.h"
#include "db/UpdateSQL.h"
#include "ui/cxGrid.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "rtl/Variants.h"

namespace mdfe {

TLabel* Rotulo(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Caption, int Left,
               int Top, int Width = 0);
TDBEdit* Caixa(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field, int Left,
               int Top, int Width);
TDBText* Texto(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field, int Left,
               int Top, int Width);
TSpeedButton* Pesquisa(TComponent* Owner, TWinControl* Parent, std::string Name, int Left, int Top);
TDBLookupComboBox* Lista(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field,
                         TDataSource* Source, const std::string& Key, const std::string& Text, int Left, int Top,
                         int Width);
using framework::CriaConsulta;
TDataSource* Fonte(TComponent* Owner, std::string Name, TDataSet* DataSet);
TTabSheet* Aba(TComponent* Owner, TPageControl* Pages, std::string Name, const std::string& Caption);
void Reabre(TDataSet* DataSet);
// A child dataset with its update object (named UPD_ + the name without "Q_").
TQuery* Filho(TComponent* Owner, const std::string& Name, const std::string& SQL, bool Cache, TUpdateSQL*& Upd,
              const std::string& Insere, const std::string& Modifica, const std::string& Exclui);
struct Coluna {
  const char* campo;
  const char* titulo;
  int largura;
};
// A grid with one table view (tv + the name without "grd") over Source.
TcxGrid* Grade(TComponent* Owner, TWinControl* Parent, const std::string& Name, TcxGridDBTableView*& View,
               TDataSource* Source, std::initializer_list<Coluna> Colunas, bool Editavel);
// Every data-aware control under Parent that names a field shows Source.
void LigaControles(TWinControl* Parent, TDataSource* Source);
// A box with its label above and, when Busca, a search button at its right (named btn + the
// box's name without "edt").
TDBEdit* CaixaRotulada(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                       const std::string& Field, int Left, int Top, int Width, TSpeedButton** Busca = nullptr);
// A box made editable (window colour) or read-only (button-face colour), with its button.
void Libera(TDBEdit* Box, TSpeedButton* Button, bool Liberar);
// A document line's city (unloading or loading, by its id field): name, IBGE code and, for the
// unloading city, the state, from NORVA_FIN.CIDADE; a city that is not registered gives nulls.
void SaidaMunicipio(TDataSet* Linha, const std::string& Prefixo, bool ComUF);
// A document line's recipient by entity id: its name, and an inactive one refused.
void SaidaDestinatario(TDataSet* Linha);
// The search of a document line's city or recipient: the chosen value goes to Box, whose exit
// then runs.
void PesquisaMunicipio(TDBEdit* Box);
void PesquisaDestinatario(TDBEdit* Box);
TSpeedButton* Botao(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Caption,
                    int Left, int Top, int Width = 120);
bool Vazio(const Variant& v);

}  // namespace mdfe
