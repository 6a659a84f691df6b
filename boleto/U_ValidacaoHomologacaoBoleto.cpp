/*
 * Guards approved slip layouts: it reduces the settings behind a title's slip to one text key and
 * checks it against the key kept for the account and species. ValidarHomologacaoBoleto drives
 * everything: while the layout is not approved it stores the current key, afterwards it compares
 * the two and writes one row per changed field. Two globals carry the state: `HomologacaoBoleto`
 * serves a single run, while `escopo` stays behind so that ExisteDivergenciaHomologacao and the
 * report can find the rows. Both of these must be asked after the validation and before the next
 * one replaces the scope.
 */
#include "U_ValidacaoHomologacaoBoleto.h"

#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "db/Query.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "U_EdocImpressaoBoleto.h"
#include "host/U_RotinasGlobais.h"

// Filled by ValidarHomologacaoBoleto and emptied again on every way out of it, so its values can
// be relied on only by what that function calls.
THomologacaoBoleto HomologacaoBoleto;

namespace {

// The address of the last validation's rows: account, species, title and validation id. A title of
// 0 means there is nothing to look up.
TEscopoDivergencia escopo;

// The fields of the key: a column of the title row, or a text handed in (empty `coluna`).
struct CampoChave {
  // Null where the value does not come from the title row; MontarChaveHomologacao must not pass
  // such a row to Texto.
  const char* coluna;
  const char* rotulo;
};
// The position in this table is the position in the key, and the comparison finds its label by
// that index. Inserting, removing or moving a row changes the key's layout, so
// MontarChaveHomologacao has to change in step, and keys already stored no longer line up.
const CampoChave kCampos[] = {
    {"NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
    {"IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
    {"COMPLEMENTO_CEDENTE", "Complemento Cedente"},
    {"VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
    {"NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
    {"TAXA_ADICIONAL", "Taxa Adicional"},
    {"PERCENTUAL_MORA_DIARIA", "Mora Diária"},
    {"LOCAL_PAGAMENTO", "Local Pagamento"},
    {"CARTEIRA", "Carteira"},
    {"CARTEIRA_IMPRESSAO", "Carteira Boleto"},
    {"ESPECIE_BOLETO", "Espécie Boleto"},
    {"NOME_CEDENTE", "Nome Cedente"},
    {"IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
    {"ENDERECO_CEDENTE", "Endereço Cedente"},
    {"IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
    {"USO_BANCO_COBRANCA", "Uso Banco"},
    {"IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
    {"NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
    {"ACEITE_COBRANCA", "Aceite"},
    {"CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
    {"CODIGO_CEDENTE", "Código Cedente"},
    {"DIGITO_CEDENTE", "Dígito Cedente"},
    {"CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
    {"IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
    {"SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
    {"CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
    {"TIPO_CONTA", "Tipo Conta"},
    {"MULTA", "Multa"},
    {"TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
    {"COBRANCA_REGISTRADA", "Cobrança Registrada"},
    {"TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
    {"CIP", "CIP"},
    {"BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
    {"DIAS_PROTESTO", "Dias Protesto"},
    {"CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
    {"LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
    {"OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
    {"CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
    {"DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
    {"NOME_BENEFICIARIO", "Nome Beneficiário"},
    {nullptr, "Imprime Comprovante Entrega"},  // the financial parameters
    {nullptr, "Observação"},
    {nullptr, "Posto Agência"},
    {"SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
    {"BANCO_CORRESPONDENTE", "Banco Correspondente"},
    {nullptr, "Agencia Default"},  // the six agency values, joined already
    {nullptr, "Dígito Agência Default"},
    {nullptr, "Agência Correspondente"},
    {nullptr, "Dígito Agência Correspondente"},
    {nullptr, "Conta Correspondente"},
    {nullptr, "Dígito Conta Correspondente"},
    {nullptr, "Desconto Abatimento Boleto"},  // the commercial parameters
    {"NOSSO_NUMERO_INI", "Início Faixa"},
    {"NOSSO_NUMERO_FIM", "Fim Faixa"},
    {"PREFIXO_BOLETO", "Prefixo/Código Convenio"},
    {"QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
    {"FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
};
// Ties the table to the literal 58 in the loops below. It checks the number of rows only, not
// their order.
static_assert(sizeof(kCampos) / sizeof(kCampos[0]) == 58);

// A null, closed or empty dataset and an unknown column all give an empty text, so the key keeps
// its place for the field instead of failing. Since the display text is taken, a changed display
// format counts as a changed value.
std::string Texto(TDataSet* d, const char* coluna) {
  if (!d || !d->Active() || d->IsEmpty()) return {};
  TField* f = d->FindField(coluna);
  return f ? f->DisplayText() : std::string();
}

// Binds exactly the four parameters named in kFiltroEscopo; the two have to change together.
void ParametrosEscopo(TQuery& q) {
  q.ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(escopo.SequencialContaCorrente);
  q.ParamByName("ID_ESPECIE_COBRANCA")->SetAsFloat(escopo.IdEspecieCobranca);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(escopo.SequencialTituloReceber);
  q.ParamByName("ID_VALIDACAO")->SetAsFloat(escopo.IdValidacao);
}

const char* const kFiltroEscopo =
    " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA"
    "   AND SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND ID_VALIDACAO = :ID_VALIDACAO";

// The rows of this clerk's previous validation; another clerk's stay.
void ApagaDivergencias(double validacao) {
  // Filters by the validation id alone, because the caller has already reset the scope by the time
  // this runs.
  auto q = framework::ConsultaAvulsa("DELETE FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE ID_VALIDACAO = :ID_VALIDACAO");
  q->ParamByName("ID_VALIDACAO")->SetAsFloat(validacao);
  q->ExecSQL();
}

// Draws a fresh number from the sequence for each validation, so that two users validating the
// same title do not mix their rows.
double NovaValidacao() {
  auto q = framework::ConsultaAvulsa("SELECT NORVA_FIN.SQ_VALIDACAO_HOMOLOGACAO.NEXTVAL ID FROM DUAL");
  q->Open();
  return q->FieldByName("ID")->AsFloat();
}

// Account, species and title come from `HomologacaoBoleto`, the validation id from `escopo`, so
// both must be filled first. The rows can still be found through the scope because the
// homologation row was itself selected by the scope's account and species, and the title is copied
// from it.
void InsereDivergencia(const std::string& campo, const std::string& antigo, const std::string& novo) {
  auto q = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,\n"
      "  SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, ID_VALIDACAO)\n"
      "VALUES (:SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :CAMPO_ALTERADO,\n"
      "  :VALOR_ANTIGO, :VALOR_NOVO, :ID_VALIDACAO)");
  q->ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(HomologacaoBoleto.sequencial_conta_corrente);
  q->ParamByName("ID_ESPECIE_COBRANCA")->SetAsFloat(HomologacaoBoleto.Id_especie_cobranca);
  q->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(HomologacaoBoleto.Sequencial_titulo_receber);
  q->ParamByName("CAMPO_ALTERADO")->SetAsString(campo);
  q->ParamByName("VALOR_ANTIGO")->SetAsString(antigo);
  q->ParamByName("VALOR_NOVO")->SetAsString(novo);
  q->ParamByName("ID_VALIDACAO")->SetAsFloat(escopo.IdValidacao);
  q->ExecSQL();
}

// The fields of a plain key: line breaks removed, then cut at every "|".
std::vector<std::string> Campos(const std::string& chave) {
  std::string texto;
  // Dropping the breaks on both sides means that an observation differing only in its line breaks
  // is no divergence: "A\r\nB|C" is cut into "AB" and "C".
  for (char c : chave)
    if (c != '\r' && c != '\n') texto += c;
  return QuebraTexto(texto, "|");
}

// Replaces the stored key of the homologation row and adds a history row naming the title it was
// taken from. Date and user are read once, so both rows carry the same values.
void GravarChaveHomologacao(const std::string& chaveCriptografada) {
  const TDateTime agora = RetornaDataServidor();
  const std::string usuario = Trim(RetornaUsuarioOracle());
  int versao = 1;
  // A version that is not a number leaves the default of 1 in place instead of stopping the
  // validation.
  try {
    versao = StrToInt(HomologacaoBoleto.Versao_chave_boleto);
  } catch (const EConvertError&) {
  }
  // A row without a status gets 0 along with its first key; a status already present is left as it
  // is.
  const bool semSituacao = VarToStr(HomologacaoBoleto.Homologado).empty();
  auto q = framework::ConsultaAvulsa(std::string("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = :CHAVE_BOLETO,") +
                    (semSituacao ? " HOMOLOGADO = 0," : "") +
                    " DATA_CHAVE_BOLETO = :DATA, USUARIO_CHAVE_BOLETO = :USUARIO, VERSAO_CHAVE_BOLETO = :VERSAO"
                    " WHERE ID_HOMOLOGACAO_BOLETO = :ID_HOMOLOGACAO_BOLETO");
  q->ParamByName("CHAVE_BOLETO")->SetAsString(chaveCriptografada);
  q->ParamByName("DATA")->SetAsDateTime(agora);
  q->ParamByName("USUARIO")->SetAsString(usuario);
  q->ParamByName("VERSAO")->SetAsInteger(versao);
  q->ParamByName("ID_HOMOLOGACAO_BOLETO")->SetAsFloat(HomologacaoBoleto.Id_homologacao_boleto);
  q->ExecSQL();
  // The history only grows: each stored key adds an entry, even when the key is the same as
  // before.
  auto h = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,\n"
      "  TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA)\n"
      "VALUES (NORVA_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :CONTA, :ESPECIE, 'B', :TITULO, :USUARIO, :DATA)");
  h->ParamByName("CONTA")->SetAsFloat(HomologacaoBoleto.sequencial_conta_corrente);
  h->ParamByName("ESPECIE")->SetAsFloat(HomologacaoBoleto.Id_especie_cobranca);
  h->ParamByName("TITULO")->SetAsFloat(HomologacaoBoleto.Sequencial_titulo_receber);
  h->ParamByName("USUARIO")->SetAsString(usuario);
  h->ParamByName("DATA")->SetAsDateTime(agora);
  h->ExecSQL();
}

// Writes divergence rows only; the stored key stays untouched, so the same change is reported
// again at each validation until the key or the settings change.
void CompararChaveHomologacao(const std::string& chaveAtual) {
  const std::string armazenada =
      HomologacaoBoleto.Chave_boleto.empty() ? std::string() : CriptografaTexto("D", HomologacaoBoleto.Chave_boleto, "");
  // MontarChaveHomologacao is called for version "1" only, so with another version there is no
  // current key to compare.
  if (HomologacaoBoleto.Versao_chave_boleto != "1") return;
  const std::vector<std::string> antigos = Campos(armazenada), novos = Campos(chaveAtual);
  // With different numbers of pieces the positions no longer match, and a field by field
  // comparison would blame the wrong labels. One row stands for the whole change instead; its old
  // and new values are the piece counts less one, so 58 pieces are written as 57.
  if (antigos.size() != novos.size()) {
    InsereDivergencia("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE",
                      IntToStr(static_cast<int>(antigos.size()) - 1), IntToStr(static_cast<int>(novos.size()) - 1));
    Application->MessageBox("Houve Alteração na quantidade de registro que compõem a chave de homologação!", ".:: Erro ::.",
                            MB_ICONWARNING | MB_OK);
    return;
  }
  // The bound keeps the index inside kCampos when a "|" within a value gives both keys more pieces
  // than there are labels.
  const size_t n = std::min<size_t>(antigos.size(), 58);
  // For example, if piece 28 was "2" and is now "3", the row reads "Multa", "2", "3".
  for (size_t i = 0; i < n; ++i)
    if (antigos[i] != novos[i]) InsereDivergencia(kCampos[i].rotulo, antigos[i], novos[i]);
}

}  // namespace

// Built on the first call and shared afterwards. The order is that of the key, so label i belongs
// to piece i.
const std::vector<std::string>& CamposChaveHomologacao() {
  static const std::vector<std::string> rotulos = [] {
    std::vector<std::string> r;
    for (const CampoChave& c : kCampos) r.emplace_back(c.rotulo);
    return r;
  }();
  return rotulos;
}

// Appends the values in the order of kCampos. 53 texts are collected: 41 from the title, three
// from elsewhere, two from the title, the joined agency text, the commercial parameter and five
// more from the title. The agency text counts for six pieces, which makes 58, provided it carries
// its five "|" even when values are empty.
std::string MontarChaveHomologacao(TDataSet* Titulo, TDataSet* ParametrosFinanceiro, TDataSet* Parametros,
                                   const std::string& Observacao, const std::string& PostoAgencia,
                                   const std::string& DadosAgencia) {
  std::vector<std::string> campos;
  // Rows 0 to 40 all name a column of the title; row 41 is the first without one.
  for (size_t i = 0; i < 41; ++i) campos.push_back(Texto(Titulo, kCampos[i].coluna));
  campos.push_back(Texto(ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA"));
  campos.push_back(Observacao);
  campos.push_back(PostoAgencia);
  campos.push_back(Texto(Titulo, "SEQ_CONTA_CORRESPONDENTE"));
  campos.push_back(Texto(Titulo, "BANCO_CORRESPONDENTE"));
  campos.push_back(DadosAgencia);  // six values, joined with "|" already
  campos.push_back(Texto(Parametros, "DESCONTO_ABATIMENTO_BOLETO"));
  // Rows 46 to 51 are covered by the agency text and row 52 by the commercial parameter, so the
  // title's columns resume at 53.
  for (size_t i = 53; i < 58; ++i) campos.push_back(Texto(Titulo, kCampos[i].coluna));
  std::string chave;
  for (size_t i = 0; i < campos.size(); ++i) {
    // The separator depends on the position, not on the value: an empty field still takes its
    // place, and "A", "", "B" become "A||B".
    if (i) chave += '|';
    chave += campos[i];
  }
  return chave;
}

// Hands out the live scope, not a copy; the next validation changes what the caller's reference
// shows.
const TEscopoDivergencia& EscopoDivergenciaHomologacao() { return escopo; }

// Works on the row where the form's slip query stands. It returns nothing: the outcome is the rows
// written, the scope left behind and the messages shown.
void ValidarHomologacaoBoleto(TF_eDocImpressaoBoleto* Form) {
  // Empties the record on every return and on an exception, so no value of this title reaches the
  // next validation.
  struct Limpa {
    ~Limpa() { HomologacaoBoleto = THomologacaoBoleto(); }
  } limpa;
  TQuery* titulo = Form->Q_Impressao_Boleto_Laser;
  // The old id is saved before the scope is reset, since it is needed to delete that validation's
  // rows. Doing this ahead of the check for a current title means that stale divergences disappear
  // even when there is nothing to validate.
  const double anterior = escopo.IdValidacao;
  escopo = TEscopoDivergencia();
  if (anterior != 0) ApagaDivergencias(anterior);
  if (!titulo->Active() || titulo->IsEmpty() || titulo->Eof()) return;
  // A corresponding account takes precedence over the default one; the approval is then looked up,
  // and the divergences recorded, under that account.
  const bool correspondente = !titulo->FieldByName("SEQ_CONTA_CORRESPONDENTE")->IsNull();
  escopo.SequencialContaCorrente = titulo->FieldByName(correspondente ? "SEQ_CONTA_CORRESPONDENTE" : "SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat();
  escopo.IdEspecieCobranca = titulo->FieldByName("ID_ESPECIE_COBRANCA")->AsFloat();
  escopo.SequencialTituloReceber = titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
  escopo.IdValidacao = NovaValidacao();
  HomologacaoBoleto = THomologacaoBoleto();

  auto h = framework::ConsultaAvulsa(
      "SELECT ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, CHAVE_BOLETO, TO_CHAR(DATA_CHAVE_BOLETO, 'DD/MM/YYYY HH24:MI:SS') DATA_CHAVE_BOLETO,\n"
      "       USUARIO_CHAVE_BOLETO, VERSAO_CHAVE_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE\n"
      "  FROM NORVA_FIN.HOMOLOGACAO_BOLETO\n"
      " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
  h->ParamByName("ID_ESPECIE_COBRANCA")->SetAsFloat(escopo.IdEspecieCobranca);
  h->ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(escopo.SequencialContaCorrente);
  h->Open();
  if (!h->IsEmpty()) {
    HomologacaoBoleto.Id_homologacao_boleto = h->FieldByName("ID_HOMOLOGACAO_BOLETO")->AsFloat();
    // A null status becomes an empty text, which below counts as not approved and makes
    // GravarChaveHomologacao write the 0.
    HomologacaoBoleto.Homologado = h->FieldByName("HOMOLOGADO")->IsNull() ? Variant(std::string())
                                                                          : Variant(h->FieldByName("HOMOLOGADO")->AsString());
    HomologacaoBoleto.Chave_boleto = h->FieldByName("CHAVE_BOLETO")->AsString();
    HomologacaoBoleto.Data_chave_boleto = h->FieldByName("DATA_CHAVE_BOLETO")->AsString();
    HomologacaoBoleto.Usuario_chave_boleto = h->FieldByName("USUARIO_CHAVE_BOLETO")->AsString();
    HomologacaoBoleto.Versao_chave_boleto = h->FieldByName("VERSAO_CHAVE_BOLETO")->AsString();
    HomologacaoBoleto.Id_especie_cobranca = h->FieldByName("ID_ESPECIE_COBRANCA")->AsFloat();
    HomologacaoBoleto.sequencial_conta_corrente = h->FieldByName("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
  }
  // Without a homologation row there is nothing to guard. The scope is dropped again so that
  // ExisteDivergenciaHomologacao does not go looking for rows of this title.
  if (HomologacaoBoleto.Id_homologacao_boleto == 0) {
    escopo = TEscopoDivergencia();
    return;
  }
  HomologacaoBoleto.Sequencial_titulo_receber = escopo.SequencialTituloReceber;
  // A reference, so the default reaches the record itself: a missing version or "0" is treated as
  // "1" here, and GravarChaveHomologacao then saves it with the key.
  std::string& versao = HomologacaoBoleto.Versao_chave_boleto;
  if (versao.empty() || versao == "0") versao = std::string(1, '1');
  std::string chave;
  if (HomologacaoBoleto.Versao_chave_boleto == "1")
    chave = MontarChaveHomologacao(titulo, Form->Q_ParametrosFinanceiro, Form->Q_Parametros, Form->V_ObservacaoBoleto,
                                   Form->V_PostoAgencia, Form->V_DadosAgenciaBoleto);
  const std::string situacao = VarToStr(HomologacaoBoleto.Homologado);
  // While the status is empty or "0", each validated slip overwrites the key and shows the
  // warning, so the last one before approval becomes the reference. With any other status the key
  // is only compared.
  if (situacao.empty() || situacao == "0") {
    GravarChaveHomologacao(chave.empty() ? std::string() : CriptografaTexto("E", chave, ""));
    Application->MessageBox("ATENÇÃO! Conta Corrente em Homologação!", ".:: Advertência ::.", MB_ICONWARNING | MB_OK);
  } else {
    CompararChaveHomologacao(chave);
  }
}

// Says whether the last validation wrote rows. Without a scope it answers false and spares the
// query.
bool ExisteDivergenciaHomologacao() {
  if (escopo.SequencialTituloReceber == 0) return false;
  // The alias is not quoted, so Oracle returns it in capitals, as it is read below.
  auto q = framework::ConsultaAvulsa(std::string("select count(1)qtde from NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO") + kFiltroEscopo);
  ParametrosEscopo(*q);
  q->Open();
  return q->FieldByName("QTDE")->AsInteger() > 0;
}
