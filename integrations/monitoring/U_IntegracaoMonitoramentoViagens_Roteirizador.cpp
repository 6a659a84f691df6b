// The Ravex dispatchers of the hidden buttons (vehicle, order, routing return and its
// cancellation) and the routing return: one new load per route the provider's router built.
#include <map>
#include <memory>
#include <vector>

#include "U_IntegracaoMonitoramentoViagens.h"

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"

using namespace monitoramento;
using Form = TF_IntegracaoMonitoramentoViagens;

// each cancellation names only the members of its Ravex description that it sets; the others
// keep their defaults
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

std::string Campo(TQuery* q, const char* nome) { return q->FieldByName(nome)->AsString(); }

// A JSON value as text: a string as it stands, any other value as JSON writes it.
std::string Texto(const TJSONObject& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The helpers below all act on this one shared connection, so a commit or rollback through them
// also covers work that a caller has left open on it.
TDatabase& Conexao() { return *DataModule_Library->Database1; }

// Does nothing when a transaction is already open, so a call inside an open one simply joins it;
// there is no nesting, and the first commit ends it for everyone.
void Inicia() {
  if (!Conexao().InTransaction()) Conexao().StartTransaction();
}
void Confirma() {
  if (Conexao().InTransaction()) Conexao().Commit();
}
void Desfaz() {
  if (Conexao().InTransaction()) Conexao().Rollback();
}

}  // namespace

// AIdAPI counts only on the call that builds the object; later calls return the same one whatever
// id they pass. The reference is valid until importacao_ is reset.
Form::Importacao& Form::PreparaImportacao(double AIdAPI) {
  if (!importacao_) importacao_ = std::make_unique<Importacao>(AIdAPI);
  return *importacao_;
}

// ---- dispatchers -----------------------------------------------------------------------------

std::string Form::OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao) {
  // Every path of this dispatcher returns an empty string, so the result tells the caller nothing
  // about success. Authentication is tried only after the parameters have passed.
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  for (TQuery* q : {Q_TipoVeiculo, Q_Veiculo}) {
    q->Close();
    q->ParamByName("codigo_equipamento")->SetAsFloat(vCodigoEquipamento);
  }
  Q_TipoVeiculo->Open();
  if (Q_TipoVeiculo->FieldByName("Id_Integracao_Ravex")->IsNull() && !enviarTipoVeiculo(AIdAPI, "enviarTipoVeiculo"))
    return {};
  // Opened again so that the carrier test below reads the row as it stands after a vehicle type
  // may have been sent.
  Q_TipoVeiculo->Close();
  Q_TipoVeiculo->Open();
  Q_Veiculo->Open();
  // Cleared first, so that a carrier found in an earlier run does not count. When the type row has
  // no CNPJ_CPF no search is made, the flag stays false and equipamentoId alone decides whether
  // the vehicle is sent.
  vExisteTransportadora = false;
  if (!Q_TipoVeiculo->FieldByName("CNPJ_CPF")->IsNull()) {
    if (!localizarTransportadora(AIdAPI, "localizarTransportadora")) return {};
    if (!vExisteTransportadora) exibirLog("Transportadora não localizada", clHighlight);
  }
  Q_Veiculo->Close();
  Q_Veiculo->Open();
  if (!vExisteTransportadora && Q_Veiculo->FieldByName("equipamentoId")->IsNull())
    enviarVeiculoRavex(AIdAPI, "enviarVeiculo");
  return {};
}

// Sends what the order depends on before the order itself: customer group, city, reference point,
// products, order, items. Each step is skipped when its Ravex id is already filled, so a run that
// stopped halfway can be repeated and goes on from the first id still missing. The result is an
// empty string on every path.
std::string Form::OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  openQuerys("EnviaPedidoRavex");
  if (Q_ValidaClienteRavex->FieldByName("tipo_cliente_integracao_ravex")->IsNull() &&
      !enviarGrupoReferencia(AIdAPI, "enviarGrupoReferencia"))
    return {};
  // The queries are opened again after each step that may have stored an id; without this the next
  // test would look at the row as it was before the step.
  openQuerys("EnviaPedidoRavex");
  if (Q_ValidaClienteRavex->FieldByName("cliente_integracao_ravex")->IsNull()) {
    if (!Q_Pedido->FieldByName("id_cidade_Ravex")->IsNull()) {
      exibirLog("Cidade e Estado já parametrizados...", clBlack);
    } else {
      // The state comes before the city, and the queries are reopened in between, so that the city
      // test sees the row as obterEstado left it.
      if (Q_Pedido->FieldByName("id_uf_ravex")->IsNull() && !ObterEstado(AIdAPI, "obterEstado")) return {};
      openQuerys("EnviaPedidoRavex");
      if (Q_Pedido->FieldByName("id_cidade_Ravex")->IsNull() && !ObterCidade(AIdAPI, "obterCidade")) return {};
    }
    openQuerys("EnviaPedidoRavex");
    if (!enviarPontoReferencia(AIdAPI, "enviarPontoReferencia")) return {};
  }
  // Used twice: the first pass looks at the products, the second, after the order has been sent,
  // at the items with freshly read rows.
  auto abreItens = [this] {
    Q_ItemPedido->Close();
    Q_ItemPedido->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
    Q_ItemPedido->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
    Q_ItemPedido->Open();
  };
  abreItens();
  for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
    // The current product is handed over in a member, not as an argument, so it must be set before
    // enviarProdutos is called. The item loop below does the same with vSequencialItemPedido.
    vSequencialProduto = Q_ItemPedido->FieldByName("sequencial_produto")->AsFloat();
    if (Q_ItemPedido->FieldByName("prod_integracao_ravex")->IsNull() && !enviarProdutos(AIdAPI, "enviarProdutos"))
      return {};
  }
  openQuerys("EnviaPedidoRavex");
  if (Q_Pedido->FieldByName("ped_integracao_ravex")->IsNull() && !enviarPedido(AIdAPI, "enviarPedido")) return {};
  abreItens();
  int contador = 0;
  const int total = Q_ItemPedido->FieldByName("total_registro")->AsInteger();
  for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
    vSequencialItemPedido = Q_ItemPedido->FieldByName("sequencial_item_pedido")->AsFloat();
    if (Q_ItemPedido->FieldByName("item_integracao_ravex")->IsNull() && !enviarItensPedido(AIdAPI, "enviarItensPedido"))
      return {};
    // Items that already had their Ravex id are counted too, so the counter measures the rows
    // walked, not the rows sent.
    ++contador;
  }
  // The order is marked as integrated only when the rows walked match total_registro: with a total
  // of 3, a walk of 2 rows ends here without touching PEDIDO_INTEGRACAO.
  if (contador != total) return {};
  Q_PedidoIntegracao->Close();
  Q_PedidoIntegracao->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
  Q_PedidoIntegracao->Open();
  // An existing row is updated, and only if it is not yet 'E'; a new one is inserted only when
  // there is none. Repeating the send therefore adds no second row for the order.
  if (!Q_PedidoIntegracao->IsEmpty()) {
    if (Campo(Q_PedidoIntegracao, "situacao_integracao") != "E")
      Atualiza("UPDATE NORVA_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = :valor WHERE ID_PEDIDO_INTEGRACAO = :chave",
               "E", "chave", Q_PedidoIntegracao->FieldByName("id_pedido_integracao")->Value());
  } else {
    auto q = framework::ConsultaAvulsa(
        "INSERT INTO NORVA_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,"
        " SITUACAO_INTEGRACAO, NOME_ARQUIVO) VALUES (:id, :pedido, 'F', 'E', 'API')");
    q->ParamByName("id")->SetAsFloat(Sequence("norva_ven.sq_pedido_integracao"));
    q->ParamByName("pedido")->SetAsFloat(vSequencialPedido);
    q->ExecSQL();
  }
  exibirLog("Pedido integrado com sucesso...", clGreen);
  return {};
}

std::string Form::OperacaoRoteirizadorRetorno(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  obterRotas(AIdAPI, "obterRotas");
  return {};
}

std::string Form::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const std::string& AIntegracao) {
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return {};
  cancelarRota(AIdAPI, "cancelarRota");
  return {};
}

std::string Form::OperacaoRoteirizadorCancelaPedidos(double, const std::string&) { return {}; }

// ---- the routing return ----------------------------------------------------------------------

bool Form::obterRotas(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Rotas", clBlack);
  // This abort happens before the try, so neither the cleanup nor the failure message of the
  // handler below runs for it.
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  const TDateTime inicio = StrToDateTime(Campo(Q_ParametrosIntegracao, "dataInicial"));
  // A TDateTime counts days, so adding 1 gives a window of exactly 24 hours: a start of the 10th
  // at 08:00 ends on the 11th at 08:00.
  const TDateTime fim = inicio + 1;
  Chamada c{Recurso() + "pDataInicial=" + CodificaValorUrl(DataRavex(inicio)) +
            "&pDataFinal=" + CodificaValorUrl(DataRavex(fim))};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    const TJSONObject& rotas = c.json->at("data");
    // the run's statements and the order rows' log, the pointer of the latter moved once at its end
    importacao_.reset();
    // Built afresh here, before any route is read, so that obterItensRota finds it in place and
    // leaves both its release and the log pointer to this method.
    Importacao& imp = PreparaImportacao(AIdAPI);
    // Shared by both normal endings. The pointer has to move before the reset, because logItens
    // belongs to the object that the reset destroys; the handler below resets without moving it.
    auto encerra = [this] {
      importacao_->logItens.MovePonteiro();
      importacao_.reset();
    };
    if (!rotas.is_array()) throw Exception("A resposta não traz a lista de rotas");
    // The first route's id stands for the whole list in the final log row; it stays empty when the
    // list is empty.
    const std::string chave = rotas.empty() ? std::string() : Texto(rotas[0].at("id"));
    if (rotas.empty()) {
      exibirLog("Nenhuma Roteirização Disponível...", clHighlight);
    } else {
      exibirLog("Rotas Localizadas", clBlack);
      for (const TJSONObject& rota : rotas) {
        exibirLog("Iniciando Roteirização", clBlack);
        const std::string frete = vFretePadrao.empty() ? "0" : vFretePadrao;
        // Taken before the vehicle look-up, because an unknown plate is recorded in the
        // inconsistency table under this load number.
        vSequencialRomaneio = Sequence("NORVA_VEN.SQ_ROMANEIO");
        const std::string placa = rota.at("veiculo").at("Placa").get<std::string>();
        // The provider sends metres and the load keeps kilometres: 12500 becomes 12.5.
        const double distancia = rota.at("distanciaAjustadaemMetros").get<double>() / 1000;
        const auto achado = imp.veiculos.find(placa);
        // Each plate is looked up once per run, so several routes of one vehicle share the answer.
        // An unknown plate aborts inside localizarVeiculoPlaca, so nothing is stored for it.
        const int veiculo = achado != imp.veiculos.end()
                                ? achado->second
                                : imp.veiculos[placa] = localizarVeiculoPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
        // the route's own id, not the first "id" of its members
        vIdRota = Texto(rota.at("id"));
        const double importacao = Sequence("NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR");
        // written in the route's transaction, opened once its orders have come: none is held
        // while the provider answers
        imp.gravaRota = [&, importacao, veiculo, distancia, frete] {
          imp.retorno->ParamByName("id")->SetAsFloat(importacao);
          imp.retorno->ParamByName("empresa")->SetAsInteger(vCodigoEmpresa);
          imp.retorno->ExecSQL();
          TQuery* romaneio = imp.romaneio.get();
          romaneio->ParamByName("rota")->SetAsString(vIdRota);
          romaneio->ParamByName("importacao")->SetAsFloat(importacao);
          romaneio->ParamByName("romaneio")->SetAsFloat(vSequencialRomaneio);
          romaneio->ParamByName("empresa")->SetAsInteger(vCodigoEmpresa);
          romaneio->ParamByName("frete")->SetAsString(frete);
          romaneio->ParamByName("km")->SetAsFloat(distancia);
          romaneio->ParamByName("usuario")->SetAsString(imp.usuario);
          romaneio->ParamByName("veiculo")->SetAsInteger(veiculo);
          romaneio->ExecSQL();
        };
        // False means that at least one order of the route was rejected. The run then stops: later
        // routes are not handled and Registra is not reached, yet the pointer of the order rows'
        // log is still moved and the method returns true.
        if (!obterItensRota(AIdAPI, "obterItensRota", placa, importacao)) {
          encerra();
          return true;
        }
        exibirLog("Roteirização id: " + vIdRota + " concluída...", clGreen);
      }
    }
    // After this call imp refers to a destroyed object and must not be used again.
    encerra();
    // the log moves the pointer to now: the next run asks for the day that follows
    Registra(c, ARecurso, AIdAPI, chave, "Rotas finalizada e Concluído");
    Confirma();
    return true;
  } catch (const std::exception&) {
    // The rollback undoes only what is still open; orders that obterItensRota has already
    // committed, and their load, stay. The message shows the answer to the route list, even when
    // the failure came from the orders of one route.
    importacao_.reset();
    Desfaz();
    vStatusCode = c.status;
    vRecurso = ARecurso;
    vJsonEnvio = "{}";
    vIdentificador = "Atualização de Rotas Pendente";
    exibirLog("Atenção! Falha na Atualização de Rotas - " + c.resposta + ", verifique no console de integração", clRed);
    Abort();
  }
}

// Links the orders of the route in vIdRota to the load in vSequencialRomaneio; both members must
// be set beforehand. Returns true when no order was rejected, which includes an empty list, and
// false otherwise. Failures of the call or of a statement leave as exceptions.
bool Form::obterItensRota(double AIdAPI, const std::string& ARecurso, const std::string& APlaca,
                          double idRetornoRoterizador) {
  exibirLog("Localizando Ítens Rotas...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  Chamada c{SubstituiParametroUrl(Recurso(), "id_rota", vIdRota)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    const TJSONObject& itens = c.json->at("data");
    if (!itens.is_array()) throw Exception("A resposta não traz a lista de pedidos da rota");
    const std::string chave = itens.empty() ? std::string() : CampoResposta(c, "id");
    struct Pedido {
      double numero;
      Variant ordem;  // Null: the provider gave no loading position
    };
    // a routing return of its own when called outside one
    const bool propria = !importacao_;
    Importacao& imp = PreparaImportacao(AIdAPI);
    // Runs on every way out, exceptions included, but drops the object only if this call created
    // it; otherwise obterRotas would lose the one it is still using.
    struct Libera {
      Form* f;
      bool propria;
      ~Libera() {
        if (propria) f->importacao_.reset();
      }
    } libera{this, propria};
    // The whole answer is read before anything is written, so a member that is missing or of the
    // wrong type throws while no transaction of this route is open.
    std::vector<Pedido> lidos;
    for (const TJSONObject& item : itens) {
      const TJSONObject& pedido = item.at("pedido");
      Variant ordem = Null();
      // A missing ordemCarregamento and one that is JSON null are treated alike: both leave the
      // position Null instead of 0.
      if (const auto o = pedido.find("ordemCarregamento"); o != pedido.end() && !o->is_null())
        ordem = Variant(o->get<double>());
      lidos.push_back({pedido.at("numero").get<double>(), ordem});
    }
    std::vector<double> numeros;
    for (const Pedido& p : lidos) numeros.push_back(p.numero);
    // One entry per order, in the order of lidos, so both are read with the same index. The
    // verdicts are settled before the first write and do not see the links made below.
    const std::vector<bool> recusados = PedidosRecusados(numeros, vCodigoEmpresa);
    // the route's rows and each order that passes are committed one order at a time, an order's
    // link, its update and its log row together; a rejected order rolls back what is still open,
    // and once that took the route's load the orders after it are not linked to a load that no
    // longer exists
    Inicia();
    // Empty when this method runs outside a routing return; then no load is created here and the
    // orders go to the one already in vSequencialRomaneio.
    if (imp.gravaRota) imp.gravaRota();
    bool todos = true, rotaDesfeita = false;
    for (size_t i = 0; i < lidos.size(); ++i) {
      const Pedido& p = lidos[i];
      if (recusados[i]) {
        todos = false;
        // Take orders A, B, C with B rejected: A was committed together with the route's rows, so
        // nothing is open, B is only logged and C is still linked. If A is rejected, the route's
        // rows are still open and are rolled back, so B and C are not linked.
        if (Conexao().InTransaction()) {
          Desfaz();
          rotaDesfeita = true;
        }
        // Written after the rollback, so that the record of the rejection is not lost with it.
        imp.logItens.Grava(0, c.status, chave, c.corpo, c.resposta, "Atualização de Ítens Rotas Pendente");
        continue;
      }
      if (rotaDesfeita) continue;
      // For the first order this joins the transaction that already holds the route's rows; for
      // later ones it opens a new one, since the previous order ended with a commit.
      Inicia();
      imp.insere->ParamByName("importacao")->SetAsFloat(idRetornoRoterizador);
      imp.insere->ParamByName("empresa")->SetAsInteger(vCodigoEmpresa);
      imp.insere->ParamByName("placa")->SetAsString(APlaca);
      imp.insere->ParamByName("ordem")->SetValue(p.ordem);
      imp.insere->ParamByName("pedido")->SetAsFloat(p.numero);
      imp.insere->ExecSQL();
      imp.vincula->ParamByName("romaneio")->SetAsFloat(vSequencialRomaneio);
      imp.vincula->ParamByName("usuario")->SetAsString(imp.usuario);
      imp.vincula->ParamByName("pedido")->SetAsFloat(p.numero);
      imp.vincula->ParamByName("empresa")->SetAsInteger(vCodigoEmpresa);
      imp.vincula->ExecSQL();
      imp.logItens.Grava(0, c.status, chave, c.corpo, c.resposta, "Atualização de Ítens Rotas Concluído");
      Confirma();
    }
    // Inside a routing return the pointer is moved once by obterRotas, after the last route, so it
    // is left alone here.
    if (propria) imp.logItens.MovePonteiro();
    // Needed for a route without orders: the loop never ran, and the load written by gravaRota is
    // still open.
    Confirma();
    return todos;
  } catch (const EAbort&) {
    // An abort raised although the call itself succeeded passes on without this message. The
    // rollback is not done here either; obterRotas does it when the exception reaches it.
    if (c.status != 200 || !Sucesso(c))
      exibirLog("Atenção! Falha na Atualização de Ítens Rotas - " + c.resposta + ", verifique no console de integração",
                clRed);
    throw;
  } catch (const std::exception&) {
    exibirLog("Atenção! Falha na Atualização de Ítens Rotas - " + c.resposta + ", verifique no console de integração",
              clRed);
    throw;
  }
}

// Returns the code of an active vehicle with this plate or does not return at all: an unknown
// plate is recorded and then aborts. The company and the load number do not narrow the search,
// they only fill the inconsistency row.
int Form::localizarVeiculoPlaca(const std::string& APlaca, double ACodigoEmpresa, double ASequencialRomaneio) {
  // Hyphens are compared as blanks on both sides, after trimming: 'ABC-1234' matches 'ABC 1234'
  // but not 'ABC1234'.
  auto q = framework::ConsultaAvulsa(
      "SELECT E.CODIGO_EQUIPAMENTO FROM NORVA_FRO.EQUIPAMENTO E"
      "  LEFT JOIN NORVA_FIS.BEM B ON B.ID_BEM = E.ID_BEM"
      "  LEFT JOIN NORVA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO"
      " WHERE E.ATIVO_INATIVO = 'A'"
      "   AND REPLACE(TRIM(E.NUMERO_PLACA), '-', ' ') = REPLACE(TRIM(:placa), '-', ' ')");
  q->ParamByName("placa")->SetAsString(APlaca);
  q->Open();
  if (!q->IsEmpty()) return q->FieldByName("CODIGO_EQUIPAMENTO")->AsInteger();
  auto insere = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,"
      " DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)"
      " VALUES (:id, :romaneio, 'Veículo não cadastrado.', :empresa, :data, 0, :placa)");
  insere->ParamByName("id")->SetAsFloat(Sequence("NORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"));
  insere->ParamByName("romaneio")->SetAsFloat(ASequencialRomaneio);
  insere->ParamByName("empresa")->SetAsFloat(ACodigoEmpresa);
  insere->ParamByName("data")->SetAsDateTime(RetornaDataServidor());
  insere->ParamByName("placa")->SetAsString(APlaca);
  insere->ExecSQL();
  // Committed before the abort, because the handler in obterRotas rolls back whatever is open and
  // would take the inconsistency row with it.
  Confirma();
  exibirLog("Atenção! Veículo não cadastrado, verifique no console de integração", clRed);
  Abort();
}

// A row found means that the order is refused, so each statement passed in must be written to
// return a row when the problem exists. It must also use both :pedido and :empresa, which are
// always bound.
bool Form::Verifica(const std::string& sql, double APedido, double AEmpresa, const std::string& mensagem) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("pedido")->SetAsFloat(APedido);
  q->ParamByName("empresa")->SetAsFloat(AEmpresa);
  q->Open();
  if (q->IsEmpty()) return false;
  exibirLog(mensagem, clRed);
  return true;
}

// Gives the three checks below for a whole list with one query. The result has one entry per
// number, in the same order, and a number listed twice gets two entries and two messages.
std::vector<bool> Form::PedidosRecusados(const std::vector<double>& APedidos, double AEmpresa) {
  struct Situacao {
    bool emRomaneio;
    std::string situacao;
  };
  std::map<double, Situacao> achados;
  // An empty list skips the query, since IN () is not valid SQL, and yields an empty result.
  if (!APedidos.empty()) {
    std::string lista;
    // Builds one bind name per order: three orders give ":p0, :p1, :p2", filled by the same index
    // below.
    for (size_t i = 0; i < APedidos.size(); ++i) lista += (i ? ", :p" : ":p") + std::to_string(i);
    // The load is counted in ROMANEIO itself, so an order that still carries the number of a load
    // that is gone counts 0 and is free to be linked. An order of another company brings no row.
    auto q = framework::ConsultaAvulsa(
        "SELECT P.SEQUENCIAL_PEDIDO, P.SITUACAO,"
        "       (SELECT COUNT(*) FROM NORVA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO) NO_ROMANEIO"
        "  FROM NORVA_VEN.PEDIDO P WHERE P.CODIGO_EMPRESA = :empresa AND P.SEQUENCIAL_PEDIDO IN (" + lista + ")");
    q->ParamByName("empresa")->SetAsFloat(AEmpresa);
    for (size_t i = 0; i < APedidos.size(); ++i) q->ParamByName("p" + std::to_string(i))->SetAsFloat(APedidos[i]);
    for (q->Open(); !q->Eof(); q->Next())
      achados[q->FieldByName("SEQUENCIAL_PEDIDO")->AsFloat()] = {q->FieldByName("NO_ROMANEIO")->AsInteger() > 0,
                                                                  q->FieldByName("SITUACAO")->AsString()};
  }
  std::vector<bool> recusados;
  for (double pedido : APedidos) {
    const auto it = achados.find(pedido);
    // The first match wins, so each rejected order logs one message: a cancelled order that is
    // also in a load is reported as linked to a load.
    const char* mensagem = it == achados.end()                                       ? "Pedido não é da empresa corrente"
                           : it->second.emRomaneio                                   ? "Pedido já está vinculado a um romaneio"
                           : it->second.situacao == "C" || it->second.situacao == "R" ? "Pedido cancelado"
                                                                                     : nullptr;
    if (mensagem) exibirLog(mensagem, clRed);
    recusados.push_back(mensagem != nullptr);
  }
  return recusados;
}

bool Form::PedidoForaDaEmpresa(const std::string&, double, double APedido, double AEmpresa) {
  // NOT EXISTS over DUAL turns the question round: it gives a row exactly when the company has no
  // such order, which is what Verifica takes as a refusal.
  return Verifica(
      "SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM NORVA_VEN.PEDIDO P"
      " WHERE P.SEQUENCIAL_PEDIDO = :pedido AND P.CODIGO_EMPRESA = :empresa)",
      APedido, AEmpresa, "Pedido não é da empresa corrente");
}

bool Form::PedidoVinculadoRomaneio(const std::string&, double, double APedido, double AEmpresa) {
  // The inner join demands that the load exists; a load number left on the order without its row
  // in ROMANEIO does not refuse it.
  return Verifica(
      "SELECT 1 FROM NORVA_VEN.PEDIDO P JOIN NORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
      " WHERE P.SEQUENCIAL_PEDIDO = :pedido AND P.CODIGO_EMPRESA = :empresa",
      APedido, AEmpresa, "Pedido já está vinculado a um romaneio");
}

bool Form::PedidoCancelado(const std::string&, double, double APedido, double AEmpresa) {
  // Both situations, 'C' and 'R', count as cancelled, as they do in PedidosRecusados.
  return Verifica(
      "SELECT 1 FROM NORVA_VEN.PEDIDO P"
      " WHERE P.SEQUENCIAL_PEDIDO = :pedido AND P.CODIGO_EMPRESA = :empresa AND P.SITUACAO IN ('C', 'R')",
      APedido, AEmpresa, "Pedido cancelado");
}

// The common part of both cancellations. The description comes by value, so the fields set here
// change only this copy, and the caller supplies just the texts that differ and what follows a
// successful call.
bool Form::CancelaRoteirizacao(Ravex r, double AIdAPI, const std::string& ARecurso,
                               const std::function<void()>& depois) {
  // Taken once at the start, so the address called and the identifier returned at the end carry
  // the same routing return.
  const std::string importacao = FloatToStr(vidRetornoRoteirizador);
  r.status200 = true;
  r.identificadorDe = "data";
  r.pendente = "Cancelamento da Roteirização Pendente";
  r.sufixo = kVerifique;
  return ChamaRavex(
      r, AIdAPI, ARecurso,
      [&] {
        // Recurso() is read when ChamaRavex runs this function, not when CancelaRoteirizacao is
        // entered.
        return Chamada{SubstituiParametroUrl(Recurso(), "roteiro_integracao_ravex", importacao),
                       TRESTRequestMethod::rmPUT};
      },
      [&](const Chamada&) {
        // The follow-up runs before the identifier is returned, so an exception from it leaves
        // through this call's own ChamaRavex.
        depois();
        return importacao;
      });
}

bool Form::cancelarRota(double AIdAPI, const std::string& ARecurso) {
  // the route's orders next: their failure is this one's too
  return CancelaRoteirizacao(
      {.progresso = "Cancelando Rota...", .falha = "Atenção! Falha no Cancelamento da Roteirização - "}, AIdAPI,
      ARecurso, [&] { cancelarPedido(AIdAPI, "cancelarPedido"); });
}

// Last link of the chain, hence the empty follow-up. The green success text is given only here, so
// it appears once the orders are done and not after the route alone.
bool Form::cancelarPedido(double AIdAPI, const std::string& ARecurso) {
  return CancelaRoteirizacao({.progresso = "Cancelando Pedidos...",
                              .verde = "Roteirização Cancelada com sucesso...",
                              .falha = "Atenção! Falha no Cancelamento dos Pedidos da Roteirização - "},
                             AIdAPI, ARecurso, [] {});
}
