// The Trafegus layout of the trip-monitoring screen: the vehicle, driver, helper and carrier looked
// up by their documents and created when the provider does not know them, their updates, and the
// trip inserted with its document, made effective and cancelled.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "U_IntegracaoMonitoramentoViagens.h"

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "U_IntegracaoMonitoramentoViagens_SQL.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "rtl/DateUtils.h"

using namespace monitoramento;
using Form = TF_IntegracaoMonitoramentoViagens;

namespace {

// Reads the query's current row, so the query must be open and standing on the wanted record when
// this is called.
std::string Campo(TQuery* q, const char* nome) { return q->FieldByName(nome)->AsString(); }

// Stores the code the provider gave in one of our own rows. Both statements below name their
// parameters :valor and :chave, which lets this one helper serve vehicles and employees alike.
void GravaId(const char* sql, const std::string& id, const Variant& chave) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("valor")->SetAsString(id);
  // The key is passed as the field's own Variant rather than as text, so it is not formatted and
  // parsed again on its way to the WHERE clause.
  q->ParamByName("chave")->SetValue(chave);
  q->ExecSQL();
}

constexpr const char* kIdVeiculo =
    "UPDATE NORVA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_TRAFEGUS = :valor WHERE CODIGO_EQUIPAMENTO = :chave";
// Drivers and helpers are both employees here, so their codes share the ID_MOTORISTA_TRAFEGUS
// column, keyed by ID_ENTIDADE.
constexpr const char* kIdFuncionario =
    "UPDATE NORVA_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = :valor WHERE ID_ENTIDADE = :chave";

// The answer's own member (not a nested one) as text; raises when it is absent.
std::string MembroRaiz(const std::string& resposta, const char* nome) {
  const TJSONObject json = TJSONObject::parse(resposta);
  const TJSONObject& v = json.at(nome);
  // A string is returned without its quotes and anything else as its JSON text, so both "123" and
  // 123 come back as 123.
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// The answer's "error" array, which must be one when present.
const TJSONObject* Erros(const TJSONObject& json) {
  const auto it = json.find("error");
  // Null means that the answer has no such member. An empty array still gives a non-null pointer,
  // and the callers treat that as a refusal.
  if (it == json.end()) return nullptr;
  if (!it->is_array()) throw Exception("O membro error não é uma lista");
  // The pointer leads into the caller's parsed tree, so it may be used only while that tree is
  // alive.
  return &*it;
}

// An amount as the provider reads it: two decimals and a point.
std::string Valor(TField* f) {
  char texto[64];
  // An amount of 1234.5 becomes 1234.50, and zero becomes 0.00.
  std::snprintf(texto, sizeof texto, "%.2f", f->AsFloat());
  return texto;
}

}  // namespace

// ---- lookups ---------------------------------------------------------------------------------

struct Form::Busca {
  // One lookup as data, run by Buscar. Each instance is a static const filled by position, so a
  // field added or moved here must be moved in every initializer too. The functions receive the
  // form as an argument instead of capturing it, because a static outlives any one form.
  const char* progresso;
  // The value appended to the resource's address: a plate for the vehicle, a document number for
  // the others.
  std::function<std::string(Form&)> documento;
  std::function<std::string(Form&)> identificador;
  // The key under which the call is registered. It varies by party: the load for the vehicle, the
  // entity id for driver and helper, the document for the carrier.
  std::function<std::string(Form&)> chave;
  const char* encontrado;
  TColor corEncontrado;
  std::function<void(Form&, const std::string& resposta)> grava;  // null: nothing kept
  const char* naoEncontrado;
  TColor corNaoEncontrado;
  // The create method called when the provider does not know the party. It receives the same API
  // id and the resource name in recursoInclusao.
  bool (Form::*inclui)(double, const std::string&);
  const char* recursoInclusao;
  const char* nome;
  bool status999;     // the failure keeps 999 instead of the status read
  bool corpoVazio;    // the failure keeps "{}" as the request text
  bool pendenteComum;  // a missing resource raises the pattern's message instead of aborting
  const char* falha;
};

// Runs one lookup: checks the resource, sends a GET with the document in the address, then either
// keeps the code found or hands over to the create method. It returns true in both cases; a
// failure ends in Abort, so false is never returned.
bool Form::Buscar(const Busca& b, double AIdAPI, const std::string& ARecurso) {
  exibirLog(b.progresso, clBlack);
  // This check runs before the try below, so its exception reaches the caller with its own message
  // and does not pass through the failure handling at the end.
  if (b.pendenteComum) {
    Q_ParametrosIntegracao->Close();
    Q_ParametrosIntegracao->ParamByName("nome_recurso")->SetAsString(ARecurso);
    Q_ParametrosIntegracao->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
    Q_ParametrosIntegracao->Open();
    // The stored name is compared with the upper-case form of the requested one, so a resource
    // parametrized in lower case counts as missing.
    if (Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString() != AnsiUpperCase(ARecurso))
      throw Exception("Atenção, recurso " + ARecurso + " não parametrizado na API " + FloatToStr(AIdAPI) +
                      ", verifique no console de Integração.");
  }
  // Any pending state stops the lookup before Recurso() is used to build the address.
  if (VerificaRecurso(AIdAPI, ARecurso, b.nome) != Pendencia::nenhuma) Abort();
  // Worked out before the try because the handler needs it too. The call object is declared
  // outside for the same reason: its status and answer are read after a failure.
  const std::string identificador = b.identificador(*this);
  Chamada c = ChamadaTrafegus(Recurso() + CodificaValorUrl(b.documento(*this)), TRESTRequestMethod::rmGET, "{}");
  try {
    Executa(c);
    // Registered before the answer is examined, so a party that was not found leaves a trace just
    // as a found one does.
    Registra(c, ARecurso, AIdAPI, b.chave(*this), identificador, 2, c.status, c.url);
    // The presence of a code, not the HTTP status, decides between found and not found.
    if (!getCamposJsonString(c.resposta, "codigo").empty()) {
      exibirLog(b.encontrado, b.corEncontrado);
      // The carrier has nothing to keep, and calling an empty std::function would throw, hence the
      // test.
      if (b.grava) b.grava(*this, c.resposta);
    } else {
      // The create method's result is not looked at: a refusal by the provider is signalled
      // through vErro, and a failure by an exception.
      exibirLog(b.naoEncontrado, b.corNaoEncontrado);
      (this->*b.inclui)(AIdAPI, b.recursoInclusao);
    }
    return true;
  } catch (const std::exception&) {
    // These members carry the details of the failure beyond this method, since Abort itself brings
    // no message. Only the vehicle lookup replaces the status read with 999.
    vStatusCode = b.status999 ? 999 : c.status;
    vRecurso = b.nome;
    vJsonEnvio = b.corpoVazio ? "{}" : "";
    vIdentificador = identificador;
    exibirLog(b.falha + c.resposta, clRed);
    Abort();
  }
}

namespace {
std::string Carga(Form& f) { return FloatToStr(f.vSequencialRomaneio); }
}  // namespace

// Looks the vehicle up by its plate. The registered key is the load number, while the code
// received is saved on the equipment row of codigo_veiculo.
bool Form::BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      "Buscando veículo", [](Form& f) { return Campo(f.Q_Romaneio, "placa_veiculo"); },
      [](Form& f) { return "BuscarVeiculo Placa: " + Campo(f.Q_Romaneio, "placa_veiculo"); }, Carga,
      "Veículo encontrado, iniciando atualização do veículo", clGreen,
      [](Form& f, const std::string& r) {
        GravaId(kIdVeiculo, getCamposJsonString(r, "codigo"), f.Q_Romaneio->FieldByName("codigo_veiculo")->Value());
      },
      "Veículo não encontrado, iniciando inclusão do veículo", clBlack, &Form::EnviarVeiculoTrafegus, "EnviarVeiculo",
      "BuscarVeiculo", true, false, false, "Atenção! Falha na Busca de Veículo - "};
  return Buscar(b, AIdAPI, ARecurso);
}

// Looks the driver up by document. Its three closing flags are false, false, true: it keeps the
// status read, keeps an empty request text, and is the one lookup that raises the message about a
// resource not parametrized.
bool Form::BuscarMotorista(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      "Buscando motorista", [](Form& f) { return Campo(f.Q_Romaneio, "cpf_cnpj_motorista"); },
      [](Form& f) { return "BuscarMotorista Romaneio: " + Carga(f); },
      [](Form& f) { return Campo(f.Q_Romaneio, "id_entidade_motorista"); },
      "Motorista encontrado, iniciando atualização do motorista", clGreen,
      [](Form& f, const std::string& r) {
        GravaId(kIdFuncionario, getCamposJsonString(r, "codigo"),
                f.Q_Romaneio->FieldByName("id_entidade_motorista")->Value());
      },
      "Motorista não encontrado, iniciando inclusão do motorista", clBlack, &Form::EnviarMotorista, "EnviarMotorista",
      "BuscarMotorista", false, false, true, "Atenção! Falha na Busca de Motorista - "};
  return Buscar(b, AIdAPI, ARecurso);
}

// Works on the current row of Q_BuscaAjudanteRomaneio, so one call handles one helper and the
// caller must have positioned that query.
bool Form::BuscarAjudante(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      "Buscando Ajudante", [](Form& f) { return Campo(f.Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador"); },
      [](Form& f) { return "BuscarAjudante Romaneio:" + Carga(f); },
      [](Form& f) { return Campo(f.Q_BuscaAjudanteRomaneio, "id_entidade_entregador"); },
      "Ajudante encontrado, iniciando atualização do ajudante", clBlack,
      [](Form& f, const std::string& r) {
        // Takes the code from the top level of the answer only. If it is absent there, MembroRaiz
        // raises and the lookup ends as a failure instead of saving another member's code.
        GravaId(kIdFuncionario, MembroRaiz(r, "codigo"),
                f.Q_BuscaAjudanteRomaneio->FieldByName("id_entidade_entregador")->Value());
      },
      "Ajudante não encontrado, iniciando inclusão do ajudante", clGreen, &Form::EnviarAjudante, "EnviarAjudante",
      "BuscarAjudante", false, true, false, "Atenção! Falha na Busca do Ajudante - "};
  return Buscar(b, AIdAPI, ARecurso);
}

bool Form::BuscarTransportador(double AIdAPI, const std::string& ARecurso) {
  // The functions below read the carrier from this query, and EnviarTransportador does so too
  // without opening it, so it has to be open before the lookup starts.
  AbreConsulta(Q_InserirViagemTrafegus);
  static const Busca b{
      "Buscando Transportador", [](Form& f) { return Campo(f.Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR"); },
      [](Form& f) { return "BuscarTransportador Romaneio: " + Carga(f); },
      [](Form& f) { return Campo(f.Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR"); }, "Transportador encontrado",
      clGreen, nullptr, "Transportador não encontrado, iniciando inclusão do transportador", clGreen,
      &Form::EnviarTransportador, "EnviarTransportador", "BuscarTransportador", false, true, false,
      "Atenção! Falha na Busca do Transportador - "};
  return Buscar(b, AIdAPI, ARecurso);
}

// ---- creates ---------------------------------------------------------------------------------

struct Form::Inclusao {
  // One create as data, run by Incluir and filled by position like the lookups. The four flags in
  // a row are easy to swap, and the compiler would not notice.
  const char* progresso;
  // Name of the outer member of the request. Its value is an array with a single object, for
  // example {"veiculo":[{"placa":...}]}.
  const char* envoltorio;
  std::function<TJSONObject(Form&)> objeto;
  // The answer's member that holds the new code. It differs by party and from the lookups, which
  // read "codigo".
  const char* membroId;
  std::function<std::string(Form&)> identificador;
  std::function<std::string(Form&)> chave;
  std::function<void(Form&, const std::string& id)> grava;  // null: nothing kept
  const char* sucesso;
  // False for the helper, whose answer is already registered through logaResposta; with both set,
  // a success would be registered twice.
  bool logaSucesso;
  bool erroLista;      // an "error" member must be an array, and no id without one fails
  bool logaResposta;   // the answer is logged before its id is looked at
  bool chaveCarga;     // a refusal's row is keyed "Romaneio: " + load
  const char* falha;
  // Left at its default by all but the helper, the last initializer value there being false.
  bool paraViagem = true;  // a party the provider did not take stops the trip (vErro)
};

// Posts one party and sorts the answer three ways: a code means success, an error without a code
// means a refusal that is registered and still returns true, and anything unusable ends in Abort.
// Callers must therefore check vErro to know whether the party was taken.
bool Form::Incluir(const Inclusao& i, double AIdAPI, const std::string& ARecurso) {
  exibirLog(i.progresso, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo[i.envoltorio] = TJSONObject::array({i.objeto(*this)});
  Chamada c = ChamadaTrafegus(Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo));
  const std::string identificador = i.identificador(*this), chave = i.chave(*this);
  try {
    Executa(c);
    // Done before parsing, so an answer that is not valid JSON is registered as well.
    if (i.logaResposta) Registra(c, ARecurso, AIdAPI, chave, identificador);
    const TJSONObject json = TJSONObject::parse(c.resposta);
    // With erroLista the member must be an array, and Erros raises otherwise, even when a code
    // came along. Without it the pointer stays null and the error is read as plain text further
    // down.
    const TJSONObject* erros = i.erroLista ? Erros(json) : nullptr;
    const std::string id = getCamposJsonString(c.resposta, i.membroId);
    // A code takes precedence: an answer with both a code and an error list counts as a success.
    if (!id.empty()) {
      if (i.grava) i.grava(*this, id);
      exibirLog(i.sucesso, clGreen);
      if (i.logaSucesso) Registra(c, ARecurso, AIdAPI, chave, identificador);
      return true;
    }
    // With neither a code nor an error list there is nothing to show the user, so the answer is
    // handled as a failure and not as a refusal.
    if (i.erroLista && !erros) throw Exception("A resposta não traz o código nem os erros");
    exibirLog("Falha! " + (erros ? erros->dump() : getCamposJsonString(c.resposta, "error")), clRed);
    // Set instead of aborting, so the refusal below is still registered and the method returns
    // normally.
    if (i.paraViagem) vErro = true;
    // A refusal is registered with 999 in place of the HTTP status, together with the body sent.
    // For the vehicle and load 123 the key is "Romaneio: 123"; the other parties keep their usual
    // key.
    Registra(c, ARecurso, AIdAPI, i.chaveCarga ? "Romaneio: " + FloatToStr(vSequencialRomaneio) : chave, identificador,
             0, 999, c.corpo);
    return true;
  } catch (const EAbort&) {
    // Must stand before the general handler: an abort raised inside the try passes through
    // unchanged instead of being recorded as a failed call.
    throw;
  } catch (const std::exception&) {
    Falha(c, ARecurso, identificador, i.falha + c.resposta);
    Abort();
  }
}

// Creates the vehicle from its plate and tipo_rodado. The new code arrives as "codigo_veiculo" and
// goes to the same column that the lookup fills.
bool Form::EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  static const Inclusao i{
      "Enviando veículo", "veiculo",
      [](Form& f) {
        return TJSONObject{{"placa", Campo(f.Q_Romaneio, "placa_veiculo")},
                           {"tipo_veiculo", Campo(f.Q_Romaneio, "tipo_rodado")}};
      },
      "codigo_veiculo", [](Form& f) { return "EnviarVeiculo Placa: " + Campo(f.Q_Romaneio, "placa_veiculo"); }, Carga,
      [](Form& f, const std::string& id) { GravaId(kIdVeiculo, id, f.Q_Romaneio->FieldByName("codigo_veiculo")->Value()); },
      "Veículo enviado com sucesso!", true, true, false, true, "Atenção! Falha no Envio de Veículo - "};
  return Incluir(i, AIdAPI, ARecurso);
}

// Creates the driver from document and name, and saves "codigo_motorista" on the employee row. A
// refusal sets vErro.
bool Form::EnviarMotorista(double AIdAPI, const std::string& ARecurso) {
  static const Inclusao i{
      "Enviando Motorista", "motorista",
      [](Form& f) {
        return TJSONObject{{"cpf_motorista", Campo(f.Q_Romaneio, "cpf_cnpj_motorista")},
                           {"nome", Campo(f.Q_Romaneio, "nome")}};
      },
      "codigo_motorista", [](Form& f) { return "EnviarMotorista Romaneio: " + Carga(f); },
      [](Form& f) { return Campo(f.Q_Romaneio, "id_entidade_motorista"); },
      [](Form& f, const std::string& id) {
        GravaId(kIdFuncionario, id, f.Q_Romaneio->FieldByName("id_entidade_motorista")->Value());
      },
      "Motorista enviado com sucesso!", true, true, false, false, "Atenção! Falha no Envio do Motorista - "};
  return Incluir(i, AIdAPI, ARecurso);
}

// Creates the helper of the current row. A refusal is registered but leaves vErro alone, so a
// helper the provider rejects does not stop the trip. The code comes back as "codigo_embarcador".
bool Form::EnviarAjudante(double AIdAPI, const std::string& ARecurso) {
  static const Inclusao i{
      "Enviando ajudante", "ajudante",
      [](Form& f) {
        return TJSONObject{{"cpf_ajudante", Campo(f.Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")},
                           {"nome", Campo(f.Q_BuscaAjudanteRomaneio, "entregador_nome")}};
      },
      "codigo_embarcador", [](Form& f) { return "EnviarAjudante Romaneio: " + Carga(f); },
      [](Form& f) { return Campo(f.Q_BuscaAjudanteRomaneio, "id_entidade_entregador"); },
      [](Form& f, const std::string& id) {
        GravaId(kIdFuncionario, id, f.Q_BuscaAjudanteRomaneio->FieldByName("id_entidade_entregador")->Value());
      },
      "Ajudante enviado com sucesso!", false, false, true, false, "Atenção! Falha no Envio do Ajudante - ",
      false};
  return Incluir(i, AIdAPI, ARecurso);
}

// Creates the carrier from the open trip query. No code is kept, because the trip document refers
// to the carrier by its document number.
bool Form::EnviarTransportador(double AIdAPI, const std::string& ARecurso) {
  static const Inclusao i{
      "Enviando Transportador", "transportador",
      [](Form& f) {
        // The one company name fills both "nome" and "razao_social".
        const std::string razao = Campo(f.Q_InserirViagemTrafegus, "razao_social");
        return TJSONObject{{"documento_transportador", Campo(f.Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR")},
                           {"tipo_pessoa", "pjur"},
                           {"nome", razao},
                           {"razao_social", razao}};
      },
      "codigo_transportador", [](Form& f) { return "EnviarTransportador Romaneio: " + Carga(f); },
      [](Form& f) { return Campo(f.Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR"); }, nullptr,
      "Transportador enviado com sucesso!", true, false, false, false, "Atenção! Falha no Envio do Transportador - "};
  return Incluir(i, AIdAPI, ARecurso);
}

// ---- updates ---------------------------------------------------------------------------------

struct Form::Alteracao {
  // One update as data, run by Alterar and filled by position. Here the identifier comes before
  // the key and both have the same type, so swapping them would still compile.
  const char* progresso;
  bool repeteProgresso;
  // What the address ends with: the plate for the vehicle, the stored provider code for the
  // driver, the document for the helper.
  std::function<std::string(Form&)> documento;
  std::function<TJSONObject(Form&)> corpo;
  std::function<void(Form&, const std::string& resposta)> grava;
  std::function<std::string(Form&)> identificador;
  std::function<std::string(Form&)> chave;
  const char* nome;
  const char* falha;
};

// Sends the party's current data with a PUT and saves the code returned. Both the address and the
// body are built before the try, so an error while reading the fields does not go through Falha.
bool Form::Alterar(const Alteracao& a, double AIdAPI, const std::string& ARecurso) {
  exibirLog(a.progresso, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, a.nome) != Pendencia::nenhuma) Abort();
  Chamada c = ChamadaTrafegus(Recurso() + CodificaValorUrl(a.documento(*this)), TRESTRequestMethod::rmPUT,
                              JsonCompacto(a.corpo(*this)));
  try {
    Executa(c);
    // Only a 200 saves the code and registers the call. The save comes first, so an answer without
    // the expected member raises before the call is registered as done.
    if (c.status == 200) {
      if (a.repeteProgresso) exibirLog(a.progresso, clBlack);
      a.grava(*this, c.resposta);
      Registra(c, ARecurso, AIdAPI, a.chave(*this), a.identificador(*this), 1);
    }
    return true;
  } catch (const std::exception&) {
    Falha(c, a.nome, FloatToStr(vSequencialRomaneio), a.falha + c.resposta);
    Abort();
  }
}

// Updates the vehicle by plate. The plate is the identifier and the load is the key, the reverse
// of the driver and helper, whose identifier is the load.
bool Form::AtualizarVeiculo(double AIdAPI, const std::string& ARecurso) {
  static const Alteracao a{
      "Atualizando veículo", true, [](Form& f) { return Campo(f.Q_Romaneio, "placa_veiculo"); },
      [](Form& f) {
        return TJSONObject{{"placa", Campo(f.Q_Romaneio, "placa_veiculo")},
                           {"tipo_veiculo", Campo(f.Q_Romaneio, "tipo_rodado")}};
      },
      [](Form& f, const std::string& r) {
        GravaId(kIdVeiculo, getCamposJsonString(r, "codigo"), f.Q_Romaneio->FieldByName("codigo_veiculo")->Value());
      },
      [](Form& f) { return Campo(f.Q_Romaneio, "placa_veiculo"); }, Carga, "AtualizarVeiculo",
      "Atenção! Falha na Busca de Veículo - "};
  return Alterar(a, AIdAPI, ARecurso);
}

// The address uses id_motorista_trafegus, so the driver's code must have been stored by a lookup
// or a create, and be present in Q_Romaneio, before this runs.
bool Form::AtualizarMotorista(double AIdAPI, const std::string& ARecurso) {
  static const Alteracao a{
      "Atualizando motorista", true, [](Form& f) { return Campo(f.Q_Romaneio, "id_motorista_trafegus"); },
      [](Form& f) {
        return TJSONObject{{"cpf_motorista", Campo(f.Q_Romaneio, "cpf_cnpj_motorista")},
                           {"nome", Campo(f.Q_Romaneio, "nome")}};
      },
      [](Form& f, const std::string& r) {
        GravaId(kIdFuncionario, MembroRaiz(r, "codigo"), f.Q_Romaneio->FieldByName("id_entidade_motorista")->Value());
      },
      Carga, [](Form& f) { return Campo(f.Q_Romaneio, "id_entidade_motorista"); }, "AtualizarMotorista",
      "Atenção! Falha na Atualização do Motorista - "};
  return Alterar(a, AIdAPI, ARecurso);
}

// Addresses the helper by document, so unlike the driver's update it needs no stored code. The
// answer's code is read from "codigo_embarcador", as in the create.
bool Form::AtualizarAjudante(double AIdAPI, const std::string& ARecurso) {
  static const Alteracao a{
      "Atualizando judante", false, [](Form& f) { return Campo(f.Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador"); },
      [](Form& f) {
        return TJSONObject{{"cpf_ajudante", Campo(f.Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")},
                           {"nome", Campo(f.Q_BuscaAjudanteRomaneio, "entregador_nome")}};
      },
      [](Form& f, const std::string& r) {
        GravaId(kIdFuncionario, MembroRaiz(r, "codigo_embarcador"),
                f.Q_BuscaAjudanteRomaneio->FieldByName("id_entidade_entregador")->Value());
      },
      Carga, [](Form& f) { return Campo(f.Q_BuscaAjudanteRomaneio, "id_entidade_entregador"); }, "AtualizarAjudante",
      "Atenção! Falha na Atualização do Ajudante - "};
  return Alterar(a, AIdAPI, ARecurso);
}

// ---- trips -----------------------------------------------------------------------------------

namespace {

// The trip document written as it is read, members in their order, two blanks a level, as the
// JSON library's indented dump lays a tree out; the texts are escaped by the library itself.
class Escritor {
 public:
  // Writer and serializer append to the same string, which must outlive this object. Invalid UTF-8
  // is replaced instead of raising, so one bad text in the database does not lose the whole
  // document.
  explicit Escritor(std::string& saida)
      : saida_(saida),
        serializador_(nlohmann::detail::output_adapter<char>(saida), ' ', TJSONObject::error_handler_t::replace) {}
  // The name is left out for the root and for the elements of a list. Every Objeto or Lista needs
  // its own Fecha.
  Escritor& Objeto(const char* nome = nullptr) { return Abre(nome, '{'); }
  Escritor& Lista(const char* nome = nullptr) { return Abre(nome, '['); }
  // Closes the innermost open level; calling it with none open is undefined. The level is popped
  // first so that the closing bracket lines up with the line that opened it.
  Escritor& Fecha() {
    const Nivel n = niveis_.back();
    niveis_.pop_back();
    // An empty level is closed on the same line, giving [] or {}.
    if (n.membros > 0) {
      saida_ += '\n';
      saida_.append(2 * niveis_.size(), ' ');
    }
    saida_ += n.fecho;
    return *this;
  }
  Escritor& Texto(const char* nome, std::string_view valor) {
    Membro(nome);
    // Plain texts are copied directly; the others go through the library, which does the escaping.
    if (Simples(valor)) {
      saida_ += '"';
      saida_.append(valor);
      saida_ += '"';
    } else {
      // The same JSON string is reused for every text, which keeps its buffer. It has to remain a
      // string, or get_ref would throw.
      folha_.get_ref<std::string&>().assign(valor);
      serializador_.dump(folha_, false, false, 0);
    }
    return *this;
  }
  Escritor& Texto(const char* nome, TField* f) { return Texto(nome, f->AsString()); }

 private:
  struct Nivel {
    // The bracket that will close the level, and the number of members written so far, which
    // decides on commas and on the line break before closing.
    char fecho;
    size_t membros;
  };
  // A text the library writes as it is: ASCII, no control character, quote or backslash.
  static bool Simples(std::string_view t) {
    // Where char is signed, the bytes of accented letters are negative and fail the first
    // comparison, so they take the library's path.
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c != '"' && c != '\\'; });
  }
  // The separator and indentation of the next member, and its name.
  // Put together on the stack, and appended at once, when it is short (as every one here is).
  void Membro(const char* nome) {
    const size_t recuo = 2 * niveis_.size(), tamanho = nome ? std::strlen(nome) : 0;
    char b[128];
    size_t n = 0;
    // The 6 covers the comma, the line break, two quotes, the colon and the blank. With five
    // levels open, "vloc_descricao" needs 10 + 14 + 6 = 30 of the 128 bytes.
    const bool curto = recuo + tamanho + 6 <= sizeof b;
    // The root has no level above it, so it gets neither a line break nor a comma and the text
    // starts with its bracket.
    if (!niveis_.empty()) {
      // The count is read before it is raised: the first member sees 0 and gets no comma, the
      // following ones do.
      if (niveis_.back().membros++) b[n++] = ',';
      b[n++] = '\n';
      // When the piece would not fit, what is already in the buffer is appended first and the
      // buffer restarted, so the order of the characters is kept.
      if (curto) std::memset(b + n, ' ', recuo), n += recuo;
      else saida_.append(b, n).append(recuo, ' '), n = 0;
    }
    if (nome) {
      b[n++] = '"';
      if (curto) std::memcpy(b + n, nome, tamanho), n += tamanho;
      else saida_.append(b, n).append(nome, tamanho), n = 0;
      b[n++] = '"', b[n++] = ':', b[n++] = ' ';
    }
    saida_.append(b, n);
  }
  Escritor& Abre(const char* nome, char abertura) {
    // Must come before the push: the bracket is a member of the level around it, and is counted
    // and indented there.
    Membro(nome);
    saida_ += abertura;
    niveis_.push_back({abertura == '{' ? '}' : ']', 0});
    return *this;
  }
  std::string& saida_;
  nlohmann::detail::serializer<TJSONObject> serializador_;
  TJSONObject folha_ = std::string();
  std::vector<Nivel> niveis_;
};

// The columns of a delivery place, looked up once for all its rows.
struct Lugar {
  // The fields belong to the query and follow its current row, so one Lugar serves a whole loop.
  // Build it after the query is opened.
  TField *nome, *endereco, *cep, *numero, *bairro, *cidade, *estado, *latitude, *longitude;
  // The parameters have the same names as members: inside the parentheses of the initializers they
  // mean the column name passed in, outside the field being set.
  Lugar(TQuery* q, const char* cidade, const char* estado, const char* latitude, const char* longitude)
      : nome(q->FieldByName("NOME_FANTASIA")), endereco(q->FieldByName("ENDERECO")), cep(q->FieldByName("CEP")),
        numero(q->FieldByName("NUMERO")), bairro(q->FieldByName("BAIRRO")), cidade(q->FieldByName(cidade)),
        estado(q->FieldByName(estado)), latitude(q->FieldByName(latitude)), longitude(q->FieldByName(longitude)) {}
  // a delivery: the city by its code
  explicit Lugar(TQuery* q) : Lugar(q, "CODIGO_MUNICIPIO_IBGE", "ESTADO", "LATITUDE", "LONGITUDE") {}

  // The eleven members of a place, its object left open for its CT-e; coordinates are numbers to
  // the provider: a point whatever the workstation's separator.
  void Escreve(Escritor& e, const char* nomeObjeto = nullptr) const {
    e.Objeto(nomeObjeto)
        .Texto("vloc_descricao", nome)
        .Texto("logradouro", endereco)
        .Texto("complemento", "")
        .Texto("cep", cep)
        .Texto("numero", numero)
        .Texto("bairro", bairro)
        .Texto("cida_descricao_ibge", cidade)
        .Texto("sigla_estado", estado)
        .Texto("pais", "")
        .Texto("refe_latitude", Ponto(latitude->AsString()))
        .Texto("refe_longitude", Ponto(longitude->AsString()));
  }
};

}  // namespace

// Collects in one query the customers of this load that have a CT-e, so the delivery loop can skip
// the detailed query for the rest. Codes are compared as doubles, which is exact for whole numbers
// up to 2^53.
std::set<double> Form::ClientesComConhecimento() {
  auto q = framework::ConsultaAvulsa(kClientesConhecimentosTrafegus);
  q->ParamByName("sequencial_romaneio")->SetAsFloat(vSequencialRomaneio);
  q->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
  std::set<double> clientes;
  for (q->Open(); !q->Eof(); q->Next()) clientes.insert(q->FieldByName("CODIGO_CLIENTE")->AsFloat());
  return clientes;
}

// Builds the trip's JSON text straight from the queries without a tree in memory. Members come out
// in the order of the calls, and each opened level must be closed by hand, so moving a Fecha
// changes the nesting of all that follows.
std::string Form::DocumentoViagemTrafegus() {
  // the document's reads share one snapshot of the data
  oracle::ReadSnapshot leitura(Q_InserirViagemTrafegus->Database()->Session());
  for (TQuery* q : {Q_InserirViagemTrafegus, Q_VeiculoTrafegus, Q_MotoristaTrafegus, Q_OrigemEmpresaTrafegus,
                    Q_ClienteUltimaEntregaTrafegus})
    AbreConsulta(q);
  // Opened only when it is not already active; the route's polyline is read from it further down.
  if (!Q_Romaneio->Active()) AbreConsulta(Q_Romaneio);
  std::string documento;
  Escritor e(documento);
  // the CT-e of one customer (all of them) or of the last delivery (the first), with the
  // invoices each covers
  auto conhecimentos = [&](TQuery* ctes, bool todos) {
    // Looked up once per call, as the fields stay the same while this query moves from row to row.
    TField *numero = ctes->FieldByName("NUMERO_DOCUMENTO"), *valor = ctes->FieldByName("VALOR_PRESTACAO_SERVICO_TOTAL"),
           *id = ctes->FieldByName("ID_CTE");
    e.Lista("conhecimentos");
    for (ctes->First(); !ctes->Eof(); ctes->Next()) {
      e.Objeto().Texto("vlco_numero", numero).Texto("vlco_valor", Ponto(valor->AsString())).Lista("notas_fiscais");
      // Run again for each CT-e, so its fields are fetched after this opening and the loop needs
      // no First.
      AbreConsulta(Q_NFeConhecimentosTrafegus, {{"ID_CTE", id->Value()}});
      TQuery* n = Q_NFeConhecimentosTrafegus;
      TField *nota = n->FieldByName("vnfi_numero"), *pedido = n->FieldByName("vnfi_pedido"),
             *valorNota = n->FieldByName("vnfi_valor");
      for (; !n->Eof(); n->Next())
        e.Objeto()
            .Texto("vnfi_numero", nota)
            .Texto("vnfi_pedido", pedido)
            .Texto("vnfi_valor", Ponto(valorNota->AsString()))
            .Fecha();
      // The first call closes the invoice list, the second the CT-e object.
      e.Fecha().Fecha();
      if (!todos) break;
    }
    e.Fecha();
  };
  e.Objeto().Lista("viagem");
  for (TQuery* v = Q_InserirViagemTrafegus; !v->Eof(); v->Next()) {
    e.Objeto()
        .Texto("viag_codigo_externo", Campo(v, "viag_codigo_externo"))
        .Texto("viag_ttra_codigo", Campo(v, "viag_ttra_codigo"))
        .Texto("viag_pgpg_codigo", Campo(v, "viag_pgpg_codigo"))
        .Texto("documento_transportador", Campo(v, "DOCUMENTO_TRANSPORTADOR"))
        .Texto("viag_valor_carga", Valor(v->FieldByName("viag_valor_carga")))
        .Lista("veiculos");
    // First rewinds the query, because the outer loop may pass here once for each trip row.
    for (Q_VeiculoTrafegus->First(); !Q_VeiculoTrafegus->Eof(); Q_VeiculoTrafegus->Next())
      e.Objeto().Texto("placa", Campo(Q_VeiculoTrafegus, "placa")).Fecha();
    e.Fecha().Lista("motoristas");
    for (Q_MotoristaTrafegus->First(); !Q_MotoristaTrafegus->Eof(); Q_MotoristaTrafegus->Next())
      e.Objeto().Texto("cpf_moto", Campo(Q_MotoristaTrafegus, "cpf_moto")).Fecha();
    // Read once so that both forecasts start from the same instant: at 08:00 the start is 08:10
    // (600 seconds) and the end 08:00 on the next day.
    const TDateTime agora = Now();
    e.Fecha()
        .Texto("viag_previsao_inicio", DataTrafegus(IncSecond(agora, 600)))
        .Texto("viag_previsao_fim", DataTrafegus(IncHour(agora, 24)))
        .Texto("coordenadas", Campo(Q_Romaneio, "polyline_roteirizador"));
    // the company's place: its city by name
    Lugar(Q_OrigemEmpresaTrafegus, "CIDADE", "UF", "refe_latitude", "refe_longitude").Escreve(e, "origem");
    // Closes the origin, which Escreve left open, before the list of delivery places begins.
    e.Fecha().Lista("locais");
    const std::set<double> comConhecimento = ClientesComConhecimento();
    AbreConsulta(Q_LocalEntregaTrafegus);
    // Built after the query is opened and before the loop, so the columns are looked up once for
    // all the deliveries.
    const Lugar entrega(Q_LocalEntregaTrafegus);
    TField* cliente = Q_LocalEntregaTrafegus->FieldByName("CODIGO_CLIENTE");
    for (TQuery* l = Q_LocalEntregaTrafegus; !l->Eof(); l->Next()) {
      entrega.Escreve(e);
      // A delivery without a customer code has no CT-e to look for. The set then spares a query
      // for each customer known to have none.
      if (!cliente->IsNull() && comConhecimento.count(cliente->AsFloat())) {
        AbreConsulta(Q_ConhecimentosTrafegus, {{"CODIGO_CLIENTE", cliente->Value()}});
        // With no rows the "conhecimentos" member is left out altogether, not written as an empty
        // list.
        if (!Q_ConhecimentosTrafegus->IsEmpty()) conhecimentos(Q_ConhecimentosTrafegus, true);
      }
      e.Fecha();
    }
    e.Fecha();
    Q_ClienteUltimaEntregaTrafegus->First();
    // The destination is the last delivery's place. It stays open until its CT-e, if there is one,
    // has been added.
    Lugar(Q_ClienteUltimaEntregaTrafegus).Escreve(e, "destino");
    AbreConsulta(Q_ConhecimentoUltimaEntregaTrafegus);
    if (!Q_ConhecimentoUltimaEntregaTrafegus->IsEmpty()) conhecimentos(Q_ConhecimentoUltimaEntregaTrafegus, false);
    // Closes the destination and then the trip; the pair after the loop closes the "viagem" list
    // and the root object.
    e.Fecha().Fecha();
  }
  e.Fecha().Fecha();
  return documento;
}

// Sends the trip and, when the provider returns its code, ties that code to the load. A refusal
// sets vErro and returns true, so the result alone does not mean the trip exists; a failure
// aborts.
bool Form::InserirViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Viagem", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, "InserirViagem") != Pendencia::nenhuma) Abort();
  const std::string identificador = "InserirViagem Romaneio: " + FloatToStr(vSequencialRomaneio);
  // The whole document is read and written before the try, so an error in the queries reaches the
  // caller directly and is not recorded as a failed call.
  Chamada c = ChamadaTrafegus(Recurso(), TRESTRequestMethod::rmPOST, DocumentoViagemTrafegus());
  try {
    Executa(c);
    const TJSONObject json = TJSONObject::parse(c.resposta);
    // Checked before the trip code, so an "error" member that is not a list raises even when a
    // code is present.
    const TJSONObject* erros = Erros(json);
    const std::string viagem = getCamposJsonString(c.resposta, "cod_viagem");
    if (!viagem.empty()) {
      vStatusCode = c.status;
      auto q = framework::ConsultaAvulsa(
          "UPDATE NORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '1', ID_VIAGEM_TRAFEGUS = :viagem"
          " WHERE SEQUENCIAL_ROMANEIO = :romaneio");
      q->ParamByName("viagem")->SetAsString(viagem);
      // The load and the provider's trip code are joined here; MudaStatusViagem later reads this
      // code back to build its address.
      q->ParamByName("romaneio")->SetAsFloat(vSequencialRomaneio);
      q->ExecSQL();
      exibirLog("Viagem enviado com sucesso!", clGreen);
      // Set only after the update of the load has run without raising.
      vViagemFaturada = true;
      Registra(c, ARecurso, AIdAPI, FloatToStr(vSequencialRomaneio), identificador);
      return true;
    }
    if (!erros) throw Exception("A resposta não traz a viagem nem os erros");
    exibirLog(erros->dump(), clRed);
    vErro = true;
    // As with the parties, a refusal is registered with 999 and the body that was sent.
    Registra(c, ARecurso, AIdAPI, FloatToStr(vSequencialRomaneio), identificador, 0, 999, c.corpo);
    return true;
  } catch (const std::exception&) {
    Falha(c, "enviarViagem", identificador,
          "Atenção! Falha no Envio de Viagem - " + c.resposta + ", verique no console de integração");
    Abort();
  }
}

// One change of trip status as data, run by MudaStatusViagem.
struct Form::StatusViagem {
  const char* progresso;
  // The status sent to the provider. It is numbered apart from estado, the value kept on our side:
  // making effective sends 1 and keeps 2, cancelling sends 2 and keeps 3.
  int novoStatus;
  int estado;
  const char* sucesso;
  // The identifier of a call that was answered; pendente takes its place when the call fails.
  const char* identificador;
  const char* nome;
  const char* pendente;
  const char* falha;
  // Tells whether a failure ends in Abort or in a false result that the caller can handle.
  bool aborta;
};

// Sends the new status with a PUT and keeps ours only when the provider accepts. A refusal is
// shown and registered and still returns true.
bool Form::MudaStatusViagem(const StatusViagem& s, double AIdAPI, const std::string& ARecurso) {
  exibirLog(s.progresso, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, s.nome) != Pendencia::nenhuma) Abort();
  // Opened again so that the trip code saved by InserirViagem is read, not a row fetched before
  // the insertion.
  AbreConsulta(Q_Romaneio);
  const std::string carga = FloatToStr(vSequencialRomaneio);
  // The trip code goes into the address in place of the id_viagem parameter. The body for making
  // effective is a blank followed by {"status_viagem":{"id_novo_status":1}}.
  Chamada c = ChamadaTrafegus(SubstituiParametroUrl(Recurso(), "id_viagem", Campo(Q_Romaneio, "id_viagem_trafegus")),
                              TRESTRequestMethod::rmPUT,
                              " " + JsonCompacto(TJSONObject{{"status_viagem", {{"id_novo_status", s.novoStatus}}}}));
  try {
    Executa(c);
    // Acceptance here is 201, unlike the updates of the parties, which look for 200.
    if (c.status == 201) {
      vStatusCode = 201;
      GravaStatusMonitoramento(s.estado);
      exibirLog(s.sucesso, clGreen);
    } else {
      // a step the provider refused is kept in the console as well
      exibirLog(c.resposta, clRed);
    }
    // Outside the branches on purpose: accepted and refused changes are both registered.
    Registra(c, ARecurso, AIdAPI, carga, s.identificador);
    return true;
  } catch (const std::exception&) {
    Falha(c, s.nome, s.pendente, s.falha + c.resposta + ", verique no console de integração");
    if (s.aborta) Abort();
    // a failed cancellation has no abort to log it: its row is written here
    GravaLogIntegracao(ARecurso, 0, AIdAPI, vStatusCode, carga, vJsonEnvio, c.resposta, vIdentificador);
    return false;
  }
}

// Makes the trip effective. A failure aborts, so whatever the caller would do next does not run.
bool Form::AtualizarViagem(double AIdAPI, const std::string& ARecurso) {
  static const StatusViagem s{"Efetivando Viagem", 1, 2, "Viagem Efetivada com sucesso!", "Efetivando viagem",
                              "efetivarviagem", "Efetivando viagem Pendente",
                              "Atenção! Falha na efetivação da viagem - ", true};
  return MudaStatusViagem(s, AIdAPI, ARecurso);
}

// Cancels the trip. It differs from making effective in that a failure returns false instead of
// aborting, and the caller has to test the result.
bool Form::CancelarViagem(double AIdAPI, const std::string& ARecurso) {
  static const StatusViagem s{"CancelarViagem", 2, 3, "Viagem Cancelada com sucesso!", "Cancelamento viagem",
                              "CancelarViagem", "Cancelamento viagem Pendente",
                              "Atenção! Falha no cancelamento da viagem - ", false};
  return MudaStatusViagem(s, AIdAPI, ARecurso);
}
