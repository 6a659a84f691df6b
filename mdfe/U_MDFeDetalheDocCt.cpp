/*
 * Builds the entry form for a paper CT, wires its events in the constructor and works on the
 * current line of the dataset its controls are bound to. No values are held here: the boxes edit
 * fields of that line, and the exit handlers hand its dataset to the shared city and recipient
 * routines. Liga has to run before the form is shown, because FormShow already reaches the dataset
 * through the city box.
 */
#include "U_MDFeDetalheDocCt.h"

#include "framework/C_Componentes.h"
#include "MDFeDetalheComponentes.h"
#include "U_MDFe.h"

using framework::Cria;
using namespace mdfe;

TF_MDFeDetalheDocCt* F_MDFeDetalheDocCt = nullptr;

TF_MDFeDetalheDocCt::TF_MDFeDetalheDocCt(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheDocCt");
  SetCaption("Detalhes CT Papel Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 640, 280);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  TWinControl* p = pnlDados;
  edtSerie = CaixaRotulada(this, p, "edtSerie", "Série", "SERIE", 8, 8, 50);
  edtSerie->SetMaxLength(3);
  edtDataEmissao = CaixaRotulada(this, p, "edtDataEmissao", "Data Emissão", "DATA_EMISSAO", 70, 8, 100);
  edtNumero = CaixaRotulada(this, p, "edtNumero", "Número", "NUMERO_DOCUMENTO", 180, 8, 120);
  edtNumero->SetMaxLength(20);
  edtValor = CaixaRotulada(this, p, "edtValor", "Valor Total Mercadoria", "VALOR_TOTAL_CARGA", 8, 52, 130);
  edtPeso = CaixaRotulada(this, p, "edtPeso", "Peso Bruto", "PESO_TOTAL_CARGA", 150, 52, 130);
  // The search button comes back through the last argument, so this call must precede the wiring
  // of btnMunicipio below.
  edtMunicipio = CaixaRotulada(this, p, "edtMunicipio", "Município", "MUNICIPIO_DESCARREGAMENTO_ID", 8, 96, 80,
                               &btnMunicipio);
  txtMunicipio = Texto(this, p, "txtMunicipio", "MUNICIPIO_DESCARREGAMENTO_NOM", 116, 114, 300);
  edtDestinatario = CaixaRotulada(this, p, "edtDestinatario", "Destinatário", "DESTINATARIO_ID_ENTIDADE", 8, 140, 80,
                                  &btnDestinatario);
  txtDestinatario = Texto(this, p, "txtDestinatario", "RAZAO_SOCIAL", 116, 158, 400);
  edtMunicipio->OnExit = [this](TObject* s) { edtMunicipioExit(s); };
  btnMunicipio->OnClick = [this](TObject*) { PesquisaMunicipio(edtMunicipio); };
  edtDestinatario->OnExit = [this](TObject* s) { edtDestinatarioExit(s); };
  btnDestinatario->OnClick = [this](TObject*) { PesquisaDestinatario(edtDestinatario); };
  // Each key handler keeps its own copy of the button pointer; the loop variables are gone by the
  // time a key is pressed.
  for (auto [caixa, botao] : {std::pair{edtMunicipio, btnMunicipio}, std::pair{edtDestinatario, btnDestinatario}})
    caixa->OnKeyDown = [b = botao](TObject*, TKey& Key, TShiftState) {
      if (F_MDFe) F_MDFe->ApertaF3(Key, b);
    };
}

void TF_MDFeDetalheDocCt::Liga(TDataSource* Fonte) { LigaControles(pnlDados, Fonte); }

void TF_MDFeDetalheDocCt::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = edtMunicipio;
}

void TF_MDFeDetalheDocCt::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // Runs the exit logic once for the city already on the line, before the user has left the box.
  edtMunicipioExit(edtMunicipio);
  if (edtMunicipio->CanFocus()) edtMunicipio->SetFocus();
}

void TF_MDFeDetalheDocCt::edtMunicipioExit(TObject*) {
  SaidaMunicipio(edtMunicipio->Field()->DataSet(), "MUNICIPIO_DESCARREGAMENTO", true);
}

void TF_MDFeDetalheDocCt::edtDestinatarioExit(TObject*) { SaidaDestinatario(edtDestinatario->Field()->DataSet()); }
