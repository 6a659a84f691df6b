// The fill of the four slip forms from a title: working texts, instruction lines, captions, logos
// and every field of the four bands.
#include <cctype>
#include <cstring>

#include "Boleto.h"
#include "Boleto021.h"
#include "Boleto104.h"
#include "BoletoSemRegistro.h"
#include "rtl/SysUtils.h"
#include "bolCodBar.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"
#include "bolTitulo.h"

namespace {

// The layout being filled. Many rules below depend on it together with the bank code, so a change
// for one bank has to be checked against each of the four values.
enum class Forma { Geral, B021, B104, SemRegistro };

const char* const kMascaraCEP = "99999-999;0;_";

// Band suffixes: delivery, payer's receipt, registration, compensation.
const char* const E = "Entrega";
const char* const R = "";
const char* const F = "2";
const char* const Cp = "3";

// Zero is how an unset date is held; it prints as blank, since formatting it would give the run
// time's day zero in 1899.
std::string Data(TDateTime d) { return d == 0 ? std::string() : FormatDateTime("dd/mm/yyyy", d); }
std::string Valor(Currency v) { return FormatCurr("#,##0.00", v); }
std::string ValorReais(Currency v) { return FormatCurr("R$ #,##0.00", v); }
// Zero and negative amounts both fail, so the labels guarded by this stay blank for them.
bool Positivo(Currency v) { return v.Raw() > 0; }
// Keeps the digits and drops the rest: "12.345.678/0001-95" becomes "12345678000195". The cast
// matters for accented letters, whose bytes may be negative as char, which isdigit does not
// accept.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

// The bar image as pixels, without a round trip through PNG. Its bars run the full height, so every
// row is the same: one row, stretched pixel by pixel to the box, draws the same bars. The row is
// made straight from the bars, a narrow element one pixel and a wide one three, as the picture of
// the bar code draws its columns.
std::shared_ptr<const report::ImageData> ImagemDasBarras(const TbolCobCodBar& codigo) {
  const std::string barras = codigo.GetBarras();
  // The bar code reports failure as this text, not by an exception. The form then gets an image of
  // zero width, and the rest of the slip is still filled.
  if (barras == "Erro") return std::make_shared<report::ImageData>(0, 1, 0, std::vector<uint8_t>{});
  int w = 0;
  // The width is added up first so that the row is reserved once: elements "00110" take 1+1+3+3+1
  // = 9 pixels.
  for (char e : barras) w += e == '1' ? 3 : 1;
  std::vector<uint32_t> linha;
  linha.reserve(static_cast<size_t>(w));
  // Bars and spaces alternate, starting with a bar: even positions are opaque black, odd ones
  // opaque white. "00110" gives one black, one white, three black, three white, one black.
  for (size_t i = 0; i < barras.size(); ++i)
    linha.insert(linha.end(), barras[i] == '1' ? 3 : 1, i % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
  std::vector<uint8_t> argb(linha.size() * 4);
  // Four bytes a pixel in the machine's own order. Red, green and blue are equal in both colours,
  // so only the place of the alpha byte depends on that order.
  std::memcpy(argb.data(), linha.data(), argb.size());
  return std::make_shared<report::ImageData>(w, 1, w * 4, std::move(argb));
}

// One fill of one form from one title. It keeps references to both, so they must outlive it, and
// gathers its working texts in members that the band methods then read. The instruction lines are
// appended, not replaced, so an object serves for a single Executa.
class Preenchimento {
 public:
  // semRegistro399_ is worked out from banco_, which must therefore stay declared before it:
  // members are initialised in the order of declaration, not in the order written here.
  Preenchimento(TbolTitulo& t, TBoleto& f, Forma forma)
      : t_(t), f_(f), forma_(forma), banco_(t.Cedente.ContaBancaria.Banco.Codigo()),
        semRegistro399_(banco_ == "399" && t.CobrancaRegistrada == 0) {}

  // The order counts. The working texts come first because they check the title's number, and a
  // refused one then throws before the form is touched. The instruction lines and the digitable
  // line must be ready before the bands, which print them.
  void Executa() {
    TextosDeTrabalho();
    Instrucoes();
    Titulo();
    codBar_ = t_.CodigoBarra();
    linha_ = codBar_->LinhaDigitavel();
    // The two optional bands have opposite tests: the delivery receipt needs an explicit aSim,
    // while the registration slip is printed for whatever is not tNao. A band switched off is not
    // filled either and keeps its old captions.
    bool entrega = t_.ImprimeComprovanteEntrega == aSim;
    f_.QRBandComprovanteEntrega->enabled = entrega;
    if (entrega) Banda(E);
    Banda(R);
    bool registro = t_.ImprimeFichaRegistro != tNao;
    f_.QRFichaRegistro->enabled = registro;
    if (registro) Banda(F);
    Banda(Cp);
    Rotulo(std::string("txtLinhaDigitavel") + Cp, linha_);
    f_.Imagem("imgCodigoBarras3").SetData(ImagemDasBarras(*codBar_));
    // The 104 form shows the digitable line once more, in a label of its own.
    if (forma_ == Forma::B104) Rotulo("txtLinhaDigitavel4", linha_);
    if (forma_ == Forma::B021)
      for (const char* n : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
        Rotulo(n, "CHAVE ASBACE: " + t_.ChaveASBACE);
  }

 private:
  const TbolContaBancaria& Conta() const { return t_.Cedente.ContaBancaria; }

  void TextosDeTrabalho() {
    const std::string& ag = Conta().CodigoAgencia;
    // Bank 399 prints the assignor code alone; the others get agency and code, as in "1234/56789".
    // The 021 and 104 forms take the joined text whatever the bank.
    if ((forma_ == Forma::Geral && banco_ == "399") || (forma_ == Forma::SemRegistro && semRegistro399_))
      agCod_ = t_.Cedente.CodigoCedente;
    else
      agCod_ = ag + "/" + t_.Cedente.CodigoCedente;
    // Checked before the lines below ask the title for the number's check digit, so that is not
    // worked out from an empty or zero number.
    VerificaNossoNumero();
    if (forma_ == Forma::SemRegistro && semRegistro399_)
      nn_ = t_.NossoNumero;
    else
      nn_ = Conta().ImprimirDigitoBoleto == 1 ? t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero() : t_.NossoNumero;
    carteira_ = t_.Carteira;
    cip_ = Conta().CIP;
    // especie_ and uso_ get a value nowhere else in the class: what the bands print for them is
    // what this call leaves. cip_ is not passed and prints as the account has it.
    FormatarBoleto(t_, agCod_, nn_, carteira_, especie_, uso_);
  }

  // Empty or zero: refused; not a number: the run time's conversion error.
  void VerificaNossoNumero() const {
    const std::string& nn = t_.NossoNumero;
    // "000" leaves zero true and is refused below; "0010" clears it at the 1 and passes.
    bool digitos = !nn.empty(), zero = true;
    for (char c : nn) {
      if (!std::isdigit(static_cast<unsigned char>(c))) digitos = false;
      else if (c != '0') zero = false;
    }
    // Called for its exception alone, the value being dropped. A text made up of digits never gets
    // here, so a number too long for 64 bits is not refused for its length.
    if (!nn.empty() && !digitos) StrToInt64(nn);
    if (nn.empty() || zero) throw Exception("Nosso Número em branco ou Inválido (" + nn + ")!");
  }

  // Gathers the lines that the three larger bands show. The generated ones come before the title's
  // own, except for bank 329 on the general form, where the title's own go first; the
  // correspondent's lines close the list.
  void Instrucoes() {
    const bool livresPrimeiro = forma_ == Forma::Geral && banco_ == "329";
    if (livresPrimeiro) Acrescenta(t_.Instrucoes());
    if (t_.GeraObsevacaoPadraoVariaveis == 1) {
      if (t_.DataProtesto != 0) linhas_.push_back("Protestar em " + Data(t_.DataProtesto));
      // The test is for not zero, unlike Positivo, so a negative amount also gives a line. Without
      // a date of its own the rebate runs to the due date.
      if (t_.ValorAbatimento.Raw() != 0)
        linhas_.push_back("Conceder abatimento de " + ValorReais(t_.ValorAbatimento) + " para pagamento até " +
                          Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento));
      // Here a missing date drops the phrase about it; there is no fall back to the due date as
      // for the rebate.
      if (t_.ValorDesconto.Raw() != 0)
        linhas_.push_back("Conceder desconto de " + ValorReais(t_.ValorDesconto) +
                          (t_.DataDesconto != 0 ? " para pagamento até " + Data(t_.DataDesconto) : std::string()));
      if (t_.ValorMoraJuros.Raw() != 0)
        linhas_.push_back("Cobrar juros de " + ValorReais(t_.ValorMoraJuros) + " por dia de atraso" +
                          (t_.DataMoraJuros != 0 ? " para pagamento a partir de " + Data(t_.DataMoraJuros)
                                                 : std::string()));
    }
    if (!livresPrimeiro) Acrescenta(t_.Instrucoes());
    // What follows is only for slips issued through correspondent 320, and the 021 form does not
    // carry it even then.
    if (Conta().BancoCorrespondente != "320" || forma_ == Forma::B021) return;
    const TbolCedente& c = t_.Cedente;
    const TbolEndereco& e = c.Endereco;
    // The unregistered form leaves out this warning but still gets the two lines that identify the
    // assignor.
    if (forma_ != Forma::SemRegistro)
      linhas_.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
    linhas_.push_back(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
    linhas_.push_back(e.Rua + ", " + e.Numero + " - " + e.CEP() + " " + e.Bairro + " " + e.Cidade + " " + e.Estado());
  }

  void Acrescenta(const TStrings& linhas) {
    for (int i = 0; i < linhas.Count(); ++i) linhas_.push_back(linhas[i]);
  }

  void Titulo() {
    std::string nome = t_.Cedente.ContaBancaria.Banco.Nome();
    if (forma_ == Forma::SemRegistro)
      f_.ReportTitle = "Cobrança - " + t_.NumeroDocumento + " - " + nome + " - Sacado: " + t_.Sacado.Nome;
    else
      f_.ReportTitle = " Cobrança - " + t_.NumeroDocumento + "  " + nome + " - Sacado: " + t_.Sacado.Nome;
  }

  void Rotulo(const std::string& nome, const std::string& texto) { f_.Rotulo(nome).caption = texto; }
  // Asked before writing to labels that a form may not have, such as the bank's name.
  bool Tem(const std::string& nome) const { return f_.Existe(nome); }

  // Gives the code with its digit as the slip's head shows it. On the general and unregistered
  // forms some banks have a fixed suffix: 237 with correspondent 229 prints "237-2", with 707
  // "237-4". With another correspondent, 237 falls through to the digit the bank object gives, as
  // the 021 and 104 forms do for every bank.
  std::string CodigoBanco() const {
    if (forma_ == Forma::Geral || forma_ == Forma::SemRegistro) {
      const std::string& corr = Conta().BancoCorrespondente;
      if (banco_ == "237" && corr == "229") return "237-2";
      if (banco_ == "237" && corr == "707") return "237-4";
      if (banco_ == "748") return "748-X";
      if (banco_ == "329") return "329-8";
    }
    return banco_ + "-" + Conta().Banco.Digito();
  }

  // Caption over the place of payment, the first match winning. Bank 237 has the bare caption only
  // with correspondents 229 and 707; otherwise it reaches the last line, which names the bank.
  // Banda does not call this for the 104 form, whose caption is fixed, nor for 021, whose caption
  // is left alone.
  std::string LegendaLocal() const {
    const std::string& corr = Conta().BancoCorrespondente;
    if (banco_ == "341") return "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
    if (banco_ == "399") return "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
    if (banco_ == "409") return "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
    if (banco_ == "001" || banco_ == "329") return "Local de Pagamento";
    if (banco_ == "237" && (corr == "229" || corr == "707")) return "Local de Pagamento";
    return "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + Conta().Banco.Nome() + ")";
  }

  // The assignor's name in capitals with what the correspondent or the form adds. Correspondent
  // 707 is tested first, so it wins over the tax number that the unregistered form would append.
  // The 637 rule leaves out the delivery receipt, and a blank tax number adds nothing.
  std::string NomeCedente(const std::string& s) const {
    const TbolCedente& c = t_.Cedente;
    std::string nome = AnsiUpperCase(c.Nome);
    const std::string& corr = Conta().BancoCorrespondente;
    bool ficha = s != E;
    bool regra707 = true, regra637 = ficha;
    // On the 021 form both correspondent rules hold for the registration band alone; the other
    // bands show the plain name.
    if (forma_ == Forma::B021) regra707 = regra637 = s == F;
    if (forma_ == Forma::B104) regra637 = ficha;
    if (corr == "707" && regra707) return nome + " / BANCO DAYCOVAL S.A";
    if (forma_ == Forma::SemRegistro) return c.NumeroCPFCGC.empty() ? nome : nome + " CNPJ: " + Digitos(c.NumeroCPFCGC);
    if (corr == "637" && regra637 && !c.NumeroCPFCGC.empty()) return nome + "      CNPJ: " + Digitos(c.NumeroCPFCGC);
    return nome;
  }

  // Fills one band, its suffix s added to each label's name. The delivery receipt needs only the
  // first part and leaves halfway; the other three go on to addresses, instructions and amounts.
  // Labels without a value are written as blank, so that a form filled again keeps nothing from
  // the title before.
  void Banda(const std::string& s) {
    const bool ficha = s != E;  // R, F, C
    const std::string tipo = s == R ? "R" : s;
    if (Tem("txtNomeBanco" + s)) Rotulo("txtNomeBanco" + s, Conta().Banco.Nome());
    Rotulo("txtCodigoBanco" + s, CodigoBanco());
    if (forma_ != Forma::B021) Rotulo("lblLocalPagamento" + s, forma_ == Forma::B104 ? "Local de Pagamento" : LegendaLocal());
    report::Label& local = f_.Rotulo("txtLocalPagamento" + s);
    // Bank 409 prints the place of payment as the title has it on the general and unregistered
    // forms; every other case is put in capitals.
    local.caption = banco_ == "409" && forma_ != Forma::B021 && forma_ != Forma::B104 ? t_.LocalPagamento
                                                                                      : AnsiUpperCase(t_.LocalPagamento);
    // Bank 001 gets the smaller size on the general form. The size is set in both cases, so a form
    // used again for another bank goes back to 8.
    if (ficha && (forma_ == Forma::Geral || forma_ == Forma::B021))
      local.font.size = forma_ == Forma::Geral && banco_ == "001" ? 7 : 8;
    Rotulo("txtDataVencimento" + s, Data(t_.DataVencimento));
    Rotulo("txtNomeCedente" + s, NomeCedente(s));
    Rotulo("txtAgenciaCodigoCedente" + s, agCod_);
    Rotulo("txtNumeroDocumento" + s, t_.NumeroDocumento);
    // An unregistered 399 title on its own form leaves the processing date, document kind and
    // acceptance blank. The delivery receipt is not ficha and still shows the date.
    bool vazioSemRegistro = forma_ == Forma::SemRegistro && semRegistro399_ && ficha;
    // The day of the fill, not a field of the title: the same title filled on another day prints
    // another date.
    Rotulo("txtDataProcessamento" + s, vazioSemRegistro ? std::string() : Data(Date()));
    Rotulo("txtNossoNumero" + s, nn_);
    bool real = forma_ != Forma::B021 && forma_ != Forma::B104 && banco_ == "399";
    Rotulo("txtEspecieMoeda" + s, real ? "REAL" : "R$");
    Rotulo("txtValorDocumento" + s, Valor(t_.ValorDocumento));
    Rotulo("txtSacadoNome" + s, AnsiUpperCase(t_.Sacado.Nome));
    // Must follow the writing of txtNomeBanco above, because it blanks that caption where the logo
    // takes the name's place.
    Logotipos(s);
    if (!ficha) return;

    EnderecoCedente(s);
    const TbolPessoa& sac = t_.Sacado;
    // The payer's declared kind picks label and format; a kind that is neither person nor company
    // prints the number as it stands.
    switch (sac.TipoInscricao) {
      case tiPessoaFisica: Rotulo("txtSacadoCPFCGC" + s, "CPF: " + FormatarCPF(sac.NumeroCPFCGC)); break;
      case tiPessoaJuridica: Rotulo("txtSacadoCPFCGC" + s, "CNPJ: " + FormatarCNPJ(sac.NumeroCPFCGC)); break;
      default: Rotulo("txtSacadoCPFCGC" + s, sac.NumeroCPFCGC); break;
    }
    const TbolEndereco& e = sac.Endereco;
    Rotulo("txtSacadoRuaNumeroComplemento" + s, AnsiUpperCase(e.Rua + ", " + e.Numero + "   " + e.Complemento));
    Rotulo("txtSacadoCEPBairroCidadeEstado" + s,
           AnsiUpperCase(FormatarComMascara(kMascaraCEP, e.CEP()) + "    " + e.Bairro + "    " + e.Cidade + "    " +
                         e.Estado()));
    if (s == R && (forma_ == Forma::Geral || forma_ == Forma::B021)) ReciboPagador();
    Rotulo("lblInstrucoes" + s, LegendaInstrucoes(s));
    report::Memo& memo = f_.Memo("txtInstrucoes" + s);
    memo.lines = linhas_;
    Rotulo("txtDataDocumento" + s, Data(t_.DataDocumento));
    // The registration band's label is spelled txtCip2, against txtCIP and txtCIP3 in the others,
    // so the common rule for names does not fit it.
    std::string cip = s == F ? "txtCip2" : "txtCIP" + s;
    if (Tem(cip)) Rotulo(cip, cip_);
    std::string especie = forma_ != Forma::B021 && forma_ != Forma::B104 && banco_ == "399" ? "PD" : especie_;
    Rotulo("txtEspecieDocumento" + s, vazioSemRegistro ? std::string() : especie);
    Rotulo("txtAceite" + s, vazioSemRegistro ? std::string() : t_.AceiteDocumento == adSim ? "S" : "N");
    Rotulo("txtUsoBanco" + s, uso_);
    // Tests the title's own portfolio, not carteira_, which has already been through
    // FormatarBoleto.
    bool rcr = forma_ != Forma::B021 && forma_ != Forma::B104 && banco_ == "033" && t_.Carteira == "101";
    Rotulo("txtCarteira" + s, rcr ? "RCR" : carteira_);
    Rotulo("txtQuantidadeMoeda" + s, "");
    Rotulo("txtValorMoeda" + s, "");
    Rotulo("txtValorDescontoAbatimento" + s, Positivo(t_.DescontoAbatimento) ? Valor(t_.DescontoAbatimento) : "");
    Rotulo("txtValorDescontoAbatimentoB" + s, "");
    Rotulo("txtValorMoraMulta" + s, "");
    Rotulo("txtValorMoraMultaB" + s, Positivo(t_.ValorOutrosCreditos) ? Valor(t_.ValorOutrosCreditos) : "");
    Rotulo("txtValorCobrado" + s, Positivo(t_.ValorCobrado) ? Valor(t_.ValorCobrado) : "");
    // Blanks captions written just above, so it has to stay after them; the two legends for
    // deductions and additions go as well.
    if (forma_ == Forma::Geral && banco_ == "341" && t_.CobrancaRegistrada == 0) {
      for (const char* n : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorMoraMultaB", "txtValorCobrado",
                            "lblOutrasDeducoes", "lblOutrosAcrescimos"})
        Rotulo(n + s, "");
    }
    bool semBaixa = (forma_ == Forma::Geral || forma_ == Forma::SemRegistro) && semRegistro399_;
    Rotulo("txtCodigoBaixa" + s, semBaixa ? std::string() : nn_);
    // The registration band is passed over, its guarantor labels not being written.
    if (s != F) Avalista(s);
    if (forma_ == Forma::SemRegistro) Rotulo("txtParcela" + s, t_.Parcela);
  }

  // Only the exact text "S" puts the responsibility on the guarantor; an empty or other value
  // names the beneficiary. The 104 form has shorter wording.
  std::string LegendaInstrucoes(const std::string& s) const {
    bool sacador = Conta().BoletoResponsabilidade == "S";
    if (forma_ == Forma::B104)
      return sacador ? (s == F ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                               : "Instruções (Texto de Responsabilidade do Sacador/Avalista)")
                     : "Instruções (Texto de Responsabilidade do Beneficiário)";
    return sacador
               ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"
               : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)";
  }

  void EnderecoCedente(const std::string& s) {
    // The unregistered form has two address lines, on the payer's receipt only, taken from the
    // street and complement fields as they are. Its labels are not moved.
    if (forma_ == Forma::SemRegistro) {
      if (s == R) {
        Rotulo("txtCedenteRuaNumeroComplementoBairro", t_.Cedente.Endereco.Rua);
        Rotulo("txtCedenteCEPEstado", t_.Cedente.Endereco.Complemento);
      }
      return;
    }
    // Row of the tables below: receipt, registration, compensation. The columns are the tops of
    // the address, the name and the name's legend; the zeros stand where no address is placed and
    // are not read.
    const int i = s == R ? 0 : s == F ? 1 : 2;
    static const double kComEndereco[3][3] = {{74, 61, 63}, {72, 59, 61}, {76, 63, 65}};
    static const double kSemEndereco[3][3] = {{0, 71, 61}, {0, 68, 59}, {0, 72, 61}};
    const std::string& texto = t_.Cedente.EnderecoCedente;
    // The 021 form's compensation band goes without the address even when the assignor has one.
    bool com = !texto.empty() && !(forma_ == Forma::B021 && s == Cp);
    report::Label& endereco = f_.Rotulo("txtEnderecoCedente" + s);
    report::Item& nome = f_.Componente("txtNomeCedente" + s);
    report::Item& legenda = f_.Componente("lblNomeCedente" + s);
    // On the receipt an address at 74 goes under the name at 61, which moves right to 48 to stand
    // beside its legend at 63. Without one the name drops to 71, under the legend at 61, and
    // returns to 8. Each branch sets every position, so the form can be filled again for an
    // assignor of the other sort.
    if (com) {
      endereco.caption = texto;
      endereco.enabled = true;
      endereco.top = kComEndereco[i][0];
      nome.top = kComEndereco[i][1];
      nome.left = 48;
      legenda.top = kComEndereco[i][2];
    } else {
      endereco.caption.clear();
      endereco.enabled = false;
      f_.SendToBack(endereco.name);
      nome.top = kSemEndereco[i][1];
      nome.left = 8;
      legenda.top = kSemEndereco[i][2];
    }
  }

  // The digitable line and the receipt's legend share a place at the head of the receipt: one is
  // enabled and brought forward, the other disabled and sent back. Both branches set both sides,
  // which undoes an earlier fill. Needs linha_, read in Executa before the bands.
  void ReciboPagador() {
    if (t_.Cedente.LinhaDigitavelRecibPagador == "1") {
      report::Label& l = f_.Rotulo("txtLinhaDigitavel");
      l.caption = linha_;
      l.enabled = true;
      f_.BringToFront("txtLinhaDigitavel");
      f_.Componente("lblReciboSacado").enabled = false;
      f_.SendToBack("lblReciboSacado");
      report::Label& p = f_.Rotulo("lblReciboPagador");
      p.enabled = true;
      p.caption = "Recibo Pagador";
    } else {
      report::Label& l = f_.Rotulo("txtLinhaDigitavel");
      l.caption.clear();
      l.enabled = false;
      f_.SendToBack("txtLinhaDigitavel");
      f_.Componente("lblReciboSacado").enabled = true;
      f_.BringToFront("lblReciboSacado");
      report::Label& p = f_.Rotulo("lblReciboPagador");
      p.enabled = false;
      p.caption.clear();
    }
  }

  void Avalista(const std::string& s) {
    const TbolPessoa& a = t_.SacadoAvalista;
    if (a.Nome.empty()) {
      Rotulo("lblSacadoAvalista" + s, "");
      Rotulo("txtSacadoAvalistaNome" + s, "");
      Rotulo("txtSacadoAvalistaCPFCGC" + s, "");
      return;
    }
    Rotulo("txtSacadoAvalistaNome" + s, AnsiUpperCase(a.Nome));
    // the guarantor's kind is not filled in: its number tells a CPF from a CNPJ
    const bool cpf = CPFValido(a.NumeroCPFCGC) && !CNPJValido(a.NumeroCPFCGC);
    Rotulo("txtSacadoAvalistaCPFCGC" + s,
           cpf ? "CPF: " + FormatarCPF(a.NumeroCPFCGC) : "CNPJ: " + FormatarCNPJ(a.NumeroCPFCGC));
  }

  // Every logo slot of the band is emptied; the bank's own picture is put back where it has one.
  void Logotipos(const std::string& s) {
    // The band is found through its bank code label, so only the logos of that band are touched.
    report::Band& banda = f_.BandaDe("txtCodigoBanco" + s);
    // Logo tags are plain numbers: bank "033" looks for tag 33.
    int codigo = std::atoi(banco_.c_str());
    std::string nomeBanco = "txtNomeBanco" + s;
    report::Label* nome = Tem(nomeBanco) ? &f_.Rotulo(nomeBanco) : nullptr;
    // Puts back the picture the form keeps for each slot with this tag. Reading it from the form,
    // not from the slot, is what lets a logo return after Clear.
    auto mostra = [&](int banco) {
      bool achou = false;
      for (report::Image* img : f_.Logotipos(banda)) {
        if (img->tag != banco) continue;
        img->SetData(f_.LogotipoOriginal(*img));
        achou = true;
      }
      return achou;
    };
    // Must come before any call of mostra, which would otherwise have its picture wiped.
    for (report::Image* img : f_.Logotipos(banda)) img->Clear();
    auto tamanho = [&](double pt) {
      if (nome) nome->font.size = pt;
    };
    auto esvazia = [&] {
      if (nome) nome->caption.clear();
    };
    // Each form has its own table of banks. Where a logo carries the name, the name's caption is
    // blanked; where there is none, the name stays as text and its size is set.
    switch (forma_) {
      case Forma::B021: mostra(21); return;
      case Forma::B104:
        if (codigo == 104) {
          mostra(104);
          esvazia();
        } else {
          tamanho(10);
        }
        return;
      case Forma::SemRegistro:
        if (banco_ == "033") tamanho(15);
        else if (banco_ == "399") mostra(399);
        else if (banco_ == "356") mostra(356);
        else if (banco_ == "004") tamanho(8);
        else if (banco_ == "748") {
          tamanho(10);
          if (nome) nome->font.bold = true, nome->font.family = "Arial";
        } else tamanho(10);
        return;
      case Forma::Geral: break;
    }
    // Banks whose logo replaces the written name on the general form. 399 and 356, handled after
    // the loop, show the logo and keep the name.
    static const char* const kComLogo[] = {"033", "246", "212", "341", "653", "748", "756",
                                            "707", "224", "643", "329", "604", "457"};
    for (const char* b : kComLogo)
      if (banco_ == b) {
        mostra(codigo);
        esvazia();
        return;
      }
    if (banco_ == "399") mostra(399);
    else if (banco_ == "356") mostra(356);
    else tamanho(banco_ == "004" ? 8 : 10);
  }

  TbolTitulo& t_;
  TBoleto& f_;
  Forma forma_;
  std::string banco_;
  bool semRegistro399_;
  // Texts prepared once by TextosDeTrabalho and shared by the bands, so that the same number
  // prints alike in each.
  std::string agCod_, nn_, carteira_, especie_, uso_, cip_;
  std::vector<std::string> linhas_;
  std::unique_ptr<TbolCobCodBar> codBar_;
  std::string linha_;
};

}  // namespace

// Picks the form by bank, and the caller owns it. A 399 title gets the special form only while
// unregistered; registered, it falls to the general one.
std::unique_ptr<TBoleto> TbolTitulo::CriarFormulario() const {
  const std::string& codigo = Cedente.ContaBancaria.Banco.Codigo();
  if (codigo == "399" && CobrancaRegistrada == 0) return std::make_unique<TBoletoSemRegistro>();
  if (codigo == "104") return std::make_unique<TBoleto104>();
  if (codigo == "021") return std::make_unique<TBoleto021>();
  return std::make_unique<TBoleto>();
}

// Goes by the type of the form received, not by the title's bank, so a form made elsewhere is
// filled by its own rules. The plain TBoleto is the last resort and must stay last: the special
// forms are TBoleto objects too.
void TbolTitulo::Preencher(TBoleto& Form) {
  if (dynamic_cast<TBoletoSemRegistro*>(&Form)) PreencherBoletoSemRegistro(Form);
  else if (dynamic_cast<TBoleto104*>(&Form)) PreencherBoleto104(Form);
  else if (dynamic_cast<TBoleto021*>(&Form)) PreencherBoleto021(Form);
  else PreencherBoleto(Form);
}

// Each of these four makes a fresh Preenchimento, so no working text or instruction line passes
// from one fill to the next.
void TbolTitulo::PreencherBoleto(TBoleto& Form) { Preenchimento(*this, Form, Forma::Geral).Executa(); }
void TbolTitulo::PreencherBoleto021(TBoleto& Form) { Preenchimento(*this, Form, Forma::B021).Executa(); }
void TbolTitulo::PreencherBoleto104(TBoleto& Form) { Preenchimento(*this, Form, Forma::B104).Executa(); }
void TbolTitulo::PreencherBoletoSemRegistro(TBoleto& Form) {
  Preenchimento(*this, Form, Forma::SemRegistro).Executa();
}
