// libFuzzer target over the return readers. An input starting with 'A', 'B' or 'C' edits a valid
// return (CNAB400 of bank 341, CNAB240 or CNAB400 of bank 104): the rest of the input is a list of
// edits (line, column, byte; or a cut). Any other input is read as a file as it stands. Every
// file must be read or refused with an error of the engine; anything else is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "rtl/DateUtils.h"
#include "slipengine/bolCaixa104.h"
#include "slipengine/bolCnab400.h"
#include "slipengine/bolCobranca.h"
#include "slipengine/bolFontes.h"

namespace {

TbolTitulo& Titulo() {
  static TbolTitulo t;
  static bool pronto = false;
  if (!pronto) {
    pronto = true;
    t.Cedente.ContaBancaria.Banco.SetCodigo("341");
    t.Cedente.ContaBancaria.CodigoAgencia = "0057";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    t.Cedente.Nome = "CEDENTE";
    t.NossoNumero = "1";
    t.OcorrenciaOriginal = "06";
    t.DataVencimento = EncodeDate(2025, 11, 11);
    t.DataCredito = EncodeDate(2025, 11, 12);
    t.ValorDocumento = Currency(150);
  }
  return t;
}

std::vector<std::string> Base(char tipo) {
  TbolCobranca origem;
  origem.DataArquivo = EncodeDate(2025, 10, 3);
  origem.NumeroArquivo = 1;
  TbolContextoRegistro c;
  c.Cobranca = &origem;
  c.Titulo = &Titulo();
  c.Titulos = 2;
  std::vector<std::string> l;
  if (tipo == 'A') {
    l.push_back(MontaRegistro(bolCnab400::HeaderRetorno(), c));
    for (c.Indice = 0; c.Indice < 2; ++c.Indice) l.push_back(MontaRegistro(bolCnab400::DetalheRetorno(), c));
    l.push_back(MontaRegistro(bolFontes::Trailer400(), c));
  } else if (tipo == 'B') {
    auto add = [&](const TbolRegistro& r) {
      l.push_back(MontaRegistro(r, c));
      c.Linhas = static_cast<int>(l.size());
    };
    add(bolCaixa104::HeaderArquivo240());
    l[0][142] = '2';
    add(bolCaixa104::HeaderLote240());
    l[1].replace(8, 3, "T01");
    for (c.Indice = 0; c.Indice < 2; ++c.Indice) {
      add(bolCaixa104::SegmentoT());
      add(bolCaixa104::SegmentoU());
    }
    add(bolCaixa104::TrailerLote240());
    add(bolCaixa104::TrailerArquivo240());
  } else {
    c.Titulos = 1;
    l.push_back(MontaRegistro(bolCaixa104::HeaderRetorno400(), c));
    l.push_back(MontaRegistro(bolCaixa104::DetalheRetorno400(), c));
    l.push_back(MontaRegistro(bolFontes::Trailer400(), c));
  }
  return l;
}

// The one file the inputs are written to, removed when the run ends.
struct ArquivoTemporario {
  std::string nome = "/tmp/slipengine-fuzz-" + std::to_string(::getpid()) + ".ret";
  ~ArquivoTemporario() { std::remove(nome.c_str()); }
};

const std::string& Arquivo() {
  static const ArquivoTemporario arquivo;
  return arquivo.nome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  slipengine::RegistraBancos();
  Arquivo();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes;
  if (size > 0 && (data[0] == 'A' || data[0] == 'B' || data[0] == 'C')) {
    std::vector<std::string> l = Base(static_cast<char>(data[0]));
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      std::string& linha = l[data[i] % l.size()];
      std::size_t coluna = (static_cast<std::size_t>(data[i + 1]) << 1) % (linha.size() + 1);
      if (data[i + 2] == 0xFF)
        linha.resize(coluna);
      else if (data[i + 2] == 0xFE && l.size() > 1)
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(data[i] % l.size()));
      else if (coluna < linha.size())
        linha[coluna] = static_cast<char>(data[i + 2]);
    }
    for (const std::string& linha : l) bytes += linha + "\r\n";
  } else {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  std::ofstream(Arquivo(), std::ios::binary | std::ios::trunc) << bytes;
  TbolCobranca cobranca;
  cobranca.NomeArquivo = Arquivo();
  try {
    cobranca.LerRetorno();
  } catch (const Exception& e) {
    if (e.Message().empty()) std::abort();
  }
  return 0;
}
