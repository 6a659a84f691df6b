// The Ravex operations of the trip-monitoring screen: the common steps of a call, the master
// data, the orders, and the billed trip with its deliveries, invoices and their items.
#include "U_IntegracaoMonitoramentoViagens.h"

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/console/U_ConsoleIntegracao.h"

using namespace monitoramento;
using Form = TF_IntegracaoMonitoramentoViagens;

namespace monitoramento {

void AbreItensNota(Form& f) {
  f.Q_ItensNotasFiscais->Close();
  f.Q_ItensNotasFiscais->ParamByName("id_nota_fiscal")->SetAsFloat(f.vSequencialNota);
  f.Q_ItensNotasFiscais->ParamByName("sequencial_romaneio")->SetAsFloat(f.vSequencialRomaneio);
  f.Q_ItensNotasFiscais->ParamByName("codigo_empresa")->SetAsInteger(f.vCodigoEmpresa);
  f.Q_ItensNotasFiscais->Open();
}

std::string PrimeirosCaracteres(const std::string& texto, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < texto.size(); ++k) {
    ++i;
    while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
  }
  return texto.substr(0, i);
}

std::string Ponto(std::string texto) {
  for (char& c : texto)
    if (c == ',') c = '.';
  return texto;
}

}  // namespace monitoramento

namespace {

std::string Campo(TQuery* q, const char* nome) { return q->FieldByName(nome)->AsString(); }
std::string CampoPonto(TQuery* q, const char* nome) { return Ponto(Campo(q, nome)); }

constexpr const char* kVerifique = ", verifique no console de integração";
constexpr const char* kVerique = ", verique no console de integração";

}  // namespace

// ---- the common steps ------------------------------------------------------------------------

Form::Pendencia Form::VerificaRecurso(double AIdAPI, const std::string& ARecurso, const std::string& ANome) {
  Q_ParametrosIntegracao->Close();
  Q_ParametrosIntegracao->ParamByName("nome_recurso")->SetAsString(ARecurso);
  Q_ParametrosIntegracao->ParamByName("id_integracao_api")->SetAsFloat(AIdAPI);
  Q_ParametrosIntegracao->Open();
  auto pendente = [&](const char* identificador, const std::string& linha) {
    vStatusCode = 999;
    vRecurso = ANome;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(linha, clRed);
  };
  // a resource without its row is told as such, not as missing credentials
  const bool semRecurso = Q_ParametrosIntegracao->FieldByName("nome_recurso")->AsString() != AnsiUpperCase(ARecurso);
  if (!semRecurso &&
      (Q_ParametrosIntegracao->FieldByName("usuario")->IsNull() || Q_ParametrosIntegracao->FieldByName("senha")->IsNull())) {
    pendente("Autenticação Pendente", "Atenção, recurso login não parametrizado no Console de Integração");
    return Pendencia::autenticacao;
  }
  if (semRecurso) {
    pendente("Recurso Pendente", "Atenção, recurso " + ARecurso + " não parametrizado na API " + FloatToStr(AIdAPI) +
                                     ", verifique no console de Integração.");
    return Pendencia::recurso;
  }
  return Pendencia::nenhuma;
}

std::string Form::Recurso() const { return Q_ParametrosIntegracao->FieldByName("recurso")->AsString(); }

void Form::Executa(Chamada& c) {
  c.status = 0;
  c.resposta.clear();
  restClient->BaseURL = c.url;
  restRequest->ResetToDefaults();
  restRequest->Method = c.metodo;
  restRequest->Timeout = 30000;
  restRequest->AddBody(c.corpo, "application/json");
  if (!c.aplicacao.empty())
    restRequest->AddParameter("X-App-Trafegus", c.aplicacao, TRESTRequestParameterKind::pkHTTPHEADER);
  restRequest->Execute();
  if (restResponse->StatusCode() >= 500)
    throw Exception("HTTP " + std::to_string(restResponse->StatusCode()) + " " + restResponse->StatusText());
  c.status = restResponse->StatusCode();
  c.resposta = restResponse->Content();
  TJSONObject json;
  try {
    json = TJSONObject::parse(c.resposta);
  } catch (const std::exception&) {
    throw Exception("A resposta não é um objeto JSON");
  }
  if (!json.is_object()) throw Exception("A resposta não é um objeto JSON");
}

bool Form::Sucesso(const Chamada& c) const {
  return c.status == 200 && getCamposJsonString(c.resposta, "success") == "true";
}

void Form::Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                    const std::string& AIdentificador, int AOperacao) {
  GravaLogIntegracao(ARecurso, AOperacao, AIdAPI, c.status, AChave, c.corpo, c.resposta, AIdentificador);
}

void Form::Registra(const Chamada& c, const std::string& ARecurso, double AIdAPI, const std::string& AChave,
                    const std::string& AIdentificador, int AOperacao, int AStatus, const std::string& AEnvio) {
  GravaLogIntegracao(ARecurso, AOperacao, AIdAPI, AStatus, AChave, AEnvio, c.resposta, AIdentificador);
}

Form::Chamada Form::ChamadaTrafegus(std::string url, TRESTRequestMethod metodo, std::string corpo) const {
  Chamada c{std::move(url), metodo, std::move(corpo)};
  // the application code the provider assigned: the API's domain in the console
  c.aplicacao = Q_ParametrosIntegracao->FieldByName("operador")->AsString();
  return c;
}

void Form::Falha(const Chamada& c, const std::string& ARecurso, const std::string& AIdentificador,
                 const std::string& ALinha) {
  vStatusCode = c.status;
  vRecurso = ARecurso;
  vJsonEnvio = c.corpo;
  vIdentificador = AIdentificador;
  exibirLog(ALinha, clRed);
}

void Form::Atualiza(const std::string& sql, const std::string& valor, const std::string& chaveNome, const Variant& chave) {
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("valor")->SetAsString(valor);
  q->ParamByName(chaveNome)->SetValue(chave);
  q->ExecSQL();
}

// ---- master data -----------------------------------------------------------------------------

bool Form::enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Tipo de Cliente...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["nome"] = vDescricaoTipoCliente;
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  const std::string chave = Campo(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex");
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_TIPO_CLIENTE = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialTipoCliente));
    exibirLog("Tipo de Cliente enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, chave, "Confirmação de Envio do Grupo de Referência Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Grupo de Referência Pendente",
          "Atenção! Falha no Envio do Grupo de Referência - " + c.resposta + kVerifique);
    Abort();
  }
}

namespace {

// Where a state's and a city's ids go: the order's delivery place when it has a state, else its customer.
void GravaLocalizacao(Form& f, const char* coluna, const std::string& valor) {
  const bool local = Campo(f.Q_Pedido, "identificaUF") == "localEntrega" &&
                     !f.Q_Pedido->FieldByName("sequencial_local_entrega")->IsNull();
  auto q = framework::ConsultaAvulsa(
      local ? std::string("UPDATE NORVA_FIN.LOCAL_ENTREGA SET ") + coluna +
                  " = :valor WHERE SEQUENCIAL_LOCAL_ENTREGA = :chave"
            : std::string("UPDATE NORVA_FIN.CLIENTE SET ") + coluna + " = :valor WHERE CODIGO_CLIENTE = :chave");
  q->ParamByName("valor")->SetAsString(valor);
  q->ParamByName("chave")->SetAsFloat(
      f.Q_Pedido->FieldByName(local ? "sequencial_local_entrega" : "codigo_cliente")->AsFloat());
  q->ExecSQL();
}

}  // namespace

bool Form::ObterEstado(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Buscando Estado...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  Chamada c{SubstituiParametroUrl(SubstituiParametroUrl(Recurso(), "sigla", Campo(Q_Pedido, "UF")), "pais", "Brasil")};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog("Estado não encontrada", clHighlight);
      return true;
    }
    GravaLocalizacao(*this, "ID_UF_RAVEX", getCamposJsonString(c.resposta, "id"));
    exibirLog("Estado encontrado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_Pedido, "sequencial_pedido"), "ObterEstado");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Localiza ObterEstado Pendente", "Atenção! Falha no ObterEstado - " + c.resposta + kVerifique);
    vErro = true;
    return false;
  }
}

bool Form::ObterCidade(double AIdAPI, const std::string& ARecurso) {
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  exibirLog("Buscando Cidade...", clBlack);
  Chamada c{SubstituiParametroUrl(SubstituiParametroUrl(Recurso(), "estadoId", Campo(Q_Pedido, "id_uf_ravex")), "nome",
                                  Campo(Q_Pedido, "cidade"))};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog("Cidade não encontrada", clHighlight);
      return true;
    }
    GravaLocalizacao(*this, "ID_CIDADE_RAVEX", getCamposJsonString(c.resposta, "id"));
    exibirLog("Cidade encontrado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_Pedido, "sequencial_pedido"), "ObterCidade");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Localiza ObterCidade Pendente", "Atenção! Falha no ObterCidade - " + c.resposta + kVerifique);
    vErro = true;
    return false;
  }
}

namespace {

TJSONObject CorpoPontoReferencia(TQuery* q, bool comCidade) {
  TJSONObject corpo;
  corpo["codigo"] = Campo(q, "CODIGO_CLIENTE");
  corpo["tipoPessoa"] = "F";
  corpo["cnPjCpf"] = Campo(q, "CGC");
  corpo["numeroIdentificacao"] = Campo(q, "INSCRICAO_ESTADUAL");
  corpo["nome"] = Campo(q, "RAZAO_SOCIAL");
  corpo["telefone"] = Campo(q, "TELEFONE");
  corpo["email"] = Campo(q, "E_MAIL");
  corpo["contato"] = Campo(q, "CONTATO");
  corpo["endereco"] = Campo(q, "ENDERECO");
  corpo["complemento"] = "";
  corpo["bairro"] = Campo(q, "BAIRRO");
  corpo["cep"] = Campo(q, "CEP");
  corpo["latitude"] = Campo(q, "latitude");
  corpo["longitude"] = Campo(q, "longitude");
  corpo["grupoReferenciaId"] = Campo(q, "grupoReferenciaId");
  if (comCidade) corpo["cidadeId"] = Campo(q, "id_cidade_Ravex");
  return corpo;
}

}  // namespace

bool Form::enviarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Ponto de Referencia...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(CorpoPontoReferencia(Q_Pedido, true))};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    const std::string id = getCamposJsonString(c.resposta, "data");
    Atualiza("UPDATE NORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_CLIENTE = :chave", id, "chave",
             Variant(vCodigoCliente));
    exibirLog("Ponto de Referência enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, id, "Envio de Ponto de Referência Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Ponto de Referência Pendente",
          "Atenção! Falha no Envio do Ponto de Referência - " + c.resposta + kVerifique);
    Abort();
  }
}

bool Form::alterarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Alterando Ponto de Referência...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  Chamada c{Recurso() + CodificaValorUrl(Campo(Q_Pedido, "pontoReferenciaId")), TRESTRequestMethod::rmPUT,
            JsonCompacto(CorpoPontoReferencia(Q_Pedido, false))};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    const std::string id = getCamposJsonString(c.resposta, "id");
    Atualiza("UPDATE NORVA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_CLIENTE = :chave", id, "chave",
             Variant(vCodigoCliente));
    exibirLog("Ponto de Referência alterado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, id, "Update de Ponto de Referência Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, FloatToStr(vSequencialRomaneio),
          "Atenção! Falha na Alteração do Ponto de Referência - " + c.resposta);
    Abort();
  }
}

bool Form::enviarProdutos(double AIdAPI, const std::string& ARecurso) {
  const std::string produto = FloatToStr(vSequencialProduto);
  exibirLog("Enviando Produto: " + produto, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["codigo"] = Campo(Q_ItemPedido, "codigo_produto");
  corpo["descricao"] = Campo(Q_ItemPedido, "descricao");
  corpo["unidade"] = Campo(Q_ItemPedido, "unidade_medida_indea");
  corpo["pesoLiquido"] = Campo(Q_ItemPedido, "peso_liquido");
  corpo["pesoBruto"] = Campo(Q_ItemPedido, "peso_bruto");
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_PRODUTO = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialProduto));
    exibirLog("Produto: " + produto + " enviado com sucesso!", clGreen);
    Registra(c, ARecurso, AIdAPI, produto, "Envio de Produto Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Produto Pendente", "Atenção! Falha no Envio do Produto - " + c.resposta + kVerifique);
    return false;
  }
}

bool Form::enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Tipo Veículo...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["nome"] = Campo(Q_TipoVeiculo, "nome");
  corpo["peso"] = Campo(Q_TipoVeiculo, "peso");
  corpo["cubagem"] = Campo(Q_TipoVeiculo, "cubagem");
  corpo["tara"] = Campo(Q_TipoVeiculo, "tara");
  corpo["descricao"] = "";
  corpo["ehCavalo"] = false;
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  const std::string tipo = Campo(Q_TipoVeiculo, "codigo_tipo");
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_TIPO = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Q_TipoVeiculo->FieldByName("codigo_tipo")->Value());
    exibirLog("Tipo Veículo enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, tipo, "Envio de Tipo Veículo Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Tipo Veículo Pendente",
          "Atenção! Falha no Envio do Tipo Veículo - " + c.resposta + kVerifique);
    Abort();
  }
}

bool Form::localizarTransportadora(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Transportadora...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  Chamada c{Recurso() + CodificaValorUrl(Campo(Q_TipoVeiculo, "CNPJ_CPF"))};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      vExisteTransportadora = false;
      return true;
    }
    vExisteTransportadora = true;
    const std::string id = getCamposJsonString(c.resposta, "id");
    Atualiza("UPDATE NORVA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_PROPRIETARIO = :chave", id,
             "chave", Q_Veiculo->FieldByName("codigo_proprietario")->Value());
    exibirLog("Atualização Transportadora enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_Veiculo, "codigo_proprietario"), id);
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Consulta de Transportadora Pendente",
          "Atenção! Falha na Consulta da Transportadora - " + c.resposta + kVerifique);
    Abort();
  }
}

bool Form::enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Veículo", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["transportadoraId"] = Campo(Q_Veiculo, "transportadorid");
  corpo["tipoVeiculoId"] = Campo(Q_Veiculo, "tipoVeiculoId");
  corpo["frota"] = Campo(Q_Veiculo, "frota");
  corpo["placa"] = Campo(Q_Veiculo, "placa");
  corpo["peso"] = CampoPonto(Q_Veiculo, "peso");
  corpo["cubagem"] = Campo(Q_Veiculo, "cubagem");
  corpo["tara"] = CampoPonto(Q_Veiculo, "tara");
  corpo["eixos"] = Campo(Q_Veiculo, "tipo_rodado");
  corpo["spot"] = false;
  corpo["estrangeiro"] = false;
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    const std::string id = getCamposJsonString(c.resposta, "data");
    Atualiza("UPDATE NORVA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_EQUIPAMENTO = :chave", id,
             "chave", Q_Veiculo->FieldByName("CODIGO_EQUIPAMENTO")->Value());
    exibirLog("Veículo enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_Veiculo, "CODIGO_EQUIPAMENTO"), id);
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Veículo Pendente", "Atenção! Falha no Envio do Veículo - " + c.resposta + kVerifique);
    Abort();
  }
}

bool Form::alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Atualização Veículo...", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["tipoVeiculoId"] = Campo(Q_Veiculo, "tipoVeiculoId");
  corpo["frota"] = Campo(Q_Veiculo, "frota");
  corpo["peso"] = Campo(Q_Veiculo, "peso");
  corpo["cubagem"] = Campo(Q_Veiculo, "cubagem");
  corpo["tara"] = Campo(Q_Veiculo, "tara");
  corpo["spot"] = true;
  // the vehicle's own id: the owner's would update another record
  Chamada c{Recurso() + CodificaValorUrl(Campo(Q_Veiculo, "equipamentoId")), TRESTRequestMethod::rmPUT,
            JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    const std::string id = getCamposJsonString(c.resposta, "data");
    Atualiza("UPDATE NORVA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :valor WHERE CODIGO_EQUIPAMENTO = :chave", id,
             "chave", Q_Veiculo->FieldByName("CODIGO_EQUIPAMENTO")->Value());
    exibirLog("Veículo enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_Veiculo, "CODIGO_EQUIPAMENTO"), id);
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Atualização de Veículo Pendente",
          "Atenção! Falha na Atualização do Veículo - " + c.resposta + kVerifique);
    Abort();
  }
}

// ---- orders ----------------------------------------------------------------------------------

namespace {

// A weight sum as the mask 'FM9999999999999d00' writes it, with the point.
std::string PesoPedido(TField* campo) {
  if (campo->IsNull()) return {};
  std::string texto = FormatFloat("0.00", campo->AsFloat());
  if (texto.rfind("0,", 0) == 0) texto.erase(0, 1);
  return Ponto(texto);
}

}  // namespace

bool Form::enviarPedido(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Pedido", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  Q_Peso->Close();
  Q_Peso->ParamByName("codigo_empresa")->SetAsInteger(vCodigoEmpresa);
  Q_Peso->ParamByName("sequencial_pedido")->SetAsFloat(vSequencialPedido);
  Q_Peso->Open();
  TJSONObject corpo;
  corpo["numero"] = Campo(Q_Pedido, "SEQUENCIAL_PEDIDO");
  corpo["estimativaEntrega"] = DataRavex(Q_Pedido->FieldByName("DATA_ENTREGA")->AsDateTime());
  corpo["dataPedido"] = DataRavex(Q_Pedido->FieldByName("DATA_EMISSAO")->AsDateTime());
  corpo["pesoBruto"] = PesoPedido(Q_Peso->FieldByName("PESO_BRUTO"));
  corpo["pesoLiquido"] = PesoPedido(Q_Peso->FieldByName("PESO_LIQUIDO"));
  corpo["valorPedido"] = CampoPonto(Q_Pedido, "valor");
  corpo["observacoes"] = Campo(Q_Pedido, "OBSERVACAO");
  corpo["unidadeId"] = Campo(Q_Parametros, "id_empresa_ravex");
  corpo["pontoReferenciaId"] = Campo(Q_Pedido, "pontoReferenciaId");
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    const std::string id = getCamposJsonString(c.resposta, "data");
    Atualiza("UPDATE NORVA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_PEDIDO = :chave", id, "chave",
             Variant(vSequencialPedido));
    Registra(c, ARecurso, AIdAPI, id, "Confirmação de Envio do Pedido Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Pedido Pendente", "Atenção! Falha no Envio do Pedido - " + c.resposta + kVerique);
    return false;
  }
}

bool Form::enviarItensPedido(double AIdAPI, const std::string& ARecurso) {
  const std::string item = FloatToStr(vSequencialItemPedido);
  exibirLog("Enviando Item: " + item, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TJSONObject corpo;
  corpo["quantidade"] = Campo(Q_ItemPedido, "quantidade");
  corpo["valorUnitario"] = CampoPonto(Q_ItemPedido, "valor_unitario");
  corpo["produtoId"] = Campo(Q_ItemPedido, "prod_integracao_ravex");
  Chamada c{SubstituiParametroUrl(Recurso(), "id_pedido", Campo(Q_ItemPedido, "ped_integracao_ravex")),
            TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :valor WHERE SEQUENCIAL_ITEM_PEDIDO = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialItemPedido));
    exibirLog("Itens do Pedido: " + item + " enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, item, "Confirmação de Envio de Itens do Pedido Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Itens do Pedido Pendente",
          "Atenção! Falha no Envio de Itens do Pedido - " + c.resposta + kVerifique);
    return false;
  }
}

// ---- the billed trip -------------------------------------------------------------------------

bool Form::localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Viagem Faturada", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  const std::string identificador = Campo(Q_ViagemFaturada, "identificador");
  Chamada c{Recurso() + CodificaValorUrl(identificador)};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog("Viagem Faturada não encontrada", clHighlight);
      return true;
    }
    exibirLog("Viagem Faturada encontrada", clGreen);
    Registra(c, ARecurso, AIdAPI, identificador, "Localiza Viagem Faturada");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Localiza Viagem Faturada Pendente",
          "Atenção! Falha no Localiza Viagem Faturada - " + c.resposta + kVerifique);
    vErro = true;
    return false;
  }
}

bool Form::enviarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Viagem Faturada", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  const TDateTime inicio = RetornaDataServidor();
  const TDateTime fim = RetornaDataServidor() + 1;
  TQuery* q = Q_ViagemFaturada;
  TJSONObject corpo;
  corpo["identificador"] = Campo(q, "identificador");
  corpo["estimativaInicio"] = DataRavex(inicio);
  corpo["estimativaFim"] = DataRavex(fim);
  corpo["temperaturaMinima"] = Campo(q, "temperaturaminima");
  corpo["temperaturaMaxima"] = Campo(q, "temperaturamaxima");
  corpo["produto"] = "";
  corpo["observacoes"] = "";
  corpo["tipo"] = Campo(q, "tipo");
  corpo["pesoBrutoTotal"] = CampoPonto(q, "pesobrutototal");
  corpo["pesoLiquidoTotal"] = CampoPonto(q, "pesoliquidototal");
  corpo["valor"] = CampoPonto(q, "valor");
  corpo["numeroOrdemCarregamento"] = "";
  corpo["kmEstimado"] = Campo(q, "kmestimado");
  corpo["quantidadeCaixas"] = Campo(q, "quantidadecaixas");
  corpo["possuiOrdemEspecial"] = false;
  corpo["divisaoEmpresarial"] = Campo(q, "divisaoempresarial");
  corpo["computarIndicador"] = true;
  for (const char* k : {"origemId", "destinoId", "tabelaFreteId", "motoristaId"}) corpo[k] = Campo(q, k);
  corpo["embarcadorId"] = Campo(q, "Id_Embarcador_Ravex");
  for (const char* k : {"unidadeId", "cooperativaId", "transportadoraId", "veiculoId", "viagemPlanejadaId", "projetoId"})
    corpo[k] = Campo(q, k);
  Chamada c{Recurso(), TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog(c.resposta, clRed);
      vErro = true;
      return true;
    }
    Atualiza("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :valor WHERE SEQUENCIAL_ROMANEIO = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialRomaneio));
    exibirLog("Viagem Faturada enviada com sucesso", clGreen);
    Registra(c, ARecurso, AIdAPI, "", "Confirmação de Envio de Viagem Faturada Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Viagem Faturada Pendente",
          "Atenção! Falha no Envio de Viagem Faturada - " + c.resposta + kVerique);
    vErro = true;
    return false;
  }
}

bool Form::localizarEntrega(double AIdAPI, const std::string& ARecurso) {
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  Chamada c{SubstituiParametroUrl(
      SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
      "id_integracao_ravex_pedido", Campo(Q_Entregas, "pontoReferenciaID"))};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog("Entrega não encontrada", clHighlight);
      return true;
    }
    exibirLog("Entrega encontrada", clGreen);
    Registra(c, ARecurso, AIdAPI, Campo(Q_ViagemFaturada, "identificador"), "Localiza Entrega");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Localiza Entrega Pendente", "Atenção! Falha no Localiza Entrega - " + c.resposta + kVerifique);
    vErro = true;
    return false;
  }
}

bool Form::enviarEntrega(double AIdAPI, const std::string& ARecurso) {
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) {
    vErro = true;
    return false;
  }
  TQuery* q = Q_Entregas;
  TJSONObject corpo;
  corpo["sequencia"] = Campo(q, "sequencia");
  corpo["quantidadeEstimadaNotasFiscais"] = Campo(q, "quantidadeestimadanotasfiscais");
  corpo["latitude"] = Campo(q, "latitude");
  corpo["longitude"] = Campo(q, "longitude");
  corpo["dataEstimadaInicioEntrega"] = nullptr;
  corpo["dataEstimadaFimEntrega"] = nullptr;
  corpo["pesoBruto"] = CampoPonto(q, "PESO_BRUTO");
  corpo["pesoLiquido"] = CampoPonto(q, "PESO_LIQUIDO");
  corpo["cubagem"] = 0;
  corpo["tipoCliente"] = Campo(q, "tipocliente");
  corpo["cidade"] = Campo(q, "cidade");
  corpo["bairro"] = Campo(q, "bairro");
  corpo["pontoReferenciaId"] = Campo(q, "pontoReferenciaID");
  corpo["agendamentoDataHora"] = nullptr;
  Chamada c{SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
            TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) {
      exibirLog(c.resposta, clRed);
      vErro = true;
      return true;
    }
    Atualiza("UPDATE NORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :valor WHERE SEQUENCIAL_PEDIDO = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialPedido));
    exibirLog("Entrega enviada com sucesso", clGreen);
    Registra(c, ARecurso, AIdAPI, FloatToStr(vSequencialPedido), "Confirmação de Envio de Entrega Concluído");
    return true;
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Entrega Pendente", "Atenção! Falha no Envio de Entrega - " + c.resposta + kVerique);
    vErro = true;
    return false;
  }
}

bool Form::enviarNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TQuery* q = Q_NotasFiscais;
  TJSONObject corpo;
  corpo["sequencia"] = Campo(q, "sequencia");
  corpo["numero"] = Campo(q, "numero");
  corpo["serie"] = Campo(q, "serie");
  corpo["tipoOperacao"] = Campo(q, "tipoOcorrencia");
  corpo["estimativaInicio"] = nullptr;
  corpo["estimativaFim"] = nullptr;
  corpo["pesoBruto"] = CampoPonto(q, "pesoBruto");
  corpo["pesoLiquido"] = CampoPonto(q, "pesoLiquido");
  corpo["cubagem"] = 0;
  corpo["valor"] = CampoPonto(q, "valor");
  corpo["quantidadeCaixas"] = CampoPonto(q, "quantidadeCaixas");
  corpo["observacoes"] = nullptr;
  corpo["numeroOrdem"] = nullptr;
  corpo["ordemEspecial"] = false;
  if (!q->FieldByName("numeroCte")->IsNull()) {
    corpo["numeroCte"] = Campo(q, "numeroCte");
    corpo["dataEmissaoCte"] = DataRavex(q->FieldByName("dataEmissaoCte")->AsDateTime());
    corpo["valorCte"] = CampoPonto(q, "valorCte");
  }
  corpo["remetenteId"] = Campo(q, "remetendeId");
  corpo["quantidadeEstimadaItens"] = CampoPonto(q, "quantidadeEstimadaItens");
  corpo["gerenteId"] = 0;
  corpo["supervisorId"] = 0;
  corpo["vendedorId"] = 0;
  corpo["numeroPedido"] = Campo(q, "numeroPedido");
  Chamada c{SubstituiParametroUrl(
                SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(q, "id_viagem_monitoramento")),
                "id_entrega_monitoramento", Campo(q, "numeroPedido")),
            TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_NOTA_FISCAL = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialNota));
    exibirLog("Nota Fiscal enviada com sucesso", clGreen);
    Registra(c, ARecurso, AIdAPI, FloatToStr(vSequencialNota), "Confirmação de Envio de Nota Fiscal Concluído");
  } catch (const std::exception&) {
    Falha(c, ARecurso, "Envio de Notas Fiscais Pendente",
          "Atenção! Falha no Envio de Notas Fiscais - " + c.resposta + kVerique);
    return false;
  }
  openQuerys("MonitoramentoRavex");
  AbreItensNota(*this);
  exibirLog("Enviando Itens da Nota Fiscal", clBlack);
  for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
    const std::string item = Campo(Q_ItensNotasFiscais, "id_item_nota");
    if (Q_ItensNotasFiscais->FieldByName("id_integracao_monitoramento")->IsNull()) {
      vSequencialItemNota = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsFloat();
      exibirLog("Item Nota Fiscal: " + item, clBlack);
      if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) break;
    } else {
      exibirLog("Item Nota Fiscal: " + item + " já está integrado com Ravex", clHighlight);
    }
  }
  return true;
}

bool Form::enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  TQuery* q = Q_ItensNotasFiscais;
  TJSONObject corpo;
  for (const char* k : {"sequencia", "referenciaItem", "descricaoItem", "unidade"}) corpo[k] = Campo(q, k);
  for (const char* k : {"valorUnitario", "quantidade", "pesoBruto", "pesoLiquido"}) corpo[k] = CampoPonto(q, k);
  corpo["prioridade"] = Campo(q, "prioridade");
  corpo["validoAte"] = nullptr;
  corpo["dataFabricacao"] = nullptr;
  corpo["produtoId"] = Campo(q, "produtoId");
  std::string url = SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(q, "id_viagem_monitoramento"));
  url = SubstituiParametroUrl(url, "id_entrega_monitoramento", Campo(q, "id_entrega_monitoramento"));
  url = SubstituiParametroUrl(url, "id_integracao_monitoramento_nota", Campo(q, "id_monitoramento_nota"));
  Chamada c{url, TRESTRequestMethod::rmPOST, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    Atualiza("UPDATE NORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_ITEM_NOTA = :chave",
             getCamposJsonString(c.resposta, "data"), "chave", Variant(vSequencialItemNota));
    exibirLog("Itens da Nota Fiscal enviado com sucesso...", clGreen);
    Registra(c, ARecurso, AIdAPI, FloatToStr(vSequencialItemNota), "Envio Itens da Nota Fiscal Concluído");
    return true;
  } catch (const std::exception&) {
    // a refusal is a failure: the item is not at the provider
    Falha(c, ARecurso, "Envio de Itens da Nota Fiscal Pendente",
          "Atenção! Falha no Envio de Itens da Nota Fiscal - " + c.resposta + kVerique);
    return false;
  }
}

void Form::LimpaIdsViagem() {
  Atualiza("UPDATE NORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :valor WHERE SEQUENCIAL_ROMANEIO = :chave", "",
           "chave", Variant(vSequencialRomaneio));
  openQuerys("MonitoramentoRavex");
  for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next()) {
    vSequencialPedido = Q_Entregas->FieldByName("sequencial_pedido")->AsFloat();
    Atualiza("UPDATE NORVA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :valor WHERE SEQUENCIAL_PEDIDO = :chave", "",
             "chave", Variant(vSequencialPedido));
  }
  for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
    vSequencialNota = Q_NotasFiscais->FieldByName("id_nota_fiscal")->AsFloat();
    Atualiza("UPDATE NORVA_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_NOTA_FISCAL = :chave", "",
             "chave", Variant(vSequencialNota));
    AbreItensNota(*this);
    for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
      vSequencialItemNota = Q_ItensNotasFiscais->FieldByName("id_item_nota")->AsFloat();
      Atualiza("UPDATE NORVA_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :valor WHERE ID_ITEM_NOTA = :chave", "",
               "chave", Variant(vSequencialItemNota));
    }
  }
}

bool Form::cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Cancelando Viagem Faturada", clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, ARecurso) != Pendencia::nenhuma) Abort();
  openQuerys("MonitoramentoRavex");
  TJSONObject corpo;
  corpo["motivoId"] = 20020;
  Chamada c{SubstituiParametroUrl(Recurso(), "id_viagem_monitoramento", Campo(Q_ViagemFaturada, "id_monitoramento")),
            TRESTRequestMethod::rmPUT, JsonCompacto(corpo)};
  try {
    Executa(c);
    if (!Sucesso(c)) Abort();
    vStatusCode = 200;
    LimpaIdsViagem();
    exibirLog("Viagem Faturada cancelada com sucesso", clGreen);
    Registra(c, ARecurso, AIdAPI, "", "Cancelamento Viagem Faturada Concluído");
    return true;
  } catch (const std::exception&) {
    // a refusal leaves every id in place and is told as a failure
    Falha(c, "cancelarViagemFaturada", "Cancelamento de Viagem Faturada Pendente",
          "Atenção! Falha no Cancelamento da Viagem Faturada - " + c.resposta + kVerique);
    return false;
  }
}
