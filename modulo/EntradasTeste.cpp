#include "modulo/EntradasTeste.h"

#include <charconv>
#include <stdexcept>

#include "ui/Forms.h"
#include "host/U_RotinasGlobais.h"
#include "edoc/U_ExportacaoProdutosExpedidos.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_NFe.h"
#include "ui/Dialogs.h"
#include "rtl/Variants.h"
#include "db/Field.h"
#include "boleto/U_EdocImpressaoBoleto.h"
#include "boleto/U_Notify.h"
#include "boleto/U_eDoc_PlugBoleto.h"
#include "ui/ComCtrls.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"

namespace modulo {

namespace {

// The ids under one selection key.
void Lista(int chave, const std::vector<double>& chaves) {
  LimpaClausulaIn(chave);
  for (double id : chaves) InsereClausulaIn(chave, Variant(id));
}

// The manifests the list hands over under key 16.
void AbreMDFe(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(16, chaves);
  manager->gerenciarMDFe();
}

// The CT-e a caller hands over under key 15.
void AbreCTe(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(15, chaves);
  manager->gerenciarCTe();
}

// The trips a caller hands over under key 14.
void AbreViagem(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(14, chaves);
  manager->gerenciarViagem();
}

// One invoice: the first id.
void AbreNFe(TF_eDoc* manager, const std::vector<double>& chaves) {
  manager->gerenciarNFe(chaves.empty() ? 0 : static_cast<int>(chaves.front()));
}

// The invoices of one cattle purchase order: the first id.
void AbreOrdemCompra(TF_eDoc* manager, const std::vector<double>& chaves) {
  manager->gerenciarOrdemCompra(chaves.empty() ? 0 : static_cast<int>(chaves.front()));
}

// The loads, listed under key 14.
void AbreRomaneio(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(14, chaves);
  manager->gerenciarRomaneio();
}

// The service invoices a caller lists under a key of its own before opening the manager on them.
constexpr int kChaveNFSe = 18;

void AbreNFSe(TF_eDoc* manager, const std::vector<double>& chaves) {
  LimpaClausulaIn(kChaveNFSe);
  for (double id : chaves) InsereClausulaIn(kChaveNFSe, Variant(id));
  manager->gerenciarNFSe(kChaveNFSe);
}

std::vector<double> LeChaves(const std::string& texto) {
  std::vector<double> chaves;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    const std::string parte = texto.substr(inicio, fim - inicio);
    long long id = 0;
    auto [p, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), id);
    if (parte.empty() || ec != std::errc() || p != parte.data() + parte.size() || id < 0)
      throw std::invalid_argument("the id '" + parte + "' is not a whole number");
    chaves.push_back(static_cast<double>(id));
    inicio = fim + 1;
  }
  return chaves;
}

// The expedited-products transfer of a cancellation, from the origin order to the destination one,
// as the cancellation dialog opens it over the manager.
void AbreTransferencia(TF_eDoc* manager, const std::vector<double>& chaves) {
  if (chaves.size() != 2) throw std::invalid_argument("transferencia takes the origin and the destination order");
  NaTelaDeTransferencia(manager, [&](TF_ExportacaoProdutosExpedidos& tela) {
    tela.SetarPedidoOrigemDestino(chaves[0], chaves[1]);
  });
}

// The invoice-layout register, shown modally over the manager (which it does not use); no ids.
void AbreLayoutNotaFiscal(TF_eDoc*, const std::vector<double>&) {
  F_LayoutNotaFiscal = TCustomForm::Create<TF_LayoutNotaFiscal>(Application);
  struct Libera {
    ~Libera() {
      F_LayoutNotaFiscal->Free();
      F_LayoutNotaFiscal = nullptr;
    }
  } libera;
  F_LayoutNotaFiscal->ShowModal();
}

// The document-model window, shown modally over the manager; the first id, when given, is the
// model typed in it.
void AbreImprimeDocumento(TF_eDoc*, const std::vector<double>& chaves) {
  F_ImprimeDocumento = TCustomForm::Create<TF_ImprimeDocumento>(Application);
  struct Libera {
    ~Libera() {
      TF_ImprimeDocumento* f = F_ImprimeDocumento;
      F_ImprimeDocumento = nullptr;
      f->Free();
    }
  } libera;
  if (!chaves.empty()) {
    F_ImprimeDocumento->edtDocumento->SetText(std::to_string(static_cast<long long>(chaves.front())));
    F_ImprimeDocumento->edtDocumentoExit(nullptr);
  }
  F_ImprimeDocumento->ShowModal();
}

// The commitment term of the notes listed under key 1, with the model of the company's commercial
// parameters, as the manager's "Termo Compromisso" button prints it.
void ImprimeTermo(TF_eDoc*, const std::vector<double>& chaves) {
  Lista(1, chaves);
  auto q = std::make_unique<TQuery>(nullptr);
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText("SELECT ID_DOCUMENTO_TERMO_COMPROMISSO FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
  q->ParamByName("codigo_empresa")->SetValue(RetornaEmpresa());
  q->Open();
  ImprimeTermoCompromisso(q->IsEmpty() ? Null() : q->Fields(0)->Value());
}

// The certificates of the NF-e listed under key 1, as the manager's certificate button prints them.
void AbreCertificados(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(1, chaves);
  manager->NFe->Q_NFeSelecionada->Close();
  manager->NFe->Q_NFeSelecionada->Open();
  manager->NFe->verificaSelecaoAutorizada(manager->NFe->Q_NFeSelecionada);
  ImprimeCertificadosDaSelecao(manager->NFe->Q_NFeSelecionada);
}

// The reclassification webhook of each load, as the undo of its billing sends it (operation "D"),
// through the manager, its progress in the manager's log box; each outcome is shown.
void AbreReclassificacao(TF_eDoc* manager, const std::vector<double>& chaves) {
  for (double id : chaves) {
    const std::string romaneio = std::to_string(static_cast<long long>(id));
    try {
      manager->NFe->enviarReclassificacao(romaneio, "D");
      ShowMessage("Reclassificação do romaneio " + romaneio + " enviada: OK");
    } catch (const std::exception& e) {
      MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK});
    }
  }
}

// Frees the slip form an entry made, also when the entry fails.
struct LiberaFormBoleto {
  ~LiberaFormBoleto() {
    if (TF_eDocImpressaoBoleto* f = F_eDocImpressaoBoleto) {
      F_eDocImpressaoBoleto = nullptr;
      f->Free();
    }
  }
};

// The notes' slips printed straight from the slip form (notes in key 9, their titles in key 10),
// then their trade bills (key 8) sent to the printer.
void ImprimeBoletos(TF_eDoc*, const std::vector<double>& chaves) {
  Lista(9, chaves);
  Lista(8, chaves);
  LimpaClausulaIn(10);
  TQuery titulos(nullptr);
  titulos.SetDatabaseName("Data_Base");
  titulos.SQL().SetText(
      "SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      " WHERE R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 9)");
  for (titulos.Open(); !titulos.Eof(); titulos.Next()) InsereClausulaIn(10, titulos.Fields(0)->Value());
  LiberaFormBoleto libera;
  F_eDocImpressaoBoleto = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
  F_eDocImpressaoBoleto->B_ImpressaoLaserClick(nullptr);
  F_eDocImpressaoBoleto->Q_Duplicata->Open();
  F_eDocImpressaoBoleto->ppRpDuplicata->DeviceType = dtPrinter;
  F_eDocImpressaoBoleto->ppRpDuplicata->Print();
}

// The notification composer of a process (the first id) over entities (the others), shown modally
// with its attachment panel; each entity carries the tags of its name and of its attachments.
void AbreNotificacao(TF_eDoc*, const std::vector<double>& chaves) {
  if (chaves.empty()) throw std::invalid_argument("notificacao takes the process and the entities");
  std::vector<std::shared_ptr<TEntidade>> entidades;
  TQuery nome(nullptr);
  nome.SetDatabaseName("Data_Base");
  nome.SQL().SetText("SELECT NOME FROM NORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE");
  for (size_t i = 1; i < chaves.size(); ++i) {
    auto e = std::make_shared<TEntidade>();
    e->idEntidade = Variant(static_cast<int>(chaves[i]));
    nome.Close();
    nome.ParamByName("ID_ENTIDADE")->SetValue(e->idEntidade);
    nome.Open();
    e->adicionarTag(Variant(std::string("<CLIENTE_RAZAO_SOCIAL>")), nome.IsEmpty() ? Null() : nome.Fields(0)->Value());
    e->adicionarTag(Variant(std::string("<LISTA_ANEXO>")), Variant(std::string()));
    entidades.push_back(std::move(e));
  }
  F_Notify = TCustomForm::Create<TF_Notify>(Application);
  struct Libera {
    ~Libera() {
      TF_Notify* f = F_Notify;
      F_Notify = nullptr;
      f->Free();
    }
  } libera;
  F_Notify->gerenciarNotificacoes(chaves.front(), "NORVA_VEN.ENTIDADE", entidades, RetornaEmpresa().AsDouble(), true);
  F_Notify->ShowModal();
}

// The slip generation of the notes listed under key 9 as the manager runs it after their send
// (slips only for titles without one, notices asked): the log's lines and the outcome shown.
void GeraBoletos(TF_eDoc* manager, const std::vector<double>& chaves) {
  Lista(9, chaves);
  LiberaFormBoleto libera;
  F_eDocImpressaoBoleto = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
  F_eDocImpressaoBoleto->Empresa = RetornaEmpresa().AsDouble();
  F_eDocImpressaoBoleto->SetEnviaBoletoApenasSeNaoExistir(1);
  bool certo = false, interrompida = false;
  try {
    certo = F_eDocImpressaoBoleto->GerenciarGeracaoBoleto(opEnviar, true, false);
  } catch (const EAbort&) {
    interrompida = true;
  } catch (const std::exception& e) {
    interrompida = true;
    MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK});
  }
  const std::string log = manager->Nucleo->RichProgresso()->Lines()->Text();
  if (!Trim(log).empty()) ShowMessage(log);
  // a run stopped by an error has said why; a failed run says what failed
  if (certo) ShowMessage("Geração dos Boletos Concluída...");
  else if (!interrompida && F_eDocImpressaoBoleto->FalhasGeracao.empty()) ShowMessage("Falha no Envio dos Boletos!");
  else if (!interrompida)
    for (const std::string& falha : F_eDocImpressaoBoleto->FalhasGeracao) ShowMessage(falha);
}

// The invoices' slips through the registration service, as the manager's slip step runs it on the
// load tab: their loads in the grid with these invoices ticked; the remittance type and the
// manager's log are shown.
void RegistraPlugBoleto(TF_eDoc* manager, const std::vector<double>& notas) {
  Lista(1, notas);
  TQuery cargas(nullptr);
  cargas.SetDatabaseName("Data_Base");
  cargas.SQL().SetText("SELECT DISTINCT SEQUENCIAL_ROMANEIO FROM NORVA_MAT.NOTA_SAIDA\n"
                       " WHERE ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)");
  LimpaClausulaIn(14);
  for (cargas.Open(); !cargas.Eof(); cargas.Next()) InsereClausulaIn(14, cargas.Fields(0)->Value());
  manager->PageControl1->SetActivePage(manager->TabSheetRomaneio);
  TQuery* grade = manager->NFe->Q_Romaneio;
  grade->Close();
  grade->Open();
  for (grade->First(); !grade->Eof(); grade->Next()) {
    bool marcada = false;
    for (double n : notas) marcada = marcada || grade->FieldByName("ID_NOTA_FISCAL")->AsFloat() == n;
    grade->Edit();
    grade->FieldByName("SEL")->SetAsInteger(marcada ? 1 : 0);
    grade->Post();
  }
  auto* ganchos = new TeDoc_PlugBoleto(manager, GerenciadorPlugBoleto(manager));
  std::string tipo;
  ganchos->retornarTipoRemessa(tipo);
  ShowMessage("Tipo de remessa: " + tipo);
  if (tipo != "PM" && tipo != "PA") return;
  try {
    ganchos->registrarBoletosPlugBoleto();
  } catch (const EAbort&) {
    // the run stopped after its own boxes
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK});
  }
  ShowMessage("Log: " + manager->RichProgresso->Lines()->Text());
}

// The trip-monitoring screen of the current company, shown modally as the load, order and routing
// screens open it over their current records: the load, its vehicle, the order (0 where none) and
// the routing return; the order's customer type read from its customer. `botao`, when given, is the
// hidden button the calling screen presses once the screen shows.
using BotaoMonitoramento = void (TF_IntegracaoMonitoramentoViagens::*)(TObject*);

void AbreMonitoramento(const std::vector<double>& chaves, BotaoMonitoramento botao) {
  auto id = [&](size_t i) { return i < chaves.size() ? chaves[i] : 0.0; };
  struct Libera {
    ~Libera() {
      if (TF_IntegracaoMonitoramentoViagens* f = F_IntegracaoMonitoramentoViagens) {
        F_IntegracaoMonitoramentoViagens = nullptr;
        f->Free();
      }
    }
  } libera;
  auto* tela = F_IntegracaoMonitoramentoViagens = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(Application);
  tela->vCodigoEmpresa = RetornaEmpresa().AsInteger();
  tela->vSequencialRomaneio = id(0);
  tela->vCodigoEquipamento = id(1);
  tela->vPedidoCorrente = id(2);
  tela->vidRetornoRoteirizador = id(3);
  TQuery tipo(nullptr);
  tipo.SetDatabaseName("Data_Base");
  tipo.SQL().SetText(
      "SELECT T.DESCRICAO FROM NORVA_VEN.PEDIDO P\n"
      "  JOIN NORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
      "  JOIN NORVA_FIN.TIPO_CLIENTE T ON T.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
      " WHERE P.SEQUENCIAL_PEDIDO = :sequencial_pedido");
  tipo.ParamByName("sequencial_pedido")->SetAsFloat(id(2));
  tipo.Open();
  if (!tipo.IsEmpty()) tela->vDescricaoTipoCliente = tipo.Fields(0)->AsString();
  if (botao)
    tela->OnShow = [tela, botao](TObject* s) {
      tela->FormShow(s);
      (tela->*botao)(nullptr);
    };
  tela->ShowModal();
}

void AbreMonitoramentoViagens(TF_eDoc*, const std::vector<double>& chaves) { AbreMonitoramento(chaves, nullptr); }
void EnviaCargaMonitoramento(TF_eDoc*, const std::vector<double>& chaves) {
  AbreMonitoramento(chaves, &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick);
}
void EnviaPedidoMonitoramento(TF_eDoc*, const std::vector<double>& chaves) {
  AbreMonitoramento(chaves, &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick);
}
void ProcessaRetornoMonitoramento(TF_eDoc*, const std::vector<double>& chaves) {
  AbreMonitoramento(chaves, &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick);
}
void CancelaRotaMonitoramento(TF_eDoc*, const std::vector<double>& chaves) {
  AbreMonitoramento(chaves, &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick);
}

}  // namespace

const std::vector<EntradaTeste>& EntradasTeste() {
  static const std::vector<EntradaTeste> entradas = {
      {"mdfe", &AbreMDFe},
      {"cte", &AbreCTe},
      {"viagem", &AbreViagem},
      {"nfe", &AbreNFe},
      {"ordemcompra", &AbreOrdemCompra},
      {"romaneio", &AbreRomaneio},
      {"transferencia", &AbreTransferencia},
      {"nfse", &AbreNFSe},
      {"layout", &AbreLayoutNotaFiscal},
      {"documento", &AbreImprimeDocumento},
      {"termo", &ImprimeTermo},
      {"certificado", &AbreCertificados},
      {"reclassificacao", &AbreReclassificacao},
      {"boleto", &ImprimeBoletos},
      {"notificacao", &AbreNotificacao},
      {"geraboleto", &GeraBoletos},
      {"plugboleto", &RegistraPlugBoleto},
      {"monitoramento", &AbreMonitoramentoViagens},
      {"monitoramento-carga", &EnviaCargaMonitoramento},
      {"monitoramento-pedido", &EnviaPedidoMonitoramento},
      {"monitoramento-retorno", &ProcessaRetornoMonitoramento},
      {"monitoramento-cancelarota", &CancelaRotaMonitoramento},
  };
  return entradas;
}

void AbreGerenciadorTeste(const std::string& familia, const std::string& chaves) {
  const std::vector<double> ids = LeChaves(chaves);
  for (const EntradaTeste& e : EntradasTeste()) {
    if (familia != e.familia) continue;
    struct Libera {
      ~Libera() {
        if (TF_eDoc* manager = F_eDoc) {
          F_eDoc = nullptr;
          manager->Free();
        }
      }
    } libera;
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    e.abre(F_eDoc, ids);
    return;
  }
  std::string nomes;
  for (const EntradaTeste& e : EntradasTeste()) nomes += std::string(nomes.empty() ? "" : ", ") + e.familia;
  throw std::invalid_argument("unknown document family '" + familia + "' (known: " + nomes + ")");
}

}  // namespace modulo
