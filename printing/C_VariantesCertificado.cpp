/*
 * Prints the product lines and closing block of the sanitary certificate and the transit guide,
 * and finds the layout for a configured name. Procura yields a table row whose procedure is an
 * instance of Imprime, with its line range and totals method fixed at compile time; all of them
 * run Corpo. Corpo expects Q_Relatorio to be open on the form's own invoice, adds up quantities
 * and weights in the form's total fields, and leaves the query on that invoice's first row for the
 * totals method.
 */
#include "C_VariantesCertificado.h"
#include "framework/C_Consultas.h"

#include <memory>
#include <vector>

#include "db/Field.h"
#include "rtl/SysUtils.h"
#include "host/U_FuncoesTexto.h"
#include "U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

namespace certificado {

namespace {

using Form = TF_Rel_Nota_Avulsa_Certificado_Inspecao;
using Totais = void (Form::*)();

// The outgoing notes the document covers: the invoice, then the other notes of its NF-e.
std::vector<double> NotasDoDocumento(Form& f) {
  // The invoice goes in first, so the list has at least one note and front() is valid; the query
  // leaves it out so that it is not printed twice.
  std::vector<double> notas{f.SequencialNotaSaida};
  auto q = framework::ConsultaAvulsa(
      "SELECT S.SEQUENCIAL_NOTA_SAIDA FROM NORVA_MAT.NOTA_SAIDA S, NORVA_MAT.NOTA_SAIDA N\n"
      " WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA AND S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
      "   AND S.SEQUENCIAL_NOTA_SAIDA <> N.SEQUENCIAL_NOTA_SAIDA AND S.SITUACAO = 'I'\n"
      " ORDER BY S.SEQUENCIAL_NOTA_SAIDA");
  q->ParamByName("NOTA_SAIDA")->SetValue(Variant(f.SequencialNotaSaida));
  q->Open();
  for (; !q->Eof(); q->Next()) notas.push_back(q->Fields(0)->AsFloat());
  return notas;
}

// The new parameter value takes effect only on opening, hence the close before it.
void AbreNota(Form& f, double nota) {
  f.Q_Relatorio->Close();
  f.Q_Relatorio->ParamByName("NOTA_SAIDA")->SetValue(Variant(nota));
  f.Q_Relatorio->Open();
}

// The product lines from `primeira` to `ultima` (a new page when they are full), the observations
// under them, then the closing block on the last page. The first row's consignee and destination
// are the document's, compared with the last row's; the closing block reads the invoice's first row.
void Corpo(Form& f, int primeira, int ultima, Totais totais) {
  TRDprint& rd = *f.RDprint1;
  // The totals are fields of the form and would otherwise carry over from an earlier print.
  f.Total_Quantidade = f.Total_Peso = f.Total_Formulario_Qtde = f.Total_Formulario_Peso = 0;
  const std::vector<double> notas = NotasDoDocumento(f);
  int linha = primeira;
  bool primeiraLinha = true;
  for (double nota : notas) {
    // The invoice's own rows are already in the query, so only the other notes need it reopened.
    if (nota != notas.front()) AbreNota(f, nota);
    for (f.Q_Relatorio->First(); !f.Q_Relatorio->Eof(); f.Q_Relatorio->Next()) {
      TQuery* q = f.Q_Relatorio;
      if (primeiraLinha) {
        // Taken once for the whole document, from the first row of the first note that has rows.
        f.Consignatario_Ini = q->FieldByName("CONSIGNATARIO")->AsString();
        f.Destino_Ini = q->FieldByName("DESTINO")->AsString();
        primeiraLinha = false;
      }
      if (linha > ultima) {
        rd.Novapagina();
        linha = primeira;
        // The Total_Formulario pair counts the current page only; the other pair runs on through
        // the whole document.
        f.Total_Formulario_Qtde = f.Total_Formulario_Peso = 0;
      }
      const double quantidade = q->FieldByName("QUANTIDADE")->AsFloat();
      const double peso = q->FieldByName("PESO")->AsFloat();
      // Forty characters from column 3 end at column 42, clear of the next field at 46.
      rd.ImpF(linha, 3, q->FieldByName("DESCRICAO")->AsString().substr(0, 40), comp17);
      rd.ImpF(linha, 46, q->FieldByName("NATUREZA_VOLUME")->AsString(), comp17);
      rd.ImpF(linha, 58, CompletaEsquerda(FormatFloat(",0.00", quantidade), 10), comp17);
      rd.ImpF(linha, 70, CompletaEsquerda(FormatFloat(",0.000", peso), 15), comp17);
      f.Total_Quantidade += quantidade;
      f.Total_Peso += peso;
      f.Total_Formulario_Qtde += quantidade;
      f.Total_Formulario_Peso += peso;
      ++linha;
    }
  }
  // Standing on the last note's row: several consignees in several cities print as "DIVERSOS".
  if (!f.Q_Relatorio->IsEmpty()) {
    f.Q_Relatorio->Last();
    f.VerificaDiversos();
  }
  // With a single note the query still holds the invoice, so only a longer list needs it reopened
  // before the totals method reads it.
  if (notas.size() > 1) AbreNota(f, notas.front());
  f.Q_Relatorio->First();
  const std::string obs = Trim(Form::RemoveChar(f.Memo1->Text()));
  // The line just below the product range, 21 for a range of 12 to 20, is kept for this text.
  if (!obs.empty()) rd.ImpF(ultima + 1, 3, obs, comp17);
  (f.*totais)();
}

// Procedimento takes only the form, so the range and totals method are template arguments, and
// each combination becomes a plain function that the table can point to.
template <int Primeira, int Ultima, Totais T>
void Imprime(Form& f) {
  Corpo(f, Primeira, Ultima, T);
}

constexpr auto CertificadoGeral = &Imprime<12, 20, &Form::ImprimeTotaisCertificadoSanitario>;
constexpr auto CertificadoBeta = &Imprime<12, 35, &Form::ImprimeTotaisCertificadoSanitarioBeta>;
constexpr auto GuiaAlfa = &Imprime<12, 20, &Form::ImprimeTotaisGuiaTransitoAlfa>;
// One line longer than GuiaAlfa: 12 to 21 holds ten products.
constexpr auto GuiaAlfaOmega = &Imprime<12, 21, &Form::ImprimeTotaisGuiaTransitoAlfaOmega>;
constexpr auto GuiaBeta = &Imprime<12, 35, &Form::ImprimeTotaisGuiaTransitoBeta>;
constexpr auto GuiaGama = &Imprime<12, 21, &Form::ImprimeTotaisGuiaTransitoGama>;

constexpr Documento G = Documento::GuiaTransito;
constexpr Documento C = Documento::CertificadoSanitario;

// The four numbers are linhas, colunas, lpp and passo. Rows with `true` carry a second page for
// invoices with edible products: the iota guide goes from 44 lines by 136 columns to 63 by 140.
const Variante kVariantes[] = {
    {"ex_impressao_guia_transito_delta", G, {51, 136, 0, 0}, GuiaAlfa},
    {"ex_impressao_guia_transito_epsilon", G, {57, 155, 8, 20}, GuiaAlfa},
    {"ex_ImpressaoGuiaTransitoEpsilonZeta", G, {57, 155, 8, 20}, GuiaAlfa},
    {"ex_impressao_guia_transito_epsilon_omicron", G, {57, 155, 8, 20}, GuiaAlfa},
    {"ex_impressao_guia_transito_zeta", G, {44, 136, 6, 20}, GuiaAlfa},
    {"ex_impressao_guia_transito_beta", G, {64, 160, 8, 17}, GuiaBeta},
    {"ex_impressao_guia_transito_gama", G, {51, 136, 6, 17}, GuiaGama},
    {"ex_ImpressaoGuiaTransitoEta", G, {48, 133, 6, 17}, GuiaAlfa},
    {"ex_impressao_guia_transito_teta", G, {64, 133, 8, 17}, GuiaAlfa},
    {"ex_impressao_guia_transito_alfa_omega", G, {48, 136, 0, 0}, GuiaAlfaOmega},
    {"ex_impressao_guia_transito_iota", G, {44, 136, 6, 17}, GuiaAlfa, true, {63, 140, 8, 17}},
    {"ex_impressao_guia_transito_kapa", G, {44, 136, 6, 17}, GuiaAlfa, true, {44, 136, 6, 17}},
    {"ex_impressao_certificado_sanitario_lambda", C, {51, 0, 0, 0}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_delta", C, {51, 0, 0, 0}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_epsilon", C, {57, 155, 8, 20}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_nuxo", C, {57, 155, 8, 20}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_epsilon_omicron", C, {57, 155, 8, 20}, CertificadoGeral},
    {"ex_ImpressaoCertificadoSanitarioEpsilonZeta", C, {57, 155, 8, 20}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_epsilon_rho", C, {57, 155, 8, 20}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_beta", C, {64, 160, 8, 17}, CertificadoBeta},
    {"ex_ImpressaoCertificadoSanitarioEta", C, {48, 133, 6, 17}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_teta", C, {64, 133, 8, 17}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_iota", C, {44, 136, 6, 17}, CertificadoGeral},
    {"ex_impressao_certificado_sanitario_kapa", C, {48, 136, 6, 17}, CertificadoGeral},
};

}  // namespace

// The comparison is exact, case included. The pointer leads into the constant table, so it stays
// valid for the whole run and the caller must not free it.
const Variante* Procura(Documento documento, const std::string& nome) {
  for (const Variante& v : kVariantes)
    if (v.documento == documento && nome == v.nome) return &v;
  return nullptr;
}

// Both defaults set 44 lines; only the guide sets a width, the certificate's 0 leaving the
// component's own.
Pagina PaginaPadrao(Documento documento) {
  return documento == Documento::GuiaTransito ? Pagina{44, 136, 0, 0} : Pagina{44, 0, 0, 0};
}

}  // namespace certificado
