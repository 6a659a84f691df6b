// Worked examples, one row per bank rule, computed outside the engine by exemplos.py from the
// written rules: every digit of the slip-number digit, the free field, the code, the line and the
// five slip boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "SlipFixture.h"

namespace {

using Linha = std::map<std::string, std::string>;

std::vector<Linha> LeExemplos() {
  std::ifstream f(NORVA_SLIP_EXEMPLOS);
  std::vector<Linha> linhas;
  std::string texto;
  std::vector<std::string> colunas;
  while (std::getline(f, texto)) {
    std::vector<std::string> campos;
    std::stringstream ss(texto);
    for (std::string c; std::getline(ss, c, '\t');)
      campos.push_back(c.size() >= 2 && c.front() == '|' && c.back() == '|' ? c.substr(1, c.size() - 2) : c);
    if (colunas.empty()) {
      colunas = campos;
      continue;
    }
    Linha l;
    for (std::size_t i = 0; i < colunas.size() && i < campos.size(); ++i) l[colunas[i]] = campos[i];
    linhas.push_back(l);
  }
  return linhas;
}

TDateTime Data(const std::string& iso) {
  return EncodeDate(static_cast<Word>(std::stoi(iso.substr(0, 4))), static_cast<Word>(std::stoi(iso.substr(5, 2))),
                    static_cast<Word>(std::stoi(iso.substr(8, 2))));
}

std::unique_ptr<TbolTitulo> TituloDoExemplo(Linha& l) {
  auto t = std::make_unique<TbolTitulo>();
  TbolContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo(l["banco"]);
  c.CodigoAgencia = l["agencia"];
  c.DigitoAgencia = l["dig_agencia"];
  c.PostoAgencia = l["posto"];
  c.NumeroConta = l["conta"];
  c.DigitoConta = l["dig_conta"];
  c.BancoCorrespondente = l["correspondente"];
  c.CodigoAgenciaCorrespondente = l["ag_correspondente"];
  c.TipoConta = l["tipo_conta"];
  c.TipoContrato = l["tipo_contrato"];
  c.NumeroContrato = l["num_contrato"];
  c.DigitoContrato = l["dig_contrato"];
  c.UsoBanco = l["uso_banco"];
  c.ImprimirDigitoBoleto = std::stoi(l["imprimir_digito"]);
  c.NossoNumeroRegraPadrao = std::stoi(l["regra_padrao"]);
  t->Cedente.CodigoConvenio = l["convenio"];
  t->Cedente.CodigoCedente = l["cod_cedente"];
  t->Cedente.DigitoCodigoCedente = l["dig_cedente"];
  t->Cedente.CodigoEmpresaBanco = l["cod_empresa"];
  t->Cedente.Cedente7posicoes = l["cedente7"] == "1";
  t->Carteira = l["carteira"];
  t->NossoNumero = l["nosso_numero"];
  t->Parcela = l["parcela"];
  t->DataJuliana = l["data_juliana"];
  t->CobrancaRegistrada = std::stoi(l["cobranca_registrada"]);
  t->EspecieDocumento = static_cast<TEspecieDocumento>(std::stoi(l["especie"]));
  t->DataDocumento = Data(l["data_documento"]);
  t->DataVencimento = Data(l["vencimento"]);
  t->ValorDocumento = StrToCurr(StringReplace(l["valor"], ".", ",", rfReplaceAll));
  return t;
}

class ExemplosTest : public SlipTest {};

TEST_F(ExemplosTest, CadaBancoDigitoADigito) {
  std::vector<Linha> exemplos = LeExemplos();
  ASSERT_GE(exemplos.size(), 27u) << NORVA_SLIP_EXEMPLOS;
  std::set<std::string> bancos;
  for (Linha& l : exemplos) {
    SCOPED_TRACE(l["caso"]);
    bancos.insert(l["banco"]);
    auto t = TituloDoExemplo(l);
    const TbolRegraBanco* regra = ProcuraRegraBanco(l["banco"]);
    ASSERT_NE(regra, nullptr);
    EXPECT_EQ(t->CalcularDigitoNossoNumero(), l["digito"]);
    EXPECT_EQ(t->DigitoNossoNumero(), l["digito"]);
    EXPECT_EQ(regra->GetCampoLivreCodigoBarra(*t), l["campo_livre"]);
    auto cb = t->CodigoBarra();
    EXPECT_EQ(cb->Codigo(), l["codigo"]);
    EXPECT_EQ(cb->LinhaDigitavel(), l["linha"]);
    std::string ag = "ag?", nn = "nn?", cart = "cart?", esp = "esp?", uso = "uso?";
    FormatarBoleto(*t, ag, nn, cart, esp, uso);
    EXPECT_EQ(ag, l["box_agencia"]);
    EXPECT_EQ(nn, l["box_nosso_numero"]);
    EXPECT_EQ(cart, l["box_carteira"]);
    EXPECT_EQ(esp, l["box_especie"]);
    EXPECT_EQ(uso, l["box_uso"]);
    // The rules change nothing on the title.
    auto depois = TituloDoExemplo(l);
    EXPECT_EQ(t->NossoNumero, depois->NossoNumero);
    EXPECT_EQ(t->Cedente.ContaBancaria.UsoBanco, depois->Cedente.ContaBancaria.UsoBanco);
  }
  EXPECT_EQ(bancos.size(), 27u);
}

TEST_F(ExemplosTest, LinhaDigitavelVoltaAoCodigoEUmDigitoTrocadoFalha) {
  for (Linha& l : LeExemplos()) {
    SCOPED_TRACE(l["caso"]);
    auto cb = TituloDoExemplo(l)->CodigoBarra();
    std::string linha = cb->LinhaDigitavel();
    ASSERT_EQ(linha.size(), 54u);
    for (std::size_t p : {11u, 24u, 37u, 39u}) EXPECT_EQ(linha[p], ' ');
    for (std::size_t p : {5u, 17u, 30u}) EXPECT_EQ(linha[p], '.');
    EXPECT_EQ(CodigoDaLinha(linha), cb->Codigo());
    // A changed digit of the first three fields is caught by the field's digit, a changed general
    // digit always, and one of the fifth field (factor and value) by the general digit. The standard
    // writes remainders 0 and 1 both as general digit 1, so under a 1 a change of the fifth field
    // can go unseen; those lines are left out of that part.
    bool quintoProtegido = linha[38] != '1';
    for (std::size_t p = 0; p < linha.size(); ++p) {
      if (linha[p] == ' ' || linha[p] == '.') continue;
      if (p >= 40 && !quintoProtegido) continue;
      std::string trocada = linha;
      trocada[p] = linha[p] == '9' ? '0' : static_cast<char>(linha[p] + 1);
      EXPECT_THROW(CodigoDaLinha(trocada), std::runtime_error) << "position " << p + 1;
    }
  }
}

}  // namespace
