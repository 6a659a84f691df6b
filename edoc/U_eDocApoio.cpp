/*
 * Supports operations that run over several ticked documents: it turns the grid's ticks into a
 * selection, remembers database values so they can be put back, and words the Manager eDoc's
 * failures for the user. The ticks live in the SEL column of cached datasets, and one group of
 * functions sets, collects and restores them. SituacoesAnteriores has to read the rows before an
 * operation changes them; rows taken out with Esquece are left alone by a later Restaura. Refusals
 * travel as exceptions: EAbort ends an operation without further text, while other errors carry
 * the message to show or log.
 */
#include "U_eDocApoio.h"

#include <memory>
#include <utility>

#include "net/HttpClient.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"
#include "ui/cxGrid.h"

namespace edoc {

TQuery* ConsultaDaAba(TComponent* Owner, const std::string& Name, TDataSource*& Source) {
  // Name needs a two-character prefix, which is swapped for the data source's: "Q_Viagem" gives
  // "DS_Viagem".
  auto* q = framework::CriaConsulta(Owner, Name);
  q->SetCachedUpdates(true);  // the tick column is edited in memory only
  Source = framework::Cria<TDataSource>(Owner, "DS_" + Name.substr(2));
  Source->SetDataSet(q);
  return q;
}

void MarcaLinhasGrade(TQuery* dados, TcxGridDBTableView* grade, const char* chave, int Marca,
                      const std::function<bool(int linhas)>& primeiras50) {
  // Setting or clearing reopens the query, which drops the earlier ticks; flipping (-1) must keep
  // them, since it reads each row's present value. A query without SQL stays closed and the
  // function ends at the next test.
  if (Marca >= 0) {
    dados->Close();
    if (!Trim(dados->SQL().Text()).empty()) dados->Open();
  }
  if (!dados->Active()) return;
  grade->ViewData()->Expand(true);
  const int n = grade->ViewData()->RowCount();
  TcxGridDBColumn* coluna = grade->GetColumnByFieldName(chave);
  if (!coluna) return;
  // The keys are copied before the first edit because Locate and Post move the dataset under the
  // grid; the second loop then depends on keys, not on row positions.
  std::vector<Variant> chaves;
  for (int i = 0; i < n; ++i) chaves.push_back(grade->ViewData()->Rows(i)->Values(coluna->Index()));
  // The callback is consulted only when ticking, and receives the row count. If it returns true
  // for 120 rows, rows 0 to 49 get 1 and rows 50 to 119 get 0.
  const bool soPrimeiras = Marca == 1 && primeiras50 && primeiras50(n);
  for (int i = 0; i < n; ++i) {
    if (!dados->Locate(chave, chaves[static_cast<size_t>(i)])) continue;
    TField* sel = dados->FieldByName("SEL");
    int valor = Marca < 0 ? (sel->AsInteger() == 1 ? 0 : 1) : Marca;
    if (soPrimeiras) valor = i < 50 ? 1 : 0;
    dados->Edit();
    sel->SetAsInteger(valor);
    dados->Post();
  }
}

SituacoesAnteriores::SituacoesAnteriores(std::string tabela, std::string chave, std::vector<std::string> colunas)
    : tabela_(std::move(tabela)), chave_(std::move(chave)), colunas_(std::move(colunas)) {}

namespace {

std::unique_ptr<TQuery> ConsultaAnterior(const std::string& tabela, const std::string& chave,
                                         const std::vector<std::string>& colunas) {
  std::string lista = chave;
  for (const std::string& c : colunas) lista += ", " + c;
  return framework::ConsultaAvulsa("SELECT " + lista + "\n  FROM " + tabela + " WHERE " + chave + " = :" + chave);
}

}  // namespace

// Each stored row holds the key at index 0 and colunas_[i] at index i + 1, the layout Restaura
// relies on. An id that finds no record stores nothing, so nothing is restored for it.
void SituacoesAnteriores::Le(TQuery* q, const Variant& id) {
  q->Close();
  q->ParamByName(chave_)->SetValue(id);
  q->Open();
  if (q->IsEmpty()) return;
  std::vector<Variant> linha;
  for (size_t i = 0; i <= colunas_.size(); ++i) linha.push_back(q->Fields(static_cast<int>(i))->Value());
  linhas_.push_back(std::move(linha));
}

void SituacoesAnteriores::Le(const Variant& id) { Le(ConsultaAnterior(tabela_, chave_, colunas_).get(), id); }

// One query serves the whole selection, reopened for each key. The selection is left at its end,
// so a caller that reads it again must go back to First.
void SituacoesAnteriores::LeSelecao(TQuery* selecao) {
  auto q = ConsultaAnterior(tabela_, chave_, colunas_);
  for (selecao->First(); !selecao->Eof(); selecao->Next()) Le(q.get(), selecao->FieldByName(chave_)->Value());
}

// Keys are compared as text, so the id may come in another numeric variant type than the one the
// query returned.
void SituacoesAnteriores::Esquece(const Variant& id) {
  std::erase_if(linhas_, [&](const std::vector<Variant>& linha) { return VarToStr(linha[0]) == VarToStr(id); });
}

// Every parameter bears its column's name, so columns A and B give "A = :A, B = :B". Each row is
// committed by its own block: if one fails, the rows before it stay restored and those after it
// are not attempted.
void SituacoesAnteriores::Restaura() const {
  if (linhas_.empty()) return;
  std::string valores;
  for (const std::string& c : colunas_) valores += (valores.empty() ? "" : ", ") + c + " = :" + c;
  auto q = framework::ConsultaAvulsa("BEGIN\n  UPDATE " + tabela_ + " SET " + valores + "\n   WHERE " + chave_ + " = :" +
                                   chave_ + ";\n  COMMIT;\nEND;");
  for (const std::vector<Variant>& linha : linhas_) {
    for (size_t i = 0; i < colunas_.size(); ++i) q->ParamByName(colunas_[i])->SetValue(linha[i + 1]);
    q->ParamByName(chave_)->SetValue(linha[0]);
    q->ExecSQL();
  }
}

// Never returns normally. A failed restore is reported together with the original text even when
// silencioso is set, because the documents' situations may then be only partly put back.
void SituacoesAnteriores::RestauraELanca(const std::string& texto, bool silencioso) const {
  try {
    Restaura();
  } catch (const std::exception& r) {
    throw Exception(texto + "\r" + r.what());
  }
  if (silencioso) Abort();
  throw Exception(texto);
}

void ColetaMarcados(TDataSet* dados, TcxGridDBTableView* grade, const char* coluna, int* reentregas) {
  // A tick still being edited is posted first, or the last row the user clicked could be missed.
  if (dados->State() == dsEdit || dados->State() == dsInsert) dados->Post();
  TcxGridDBColumn* sel = grade->GetColumnByFieldName("SEL");
  TcxGridDBColumn* id = grade->GetColumnByFieldName(coluna);
  TcxGridDBColumn* reentrega = reentregas ? grade->GetColumnByFieldName("REENTREGA") : nullptr;
  if (!sel || !id) return;
  // Ticks are read from the grid's rows, not from the dataset, so the dataset's current record
  // does not move. The counter behind reentregas is only incremented; the caller sets its starting
  // value.
  for (int i = 0; i < grade->ViewData()->RowCount(); ++i) {
    TcxCustomGridRow* linha = grade->ViewData()->Rows(i);
    if (VarToStr(linha->Values(sel->Index())) != "1") continue;
    InsereClausulaIn(1, Variant(StrToFloat(VarToStr(linha->Values(id->Index())))));
    if (reentrega && VarToStr(linha->Values(reentrega->Index())) == "Sim") ++*reentregas;
  }
}

// Only adds ticks: rows already ticked stay so, and selected keys no longer in the dataset are
// skipped.
void RemarcaSelecao(TDataSet* dados, TDataSet* selecao, const char* chave) {
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    if (!dados->Locate(chave, selecao->FieldByName(chave)->Value())) continue;
    dados->Edit();
    dados->FieldByName("SEL")->SetAsInteger(1);
    dados->Post();
  }
}

// Reads from the selection's current row onwards, so the caller positions it first. With rows 101,
// 102 and 103, of which 101 and 103 are refused, it returns "101,103" and sets linhas to 3.
std::string NumerosRecusados(TDataSet* selecao, const char* numero, int& linhas,
                             const std::function<bool(TDataSet*)>& recusada) {
  std::string lista;
  linhas = 0;
  for (; !selecao->Eof(); selecao->Next()) {
    ++linhas;
    if (recusada(selecao)) lista += (lista.empty() ? "" : ",") + selecao->FieldByName(numero)->AsString();
  }
  return lista;
}

bool MotivoContingenciaInformado(bool contingencia, const std::string& motivo) {
  if (!contingencia || !Trim(motivo).empty()) return true;
  MessageDlg("Atenção! Informe o motivo da Contingência para prosseguir! ", mtWarning, {mbOK});
  return false;
}

void RecusaNumeracaoAutomatica(const std::string& numeroAutomatico, const std::string& documento) {
  if (numeroAutomatico != "1") return;
  throw Exception("Atenção! Operação não permitida!\r    O ducumento " + documento +
                  " está com numeração\r      automática ativa no ManagerEdoc.");
}

bool ResolveNoModoNormal(bool normal) {
  if (normal) return true;
  MessageDlg("Atenção! Somente é possível utilizar o Resolve no modo Normal!", mtWarning, {mbOK});
  return false;
}

// The update writes back the value already there, so the affected-row count tells whether the
// document is still in 'P'. Unlike a plain SELECT, it has to obtain the row's lock.
bool AindaEmProcessamento(const char* tabela, const char* chave, const char* coluna, double id) {
  auto q = framework::ConsultaAvulsa(std::string("UPDATE ") + tabela + " SET " + coluna + " = 'P' WHERE " + chave +
                                     " = :ID AND " + coluna + " = 'P'");
  q->ParamByName("ID")->SetAsFloat(id);
  q->ExecSQL();
  return q->RowsAffected() > 0;
}

void Recusa(const std::string& texto) {
  MessageDlg(texto, mtWarning, {mbOK});
  Abort();
}

// EAbort is passed on after the ticks are restored, so the caller stops too. Other errors end here
// as a red log line, and the caller continues as after a normal return.
void AcaoSobreSelecao(TNucleoEDoc* nucleo, const std::function<void()>& remarca, const std::function<void()>& acao) {
  try {
    acao();
  } catch (const EAbort&) {
    remarca();
    throw;
  } catch (const std::exception& e) {
    remarca();
    nucleo->exibirLog(e.what(), clRed);
  }
}

// ---- cancellation -----------------------------------------------------------------------------

std::string MensagemFalhaCancelamento(const std::exception& e, const std::string& documento) {
  const std::string permanece = "nada foi gravado e a " + documento + " permanece em Processamento.";
  // The two failures differ for the user: without an answer the text only reports the
  // communication failure, whereas an HTTP error also points to Resolver. Other exceptions keep
  // their own text, with no statement about the document's situation.
  if (dynamic_cast<const net::EHttpTransportError*>(&e))
    return "Falha de comunicação com o Manager eDoc no cancelamento; " + permanece + "\r" + e.what();
  if (dynamic_cast<const net::EHttpStatusError*>(&e))
    return "No cancelamento, " + FalhaManager(e) + "; " + permanece + " Utilize o botão Resolver.";
  return e.what();
}

// True when the failure leaves no usable answer, so the outcome cannot be told from the reply.
bool SemRespostaLegivel(const std::exception& e) {
  return dynamic_cast<const net::EHttpTransportError*>(&e) || dynamic_cast<const net::EHttpStatusError*>(&e) ||
         dynamic_cast<const ERespostaIninteligivel*>(&e);
}

// ---- the Manager's failures in words ---------------------------------------------------------

std::string TrechoResposta(const std::string& resposta, size_t maximo) {
  std::string trecho;
  size_t caracteres = 0, i = 0;
  const std::string texto = Trim(resposta);
  while (i < texto.size() && caracteres < maximo) {
    const unsigned char c = texto[i];
    // The lead byte gives the UTF-8 sequence length; 0 marks a byte that cannot start one, such as
    // a stray continuation byte.
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    bool valido = n > 0 && i + n <= texto.size();
    for (size_t k = 1; valido && k < n; ++k) valido = (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80;
    if (!valido || c < 0x20 || c == 0x7F) {
      trecho += '?';
      // An invalid sequence advances a single byte, so a good character right after it is kept:
      // "A", 0xC3, "(" becomes "A?(".
      i += valido ? n : 1;
    } else {
      trecho.append(texto, i, n);
      i += n;
    }
    ++caracteres;
  }
  // The limit counts characters, not bytes, so no accented letter is cut in half. With maximo 5,
  // "ação!!" gives "ação!...", whose first five characters take seven bytes.
  return i < texto.size() ? trecho + "..." : trecho;
}

std::string FalhaManager(const std::exception& e) {
  if (const auto* s = dynamic_cast<const net::EHttpStatusError*>(&e)) {
    const std::string trecho = TrechoResposta(s->Body());
    return "o Manager eDoc respondeu com o erro HTTP " + std::to_string(s->Status()) +
           (trecho.empty() ? std::string() : " (\"" + trecho + "\")");
  }
  if (dynamic_cast<const net::EHttpTransportError*>(&e))
    return "o Manager eDoc não respondeu (" + std::string(e.what()) + ")";
  return e.what();
}

// Accepts only a non-empty run of digits: "100" passes, while "", "-1" and " 100" throw. The
// exception type is one that SemRespostaLegivel recognises.
void ExigeCodigoDeRetorno(const std::string& codigo, const std::string& retorno, const std::string& evento,
                          const std::string& documento) {
  if (!codigo.empty() && codigo.find_first_not_of("0123456789") == std::string::npos) return;
  throw ERespostaIninteligivel("O Manager eDoc deu " + evento + " uma resposta sem código de retorno (\"" +
                               TrechoResposta(retorno) + "\"); " + documento +
                               " permanece em Processamento. Utilize o botão Resolver.");
}

// Drops the first n fields: "a;b;c;d" with ";" and n = 2 leaves "c;d". Too few delimiters give an
// empty string, and an empty delimiter returns the text unchanged.
std::string DepoisDosCampos(const std::string& retorno, const std::string& delimitador, int n) {
  std::string resto = retorno;
  for (int i = 0; i < n && !delimitador.empty(); ++i) {
    const size_t p = resto.find(delimitador);
    resto = p == std::string::npos ? std::string() : resto.substr(p + delimitador.size());
  }
  return resto;
}

const char* const kJustificativaPadrao = "Erro na Digitação da Nota Fiscal";

// Blank text counts as absent, but the chosen text is returned untrimmed.
std::string JustificativaEfetiva(const std::string& digitada, const std::string& gravada) {
  if (!Trim(digitada).empty()) return digitada;
  if (!Trim(gravada).empty()) return gravada;
  return kJustificativaPadrao;
}

std::string AvisoMDFe(const std::string& inicio, const std::string& situacao) {
  return inicio + "\"" + situacao + "\"!";
}

// The 'P' condition keeps a situation that has meanwhile changed from being overwritten with 'A'.
// The block commits by itself, so the caller cannot roll it back.
void RestauraAutorizado(const char* tabela, const char* chave, double id, const Variant& transmissor) {
  auto q = framework::ConsultaAvulsa(std::string("BEGIN UPDATE ") + tabela +
                                   " SET SITUACAO = 'A', USUARIO_TRANSMISSAO = :usuario\n WHERE " + chave +
                                   " = :id AND SITUACAO = 'P'; COMMIT; END;");
  q->ParamByName("usuario")->SetValue(transmissor);
  q->ParamByName("id")->SetAsFloat(id);
  q->ExecSQL();
}

// The remembered position is only a hint, checked against the field's name before use, so one
// object can serve datasets with different column orders. That check is also why relaxed atomic
// access is enough: an outdated position just costs another lookup by name.
TField* CampoGuardado::De(const TDataSet* q) {
  const int k = lugar_.load(std::memory_order_relaxed);
  if (k >= 0 && k < q->FieldCount())
    if (TField* f = q->Fields(k); SameText(f->FieldName(), nome_)) return f;
  TField* f = q->FieldByName(nome_);
  lugar_.store(f->Index(), std::memory_order_relaxed);
  return f;
}

}  // namespace edoc
