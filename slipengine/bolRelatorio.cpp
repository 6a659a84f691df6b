// TbolCobranca.GerarRelatorio: the collection file and its titles as text lines.
#include "bolArquivos.h"
#include "bolRotinas.h"

namespace {

// The mask groups thousands and fixes two decimals, with a digit before them even for amounts
// below one unit.
std::string Valor(Currency v) { return FormatCurr("#,##0.00", v); }

// Turns the occurrence type into one labelled line. The words are fixed per type and do not depend
// on the bank or on the codes found in its files.
std::string Ocorrencia(TTipoOcorrencia t) {
  const char* texto = nullptr;
  switch (t) {
    case toRemessaRegistrar: texto = "Registrar o título no banco"; break;
    case toRemessaBaixar: texto = "Baixar o título no banco"; break;
    case toRemessaDebitarEmConta: texto = "Debitar em conta"; break;
    case toRemessaConcederAbatimento: texto = "Conceder abatimento"; break;
    case toRemessaCancelarAbatimento: texto = "Cancelar abatimento"; break;
    case toRemessaConcederDesconto: texto = "Conceder desconto"; break;
    case toRemessaCancelarDesconto: texto = "Cancelar desconto"; break;
    case toRemessaAlterarVencimento: texto = "Alterar vencimento"; break;
    case toRemessaProtestar: texto = "Protestar o título"; break;
    case toRemessaCancelarInstrucaoProtesto: texto = "Cancelar instrução de protesto"; break;
    case toRemessaDispensarJuros: texto = "Dispensar juros"; break;
    case toRemessaAlterarNomeEnderecoSacado: texto = "Alterar nome e endereço do sacado"; break;
    case toRemessaOutrasOcorrencias: texto = "Outras ocorrências de remessa"; break;
    case toRetornoRegistroConfirmado: texto = "Registro do título foi confirmado"; break;
    case toRetornoRegistroRecusado: texto = "Registro do título foi recusado"; break;
    case toRetornoComandoRecusado: texto = "Comando recusado"; break;
    case toRetornoLiquidado: texto = "O título foi liquidado"; break;
    case toRetornoBaixado: texto = "O título foi baixado"; break;
    case toRetornoRecebimentoInstrucaoBaixar: texto = "Recebimento de instrução para baixar título"; break;
    case toRetornoBaixaOuLiquidacaoEstornada: texto = "Baixa / liquidação estornada"; break;
    case toRetornoTituloEmSer: texto = "Título em ser"; break;
    case toRetornoRecebimentoInstrucaoConcederAbatimento: texto = "Recebimento de instrução para conceder abatimento"; break;
    case toRetornoAbatimentoConcedido: texto = "Abatimento concedido"; break;
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: texto = "Recebimento de instrução para cancelar abatimento"; break;
    case toRetornoAbatimentoCancelado: texto = "Abatimento cancelado"; break;
    case toRetornoRecebimentoInstrucaoConcederDesconto: texto = "Recebimento de instrução para conceder desconto"; break;
    case toRetornoDescontoConcedido: texto = "Desconto concedido"; break;
    case toRetornoRecebimentoInstrucaoCancelarDesconto: texto = "Recebimento de instrução para cancelar desconto"; break;
    case toRetornoDescontoCancelado: texto = "Desconto cancelado"; break;
    case toRetornoRecebimentoInstrucaoAlterarDados: texto = "Recebimento de instrução para alterar dados"; break;
    case toRetornoDadosAlterados: texto = "Dados alterados"; break;
    case toRetornoRecebimentoInstrucaoAlterarVencimento: texto = "Recebimento de instrução para alterar vencimento"; break;
    case toRetornoVencimentoAlterado: texto = "Vencimento alterado"; break;
    case toRetornoRecebimentoInstrucaoProtestar: texto = "Recebimento de instrução para protestar título"; break;
    case toRetornoProtestado: texto = "Título protestado"; break;
    case toRetornoRecebimentoInstrucaoSustarProtesto: texto = "Recebimento de instrução para sustar protesto"; break;
    case toRetornoProtestoSustado: texto = "Protesto sustado"; break;
    case toRetornoDebitoEmConta: texto = "Debitado em conta"; break;
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado: texto = "Recebimento de instrução para alterar nome do sacado"; break;
    case toRetornoNomeSacadoAlterado: texto = "Nome do sacado alterado"; break;
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado: texto = "Recebimento instrução para alterar endereço do sacado"; break;
    case toRetornoEnderecoSacadoAlterado: texto = "Endereço do sacado alterado"; break;
    case toRetornoEncaminhadoACartorio: texto = "Título encaminhado para cartório"; break;
    case toRetornoRetiradoDeCartorio: texto = "Título retirado do cartório"; break;
    case toRetornoRecebimentoInstrucaoDispensarJuros: texto = "Recebimento de instrucão para dispensar juros"; break;
    case toRetornoJurosDispensados: texto = "Juros dispensados"; break;
    case toRetornoManutencaoTituloVencido: texto = "Manutenção de título vencido"; break;
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca: texto = "Recebimento de instrução para alterar tipo de cobrança"; break;
    case toRetornoTipoCobrancaAlterado: texto = "Tipo de cobrança alterado"; break;
    case toRetornoDespesasProtesto: texto = "Despesas com protesto"; break;
    case toRetornoDespesasSustacaoProtesto: texto = "Despesas com sustação de protesto"; break;
    case toRetornoProtestoOuSustacaoEstornado: texto = "Protesto ou sustação estornado"; break;
    case toRetornoDebitoTarifas: texto = "Débito de tarifas"; break;
    case toRetornoOutrasOcorrencias: texto = "Outra ocorrência de retorno"; break;
    // Catches every value without a case, so texto is never null when it is appended below. A type
    // added to the enumeration prints this line until it gets its own case.
    default: texto = "Outra ocorrência não identificada"; break;
  }
  return std::string("Tipo ocorrência  : ") + texto;
}

// CEP with 8 digit positions.
const char* const MascaraCEP = "#####\\-###;0; ";

// Writes the lines of one party, leaving out those with nothing to show. The beneficiary is passed
// twice, as p for the lines common to both parties and as cedente for its code, which TbolPessoa
// does not have; the payer comes with nullptr.
void Pessoa(TStringList& r, const TbolPessoa& p, const TbolCedente* cedente) {
  // The type of registration decides both the label and the mask. For any other type the number is
  // printed as stored.
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      r.Add(" Nome / CPF      : " + p.Nome + " / " + FormatarCPF(p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      r.Add(" Nome / CNPJ     : " + p.Nome + " / " + FormatarCNPJ(p.NumeroCPFCGC));
      break;
    default: r.Add(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC); break;
  }
  const TbolEndereco& e = p.Endereco;
  // The parts are joined only to test them together: one non-blank part is enough for the line.
  // All parts are then printed with their separators, so an address holding just a city still
  // shows the dashes around the missing ones.
  if (!Trim(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado() + e.CEP()).empty())
    r.Add(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " + e.Cidade +
          " - " + e.Estado() + " - " + FormatarComMascara(MascaraCEP, e.CEP()));
  const TbolContaBancaria& c = p.ContaBancaria;
  // The bank code alone decides this line; an agency or account number without a bank code is not
  // printed.
  if (!Trim(c.Banco.Codigo()).empty())
    r.Add(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
          Trim(c.CodigoAgencia) + " / " + Trim(c.NumeroConta) + "-" + Trim(c.DigitoConta));
  // The null test comes first because the payer has no beneficiary data to read.
  if (cedente && !Trim(cedente->CodigoCedente + cedente->DigitoCodigoCedente).empty())
    r.Add(" Código cedente  : " + Trim(cedente->CodigoCedente) + "-" + Trim(cedente->DigitoCodigoCedente));
}

// Writes one title as a block that opens with a blank line and closes with a rule of 80 hyphens.
// The three helpers below drop a line whose value is missing, so the length of a block varies; the
// occurrence and the document amount are printed for every title.
void Titulo(TStringList& r, const TbolTitulo& t) {
  // Blanks count as missing, but a value that is printed keeps its own leading and trailing
  // blanks.
  auto texto = [&](const char* rotulo, const std::string& v) {
    if (!Trim(v).empty()) r.Add(rotulo + v);
  };
  // A date of 0 means not set.
  auto data = [&](const char* rotulo, TDateTime d) {
    if (d != 0) r.Add(rotulo + DateToStr(d));
  };
  // Zero and negative amounts give no line.
  auto valor = [&](const char* rotulo, Currency v) {
    if (v > Currency(0)) r.Add(rotulo + Valor(v));
  };
  r.Add("");
  r.Add(Ocorrencia(t.TipoOcorrencia));
  texto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
  texto("Seu número       : ", t.SeuNumero);
  // The check digit is not stored with the number: it is worked out here, and only when the
  // account has ImprimirDigitoBoleto equal to 1.
  if (!Trim(t.NossoNumero).empty())
    r.Add("Nosso número     : " + t.NossoNumero +
          (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? "-" + t.CalcularDigitoNossoNumero() : ""));
  texto("Carteira         : ", t.Carteira);
  texto("Número documento : ", t.NumeroDocumento);
  data("Data documento   : ", t.DataDocumento);
  data("Data vencimento  : ", t.DataVencimento);
  data("Data ocorrência  : ", t.DataOcorrencia);
  data("Data crédito     : ", t.DataCredito);
  // Printed even when zero, unlike the optional amounts, which go through the helper.
  r.Add("Valor documento  : " + Valor(t.ValorDocumento));
  valor("Despesa cobrança : ", t.ValorDespesaCobranca);
  data("Abatimento até   : ", t.DataAbatimento);
  valor("Valor abatimento : ", t.ValorAbatimento);
  // The date chooses the wording. With a discount of 2.00 and a date, two lines are written, the
  // limit date and 2.00 as an amount per day; without a date, a single line gives 2.00 as the
  // discount.
  if (t.ValorDesconto > Currency(0)) {
    if (t.DataDesconto != 0) {
      r.Add("Desconto até     : " + DateToStr(t.DataDesconto));
      r.Add("Vr. desconto/dia : " + Valor(t.ValorDesconto));
    } else {
      r.Add("Valor desconto   : " + Valor(t.ValorDesconto));
    }
  }
  // Same choice as for the discount, except that the date is the day from which interest runs, not
  // a limit.
  if (t.ValorMoraJuros > Currency(0)) {
    if (t.DataMoraJuros != 0) {
      r.Add("Juros a partir de: " + DateToStr(t.DataMoraJuros));
      r.Add("Valor juros/dia  : " + Valor(t.ValorMoraJuros));
    } else {
      r.Add("Valor mora/juros : " + Valor(t.ValorMoraJuros));
    }
  }
  valor("Outros acréscimos: ", t.ValorOutrosCreditos);
  valor("Valor IOF        : ", t.ValorIOF);
  // Worked out from the title's amounts, not read from a field, and shown only once a credit date
  // is set. For example, a document of 100.00 with a charge of 2.50, a discount of 5.00, interest
  // of 1.00 and other expenses of 0.50 gives 93.00.
  if (t.DataCredito != 0)
    r.Add("Valor do crédito : " + Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento -
                                        t.ValorDesconto + t.ValorMoraJuros + t.ValorOutrosCreditos -
                                        t.ValorOutrasDespesas));
  data("Protestar em     : ", t.DataProtesto);
  data("Baixar em        : ", t.DataBaixa);
  r.Add("CEDENTE");
  Pessoa(r, t.Cedente, &t.Cedente);
  r.Add("SACADO");
  Pessoa(r, t.Sacado, nullptr);
  std::string instrucoes;
  // The line break goes before each instruction but the first, so the text neither starts nor ends
  // with an added one.
  for (int i = 0; i < t.Instrucoes().Count(); ++i) instrucoes += (i ? sLineBreak : "") + t.Instrucoes()[i];
  // Instructions that are all blank leave out the heading as well. Otherwise the joined text is
  // added as a single list item, so one item of the report may hold several printed lines.
  if (!Trim(instrucoes).empty()) {
    r.Add("<INSTRUÇÕES>     :");
    r.Add(instrucoes);
  }
  r.Add("");
  r.Add(std::string(80, '-'));
}

}  // namespace

// Builds the report in a new list that the caller owns: nine header lines about the file, then one
// block per title in list order. A file without titles gives the header alone.
std::unique_ptr<TStringList> TbolCobranca::GerarRelatorio() const {
  auto r = std::make_unique<TStringList>();
  r->Add(std::string(80, '='));
  r->Add("");
  r->Add("Nome do arquivo  : " + NomeArquivo);
  r->Add("Número do arquivo: " + IntToStr(NumeroArquivo));
  r->Add("Data do arquivo  : " + DateTimeToStr(DataArquivo));
  // Any layout other than these two is reported as "Outro", as is an unlisted movement type below.
  r->Add(LayoutArquivo == laCNAB240   ? "Layout do arquivo: CNAB240"
         : LayoutArquivo == laCNAB400 ? "Layout do arquivo: CNAB400"
                                      : "Layout do arquivo: Outro");
  switch (TipoMovimento) {
    case tmRemessa: r->Add("Tipo de movimento: Remessa"); break;
    case tmRetorno: r->Add("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: r->Add("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: r->Add("Tipo de movimento: Retorno - Teste"); break;
    default: r->Add("Tipo de movimento: Outro"); break;
  }
  r->Add("");
  r->Add(std::string(80, '='));
  for (int i = 0; i < titulos_.Count(); ++i) Titulo(*r, *titulos_.Items(i));
  return r;
}
