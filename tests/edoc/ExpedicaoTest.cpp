// The expedition files and the carrier's e-mail over the demo database: the formatting of masks,
// dates and widths against the database's own statements, the writer of each file type against
// files worked out by hand, and the steps after a load's send with what they leave in the queue.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EdocFixture.h"
#include "edoc/U_eDoc_ArquivoExpedicao.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Encoding.h"

namespace {

namespace fs = std::filesystem;
using Arquivo = TeDoc_ArquivoExpedicao;

// Reads in binary, so line ends and Windows-1252 bytes are compared as they were written. A file
// that cannot be opened gives an empty string, just as an empty file does.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Prepares two boxes of invoice 9401 with awkward values and holds the screen's own file writer. A
// test usually defines layout 99 with Layout, reads the same fields with Dados, lets the writer
// fill `arquivo` and compares the bytes. The same field list must go to both helpers, or the
// columns and their formats no longer match.
class Expedicao : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
    // Borrowed from the screen, which therefore has to be created first; the pointer is dead once
    // TearDown frees the screen.
    escritor = tela->NFe->ArquivoExpedicao;
    // the boxes of invoice 9401: a batch text holding every separator, then one with a line break
    // and no weight
    Exec("UPDATE NORVA_VEN.ITEM_PEDIDO_LOTE SET LOTE = 'Ã;B|C,D' WHERE ID_ITEM_PEDIDO_LOTE = 940111");
    Exec("UPDATE NORVA_VEN.ITEM_PEDIDO_LOTE SET LOTE = 'X' || CHR(13) || CHR(10) || 'Y', PESO = NULL "
         "WHERE ID_ITEM_PEDIDO_LOTE = 940112");
    arquivo = (dir / "saida").string();
  }
  // Layout 99 with these fields (CAMPO, FORMATO) in order, of file type `tipo`.
  void Layout(const std::string& tipo, const std::vector<std::pair<std::string, std::string>>& campos) {
    // The fields go before the layout they belong to. Deleting both first lets a test call this
    // again in a loop, with layout 99 holding just the last list.
    Exec("DELETE FROM NORVA_VEN.LAYOUT_EXP_REC_CAMPOS WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 99");
    Exec("DELETE FROM NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 99");
    Exec("INSERT INTO NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO, ATIVO, EXPEDICAO) VALUES (99, '" +
         tipo + "', 1, 1)");
    int ordem = 0;
    for (const auto& [campo, formato] : campos) {
      // Counted from 1, so the third field gets id 993 and ORDEM 30. The order of the list is thus
      // the order of the columns in the file.
      ++ordem;
      Exec("INSERT INTO NORVA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, "
           "ORDEM) VALUES (" + std::to_string(990 + ordem) + ", 99, '" + campo + "', '" + formato + "', " +
           std::to_string(ordem * 10) + ")");
    }
  }
  // The data of invoice 9401 as the file's statement reads it: each field under its caption.
  std::unique_ptr<TQuery> Dados(const std::vector<std::pair<std::string, std::string>>& campos) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < campos.size(); ++i) {
      const std::string legenda =
          Scalar("SELECT DESCRICAO FROM NORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP WHERE CAMPO = '" + campos[i].first + "'");
      // The caption becomes the column's name, for instance V.NUMERO_NOTA "Número Nota". The CSV
      // header, the JSON keys and the error texts are checked against these captions.
      sql += (i ? ", V." : "V.") + campos[i].first + " \"" + legenda + "\"";
    }
    // Sorting by box number fixes the order of the lines, which the expected files rely on: the
    // box with every separator first, then the one with the line break.
    sql += " FROM NORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V WHERE V.ID_NOTA_FISCAL = 9401 ORDER BY V.NUMERO_CAIXA";
    auto q = std::unique_ptr<TQuery>(new TQuery(nullptr));
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    q->Open();
    return q;
  }
  std::vector<std::string> Transportadora() {
    std::vector<std::string> r;
    // LISTAGG joins all messages into one text in the order they were queued, so the result holds
    // one element, or none when nothing was queued. A message reads key:company:subject, and
    // commas stand between messages.
    auto s = Scalar("SELECT LISTAGG(CHAVE || ':' || CODIGO_EMPRESA || ':' || ASSUNTO, ',') WITHIN GROUP (ORDER BY ID_NOTIFICACAO) "
                    "FROM NORVA.NOTIFICACAO WHERE DESTINATARIO = 'cargas@serraverde.com.br'");
    return s.empty() ? r : std::vector<std::string>{s};
  }
  // Lists the invoices under key 1 as the manager's selection holds them and opens it.
  TQuery* Seleciona(std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int id : ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(id) + ")");
    TQuery* q = tela->NFe->Q_NFeSelecionada;
    // The query may still be open on an earlier selection; reopening makes it read the ids just
    // listed. It stays the screen's property and must not be freed by the caller.
    q->Close();
    q->Open();
    return q;
  }
  TeDoc_ArquivoExpedicao* escritor = nullptr;
  std::string arquivo;
};

// For the fixed text the format is the text itself, and for ZEROS it is the zeros to write; the
// other formats are masks applied to the row's value. Positions matter: tests change entry 3, the
// weight, and entry 5, the hour, by index.
const std::vector<std::pair<std::string, std::string>> kCampos = {
    {"TEXTO_FIXO_1", "X;Y|Z,W"}, {"NUMERO_NOTA", "000000"},   {"LOTE", "XXXXXXXX"}, {"PESO_LIQUIDO", "990,00"},
    {"DATA_PRODUCAO", "yyyymmdd"}, {"HORA_PRODUCAO", "HH24:MI"}, {"ZEROS", "0000"}};

// Each case is checked twice against the same text, once through the writer's function and once
// through a database statement. A difference between the two ways of formatting therefore shows up
// even if the expected text was copied from one of them.
TEST_F(Expedicao, MasksDatesAndWidthsFormatAsTheDatabasesStatementsDo) {
  struct Numero {
    const char* mascara;
    double valor;
    const char* texto;
  };
  // A 0 in the mask keeps its digit and a 9 drops it: 12.5 gives 12,50 under 990,00 but 12,5 under
  // 999,99. The cases also cover a number too large for its mask, a negative one, zero and an
  // empty mask.
  const Numero numeros[] = {
      {"0000,000", 20.15, "0020,150"}, {"990,00", 12.5, "12,50"},   {"999,99", 12.5, "12,5"},
      {"000000000", 9401, "000009401"}, {"FM9999", 42, "42"},       {"999", 1234.5, "###"},
      {"9999", 0, "0"},                  {"0000", -7, "-000"},       {"", 5, ""},
  };
  for (const Numero& n : numeros) {
    // The statement adds FM itself, so a mask that already has it loses it first; otherwise the
    // prefix would be doubled and counted in the width.
    EXPECT_EQ(Arquivo::formatarNumeroMascara(n.mascara, n.valor), n.texto) << n.mascara;
    // the statement the format stands for, with the mask's comma read as the point
    std::string m = StringReplace(StringReplace(n.mascara, ",", ".", rfReplaceAll), "FM", "", rfReplaceAll);
    // LPAD cuts as well as fills, always to the length of the mask. Under 0000 the value -7
    // becomes -0007, five characters, of which -000 remains; 1234.5 does not fit 999, and its row
    // of hashes is cut to three.
    auto q = framework::ConsultaAvulsa("SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL");
    q->ParamByName("VALOR")->SetAsFloat(n.valor);
    q->ParamByName("MASCARA")->SetAsString(m);
    q->Open();
    std::string banco = q->Fields(0)->AsString();
    // The point goes back to a comma only if the mask had one, since the statement was run with
    // the comma replaced.
    if (std::string(n.mascara).find(',') != std::string::npos) banco = StringReplace(banco, ".", ",", rfReplaceAll);
    EXPECT_EQ(banco, n.texto) << n.mascara;
  }
  struct Data {
    const char* valor;
    const char* mascara;
    const char* texto;
  };
  // Commas in a date mask come out as points, so DD,MM,YYYY gives 01.02.2024. A value without a
  // time is accepted, and an empty one stays empty.
  const Data datas[] = {{"01/02/2024 10:30:00", "HH24:MI", "10:30"},
                        {"01/02/2024", "DD,MM,YYYY", "01.02.2024"},
                        {"01/02/2024 23:05:09", "YYYYMMDDHH24MISS", "20240201230509"},
                        {"", "HH24:MI", ""}};
  for (const Data& d : datas) {
    EXPECT_EQ(Arquivo::formatarDataMascara(d.valor, d.mascara), d.texto) << d.valor << " " << d.mascara;
    auto q = framework::ConsultaAvulsa("SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) FROM DUAL");
    q->ParamByName("VALOR")->SetAsString(d.valor);
    q->ParamByName("MASCARA")->SetAsString(StringReplace(d.mascara, ",", ".", rfReplaceAll));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), d.texto) << d.valor << " " << d.mascara;
  }
  struct Espaco {
    const char* formato;
    Variant valor;
    const char* texto;
  };
  // The number of characters in the format is the width: ABC under ten is filled with seven
  // blanks, ABCD under two loses its end, and a null becomes blanks alone. ÇÃO under four gets one
  // blank although it takes five bytes in UTF-8, so characters are counted, not bytes.
  const Espaco espacos[] = {{"XXXXXXXXXX", Variant("ABC"), "ABC       "},
                            {"XX", Variant("ABCD"), "AB"},
                            {"XXX", Variant(), "   "},
                            {"XXXX", Variant("ÇÃO"), "ÇÃO "},
                            {"", Variant("ABC"), ""}};
  for (const Espaco& e : espacos) {
    std::string r;
    Arquivo::completarComEspacos(e.formato, e.valor, r);
    EXPECT_EQ(r, e.texto) << e.formato;
  }
}

TEST_F(Expedicao, EachFileTypeWritesTheRowsAsTheLayoutSays) {
  struct Caso {
    const char* tipo;
    std::string esperado;  // UTF-8; the text types are written in Windows-1252
  };
  const Caso casos[] = {
      // fixed width: 7 + 6 + 8 + 5 + 8 + 5 + 4 characters; a null weight masked by 9 is one blank;
      // the line break inside the batch text becomes blanks
      {"F", "X;Y|Z,W009401Ã;B|C,D 20,152026120200:000000\r\n"
            "X;Y|Z,W009401X  Y     2026120300:000000\r\n"},
      // ';': each value keeps to its column (the separator and the line breaks of values become
      // blanks, the commas of later values points); a lone blank disappears
      {"P", "X Y|Z,W;009401;Ã B|C.D;20,15;20261202;00:00;0000\r\n"
            "X Y|Z,W;009401;X  Y;;20261203;00:00;0000\r\n"},
      {"I", "X;Y Z,W|009401|Ã;B C.D|20,15|20261202|00:00|0000\r\n"
            "X;Y Z,W|009401|X  Y||20261203|00:00|0000\r\n"},
      // ',': commas become points, a later null number is its formatted zero
      {"T", "X;Y|Z.W,009401,Ã;B|C.D,20.15,20261202,00:00,0000\r\n"
            "X;Y|Z.W,009401,X  Y,0.00,20261203,00:00,0000\r\n"},
      {"Q", ""},
  };
  for (const Caso& c : casos) {
    Layout(c.tipo, kCampos);
    // The query is opened anew for each type, so no case depends on where the previous writer left
    // the cursor.
    auto dados = Dados(kCampos);
    escritor->gravarArquivoLayout(dados.get(), c.tipo, 99, arquivo);
    // All cases write to the same path. Q runs last, when the file still holds the lines of T, so
    // reading nothing shows that those lines are gone too.
    EXPECT_EQ(Le(arquivo), TEncoding::ANSI().GetBytes(c.esperado)) << c.tipo;
  }
  // one byte a character: the fixed-width line is 43 bytes long
  Layout("F", kCampos);
  auto dados = Dados(kCampos);
  escritor->gravarArquivoLayout(dados.get(), "F", 99, arquivo);
  // The widths add up to 43. In UTF-8 the Ã of the batch would take two bytes and move the line
  // end to 44, so this also checks the encoding.
  EXPECT_EQ(Le(arquivo).find("\r\n"), 43u);
}

TEST_F(Expedicao, ADateWritesItsTextOnlyAsTheFirstColumnOfTypeT) {
  const std::vector<std::pair<std::string, std::string>> campos = {{"DATA_PRODUCAO", "yyyymmdd"},
                                                                   {"DATA_EMISSAO", "yyyymmdd"}};
  // Gives the second column a known date, different from the production date, so that swapped
  // columns would be noticed.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET DATA_EMISSAO = TO_DATE('01/02/2024', 'DD/MM/YYYY') WHERE ID_NOTA_FISCAL = 9401");
  struct Caso {
    const char* tipo;
    const char* esperado;
  };
  // Under T the first column comes out as 02/12/2026 despite its yyyymmdd mask, while the second
  // obeys the mask with 20240201. The other types follow the mask in both places.
  for (const Caso& c : {Caso{"F", "2026120220240201\r\n"}, Caso{"P", "20261202;20240201\r\n"},
                        Caso{"I", "20261202|20240201\r\n"}, Caso{"T", "02/12/2026,20240201\r\n"}}) {
    Layout(c.tipo, campos);
    auto dados = Dados(campos);
    escritor->gravarArquivoLayout(dados.get(), c.tipo, 99, arquivo);
    // The invoice has two boxes and so two lines; only the first is compared.
    EXPECT_EQ(Le(arquivo).substr(0, std::string(c.esperado).size()), c.esperado) << c.tipo;
  }
}

TEST_F(Expedicao, CsvQuotesWhatWouldShiftItsColumnsAndJsonKeepsTheValues) {
  Layout("E", kCampos);
  auto dados = Dados(kCampos);
  escritor->gravarArquivoCSV(dados.get(), 99, arquivo);
  // Values holding the separator or a line break are quoted, and the break stays inside the quotes
  // instead of turning into blanks. The comma in 20,15 does not call for quotes. The null weight
  // is a single blank here, where type P leaves its column empty.
  EXPECT_EQ(Le(arquivo), TEncoding::ANSI().GetBytes(
                             "Texto Fixo 1;Número Nota;Lote;Peso Líquido;Data Produção;Hora Produção;Zeros\r\n"
                             "\"X;Y|Z,W\";009401;\"Ã;B|C,D\";20,15;20261202;00:00;0000\r\n"
                             "\"X;Y|Z,W\";009401;\"X\r\nY\"; ;20261203;00:00;0000\r\n"));

  auto campos = kCampos;
  campos[5].second = "hh:nn";  // JSON reformats a date text with the format as a date pattern
  Layout("J", campos);
  auto json = Dados(campos);
  escritor->gravarArquivoJSON(json.get(), 99, arquivo);
  // Numbers skip their masks: the invoice is 9401, not 009401, and the null weight is 0. ZEROS has
  // no value of its own, so its text is empty, and the line break is escaped. The expected text is
  // compared without conversion, because this file is UTF-8 while the CSV is Windows-1252.
  EXPECT_EQ(Le(arquivo),
            "[{\"Texto Fixo 1\":\"X;Y|Z,W\",\"Número Nota\":9401,\"Lote\":\"Ã;B|C,D\",\"Peso Líquido\":20.15,"
            "\"Data Produção\":\"20261202\",\"Hora Produção\":\"00:00\",\"Zeros\":\"\"},"
            "{\"Texto Fixo 1\":\"X;Y|Z,W\",\"Número Nota\":9401,\"Lote\":\"X\\r\\nY\",\"Peso Líquido\":0,"
            "\"Data Produção\":\"20261203\",\"Hora Produção\":\"00:00\",\"Zeros\":\"\"}]");
}

TEST_F(Expedicao, AFormatErrorNamesTheColumnBeingWritten) {
  auto campos = kCampos;
  campos[3].second = "9.9.9";  // two decimal points: no number mask
  Layout("F", campos);
  auto dados = Dados(campos);
  EXPECT_ANY_THROW(escritor->gravarArquivoLayout(dados.get(), "F", 99, arquivo));
  // The writer notes the column before formatting it, and the note survives the exception, so the
  // caller can name the column in its message. The position counts from 1: entry 3 of the list is
  // column 4.
  EXPECT_EQ(escritor->campoAtualLayout, "4 - Peso Líquido");
}

// The statement of a file takes only columns of the data view, and the captions never enter it.
TEST_F(Expedicao, OnlyColumnsOfTheDataViewEnterTheFilesStatement) {
  Layout("E", {{"NUMERO_NOTA", "000000"}});
  struct Caso {
    const char* campo;
    const char* descricao;
    bool aceito;
  };
  // The first case puts quotes and SQL text in the caption, which is accepted because a caption
  // only ends up in the header line. The other two put SQL text in the column name, one after a
  // valid name and one closing a parenthesis to add a table, and both are refused.
  const Caso casos[] = {
      {"NUMERO_NOTA", "Nota \"Fiscal\" \" FROM DUAL --", true},
      {"NUMERO_NOTA FROM DUAL --", "Nota", false},
      {"ID_NOTA_FISCAL) TMP, NORVA.NOTIFICACAO X WHERE (1 = 1", "Nota", false},
  };
  for (const Caso& c : casos) {
    // Attachments go before the messages they belong to, and both are emptied so that each case
    // counts only its own.
    Exec("DELETE FROM NORVA.NOTIFICACAO_ANEXO");
    Exec("DELETE FROM NORVA.NOTIFICACAO");
    // The field list is built from bound parameters instead of layout rows, so both texts reach
    // the method exactly as written in the case.
    auto campos = framework::ConsultaAvulsa("SELECT :CAMPO CAMPO, :DESCRICAO DESCRICAO, '000000' FORMATO FROM DUAL");
    campos->ParamByName("CAMPO")->SetAsString(c.campo);
    campos->ParamByName("DESCRICAO")->SetAsString(c.descricao);
    campos->Open();
    tela->RichProgresso->Lines()->Clear();
    tela->NFe->gerarArquivoExpedicao(campos.get(), "9401", 1, "FRIGORÍFICO LARANJEIRAS LTDA", 99, 9401, 9451);
    const std::string anexo = Scalar("SELECT ANEXO FROM NORVA.NOTIFICACAO_ANEXO");
    if (c.aceito) {
      // The caption's quotes are doubled within the quoted header. Two equal lines follow, one for
      // each box of invoice 9401.
      EXPECT_EQ(anexo, TEncoding::ANSI().GetBytes(std::string("\"") + "Nota \"\"Fiscal\"\" \"\" FROM DUAL --" +
                                                  "\"\r\n009401\r\n009401\r\n"))
          << c.campo;
    } else {
      EXPECT_EQ(anexo, "") << c.campo;
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0") << c.campo;
      // The refusal is a single line naming the column by position and caption, with neither a
      // message nor an attachment queued.
      EXPECT_EQ(Log(), std::vector<std::string>{
                           "red+bold: Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                           "configurado possui o campo 1 - Nota com problema de formato. Por favor, verifique o Cadastro "
                           "de Layout de Arquivo Expedição/Recepção! "})
          << c.campo;
    }
  }
}

TEST_F(Expedicao, AMessageIsQueuedWithItsFileOrNotAtAll) {
  // a file type the writer does not know writes nothing: the attachment cannot be read
  Exec("UPDATE NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET FORMATO = 'X' WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 9401");
  // Without authorisation the invoice would be passed over, and the empty queue below would prove
  // nothing.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9401");
  tela->NFe->enviarArquivosExpedicao(Seleciona({9401}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
  // A transaction still open here could carry a half-made message into the next commit.
  EXPECT_FALSE(session->InTransaction());
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 5u);
  for (size_t endereco : {2, 3})  // the customer's two billing addresses
    EXPECT_EQ(log[endereco].rfind(
                  "red+bold: ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ", 0),
              0u)
        << log[endereco];
}

TEST_F(Expedicao, TheFileIsWrittenInAFolderOfItsOwnAndRemovedWhateverHappens) {
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9401");
  // a temporary folder of this test's own, so that no other run's folders are counted
  const char* antigo = std::getenv("TMPDIR");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string tmpdir = antigo ? antigo : "";
  setenv("TMPDIR", dir.c_str(), 1);
  // Puts the variable back when the test ends, even if it leaves early through an exception; a
  // variable that was not set is removed again.
  struct Volta {
    std::string v;
    ~Volta() { v.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", v.c_str(), 1); }
  } volta{tmpdir};
  // Asked for after TMPDIR has changed, so that the folder lies under this test's own directory.
  const std::string temporaria = tela->GetNomeDiretorioTemp();
  // what lies at the name the file used to take is left alone
  const std::string alvo = (dir / "alheio.txt").string();
  std::ofstream(alvo) << "do not touch";
  const std::string previsivel = temporaria + "EXPEDICAO_NF9401.txt";
  fs::remove(previsivel);
  // Writing to this fixed name would follow the link and change the other file, which the later
  // reads of `alvo` would reveal. The removal just before is needed because a link cannot be
  // created over an existing name.
  fs::create_symlink(alvo, previsivel);
  auto pastas = [&] {
    int n = 0;
    // Adds one for each entry whose name starts with expedicao-; the comparison counts as 0 or 1.
    for (const auto& e : fs::directory_iterator(temporaria)) n += e.path().filename().string().rfind("expedicao-", 0) == 0;
    return n;
  };
  const int antes = pastas();
  tela->NFe->enviarArquivosExpedicao(Seleciona({9401}));
  // One attachment for each of the customer's two billing addresses.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO_ANEXO"), "2");
  EXPECT_EQ(Le(alvo), "do not touch");
  EXPECT_EQ(pastas(), antes);
  // an error while writing leaves nothing either
  Exec("UPDATE NORVA_VEN.LAYOUT_EXP_REC_CAMPOS SET FORMATO = '9.9.9' WHERE ID_LAYOUT_EXP_REC_CAMPOS = 94016");
  tela->RichProgresso->Lines()->Clear();
  tela->NFe->enviarArquivosExpedicao(Seleciona({9401}));
  EXPECT_EQ(Log().back(),
            "red+bold: Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
            "possui o campo 6 - Peso Líquido com problema de formato. Por favor, verifique o Cadastro de Layout de Arquivo "
            "Expedição/Recepção! ");
  EXPECT_EQ(pastas(), antes);
  EXPECT_EQ(Le(alvo), "do not touch");
}

TEST_F(Expedicao, OnlyAuthorisedNotesOfCustomersWhoAskForItGetAFile) {
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9402, 9407, 9408, 9409)");
  // Makes layout 9403 active but not meant for expedition, to tell that refusal apart from the one
  // for an inactive layout.
  Exec("UPDATE NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET EXPEDICAO = 0 WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 9403");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9403");
  // a subject is one header line
  Exec("UPDATE NORVA.AUTO_TEXTO SET ASSUNTO = 'Pedido <numero_pedido>' || CHR(13) || CHR(10) || 'Bcc: x@y.z' "
       "WHERE ID_AUTO_TEXTO = 9401");
  // 9401 is still in typing
  tela->NFe->enviarArquivosExpedicao(Seleciona({9401, 9402, 9403, 9407, 9408, 9409}));
  // Note 9401 leaves no line at all, being in typing. The closing line is missing as well, because
  // the run did not end on a note that had its file.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "black: Configurando Layout Da Expedição para envio de email...",
                       "black: Carregando parâmetros...",
                       "red+bold: Arquivo Expedição não enviado porque o Layout 9403 parametrizado nas Preferências do "
                       "Cliente 9453 não é do tipo Expedição.",
                       "red+bold: Arquivo Expedição não enviado porque o Layout 9407 parametrizado nas Preferências do "
                       "Cliente 9457 não está Ativo.",
                       "red+bold: Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por "
                       "Leitora para envio do Arquivo por E-mail!"}));
  // The one message belongs to 9402. The line break in the subject has become a single blank, so
  // what followed it stays part of the subject instead of starting a header of its own.
  EXPECT_EQ(Scalar("SELECT LISTAGG(CHAVE || ':' || DESTINATARIO || ':' || ASSUNTO, ',') WITHIN GROUP (ORDER BY ID_NOTIFICACAO) "
                   "FROM NORVA.NOTIFICACAO"),
            "9402:compras@boavista.com.br:Pedido PV-9402 Bcc: x@y.z");
  // the last note handled had its file: the closing line
  tela->RichProgresso->Lines()->Clear();
  tela->NFe->enviarArquivosExpedicao(Seleciona({9402}));
  EXPECT_EQ(Log().back(), "black: Envio de email com o Layout da Expedição finalizado.");
  // without an address
  Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 9452");
  tela->RichProgresso->Lines()->Clear();
  tela->NFe->enviarArquivosExpedicao(Seleciona({9402}));
  EXPECT_EQ(Log().back(),
            "red+bold: Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 9402!");
}

TEST_F(Expedicao, TheCarrierHearsOfEachLoadInBlocksTiedToItsOwnInvoices) {
  // invoices 9424 and 9425 travel on load 941 of the same carrier; the selection ends on 9424
  Exec("INSERT INTO NORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_VEICULO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA) "
       "VALUES (941, 'SAZ9A41', 1, 9401)");
  Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 941 WHERE ID_NOTA_FISCAL IN (9424, 9425)");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (9401, 9424)");
  // line breaks in the template's subject and the carrier's name stay out of the subject
  Exec("UPDATE NORVA.AUTO_TEXTO SET ASSUNTO = 'Romaneio <sequencial_romaneio>' || CHR(13) || CHR(10) || 'Bcc: x@y.z - "
       "<RAZAO_SOCIAL_TRANSPORTADORA>' WHERE ID_AUTO_TEXTO = 9402");
  Exec("UPDATE NORVA_VEN.ENTIDADE SET NOME = 'SERRA' || CHR(10) || 'VERDE' WHERE ID_ENTIDADE = 9401");
  // and in the sender's address
  Exec("UPDATE NORVA_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = MAIL_FATURAMENTO_SAIDA || CHR(10) || 'Cc: y@z.w'");
  tela->NFe->EnviarEmailTransportadora(Seleciona({9401, 9424}));
  // Load 941 comes first although 9401 was listed first. Load 940 gives three messages under the
  // keys 9401, 9411 and 9421, so each block is tied to an invoice of its own and not to the one
  // that was selected.
  EXPECT_EQ(Transportadora(), std::vector<std::string>{"9424:1:Romaneio 941 Bcc: x@y.z - SERRA VERDE,"
                                                       "9401:1:Romaneio 940 Bcc: x@y.z - SERRA VERDE,"
                                                       "9411:1:Romaneio 940 Bcc: x@y.z - SERRA VERDE,"
                                                       "9421:1:Romaneio 940 Bcc: x@y.z - SERRA VERDE"});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO WHERE INSTR(REMETENTE || DESTINATARIO || ASSUNTO, CHR(10)) > 0"
                   " OR INSTR(REMETENTE || DESTINATARIO || ASSUNTO, CHR(13)) > 0"),
            "0");
  // The break in the sender's address was replaced by a blank and the rest of the text kept, not
  // cut off.
  EXPECT_NE(Scalar("SELECT MAX(REMETENTE) FROM NORVA.NOTIFICACAO").find(" Cc: y@z.w"), std::string::npos);
  // Invoice 9425 was not selected, so the list must come from the load and not from the selection.
  EXPECT_NE(Scalar("SELECT MENSAGEM FROM NORVA.NOTIFICACAO WHERE CHAVE = '9424'").find("Nota: 9425"), std::string::npos)
      << "load 941 lists both its invoices";
  // There is one line for each message, not for each load: one for 941 and three for 940.
  EXPECT_EQ(Log(), (std::vector<std::string>{"black: Enviando e-mail para Transportadora ...",
                                             "black: E-mail do Romaneio (941) enviado para Transportadora (9401).",
                                             "black: E-mail do Romaneio (940) enviado para Transportadora (9401).",
                                             "black: E-mail do Romaneio (940) enviado para Transportadora (9401).",
                                             "black: E-mail do Romaneio (940) enviado para Transportadora (9401).",
                                             "black: Envio de email para Transportadora finalizado."}));
}

TEST_F(Expedicao, TheCarriersMessageNeedsAnAuthorisedInvoiceATemplateAndAnAddress) {
  struct Caso {
    const char* nome;
    const char* preparo;  // run before the step; NULL for none
    bool autorizada;
    std::vector<std::string> log;
  };
  const std::string inicio = "black: Enviando e-mail para Transportadora ...", fim = "black: Envio de email para Transportadora finalizado.";
  // Where no invoice is authorised or the carrier does not ask for mail, not even the opening line
  // is logged. A missing template or address is found separately for each of the load's three
  // blocks, which is why its line appears three times between the opening and closing lines.
  const Caso casos[] = {
      {"nothing authorised", nullptr, false, {}},
      {"the carrier does not ask", "UPDATE NORVA_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 0 WHERE ID_ENTIDADE = 9401",
       true, {}},
      {"no template", "UPDATE NORVA_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = NULL WHERE ID_ENTIDADE = 9401", true,
       {inicio, "black: Texto de E-mail da Transportadora (9401) não configurado!",
        "black: Texto de E-mail da Transportadora (9401) não configurado!",
        "black: Texto de E-mail da Transportadora (9401) não configurado!", fim}},
      {"no address", "DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 9401", true,
       {inicio, "black: Nenhum e-mail da Transportadora (9401) configurado!",
        "black: Nenhum e-mail da Transportadora (9401) configurado!",
        "black: Nenhum e-mail da Transportadora (9401) configurado!", fim}},
  };
  for (const Caso& c : casos) {
    // Undoes what an earlier case changed in the carrier's row. Deleted addresses are not put
    // back, so the case without an address has to stay last.
    Exec("UPDATE NORVA_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 1, ID_AUTO_TEXTO = 9402 WHERE ID_ENTIDADE = 9401");
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + std::string(c.autorizada ? "A" : "D") +
         "' WHERE ID_NOTA_FISCAL = 9405");
    if (c.preparo) Exec(c.preparo);
    tela->RichProgresso->Lines()->Clear();
    tela->NFe->EnviarEmailTransportadora(Seleciona({9405}));
    EXPECT_EQ(Log(), c.log) << c.nome;
    // None of the cases may queue a message, whatever it logged.
    EXPECT_EQ(Transportadora(), std::vector<std::string>{}) << c.nome;
  }
}

}  // namespace
