// The slip e-mail notice: one notification with the slip attached, queued through the composer
// for the sender outside the module; missing addresses are reported in the manager's log.
#include "framework/C_Consultas.h"
#include <memory>

#include "db/Field.h"
#include "edoc/U_eDoc.h"
#include "host/U_RotinasGlobais.h"
#include "ui/Dialogs.h"
#include "U_EdocImpressaoBoleto.h"
#include "U_Notify.h"

namespace {

Variant Texto(const std::string& s) { return Variant(s); }

}  // namespace

// Without a path the attachment is loaded from the stored slip, so the slip must have been saved
// before this is called.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) {
  return GerarNotificacaoEnvioBoleto(SequencialTitulo, "", Enviar);
}

// Joins the entity's addresses with semicolons: rows "a" and "b" give "a;b". An entity without
// rows gives '', which the caller treats as a missing recipient.
std::string TF_eDocImpressaoBoleto::RetornaEmailsFinanceiros(double IdEntidade) {
  qryEntidade->Close();
  qryEntidade->ParamByName("id_entidade")->SetAsFloat(IdEntidade);
  qryEntidade->Open();
  std::string emails;
  for (qryEntidade->First(); !qryEntidade->Eof(); qryEntidade->Next())
    emails += (emails.empty() ? "" : ";") + qryEntidade->FieldByName("EMAIL")->AsString();
  return emails;
}

// Builds the notice for one title and hands it to the composer. True means it was queued or none
// was due; false means one was due but was not queued, which GerarBoleto reports as a sending
// failure.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho,
                                                         bool Enviar) {
  if (!Enviar) return true;
  auto envia = framework::ConsultaAvulsa(
      "SELECT 1 FROM NORVA_FIN.TITULO_RECEBER TR, NORVA_FIN.PARAMETROS P\n"
      " WHERE P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1\n"
      "   AND TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
  envia->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(SequencialTitulo);
  envia->Open();
  // The title's company has not switched slip e-mails on. That is a setting and not a failure,
  // hence true.
  if (envia->IsEmpty()) return true;

  TQuery* d = qryDadosEmail;
  d->Close();
  d->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(SequencialTitulo);
  d->Open();
  // The recipients are looked up just when there is a row to take the entity from.
  const std::string destinatarios = d->IsEmpty() ? std::string() : RetornaEmailsFinanceiros(d->FieldByName("ID_ENTIDADE")->AsFloat());
  // Missing notification settings are a warning, in the log or in a dialog when there is no
  // manager, but the run is not marked as failed.
  if (d->IsEmpty()) {
    if (F_eDoc)
      LogGerenciador("Esta empresa não está com parâmetros de Notificação configurados.", clRed);
    else
      MessageDlg("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.", mtWarning, {mbOK});
    return true;
  }
  // Reads from the open qryDadosEmail, so that query has to stay on this record until the notice
  // is complete.
  auto S = [d](const char* nome) { return d->FieldByName(nome)->AsString(); };

  // The composer form is released through its own Free() on each way out, including the early
  // returns and exceptions below.
  struct Libera {
    void operator()(TF_Notify* f) const { f->Free(); }
  };
  std::unique_ptr<TF_Notify, Libera> notify(TCustomForm::Create<TF_Notify>(this));
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  auto n = std::make_unique<TNotificacoes>();
  // The title and its table identify the record the notice belongs to.
  n->chave = Variant(SequencialTitulo);
  n->tabela = Texto("NORVA_FIN.TITULO_RECEBER");
  n->remetente = Texto(S("REMETENTE_DEFAULT"));
  n->destinatario = Texto(destinatarios);
  n->assunto = Texto(S("ASSUNTO"));
  n->mensagem = Texto(S("MENSAGEM"));
  n->nome = Texto(S("RAZAO_SOCIAL"));
  n->codigoEmpresa = d->FieldByName("CODIGO_EMPRESA")->Value();
  n->idProcesso = d->FieldByName("ID_PROCESSO_NOTIFICACAO")->Value();
  n->Entidade->idEntidade = d->FieldByName("ID_ENTIDADE")->Value();
  TEntidade& e = *n->Entidade;
  // Pairs of template tag and source column. The names mostly match, but the customer's name is
  // read from RAZAO_SOCIAL.
  const std::pair<const char*, const char*> tags[] = {
      {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},       {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
      {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"},
      {"<EMPRESA_UF>", "EMPRESA_UF"},           {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
      {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},       {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"}};
  for (const auto& [tag, coluna] : tags) e.adicionarTag(Texto(tag), Texto(S(coluna)));
  // These tags are registered with empty text, since this notice gathers no balances or credit
  // limits.
  for (const char* tag : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                          "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                          "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
    e.adicionarTag(Texto(tag), Texto(""));
  // A null due date gives an empty text instead of a formatted zero date.
  TField* vencimento = d->FieldByName("DATA_VENCIMENTO");
  e.adicionarTag(Texto("<TITULO_DATA_VENCIMENTO>"),
                 Texto(vencimento->IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", vencimento->AsDateTime())));
  e.adicionarTag(Texto("<TITULO_NUMERO_NOTA>"), Texto(S("NOTA_SAIDA")));

  // A path from the caller is used as it is; otherwise the newest stored slip is written to a
  // file. If that gives '' too, the notice goes on without an attachment and without the
  // <LISTA_ANEXO> tag.
  const std::string caminho = Caminho.empty() ? carregarBoleto(SequencialTitulo) : Caminho;
  if (!caminho.empty()) {
    auto anexo = std::make_shared<TAnexo>();
    anexo->nomeArquivo = Texto(ExtractFileName(caminho));
    anexo->caminhoArquivo = caminho;
    anexo->tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
    n->ListaAnexos.push_back(anexo);
    e.adicionarTag(Texto("<LISTA_ANEXO>"), anexo->nomeArquivo);
  }

  const std::string remetente = Trim(S("REMETENTE_DEFAULT"));
  // Both sides must be filled. A blank sender or recipient keeps the notice from being queued, and
  // n is discarded with its attachment when the method returns.
  if (!Trim(destinatarios).empty() && !remetente.empty()) {
    // After the move n is empty; the list owns the notice, so tags and attachments must be added
    // before this point.
    lista.push_back(std::move(n));
    return notify->notificar(lista);
  }
  // nothing was queued: false also when the lines were written already this run
  if (AvisoEnderecoNotificacao || !F_eDoc) return false;
  // Looks up the invoice number and series just to name them in the log. When no invoice meets the
  // conditions both stay blank and the lines are written all the same.
  auto nota = framework::ConsultaAvulsa(
      "SELECT NF.NUMERO_DOCUMENTO, NF.SERIE\n"
      "  FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_MAT.NOTA_SAIDA NS, NORVA_NFE.NOTA_FISCAL NF\n"
      " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      "   AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'\n"
      "   AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'");
  nota->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(SequencialTitulo);
  nota->Open();
  const std::string numero = nota->IsEmpty() ? std::string() : nota->FieldByName("NUMERO_DOCUMENTO")->AsString();
  const std::string serie = nota->IsEmpty() ? std::string() : nota->FieldByName("SERIE")->AsString();
  // Two separate tests, so a title lacking both sender and recipient gets both lines.
  if (remetente.empty())
    LogGerenciador("É necessário informar o email do remetente(Processo Notificação 1) para a NFe " + numero +
                       " série " + serie,
                   clRed);
  if (Trim(destinatarios).empty())
    LogGerenciador("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe " +
                       numero + " série " + serie,
                   clRed);
  AvisoEnderecoNotificacao = true;
  return false;
}
