// Remittance files compared position by position with lines written from the layouts.
#include <gtest/gtest.h>

#include <functional>

#include "ArquivosFixture.h"
#include "rtl/DateUtils.h"
#include "slipengine/bolCaixa104.h"
#include "slipengine/bolCnab400.h"
#include "slipengine/bolFontes.h"
#include "slipengine/bolRotinas.h"

namespace {

using std::string;

// Writes remittance files and checks them byte by byte. Titles go into cobranca, GerarRemessa
// writes them to NomeArquivo in the layout chosen, and LeLinhas reads the lines back. Expected
// lines are given to Linha as pairs of position and text, with positions counted from 1, while
// substr counts from 0: position 63 is offset 62. The first title's bank decides which writer
// runs. Refusals are tested beside the good files, because a number cut to fit its field would
// name another title.
string Z(int n) { return string(static_cast<std::size_t>(n), '0'); }
// Pads with blanks to w bytes. The text must not be longer than w, since the unsigned subtraction
// would wrap to a huge length, and it should be plain ASCII, since size() counts bytes.
string B(const string& s, int w) { return s + string(static_cast<std::size_t>(w) - s.size(), ' '); }

// The collection is new for each test, as the test framework builds a new fixture object every
// time. Date, time and file number are fixed so that the headers can be written out as constants.
class RemessaTest : public ArquivosTest {
 protected:
  TbolCobranca cobranca;
  void SetUp() override {
    ArquivosTest::SetUp();
    cobranca.NomeArquivo = Caminho("remessa.txt");
    cobranca.DataArquivo = EncodeDateTime(2025, 10, 2, 14, 30, 5, 0);
    cobranca.NumeroArquivo = 7;
  }
};

TEST_F(RemessaTest, LayoutsSemSobreposicao) {
  // The layouts are listed by hand, so a new one is checked here only once it is added to the
  // list. The layout's name goes into the failure message.
  for (const TbolRegistro* r :
       {&bolCnab400::HeaderRemessa(), &bolCnab400::DetalheRemessa(), &bolFontes::Trailer400(),
        &bolCnab400::HeaderRetorno(), &bolCnab400::DetalheRetorno(), &bolCaixa104::HeaderArquivo240(),
        &bolCaixa104::HeaderLote240(), &bolCaixa104::SegmentoP(), &bolCaixa104::SegmentoQ(), &bolCaixa104::SegmentoT(),
        &bolCaixa104::SegmentoU(), &bolCaixa104::TrailerLote240(), &bolCaixa104::TrailerArquivo240(),
        &bolCaixa104::HeaderRemessa400(), &bolCaixa104::DetalheRemessa400(),
        &bolCaixa104::HeaderRetorno400(), &bolCaixa104::DetalheRetorno400()})
    EXPECT_NO_THROW(ConfereRegistro(*r)) << r->Nome;
}

TEST_F(RemessaTest, Itau400PosicaoAPosicao) {
  // Add stores a copy, so the temporary title may go away at once.
  cobranca.Titulos().Add(*TituloRemessa());
  EXPECT_TRUE(cobranca.GerarRemessa());
  // The collection started as Retorno; writing a remittance turns it into tmRemessa.
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
  std::vector<string> linhas = LeLinhas(cobranca.NomeArquivo);
  ASSERT_EQ(linhas.size(), 3u);
  // The last six positions number the lines from 1, the header included. The date 021025 is 2
  // October 2025 as day, month and two-digit year.
  EXPECT_EQ(linhas[0], Linha(400, {{1, "01REMESSA01"}, {12, B("COBRANCA", 15)}, {27, "0057"}, {31, "00"},
                                   {33, "12345"}, {38, "6"}, {47, B("TRANSPORTES ACAO LTDA", 30)}, {77, "341"},
                                   {80, "BANCO ITAU S.A."}, {95, "021025"}, {395, "000001"}}));
  // Amounts are in cents with no separator: 150,00 becomes 0000000015000 and the interest of 0,50
  // becomes 0000000000050. The payer's name has 30 positions here, so it stops after ARAUJO and
  // loses JUNIOR.
  EXPECT_EQ(linhas[1],
            Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {22, "00"}, {24, "12345"},
                        {29, "6"}, {38, B("SN-1", 25)}, {63, "12345678"}, {71, Z(13)}, {84, "109"}, {108, "I"},
                        {109, "01"}, {111, B("NF123", 10)}, {121, "111125"}, {127, "0000000015000"}, {140, "341"},
                        {143, Z(5)}, {148, "01"}, {150, "N"}, {151, "011025"}, {161, "0000000000050"},
                        {174, "000000"}, {180, Z(13)}, {193, Z(13)}, {206, Z(13)}, {219, "01"},
                        {221, "00012345678909"}, {235, "JOSE CONCEICAO DA SILVA ARAUJO"},
                        {275, B("RUA SAO JOAO 100 APTO 5", 40)}, {315, B("CENTRO", 12)}, {327, "01310100"},
                        {335, B("SAO PAULO", 15)}, {350, "SP"}, {395, "000002"}}));
  EXPECT_EQ(linhas[2], Linha(400, {{1, "9"}, {395, "000003"}}));
}

TEST_F(RemessaTest, Indusval400ComSeuCodigoENome) {
  auto t = TituloRemessa("653");
  t->DataDesconto = EncodeDate(2025, 11, 1);
  t->ValorDesconto = StrToCurr("1,25");
  t->TipoOcorrencia = toRemessaDispensarJuros;
  t->EspecieDocumento = edWarrant;
  cobranca.Titulos().Add(*t);
  cobranca.TipoMovimento = tmRemessaTeste;
  ASSERT_TRUE(cobranca.GerarRemessa());
  // A test remittance keeps its type, unlike Retorno, which the test above sees replaced.
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessaTeste);
  std::vector<string> linhas = LeLinhas(cobranca.NomeArquivo);
  // Three positions of bank code and fifteen of name, the name filled up with a blank.
  EXPECT_EQ(linhas[0].substr(76, 18), "653BANCO INDUSVAL ");
  // Waiving interest is written as command 47.
  EXPECT_EQ(linhas[1].substr(108, 2), "47");
  EXPECT_EQ(linhas[1].substr(139, 3), "653");
  EXPECT_EQ(linhas[1].substr(147, 2), "99");
  // Discount date and amount stand side by side, six positions and thirteen: 1,25 is 125 cents.
  EXPECT_EQ(linhas[1].substr(173, 19), "011125" "0000000000125");
}

TEST_F(RemessaTest, Recusas) {
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  cobranca.Titulos().Add(*TituloRemessa("001"));
  // Bank 001 has a rule for slips but no remittance writer, so its message differs from that of
  // 999, which has no rule at all.
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA");
  cobranca.Titulos().Clear();
  cobranca.Titulos().Add(*TituloRemessa("999"));
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Processamento de arquivos remessa / retorno para o banco 999 não está disponível");
  cobranca.Titulos().Clear();
  cobranca.Titulos().Add(*TituloRemessa("341"));
  cobranca.Titulos().Add(*TituloRemessa("237"));
  // The first title sets the bank of the whole file, and a later one of another bank stops it.
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }), "Titulo não pertence ao banco 341 - Banco Itaú S.A.");
  // Refusals so far must have left nothing on disk, so titles are checked before the file is
  // created.
  EXPECT_FALSE(FileExists(cobranca.NomeArquivo));
  cobranca.Titulos().Clear();
  auto t = TituloRemessa();
  // A remittance command, yet one this bank's writer does not accept. The message names the title
  // by both of its numbers.
  t->TipoOcorrencia = toRemessaConcederDesconto;
  cobranca.Titulos().Add(*t);
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: SN-1");
  // A bank that answers false writes nothing.
  cobranca.Titulos().Clear();
  cobranca.Titulos().Add(*TituloRemessa("237"));
  // Here the answer is false and not an exception, so callers must look at the result too.
  EXPECT_FALSE(cobranca.GerarRemessa());
  EXPECT_FALSE(FileExists(cobranca.NomeArquivo));
}

// A file several times larger than the writer's buffer holds every line once, in order, and
// replaces a longer file left there.
TEST_F(RemessaTest, RemessaLongaInteiraEmOrdem) {
  constexpr int kTitulos = 2000;
  auto t = TituloRemessa();
  for (int i = 0; i < kTitulos; ++i) {
    // The same title can be reused because Add copies it, number included.
    t->NossoNumero = IntToStr(i + 1);
    cobranca.Titulos().Add(*t);
  }
  ASSERT_TRUE(cobranca.GerarRemessa());
  const std::vector<string> longa = LeLinhas(cobranca.NomeArquivo);
  ASSERT_EQ(longa.size(), kTitulos + 2u);
  for (int i = 1; i <= kTitulos; ++i) {
    // An assertion that stops the test, because the substr calls below need a full line.
    ASSERT_EQ(longa[i].size(), 400u) << i;
    EXPECT_EQ(longa[i].substr(62, 8), Z(8 - static_cast<int>(IntToStr(i).size())) + IntToStr(i)) << i;
    EXPECT_EQ(longa[i].substr(394), Z(6 - static_cast<int>(IntToStr(i + 1).size())) + IntToStr(i + 1)) << i;
  }
  EXPECT_EQ(longa.back(), Linha(400, {{1, "9"}, {395, "002002"}}));
  cobranca.Titulos().Clear();
  cobranca.Titulos().Add(*t);
  ASSERT_TRUE(cobranca.GerarRemessa());
  // Header, one title and trailer: nothing of the earlier 2002 lines may remain behind the short
  // file.
  EXPECT_EQ(LeLinhas(cobranca.NomeArquivo).size(), 3u);
}

TEST_F(RemessaTest, NumeroMaiorQueOCampoRecusadoTextoCortado) {
  auto t = TituloRemessa();
  t->NossoNumero = "123456789";
  cobranca.Titulos().Add(*t);
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Detalhe de remessa CNAB400, campo NossoNumero (posições 63 a 70): o valor 123456789 não cabe em 8 posições");
  // Leading zeros beyond the field are not digits lost.
  cobranca.Titulos().Items(0)->NossoNumero = "0012345678";
  ASSERT_TRUE(cobranca.GerarRemessa());
  EXPECT_EQ(LeLinhas(cobranca.NomeArquivo)[1].substr(62, 8), "12345678");
  // Twelve digits and two decimals make 14 digits in cents, one more than the 13 positions of the
  // value field.
  cobranca.Titulos().Items(0)->ValorDocumento = StrToCurr("100000000000");
  EXPECT_THROW(cobranca.GerarRemessa(), Exception);
}

// Texts are written folded (upper case, accents dropped, one position a letter), cut or padded
// to their field, as the field formatter writes them.
TEST_F(RemessaTest, TextosDobradosComoOFormatador) {
  // The name field shows the rules: outer blanks are trimmed, a tab or a question mark becomes a
  // blank, and an accented letter loses its accent. AÇÃO? ñ thus gives ACAO, two blanks and N. The
  // entries with a null result hold unusual letters or broken UTF-8, where agreement with
  // FormatarCampo is what counts.
  const struct {
    const char* nome;
    const char* esperado;  // positions 235-264; null: as FormatarCampo writes it
  } casos[] = {
      {"  josé da conceição  ", "JOSE DA CONCEICAO"},
      {"AÇÃO? ñ ü é", "ACAO  N U E"},
      {"a\tb", "A B"},
      {"Ângela Maria dos Santos Conceição Araújo", "ANGELA MARIA DOS SANTOS CONCEI"},
      {"Straße ÿ Ø", nullptr},
      {"€ 100,00 à vista", nullptr},
      {"ab\xC3", nullptr},
      {"\xC3(x", nullptr},
      {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    cobranca.Titulos().Clear();
    auto t = TituloRemessa();
    t->Sacado.Nome = c.nome;
    cobranca.Titulos().Add(*t);
    ASSERT_TRUE(cobranca.GerarRemessa());
    const string linha = LeLinhas(cobranca.NomeArquivo)[1];
    // The size is in bytes, so an accented letter written as two bytes would already fail here.
    ASSERT_EQ(linha.size(), 400u);
    EXPECT_EQ(linha.substr(234, 30), c.esperado ? B(c.esperado, 30) : FormatarCampo(c.nome, 30, true, ' '));
  }
}

// Each kind of text field (left-aligned with blanks or zeros, right-aligned with blanks, a number)
// holds what the field formatter writes for the same text: accents before and beyond the cut,
// bytes that are no two-byte letter, characters outside the allowed set.
TEST(RegistroTest, CadaAlinhamentoComoOFormatador) {
  // Being static, the text can be read by a lambda that captures nothing, and each round of the
  // loop changes what the fields receive.
  static string texto;
  const auto fonte = [](const TbolContextoRegistro&, TbolValor& v) { v.Texto = texto; };
  // The four fields fill the 50 positions without a gap, 5 + 5 + 5 + 35. The number field is wide
  // enough for every text in the list, because a number too long is refused and not cut.
  const TbolRegistro r{"Teste", 50, {{1, 5, TbolFormato::Texto, "Esquerda", fonte},
                                     {6, 5, TbolFormato::TextoZeros, "Zeros", fonte},
                                     {11, 5, TbolFormato::TextoBranco, "Direita", fonte},
                                     {16, 35, TbolFormato::Numero, "Numero", fonte}}};
  const char* textos[] = {
      "", "  ", "1", "00012", "ab", "12a", "ção", "Ãb", "a?b\tc", "çã", "\xC3", "b\xC3(", "\xE2\x82\xAC",
      "x\xE2\x82\xAC", "ABCDEFGH", "ABCDEç", "çãABCD", "ABCDE\xC3(", "\xC3(ABCD", "abçãdef", " ıſ ", "Ǆ ɐ",
  };
  TbolContextoRegistro c;
  for (const char* t : textos) {
    SCOPED_TRACE(string("<") + t + ">");
    texto = t;
    // The third argument chooses left alignment and the fourth the fill character, so the four
    // calls match the four formats in field order.
    EXPECT_EQ(MontaRegistro(r, c), FormatarCampo(t, 5, true, ' ') + FormatarCampo(t, 5, true, '0') +
                                       FormatarCampo(t, 5, false, ' ') + FormatarCampo(t, 35, false, '0'));
  }
}

// Adds to cobranca two titles chosen to take different paths. The first has protest after ten days
// and no interest. The second is a write-off with protest on the due date itself, interest without
// a date, and a payer with another kind of registration.
class Caixa240Test : public RemessaTest {
 protected:
  void Dois() {
    auto a = TituloRemessa("104");
    // Eleven digits that begin with 14 are written whole; the prefix is dropped from a 17-digit
    // number, as Caixa17DigitosNosDoisLayouts shows.
    a->NossoNumero = "14000000001";
    a->EmissaoBoleto = ebBancoReemite;
    a->DataProtesto = a->DataVencimento + 10;
    a->ValorMoraJuros = 0;
    auto b = TituloRemessa("104");
    b->NossoNumero = "14000000002";
    b->SeuNumero = "SN-2";
    b->TipoOcorrencia = toRemessaBaixar;
    b->DataProtesto = b->DataVencimento;
    b->DataMoraJuros = 0;
    b->ValorMoraJuros = StrToCurr("0,33");
    b->Sacado.TipoInscricao = tiOutro;
    cobranca.Titulos().Add(*a);
    cobranca.Titulos().Add(*b);
    cobranca.LayoutArquivo = laCNAB240;
  }
};

TEST_F(Caixa240Test, DoisTitulosOitoLinhas) {
  Dois();
  cobranca.TipoMovimento = tmRemessaTeste;
  ASSERT_TRUE(cobranca.GerarRemessa());
  std::vector<string> l = LeLinhas(cobranca.NomeArquivo);
  // File header, batch header, segments P and Q for each of the two titles, batch trailer and file
  // trailer: 2 + 4 + 2.
  ASSERT_EQ(l.size(), 8u);
  for (const string& x : l) EXPECT_EQ(x.size(), 240u);
  // Agency 00057 and account 000000012345, modulo 11 with weights 2..9 from the right:
  // 5*2 + 4*3 + 3*4 + 2*5 + 1*6 + 7*6 + 5*7 = 127, remainder 6, digit 11 - 6.
  string dac = "5";
  // The date has a four-digit year in this layout, followed by the time 143005 and the file
  // number.
  EXPECT_EQ(l[0], Linha(240, {{1, "104"}, {4, "0000"}, {8, "0"}, {18, "2"}, {19, "11222333000181"},
                              {33, "0000000000123456"}, {53, "00057"}, {58, "3"}, {59, "000000012345"}, {71, "6"},
                              {72, dac}, {73, B("TRANSPORTES ACAO LTDA", 30)}, {103, B("CAIXA ECONOMICA FEDERAL", 30)},
                              {143, "1"}, {144, "02102025"}, {152, "143005"}, {158, "000007"}, {164, "030"},
                              {167, Z(5)}, {192, B("REMESSA-TESTE", 20)}}));
  EXPECT_EQ(l[1], Linha(240, {{1, "104"}, {4, "0001"}, {8, "1"}, {9, "R"}, {10, "01"}, {12, "00"}, {14, "020"},
                              {18, "2"}, {19, "011222333000181"}, {34, "0000000000123456"}, {54, "00057"}, {59, "3"},
                              {60, "000000012345"}, {72, "6"}, {73, dac}, {74, B("TRANSPORTES ACAO LTDA", 30)},
                              {184, "00000007"}, {192, "02102025"}}));
  // SN-1 is written twice with different rules: at 63 right-aligned over zeros, at 196
  // left-aligned over blanks. At 221 stands protest code 1 followed by the 10 days.
  EXPECT_EQ(l[2], Linha(240, {{1, "104"}, {4, "0001"}, {8, "3"}, {9, "00001"}, {14, "P"}, {16, "01"}, {18, "00057"},
                              {23, "3"}, {24, "000000012345"}, {36, "6"}, {37, dac}, {47, "14000000001"}, {58, "111"},
                              {61, "41"}, {63, "0000000SN-1"}, {78, "11112025"}, {86, "000000000015000"}, {101, Z(5)},
                              {107, "02"}, {109, "N"}, {110, "01102025"}, {118, "4"}, {119, Z(8)}, {127, Z(15)},
                              {142, "0"}, {143, Z(8)}, {151, Z(15)}, {166, Z(15)}, {181, Z(15)},
                              {196, B("SN-1", 25)}, {221, "110"}, {224, "2000"}, {228, "09"}}));
  // With 40 positions for the name, JUNIOR fits here, though not in the 30 of the Itaú line.
  EXPECT_EQ(l[3], Linha(240, {{1, "104"}, {4, "0001"}, {8, "3"}, {9, "00002"}, {14, "Q"}, {16, "01"}, {18, "1"},
                              {19, "000012345678909"}, {34, B("JOSE CONCEICAO DA SILVA ARAUJO JUNIOR", 40)},
                              {74, B("RUA SAO JOAO 100 APTO 5", 40)}, {114, B("CENTRO", 15)}, {129, "01310100"},
                              {137, B("SAO PAULO", 15)}, {152, "SP"}, {154, "0"}, {155, Z(15)}}));
  // Segments are numbered through the batch and not per title, so the second title starts at
  // 00003. The 02 is the write-off command.
  EXPECT_EQ(l[4].substr(8, 9), "00003P 02");
  // Interest without a date keeps its code 1, with eight zeros for the date and 33 cents.
  EXPECT_EQ(l[4].substr(117, 24), "1" + Z(8) + "000000000000033");
  // Protest on the due date gives zero days, which is written as code 3 with 00 and not as a
  // protest after 0 days.
  EXPECT_EQ(l[4].substr(220, 3), "300");
  EXPECT_EQ(l[5].substr(8, 6), "00004Q");
  EXPECT_EQ(l[5].substr(17, 1), "9");
  // The batch trailer counts its own batch: header, four segments and itself, 6.
  EXPECT_EQ(l[6], Linha(240, {{1, "104"}, {4, "0001"}, {8, "5"}, {18, "000006"}, {24, Z(23)}, {70, Z(23)}}));
  // One batch and eight lines, counting both file records.
  EXPECT_EQ(l[7], Linha(240, {{1, "104"}, {4, "9999"}, {8, "9"}, {18, "000001"}, {24, "000008"}}));
  // Any other movement leaves the test mark out.
  cobranca.TipoMovimento = tmRetorno;
  ASSERT_TRUE(cobranca.GerarRemessa());
  EXPECT_EQ(LeLinhas(cobranca.NomeArquivo)[0].substr(191, 20), string(20, ' '));
}

TEST_F(Caixa240Test, Recusas) {
  cobranca.LayoutArquivo = laCNAB240;
  auto t = TituloRemessa("104");
  t->TipoOcorrencia = toRemessaAlterarNumeroControle;
  cobranca.Titulos().Add(*t);
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Ocorrência inválida em remessa - Nosso número: 12345678 / Seu número: SN-1");
  cobranca.Titulos().Clear();
  cobranca.Titulos().Add(*TituloRemessa("104"));
  cobranca.Titulos().Add(*TituloRemessa("341"));
  // This writer words the refusal differently from the CNAB400 one and names the title that does
  // not belong.
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "O título (Nosso Número: 12345678) não pertence ao banco 104 (Caixa Econ. Federal)");
  // Protest days beyond the two positions are refused, not cut.
  cobranca.Titulos().Clear();
  auto p = TituloRemessa("104");
  p->DataProtesto = p->DataVencimento + 120;
  cobranca.Titulos().Add(*p);
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Segmento P, campo DiasProtesto (posições 222 a 223): o valor 120 não cabe em 2 posições");
  cobranca.LayoutArquivo = laOutro;
  // The title with 120 protest days is still in the list, so the false answer shows that the
  // layout is decided before the titles are written.
  EXPECT_FALSE(cobranca.GerarRemessa());
}

TEST_F(RemessaTest, Caixa400ComOcorrenciaDoTitulo) {
  cobranca.LayoutArquivo = laCNAB400;
  auto t = TituloRemessa("104");
  // Ten digits exactly fill positions 63 to 72.
  t->NossoNumero = "1234567890";
  t->Carteira = "9";
  t->TipoOcorrencia = toRemessaBaixar;
  // The two instructions are joined by a blank into one field of 30 positions, 77 to 106. Together
  // they take 29, so one blank is left at the end.
  t->Instrucoes().Add("Não receber após");
  t->Instrucoes().Add("o vencimento");
  cobranca.Titulos().Add(*t);
  ASSERT_TRUE(cobranca.GerarRemessa());
  std::vector<string> l = LeLinhas(cobranca.NomeArquivo);
  ASSERT_EQ(l.size(), 3u);
  // Unlike the Itaú header, this one carries the file number, as 00007 just before the line
  // number.
  EXPECT_EQ(l[0], Linha(400, {{1, "01REMESSA01"}, {12, B("COBRANCA", 15)}, {27, "0057"}, {31, "00000012345"},
                              {42, "6"}, {47, B("TRANSPORTES ACAO LTDA", 30)}, {77, "104"}, {80, B("C ECON FEDERAL", 15)},
                              {95, "021025"}, {390, "00007"}, {395, "000001"}}));
  // 00000001234567890 with weights 2..9 from the right: 9*3 + 8*4 + 7*5 + 6*6 + 5*7 + 4*8 + 3*9 + 2*2 +
  // 1*3 = 231, a multiple of 11: digit 0.
  string dv = "0";
  EXPECT_EQ(l[1], Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {22, "00000012345"},
                              {33, "6"}, {36, "00"}, {38, B("SN-1", 25)}, {63, "1234567890"}, {73, dv},
                              {77, "NAO RECEBER APOS O VENCIMENTO "}, {107, "09"}, {109, "02"}, {111, B("SN-1", 10)},
                              {121, "111125"}, {127, "0000000015000"}, {140, "104"}, {143, Z(5)}, {148, "09"},
                              {150, "N"}, {151, "011025"}, {161, Z(58)}, {219, "01"}, {221, "00012345678909"},
                              {235, B("JOSE CONCEICAO DA SILVA ARAUJO JUNIOR", 40)},
                              {275, B("RUA SAO JOAO 100 APTO 5", 40)}, {315, B("CENTRO", 12)}, {327, "01310100"},
                              {335, B("SAO PAULO", 15)}, {350, "SP"}, {352, Z(16)}, {390, "0000"}, {394, "1"},
                              {395, "000002"}}));
  EXPECT_EQ(l[2], Linha(400, {{1, "9"}, {395, "000003"}}));
  // A command the bank's movement table does not know is refused, not sent as a new title.
  cobranca.Titulos().Items(0)->TipoOcorrencia = toRemessaOutrasOcorrencias;
  EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }),
            "Ocorrência inválida em remessa - Nosso número: 1234567890 / Seu número: SN-1");
}

// A Caixa title with the 17-digit slip number its bar code carries (the modality 14, then the
// number) goes into both layouts: the files carry the number, whose leading zeros beyond the field
// are dropped. A number whose cut digits are not zeros is refused, never cut.
TEST_F(RemessaTest, Caixa17DigitosNosDoisLayouts) {
  auto t = TituloRemessa("104");
  t->NossoNumero = "14000000000000123";
  t->Carteira = "1";
  cobranca.Titulos().Add(*t);
  cobranca.LayoutArquivo = laCNAB240;
  ASSERT_TRUE(cobranca.GerarRemessa());
  // Dropping the 14 leaves 000000000000123, whose first four zeros are beyond the 11 positions.
  EXPECT_EQ(LeLinhas(cobranca.NomeArquivo)[2].substr(46, 11), "00000000123");
  cobranca.LayoutArquivo = laCNAB400;
  ASSERT_TRUE(cobranca.GerarRemessa());
  // The digit of the 17 digits, weights 2..9 from the right: 3*2 + 2*3 + 1*4 + 4*9 + 1*2 = 54,
  // remainder 10, digit 11 - 10.
  EXPECT_EQ(LeLinhas(cobranca.NomeArquivo)[1].substr(62, 11), "0000000123" "1");
  // Without its prefix, 14000123456789012 still has twelve significant digits, too many for either
  // layout. The last case has 16 digits, so nothing is taken off and the message shows it whole.
  struct Caso {
    const char* nosso;
    TLayoutArquivo layout;
    const char* diz;
  } recusas[] = {
      {"14000123456789012", laCNAB240, "Segmento P, campo NossoNumero (posições 47 a 57): o valor 000123456789012 não cabe em 11 posições"},
      {"14000123456789012", laCNAB400,
       "Detalhe de remessa CNAB400 da Caixa, campo NossoNumero (posições 63 a 72): o valor 000123456789012 não cabe em 10 posições"},
      {"1234567890123456", laCNAB240, "Segmento P, campo NossoNumero (posições 47 a 57): o valor 1234567890123456 não cabe em 11 posições"},
  };
  for (const Caso& c : recusas) {
    SCOPED_TRACE(c.nosso);
    // The title in the list is changed in place, since a refusal leaves the collection as it was
    // and the next case can use it again.
    cobranca.Titulos().Items(0)->NossoNumero = c.nosso;
    cobranca.LayoutArquivo = c.layout;
    EXPECT_EQ(Mensagem([&] { cobranca.GerarRemessa(); }), c.diz);
  }
}

}  // namespace
