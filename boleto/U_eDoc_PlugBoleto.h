#pragma once
// The manager's side of slip registration through PlugBoleto: the titles of the current selection
// (the exit notes of the load tab's loads, or the current invoice of the NF-e tab), their missing
// bank numbers, and the calls into the registration client. The manager lends its NF-e family's
// datasets, which tab its view shows and its progress log; it makes one of these and calls its
// operations.
#include <functional>
#include <string>

#include "db/DBTables.h"
#include "ui/Graphics.h"

class TCustomRichEdit;
class TF_eDoc;
class TVistaEDoc;
class TeDoc_NFe;

// What the manager lends the hooks.
struct TGerenciadorPlugBoleto {
  TQuery* Q_Romaneio = nullptr;  // the load grid: SEQUENCIAL_ROMANEIO of its rows
  TQuery* Q_NFe = nullptr;       // the NF-e grid: ID_NOTA_FISCAL of the current row
  std::function<bool()> abaRomaneioVisivel;
  std::function<bool()> abaNFeVisivel;
  std::function<void(const std::string&, TColor)> exibirLog;
  TCustomRichEdit* RichProgresso = nullptr;
};

// The manager's pieces: the load and NF-e datasets of its NF-e family, the tabs its view shows, the
// core's log writer and log box.
TGerenciadorPlugBoleto GerenciadorPlugBoleto(TVistaEDoc& Vista, TeDoc_NFe& NFe);
// The same, of the manager's form and its NF-e family.
TGerenciadorPlugBoleto GerenciadorPlugBoleto(TF_eDoc* Tela);

class TeDoc_PlugBoleto : public TComponent {
 public:
  TeDoc_PlugBoleto(TComponent* AOwner, TGerenciadorPlugBoleto gerenciador);
  std::string ClassName() const override { return "TeDoc_PlugBoleto"; }

  TQuery* Q_ParametrosPlugBoleto = nullptr;
  TQuery* Q_NotasPlugBoleto = nullptr;
  TQuery* Q_NotaSaidaPlugBoleto = nullptr;
  TQuery* Q_SolicitaPlugBoleto = nullptr;
  TQuery* Q_Obs_Bancos = nullptr;
  // The design-time text of Q_ParametrosPlugBoleto; each run starts from a fresh copy.
  std::string FSQLPlugBoleto;

  virtual void Visi(TDataSet* DataSet);
  virtual void Q_NotasPlugBoletoBeforeOpen(TDataSet* DataSet);
  virtual void Q_NotaSaidaPlugBoletoBeforeOpen(TDataSet* DataSet);
  virtual void Q_SolicitaPlugBoletoBeforeOpen(TDataSet* DataSet);
  virtual void Q_Obs_BancosBeforeOpen(TDataSet* DataSet);

  void retornarTipoRemessa(std::string& TipoRemessa);
  void registrarBoletosPlugBoleto();
  void consultarBoletosRegistrados();
  void gerarNossoNumero(int SequencialTituloReceber);
  void reabrirNotasPlugBoleto();
  void restaurarSQLParametrosPlugBoleto();
  void fecharDatasetsPlugBoleto();

 private:
  TGerenciadorPlugBoleto gerenciador_;
};
