// The customers' expedition files after a load's send: for each authorised note whose customer
// asks for one, the file of its layout written into a folder of its own, queued with one e-mail
// per billing address of the customer (message and file in one transaction), then removed.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "U_eDoc_ArquivoExpedicao.h"
#include "U_eDoc_NFe.h"
#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/SysUtils.h"
#include "rtl/MailHeader.h"

namespace {

// ColunaDosDados repeats this owner and view as literals for the dictionary, so a change of view
// has to be made in both places.
const char* const kDadosLayout = "NORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC";

// The column of the layout data view that `campo` names, as the dictionary writes it; empty when
// the view has none.
std::string ColunaDosDados(const std::string& campo) {
  // MIN without a GROUP BY returns one row in every case, null when nothing matches, so Fields(0)
  // can be read without an emptiness test. The name that goes into the statement is the
  // dictionary's own, not the text typed in the layout.
  auto q = framework::ConsultaAvulsa(
      "SELECT MIN(COLUMN_NAME) FROM ALL_TAB_COLUMNS\n"
      " WHERE OWNER = 'NORVA_VEN' AND TABLE_NAME = 'V_DADOS_LAYOUT_ARQUIVO_EXP_REC' AND COLUMN_NAME = UPPER(:CAMPO)");
  q->ParamByName("CAMPO")->SetAsString(campo);
  q->Open();
  return q->Fields(0)->AsString();
}

std::string LeArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  // Inside enfileirarEmailExpedicao this exception leads to the rollback, so no message is queued
  // without its file.
  if (!f) throw EFOpenError("Cannot open file \"" + caminho + "\"");
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A folder made for one file, readable by this user only; removed with what it holds.
class PastaPropria {
 public:
  explicit PastaPropria(const std::string& base) {
    if (base.empty()) throw EInOutError("Pasta temporária não encontrada");
    // `base` is joined as it stands and has to end with a separator. mkdtemp replaces the six X in
    // place and creates the folder: "/tmp/" may give "/tmp/expedicao-a1B2c3", to which the final
    // slash is added.
    std::string modelo = base + "expedicao-XXXXXX";
    if (!mkdtemp(modelo.data())) throw EInOutError("Não foi possível criar uma pasta em " + base);
    caminho = modelo + "/";
  }
  ~PastaPropria() {
    std::error_code ec;
    // The overload with an error code does not report a failed removal by exception, which must
    // not leave a destructor, least of all while another exception is unwinding.
    std::filesystem::remove_all(caminho, ec);
  }
  std::string caminho;
};

}  // namespace

// Has to run before enviarArquivosExpedicao, since gerarArquivoExpedicao uses ArquivoExpedicao
// without testing it. The objects are created with this component as their owner.
void TeDoc_NFe::CriaConsultasExpedicao() {
  ArquivoExpedicao = new TeDoc_ArquivoExpedicao(this);
  // The subquery goes from the notes under key 15 to their loads, and the outer query returns the
  // notes of those loads. If only note 10 of load 3 is under the key, notes 11 and 12 of load 3
  // come too. A carrier with a null e-mail flag counts as not asking.
  Q_Transportadora = framework::CriaConsulta(
      this, "Q_Transportadora",
      "SELECT /*PRG# 9204*/ R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, S.SEQUENCIAL_PEDIDO,\n"
      "       N.NUMERO_DOCUMENTO NOTA_SAIDA, N.DATA_EMISSAO, N.CHAVE_ACESSO, N.PESO_BRUTO, N.VALOR_TOTAL,\n"
      "       R.PLACA_VEICULO, E.NOME RAZAO_SOCIAL, N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA\n"
      "  FROM NORVA_VEN.TRANSPORTADORA T, NORVA_NFE.NOTA_FISCAL N, NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.ROMANEIO R,\n"
      "       NORVA_VEN.ENTIDADE E\n"
      " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
      "   AND R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
      "   AND T.ID_ENTIDADE = R.SEQUENCIAL_TRANSPORTADORA\n"
      "   AND E.ID_ENTIDADE = T.ID_ENTIDADE\n"
      "   AND NVL(T.ENVIAR_EMAIL_TRANSPORTADORA, 0) = 1\n"
      "   AND R.SEQUENCIAL_ROMANEIO IN (SELECT S2.SEQUENCIAL_ROMANEIO FROM NORVA_MAT.NOTA_SAIDA S2\n"
      "                                  WHERE S2.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 15))\n"
      " ORDER BY R.SEQUENCIAL_ROMANEIO DESC, N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL");
  qryAutoTexto = framework::CriaConsulta(
      this, "qryAutoTexto",
      "SELECT ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM FROM NORVA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO");
  // Gives one row for each address of the carrier, with the company's sender and name repeated in
  // each. A company that does not exist gives no row at all, even if the carrier has addresses.
  Q_DadosEmailTransp = framework::CriaConsulta(
      this, "Q_DadosEmailTransp",
      "SELECT EE.EMAIL DESTINO, EM.MAIL_FATURAMENTO_SAIDA REMETENTE, EM.RAZAO_SOCIAL\n"
      "  FROM NORVA_VEN.ENTIDADE_EMAIL EE, NORVA_FIS.EMPRESA EM\n"
      " WHERE EE.ID_ENTIDADE = :sequencial_transportadora\n"
      "   AND EM.CODIGO_EMPRESA = :codigo_empresa\n"
      " ORDER BY EE.ID_ENTIDADE_EMAIL");
  // This block commits by itself, so a row inserted after it belongs to another transaction.
  // enfileirarEmailExpedicao uses a plain INSERT instead, to keep message and file together.
  Q_InserirNotificacao = framework::CriaConsulta(
      this, "Q_InserirNotificacao",
      "BEGIN\n"
      "  INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
      "    REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
      "  VALUES (:id_notificacao, :id_processo_notificacao, TRUNC(SYSDATE), TRIM(USER), 'E', :remetente,\n"
      "    :destinatario, :assunto, :mensagem, 0, 'NORVA_NFE.NOTA_FISCAL', :chave, :codigo_empresa);\n"
      "  COMMIT;\n"
      "END;");
}

// Goes through the notes and decides for each whether its customer gets a file. `cliente` and
// `campos` are prepared once and opened again with each note's values. A note that does not
// qualify is skipped without stopping the rest.
void TeDoc_NFe::enviarArquivosExpedicao(TQuery* Notas) {
  // The outer join keeps a customer whose layout is absent, with LAYOUT null. An entity with
  // several customer records is judged by the one with the lowest code, as only the first row is
  // read.
  auto cliente = framework::ConsultaAvulsa(
      "SELECT C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, C.ID_LAYOUT_ARQUIVO_EXP_REC, L.ATIVO, L.EXPEDICAO,\n"
      "       L.ID_LAYOUT_ARQUIVO_EXP_REC LAYOUT\n"
      "  FROM NORVA_FIN.CLIENTE C, NORVA_VEN.ENTIDADE E, NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC L\n"
      " WHERE E.ID_ENTIDADE = C.ID_ENTIDADE\n"
      "   AND C.ID_ENTIDADE = :ID_ENTIDADE\n"
      "   AND L.ID_LAYOUT_ARQUIVO_EXP_REC (+) = C.ID_LAYOUT_ARQUIVO_EXP_REC\n"
      " ORDER BY C.CODIGO_CLIENTE");
  // A field has to be in the view of available fields to be returned. The order here becomes the
  // order of the columns in the file.
  auto campos = framework::ConsultaAvulsa(
      "SELECT A.CAMPO, V.DESCRICAO, A.FORMATO, A.ORDEM\n"
      "  FROM NORVA_VEN.V_ARQUIVO_EXPEDICAO A, NORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP V\n"
      " WHERE V.CAMPO = A.CAMPO AND A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT\n"
      " ORDER BY A.ORDEM");
  bool primeira = true;
  for (Notas->First(); !Notas->Eof(); Notas->Next()) {
    // a file describes goods invoiced: only an authorised note has one
    if (Notas->FieldByName("SITUACAO")->AsString() != "A") continue;
    // Cleared for each authorised note. gerarArquivoExpedicao sets it to 1 once the note has data,
    // and back to 0 when there is no address or an error occurs.
    FcontrolaExibicaoMSGExpedicao = 0;
    const std::string entidade = Notas->FieldByName("ID_ENTIDADE_DEST")->AsString();
    // Closed before the parameter changes, so that Open runs the statement again for this note's
    // customer.
    cliente->Close();
    cliente->ParamByName("ID_ENTIDADE")->SetAsFloat(Notas->FieldByName("ID_ENTIDADE_DEST")->AsFloat());
    cliente->Open();
    // The layout is tested before the e-mail flag, so an inactive layout, or one of another type,
    // is logged whatever the flag says.
    if (!cliente->IsEmpty() && !cliente->FieldByName("LAYOUT")->IsNull()) {
      const std::string layout = cliente->FieldByName("LAYOUT")->AsString();
      const std::string inicio = "Arquivo Expedição não enviado porque o Layout " + layout +
                                 " parametrizado nas Preferências do Cliente " + entidade;
      if (cliente->FieldByName("ATIVO")->AsInteger() == 0) {
        Nucleo->exibirLog(inicio + " não está Ativo.", clRed);
        continue;
      }
      if (cliente->FieldByName("EXPEDICAO")->AsInteger() == 0) {
        Nucleo->exibirLog(inicio + " não é do tipo Expedição.", clRed);
        continue;
      }
    }
    if (cliente->IsEmpty() || cliente->FieldByName("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL")->AsInteger() != 1) continue;
    // Logged once, at the first note that passes the tests, so a run with no file to send leaves
    // these lines out.
    if (primeira) {
      Nucleo->exibirLog("Configurando Layout Da Expedição para envio de email...", clBlack);
      Nucleo->exibirLog("Carregando parâmetros...", clBlack);
      primeira = false;
    }
    const double layout = cliente->FieldByName("ID_LAYOUT_ARQUIVO_EXP_REC")->AsFloat();
    campos->Close();
    campos->ParamByName("ID_LAYOUT")->SetAsFloat(layout);
    campos->Open();
    // A layout without fields would give a SELECT without columns, so the note is left here.
    if (campos->IsEmpty()) continue;
    gerarArquivoExpedicao(campos.get(), Notas->FieldByName("NUMERO_DOCUMENTO")->AsString(),
                          Notas->FieldByName("CODIGO_EMPRESA")->AsFloat(), Notas->FieldByName("NOME_DEST")->AsString(),
                          layout, Notas->FieldByName("ID_NOTA_FISCAL")->AsFloat(),
                          Notas->FieldByName("ID_ENTIDADE_DEST")->AsFloat());
  }
  if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
    Nucleo->exibirLog("Envio de email com o Layout da Expedição finalizado.", clBlack);
}

// Builds a SELECT from the layout's fields, runs it for the note, writes the result in the
// layout's format and queues the file for each billing address. Failures are logged here and not
// passed on, so the caller goes on with the next note.
void TeDoc_NFe::gerarArquivoExpedicao(TDataSet* Campos, const std::string& NumeroDocumento, double CodigoEmpresa,
                                      const std::string& NomeDestinatario, double IdLayout, double IdNotaFiscal,
                                      double IdEntidade) {
  (void)NomeDestinatario;
  auto emails = framework::ConsultaAvulsa(
      "SELECT DISTINCT ID_ENTIDADE, EMAIL, TIPO_MAIL FROM NORVA_VEN.ENTIDADE_EMAIL\n"
      " WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = 'FA'\n"
      " ORDER BY EMAIL");
  emails->ParamByName("ID_ENTIDADE")->SetAsFloat(IdEntidade);
  emails->Open();
  // Emptied so that the message of the catch block cannot name a field left over from an earlier
  // note.
  ArquivoExpedicao->campoAtualLayout.clear();
  // Declared outside the try so that the folder outlives the queueing, which reads the file from
  // it. It is removed on every way out of the method.
  std::unique_ptr<PastaPropria> pasta;
  try {
    // The statement takes each field as a column of the data view checked against the dictionary,
    // under an alias of its position; the captions are the fields' labels, set here.
    std::string sql = "SELECT";
    std::vector<std::string> legendas;
    int n = 0;
    for (Campos->First(); !Campos->Eof(); Campos->Next()) {
      const std::string campo = Campos->FieldByName("CAMPO")->AsString();
      legendas.push_back(Campos->FieldByName("DESCRICAO")->AsString());
      ++n;
      const std::string coluna = ColunaDosDados(campo);
      if (coluna.empty()) {
        // Position and caption identify the field in the log message below, for example "3 - Peso"
        // for the third one.
        ArquivoExpedicao->campoAtualLayout = std::to_string(n) + " - " + legendas.back();
        throw Exception("Campo " + campo + " não existe em " + kDadosLayout);
      }
      // Fields on columns A and B give "SELECT  TMP.A C1 ,TMP.B C2". The numbered aliases let a
      // layout use the same column twice without two result columns sharing a name.
      sql += std::string(n == 1 ? "  " : " ,") + "TMP." + coluna + " C" + std::to_string(n);
    }
    sql += std::string(" FROM ( SELECT V.* FROM ") + kDadosLayout + " V WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ) TMP";
    auto dados = framework::ConsultaAvulsa(sql);
    dados->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(IdNotaFiscal);
    dados->Open();
    // Column i and caption i belong together because the loop above adds one of each per field, in
    // the same order.
    for (int i = 0; i < dados->FieldCount(); ++i) dados->Fields(i)->SetDisplayLabel(legendas[i]);
    if (dados->IsEmpty()) {
      Nucleo->exibirLog(
          "Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio do "
          "Arquivo por E-mail!",
          clRed);
      // Returns before the folder is made: a note without data gets neither file nor message.
      FcontrolaExibicaoMSGExpedicao = 0;
      return;
    }
    FcontrolaExibicaoMSGExpedicao = 1;
    const std::string tipo = retornaFormatoLayoutExpedicao(IdLayout);
    const std::string extensao = tipo == "J" ? ".json" : tipo == "E" ? ".csv"
                                 : (tipo == "T" || tipo == "P" || tipo == "F" || tipo == "I") ? ".txt"
                                                                                              : "";
    pasta = std::make_unique<PastaPropria>(Vista->GetNomeDiretorioTemp());
    // The name, without the folder, is what the attachment is stored under: note 4521 with type E
    // gives EXPEDICAO_NF4521.csv.
    const std::string arquivo = pasta->caminho + "EXPEDICAO_NF" + NumeroDocumento + extensao;
    dados->First();
    if (tipo == "J")
      ArquivoExpedicao->gravarArquivoJSON(dados.get(), IdLayout, arquivo);
    else if (tipo == "E")
      ArquivoExpedicao->gravarArquivoCSV(dados.get(), IdLayout, arquivo);
    else if (!extensao.empty())
      ArquivoExpedicao->gravarArquivoLayout(dados.get(), tipo, IdLayout, arquivo);
    // Each address gets a notification of its own with its own copy of the file. The DISTINCT in
    // the query keeps an address registered twice from receiving two.
    for (emails->First(); !emails->Eof(); emails->Next())
      enfileirarEmailExpedicao(arquivo, emails->FieldByName("EMAIL")->AsString(), CodigoEmpresa, NumeroDocumento,
                               FloatToStr(IdNotaFiscal));
    if (emails->IsEmpty()) {
      Nucleo->exibirLog("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                        "documento " + NumeroDocumento + "!",
                        clRed);
      FcontrolaExibicaoMSGExpedicao = 0;
    }
  } catch (const std::exception&) {
    Nucleo->exibirLog("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                      "configurado possui o campo " + ArquivoExpedicao->campoAtualLayout +
                          " com problema de formato. Por favor, verifique o Cadastro de Layout de Arquivo "
                          "Expedição/Recepção! ",
                      clRed);
    FcontrolaExibicaoMSGExpedicao = 0;
  }
}

// Queues one message with the file attached and sends nothing itself. Without a configured text it
// logs that and returns before any row is written. A database error is logged and not passed on,
// so the remaining addresses are still tried.
void TeDoc_NFe::enfileirarEmailExpedicao(const std::string& Arquivo, const std::string& Email, double CodigoEmpresa,
                                         const std::string& NumeroDocumento, const std::string& Chave) {
  (void)NumeroDocumento;
  // The text is the one named in the company's parameters, and only if it belongs to notification
  // process 7. The outer join still returns it when the process has no row, with a null sender.
  auto texto = framework::ConsultaAvulsa(
      "SELECT A.ASSUNTO, A.MENSAGEM, P.REMETENTE_DEFAULT\n"
      "  FROM NORVA_VEN.PARAMETROS PV, NORVA.AUTO_TEXTO A, NORVA.PROCESSO_NOTIFICACAO P\n"
      " WHERE PV.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND A.ID_AUTO_TEXTO = PV.ID_AUTO_TEXTO_EXPED_FAT_EMAIL\n"
      "   AND A.ID_PROCESSO_NOTIFICACAO = 7\n"
      "   AND P.ID_PROCESSO_NOTIFICACAO (+) = A.ID_PROCESSO_NOTIFICACAO");
  texto->ParamByName("CODIGO_EMPRESA")->SetAsFloat(CodigoEmpresa);
  texto->Open();
  // Kept in a member because enviarArquivosExpedicao reads it for its closing message.
  vExisteAutoTexto = !texto->IsEmpty();
  if (!vExisteAutoTexto) {
    Nucleo->exibirLog("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                      "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!",
                      clRed);
    return;
  }
  // the note's own order fills the placeholder
  auto pedido = framework::ConsultaAvulsa(
      "SELECT MIN(P.NUMERO_PEDIDO) FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.PEDIDO P\n"
      " WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO");
  // `Chave` is the note's id as text. MIN returns one row even when the note leads to several
  // orders, taking the smallest number; with no order the placeholder is replaced by nothing.
  pedido->ParamByName("ID_NOTA_FISCAL")->SetAsString(Chave);
  pedido->Open();
  const std::string numeroPedido = pedido->Fields(0)->AsString();
  // The placeholder is matched in any case and wherever it occurs: with order 305, "Pedido
  // <numero_pedido>" becomes "Pedido 305". Subject, sender and recipient go through
  // MailHeaderText; the body does not.
  const std::string assunto = MailHeaderText(StringReplace(texto->FieldByName("ASSUNTO")->AsString(), "<NUMERO_PEDIDO>",
                                                       numeroPedido, rfReplaceAll | rfIgnoreCase));
  const std::string mensagem =
      StringReplace(texto->FieldByName("MENSAGEM")->AsString(), "<NUMERO_PEDIDO>", numeroPedido, rfReplaceAll | rfIgnoreCase);
  TDatabase* banco = DataModule_Library->Database1;
  try {
    // the message and its file go in together: the sender never sees one without the other
    if (!banco->InTransaction()) banco->StartTransaction();
    // Drawn before the inserts because both rows need it: as the message's own key and as the
    // attachment's link to it.
    const double id = RetornaSequence("NORVA.SQ_NOTIFICACAO");
    auto notificacao = framework::ConsultaAvulsa(
        "INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
        "  REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
        "VALUES (:ID_NOTIFICACAO, 7, SYSDATE, :USUARIO_CRIACAO, 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM,\n"
        "  0, 'NORVA_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA)");
    notificacao->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
    notificacao->ParamByName("USUARIO_CRIACAO")->SetAsString(Trim(RetornaUsuarioOracle()));
    notificacao->ParamByName("REMETENTE")->SetAsString(MailHeaderText(texto->FieldByName("REMETENTE_DEFAULT")->AsString()));
    notificacao->ParamByName("DESTINATARIO")->SetAsString(MailHeaderText(Email));
    notificacao->ParamByName("ASSUNTO")->SetAsString(assunto);
    notificacao->ParamByName("MENSAGEM")->SetAsString(mensagem);
    notificacao->ParamByName("CHAVE")->SetAsString(Chave);
    notificacao->ParamByName("CODIGO_EMPRESA")->SetAsFloat(CodigoEmpresa);
    notificacao->ExecSQL();
    auto anexo = framework::ConsultaAvulsa(
        "INSERT INTO NORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
        "VALUES (NORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)");
    anexo->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
    // The whole content goes into the row, so the temporary folder can be removed once this method
    // is done.
    anexo->ParamByName("ANEXO")->SetAsBlob(LeArquivo(Arquivo));
    anexo->ParamByName("NOME_ARQUIVO")->SetAsString(std::filesystem::path(Arquivo).filename().string());
    anexo->ExecSQL();
    if (banco->InTransaction()) banco->Commit();
  } catch (const std::exception& e) {
    Nucleo->exibirLog(
        std::string("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ") + e.what(),
        clRed);
    // Takes back the message row when reading the file or inserting the attachment fails.
    if (banco->InTransaction()) banco->Rollback();
  }
}
