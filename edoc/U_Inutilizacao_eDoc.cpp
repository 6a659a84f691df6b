/*
 * Provides the helpers shared by the number-voiding forms, and the form that voids NF-e or NFS-e
 * ranges for the current company. The helpers build the entry dataset and history grid, check the
 * range, judge and split the server's answer, and store the row. The form checks, loads settings,
 * posts, judges and stores in that order, then reloads the history and opens a new row. A nonzero
 * tipoInutilizacao_ switches both the service path and the history filter to NFS-e.
 */
#include "U_Inutilizacao_eDoc.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDocCaminhos.h"
#include "U_eDoc_Nucleo.h"

using framework::Cria;

TF_Inutilizacao_eDoc* F_Inutilizacao_eDoc = nullptr;

namespace inutilizacao {

// Accepts an answer only if 102 stands between two delimiters and no error word occurs. With ";"
// as delimiter, "123;102;ok" passes and "1102;ok" does not. EXCEPTION is matched in capitals only,
// the rejection words in either case.
void ValidaResposta(const std::string& retorno, const std::string& delimitador) {
  const std::string maiusculo = AnsiUpperCase(retorno);
  const bool aceita = retorno.find(delimitador + "102" + delimitador) != std::string::npos &&
                      retorno.find("EXCEPTION") == std::string::npos &&
                      maiusculo.find("REJEICAO") == std::string::npos &&
                      maiusculo.find(AnsiUpperCase("Rejeição")) == std::string::npos;
  if (aceita) return;
  std::string mensagem = retorno;
  // Removes everything through the second comma: "EXCEPTION,5,Serie invalida" is reported as
  // "Serie invalida". Without commas Pos gives 0 and the whole answer is the message.
  for (int i = 0; i < 2; ++i) mensagem.erase(0, static_cast<size_t>(Pos(",", mensagem)));
  throw Exception(mensagem);
}

// Turns the separators into spaces and cuts at the first one: "123|102;ok" gives the protocol
// "123" and returns "102 ok". Trimming comes first because a leading blank would leave the
// protocol empty. An answer without any separator is taken whole as the protocol.
std::string SeparaProtocolo(const std::string& retorno, const std::string& delimitador, std::string& protocolo) {
  std::string s = SubstituiTexto(SubstituiTexto(Trim(retorno), "|", " "), ";", " ");
  if (!delimitador.empty()) s = SubstituiTexto(s, delimitador, " ");
  const int branco = Pos(" ", s);
  protocolo = branco == 0 ? s : Copy(s, 1, branco - 1);
  return branco == 0 ? std::string() : Copy(s, branco + 1);
}

// Post only moves the row into the cache; ApplyUpdates sends it to the database. A transaction is
// started and ended here only if none is running, otherwise commit and rollback stay with the
// caller.
void GravaEntrada(TQuery* q) {
  q->Post();
  TDatabase* db = q->Database();
  const bool propria = !db->InTransaction();
  if (propria) db->StartTransaction();
  try {
    q->ApplyUpdates();
    if (propria) db->Commit();
  } catch (...) {
    if (propria && db->InTransaction()) db->Rollback();
    // Puts the posted row back into edit, so the typed values stay available, and still reports
    // the error to the caller.
    q->Edit();
    throw;
  }
  // Clears the cache only after success; doing it earlier would lose the pending insert if the
  // database refused it.
  q->CommitUpdates();
}

// An empty delimiter is refused because ValidaResposta recognises the status code by its
// delimiters: without them, any 102 in the answer, even inside a protocol number, would count as
// acceptance.
void ConfiguraConexao(TDataSet* parametros, net::HttpClient& cliente, std::string& url, std::string& delimitador) {
  if (parametros->FieldByName("EDOC_DELIMITADOR")->AsString().empty())
    throw Exception("Atenção! Delimitador não configurado!");
  TNucleoEDoc::apontarConexao(parametros, parametros->FieldByName("CNPJ")->AsString(), cliente, url, delimitador);
}

// Lets an Abort through untouched, as its message has been shown where it was raised. Other
// standard exceptions are shown here and go no further, so the form stays open with its row.
void ExecutaRequisicao(const std::string& titulo, const std::function<void()>& passo) {
  try {
    passo();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Application->MessageBox("Problemas ao inutilizar faixa de numeração!\r" + std::string(e.what()), titulo,
                            MB_OK | MB_ICONERROR);
  }
}

// Nome needs a three-letter prefix: skipping three characters turns edtSerie into lblSerie. The
// box sits 16 below its label, so Top 50 puts it at 66.
TDBEdit* Entrada(TComponent* Owner, TWinControl* Parent, const char* Nome, const char* Rotulo, const char* Campo,
                 int Left, int Top, int Width, TDataSource* Fonte) {
  auto* l = Cria<TLabel>(Owner, std::string("lbl") + (Nome + 3), Parent);
  l->SetCaption(Rotulo);
  l->SetBounds(Left, Top, Width, 13);
  auto* e = Cria<TDBEdit>(Owner, Nome, Parent);
  e->SetBounds(Left, Top + 16, Width, 21);
  e->SetDataSource(Fonte);
  e->SetDataField(Campo);
  return e;
}

// Names the parts Q_, UPD_ and DS_ plus Nome and returns the last two through the reference
// arguments. With cached updates a post alone writes nothing; the row waits for GravaEntrada. Only
// an INSERT is supplied, since the forms add rows and do not change stored ones.
TQuery* CriaEntrada(TComponent* Owner, const std::string& Nome, const std::string& SQL, const std::string& Insert,
                    TUpdateSQL*& Upd, TDataSource*& Fonte) {
  TQuery* q = framework::CriaConsulta(Owner, "Q_" + Nome, SQL);
  Upd = Cria<TUpdateSQL>(Owner, "UPD_" + Nome);
  Upd->InsertSQL().SetText(Insert);
  q->SetCachedUpdates(true);
  q->SetUpdateObject(Upd);
  Fonte = Cria<TDataSource>(Owner, "DS_" + Nome);
  Fonte->SetDataSet(q);
  return q;
}

void RotulaBotaoInutilizar(TF_DetailGrid5* Form) {
  Form->B_Grava->SetCaption("&Inutilizar");
  Form->B_Grava->SetHint("Inutiliza faixa de numeração");
}

// Cancel drops a row still being typed, CancelUpdates one that was posted but not applied. A
// closed query has neither.
void DescartaEntrada(TQuery* q) {
  if (!q->Active()) return;
  if (q->State() == dsInsert || q->State() == dsEdit) q->Cancel();
  q->CancelUpdates();
}

// Each column is tied to a field of the caller's history query and made read-only. The component
// names are fixed, so one owner can hold only one such grid.
TcxGridDBTableView* GradeHistorico(TComponent* Owner, TWinControl* Parent, TDataSource* Fonte,
                                   std::initializer_list<ColunaHistorico> colunas) {
  auto* grid = Cria<TcxGrid>(Owner, "cxGridHistorico", Parent);
  grid->SetAlign(alClient);
  auto* view = Cria<TcxGridDBTableView>(Owner, "cxGridHistoricoDBTV");
  view->DataController()->SetDataSource(Fonte);
  view->OptionsView().GroupByBox = false;
  TcxGridLevel* level = grid->AddLevel();
  level->SetName("cxGridHistoricoLevel1");
  level->SetGridView(view);
  for (const ColunaHistorico& c : colunas) {
    TcxGridDBColumn* col = view->CreateColumn();
    col->SetName(std::string("cxGridHistoricoDBTV") + c.campo);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    col->Options().Editing = false;
  }
  return view;
}

}  // namespace inutilizacao

namespace {

std::string protocoloInutilizacao;
std::string retornoInutilizacao;

}  // namespace

void TF_Inutilizacao_eDoc::setarProtocolo(const std::string& protocolo) { protocoloInutilizacao = protocolo; }
void TF_Inutilizacao_eDoc::setarRetorno(const std::string& retorno) { retornoInutilizacao = retorno; }
const std::string& TF_Inutilizacao_eDoc::protocolo() { return protocoloInutilizacao; }
const std::string& TF_Inutilizacao_eDoc::retorno() { return retornoInutilizacao; }

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(TComponent* AOwner)
    : TF_DetailGrid5(AOwner), IdHTTP1(std::make_unique<net::HttpClient>()) {
  SetName("F_Inutilizacao_eDoc");
  SetCaption("Inutilização");
  SetBounds(0, 0, 720, 420);

  // Has no emitter column, unlike the CT-e entry, because here the company itself is the issuer.
  Q_inutilizacaoEdoc = inutilizacao::CriaEntrada(this, "inutilizacaoEdoc",
      "SELECT /*PRG# 9210*/ ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO,\n"
      "       MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO\n"
      "  FROM NORVA_MAT.INUTILIZACAO_NFE\n"
      " WHERE 1 = 0",
      "INSERT INTO NORVA_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO,\n"
      "       USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO)\n"
      "VALUES (:ID_INUTILIZACAO_NFE, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO, :CODIGO_EMPRESA,\n"
      "        :NUMERO_PROTOCOLO, :INDICADOR_OPERACAO)",
      UPD_inutilizacaoEdoc, DS_inutilizacaoEdoc);
  Q_inutilizacaoEdoc->AfterInsert = [this](TDataSet* d) { Q_inutilizacaoEdocAfterInsert(d); };
  MainTable = Q_inutilizacaoEdoc;

  // Gets its SQL in abreHistorico, as the text depends on tipoInutilizacao_.
  Q_Historico = framework::CriaConsulta(this, "Q_Historico");
  DS_Historico = Cria<TDataSource>(this, "DS_Historico");
  DS_Historico->SetDataSet(Q_Historico);

  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros");
  Q_Parametros->SQL().SetText(
      "SELECT /*PRG# 9210*/ TO_NUMBER(TO_CHAR(SYSDATE, 'YY')) ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA,\n"
      "       P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_DELIMITADOR, TRANSLATE(E.CGC, '#./- ', '#') CNPJ\n"
      "  FROM NORVA_NFE.PARAMETROS P, NORVA_FIS.EMPRESA E\n"
      " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "   AND P.CODIGO_EMPRESA = :codigo_empresa");

  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alTop);
  pnlDados->SetHeight(52);
  pnlDados->SetBevelOuter(bvNone);
  edtSerie = inutilizacao::Entrada(this, pnlDados, "edtSerie", "Série", "SERIE", 8, 6, 50, DS_inutilizacaoEdoc);
  edtFaixaInicial = inutilizacao::Entrada(this, pnlDados, "edtFaixaInicial", "Faixa Inicial", "NUMERO_INICIAL", 66, 6, 90,
                            DS_inutilizacaoEdoc);
  edtFaixaFinal = inutilizacao::Entrada(this, pnlDados, "edtFaixaFinal", "Faixa Final", "NUMERO_FINAL", 164, 6, 90, DS_inutilizacaoEdoc);
  edtMotivo = inutilizacao::Entrada(this, pnlDados, "edtMotivo", "Motivo", "MOTIVO", 262, 6, 300, DS_inutilizacaoEdoc);
  edtMotivo->SetMaxLength(255);
  cmbOperacao = Cria<TComboBox>(this, "cmbOperacao", pnlDados);
  cmbOperacao->SetBounds(570, 22, 130, 21);
  cmbOperacao->SetStyle(csDropDownList);
  // The item order matters: the index is stored as INDICADOR_OPERACAO, which the history query
  // reads as 0 for Entrada and 1 for Saída.
  cmbOperacao->Items()->Add("0 - Entrada");
  cmbOperacao->Items()->Add("1 - Saída");
  cmbOperacao->SetItemIndex(1);
  cmbOperacao->OnKeyPress = [this](TObject* s, char32_t& k) { cmbOperacaoKeyPress(s, k); };
  cmbOperacao->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { cmbOperacaoKeyDown(s, k, sh); };
  FirstTabField = edtSerie;

  cxGridHistoricoDBTV = inutilizacao::GradeHistorico(this, this, DS_Historico,
                                                     {{"SERIE", "Série", 50},
                                                      {"NUMERO_INICIAL", "Faixa Inicial", 80},
                                                      {"NUMERO_FINAL", "Faixa Final", 80},
                                                      {"MOTIVO", "Motivo", 250},
                                                      {"DATA_CRIACAO", "Data", 110},
                                                      {"NUMERO_PROTOCOLO", "Protocolo", 120},
                                                      {"USUARIO_CRIACAO", "Usuário", 80},
                                                      {"OPERACAO", "Operação", 90}});
  cxGridHistorico = dynamic_cast<TcxGrid*>(FindComponent("cxGridHistorico"));

  inutilizacao::RotulaBotaoInutilizar(this);
}

void TF_Inutilizacao_eDoc::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  B_Novo->SetVisible(false);
  abreHistorico();
  abreEntrada();
}

// Both document kinds share one table, so for NFS-e the list is narrowed to the company's NFS-e
// series. That condition is optional, which is why ORDER BY is appended last.
void TF_Inutilizacao_eDoc::abreHistorico() {
  Q_Historico->Close();
  std::string sql =
      "SELECT /*PRG# 9210*/ I.ID_INUTILIZACAO_NFE, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL,\n"
      "       SUBSTR(I.MOTIVO, 1, 250) MOTIVO, I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO,\n"
      "       DECODE(I.INDICADOR_OPERACAO, 0, '0 - Entrada', 1, '1 - Saída') OPERACAO\n"
      "  FROM NORVA_MAT.INUTILIZACAO_NFE I\n"
      " WHERE I.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND I.NUMERO_PROTOCOLO IS NOT NULL\n";
  if (tipoInutilizacao_ != 0)
    sql += "   AND I.SERIE = (SELECT PV.SERIE_NFSE FROM NORVA_VEN.PARAMETROS PV WHERE PV.CODIGO_EMPRESA = :codigo_empresa)\n";
  sql += " ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC";
  Q_Historico->SQL().SetText(sql);
  Q_Historico->ParamByName("codigo_empresa")->SetValue(RetornaEmpresa());
  Q_Historico->Open();
}

void TF_Inutilizacao_eDoc::abreEntrada() {
  Q_inutilizacaoEdoc->Close();
  Q_inutilizacaoEdoc->Open();
  Q_inutilizacaoEdoc->Insert();
}

// Runs on each insert, so a new row starts with its own key and the operation selected at that
// moment.
void TF_Inutilizacao_eDoc::Q_inutilizacaoEdocAfterInsert(TDataSet* DataSet) {
  DataSet->FieldByName("ID_INUTILIZACAO_NFE")->SetAsFloat(RetornaSequence("NORVA_MAT.SQ_INUTILIZACAO_NFE"));
  DataSet->FieldByName("INDICADOR_OPERACAO")->SetAsFloat(cmbOperacao->ItemIndex());
}

// A Key of 0 swallows the keystroke. Characters arrive here, while keys such as the arrows arrive
// only in OnKeyDown, so both handlers are needed.
void TF_Inutilizacao_eDoc::cmbOperacaoKeyPress(TObject*, char32_t& Key) { Key = 0; }

void TF_Inutilizacao_eDoc::cmbOperacaoKeyDown(TObject*, TKey& Key, TShiftState) { Key = 0; }

void TF_Inutilizacao_eDoc::FormClose(TObject* Sender, TCloseAction& Action) {
  inutilizacao::DescartaEntrada(Q_inutilizacaoEdoc);
  TF_DetailGrid5::FormClose(Sender, Action);
}

// Bypasses the base handler, so nothing is stored before the user confirms and the server accepts.
void TF_Inutilizacao_eDoc::B_GravaClick(TObject*) {
  if (Application->MessageBox("Deseja realmente Inutilizar essa faixa de numeração?", Caption(),
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    inutiliza();
}

namespace inutilizacao {

// The first failed check shows its message and aborts, so the caller goes no further. Empty bounds
// are tested before the comparison, since a null field reads as 0. A range from 10 to 10 passes,
// 11 to 10 does not; a reason of length 14 is refused and one of 15 passes.
void ValidaCampos(TDataSet* q, const std::string& titulo, bool semEmitente) {
  auto falha = [&titulo](const char* texto, unsigned icone) {
    Application->MessageBox(texto, titulo, MB_OK | icone);
    Abort();
  };
  if (q->FieldByName("NUMERO_INICIAL")->IsNull()) falha("O Campo faixa inicial deve ser preenchido!", MB_ICONERROR);
  if (q->FieldByName("NUMERO_FINAL")->IsNull()) falha("O Campo faixa final deve ser preenchido!", MB_ICONERROR);
  if (q->FieldByName("SERIE")->IsNull()) falha("O Campo Série deve ser preenchido!", MB_ICONERROR);
  if (semEmitente) falha("O Emitente deve ser preenchido!", MB_ICONERROR);
  if (q->FieldByName("NUMERO_FINAL")->AsFloat() < q->FieldByName("NUMERO_INICIAL")->AsFloat())
    falha("O campo faixa inicial não pode ser maior que o campo faixa final!", MB_ICONWARNING);
  if (Length(q->FieldByName("MOTIVO")->AsString()) < 15)
    falha("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!", MB_ICONERROR);
}

}  // namespace inutilizacao

// Sets ServerURL and delimitador as well as building the fields, so it must precede the post.
// Missing settings raise an Exception, not an Abort, so that ExecutaRequisicao displays the text.
std::vector<std::string> TF_Inutilizacao_eDoc::montaRequisicao(const Variant& empresa) {
  Q_Parametros->Close();
  Q_Parametros->ParamByName("codigo_empresa")->SetValue(empresa);
  Q_Parametros->Open();
  if (Q_Parametros->IsEmpty()) throw Exception("Parâmetros não cadastrados para empresa " + VarToStr(empresa) + "!");
  inutilizacao::ConfiguraConexao(Q_Parametros, *IdHTTP1, ServerURL, delimitador);
  auto texto = [this](const char* c) { return Q_Parametros->FieldByName(c)->AsString(); };
  TDataSet* q = Q_inutilizacaoEdoc;
  using inutilizacao::Campo;
  return {Campo("Grupo", texto("EDOC_GRUPO")),
          Campo("CNPJ", texto("CNPJ")),
          Campo("Ano", IntToStr(Q_Parametros->FieldByName("ANO")->AsInteger())),
          Campo("Serie", q->FieldByName("SERIE")->AsString()),
          Campo("NFIni", q->FieldByName("NUMERO_INICIAL")->AsString()),
          Campo("NFFin", q->FieldByName("NUMERO_FINAL")->AsString()),
          Campo("Justificativa", q->FieldByName("MOTIVO")->AsString())};
}

void TF_Inutilizacao_eDoc::inutiliza() {
  inutilizacao::ValidaCampos(Q_inutilizacaoEdoc, Caption(), false);
  // Read once and used for both the stored row and the request, so the two cannot name different
  // companies.
  const Variant empresa = RetornaEmpresa();
  if (Q_inutilizacaoEdoc->State() == dsBrowse) Q_inutilizacaoEdoc->Edit();
  Q_inutilizacaoEdoc->FieldByName("CODIGO_EMPRESA")->SetValue(empresa);
  // Capturing by reference works because ExecutaRequisicao runs the step before it returns.
  inutilizacao::ExecutaRequisicao(Caption(), [&] {
    const std::vector<std::string> linhas = montaRequisicao(empresa);
    const std::string caminho = tipoInutilizacao_ != 0 ? edoc::caminhos::kNFSeInutiliza : edoc::caminhos::kNFeInutiliza;
    const std::string resposta = IdHTTP1->Post(ServerURL + caminho, linhas);
    validaException(resposta);
    validaRetornoInutilizacao(resposta);
  });
}

void TF_Inutilizacao_eDoc::validaException(const std::string& retorno) {
  inutilizacao::ValidaResposta(retorno, delimitador);
}

void TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const std::string& retorno) {
  std::string numero;
  std::string texto = inutilizacao::SeparaProtocolo(retorno, delimitador, numero);
  // Cuts at the first comma, where the CT-e form cuts at a space: "102,Homologada" becomes
  // "Homologada". A text without a comma stays whole.
  texto.erase(0, static_cast<size_t>(Pos(",", texto)));
  setarProtocolo(numero);
  setarRetorno(texto);
  // Must be set before storing, because the history lists only rows with a protocol.
  Q_inutilizacaoEdoc->FieldByName("NUMERO_PROTOCOLO")->SetAsString(numero);
  // If this throws, the success message and the new row below are skipped, and ExecutaRequisicao
  // shows the error.
  inutilizacao::GravaEntrada(Q_inutilizacaoEdoc);
  Application->MessageBox(texto, Caption(), MB_OK | MB_ICONINFORMATION);
  abreHistorico();
  abreEntrada();
}
