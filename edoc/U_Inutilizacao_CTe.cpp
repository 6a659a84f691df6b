/*
 * Voids a range of CT-e numbers on the company's eDoc server and records it once the server
 * agrees. Everything turns on one cached entry row: choosing a company or carrier writes the
 * emitter into it and reloads that emitter's history. Confirming checks the row, loads the
 * connection settings, posts the request, judges the answer, stores the row and opens a fresh one.
 * The row must be open before an emitter is looked up, because the lookup writes into it.
 * Checking, answer parsing and storing are done by the inutilizacao helpers.
 */
#include "U_Inutilizacao_CTe.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Dialogs.h"
#include "U_Inutilizacao_eDoc.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDocCaminhos.h"

using framework::Cria;

TF_Inutilizacao_CTe* F_Inutilizacao_CTe = nullptr;

namespace {

std::string protocoloInutilizacao;
std::string retornoInutilizacao;
double idEmitenteDefault = 0;

// Common tail of the carrier queries. Callers put a SELECT list in front and may append AND
// conditions, so the text must keep the alias E and end in a complete condition.
const char* const kTransportadoras =
    "  FROM NORVA_VEN.ENTIDADE E, NORVA_VEN.TRANSPORTADORA T\n"
    " WHERE T.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1\n";

}  // namespace

void TF_Inutilizacao_CTe::setarProtocolo(const std::string& protocolo) { protocoloInutilizacao = protocolo; }
void TF_Inutilizacao_CTe::setarRetorno(const std::string& retorno) { retornoInutilizacao = retorno; }
const std::string& TF_Inutilizacao_CTe::protocolo() { return protocoloInutilizacao; }
const std::string& TF_Inutilizacao_CTe::retorno() { return retornoInutilizacao; }
double TF_Inutilizacao_CTe::emitenteDefault() { return idEmitenteDefault; }

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(TComponent* AOwner)
    : TF_DetailGrid5(AOwner), IdHTTP1(std::make_unique<net::HttpClient>()) {
  SetName("F_Inutilizacao_CTe");
  SetCaption("Inutilização CTe");
  SetBounds(0, 0, 720, 460);

  // The condition 1 = 0 keeps the query empty; it only supplies fields for the row that
  // abreEntrada inserts. NOME_EMITENTE gives the emitter's name a place in the row, and the INSERT
  // leaves it out because it belongs to ENTIDADE. Creation date and user are filled in by the
  // database.
  Q_inutilizacaoCTe = inutilizacao::CriaEntrada(this, "inutilizacaoCTe",
      "SELECT /*PRG# 9211*/ I.ID_CTE_INUTILIZACAO, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO,\n"
      "       I.USUARIO_CRIACAO, I.MOTIVO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO, I.ID_ENTIDADE_EMIT, E.NOME NOME_EMITENTE\n"
      "  FROM NORVA_FIS.CTE_INUTILIZACAO I, NORVA_VEN.ENTIDADE E\n"
      " WHERE E.ID_ENTIDADE = I.ID_ENTIDADE_EMIT\n"
      "   AND 1 = 0",
      "INSERT INTO NORVA_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO,\n"
      "       USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT)\n"
      "VALUES (:ID_CTE_INUTILIZACAO, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO, :CODIGO_EMPRESA,\n"
      "        :NUMERO_PROTOCOLO, :ID_ENTIDADE_EMIT)",
      UPD_inutilizacaoCTe, DS_inutilizacaoCTe);
  Q_inutilizacaoCTe->AfterInsert = [this](TDataSet* d) { Q_inutilizacaoCTeAfterInsert(d); };
  Q_inutilizacaoCTe->BeforePost = [this](TDataSet* d) { Q_inutilizacaoCTeBeforePost(d); };
  MainTable = Q_inutilizacaoCTe;

  Q_Historico = framework::CriaConsulta(this, "Q_Historico");
  Q_Historico->SQL().SetText(
      "SELECT /*PRG# 9211*/ I.ID_CTE_INUTILIZACAO, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL,\n"
      "       SUBSTR(I.MOTIVO, 1, 250) MOTIVO, I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO\n"
      "  FROM NORVA_FIS.CTE_INUTILIZACAO I\n"
      " WHERE I.ID_ENTIDADE_EMIT = :id_entidade\n"
      "   AND I.NUMERO_PROTOCOLO IS NOT NULL\n"
      " ORDER BY I.DATA_CRIACAO DESC, I.ID_CTE_INUTILIZACAO DESC");
  DS_Historico = Cria<TDataSource>(this, "DS_Historico");
  DS_Historico->SetDataSet(Q_Historico);

  Q_Empresas = framework::CriaConsulta(this, "Q_Empresas");
  // Company 7 is listed as "(07) " plus its name. Sorting by column 2 sorts this text, so the
  // padding keeps 7 ahead of 10.
  Q_Empresas->SQL().SetText(
      "SELECT /*PRG# 9211*/ EP.CODIGO_EMPRESA, '(' || LPAD(EP.CODIGO_EMPRESA, 2, '0') || ') ' || EP.RAZAO_SOCIAL TEXTO\n"
      "  FROM NORVA.EMPRESAS_PERMITIDAS EP\n"
      " ORDER BY 2");
  DS_Empresas = Cria<TDataSource>(this, "DS_Empresas");
  DS_Empresas->SetDataSet(Q_Empresas);

  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros");
  // The tables are deliberately unjoined: the company selects the connection settings and the
  // emitter selects the tax number. TRANSLATE strips punctuation, so 12.345/0001-00 becomes
  // 12345000100; '#' is mapped to itself because Oracle returns null for an empty replacement
  // string. ANO is the two-digit year of the database clock, 31 for 2031.
  Q_Parametros->SQL().SetText(
      "SELECT /*PRG# 9211*/ TO_NUMBER(TO_CHAR(SYSDATE, 'YY')) ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA,\n"
      "       P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_DELIMITADOR, TRANSLATE(EN.CPF_CNPJ, '#./- ', '#') CNPJ\n"
      "  FROM NORVA_NFE.PARAMETROS P, NORVA_VEN.ENTIDADE EN\n"
      " WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND EN.ID_ENTIDADE = :id_entidade");

  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alTop);
  pnlDados->SetHeight(96);
  pnlDados->SetBevelOuter(bvNone);
  auto* lEmpresa = Cria<TLabel>(this, "lblEmpresa", pnlDados);
  lEmpresa->SetCaption("Empresa");
  lEmpresa->SetBounds(8, 6, 60, 13);
  DBLookupComboBox1 = Cria<TDBLookupComboBox>(this, "DBLookupComboBox1", pnlDados);
  DBLookupComboBox1->SetBounds(8, 22, 300, 21);
  DBLookupComboBox1->SetListSource(DS_Empresas);
  DBLookupComboBox1->SetKeyField("CODIGO_EMPRESA");
  DBLookupComboBox1->SetListField("TEXTO");
  DBLookupComboBox1->OnCloseUp = [this](TObject* s) { DBLookupComboBox1CloseUp(s); };
  auto* lEmitente = Cria<TLabel>(this, "lblEmitente", pnlDados);
  lEmitente->SetCaption("Emitente");
  lEmitente->SetBounds(316, 6, 60, 13);
  edtEmitente = Cria<TNumEdit>(this, "edtEmitente", pnlDados);
  edtEmitente->SetBounds(316, 22, 70, 21);
  edtEmitente->SetDecimals(0);
  edtEmitente->OnExit = [this](TObject* s) { edtEmitenteExit(s); };
  edtEmitente->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { edtEmitenteKeyDown(s, k, sh); };
  sbEmitente = Cria<TSpeedButton>(this, "sbEmitente", pnlDados);
  sbEmitente->SetBounds(388, 22, 21, 21);
  sbEmitente->Glyph()->LoadFromResourceName("search");
  sbEmitente->OnClick = [this](TObject* s) { sbEmitenteClick(s); };
  lblNomeEmitente = Cria<TLabel>(this, "lblNomeEmitente", pnlDados);
  lblNomeEmitente->SetBounds(414, 26, 290, 13);
  lblNomeEmitente->SetCaption("");
  // These entries are bound to the row's fields. The emitter box is not, and reaches the row
  // through edtEmitenteExit.
  edtSerie = inutilizacao::Entrada(this, pnlDados, "edtSerie", "Série", "SERIE", 8, 50, 50, DS_inutilizacaoCTe);
  edtFaixaInicial =
      inutilizacao::Entrada(this, pnlDados, "edtFaixaInicial", "Faixa Inicial", "NUMERO_INICIAL", 66, 50, 90, DS_inutilizacaoCTe);
  edtFaixaFinal =
      inutilizacao::Entrada(this, pnlDados, "edtFaixaFinal", "Faixa Final", "NUMERO_FINAL", 164, 50, 90, DS_inutilizacaoCTe);
  edtMotivo = inutilizacao::Entrada(this, pnlDados, "edtMotivo", "Motivo", "MOTIVO", 262, 50, 440, DS_inutilizacaoCTe);
  edtMotivo->SetMaxLength(255);
  FirstTabField = edtSerie;

  cxGridHistoricoDBTV = inutilizacao::GradeHistorico(this, this, DS_Historico,
                                                     {{"SERIE", "Série", 50},
                                                      {"NUMERO_INICIAL", "Faixa Inicial", 80},
                                                      {"NUMERO_FINAL", "Faixa Final", 80},
                                                      {"MOTIVO", "Motivo", 250},
                                                      {"DATA_CRIACAO", "Data", 110},
                                                      {"NUMERO_PROTOCOLO", "Protocolo", 120},
                                                      {"USUARIO_CRIACAO", "Usuário", 80}});
  // GradeHistorico returns the view, so the grid is fetched by the name given there; if the names
  // differed, this pointer would be null.
  cxGridHistorico = dynamic_cast<TcxGrid*>(FindComponent("cxGridHistorico"));

  inutilizacao::RotulaBotaoInutilizar(this);
}

void TF_Inutilizacao_CTe::gerenciaChamadaInutilizacao(double, double) {}

// An unselected company comes back as a null or empty variant and is turned into 0.
double TF_Inutilizacao_CTe::empresaEscolhida() const {
  const Variant& v = DBLookupComboBox1->KeyValue();
  return VarIsNull(v) || VarIsEmpty(v) ? 0 : v.AsDouble();
}

// The entry row must exist before an emitter is written, and the company must be selected before
// setarEmitenteDefault reads it. An emitter already set in F_eDoc's CT-e part takes precedence
// over the company's default.
void TF_Inutilizacao_CTe::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  B_Novo->SetVisible(false);
  abreEntrada();
  Q_Empresas->Close();
  Q_Empresas->Open();
  DBLookupComboBox1->SetKeyValue(RetornaEmpresa());
  if (!Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->IsNull()) atualizaGrid();
  if (F_eDoc && F_eDoc->CTe->FEmitente_CTe > 0) {
    edtEmitente->SetValue(F_eDoc->CTe->FEmitente_CTe);
    edtEmitenteExit(edtEmitente);
    if (edtSerie->CanFocus()) edtSerie->SetFocus();
  } else {
    setarEmitenteDefault();
  }
}

// Reopening empties the dataset, so each entry starts as a single new row. The insert also
// triggers Q_inutilizacaoCTeAfterInsert, which sets the key.
void TF_Inutilizacao_CTe::abreEntrada() {
  Q_inutilizacaoCTe->Close();
  Q_inutilizacaoCTe->Open();
  Q_inutilizacaoCTe->Insert();
}

void TF_Inutilizacao_CTe::Q_inutilizacaoCTeAfterInsert(TDataSet* DataSet) {
  DataSet->FieldByName("ID_CTE_INUTILIZACAO")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_CTE_INUTILIZACAO"));
}

// The range is stored with the company it was voided for, also when that company has no carrier of
// its own and the emitter was chosen by hand.
void TF_Inutilizacao_CTe::Q_inutilizacaoCTeBeforePost(TDataSet* DataSet) {
  // inutiliza fills the company before storing, so this covers a post made by another route. With
  // no company chosen the field stays null.
  if (DataSet->FieldByName("CODIGO_EMPRESA")->IsNull() && empresaEscolhida() > 0)
    DataSet->FieldByName("CODIGO_EMPRESA")->SetAsFloat(empresaEscolhida());
}

void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp(TObject*) {
  atualizaGrid();
  setarEmitenteDefault();
}

// The new parameter takes effect on reopening. Without an emitter it is null, which equals nothing
// in SQL, so the history is empty.
void TF_Inutilizacao_CTe::atualizaGrid() {
  Q_Historico->Close();
  Q_Historico->ParamByName("id_entidade")->SetValue(Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->Value());
  Q_Historico->Open();
}

// Finds the carrier whose tax number matches the chosen company's, with punctuation stripped from
// both sides. Its code is put in the box only when the box holds 0, so a code already there is
// kept. edtEmitenteExit then sets the row's emitter from the box, which therefore has the last
// word.
void TF_Inutilizacao_CTe::setarEmitenteDefault() {
  auto q = framework::ConsultaAvulsa(std::string("SELECT /*PRG# 9211*/ E.ID_ENTIDADE, E.CODIGO_ENTIDADE\n") +
                                   kTransportadoras +
                                   "   AND TRANSLATE(E.CPF_CNPJ, '#./- ', '#') = (SELECT TRANSLATE(EM.CGC, '#./- ', '#') FROM "
                                   "NORVA_FIS.EMPRESA EM WHERE EM.CODIGO_EMPRESA = :codigo_empresa)");
  q->ParamByName("codigo_empresa")->SetAsFloat(empresaEscolhida());
  q->Open();
  if (Q_inutilizacaoCTe->State() == dsBrowse) Q_inutilizacaoCTe->Edit();
  if (q->IsEmpty()) {
    // A company without a carrier of its own: the emitter is chosen by hand.
    idEmitenteDefault = 0;
    edtEmitente->SetText("");
  } else {
    idEmitenteDefault = q->FieldByName("ID_ENTIDADE")->AsFloat();
    Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->SetAsFloat(idEmitenteDefault);
    if (edtEmitente->Value() == 0) edtEmitente->SetValue(q->FieldByName("CODIGO_ENTIDADE")->AsFloat());
  }
  edtEmitenteExit(edtEmitente);
}

// Turns the code in the box into the row's emitter id and name. Both are cleared first, so an
// empty or unknown code leaves the id null and ValidaCampos refuses the row later. Other methods
// call it directly because setting the box from code does not raise its exit event.
void TF_Inutilizacao_CTe::edtEmitenteExit(TObject*) {
  const double codigo = edtEmitente->Text().empty() ? 0 : static_cast<double>(edtEmitente->Value());
  if (Q_inutilizacaoCTe->State() == dsBrowse) Q_inutilizacaoCTe->Edit();
  TField* emitente = Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT");
  TField* nome = Q_inutilizacaoCTe->FieldByName("NOME_EMITENTE");
  lblNomeEmitente->SetCaption("");
  emitente->Clear();
  nome->Clear();
  if (codigo != 0) {
    auto q = framework::ConsultaAvulsa(std::string("SELECT /*PRG# 9211*/ E.ID_ENTIDADE, E.NOME\n") + kTransportadoras +
                                     "   AND E.CODIGO_ENTIDADE = :codigo_entidade");
    q->ParamByName("codigo_entidade")->SetAsFloat(codigo);
    q->Open();
    if (!q->IsEmpty()) {
      lblNomeEmitente->SetCaption(q->FieldByName("NOME")->AsString());
      emitente->SetAsFloat(q->FieldByName("ID_ENTIDADE")->AsFloat());
      nome->SetAsString(q->FieldByName("NOME")->AsString());
    }
  }
  atualizaGrid();
}

void TF_Inutilizacao_CTe::edtEmitenteKeyDown(TObject*, TKey& Key, TShiftState) {
  if (Key == VK_F3) sbEmitenteClick(sbEmitente);
}

// The search yields an entity id while the box holds codes, so the id is translated and then
// handled like a typed code. A null or empty result leaves the emitter unchanged.
void TF_Inutilizacao_CTe::sbEmitenteClick(TObject*) {
  const Variant id = F_PesquisaGlobal5->Open(
      std::string("SELECT E.CODIGO_ENTIDADE \"Emitente\", E.NOME \"Razão Social\", E.ID_ENTIDADE \"Id\"\n") +
          kTransportadoras,
      3, 2, 1, pgWordSearch, "E.NOME");
  if (VarIsNull(id) || VarIsEmpty(id)) return;
  auto q = framework::ConsultaAvulsa("SELECT /*PRG# 9211*/ CODIGO_ENTIDADE FROM NORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :id");
  q->ParamByName("id")->SetValue(id);
  q->Open();
  edtEmitente->SetValue(q->FieldByName("CODIGO_ENTIDADE")->AsFloat());
  edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::FormClose(TObject* Sender, TCloseAction& Action) {
  // Dropped before the base class handles the close, so that it meets no pending row.
  inutilizacao::DescartaEntrada(Q_inutilizacaoCTe);
  TF_DetailGrid5::FormClose(Sender, Action);
}

// The base handler is not called, because the row may be stored only after the server has accepted
// the range.
void TF_Inutilizacao_CTe::B_GravaClick(TObject*) {
  if (Application->MessageBox("Deseja realmente Inutilizar essa faixa de numeração?", Caption(),
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    inutiliza();
}

bool TF_Inutilizacao_CTe::leParametros() {
  Q_Parametros->Close();
  Q_Parametros->ParamByName("codigo_empresa")->SetAsFloat(empresaEscolhida());
  Q_Parametros->ParamByName("id_entidade")->SetValue(Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->Value());
  Q_Parametros->Open();
  return !Q_Parametros->IsEmpty();
}

// Needs the row loaded by leParametros, and must run before the post because it sets up the
// client, ServerURL and delimitador. Each value is sent twice: as its own form field and as a
// name=value line inside arquivo. Series 1 from 10 to 12 contributes Serie=1, CTIni=10 and
// CTFin=12, with line breaks between the lines and none in front.
std::vector<std::string> TF_Inutilizacao_CTe::montaRequisicao() {
  inutilizacao::ConfiguraConexao(Q_Parametros, *IdHTTP1, ServerURL, delimitador);
  TDataSet* q = Q_inutilizacaoCTe;
  const std::pair<const char*, std::string> valores[] = {
      {"Ano", IntToStr(Q_Parametros->FieldByName("ANO")->AsInteger())},
      {"cnpj", Q_Parametros->FieldByName("CNPJ")->AsString()},
      {"Serie", q->FieldByName("SERIE")->AsString()},
      {"CTIni", q->FieldByName("NUMERO_INICIAL")->AsString()},
      {"CTFin", q->FieldByName("NUMERO_FINAL")->AsString()},
      {"Justificativa", q->FieldByName("MOTIVO")->AsString()}};
  std::vector<std::string> linhas;
  std::string arquivo;
  for (const auto& [nome, valor] : valores) {
    linhas.push_back(inutilizacao::Campo(nome, valor));
    arquivo += (arquivo.empty() ? "" : "\r\n") + std::string(nome) + "=" + valor;
  }
  linhas.push_back(inutilizacao::Campo("arquivo", arquivo));
  return linhas;
}

void TF_Inutilizacao_CTe::inutiliza() {
  // Runs outside ExecutaRequisicao, so an invalid row ends in an Abort before anything is sent.
  inutilizacao::ValidaCampos(Q_inutilizacaoCTe, Caption(), Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->IsNull());
  if (Q_inutilizacaoCTe->State() == dsBrowse) Q_inutilizacaoCTe->Edit();
  Q_inutilizacaoCTe->FieldByName("CODIGO_EMPRESA")->SetAsFloat(empresaEscolhida());
  inutilizacao::ExecutaRequisicao(Caption(), [this] {
    if (!leParametros()) {
      Application->MessageBox("Parâmetros não cadastrados para empresa " + FloatToStr(empresaEscolhida()) +
                                  "! Por Favor verifique!",
                              Caption(), MB_OK | MB_ICONERROR);
      // The user has seen the message, and ExecutaRequisicao lets an Abort through without a
      // second box.
      Abort();
    }
    const std::vector<std::string> linhas = montaRequisicao();
    const std::string resposta = IdHTTP1->Post(ServerURL + edoc::caminhos::kCTeInutiliza, linhas);
    // Throws on a refusal, so the next call, which stores the row, is reached only with an
    // accepted answer.
    validaException(resposta);
    validaRetornoInutilizacao(resposta);
  });
}

void TF_Inutilizacao_CTe::validaException(const std::string& retorno) {
  inutilizacao::ValidaResposta(retorno, delimitador);
}

void TF_Inutilizacao_CTe::validaRetornoInutilizacao(const std::string& retorno) {
  std::string numero;
  std::string texto = inutilizacao::SeparaProtocolo(retorno, delimitador, numero);
  // The text still starts with the status code: "102 Homologada" becomes "Homologada". Without a
  // space Pos gives 0 and nothing is erased.
  texto.erase(0, static_cast<size_t>(Pos(" ", texto)));
  setarProtocolo(numero);
  setarRetorno(texto);
  Q_inutilizacaoCTe->FieldByName("NUMERO_PROTOCOLO")->SetAsString(numero);
  // Copied now because abreEntrada replaces the row. Without the copies the new row would have no
  // emitter while the box still showed one.
  const Variant emitente = Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->Value();
  const Variant nome = Q_inutilizacaoCTe->FieldByName("NOME_EMITENTE")->Value();
  inutilizacao::GravaEntrada(Q_inutilizacaoCTe);
  // The next range starts for the same emitter.
  abreEntrada();
  Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->SetValue(emitente);
  Q_inutilizacaoCTe->FieldByName("NOME_EMITENTE")->SetValue(nome);
  Application->MessageBox(texto, Caption(), MB_OK | MB_ICONINFORMATION);
  atualizaGrid();
}
