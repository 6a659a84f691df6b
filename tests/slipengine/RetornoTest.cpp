// Return files: written through the return layouts and read back, written by hand, cut short,
// of another layout, and mutated at random.
#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <random>

#include "ArquivosFixture.h"
#include "rtl/DateUtils.h"
#include "slipengine/bolCaixa104.h"
#include "slipengine/bolCnab400.h"
#include "slipengine/bolFontes.h"

namespace {

using std::string;

// Fills a zeroed amount field of 13 positions. The handwritten details need it because an amount
// field left blank is refused as a conversion error, as ValoresDoDetalhe shows, so each amount the
// reader converts must hold digits even when it is zero.
string Z(int n) { return string(static_cast<std::size_t>(n), '0'); }

// Lines of 400 positions written by hand, each with its sequence at 395-400 (its last six, blank
// by hand) as the bank numbers every record of a file.
std::vector<string> Numeradas(std::vector<string> linhas) {
  // Works on the by-value copy, so the caller's lines keep their old endings. Each line must have
  // at least 6 bytes, and the number must fit in 6 digits: the first line gets "000001" and the
  // twelfth "000012".
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    string n = std::to_string(i + 1);
    // The place is counted from the end, which on a line of 400 bytes is index 394, position 395.
    // Whatever stood there is overwritten, so the call also serves to renumber lines after one was
    // removed.
    linhas[i].replace(linhas[i].size() - 6, 6, string(6 - n.size(), '0') + n);
  }
  return linhas;
}

// Holds the builders that turn titles into the lines of a return file. Each builder writes from a
// separate TbolCobranca of its own, so what a test finds in cobranca afterwards came from the file
// and not from the object that wrote it.
class RetornoTest : public ArquivosTest {
 protected:
  // The reading side. Several tests read many files in turn through this one object, which works
  // because a new reading replaces the titles of the one before.
  TbolCobranca cobranca;

  // A CNAB400 return of the titles written through the layouts of the reader.
  std::vector<string> Retorno400(const TbolRegistro& header, const TbolRegistro& detalhe,
                                 const std::vector<TbolTitulo*>& titulos) {
    // The date and number set on origem are the ones the tests expect back from the header: 3
    // October 2025 and 12.
    TbolCobranca origem;
    origem.DataArquivo = EncodeDate(2025, 10, 3);
    origem.NumeroArquivo = 12;
    TbolContextoRegistro c;
    c.Cobranca = &origem;
    // The header is built with the first title in the context, before any detail, so titulos must
    // have at least one element; an empty vector would be indexed out of range here.
    c.Titulo = titulos[0];
    std::vector<string> linhas{MontaRegistro(header, c)};
    for (TbolTitulo* t : titulos) {
      c.Titulo = t;
      linhas.push_back(MontaRegistro(detalhe, c));
      // Advanced after each detail so that the records get consecutive sequences. With three
      // titles the details are numbered 000002 to 000004 and the trailer 000005, which is what
      // LinhasQueNaoConferemRecusadas relies on.
      ++c.Indice;
    }
    // Set only once the details are written, just before the trailer, the record built last from
    // this context.
    c.Titulos = static_cast<int>(titulos.size());
    linhas.push_back(MontaRegistro(bolFontes::Trailer400(), c));
    return linhas;
  }
  std::vector<string> Retorno341(const std::vector<TbolTitulo*>& titulos) {
    return Retorno400(bolCnab400::HeaderRetorno(), bolCnab400::DetalheRetorno(), titulos);
  }
  std::vector<string> Retorno104(const std::vector<TbolTitulo*>& titulos) {
    return Retorno400(bolCaixa104::HeaderRetorno400(), bolCaixa104::DetalheRetorno400(), titulos);
  }

  // Builds one file with one batch: file header, batch header, a T and a U segment for each title,
  // batch trailer, file trailer. Two titles give 8 lines, the T segments at indexes 2 and 4 and
  // the U segments at 3 and 5; the tests below edit lines by these indexes. As with Retorno400,
  // titulos must not be empty.
  std::vector<string> Retorno240(const std::vector<TbolTitulo*>& titulos) {
    TbolCobranca origem;
    origem.DataArquivo = EncodeDate(2025, 10, 4);
    origem.NumeroArquivo = 3;
    TbolContextoRegistro c;
    c.Cobranca = &origem;
    c.Titulo = titulos[0];
    std::vector<string> linhas;
    // Linhas is updated after the push, so while a record is being built it holds the number of
    // lines already before it: 0 for the file header, 6 for the batch trailer of a file with two
    // titles.
    auto add = [&](const TbolRegistro& r) {
      linhas.push_back(MontaRegistro(r, c));
      c.Linhas = static_cast<int>(linhas.size());
    };
    add(bolCaixa104::HeaderArquivo240());
    // Index 142 is position 143 of the file header. The layout's record is turned into a return by
    // the "2"; OutrosLayoutsEBancosSemLeitor puts "1" there and the reader refuses the file as not
    // being a return.
    linhas[0].replace(142, 1, "2");
    add(bolCaixa104::HeaderLote240());
    // Positions 9 to 11 of the batch header must read "T01" for the batch to be taken as a
    // collection return; Caixa240SegmentoTSemU puts "T02" there and is refused.
    linhas[1].replace(8, 3, "T01");
    for (TbolTitulo* t : titulos) {
      c.Titulo = t;
      add(bolCaixa104::SegmentoT());
      add(bolCaixa104::SegmentoU());
      ++c.Indice;
    }
    add(bolCaixa104::TrailerLote240());
    add(bolCaixa104::TrailerArquivo240());
    return linhas;
  }

  // Starts from the fixture's remittance title and sets what a bank would report. Values the tests
  // expect but which are not set here, such as the 0,5 of ValorMoraJuros, come from TituloRemessa.
  // The amounts differ from one another, so a reader that mixes two fields up is noticed.
  std::unique_ptr<TbolTitulo> Pago(const string& banco, const string& nosso, const string& ocorrencia) {
    auto t = TituloRemessa(banco);
    t->NossoNumero = nosso;
    // The two-digit code as the bank writes it. The reader turns it into TipoOcorrencia, which is
    // what the tests compare: "06" comes back as toRetornoLiquidado and "02" as
    // toRetornoRegistroConfirmado.
    t->OcorrenciaOriginal = ocorrencia;
    t->DataCredito = EncodeDate(2025, 11, 12);
    t->ValorDespesaCobranca = StrToCurr("2,5");
    t->ValorIOF = StrToCurr("0,1");
    t->ValorAbatimento = StrToCurr("1");
    t->ValorDesconto = StrToCurr("3");
    t->ValorOutrosCreditos = StrToCurr("0,02");
    t->ValorOutrasDespesas = StrToCurr("0,07");
    t->MotivoRejeicaoComando = "A1";
    // The accent is there on purpose: the layouts write the name without it, and the round trips
    // expect "JOSE DA SILVA" back.
    t->Sacado.Nome = "JOSÉ DA SILVA";
    return t;
  }
};

// Round trip: Retorno341 writes the titles, GravaLinhas puts them in a file and LerRetorno has to
// recover header and details. It proves that writer and reader agree with each other;
// Itau400EscritoAMao checks the reader against positions typed by hand.
TEST_F(RetornoTest, Itau400LidoDeVolta) {
  auto a = Pago("341", "00000001", "06");
  auto b = Pago("341", "00000002", "02");
  // Gives the second title another species than the first, so the test sees that the species is
  // read from each detail.
  b->EspecieDocumento = edOutros;
  cobranca.NomeArquivo = GravaLinhas("ret341.txt", Retorno341({a.get(), b.get()}));
  EXPECT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2025, 10, 3));
  EXPECT_EQ(cobranca.NumeroArquivo, 12);
  ASSERT_EQ(cobranca.Titulos().Count(), 2);
  const TbolTitulo& t = *cobranca.Titulos().Items(0);
  EXPECT_EQ(t.Cedente.Nome, "TRANSPORTES ACAO LTDA");
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "341");
  EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(t.Cedente.NumeroCPFCGC, "11222333000181");
  EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia, "0057");
  EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "12345");
  // For 341 the reader gives the account number as the assignor's code too, with the account's
  // digit as the code's digit. The CNAB240 round trip of 104 expects two different values there.
  EXPECT_EQ(t.Cedente.CodigoCedente, "12345");
  EXPECT_EQ(t.Cedente.DigitoCodigoCedente, "6");
  EXPECT_EQ(t.NossoNumero, "00000001");
  EXPECT_EQ(Trim(t.SeuNumero), "SN-1");
  EXPECT_EQ(t.Carteira, "109");
  EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
  EXPECT_EQ(t.ValorDocumento, StrToCurr("150"));
  EXPECT_EQ(t.ValorDespesaCobranca, StrToCurr("2,5"));
  EXPECT_EQ(t.ValorIOF, StrToCurr("0,1"));
  EXPECT_EQ(t.ValorAbatimento, StrToCurr("1"));
  EXPECT_EQ(t.ValorDesconto, StrToCurr("3"));
  EXPECT_EQ(t.ValorMoraJuros, StrToCurr("0,5"));
  EXPECT_EQ(t.ValorOutrosCreditos, StrToCurr("0,02"));
  EXPECT_EQ(t.DataCredito, EncodeDate(2025, 11, 12));
  EXPECT_EQ(Trim(t.Sacado.Nome), "JOSE DA SILVA");
  // The reader has no kind of inscription for the payer in this layout and leaves tiOutro, while
  // the CNAB240 round trip gets tiPessoaFisica.
  EXPECT_EQ(t.Sacado.TipoInscricao, tiOutro);
  const TbolTitulo& u = *cobranca.Titulos().Items(1);
  EXPECT_EQ(u.TipoOcorrencia, toRetornoRegistroConfirmado);
  EXPECT_EQ(u.EspecieDocumento, edOutros);
}

// Positions given to Linha are 1-based, as in the bank layouts. The values here are chosen at the
// edges: blanks around the file number and in front of an amount, a name padded with blanks, and
// dates on both sides of the century change.
TEST_F(RetornoTest, Itau400EscritoAMao) {
  string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "TRANSPORTADORA  "}, {77, "341"}, {95, "010170"},
                              {109, "  42 "}});
  string detalhe = Linha(400, {{1, "1"}, {2, "01"}, {4, "00012345678909"}, {18, "0057"}, {24, "12345"}, {29, "6"},
                               {38, "MEU-1"}, {63, "00000099"}, {83, "109"}, {109, "34"}, {153, "0000000020000"},
                               {174, "99"}, {176, Z(13)}, {215, Z(13)}, {228, Z(13)}, {241, Z(13)}, {267, Z(13)},
                               {280, "          125"}, {296, "311269"}, {325, "PAGADOR ÚNICO"}});
  cobranca.NomeArquivo = GravaLinhas("mao.txt", Numeradas({header, detalhe, Linha(400, {{1, "9"}})}));
  ASSERT_TRUE(cobranca.LerRetorno());
  // Two-digit years turn at 70: "010170" in the header is 1 January 1970, while the "311269" of
  // the credit date below is 31 December 2069.
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(1970, 1, 1));
  EXPECT_EQ(cobranca.NumeroArquivo, 42);
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  const TbolTitulo& t = *cobranca.Titulos().Items(0);
  EXPECT_EQ(t.Cedente.Nome, "TRANSPORTADORA");
  EXPECT_EQ(t.Cedente.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(t.TipoOcorrencia, toRetornoDespesasProtesto);
  EXPECT_EQ(t.EspecieDocumento, edOutros);
  EXPECT_EQ(t.ValorDocumento, StrToCurr("200"));
  // Amount fields count centavos and may be padded with blanks on the left: "          125" is
  // 1,25, just as "0000000020000" above is 200.
  EXPECT_EQ(t.ValorOutrosCreditos, StrToCurr("1,25"));
  EXPECT_EQ(t.DataCredito, EncodeDate(2069, 12, 31));
  EXPECT_EQ(Trim(t.Sacado.Nome), "PAGADOR ÚNICO");  // Windows-1252 in the file
  // A file that starts with a UTF-8 byte-order mark is read as UTF-8.
  {
    // The block closes the stream, and so flushes the file, before LerRetorno opens it by name.
    // Binary mode keeps the line ends exactly as written below.
    std::ofstream f(Caminho("bom.txt"), std::ios::binary);
    const std::vector<string> l = Numeradas({header, detalhe, Linha(400, {{1, "9"}})});
    // Three kinds of line end in one file: LF, CR alone and CR LF. The mark itself must not count
    // as positions of the header, or each of its fields would be read three bytes late.
    f << "\xEF\xBB\xBF" << l[0] << "\n" << l[1] << "\r" << l[2] << "\r\n";
  }
  cobranca.NomeArquivo = Caminho("bom.txt");
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  EXPECT_EQ(Trim(cobranca.Titulos().Items(0)->Sacado.Nome), "PAGADOR ÚNICO");
  // A malformed amount fails the conversion.
  string ruim = detalhe;
  // Index 152 is position 153, where the 13 positions of ValorDocumento begin. The replacement has
  // the same width, so the line stays at 400 and only the conversion of the amount can fail.
  ruim.replace(152, 13, "00000000200X0");
  cobranca.NomeArquivo = GravaLinhas("ruim.txt", Numeradas({header, ruim, Linha(400, {{1, "9"}})}));
  EXPECT_THROW(cobranca.LerRetorno(), EConvertError);
}

// Each title keeps the assignor of its own line, also where lines of one file differ; the whole
// title is made once and stays the same object.
TEST_F(RetornoTest, CadaTituloComOCedenteDaSuaLinha) {
  string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "TRANSPORTADORA"}, {77, "341"}, {95, "021025"},
                              {109, "    7"}});
  // Only inscription kind, agency, account and title number vary; the rest is the same on each
  // line, so a difference found later can be traced to one of these four.
  auto detalhe = [](const string& inscricao, const string& agencia, const string& conta, const string& nosso) {
    return Linha(400, {{1, "1"}, {2, inscricao}, {4, "11222333000181"}, {18, agencia}, {24, conta}, {29, "6"},
                       {38, "SN-" + nosso}, {63, nosso}, {83, "109"}, {109, "06"}, {153, "0000000010050"},
                       {174, "01"}, {176, Z(13)}, {215, Z(13)}, {228, Z(13)}, {241, Z(13)}, {267, Z(13)},
                       {280, Z(13)}, {296, "000000"}, {325, "PAGADOR " + nosso}});
  };
  // The order matters. The second line changes kind, agency and account together, the third goes
  // back to the first assignor, the fourth repeats it, the fifth changes only the account and the
  // sixth only the agency. Reusing the assignor of the line before after comparing just some of
  // the fields would give a wrong one here.
  cobranca.NomeArquivo = GravaLinhas("cedentes.txt", Numeradas({header, detalhe("02", "0057", "12345", "00000001"),
                                                                detalhe("01", "0099", "54321", "00000002"),
                                                                detalhe("02", "0057", "12345", "00000003"),
                                                                detalhe("02", "0057", "12345", "00000004"),
                                                                detalhe("02", "0057", "12346", "00000005"),
                                                                detalhe("02", "0058", "12346", "00000006"),
                                                                Linha(400, {{1, "9"}})}));
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 6);
  struct Esperado {
    TTipoInscricao inscricao;
    const char *agencia, *conta, *nosso;
  } esperados[] = {{tiPessoaJuridica, "0057", "12345", "00000001"},
                   {tiPessoaFisica, "0099", "54321", "00000002"},
                   {tiPessoaJuridica, "0057", "12345", "00000003"},
                   {tiPessoaJuridica, "0057", "12345", "00000004"},
                   {tiPessoaJuridica, "0057", "12346", "00000005"},
                   {tiPessoaJuridica, "0058", "12346", "00000006"}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Esperado& e = esperados[i];
    const TbolTitulo& t = *cobranca.Titulos().Items(i);
    EXPECT_EQ(t.Cedente.Nome, "TRANSPORTADORA");
    EXPECT_EQ(t.Cedente.TipoInscricao, e.inscricao);
    EXPECT_EQ(t.Cedente.NumeroCPFCGC, "11222333000181");
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "341");
    EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia, e.agencia);
    EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, e.conta);
    EXPECT_EQ(t.Cedente.CodigoCedente, e.conta);
    EXPECT_EQ(t.Cedente.DigitoCodigoCedente, "6");
    EXPECT_EQ(t.NossoNumero, e.nosso);
    EXPECT_EQ(Trim(t.SeuNumero), string("SN-") + e.nosso);
    EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(t.ValorDocumento, StrToCurr("100,5"));
    // The credit date "000000" means not set and is read as 0, not as an error.
    EXPECT_EQ(t.DataCredito, 0);
    EXPECT_EQ(Trim(t.Sacado.Nome), string("PAGADOR ") + e.nosso);
    EXPECT_EQ(t.Sacado.TipoInscricao, tiOutro);
    // What a return does not carry is as on a new title.
    EXPECT_EQ(t.LocalPagamento, TbolTitulo().LocalPagamento);
    EXPECT_EQ(t.DataVencimento, 0);
    EXPECT_EQ(t.Instrucoes().Count(), 0);
  }
  TbolTitulo* segundo = cobranca.Titulos().Items(1);
  // Asking twice for the same index must give the same pointer, so callers can keep it and look it
  // up again with IndexOf.
  EXPECT_EQ(cobranca.Titulos().Items(1), segundo);
  EXPECT_EQ(cobranca.Titulos().IndexOf(segundo), 1);
  EXPECT_EQ(cobranca.Titulos().FindInstanceOf<TbolTitulo>(), 0);
  // Remove gives back the index the title had, and the later titles move down by one: index 1 now
  // holds "00000003". The pointer is not used after this.
  EXPECT_EQ(cobranca.Titulos().Remove(segundo), 1);
  ASSERT_EQ(cobranca.Titulos().Count(), 5);
  EXPECT_EQ(cobranca.Titulos().Items(1)->NossoNumero, "00000003");
  // Reading again replaces the titles.
  ASSERT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.Titulos().Count(), 6);
  EXPECT_EQ(cobranca.Titulos().Items(2)->Cedente.ContaBancaria.CodigoAgencia, "0057");
}

// A long return whose first k lines end with LF and the others with CR LF, for k from 0 to 401:
// a CR LF falls at every offset, also split across the reads of the file; and one ended by CR.
TEST_F(RetornoTest, LongoComFinsDeLinhaMisturados) {
  string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "TRANSPORTADORA"}, {77, "341"}, {95, "021025"}, {109, "    7"}});
  std::vector<string> linhas{header};
  // With header and trailer this makes 1202 lines of 402 bytes when they end with CR LF, about 480
  // KB.
  const int titulos = 1200;
  for (int i = 0; i < titulos; ++i) {
    // Starting from 10000000 keeps each number at 8 digits, so it fills its field and the lines
    // differ only in their digits.
    string nosso = std::to_string(10000000 + i);
    linhas.push_back(Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {24, "12345"},
                                 {29, "6"}, {38, "SN-" + nosso}, {63, nosso}, {83, "109"}, {109, "06"},
                                 {153, "0000000010050"}, {176, Z(13)}, {215, Z(13)}, {228, Z(13)}, {241, Z(13)},
                                 {267, Z(13)}, {280, Z(13)}, {296, "000000"}, {325, "PAGADOR " + nosso}}));
  }
  linhas.push_back(Linha(400, {{1, "9"}}));
  linhas = Numeradas(linhas);
  string texto;
  for (std::size_t k = 0; k <= 402; ++k) {
    SCOPED_TRACE(k);
    texto.clear();
    // Each line that ends with LF alone moves what follows back by one byte. Since a line with CR
    // LF takes 402 bytes, the 402 values of k from 0 to 401 move the later lines through a whole
    // line's length. The value 402 is kept for the file that uses CR throughout.
    for (std::size_t i = 0; i < linhas.size(); ++i) texto += linhas[i] + (k == 402 ? "\r" : i < k ? "\n" : "\r\n");
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(Caminho("misturado.txt"), std::ios::binary) << texto;
    cobranca.NomeArquivo = Caminho("misturado.txt");
    ASSERT_TRUE(cobranca.LerRetorno());
    ASSERT_EQ(cobranca.Titulos().Count(), titulos);
    // Samples the two ends and the lines near 128 KiB and 256 KiB. With k at 0, title 325 takes
    // bytes 131052 to 131453, around 131072. With k at 361, the line of title 651 starts at byte
    // 261743, so its CR is byte 262143 and its LF byte 262144, one on each side of the 256 KiB
    // mark.
    for (int i : {0, 325, 326, 651, 652, titulos - 1}) {
      const TbolTitulo& t = *cobranca.Titulos().Items(i);
      ASSERT_EQ(t.NossoNumero, std::to_string(10000000 + i));
      ASSERT_EQ(Trim(t.Sacado.Nome), "PAGADOR " + std::to_string(10000000 + i));
    }
  }
}

TEST_F(RetornoTest, ArquivoCortadoRecusado) {
  auto a = Pago("341", "00000001", "06");
  std::vector<string> linhas = Retorno341({a.get(), a.get(), a.get()});
  linhas.pop_back();  // the trailer is lost: the last title would be taken for it
  cobranca.NomeArquivo = GravaLinhas("cortado.txt", linhas);
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "O arquivo " + cobranca.NomeArquivo + " está incompleto: a linha 4, a última, não é o registro trailer (tipo 9)");

  auto t = Pago("104", "1400000001", "06");
  std::vector<string> l240 = Retorno240({t.get(), t.get()});
  std::vector<string> sem = l240;
  // Drops only the file trailer. The batch trailer is then the last line, and it must not be
  // accepted as the end of the file.
  sem.pop_back();
  cobranca.NomeArquivo = GravaLinhas("c240.txt", sem);
  EXPECT_THROW(cobranca.LerRetorno(), Exception);
  // A file that lost two lines of its batch, trailers intact: the counts do not match.
  std::vector<string> menos = l240;
  menos.erase(menos.begin() + 4, menos.begin() + 6);
  cobranca.NomeArquivo = GravaLinhas("m240.txt", menos);
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "O arquivo " + cobranca.NomeArquivo +
                " está incompleto ou não confere na linha 5: o trailer de lote conta 6 registros e o lote tem 4");
}

// A return whose lines do not match the layout, or whose sequences and counts disagree with its
// lines, is refused naming the line, and no title is read from it: a damaged, missing or repeated
// detail line would otherwise change the titles without a word.
TEST_F(RetornoTest, LinhasQueNaoConferemRecusadas) {
  auto a = Pago("341", "00000001", "06");
  auto b = Pago("341", "00000002", "06");
  auto c = Pago("341", "00000003", "06");
  auto k = Pago("104", "0000000123", "21");
  k->Carteira = "9";
  auto t = Pago("104", "1400000001", "06");
  const std::vector<string> r341 = Retorno341({a.get(), b.get(), c.get()});  // 5 lines
  const std::vector<string> r104 = Retorno104({k.get(), k.get()});            // 4 lines
  const std::vector<string> r240 = Retorno240({t.get(), t.get()});            // 8 lines
  // The batch's trailers counting the lines the batch and the file have now.
  auto recontadas = [](std::vector<string> l) {
    const string n = std::to_string(l.size()), lote = std::to_string(l.size() - 2);
    l[l.size() - 2].replace(17, 6, string(6 - lote.size(), '0') + lote);
    l[l.size() - 1].replace(23, 6, string(6 - n.size(), '0') + n);
    return l;
  };
  // Takes a 0-based index, while the expected messages count lines from 1.
  auto sem = [](std::vector<string> l, std::size_t i) {
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
    return l;
  };
  auto repetida = [](std::vector<string> l, std::size_t i) {
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), l[i]);
    return l;
  };
  // Mixes two bases: i is a 0-based line, posicao a 1-based position as in the layouts. The text
  // replaces its own width in bytes, so the line keeps its length.
  auto trocada = [](std::vector<string> l, std::size_t i, std::size_t posicao, const string& texto) {
    l[i].replace(posicao - 1, texto.size(), texto);
    return l;
  };
  // Each case leaves one disagreement for the reader to find. Renumbering after a lost detail
  // makes the sequences right, so only the trailer's count tells. In the last case the second
  // title's T is removed and the segments are renumbered 00001, 00002, 00003 with the counts
  // corrected, so that only the pairing of U with T is wrong.
  struct Caso {
    const char* nome;
    std::vector<string> linhas;
    const char* diz;  // after "O arquivo NAME está incompleto ou não confere na linha "
  } casos[] = {
      {"341 detalhe repetido", repetida(r341, 1), "3: o número sequencial do registro é \"000002\" e devia ser 000003"},
      {"341 detalhe perdido", sem(r341, 2), "3: o número sequencial do registro é \"000004\" e devia ser 000003"},
      {"341 detalhe perdido e os outros renumerados", trocada(Numeradas(sem(r341, 2)), 3, 395, "000005"),
       "4: o trailer conta \"000005\" registros e o arquivo tem 4"},
      {"341 registro de outro tipo", trocada(r341, 2, 1, "4"),
       "3: o registro é do tipo \"4\", e entre o header e o trailer só há detalhes (tipo 1)"},
      {"104 CNAB400 detalhe repetido", repetida(r104, 1),
       "3: o número sequencial do registro é \"000002\" e devia ser 000003"},
      {"104 CNAB400 tipo danificado", trocada(r104, 2, 1, "7"),
       "3: o registro é do tipo \"7\", e entre o header e o trailer só há detalhes (tipo 1)"},
      {"240 segmento que não é T nem U", trocada(r240, 4, 14, "Y"),
       "5: o registro de tipo \"3\" e segmento \"Y\" não é um segmento T ou U de detalhe do lote"},
      {"240 trailer de lote no meio", trocada(r240, 2, 8, "5"),
       "3: o registro de tipo \"5\" e segmento \"T\" não é um segmento T ou U de detalhe do lote"},
      {"240 segmento U repetido", recontadas(repetida(r240, 3)),
       "5: o número sequencial no lote é \"00002\" e devia ser 00003"},
      {"240 segmento U depois do U de outro título",
       recontadas(trocada(trocada(sem(r240, 4), 3, 9, "00002"), 4, 9, "00003")),
       "5: o segmento U (sequência 00003) não vem depois do segmento T do seu título"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    cobranca.NomeArquivo = GravaLinhas("nao-confere.txt", caso.linhas);
    EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
              "O arquivo " + cobranca.NomeArquivo + " está incompleto ou não confere na linha " + caso.diz);
    // Zero even where sound details come before the bad line, so the whole file is checked before
    // the first title is added.
    EXPECT_EQ(cobranca.Titulos().Count(), 0);
  }
}

// A line that does not conform refuses the file also when a field before it fails its
// conversion: no title is read and the file's date and number stay as they were. Without it, the
// field's failure stops the reading and the titles before it stay.
TEST_F(RetornoTest, LinhaQueNaoConfereAntesDaConversao) {
  auto a = Pago("341", "00000001", "06");
  auto b = Pago("341", "00000002", "06");
  auto c = Pago("341", "00000003", "06");
  std::vector<string> l = Retorno341({a.get(), b.get(), c.get()});
  // Index 2 is the third line of the file, after the header and the first title; its width stays
  // 400.
  l[2].replace(152, 13, "00000000200X0");  // the second title's amount
  std::vector<string> outroTipo = l;
  outroTipo[3].replace(0, 1, "4");
  // Values that no file here contains, so a header applied before the refusal would be noticed.
  cobranca.DataArquivo = EncodeDate(2000, 1, 1);
  cobranca.NumeroArquivo = 77;
  cobranca.NomeArquivo = GravaLinhas("dois-erros.txt", outroTipo);
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "O arquivo " + cobranca.NomeArquivo + " está incompleto ou não confere na linha 4: o registro é do tipo "
            "\"4\", e entre o header e o trailer só há detalhes (tipo 1)");
  EXPECT_EQ(cobranca.Titulos().Count(), 0);
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2000, 1, 1));
  EXPECT_EQ(cobranca.NumeroArquivo, 77);

  cobranca.NomeArquivo = GravaLinhas("um-erro.txt", l);
  EXPECT_THROW(cobranca.LerRetorno(), EConvertError);
  // Once the structure agrees, reading goes in order and stops at the failing field. The first
  // title and the header's date and number are already in place, and the title that failed is not
  // added.
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  EXPECT_EQ(cobranca.Titulos().Items(0)->NossoNumero, "00000001");
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2025, 10, 3));
  EXPECT_EQ(cobranca.NumeroArquivo, 12);
}

// Each U segment goes to the T segment whose sequence comes just before its own: a title whose
// T has no U takes no values of the next title's U.
TEST_F(RetornoTest, Caixa240UDoTituloPelaSequencia) {
  auto a = Pago("104", "1400000001", "06");
  auto b = Pago("104", "1400000002", "06");
  // Amount and date are made different from those of the first title, whose own U is removed
  // below. If they turned up on it, the U was given to the wrong T.
  b->ValorMoraJuros = StrToCurr("7,77");
  b->DataCredito = EncodeDate(2025, 11, 20);
  std::vector<string> l = Retorno240({a.get(), b.get()});
  // Seven lines remain: T of the first title, then T and U of the second, between the headers and
  // trailers. Sequences at positions 9 to 13 and both counts are rewritten, 5 for the batch and 7
  // for the file, because the reader would otherwise refuse the file before pairing anything.
  l.erase(l.begin() + 3);        // the first title's U
  l[3].replace(8, 5, "00002");   // the second title's T, then its U
  l[4].replace(8, 5, "00003");
  l[5].replace(17, 6, "000005");
  l[6].replace(23, 6, "000007");
  cobranca.NomeArquivo = GravaLinhas("pares.txt", l);
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 2);
  EXPECT_EQ(cobranca.Titulos().Items(0)->NossoNumero, "1400000001");
  EXPECT_EQ(cobranca.Titulos().Items(0)->ValorMoraJuros, Currency(0));
  // Values that only the U carries stay as on a new title, zero here, instead of being an error.
  EXPECT_EQ(cobranca.Titulos().Items(0)->DataCredito, 0);
  EXPECT_EQ(cobranca.Titulos().Items(1)->NossoNumero, "1400000002");
  EXPECT_EQ(cobranca.Titulos().Items(1)->ValorMoraJuros, StrToCurr("7,77"));
  EXPECT_EQ(cobranca.Titulos().Items(1)->DataCredito, EncodeDate(2025, 11, 20));
}

// Round trip of the two-segment layout: number, due date, amount, payer and reason are checked
// together with interest, other expenses and credit date, so both segments of a title have to end
// up in the same object.
TEST_F(RetornoTest, Caixa240LidoDeVolta) {
  auto a = Pago("104", "1400000001", "06");
  a->ValorDocumento = StrToCurr("1234,56");
  auto b = Pago("104", "1400000002", "30");
  cobranca.NomeArquivo = GravaLinhas("r240.txt", Retorno240({a.get(), b.get()}));
  EXPECT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240);
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2025, 10, 4));
  EXPECT_EQ(cobranca.NumeroArquivo, 3);
  ASSERT_EQ(cobranca.Titulos().Count(), 2);
  const TbolTitulo& t = *cobranca.Titulos().Items(0);
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "104");
  EXPECT_EQ(t.Cedente.Nome, "TRANSPORTES ACAO LTDA");
  // Code and account come back at the full width of their fields with the leading zeros kept,
  // unlike the account of the CNAB400 round trip, so comparisons between the two need care.
  EXPECT_EQ(t.Cedente.CodigoCedente, "0000000000123456");
  EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "000000012345");
  EXPECT_EQ(t.NossoNumero, "1400000001");
  EXPECT_EQ(t.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(t.DataVencimento, EncodeDate(2025, 11, 11));
  EXPECT_EQ(t.ValorDocumento, StrToCurr("1234,56"));
  EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
  // Compared without Trim, unlike in the CNAB400 tests: the name from this layout has to arrive
  // without its padding.
  EXPECT_EQ(t.Sacado.Nome, "JOSE DA SILVA");
  EXPECT_EQ(Trim(t.MotivoRejeicaoComando), "A1");
  EXPECT_EQ(t.ValorMoraJuros, StrToCurr("0,5"));
  EXPECT_EQ(t.ValorOutrasDespesas, StrToCurr("0,07"));
  EXPECT_EQ(t.DataCredito, EncodeDate(2025, 11, 12));
  EXPECT_EQ(cobranca.Titulos().Items(1)->TipoOcorrencia, toRetornoRegistroRecusado);
}

TEST_F(RetornoTest, Caixa240SegmentoTSemU) {
  auto a = Pago("104", "1400000001", "02");
  std::vector<string> l = Retorno240({a.get()});
  // With the only U gone the batch has 3 records and the file 5, which the next two lines write
  // into the trailers. A T without a U is a valid title.
  l.erase(l.begin() + 3);  // the U segment
  l[l.size() - 2].replace(17, 6, "000003");
  l[l.size() - 1].replace(23, 6, "000005");
  cobranca.NomeArquivo = GravaLinhas("tsemu.txt", l);
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  EXPECT_EQ(cobranca.Titulos().Items(0)->ValorMoraJuros, Currency(0));
  // A batch that is not a collection return.
  std::vector<string> t02 = Retorno240({a.get()});
  t02[1].replace(8, 3, "T02");
  cobranca.NomeArquivo = GravaLinhas("t02.txt", t02);
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }), "Este não é um lote de retorno de cobrança");
}

TEST_F(RetornoTest, Caixa400Codigo007) {
  // For 104 the file number stands at position 390, not at 109 as for 341.
  string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "CEDENTE"}, {77, "104"}, {95, "311269"}, {390, "00009"}});
  // The detail of 104 also has its own places: an account of 11 positions from 22 with its digit
  // at 33, a three-digit code at 80, and the credit date at 294 instead of 296. Nothing is put at
  // 109, from where the 341 detail takes its occurrence.
  string detalhe = Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {22, "00000012345"},
                               {33, "6"}, {38, "X"}, {63, "0000000123"}, {80, "007"}, {107, "09"},
                               {153, "0000000010000"}, {176, Z(13)}, {215, Z(13)}, {228, Z(13)}, {241, Z(13)},
                               {267, Z(13)}, {280, Z(13)}, {294, "010170"}, {325, "FULANO"}});
  cobranca.NomeArquivo = GravaLinhas("c400.txt", Numeradas({header, detalhe, Linha(400, {{1, "9"}})}));
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  const TbolTitulo& t = *cobranca.Titulos().Items(0);
  EXPECT_EQ(t.TipoOcorrencia, toRetornoDadosAlterados);
  // The code at position 80 is kept as text with its zeros, not turned into the number 7.
  EXPECT_EQ(t.MotivoRejeicaoComando, "007");
  EXPECT_EQ(t.ValorDocumento, StrToCurr("100"));
  EXPECT_EQ(t.DataCredito, EncodeDate(1970, 1, 1));
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2069, 12, 31));
  EXPECT_EQ(cobranca.NumeroArquivo, 9);
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "104");
}

TEST_F(RetornoTest, OutrosLayoutsEBancosSemLeitor) {
  // These lines carry no sequence numbers. The answers expected below depend on the header's kind
  // and bank, so they must come before the sequences are looked at.
  string l400 = Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "237"}});
  cobranca.NomeArquivo = GravaLinhas("237.txt", {l400, l400, Linha(400, {{1, "9"}})});
  EXPECT_FALSE(cobranca.LerRetorno());  // 237 has no return reader
  // Index 76 is position 77, where the bank's code stands. LerRetorno has two ways of saying no:
  // false for 237, an exception with a message for 399 and 998.
  l400.replace(76, 3, "399");
  cobranca.NomeArquivo = GravaLinhas("399.txt", {l400, l400, Linha(400, {{1, "9"}})});
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "Processamento de arquivo retorno não está disponível para o banco 399 - HSBC");
  l400.replace(76, 3, "998");
  cobranca.NomeArquivo = GravaLinhas("998.txt", {l400, l400, l400});
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "Processamento de arquivos remessa / retorno para o banco 998 não está disponível");
  string remessa = Linha(400, {{1, "01REMESSA01"}, {77, "341"}});
  cobranca.NomeArquivo = GravaLinhas("rem.txt", {remessa, remessa, remessa});
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  string l240 = Linha(240, {{1, "104"}, {8, "0"}, {143, "1"}});
  cobranca.NomeArquivo = GravaLinhas("r240.txt", {l240, l240, l240});
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
  // The width of the first line decides the layout: 240 and 400 are known, any other gives this
  // message and leaves LayoutArquivo as laOutro.
  cobranca.NomeArquivo = GravaLinhas("r300.txt", {string(300, 'x'), "a", "b"});
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
  // l400 still names bank 998, which raised an error with three lines. With two lines the result
  // is false, so the number of lines is looked at before the bank.
  cobranca.NomeArquivo = GravaLinhas("curto.txt", {l400, l400});
  EXPECT_FALSE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.Titulos().Count(), 0);
  cobranca.NomeArquivo = Caminho("nao-existe.txt");
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }), "O arquivo " + cobranca.NomeArquivo + " não foi localizado");
}

// Positions are characters of the file: an accented letter (one byte in Windows-1252) before a
// field does not move the field.
TEST_F(RetornoTest, AcentosNaoDeslocamOsCampos) {
  // The replacement must have as many characters as the text it replaces, though it may have more
  // bytes: "AÇÃO" has 4 characters and 6 bytes in UTF-8. After the call a byte index into the line
  // no longer equals its position. If the text is not found, the test is marked failed and the
  // line comes back unchanged.
  auto Acentua = [](string linha, const string& de, const string& para) {
    std::size_t p = linha.find(de);
    EXPECT_NE(p, string::npos) << de;
    return p == string::npos ? linha : linha.replace(p, de.size(), para);
  };
  string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {47, "TRANSPORTES ACAO LTDA"}, {77, "341"},
                              {95, "030125"}, {109, "00042"}});
  header = Acentua(header, "ACAO", "AÇÃO");
  string detalhe = Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {24, "12345"}, {29, "6"},
                               {38, "SÃO-1"}, {63, "00000099"}, {83, "109"}, {109, "06"}, {153, "0000000020000"},
                               {174, "01"}, {176, "0000000000250"}, {215, Z(13)}, {228, Z(13)}, {241, Z(13)},
                               {267, Z(13)}, {280, Z(13)}, {296, "120125"}, {325, "PAGADOR"}});
  cobranca.NomeArquivo = GravaLinhas("acentos341.txt", Numeradas({header, detalhe, Linha(400, {{1, "9"}})}));
  ASSERT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.DataArquivo, EncodeDate(2025, 1, 3));
  EXPECT_EQ(cobranca.NumeroArquivo, 42);
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  const TbolTitulo& t = *cobranca.Titulos().Items(0);
  EXPECT_EQ(t.Cedente.Nome, "TRANSPORTES AÇÃO LTDA");
  EXPECT_EQ(Trim(t.SeuNumero), "SÃO-1");
  EXPECT_EQ(t.NossoNumero, "00000099");
  EXPECT_EQ(t.ValorDocumento, StrToCurr("200"));
  EXPECT_EQ(t.ValorDespesaCobranca, StrToCurr("2,5"));
  EXPECT_EQ(t.DataCredito, EncodeDate(2025, 1, 12));

  // CNAB240: the payer's name (149-188) comes before the collection expense and the reason.
  auto a = Pago("104", "1400000001", "06");
  std::vector<string> l = Retorno240({a.get()});
  l[2] = Acentua(l[2], "JOSE DA SILVA    ", "JOSÉ DA CONCEIÇÃO");  // the same 17 positions
  cobranca.NomeArquivo = GravaLinhas("acentos240.txt", l);
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 1);
  const TbolTitulo& u = *cobranca.Titulos().Items(0);
  EXPECT_EQ(u.Sacado.Nome, "JOSÉ DA CONCEIÇÃO");
  EXPECT_EQ(u.ValorDespesaCobranca, StrToCurr("2,5"));
  EXPECT_EQ(Trim(u.MotivoRejeicaoComando), "A1");
}

// A date field of zeros (or blanks) is a date the bank did not set, as the remittances write an
// unset date: a title registered but not yet paid has no credit date.
TEST_F(RetornoTest, DataZeradaNaoInformada) {
  auto Detalhe341 = [](const string& credito) {
    return Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {24, "12345"}, {29, "6"},
                       {63, "00000001"}, {83, "109"}, {109, "02"}, {153, "0000000015000"}, {176, Z(13)},
                       {215, Z(13)}, {228, Z(13)}, {241, Z(13)}, {267, Z(13)}, {280, Z(13)}, {296, credito}});
  };
  string header341 = Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "341"}, {95, "030125"}, {109, "00001"}});
  auto Detalhe104 = [](const string& credito) {
    return Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {22, "00000012345"}, {33, "6"},
                       {63, "0000000123"}, {80, "001"}, {107, "09"}, {153, "0000000010000"}, {176, Z(13)},
                       {215, Z(13)}, {228, Z(13)}, {241, Z(13)}, {267, Z(13)}, {280, Z(13)}, {294, credito}});
  };
  string header104 = Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "104"}, {95, "030125"}, {390, "00001"}});
  struct Caso {
    const char* nome;
    // The lines are built when the case runs. The CNAB240 case can therefore make its own title,
    // which may be destroyed on return because the lines are copies of its data.
    std::function<std::vector<string>()> linhas;
  } casos[] = {
      {"341 zeros", [&] { return Numeradas({header341, Detalhe341("000000"), Linha(400, {{1, "9"}})}); }},
      {"341 brancos", [&] { return Numeradas({header341, Detalhe341("      "), Linha(400, {{1, "9"}})}); }},
      {"104 CNAB400 zeros",
       [&] { return Numeradas({header104, Detalhe104("000000"), Linha(400, {{1, "9"}})}); }},
      {"104 CNAB240 zeros", [&] {
         auto a = Pago("104", "1400000001", "02");
         a->DataCredito = 0;  // the U segment writes eight zeros
         return Retorno240({a.get()});
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<string> linhas = c.linhas();
    cobranca.NomeArquivo = GravaLinhas("zeros.txt", linhas);
    ASSERT_TRUE(cobranca.LerRetorno());
    ASSERT_EQ(cobranca.Titulos().Count(), 1);
    EXPECT_EQ(cobranca.Titulos().Items(0)->DataCredito, 0);
  }
  // A day 00 of a real month is still a malformed date.
  cobranca.NomeArquivo = GravaLinhas("dia00.txt", Numeradas({header341, Detalhe341("001225"), Linha(400, {{1, "9"}})}));
  EXPECT_THROW(cobranca.LerRetorno(), EConvertError);
}

// Amounts as a return may hold them: digits alone, blanks around them; anything else in the field
// refuses the file. What stands just before the field is not part of it.
TEST_F(RetornoTest, ValoresDoDetalhe) {
  const string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "341"}, {95, "030125"}, {109, "00001"}});
  // Puts the same text in two amount fields, ValorDocumento at 153 and ValorOutrosCreditos at 280,
  // and fills 150 to 152 with characters that would break the conversion if the first field were
  // read from too early.
  auto detalhe = [](const string& valor) {
    return Linha(400, {{1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "0057"}, {24, "12345"}, {29, "6"},
                       {63, "00000001"}, {83, "109"}, {109, "06"}, {150, "9X/"}, {153, valor}, {176, Z(13)},
                       {215, Z(13)}, {228, Z(13)}, {241, Z(13)}, {267, Z(13)}, {280, valor},
                       {296, "000000"}});
  };
  struct Caso {
    // Each text has exactly the 13 positions of the field. The refused ones include "/" and ":",
    // the ASCII neighbours of "0" and "9", which a digit test off by one would let through, a
    // blank between digits, and a wholly blank field, which is an error for amounts though not for
    // dates.
    const char* valor;
    std::int64_t centavos;  // -1: refused
  } casos[] = {
      {"0000000015000", 15000},   {"   0000015000", 15000}, {"15000        ", 15000},
      {"9999999999999", 9999999999999}, {"0000000000000", 0}, {"1234567890123", 1234567890123},
      {"000000/000000", -1},      {"000000:000000", -1},    {"X000000015000", -1},
      {"000000001500X", -1},      {"  150 00     ", -1},    {"             ", -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    cobranca.NomeArquivo = GravaLinhas("valores.txt", Numeradas({header, detalhe(c.valor), Linha(400, {{1, "9"}})}));
    if (c.centavos < 0) {
      EXPECT_THROW(cobranca.LerRetorno(), EConvertError);
      continue;
    }
    ASSERT_TRUE(cobranca.LerRetorno());
    ASSERT_EQ(cobranca.Titulos().Count(), 1);
    // Raw counts ten-thousandths, as Currency stores them, so one centavo is 100: 15000 centavos,
    // or 150,00, is 1500000. Comparing integers keeps the 13-digit values exact.
    EXPECT_EQ(cobranca.Titulos().Items(0)->ValorDocumento.Raw(), c.centavos * 100);
    EXPECT_EQ(cobranca.Titulos().Items(0)->ValorOutrosCreditos.Raw(), c.centavos * 100);
  }
}

// A detail line cut short or a field that is not a number: refused naming the file, the line and
// the field, whatever the layout; nothing is read from a line of the wrong width.
TEST_F(RetornoTest, LinhaCurtaOuCampoMalFormadoRecusadosComLinhaECampo) {
  auto a = Pago("341", "00000001", "06");
  auto c = Pago("104", "1400000001", "06");
  const std::vector<string> r341 = Retorno341({a.get(), a.get()});
  // Two titles in each file, so a refused line can lie in the first title or in the second, after
  // one good title.
  const std::vector<string> r240 = Retorno240({c.get(), c.get()});
  struct Caso {
    const char* nome;
    std::vector<string> base;
    int linha;            // 1-based line changed
    int corte;            // new width of the line, or 0
    int posicao;          // 1-based position of a letter put into a number, or 0
    const char* esperado; // what the message says after the file's name
  } casos[] = {
      {"341 nome do pagador pela metade", r341, 3, 330, 0,
       ", linha 3 (Detalhe de retorno CNAB400): o registro tem 330 posições em vez de 400"},
      {"341 valor pela metade", r341, 2, 160, 0,
       ", linha 2 (Detalhe de retorno CNAB400): o registro tem 160 posições em vez de 400"},
      {"341 valor com letra", r341, 2, 0, 160,
       ", linha 2 (Detalhe de retorno CNAB400), campo ValorDocumento (posições 153 a 165): "},
      {"341 ocorrência com letra", r341, 3, 0, 110,
       ", linha 3 (Detalhe de retorno CNAB400), campo Ocorrencia (posições 109 a 110): "},
      {"240 segmento T curto", r240, 5, 200, 0,
       ", linha 5 (Segmento T): o registro tem 200 posições em vez de 240"},
      {"240 segmento U curto", r240, 4, 120, 0,
       ", linha 4 (Segmento U): o registro tem 120 posições em vez de 240"},
      {"240 data de crédito com letra", r240, 6, 0, 150,
       ", linha 6 (Segmento U), campo DataCredito (posições 146 a 153): "},
      {"240 header de lote curto", r240, 2, 190, 0,
       ", linha 2 (Header de lote CNAB240): o registro tem 190 posições em vez de 240"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    std::vector<string> l = k.base;
    // Refers to a line of the copy l, so the base stays whole for the next case. A case either
    // shortens the line or spoils one digit; the other number is 0 and skips its step.
    string& linha = l[static_cast<std::size_t>(k.linha - 1)];
    if (k.corte) linha.resize(static_cast<std::size_t>(k.corte));
    if (k.posicao) linha[static_cast<std::size_t>(k.posicao - 1)] = 'X';
    cobranca.NomeArquivo = GravaLinhas("malformado.txt", l);
    string mensagem;
    try {
      cobranca.LerRetorno();
    } catch (const EConvertError& e) {
      // The more specific handler has to stand first, since EConvertError is itself an Exception.
      // The two kinds must stay apart: a wrong width is a plain Exception, a letter in a number an
      // EConvertError.
      mensagem = e.Message();
      EXPECT_NE(k.posicao, 0) << "a conversion error for a line of the wrong width";
    } catch (const Exception& e) {
      mensagem = e.Message();
      EXPECT_EQ(k.posicao, 0) << "a letter in a number is a conversion error";
    }
    // rfind with start 0 matches only at the beginning, so this is a prefix test; for a malformed
    // field, the conversion's own words may follow the colon. If nothing was thrown, mensagem is
    // empty and the check fails.
    EXPECT_EQ(mensagem.rfind("O arquivo " + cobranca.NomeArquivo + k.esperado, 0), 0u) << mensagem;
    // The titles before the refused line stay read; none is read from it.
    EXPECT_LE(cobranca.Titulos().Count(), 1);
  }
}

// Files that end with an empty line or the end-of-file character after the trailer are read as
// the trailer ends them; a line with data after the trailer still makes the file incomplete.
TEST_F(RetornoTest, LinhasEmBrancoDepoisDoTrailer) {
  auto a = Pago("341", "00000001", "06");
  auto c = Pago("104", "1400000001", "06");
  struct Caso {
    const char* nome;
    std::vector<string> linhas;
    std::string fim;  // bytes after the last CR LF
  } casos[] = {
      {"341 linha vazia", Retorno341({a.get(), a.get()}), "\r\n"},
      {"341 brancos e EOF", Retorno341({a.get(), a.get()}), "   \r\n\x1A"},
      {"240 duas linhas vazias", Retorno240({c.get(), c.get()}), "\r\n\r\n"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    cobranca.NomeArquivo = GravaLinhas("fim.txt", k.linhas);
    {
      // Opened for append in binary, so the extra bytes follow the last CR LF that GravaLinhas
      // wrote and are not translated. The block closes the stream before the file is read.
      std::ofstream f(cobranca.NomeArquivo, std::ios::binary | std::ios::app);
      f << k.fim;
    }
    ASSERT_TRUE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.Titulos().Count(), 2);
  }
  std::vector<string> depois = Retorno341({a.get()});
  // The file has header, detail and trailer, so the added line is the fourth. It is the last line
  // with data and is not of type 9, which gives the same message as a lost trailer.
  depois.push_back(Linha(400, {{1, "1"}}));
  cobranca.NomeArquivo = GravaLinhas("depois.txt", depois);
  EXPECT_EQ(Mensagem([&] { cobranca.LerRetorno(); }),
            "O arquivo " + cobranca.NomeArquivo + " está incompleto: a linha 4, a última, não é o registro trailer (tipo 9)");
}

// Generated and mutated returns: every one is read or refused with an error of the engine, never
// a crash, a hang or another kind of failure.
TEST_F(RetornoTest, LeitoresResistemAArquivosMutados) {
  auto a = Pago("341", "00000001", "06");
  auto c = Pago("104", "1400000001", "06");
  // Three starting files, used in rotation by i % 3: CNAB400 of 341, CNAB240 of 104 and, added
  // below, CNAB400 of 104. Each is readable before it is mutated.
  std::vector<std::vector<string>> bases{Retorno341({a.get(), a.get()}), Retorno240({c.get(), c.get()})};
  {
    string header = Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "104"}, {95, "010125"}, {390, "00001"}});
    string detalhe = Linha(400, {{1, "1"}, {80, "002"}, {153, Z(13)}, {176, Z(13)}, {215, Z(13)}, {228, Z(13)},
                                 {241, Z(13)}, {267, Z(13)}, {280, Z(13)}, {294, "010125"}});
    bases.push_back(Numeradas({header, detalhe, detalhe, Linha(400, {{1, "9"}})}));
  }
  // The fixed seed gives the same numbers on each run, so a failing round can be repeated.
  std::mt19937 gerador(20251217);
  // Besides digits and letters that occur in record types and segments, it holds the two bytes of
  // "é". They are drawn one at a time, so a line may get half of a UTF-8 character.
  const string alfabeto = "0123456789 9T5U1PQ02RETORNO\xC3\xA9-";
  int lidos = 0, recusados = 0;
  for (int i = 0; i < 1000; ++i) {
    std::vector<string> l = bases[static_cast<std::size_t>(i) % bases.size()];
    // One to four mutations in a round: a single one often reaches deep into the reader, several
    // together mix kinds of damage.
    int mutacoes = 1 + static_cast<int>(gerador() % 4);
    for (int m = 0; m < mutacoes; ++m) {
      std::size_t linha = gerador() % l.size();
      switch (gerador() % 5) {
        case 0:
          // An earlier cut may have left the line empty, and the remainder by its size would then
          // divide by zero.
          if (!l[linha].empty())
            l[linha][gerador() % l[linha].size()] = alfabeto[gerador() % alfabeto.size()];
          break;
        // The new length runs from 0 to the present one, so the line may be emptied or left as it
        // was.
        case 1: l[linha].resize(gerador() % (l[linha].size() + 1)); break;
        case 2: l.insert(l.begin() + static_cast<std::ptrdiff_t>(linha), l[linha]); break;
        case 3:
          // Keeps at least one line, because the next mutation takes a remainder by l.size().
          if (l.size() > 1) l.erase(l.begin() + static_cast<std::ptrdiff_t>(linha));
          break;
        // Adds 0 to 4 zeros, making the line wider than its layout.
        default: l[linha] += string(gerador() % 5, '0'); break;
      }
    }
    cobranca.NomeArquivo = GravaLinhas("fuzz.txt", l);
    // Only the engine's Exception is caught. Anything else, such as a standard library exception,
    // leaves the loop and fails the test. A return of false counts as read, since it is an ordered
    // answer too.
    try {
      cobranca.LerRetorno();
      ++lidos;
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
      ++recusados;
    }
  }
  // Both outcomes must occur. If all files were refused or all were read, the mutations would no
  // longer exercise both the readers and their checks.
  EXPECT_GT(lidos, 0);
  EXPECT_GT(recusados, 0);
}

}  // namespace
