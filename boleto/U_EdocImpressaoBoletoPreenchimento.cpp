// The slip filling rules: from the selection's current row to the slip object, by bank, and the
// instruction lines with the observation text and its placeholders.
#include "framework/C_Consultas.h"
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/C_Componentes.h"
#include "db/Field.h"
#include "db/DBDatabase.h"
#include "rtl/FormatSettings.h"
#include "host/U_Datamodule_Library.h"
#include "U_EdocImpressaoBoleto.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"

namespace {

// Amounts and dates of slips are Brazilian whatever the workstation's settings.
const TFormatSettings kBrasil{};

// Two decimals in both helpers, but this one has no thousands separator: 1234.5 becomes "1234,50"
// here and "1.234,50" in Moeda.
std::string Valor(double v) { return FormatFloat("####0.00", v, kBrasil); }
std::string Moeda(double v) { return FormatFloat(",0.00", v, kBrasil); }

// A std::string replacement selects this overload, since a plain function wins over an equally
// good template. A string literal would deduce the template below, which tries to call its
// argument, and would not compile.
std::string Troca(const std::string& texto, const char* de, const std::string& para) {
  return StringReplace(texto, de, para, rfReplaceAll);
}

// Every `de` of `texto` replaced by what `para()` gives, worked out only when `de` occurs.
template <class Texto>
std::string Troca(const std::string& texto, const char* de, Texto para) {
  return texto.find(de) == std::string::npos ? texto : Troca(texto, de, para());
}

// The assignor code, its digit and the agreement, by bank: columns of the selection and the
// mask the code's numeric value is written with. `menosDe` > 0: only codes shorter than that.
struct RegraCedente {
  int banco;  // 0: any other bank
  // Compared with the length of the raw CODIGO_CEDENTE text, before the mask pads it.
  int menosDe;
  const char* codigo;
  const char* mascara;
  const char* digito;
  const char* convenio;
};
// The first matching row wins, so the row with banco 0 has to stay last. For bank 33, a code of 7
// characters takes the seven-digit mask, while one of 8 skips that row and ends in the last one
// with nine digits.
const RegraCedente kCedentes[] = {
    {707, 0, "CODIGO_CEDENTE_DAYCOVAL", "000000000", "DIGITO_CEDENTE_DAYCOVAL", "OPERACAO_DAYCOVAL"},
    {224, 0, "CODIGO_CEDENTE", "000000000", "DIGITO_CEDENTE", "OPERACAO_DAYCOVAL"},
    {33, 8, "CODIGO_CEDENTE", "0000000", "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO"},
    {0, 0, "CODIGO_CEDENTE", "000000000", "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO"},
};

// The portfolio printed, the first row that matches: `impressa` whether CARTEIRA_IMPRESSAO is
// set; -1 in a condition matches any value; a null `valor` takes the column `coluna`.
struct RegraCarteira {
  // Splits the table in two: a row is considered only when this equals whether the title's
  // CARTEIRA_IMPRESSAO is filled.
  bool impressa;
  int banco;  // 0: any bank
  const char* metodo;
  int registrada, tipoCobranca;
  const char* valor;
  const char* coluna;
};
// Order matters within each half: narrower rows come before wider ones, and the banco 0 row closes
// the half so that a portfolio is found for any bank. Bank 399 without CARTEIRA_IMPRESSAO gives
// "CSB" when registered and "CNR" otherwise. With it filled, those texts also need
// TIPO_COBRANCA_CARTEIRA 0, or the column itself is printed.
const RegraCarteira kCarteiras[] = {
    {false, 453, nullptr, -1, -1, "CS-46", nullptr},
    {false, 422, "METODO_H", -1, -1, "02", nullptr},
    {false, 399, nullptr, 1, -1, "CSB", nullptr},
    {false, 399, nullptr, -1, -1, "CNR", nullptr},
    {false, 741, nullptr, -1, -1, "19", nullptr},
    {false, 0, nullptr, -1, -1, nullptr, "CARTEIRA"},
    {true, 741, nullptr, -1, -1, "19", nullptr},
    {true, 399, nullptr, 1, 0, "CSB", nullptr},
    {true, 399, nullptr, 0, 0, "CNR", nullptr},
    {true, 0, nullptr, -1, -1, nullptr, "CARTEIRA_IMPRESSAO"},
};

// A number column written with a mask of zeros ("000000000"), from its numeric value (empty reads
// as 0). Up to 15 digits the value is its digits, written without the number's conversion.
std::string Mascara(TField* f, const char* mascara) {
  const std::string texto = Trim(f->AsString());
  const size_t zeros = std::strlen(mascara);
  // find_first_not_of gives npos for an empty or all-zero text; min turns that into the text's
  // size, which leaves zero significant digits and a result made of the mask's zeros alone.
  const size_t inicio = std::min(texto.find_first_not_of('0'), texto.size());
  if (texto.size() - inicio <= 15 && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const size_t digitos = texto.size() - inicio;
    // "0012345" with a mask of nine zeros has inicio 2 and 5 digits, so four zeros go in front:
    // "000012345". A value longer than the mask is written whole, not cut.
    return std::string(zeros > digitos ? zeros - digitos : 0, '0') + texto.substr(inicio);
  }
  // Reached by text with a character other than a digit, such as a decimal comma, or with more
  // than 15 significant digits.
  return FormatFloat(mascara, texto.empty() ? 0 : StrToFloat(texto, kBrasil), kBrasil);
}

// Opens `q` with the parameters given; one still open with the same values is kept.
void Reabre(TQuery* q, std::initializer_list<std::pair<const char*, double>> parametros) {
  // Parameters are compared only while the query is open. A kept result is not run again, so rows
  // changed in the database since it was opened are not seen through it.
  bool iguais = q->Active();
  for (const auto& [nome, valor] : parametros) iguais = iguais && q->ParamByName(nome)->AsFloat() == valor;
  if (iguais) return;
  q->Close();
  for (const auto& [nome, valor] : parametros) q->ParamByName(nome)->SetAsFloat(valor);
  q->Open();
}

}  // namespace

// A title's value read by its key through the form's query of `sql`; '' when there is none.
std::string TF_eDocImpressaoBoleto::LeTitulo(const std::string& sql, double SequencialTitulo, int coluna) {
  // Created on first need and then shared by the placeholder methods, which differ only in the
  // statement they pass.
  if (!Q_Titulo) {
    Q_Titulo = framework::CriaConsulta(this, "Q_Titulo");
  }
  // The text is set only when it differs, so a second read of the same title with the same
  // statement finds the query still open and Reabre keeps its row.
  if (sqlTitulo != sql) {
    Q_Titulo->SQL().SetText(sql);
    sqlTitulo = sql;
  }
  Reabre(Q_Titulo, {{"TITULO", SequencialTitulo}});
  return Q_Titulo->IsEmpty() ? std::string() : Q_Titulo->Fields(coluna)->AsString();
}

// Draws the bank number for the current title and returns whether this call drew it. With
// NumeroLido null there is no lock or comparison and the number is drawn at once; otherwise false
// means another station got there first. NumeroBoletoTitulo is refreshed in both cases.
bool TF_eDocImpressaoBoleto::GerarNossoNumero(const Variant* NumeroLido, bool SemBoletoGravado) {
  TDatabase* conexao = DataModule_Library->Database1;
  TQuery* q = Q_Impressao_Boleto_Laser;
  const double titulo = q->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
  // only a transaction begun here is committed or rolled back here
  const bool propria = !conexao->InTransaction();
  bool desenhado = false;
  try {
    if (propria) conexao->StartTransaction();
    bool livre = true;
    if (NumeroLido) {
      // the title's row held while its number is drawn: a number another station drew for it since
      // it was read means that station makes (or made) its slip
      auto trava = framework::ConsultaAvulsa("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER\n"
                          " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO FOR UPDATE");
      trava->ParamByName("TITULO")->SetAsFloat(titulo);
      trava->Open();
      // The title is free only if its row still exists and its number, read under the lock, equals
      // the one the caller saw. If the caller read an empty number and the row now holds "123",
      // the texts differ and nothing is drawn.
      livre = !trava->IsEmpty() && trava->Fields(0)->AsString() == VarToStr(*NumeroLido);
      // a station that read the title after another drew its number, and met no slip then, finds
      // the other's slip stored since under the same lock
      if (livre && SemBoletoGravado) livre = !ExisteBoletoGerado(titulo);
    }
    if (livre) {
      // Runs on the locked row before the commit, so a second station waiting on the same title
      // sees the new number once it gets the lock.
      auto bloco = framework::ConsultaAvulsa("BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(:p_sequencial_titulo_receber); END;");
      bloco->ParamByName("p_sequencial_titulo_receber")->SetAsFloat(titulo);
      bloco->ExecSQL();
      desenhado = true;
    }
    // Ends the row lock too. Inside a caller's transaction nothing is committed here, and the lock
    // lasts until the caller finishes it.
    if (propria) conexao->Commit();
  } catch (const EDBEngineError& e) {
    // InTransaction is asked again because the failure may have come from StartTransaction itself,
    // when there is nothing to roll back.
    if (propria && conexao->InTransaction()) conexao->Rollback();
    // Error 54 is Oracle's "resource busy" (ORA-00054), which becomes a message asking the user to
    // try again; other database errors go on unchanged to the caller.
    if (e.ErrorCode() != 54) throw;
    throw Exception("Não foi possível gerar o Nosso Número do título " + FloatToStr(titulo) +
                    ": outra estação está gerando boletos neste momento e o banco de dados continua ocupado. "
                    "Tente novamente em instantes.");
  } catch (...) {
    if (propria && conexao->InTransaction()) conexao->Rollback();
    throw;
  }
  // Read back from the table even when nothing was drawn, so the form then holds the number the
  // other station stored.
  NumeroBoletoTitulo =
      VarToStr(BuscaCampo("NORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO_BANCO", "SEQUENCIAL_TITULO_RECEBER", "", Variant(titulo)));
  return desenhado;
}

// Fills a new slip from the selection's current row. NumeroBoletoTitulo must already hold this
// title's number, as it is copied, not looked up. With OpcaoValor 2 outside direct printing, the
// amount is already updated to the base date, so discount, rebate and daily interest are left off
// the slip.
void TF_eDocImpressaoBoleto::PreencherBoleto(int OpcaoValor, bool ImpressaoDireta) {
  auto F = [this](const char* nome) { return CampoSelecao(nome); };
  auto S = [&](const char* nome) { return F(nome)->AsString(); };
  auto N = [&](const char* nome) { return F(nome)->AsFloat(); };
  const int banco = F("CODIGO_BANCO")->AsInteger();
  // Kept on the form because AbreObservacao and MontarInstrucoes, called further down, read the
  // bank from here and not from the row.
  Codigo_Banco = banco;
  const std::string correspondente = S("BANCO_CORRESPONDENTE");
  TbolTitulo& b = NovoBoleto();
  TbolContaBancaria& conta = b.Cedente.ContaBancaria;

  Reabre(Q_AgenciaBoleto,
         {{"SEQUENCIAL_CONTA_CORRENTE", N("SEQ_CONTA_CORRENTE_DEFAULT")}, {"SEQ_CONTA_CORRESPONDENTE", N("SEQ_CONTA_CORRESPONDENTE")}});

  // A null payment place falls back to a fixed sentence for bank 341 and to the customer's city
  // for the others.
  if (!F("LOCAL_PAGAMENTO")->IsNull())
    b.LocalPagamento = S("LOCAL_PAGAMENTO");
  else
    b.LocalPagamento = banco == 341 ? "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ" : S("CIDADE");
  b.Cedente.LinhaDigitavelRecibPagador = S("LINHA_DIGITAVEL_RECIB_PAGADOR");
  b.DataVencimento = F("DATA_VENCIMENTO")->AsDateTime();
  b.DataJuliana = S("VENCIMENTO_JULIANO");
  b.Parcela = S("PARCELA");
  b.TipoIdentificadorBoleto = F("TIPO_IDENTIFICADOR_BOLETO")->AsInteger();
  b.CobrancaRegistrada = F("COBRANCA_REGISTRADA")->AsInteger();
  // Banks 107 and 741 are printed under code 237. The variable banco keeps the title's own bank,
  // so the rules below still tell them apart.
  conta.Banco.SetCodigo(banco == 107 || banco == 741 ? std::string("237") : IntToStr(banco));
  b.Cedente.Nome = S("NOME_CEDENTE");
  if (b.Cedente.Nome.empty()) b.Cedente.Nome = CampoCedente("CEDENTE")->AsString();
  // Placed after the two lines above so that the beneficiary's name wins over both for bank 604.
  if (banco == 604 && !ImpressaoDireta) b.Cedente.Nome = S("NOME_BENEFICIARIO");
  if (F("IMPRIME_ENDERECO_CEDENTE")->AsInteger() == 1) b.Cedente.EnderecoCedente = S("ENDERECO_CEDENTE");
  b.Cedente.IdentificacaoEmpresa = S("IDENTIFICACAO_EMPRESA_COBRANCA");
  b.Cedente.CodigoEmpresaBanco = S("CODIGO_EMPRESA_BANCO");
  const std::string codigoCedente = S("CODIGO_CEDENTE");
  // Direct printing bypasses the table of assignor rules: nine digits and the CODIGO_EMPRESA_BANCO
  // agreement whatever the bank.
  if (ImpressaoDireta) {
    b.Cedente.CodigoCedente = Mascara(F("CODIGO_CEDENTE"), "000000000");
    b.Cedente.DigitoCodigoCedente = S("DIGITO_CEDENTE");
    b.Cedente.CodigoConvenio = S("CODIGO_EMPRESA_BANCO");
  } else {
    for (const RegraCedente& r : kCedentes) {
      // A row of a given bank is skipped when the bank differs or the code has reached the length
      // limit; a row with banco 0 is never skipped.
      if (r.banco != 0 && (r.banco != banco || (r.menosDe > 0 && Length(codigoCedente) >= r.menosDe))) continue;
      b.Cedente.CodigoCedente = Mascara(F(r.codigo), r.mascara);
      b.Cedente.DigitoCodigoCedente = S(r.digito);
      b.Cedente.CodigoConvenio = S(r.convenio);
      break;
    }
    b.Cedente.Cedente7posicoes = banco == 104 && Length(codigoCedente) == 7;
  }
  conta.NumeroConta = S("CONTA_CORRENTE_DEFAULT");
  conta.DigitoConta = S("DIGITO_CONTA_CORRENTE_DEFAULT");
  conta.TipoConta = S("TIPO_CONTA");
  conta.BancoCorrespondente = correspondente;
  conta.UsoBanco = S("USO_BANCO_COBRANCA");
  conta.ImprimirDigitoBoleto = F("IMPRIME_DIGITO_VERIFICADOR")->AsInteger();
  conta.CIP = S("CIP");
  conta.NossoNumeroRegraPadrao = F("NOSSO_NUMERO_REGRA_PADRAO")->AsInteger();
  // "B" stands in when the column is null.
  conta.BoletoResponsabilidade = F("BOLETO_RESPONSABILIDADE")->IsNull() ? std::string("B") : S("BOLETO_RESPONSABILIDADE");
  b.AceiteDocumento = S("ACEITE_COBRANCA") == "S" ? adSim : adNao;
  // Has to follow the assignor rules, since it replaces the agreement they set for these two
  // banks, in direct printing as well.
  if (banco == 246 || banco == 643) b.Cedente.CodigoConvenio = S("CODIGO_CONVENIO_PAGAMENTO");
  if (banco == 453) {
    const std::string id = S("IDENTIFICACAO_EMPRESA_COBRANCA");
    // Copy counts from 1. "AAAA0112345679" gives type "01" (positions 5 and 6), number "1234567"
    // (7 to 13) and digit "9" (14).
    conta.TipoContrato = Copy(id, 5, 2);
    conta.NumeroContrato = Copy(id, 7, 7);
    conta.DigitoContrato = Copy(id, 14, 1);
  }
  // With correspondent 320 the slip also carries the assignor's own registration and address.
  if (correspondente == "320") {
    b.Cedente.RazaoSocial = CampoCedente("CEDENTE")->AsString();
    b.Cedente.NumeroCPFCGC = ZerosEsquerda15(CampoCedente("CGC")->AsString());
    b.Cedente.Endereco.Rua = CampoCedente("ENDERECO")->AsString();
    b.Cedente.Endereco.SetCEP(Copy(CampoCedente("CEP")->AsString(), 1, 8));
    b.Cedente.Endereco.Bairro = CampoCedente("BAIRRO")->AsString();
    b.Cedente.Endereco.Cidade = CampoCedente("CIDADE")->AsString();
    b.Cedente.Endereco.SetEstado(Copy(CampoCedente("UF")->AsString(), 1, 2));
  }
  // Tests the code as printed, after the mapping to 237, and comes after the block above so that
  // its street replaces the one set there.
  if (conta.Banco.Codigo() == "399" && b.CobrancaRegistrada == 0) {
    b.Cedente.Endereco.Rua = S("ENDERECO_CEDENTE");
    b.Cedente.Endereco.Complemento = S("COMPLEMENTO_CEDENTE");
  }
  auto A = [this](const char* nome) { return CampoAgencia(nome)->AsString(); };
  conta.CodigoAgencia = A("CODIGO_AGENCIA_DEFAULT");
  conta.DigitoAgencia = A("DIGITO_AGENCIA_DEFAULT");
  conta.CodigoAgenciaCorrespondente = A("CODIGO_AGENCIA_CORRESPONDENTE");
  conta.DigitoAgenciaCorrespondente = A("DIGITO_AGENCIA_CORRESPONDENTE");
  conta.NumeroContaCorrespondente = A("NUMERO_CONTA_CORRESPONDENTE");
  conta.DigitoContaCorrespondente = A("DIGITO_CONTA_CORRESPONDENTE");
  conta.PostoAgencia = A("POSTO_AGENCIA");
  V_PostoAgencia = A("POSTO_AGENCIA");
  // Six parts in fixed order. Empty parts keep their separators, so a reader can count positions:
  // agency 1234, digit 5 and no correspondent gives "1234|5||||".
  V_DadosAgenciaBoleto = A("CODIGO_AGENCIA_DEFAULT") + "|" + A("DIGITO_AGENCIA_DEFAULT") + "|" +
                         A("CODIGO_AGENCIA_CORRESPONDENTE") + "|" + A("DIGITO_AGENCIA_CORRESPONDENTE") + "|" +
                         A("NUMERO_CONTA_CORRESPONDENTE") + "|" + A("DIGITO_CONTA_CORRESPONDENTE");
  b.DataDocumento = F("DATA_EMISSAO")->AsDateTime();
  b.NumeroDocumento = RemoveCaracteresInvalidos(S("NUMERO_TITULO"));
  b.DataProcessamento = Now();
  b.NossoNumero = NumeroBoletoTitulo;
  const bool impressa = !F("CARTEIRA_IMPRESSAO")->IsNull();
  for (const RegraCarteira& r : kCarteiras) {
    // Each test that fails moves on to the next row; the first row to pass them all decides the
    // portfolio and ends the search.
    if (r.impressa != impressa || (r.banco != 0 && r.banco != banco)) continue;
    if (r.metodo && Metodo_Faturamento != r.metodo) continue;
    if (r.registrada >= 0 && b.CobrancaRegistrada != r.registrada) continue;
    if (r.tipoCobranca >= 0 && F("TIPO_COBRANCA_CARTEIRA")->AsInteger() != r.tipoCobranca) continue;
    b.Carteira = r.valor ? std::string(r.valor) : S(r.coluna);
    break;
  }
  const double valor = N("VALOR");
  b.ValorDocumento = F("VALOR")->AsCurrency();
  if (ImpressaoDireta || OpcaoValor != 2) {
    // These three methods put VALOR_DESCONTO in the rebate fields, and only METODO_E gives it a
    // date; the others use the discount fields with their date.
    if (Metodo_Faturamento == "METODO_C" || Metodo_Faturamento == "METODO_H" || Metodo_Faturamento == "METODO_E") {
      b.ValorAbatimento = F("VALOR_DESCONTO")->AsCurrency();
      if (Metodo_Faturamento == "METODO_E") b.DataAbatimento = F("DATA_DESCONTO")->AsDateTime();
    } else {
      b.DataDesconto = F("DATA_DESCONTO")->AsDateTime();
      b.ValorDesconto = F("VALOR_DESCONTO")->AsCurrency();
    }
    // For METODO_C the column is a daily percentage: 1000.00 at 0.2 gives 2.00 a day. Otherwise it
    // is already an amount.
    b.ValorMoraJuros = Calculo_Mora == "METODO_C" ? Currency(valor * N("MORA_DIARIA") / 100) : F("MORA_DIARIA")->AsCurrency();
  }
  // Other kinds leave the field as NovoBoleto gave it. Set before MontarInstrucoes, which may
  // replace it with edFatura.
  const std::string especie = Trim(S("ESPECIE_BOLETO"));
  if (especie == "DM") b.EspecieDocumento = edDuplicataMercantil;
  if (especie == "DMI") b.EspecieDocumento = edDuplicataMercantialIndicacao;

  // Must run before DescontoAbatimento is set below: it resets ObservacaoValorAbatimento and
  // raises it again when the observation has the rebate placeholder.
  MontarInstrucoes(b, OpcaoValor, ImpressaoDireta);

  b.Sacado.Nome = S("NOME_CLIENTE");
  // A person's number is copied as it stands; only a company's goes through ZerosEsquerda15.
  if (S("TIPO_INSCRICAO") == "F") {
    b.Sacado.TipoInscricao = tiPessoaFisica;
    b.Sacado.NumeroCPFCGC = S("CNPJ_CLIENTE");
  } else {
    b.Sacado.TipoInscricao = tiPessoaJuridica;
    b.Sacado.NumeroCPFCGC = ZerosEsquerda15(S("CNPJ_CLIENTE"));
  }
  b.Sacado.Endereco.Rua = S("ENDERECO");
  b.Sacado.Endereco.SetCEP(Copy(S("CEP"), 1, 8));
  b.Sacado.Endereco.Bairro = S("BAIRRO");
  b.Sacado.Endereco.Cidade = S("CIDADE");
  b.Sacado.Endereco.SetEstado(Copy(S("UF"), 1, 2));
  const bool abatimento = Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
                          Q_Parametros->FieldByName("DESCONTO_ABATIMENTO_BOLETO")->AsInteger() == 1;
  // Zero unless the company's parameter asks for the rebate, and also zero when the observation
  // took over the rebate placeholder, so the amount is not shown twice.
  b.DescontoAbatimento = !abatimento || ObservacaoValorAbatimento == 1 ? Currency() : F("DESCONTO_ABATIMENTO")->AsCurrency();
  if (!F("BANCO_CORRESPONDENTE")->IsNull() || F("IMPRIME_SACADOR_AVALISTA")->AsInteger() == 1) {
    b.SacadoAvalista.Nome = S("SACADOR_AVALISTA");
    b.SacadoAvalista.NumeroCPFCGC = FormatarInscricaoAvalista(S("SACADOR_AVALISTA_CNPJ"));
  }
  // Direct printing loads the company's parameters here. The other path uses the query as the form
  // left it; if that is closed or empty, ImprimeComprovanteEntrega is not touched.
  if (ImpressaoDireta) {
    Q_ParametrosFinanceiro->Close();
    Q_ParametrosFinanceiro->ParamByName("CODIGO_EMPRESA")->SetAsFloat(N("CODIGO_EMPRESA"));
    Q_ParametrosFinanceiro->Open();
  }
  if (Q_ParametrosFinanceiro->Active() && !Q_ParametrosFinanceiro->IsEmpty())
    b.ImprimeComprovanteEntrega =
        Q_ParametrosFinanceiro->FieldByName("IMPRIME_COMPROVANTE_ENTREGA")->AsInteger() == 1 ? aSim : aNao;
}

// Looks the observation up by the correspondent bank when the title has one, else by Codigo_Banco,
// along with the account. True only for a row with text; the query stays open on it for
// ObservacaoComValores.
bool TF_eDocImpressaoBoleto::AbreObservacao() {
  const std::string correspondente = CampoSelecao("BANCO_CORRESPONDENTE")->AsString();
  Reabre(Q_Observacao_Banco, {{"BANCO", correspondente.empty() ? Codigo_Banco : StrToFloat(correspondente)},
                              {"SEQUENCIAL_CONTA_CORRENTE", CampoSelecao("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat()}});
  return !Q_Observacao_Banco->IsEmpty() && !CampoObservacao("OBSERVACAO_BOLETO")->IsNull();
}

// Call only after AbreObservacao has returned true. Each step works on the text the previous one
// returned, and the rebate and protest steps also set the form's flags.
std::string TF_eDocImpressaoBoleto::ObservacaoComValores(int OpcaoValor) {
  auto F = [this](const char* nome) { return CampoSelecao(nome); };
  auto N = [&](const char* nome) { return F(nome)->AsFloat(); };
  // With 1, the rebate and protest placeholders turn into whole sentences or vanish; with other
  // values they become the bare number.
  const int padrao = CampoObservacao("GERAR_OBS_PADRAO_VARIAVEIS")->AsInteger();
  const double titulo = N("SEQUENCIAL_TITULO_RECEBER");
  std::string t = CampoObservacao("OBSERVACAO_BOLETO")->AsString();
  t = SubstituirNumeroNota(t, titulo);
  t = SubstituirNumeroPedido(t, titulo);
  t = SubstituirCodigoClienteAgente(t, titulo);
  t = SubstituirValorAbatimento(t, N("DESCONTO_ABATIMENTO"), padrao, OpcaoValor);
  t = SubstituirValorMulta(t, N("VALOR_MULTA"));
  t = SubstituirDiasProtesto(t, N("DIAS_PROTESTO"), padrao);
  t = SubstituirMulta(t, N("VALOR_MULTA"), N("MULTA"));
  t = SubstituirMoraDiaria(t, N("MORA_DIARIA"), N("PERCENTUAL_MORA_DIARIA"));
  t = SubstituirDesconto(t, N("VALOR_DESCONTO"), N("DESCONTO"));
  t = SubstituirDataDesconto(t, F("DATA_DESCONTO")->Value());
  return SubstituirDataProtesto(t, F("DATA_PROTESTO")->Value());
}

// Builds the instruction lines in order: the observation, the lines fixed by billing method and
// bank, then the notice for an updated amount. It clears the list and the observation flags first,
// so nothing carries over from the previous title.
void TF_eDocImpressaoBoleto::MontarInstrucoes(TbolTitulo& b, int OpcaoValor, bool ImpressaoDireta) {
  auto F = [this](const char* nome) { return CampoSelecao(nome); };
  auto N = [&](const char* nome) { return F(nome)->AsFloat(); };
  TStringList& linhas = b.Instrucoes();
  linhas.Clear();
  b.GeraObsevacaoPadraoVariaveis = 0;
  // what the observation consumed belongs to this title only
  ObservacaoValorAbatimento = 0;
  ObservacaoDiasProtesto = 0;
  ObservacaoTitulo.clear();
  const std::string correspondente = F("BANCO_CORRESPONDENTE")->AsString();
  const bool temObservacao = AbreObservacao();
  if (temObservacao) {
    if (correspondente != "320") linhas.Add("  ");
    b.GeraObsevacaoPadraoVariaveis = CampoObservacao("GERAR_OBS_PADRAO_VARIAVEIS")->AsInteger();
    const std::string t = ObservacaoComValores(OpcaoValor);
    linhas.Add(t);
    ObservacaoTitulo = t;
  }
  // Keeps the text as stored, placeholders included, while ObservacaoTitulo holds the one with
  // values.
  V_ObservacaoBoleto = temObservacao ? CampoObservacao("OBSERVACAO_BOLETO")->AsString() : std::string();

  const int banco = static_cast<int>(Codigo_Banco);
  auto multa = [&] { return FloatToStr(N("MULTA"), kBrasil); };
  if (Metodo_Faturamento == "METODO_B" && F("EMPRESA_LOCAL")->AsInteger() == 1) {
    if (!ImpressaoDireta) {
      linhas.Add("  ");
      // The limit is strict: exactly 300.00 still gets 20 days.
      linhas.Add(N("VALOR") > 300 ? "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"
                                  : "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
    }
    linhas.Add("  ");
    linhas.Add("C.N.P.J./CEDENTE - " + CampoCedente("CGC")->AsString());
    linhas.Add("  ");
    // These two blanks match the two entries, a blank and the text, that an observation adds when
    // the correspondent is not 320, so the lines below keep their position.
    if (!temObservacao) {
      linhas.Add("  ");
      linhas.Add("  ");
    }
    linhas.Add("(" + F("CODIGO_CLIENTE_REPRESENTANTE")->AsString() + ") (NF: " +
               FloatToStr(N("NOTA_SAIDA"), kBrasil) + ")");
  } else if (Metodo_Faturamento == "METODO_E" && !temObservacao) {
    if (banco == 453) {
      b.EspecieDocumento = edFatura;
      // Left out for an updated amount, which the closing notice says already includes the fine.
      if (ImpressaoDireta || OpcaoValor != 2) linhas.Add("Apos o vencimento cobrar " + multa() + "%");
      linhas.Add("Sujeito a protesto apos 05 dias do vencimento");
    } else if (correspondente != "320") {
      b.EspecieDocumento = edFatura;
      // Bank 1 gets the document kind but none of these lines.
      if (banco != 1) {
        if (ImpressaoDireta || OpcaoValor != 2) linhas.Add("Apos o vencimento cobrar " + multa() + "%");
        linhas.Add("***Ordem de pagamento nao quita o boleto***");
        if (ObservacaoDiasProtesto == 0) linhas.Add("Sujeito a protesto apos 03 dias do vencimento");
      }
    }
  } else if (Metodo_Faturamento == "METODO_H" && banco == 107) {
    // The amount in the line below is worked out from the title: VALOR 1500 with MULTA 2 prints
    // "R$30,00".
    b.EspecieDocumento = edFatura;
    // MULTA is a percentage of the value
    if (ImpressaoDireta || OpcaoValor != 2)
      linhas.Add("Após o vencimento cobrar R$" + Moeda(N("VALOR") * N("MULTA") / 100) + " diários, referentes a mora.");
    linhas.Add("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
  }
  // Appended after whichever branch ran, so it closes the list for any method or bank.
  if (!ImpressaoDireta && OpcaoValor == 2) {
    linhas.Add("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
    linhas.Add("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
  }
}

// Looks for the placeholder first, so texts without it cost no query. MIN returns a row even when
// there is no invoice, and the placeholder then becomes empty. On an error the text comes back
// with the placeholder still in it, and the slip goes on.
std::string TF_eDocImpressaoBoleto::SubstituirNumeroNota(const std::string& Texto, double SequencialTitulo) {
  try {
    if (Texto.find("<numero nota>") == std::string::npos) return Texto;
    const std::string nota = LeTitulo(
        "SELECT MIN(NS.NOTA_SAIDA) FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_MAT.NOTA_SAIDA NS\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :TITULO AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA",
        SequencialTitulo);
    return Troca(Texto, "<numero nota>", nota);
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirNumeroPedido(const std::string& Texto, double SequencialTitulo) {
  try {
    if (Texto.find("<numero pedido>") == std::string::npos) return Texto;
    // The order comes from the relation itself or, if null there, from its invoice; the outer join
    // keeps relations that have no invoice.
    const std::string pedido = LeTitulo(
        "SELECT MIN(P.NUMERO_PEDIDO) FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_MAT.NOTA_SAIDA NS, NORVA_VEN.PEDIDO P\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :TITULO AND NS.SEQUENCIAL_NOTA_SAIDA(+) = R.SEQUENCIAL_NOTA_SAIDA\n"
        "   AND P.SEQUENCIAL_PEDIDO = NVL(R.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_PEDIDO)",
        SequencialTitulo);
    return Troca(Texto, "<numero pedido>", pedido);
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirCodigoClienteAgente(const std::string& Texto, double SequencialTitulo) {
  try {
    if (Texto.find("<codigo cliente>") == std::string::npos && Texto.find("<codigo agente>") == std::string::npos)
      return Texto;
    // One statement serves both codes: when both placeholders occur, the second read only takes
    // another column of the row already open.
    const char* sql =
        "SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO";
    std::string t = Troca(Texto, "<codigo cliente>", [&] { return LeTitulo(sql, SequencialTitulo, 0); });
    return Troca(t, "<codigo agente>", [&] { return LeTitulo(sql, SequencialTitulo, 1); });
  } catch (const std::exception&) {
    // Returns the original text, so a failure on the second code also undoes the first
    // replacement.
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirValorAbatimento(const std::string& Texto, double DescontoAbatimento,
                                                              int GerarObsPadrao, int OpcaoValor) {
  ObservacaoValorAbatimento = 0;
  try {
    if (Texto.find("<valor abatimento>") == std::string::npos) return Texto;
    std::string troca;
    if (GerarObsPadrao != 1)
      troca = Moeda(DescontoAbatimento);
    else if (DescontoAbatimento > 0 && OpcaoValor == 0)
      troca = " Conceder Abatimento de R$" + Moeda(DescontoAbatimento) + " sobre o Valor do Título";
    // Raised whenever the placeholder occurs, even if its replacement is empty; PreencherBoleto
    // reads it when it sets DescontoAbatimento.
    ObservacaoValorAbatimento = 1;
    return Troca(Texto, "<valor abatimento>", troca);
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirValorMulta(const std::string& Texto, double ValorMulta) {
  try {
    // Spelled with an underscore; the form with a space is handled by SubstituirMulta with the
    // same amount.
    return Troca(Texto, "<valor_multa>", [&] { return Valor(ValorMulta); });
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirDiasProtesto(const std::string& Texto, double DiasProtesto,
                                                           int GerarObsPadrao) {
  ObservacaoDiasProtesto = 0;
  try {
    if (Texto.find("<dias protesto>") == std::string::npos) return Texto;
    const std::string dias = FloatToStr(DiasProtesto, kBrasil);
    std::string troca;
    // The bare number is written even when it is 0; the sentence appears only above 0, as "Sujeito
    // a Protesto após 5 dias do Vencimento" for 5.
    if (GerarObsPadrao != 1)
      troca = dias;
    else if (DiasProtesto > 0)
      troca = "Sujeito a Protesto após " + dias + " dias do Vencimento";
    ObservacaoDiasProtesto = 1;
    return Troca(Texto, "<dias protesto>", troca);
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirMulta(const std::string& Texto, double ValorMulta, double Multa) {
  try {
    std::string t = Troca(Texto, "<valor multa>", [&] { return Valor(ValorMulta); });
    // The match includes the opening bracket, so this does not touch "<valor multa>". It gives the
    // same percentage as "<percentual multa>".
    t = Troca(t, "<multa>", [&] { return Valor(Multa); });
    return Troca(t, "<percentual multa>", [&] { return Valor(Multa); });
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirMoraDiaria(const std::string& Texto, double MoraDiaria,
                                                         double PercentualMoraDiaria) {
  try {
    // The first placeholder gets the title's daily value, the second the percentage from its
    // collection kind.
    std::string t = Troca(Texto, "<valor mora diaria>", [&] { return Valor(MoraDiaria); });
    return Troca(t, "<percentual mora diaria>", [&] { return Valor(PercentualMoraDiaria); });
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirDesconto(const std::string& Texto, double ValorDesconto,
                                                       double PercentualDesconto) {
  try {
    std::string t = Troca(Texto, "<valor desconto>", [&] { return Valor(ValorDesconto); });
    return Troca(t, "<percentual desconto>", [&] { return Valor(PercentualDesconto); });
  } catch (const std::exception&) {
    return Texto;
  }
}

namespace {

// A date column as "dd/mm/yyyy"; a text column already holds it so; '' when empty.
std::string Data(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return "";
  // The selection returns DATA_PROTESTO through TO_CHAR, so it arrives as text, whereas
  // DATA_DESCONTO is a date and takes the line below.
  if (v.VType() == varUString) return v.AsString();
  return FormatDateTime("dd/mm/yyyy", v.AsDateTime(), kBrasil);
}

}  // namespace

std::string TF_eDocImpressaoBoleto::SubstituirDataDesconto(const std::string& Texto, const Variant& DataDesconto) {
  try {
    return Troca(Texto, "<data desconto>", [&] { return Data(DataDesconto); });
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::SubstituirDataProtesto(const std::string& Texto, const Variant& DataProtesto) {
  try {
    // The selection leaves this date null when the protest days are not above zero; the
    // placeholder is then replaced by nothing.
    return Troca(Texto, "<data protesto>", [&] { return Data(DataProtesto); });
  } catch (const std::exception&) {
    return Texto;
  }
}

std::string TF_eDocImpressaoBoleto::FormatarInscricaoAvalista(const std::string& Texto) {
  std::string digitos;
  for (char c : Texto)
    if (c >= '0' && c <= '9') digitos += c;
  // Without digits the result is fifteen zeros.
  if (digitos.empty()) return "000000000000000";
  // At least 14 digits, with a fifteenth written only if present: "12.345.678/0001-95" gives
  // "12345678000195", and an 11-digit number gets three zeros in front.
  return FormatFloat("#00000000000000", StrToFloat(digitos, kBrasil), kBrasil);
}

// Cuts an observation into sentences and returns exactly eight entries, the unused ones empty.
// "Pagar no banco. Multa de 1.50 ao dia. Fim" gives "Pagar no banco.", "Multa de 1.50 ao dia." and
// six empty entries: text after the last closing period, or past the eighth sentence, is not
// returned.
std::vector<std::string> TF_eDocImpressaoBoleto::LinhasInstrucaoObservacao(const std::string& Texto) {
  std::string texto;
  for (char c : Texto)
    if (c != '\r' && c != '\n') texto += c;
  std::vector<std::string> linhas;
  for (int i = 0; i < 8; ++i) {
    texto = Trim(texto);
    size_t fim = std::string::npos;
    // A period ends a sentence only before a space or at the end of the text, so the one inside
    // "1.234,50" is passed over.
    for (size_t p = texto.find('.'); p != std::string::npos; p = texto.find('.', p + 1))
      if (p + 1 == texto.size() || texto[p + 1] == ' ') {
        fim = p;
        break;
      }
    if (fim == std::string::npos) {
      // The text no longer changes from here on, so the remaining rounds add empty entries too.
      linhas.emplace_back();
      continue;
    }
    linhas.push_back(Copy(Trim(texto.substr(0, fim + 1)), 1, 70));
    // Removes the whole sentence, including what was cut beyond 70 characters, so the excess does
    // not start the next line.
    texto.erase(0, fim + 1);
  }
  return linhas;
}
