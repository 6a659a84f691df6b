// Document models: the parameter panel built from the model's rows, the model list of the user's
// groups, word-processor models filled once per record (.docx, .odt, a .doc converted first),
// previewed and printed through PDF, report models through their templates, and the refusals.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

#include <httplib.h>

#include "Impressao.h"
#include "ModeloDocumentos.h"
#include "db/Field.h"
#include "tests/support/TestDatabase.h"
#include "framework/C_Consultas.h"
#include "printing/ModeloTexto.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_Preview.h"
#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "shell/LibreOffice.h"
#include "shell/PrintQueue.h"
#include "shell/Shell.h"
#include "ui/cxEdit.h"

namespace fs = std::filesystem;
using oracle::Value;

namespace {

// The body of the word-processor models: a marker split across runs, one in lower case twice, a
// name that is no field, a value with its own marker and XML characters.
const char* const kCorpoDocx =
    "<w:p><w:r><w:t>&lt;&lt;NO</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr>"
    "<w:t>ME&gt;</w:t></w:r><w:r><w:t>&gt;</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Valor: &lt;&lt;valor&gt;&gt; e &lt;&lt;VALOR&gt;&gt;</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>&lt;&lt;DESCONHECIDO&gt;&gt;</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Obs: &lt;&lt;OBS&gt;&gt;</w:t></w:r></w:p>";
// The same cases for .odt, with a span splitting the marker. The note sits inside the body here,
// so its ID comes out as one more paragraph at the end of the text.
const char* const kCorpoOdt =
    "<text:p>&lt;&lt;NO<text:span>ME&gt;</text:span>&gt;</text:p>"
    "<text:p>Valor: &lt;&lt;valor&gt;&gt; e &lt;&lt;VALOR&gt;&gt;</text:p>"
    "<text:p>&lt;&lt;DESCONHECIDO&gt;&gt;</text:p>"
    "<text:p>Obs: &lt;&lt;OBS&gt;&gt;<text:note><text:note-body><text:p>&lt;&lt;ID&gt;&gt;</text:p></text:note-body>"
    "</text:note></text:p>";

// Puts a different field in each part: NOME in the header, CIDADE in the footer and ID in the
// footnote. ConfereDocumentos can then tell which part was left unfilled or filled from the wrong
// record.
std::string DocxPadrao() {
  return modelos::Docx(kCorpoDocx, "<w:p><w:r><w:t>&lt;&lt;NOME&gt;&gt;</w:t></w:r></w:p>",
                       "<w:p><w:r><w:t>&lt;&lt;CIDADE&gt;&gt;</w:t></w:r></w:p>",
                       "<w:footnote w:id=\"1\"><w:p><w:r><w:t>&lt;&lt;ID&gt;&gt;</w:t></w:r></w:p></w:footnote>");
}

// What each record's document says, by record (ID 1, 2, 3).
const char* const kNomes[] = {"ALFA LTDA", "BETA & FILHOS", "GAMA"};
// Kept as text in the table as well, so "20,50" must reach the document exactly as written, with
// no number formatting in between.
const char* const kValores[] = {"10,00", "20,50", "30,00"};
// The second value looks like a marker and like XML. It must appear literally: a second pass over
// text already filled would turn its <<NOME>> into the customer's name, and a missing escape would
// break the document.
const char* const kObs[] = {"", "<<NOME>> & <b> \"x\" >>", ""};

// The dbtext items find their data through the pipeline name CLIENTES, which must match the name
// given to the model's query. The header's caption is fixed text and does not follow the town
// typed.
const char* const kModeloRelatorio = R"(<?xml version="1.0"?>
<norva-report version="1" pipeline="CLIENTES">
  <page width="210" height="297" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <band kind="header" height="10"><label name="Titulo" left="0" top="0" width="100" height="6" caption="CLIENTES DE CASTRO"/></band>
  <band kind="detail" height="6">
    <dbtext name="Nome" left="0" top="0" width="80" height="5" pipeline="CLIENTES" field="NOME"/>
    <dbtext name="Valor" left="90" top="0" width="30" height="5" pipeline="CLIENTES" field="VALOR"/>
  </band>
</norva-report>
)";

// Adds to the base fixture the customers, the document groups and a live form. Tests store a model
// with the helpers below, choose it by number as a user would, click a button, and then read the
// messages and the recorded requests.
class Modelos : public Impressao {
 protected:
  // The base goes first because pasta and the session come from it. The rows are in place before
  // the form is created.
  void SetUp() override {
    Impressao::SetUp();
    setenv("TMPDIR", pasta.c_str(), 1);
    Dados();
    F_ImprimeDocumento = TCustomForm::Create<TF_ImprimeDocumento>(Application);
    f = F_ImprimeDocumento;
  }
  // The form is freed while the base's session still exists. The height is put back because Screen
  // is shared by all the tests and one of them lowers it.
  void TearDown() override {
    if (F_ImprimeDocumento) F_ImprimeDocumento->Free();
    F_ImprimeDocumento = nullptr;
    Screen->SetHeight(768);
    unsetenv("TMPDIR");
    Impressao::TearDown();
  }

  // Group 1 of this session's user holds folder 10; three customers, in two towns.
  void Dados() {
    // A user reaches a model through a chain: the model's folder, the group that holds the folder,
    // and the user's membership of that group. These three rows make folder 10 reachable.
    Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'CONTRATOS')");
    Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (10, 1)");
    // The name is taken from the current session, so calling this again after a change of session
    // gives the folder to the new user.
    Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, :U)",
            {{"U", Value::FromText(sessao->UserName())}});
    Executa("CREATE TABLE CLIENTE (ID NUMBER(5), NOME VARCHAR2(40), VALOR VARCHAR2(10), OBS VARCHAR2(60), "
            "CIDADE VARCHAR2(30))");
    // Customer i + 1 is built from entry i of the arrays, which is what lets the checks compare a
    // document with its record by index.
    for (int i = 0; i < 3; ++i)
      Executa("INSERT INTO CLIENTE VALUES (:I, :N, :V, :O, 'CASTRO')",
              {{"I", Value::FromInteger(i + 1)}, {"N", Value::FromText(kNomes[i])},
               {"V", Value::FromText(kValores[i])}, {"O", Value::FromText(kObs[i])}});
    // The customer no query for CASTRO may bring. It also makes the table four rows long, the
    // number the refusals test counts on.
    Executa("INSERT INTO CLIENTE VALUES (4, 'DELTA', '1,00', NULL, 'TIBAGI')");
  }
  // Stores a model: "D" is filled as a word-processor document and "R" is a report template. The
  // parameter pasta is a folder's id and hides the fixture's member of the same name, so the
  // temporary folder cannot be reached in here.
  void Modelo(int id, const std::string& tipo, const std::string& arquivo, const std::string& bytes, int pasta = 10) {
    Executa("INSERT INTO NORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO, NOME_ARQUIVO, MODELO, "
            "ID_GRUPO_DOCUMENTO_PASTA) VALUES (:I, :D, :T, :A, :M, :P)",
            {{"I", Value::FromInteger(id)}, {"D", Value::FromText("MODELO " + std::to_string(id))},
             {"T", Value::FromText(tipo)}, {"A", Value::FromText(arquivo)}, {"M", Value::FromBlob(bytes)},
             {"P", Value::FromInteger(pasta)}});
  }
  void Consulta(int id, int modelo, const std::string& nome, const std::string& sql, int pesquisa = 0) {
    Executa("INSERT INTO NORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, "
            "COMANDO_SQL, PESQUISA) VALUES (:I, :M, :N, :S, :P)",
            {{"I", Value::FromInteger(id)}, {"M", Value::FromInteger(modelo)}, {"N", Value::FromText(nome)},
             {"S", Value::FromText(sql)}, {"P", Value::FromInteger(pesquisa)}});
  }
  // Stores one parameter of a model, with its label made from the name plus a colon. A consulta of
  // 0 is stored as NULL, so the row refers to no query instead of to a query numbered 0.
  void Parametro(int modelo, const std::string& nome, const std::string& tipo, int tamanho, int ordem,
                 const std::string& valor = "", int pesquisa = 0, int interno = 0, int consulta = 0) {
    Executa("INSERT INTO NORVA.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO, VALOR_DEFAULT, "
            "TAMANHO, ORDEM, PESQUISA_DESCRICAO, PARAMETRO_INTERNO, ID_MODELO_DOCUMENTO_QUERY) "
            "VALUES (:M, :N, :L, :T, :V, :TA, :O, :P, :I, :Q)",
            {{"M", Value::FromInteger(modelo)}, {"N", Value::FromText(nome)}, {"L", Value::FromText(nome + ":")},
             {"T", Value::FromText(tipo)}, {"V", Value::FromText(valor)}, {"TA", Value::FromInteger(tamanho)},
             {"O", Value::FromInteger(ordem)}, {"P", Value::FromInteger(pesquisa)}, {"I", Value::FromInteger(interno)},
             {"Q", consulta ? Value::FromInteger(consulta) : Value()}});
  }
  // A word-processor model over the customers of the town typed and the ids listed under key 4.
  void ModeloTexto(int id, const std::string& arquivo, const std::string& bytes) {
    Modelo(id, "D", arquivo, bytes);
    // The query's id is ten times the model's, so model 3 gets query 30 and the ids stay apart
    // from the 60 and 70 used directly by other tests. ORDER BY ID fixes the order of the
    // documents whatever order the list was typed in.
    Consulta(id * 10, id, "CLIENTES",
             "SELECT /*PRG #7730*/ ID, NOME, VALOR, OBS, CIDADE FROM CLIENTE WHERE CIDADE = :CIDADE AND ID IN "
             "(SELECT TO_NUMBER(CARACTER) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 4) ORDER BY ID");
    Parametro(id, "CIDADE", "Caracter", 120, 1, "CASTRO");
    // The order 4 must stay equal to the CHAVE = 4 in the query above: the lines of a list are
    // stored under the list's order, and with another number the query would find no ids.
    Parametro(id, "LISTA", "Lista de Valores", 120, 4);
  }
  // Calls the exit handler directly, standing in for the user leaving the field. A refused number
  // raises EAbort out of this call.
  void Escolhe(int id) {
    f->edtDocumento->SetText(std::to_string(id));
    f->edtDocumentoExit(nullptr);
  }
  // Looks a control up by name in the panel. The result is null when the name is missing and also
  // when the control is of another class than T.
  template <class T>
  T* No(const std::string& nome) {
    return dynamic_cast<T*>(f->gbParametros->FindComponent(nome));
  }
  // Needs a chosen model that has a LISTA parameter, since the memo is used without a null check.
  // It adds to the lines already there and does not replace them.
  void Lista(const std::vector<std::string>& linhas) {
    for (const auto& l : linhas) No<TMemo>("LISTA")->Lines()->Add(l);
  }
  // Checks each filled document against its record.
  void ConfereDocumentos(const std::string& base, bool word) {
    const auto& docs = f->DocumentosPreenchidos();
    // An ASSERT inside a helper leaves the helper alone; the calling test goes on after it.
    ASSERT_EQ(docs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(docs[static_cast<size_t>(i)]);
      EXPECT_EQ(fs::path(docs[static_cast<size_t>(i)]).filename(), base + "-" + std::to_string(i) + (word ? ".docx" : ".odt"));
      const std::string corpo = modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], word ? "word/document.xml" : "content.xml"));
      // For i = 1 this is: BETA & FILHOS|Valor: 20,50 e 20,50|<<DESCONHECIDO>>|Obs: <<NOME>> & <b>
      // "x" >>| with the unknown marker left standing and the value's own marker untouched.
      const std::string esperado = std::string(kNomes[i]) + "|Valor: " + kValores[i] + " e " + kValores[i] +
                                   "|<<DESCONHECIDO>>|Obs: " + kObs[i] + "|";
      if (word) {
        EXPECT_EQ(corpo, esperado);
        EXPECT_EQ(modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], "word/header1.xml")), std::string(kNomes[i]) + "|");
        EXPECT_EQ(modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], "word/footer1.xml")), "CASTRO|");
        EXPECT_EQ(modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], "word/footnotes.xml")), std::to_string(i + 1) + "|");
      } else {
        // The note is part of content.xml, so the text for i = 1 ends in a further "2|". In a
        // .docx the footnote has a part of its own, checked above.
        EXPECT_EQ(corpo, esperado + std::to_string(i + 1) + "|");
        EXPECT_EQ(modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], "styles.xml")), std::string(kNomes[i]) + "|");
      }
    }
  }

  TF_ImprimeDocumento* f = nullptr;
};

TEST_F(Modelos, ThePanelPlacesEachKindAndStopsGrowingTheWindowAtTheScreen) {
  Modelo(1, "D", "a.docx", "x");
  // The last argument asks for a description lookup, which gives the field a search button and a
  // label for the text found.
  Parametro(1, "NOME1", "Caracter", 100, 1, "PADRAO", 1);
  Parametro(1, "NOME2", "Numérico", 120, 2, "7");
  Parametro(1, "DATA", "Data", 90, 3);
  Parametro(1, "LISTA", "Lista de Valores", 150, 4, "", 1);
  // A kind the panel does not know: its label is placed, but no field is made.
  Parametro(1, "OUTRO", "Outro", 80, 5);
  // An internal parameter leaves no control in the panel, not even a label.
  Parametro(1, "INTERNO", "Caracter", 80, 6, "OCULTO", 0, 1);
  Escolhe(1);
  EXPECT_EQ(f->lblDocumento->Caption(), "MODELO 1");
  struct Caso {
    const char* nome;
    const char* classe;
    int left, top, width, height, tag;
  };
  // Rows are 25 apart, starting at 25. Fields start at 104, and a search button stands 2 past the
  // field's end: 104 + 100 + 2 = 206, and for the list 104 + 150 + 2 = 256. The list is 50 high,
  // so its button is on its second row at 125 and the next parameter starts at 150. A -1 means the
  // property is not compared.
  for (const Caso& c : std::vector<Caso>{{"lblNOME1", "TLabel", 2, 25, 100, -1, -1},
                                         {"NOME1", "TEdit", 104, 25, 100, -1, 1},
                                         {"psqNOME1", "TSpeedButton", 206, 25, -1, -1, 1},
                                         {"lblPsqNOME1", "TLabel", 231, 28, -1, -1, 1},
                                         {"NOME2", "TEdit", 104, 50, 120, -1, 2},
                                         {"DATA", "TcxDateEdit", 104, 75, 90, -1, 3},
                                         {"LISTA", "TMemo", 104, 100, 150, 50, 4},
                                         {"psqLISTA", "TSpeedButton", 256, 125, -1, -1, 4},
                                         {"lblOUTRO", "TLabel", 2, 150, 100, -1, -1}}) {
    SCOPED_TRACE(c.nome);
    auto* ctl = No<TControl>(c.nome);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->ClassName(), c.classe);
    EXPECT_EQ(ctl->Left(), c.left);
    EXPECT_EQ(ctl->Top(), c.top);
    if (c.width >= 0) EXPECT_EQ(ctl->Width(), c.width);
    if (c.height >= 0) EXPECT_EQ(ctl->Height(), c.height);
    if (c.tag >= 0) EXPECT_EQ(ctl->Tag(), c.tag);
  }
  // A list with a search has its button but no description label, and a field without a search has
  // no button.
  for (const char* ausente : {"lblPsqLISTA", "OUTRO", "INTERNO", "lblINTERNO", "psqNOME2"})
    EXPECT_EQ(f->gbParametros->FindComponent(ausente), nullptr) << ausente;
  EXPECT_EQ(No<TEdit>("NOME1")->Text(), "PADRAO");
  // A date parameter stored without a default starts at today's date.
  EXPECT_EQ(No<TcxDateEdit>("DATA")->Date(), Date());
  // The panel comes to 178 and the window to 298: both have grown by the same 5 * 25 + 28 = 153,
  // from 25 and from 145.
  EXPECT_EQ(f->gbParametros->Height(), 25 + 5 * 25 + 28);
  EXPECT_EQ(f->Height(), 145 + 5 * 25 + 28);

  Escolhe(1);  // the same number again builds nothing anew
  EXPECT_EQ(No<TEdit>("NOME1")->Text(), "PADRAO");
  // The changed text shows whether the panel was rebuilt: a rebuild would bring PADRAO back.
  No<TEdit>("NOME1")->SetText("MUDADO");
  Escolhe(1);
  EXPECT_EQ(No<TEdit>("NOME1")->Text(), "MUDADO");

  // An empty number clears the panel and gives the window its first height again. This has to
  // happen before the model is chosen on the smaller screen, because choosing the number already
  // shown builds nothing.
  f->edtDocumento->SetText("");
  f->edtDocumentoExit(nullptr);
  EXPECT_EQ(f->gbParametros->ControlCount(), 0);
  EXPECT_EQ(f->Height(), 145);
  Screen->SetHeight(300);  // room for 230: three steps of 25 fit, the fourth does not
  Escolhe(1);
  // 145 + 3 * 25 = 220, while a fourth step would give 245, above the 230 available. The panel
  // below still reaches its full 178: the limit applies to the window alone.
  EXPECT_EQ(f->Height(), 220);
  EXPECT_EQ(f->gbParametros->Height(), 178);
}

TEST_F(Modelos, AUserSeesOnlyTheModelsOfTheirOwnGroupsWhateverTheirNameHolds) {
  // a user name with an underscore once matched the names of other users as a pattern
  oracle::OpenOptions opcoes;
  opcoes.user = "JOAO_1";
  // The form goes before its session is replaced.
  f->Free();
  sessao = oracle::OpenSession(oracle::test::TestDatabase(":memory:"), opcoes);
  // The database component gets a plain pointer, so it has to be moved to the new session as soon
  // as the old one has been given up.
  database->SetHandle(sessao.get());
  // The new database is in memory and empty, so the whole set of rows is laid again, this time for
  // JOAO_1.
  Dados();
  // Both pointers are set, so TearDown frees this form and the helpers use it.
  F_ImprimeDocumento = f = TCustomForm::Create<TF_ImprimeDocumento>(Application);
  Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO) VALUES (2)");
  Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (20, 2)");
  // As a LIKE pattern JOAO_1 matches JOAOX1, since the underscore stands for any one character.
  // Model 2 is in this user's folder 20 and would be found if names were compared that way.
  Executa("INSERT INTO NORVA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (2, 'JOAOX1')");
  Modelo(1, "D", "a.docx", "x");
  Modelo(2, "D", "b.docx", "x", 20);
  // The refusal both shows its message and aborts, and the caption goes to <Nenhum>, so no model
  // appears to be chosen.
  EXPECT_THROW(Escolhe(2), EAbort);
  EXPECT_NE(Mensagens().find("Atenção! Documento não localizado. Por favor verifique."), std::string::npos);
  EXPECT_EQ(f->lblDocumento->Caption(), "<Nenhum>");
  Escolhe(1);
  EXPECT_EQ(f->lblDocumento->Caption(), "MODELO 1");
}

TEST_F(Modelos, ADocxModelIsFilledOncePerRecordAndEachDocumentOpens) {
  ModeloTexto(3, "../../contrato.docx", DocxPadrao());
  Escolhe(3);
  // Typed out of order on purpose: the documents must still follow the query's ORDER BY ID, while
  // the stored lines checked at the end keep the typed order.
  Lista({"3", "1", "2"});
  f->B_Visualiza->Click();
  ConfereDocumentos("contrato", true);
  // the stored name's folder part is dropped: the file lands in a folder of the user's own
  EXPECT_FALSE(fs::exists(pasta / "contrato.docx"));
  // Finding the private folder's path at position 0 means that the document's path starts with it.
  const std::string privada = shell::PrivateFolder("norva");
  for (const auto& d : f->DocumentosPreenchidos()) EXPECT_EQ(d.rfind(privada, 0), 0u) << d;
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"open contrato-0.docx", "open contrato-1.docx", "open contrato-2.docx"}));
  EXPECT_NE(Mensagens().find("Processo Concluído!"), std::string::npos);
  // the list's lines under its order, as typed
  auto q = framework::ConsultaAvulsa("SELECT CARACTER FROM NORVA.CLAUSULA_IN WHERE CHAVE = 4");
  std::vector<std::string> linhas;
  for (q->Open(); !q->Eof(); q->Next()) linhas.push_back(q->Fields(0)->AsString());
  EXPECT_EQ(linhas, (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(Modelos, AnOdtModelIsFilledInItsSpansHeaderAndNotes) {
  ModeloTexto(4, "contrato.odt", modelos::Odt(kCorpoOdt, "<text:p>&lt;&lt;NOME&gt;&gt;</text:p>"));
  Escolhe(4);
  Lista({"1", "2", "3"});
  f->B_Visualiza->Click();
  ConfereDocumentos("contrato", false);
  // Readers recognise an OpenDocument file by its mimetype entry, so filling the model must carry
  // it over unchanged.
  EXPECT_EQ(modelos::Entrada(f->DocumentosPreenchidos()[0], "mimetype"), "application/vnd.oasis.opendocument.text");
}

TEST_F(Modelos, ADocModelIsConvertedToDocxBeforeItIsFilled) {
  // LibreOffice itself makes the .doc here, so the model is a real binary document; the test needs
  // LibreOffice installed.
  const fs::path docx = pasta / "termo.docx";
  {
    // The block around this line closes the stream, so the file is complete before LibreOffice
    // reads it.
    std::ofstream(docx, std::ios::binary) << DocxPadrao();
  }
  fs::create_directories(pasta / "doc");
  // at(0) throws when the conversion gave no file, which ends the test here and not later on an
  // empty path.
  const std::string doc = shell::ConvertWithLibreOffice({docx.string()}, "doc:MS Word 97", (pasta / "doc").string()).at(0);
  std::ifstream in(doc, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ModeloTexto(5, "termo.doc", bytes);
  Escolhe(5);
  Lista({"1", "2", "3"});
  f->B_Visualiza->Click();
  const auto& docs = f->DocumentosPreenchidos();
  ASSERT_EQ(docs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fs::path(docs[static_cast<size_t>(i)]).filename(), "termo-" + std::to_string(i) + ".docx");
    const std::string corpo = modelos::Texto(modelos::Entrada(docs[static_cast<size_t>(i)], "word/document.xml"));
    // Pieces are searched for instead of comparing the whole text, as the passage through .doc may
    // rearrange what lies around them.
    EXPECT_NE(corpo.find(kNomes[i]), std::string::npos) << corpo;
    EXPECT_NE(corpo.find(std::string("Valor: ") + kValores[i] + " e " + kValores[i]), std::string::npos) << corpo;
    EXPECT_NE(corpo.find(std::string("Obs: ") + kObs[i]), std::string::npos) << corpo;
    // The marker looked for is VALOR because the second record's OBS rightly contains <<NOME>>,
    // which would make a search for that one fail.
    EXPECT_EQ(corpo.find("<<VALOR>>"), std::string::npos) << corpo;
  }
}

TEST_F(Modelos, PrintingSendsOnePdfPerRecordWithTheCopiesAsked) {
  ModeloTexto(3, "contrato.docx", DocxPadrao());
  Escolhe(3);
  Lista({"1", "2", "3"});
  // The choices are set on the dialog before the click, which takes the copies and the printer
  // from it.
  f->PrintDialog1->SetCopies(2);
  f->PrintDialog1->SetPrinterName("Sala");
  f->B_Imprime->Click();
  EXPECT_EQ(Impressoes(), std::vector<std::string>(3, "print contrato.pdf Sala x2"));
  // The three lines above are identical, so the raw record is read to tell the jobs apart by their
  // numbered files and to check that each PDF holds its own record's value.
  const auto jobs = shell::ReadRecordFile(registro);
  ASSERT_EQ(jobs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fs::path(jobs[static_cast<size_t>(i)].file).filename(), "contrato-" + std::to_string(i) + ".pdf");
    EXPECT_NE(PdfTexto(jobs[static_cast<size_t>(i)].file).find(std::string("Valor: ") + kValores[i]), std::string::npos);
  }
  EXPECT_NE(Mensagens().find("Processo Concluído!"), std::string::npos);
  EXPECT_TRUE(f->DocumentosPreenchidos().empty()) << "released after printing";
}

TEST_F(Modelos, TheHeadlessEntriesTakeTheParametersByName) {
  ModeloTexto(3, "contrato.docx", DocxPadrao());
  TParams params;
  // A list is passed as one text, and its line break makes two lines: ids 2 and 3, hence two
  // documents, the second being GAMA's.
  params.CreateParam(ftString, "LISTA", ptInput)->SetAsString("2\r\n3");
  params.CreateParam(ftString, "CIDADE", ptInput)->SetAsString("CASTRO");
  // A name that is no parameter of the model must be passed over without an error.
  params.CreateParam(ftString, "NENHUM", ptInput)->SetAsString("ignorado");
  // No model is chosen on the form first: the number and the parameters come with the call, and
  // the button passed says which output is wanted.
  f->VisualizaDocumentoSemTela(3, params, f->B_Visualiza);
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"open contrato-0.docx", "open contrato-1.docx"}));
  ASSERT_EQ(f->DocumentosPreenchidos().size(), 2u);
  EXPECT_NE(modelos::Texto(modelos::Entrada(f->DocumentosPreenchidos()[1], "word/document.xml")).find("GAMA"),
            std::string::npos);
}

TEST_F(Modelos, AReportModelPrintsThroughItsTemplateOverTheModelsDataSets) {
  Modelo(6, "R", "", kModeloRelatorio);
  Consulta(60, 6, "CLIENTES", "SELECT NOME, VALOR FROM CLIENTE WHERE CIDADE = :CIDADE ORDER BY ID");
  // The default is the other town, and the text is changed to CASTRO below. DELTA in the output
  // would mean that the default was used in place of what was typed.
  Parametro(6, "CIDADE", "Caracter", 120, 1, "TIBAGI");
  Escolhe(6);
  No<TEdit>("CIDADE")->SetText("CASTRO");
  // The key that closes the preview has to be waiting before the click that opens it.
  Roteiro("key F_Preview Esc");
  f->B_Visualiza->Click();
  f->B_Imprime->Click();
  EXPECT_EQ(Mensagens(), "");
  const auto jobs = shell::ReadRecordFile(registro);
  // The preview records no request, so the one job is the print.
  ASSERT_EQ(jobs.size(), 1u);
  const std::string texto = PdfTexto(jobs[0].file);
  for (const char* nome : {"CLIENTES DE CASTRO", "ALFA LTDA", "BETA & FILHOS", "GAMA", "20,50"})
    EXPECT_NE(texto.find(nome), std::string::npos) << nome << "\n" << texto;
  EXPECT_EQ(texto.find("DELTA"), std::string::npos);
  EXPECT_EQ(f->FindComponent("RBqry_CLIENTES"), nullptr) << "removed after the output";
}

TEST_F(Modelos, RefusalsAndMessages) {
  ModeloTexto(3, "contrato.docx", DocxPadrao());
  Modelo(7, "D", "apaga.docx", DocxPadrao());
  // The leading comment makes sure that the check looks past it to the DELETE.
  Consulta(70, 7, "APAGA", "/* limpa */ DELETE FROM CLIENTE");

  f->B_Visualiza->Click();
  EXPECT_NE(Mensagens().find("Informe um modelo antes !!!"), std::string::npos);
  f->edtDocumento->SetText("999");
  // The number is set without leaving the field, so the button has to look the model up by itself
  // and refuse it.
  f->B_Visualiza->Click();
  EXPECT_NE(Mensagens().find("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), std::string::npos);

  // a stored statement that is not a query is not run
  Escolhe(7);
  f->B_Visualiza->Click();
  EXPECT_NE(Mensagens().find("Não foi possível acessar o modelo do OpenOffice."), std::string::npos);
  auto q = framework::ConsultaAvulsa("SELECT COUNT(*) FROM CLIENTE");
  q->Open();
  // Three customers of CASTRO plus DELTA: all are still there, so the DELETE did not run.
  EXPECT_EQ(q->Fields(0)->AsInteger(), 4);

  // no word processor on the path
  const std::string path = std::getenv("PATH");
  fs::create_directories(pasta / "vazio");
  // An empty folder is the whole PATH here, so no program can be found. The variable is put back
  // right after the click, before anything is checked.
  setenv("PATH", (pasta / "vazio").c_str(), 1);
  Escolhe(3);
  f->B_Visualiza->Click();
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(Mensagens().find("Não existe nenhum Software necessário para visualizar o documento!\\nVerifique a "
                             "instalação do Microsoft Office ou OpenOffice"),
            std::string::npos)
      << Mensagens();
  // Counts for the whole test: none of the refusals above may have sent a document out.
  EXPECT_TRUE(Impressoes().empty());
}

// The model's output against real programs put first on PATH (LibreOffice stays reachable behind
// them): an opener or lp that fails is told file by file, by its whole path, with lp's own answer,
// and "Processo Concluído!" follows only an output that went through.
TEST_F(Modelos, AnOpenerOrPrinterThatFailsIsToldByItsFileAndNoCompletionFollows) {
  ModeloTexto(3, "contrato.docx", DocxPadrao());
  const fs::path programas = pasta / "programas";
  fs::create_directories(programas);
  // The stream closes within its own statement, so the script is whole when it is run. Each case
  // writes the same two names over again.
  auto programa = [&](const char* nome, const std::string& corpo) {
    std::ofstream(programas / nome) << "#!/bin/sh\n" << corpo << "\n";
    fs::permissions(programas / nome, fs::perms::owner_all);
  };
  const std::string path = std::getenv("PATH");
  setenv("PATH", (programas.string() + ":" + path).c_str(), 1);
  // Without the record the requests go to the programs on PATH, which is what this test wants to
  // see fail or work.
  unsetenv("NORVA_SHELL_RECORD");
  struct Caso {
    const char* abridor;
    const char* lp;
    bool imprime;
    bool falha;
  };
  // Two previews, failing and working, then two prints, failing and working. The last two fields
  // say whether the case prints and whether it must fail.
  for (const Caso& c : {Caso{"exit 3", "exit 0", false, true}, Caso{"exit 0", "exit 0", false, false},
                        Caso{"exit 0", "echo 'lp: Error - No default destination.' >&2; exit 1", true, true},
                        Caso{"exit 0", "echo 'request id is Sala-3 (1 file(s))'", true, false}}) {
    SCOPED_TRACE(std::string(c.abridor) + " / " + c.lp);
    programa("xdg-open", c.abridor);
    programa("lp", c.lp);
    // Messages pile up over the cases, so the length is noted and everything before it is cut off
    // below; otherwise an earlier case's boxes would be counted in this one.
    const size_t vistas = Mensagens().size();
    Escolhe(3);
    // Choosing the same number keeps a panel that is already built, so lines may repeat from one
    // case to the next. The ids feed an IN, which brings each customer once, and the count stays
    // at three.
    Lista({"1", "2", "3"});
    (c.imprime ? f->B_Imprime : f->B_Visualiza)->Click();
    const std::string mensagens = Mensagens().substr(vistas);
    std::vector<std::string> arquivos = f->DocumentosPreenchidos();
    // The form releases its documents after printing, so the PDFs are looked for on disk instead.
    if (c.imprime) {
      arquivos.clear();
      for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.path().extension() == ".pdf") arquivos.push_back(e.path().string());
    }
    ASSERT_EQ(arquivos.size(), 3u) << mensagens;
    for (const std::string& a : arquivos) {
      const std::string caixa =
          c.imprime ? "Nenhuma impressora aceitou o documento " + a + "\\nlp: Error - No default destination."
                    : "Atenção! Não há programa neste computador para abrir o arquivo " + a + ".";
      // Compares two truth values: the box must be there when the case fails and must be absent
      // when it works.
      EXPECT_EQ(mensagens.find(caixa) != std::string::npos, c.falha) << caixa << "\n" << mensagens;
    }
    EXPECT_EQ(mensagens.find("Não há programa") == std::string::npos &&
                  mensagens.find("Nenhuma impressora") == std::string::npos,
              !c.falha)
        << mensagens;
    EXPECT_EQ(mensagens.find("Processo Concluído!") == std::string::npos, c.falha) << mensagens;
    // The PDFs are removed so that the next printing case finds its own three and no others.
    for (const std::string& a : arquivos)
      if (c.imprime) fs::remove(a);
  }
  setenv("PATH", path.c_str(), 1);
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
}

// A print server on loopback that answers every job query with `jobs` jobs of printer "Sala" that
// never end, and counts the queries.
class FilaParada {
 public:
  explicit FilaParada(int jobs) {
    // The handler is set before the thread starts listening, so the first query already gets an
    // answer.
    server.Post("/", [this, jobs](const httplib::Request& req, httplib::Response& res) {
      ++consultas;
      // The start of an IPP response: two bytes of version and two of status, where zero means
      // success.
      std::string ipp = {'\x02', '\x00', '\x00', '\x00'};
      // The reply has to repeat the request's id, which is in bytes 4 to 7 of the query. A body
      // too short to hold one gets four zero bytes.
      ipp += req.body.size() >= 8 ? req.body.substr(4, 4) : std::string(4, '\0');
      ipp += '\x01';
      Atributo(ipp, '\x47', "attributes-charset", "utf-8");
      Atributo(ipp, '\x48', "attributes-natural-language", "en");
      for (int j = 1; j <= jobs; ++j) {
        // Opens a new group of job attributes, so that the client counts each pass of the loop as
        // a separate job.
        ipp += '\x02';
        // IPP integers have four bytes, the highest first. The job number goes in the last one,
        // enough for the few jobs asked for here.
        Atributo(ipp, '\x21', "job-id", std::string{'\0', '\0', '\0', static_cast<char>(j)});
        Atributo(ipp, '\x45', "job-printer-uri", "ipp://localhost/printers/Sala");
        // State 3 is a pending job, so the queue looks busy at every query.
        Atributo(ipp, '\x23', "job-state", std::string{'\0', '\0', '\0', '\x03'});
      }
      ipp += '\x03';
      res.set_content(ipp, "application/ipp");
    });
    // Binding is done here and not in the thread, so the port is known, and the socket taken,
    // before the address is published in CUPS_SERVER.
    porta = server.bind_to_any_port("127.0.0.1");
    // Listening blocks until the server is stopped, hence the thread.
    linha = std::thread([this] { server.listen_after_bind(); });
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(porta)).c_str(), 1);
  }
  // Stopping makes the listening call return, and then the thread can be joined. Destroying a
  // thread that is still joinable would end the program.
  ~FilaParada() {
    unsetenv("CUPS_SERVER");
    server.stop();
    linha.join();
  }
  // Atomic because the handler raises it in the server's threads while the test reads it in its
  // own.
  std::atomic<int> consultas{0};

 private:
  // Writes one attribute as IPP wants it: the tag, then name and value, each after its length in
  // two bytes, the high one first. For "job-id" the name's length is 00 06 and its value's 00 04.
  static void Atributo(std::string& ipp, char tag, const std::string& nome, const std::string& valor) {
    ipp += tag;
    ipp += static_cast<char>(nome.size() >> 8);
    ipp += static_cast<char>(nome.size() & 0xff);
    ipp += nome;
    ipp += static_cast<char>(valor.size() >> 8);
    ipp += static_cast<char>(valor.size() & 0xff);
    ipp += valor;
  }
  httplib::Server server;
  int porta = 0;
  std::thread linha;
};

TEST_F(Modelos, TheJobsOfThePrinterAreCountedAndTheWaitForTheQueueEndsAtItsBound) {
  FilaParada fila(2);
  EXPECT_EQ(shell::CountPrintJobs("Sala"), 2);
  // the queue never empties: each document waits its bound (1 s here) and the next one goes
  setenv("NORVA_PRINT_QUEUE_WAIT", "1", 1);
  ModeloTexto(3, "contrato.docx", DocxPadrao());
  Escolhe(3);
  Lista({"1", "2"});
  f->PrintDialog1->SetPrinterName("Sala");
  // Read after the direct count above, so that query is not taken for one of the printing's.
  const int antes = fila.consultas;
  f->B_Imprime->Click();
  unsetenv("NORVA_PRINT_QUEUE_WAIT");
  EXPECT_EQ(Impressoes(), std::vector<std::string>(2, "print contrato.pdf Sala"));
  // A lower bound, as the number of queries within a second depends on timing; two documents need
  // at least one query each.
  EXPECT_GE(fila.consultas - antes, 2) << "the queue was asked after each document";
  EXPECT_NE(Mensagens().find("Processo Concluído!"), std::string::npos);
}

}  // namespace

namespace {

// A field's value with every control byte: the filled model is XML that xmllint reads and that
// LibreOffice opens, in both word-processor formats.
TEST(ModeloTextoControles, EveryControlByteOfAValueLeavesAModelLibreOfficeOpens) {
  std::string valor = "A";
  // Bytes 1 to 31, tab, line feed and carriage return among them; zero is left out.
  for (int b = 1; b < 32; ++b) valor += static_cast<char>(b);
  valor += "B";
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path pasta = fs::temp_directory_path() / ("modelo-controles-" + std::to_string(getpid()));
  fs::create_directories(pasta);
  struct Caso {
    const char* nome;
    std::string bytes;
    const char* parte;
  };
  // The third field names the entry that holds the body, which differs between the two formats.
  const Caso casos[] = {{"controles.odt", modelos::Odt("<text:p>Obs: &lt;&lt;OBS&gt;&gt;</text:p>", "<text:p/>"), "content.xml"},
                        {"controles.docx",
                         modelos::Docx("<w:p><w:r><w:t xml:space=\"preserve\">Obs: &lt;&lt;OBS&gt;&gt;</w:t></w:r></w:p>",
                                       "<w:p/>", "<w:p/>", "<w:footnote w:id=\"1\"><w:p/></w:footnote>"),
                         "word/document.xml"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path modelo = pasta / (std::string("modelo-") + c.nome);
    // The temporary stream closes at the end of the statement, so the model is fully written when
    // it is opened below.
    std::ofstream(modelo, std::ios::binary) << c.bytes;
    const fs::path cheio = pasta / c.nome;
    printing::ModeloTexto(modelo.string()).Preenche({{"OBS", valor}}, cheio.string());
    const std::string parte = modelos::Entrada(cheio.string(), c.parte);
    // Tab is byte 9 and line feed byte 10, so finding them right after the A shows that bytes 1 to
    // 8 were dropped.
    EXPECT_NE(parte.find("Obs: A\t\n"), std::string::npos) << parte;
    // XML 1.0 does not allow most control characters even as numeric references, so escaping them
    // that way would still give a document that parsers refuse.
    EXPECT_EQ(parte.find("&#"), std::string::npos) << parte;
    const fs::path xml = pasta / (std::string(c.nome) + ".xml");
    std::ofstream(xml, std::ios::binary) << parte;
    // xmllint exits with 0 when the part is well-formed; it has to be installed for this to pass.
    EXPECT_EQ(std::system(("xmllint --noout '" + xml.string() + "' 2>/dev/null").c_str()), 0);
    fs::create_directories(pasta / "pdf");
    // Converting to PDF stands for opening the document: LibreOffice has to load it to give a file
    // that is not empty.
    const auto pdfs = shell::ConvertWithLibreOffice({cheio.string()}, "pdf", (pasta / "pdf").string());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_GT(fs::file_size(pdfs[0]), 0u);
  }
  fs::remove_all(pasta);
}

}  // namespace
