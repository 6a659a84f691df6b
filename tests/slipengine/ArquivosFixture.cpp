/*
 * Supplies the collection-file tests with a folder per test, conversion between lines in memory
 * and encoded files, expected lines of fixed width and a filled title. GravaLinhas and LeLinhas
 * are inverses: one encodes and ends lines, the other splits and decodes them. Linha builds the
 * text such a line is compared with, counted in characters and not in bytes.
 */
#include "ArquivosFixture.h"

#include <fstream>
#include <sstream>

#include "rtl/DateUtils.h"
#include "rtl/Utf8.h"

void ArquivosTest::SetUp() {
  pasta_ = std::filesystem::temp_directory_path() /
           ("slipengine-arquivos-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(pasta_);
  std::filesystem::create_directories(pasta_);
}

void ArquivosTest::TearDown() {
  std::filesystem::remove_all(pasta_);
  SlipTest::TearDown();
}

std::string ArquivosTest::GravaLinhas(const std::string& nome, const std::vector<std::string>& linhas) const {
  std::string arquivo = Caminho(nome);
  std::ofstream f(arquivo, std::ios::binary);
  for (const std::string& l : linhas) f << TEncoding::ANSI().GetBytes(l) << "\r\n";
  return arquivo;
}

std::vector<std::string> ArquivosTest::LeLinhas(const std::string& arquivo) const {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string bytes = ss.str();
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  // "AB\r\nCD\r\n" moves inicio from 0 to 4 to 8, the size, so the final CR LF yields no extra
  // empty line. An empty file gives no lines.
  while (inicio < bytes.size()) {
    std::size_t fim = bytes.find("\r\n", inicio);
    if (fim == std::string::npos) {
      // The unfinished rest is still returned as a line, so the caller's comparison can show it.
      ADD_FAILURE() << "the last line has no CR LF";
      fim = bytes.size();
    }
    std::string l = bytes.substr(inicio, fim - inicio);
    // The split is at the pair only, so a lone LF would otherwise hide inside a line.
    EXPECT_EQ(l.find('\n'), std::string::npos);
    linhas.push_back(TEncoding::ANSI().GetString(l));
    inicio = fim + 2;
  }
  return linhas;
}

std::string Linha(int tamanho, const std::vector<std::pair<int, std::string>>& partes) {
  // Positions count characters: an accented letter is one position, as in the bank's file.
  std::vector<std::string> l(static_cast<std::size_t>(tamanho), " ");
  for (const auto& [pos, texto] : partes) {
    std::size_t p = static_cast<std::size_t>(pos - 1);
    // i walks bytes and p walks characters: "Ação" at position 5 has six bytes but fills the four
    // cells 4 to 7. Where parts overlap, the later one wins.
    for (std::size_t i = 0; i < texto.size(); ++p) {
      std::size_t inicio = i;
      rtl::detail::Decode(texto, i);
      // Position 0 ends up here too, as -1 converted to an unsigned size is huge.
      if (p >= l.size()) {
        ADD_FAILURE() << "part at " << pos << " leaves the line";
        break;
      }
      l[p] = texto.substr(inicio, i - inicio);
    }
  }
  std::string r;
  for (const std::string& c : l) r += c;
  return r;
}

std::unique_ptr<TbolTitulo> TituloRemessa(const std::string& banco) {
  auto t = std::make_unique<TbolTitulo>();
  TbolContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo(banco);
  c.CodigoAgencia = "0057";
  c.DigitoAgencia = "3";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  t->Cedente.Nome = "Transportes Ação Ltda";
  t->Cedente.TipoInscricao = tiPessoaJuridica;
  t->Cedente.NumeroCPFCGC = "11222333000181";
  t->Cedente.CodigoCedente = "123456";
  t->SeuNumero = "SN-1";
  t->NossoNumero = "12345678";
  t->Carteira = "109";
  t->NumeroDocumento = "NF123";
  t->DataVencimento = EncodeDate(2025, 11, 11);
  t->DataDocumento = EncodeDate(2025, 10, 1);
  t->ValorDocumento = StrToCurr("150");
  t->ValorMoraJuros = StrToCurr("0,5");
  t->EspecieDocumento = edDuplicataMercantil;
  t->Sacado.TipoInscricao = tiPessoaFisica;
  t->Sacado.NumeroCPFCGC = "12345678909";
  // 37 characters but 42 bytes in UTF-8, so a field cut or padded by bytes comes out different.
  t->Sacado.Nome = "José Conceição da Silva Araújo Júnior";
  t->Sacado.Endereco.Rua = "Rua São João";
  t->Sacado.Endereco.Numero = "100";
  t->Sacado.Endereco.Complemento = "Apto 5";
  t->Sacado.Endereco.Bairro = "Centro";
  t->Sacado.Endereco.SetCEP("01310100");
  t->Sacado.Endereco.Cidade = "São Paulo";
  t->Sacado.Endereco.SetEstado("SP");
  return t;
}
