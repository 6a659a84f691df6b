/*
 * Asks for the parameters of a transit guide or sanitary certificate of one invoice and prints it.
 * DefineNotaDaNFe sets the invoice keys and must run before the form shows, since FormShow loads
 * the parameters of that company. A click on print or preview opens the product query, takes the
 * page size from the variant named in the settings, and runs that variant between Abrir and Fechar
 * of the text printer. The ImprimeTotais methods print closing blocks at fixed lines and columns
 * from the current query row, the form's fields and the running totals.
 * ImprimeCertificadosDaSelecao opens one such form per selected invoice.
 */
#include "U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "framework/C_Consultas.h"

#include "framework/C_Componentes.h"
#include "C_VariantesCertificado.h"
#include "ui/Dialogs.h"
#include "db/Field.h"
#include "rtl/SysUtils.h"
#include "boleto/U_ErroCarregandoDll.h"
#include "host/U_FuncoesTexto.h"
#include "U_Preview.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Variants.h"

using framework::Cria;

TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;

namespace {

// The products of one outgoing invoice, grouped by description, unit and product, with the
// document's sender, consignee, destination and invoice range. `alfa`: the product's code and the
// plant's inspection number in front, without the date.
std::string SqlRelatorio(bool alfa) {
  // Used in both the column list and the GROUP BY, which must hold the same expression for Oracle
  // to accept it.
  const std::string codigoSif = "P.CODIGO_PRODUTO || '/' || E.SIF";
  // Each DECODE compares the lowest and highest value: notes 10 and 10 give "10", 10 and 12 give
  // "10 a 12", and differing consignees or destinations give "DIVERSOS". The outer join keeps
  // items without a product, and these take their own unit as NATUREZA_VOLUME. The OVER () totals
  // run over the grouped rows, so QUANTIDADE_TOTAL counts printed rows, not invoice items.
  // DATA_EMISSAO exists only without `alfa`, so a block that reads it needs that form of the
  // statement.
  return std::string(R"SQL(SELECT X.*,
       DECODE(X.NOTA_INI, X.NOTA_FIM, TO_CHAR(X.NOTA_INI), X.NOTA_INI || ' a ' || X.NOTA_FIM) NOTAS,
       DECODE(X.CONSIGNATARIO_INI, X.CONSIGNATARIO_FIM, X.CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO,
       DECODE(X.DESTINO_INI, X.DESTINO_FIM, X.DESTINO_INI, 'DIVERSOS') DESTINO,
       DECODE(X.ENDERECO_DESTINO_INI, X.ENDERECO_DESTINO_FIM, X.ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO,
       DECODE(X.PRODUTO, NULL, X.VOLUME1, X.VOLUME2) NATUREZA_VOLUME
  FROM (SELECT )SQL") +
         (alfa ? codigoSif + " CODIGO_PRODUTO_SIF,\n               " : "") +
         R"SQL(NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO, I.UNIDADE VOLUME1,
               E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO ENDERECO_ORIGEM,
               E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, NVL(MAX(S.MARCA), ' ') MARCA,
               MIN(C.RAZAO_SOCIAL) CONSIGNATARIO_INI, MAX(C.RAZAO_SOCIAL) CONSIGNATARIO_FIM,
               E.ESTABELECIMENTO_ORIGEM,
               MIN(C.CIDADE || ' - ' || C.UF) DESTINO_INI, MAX(C.CIDADE || ' - ' || C.UF) DESTINO_FIM,
               MIN(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_INI,
               MAX(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_FIM,
               MIN(MIN(S.NOTA_SAIDA)) OVER () NOTA_INI, MAX(MAX(S.NOTA_SAIDA)) OVER () NOTA_FIM,
               SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO, )SQL" +
         (alfa ? "" : "S.DATA_EMISSAO,\n               ") +
         R"SQL(COUNT(*) OVER () QUANTIDADE_TOTAL, SUM(SUM(I.PESO)) OVER () PESO_TOTAL,
               P.EMBALAGEM VOLUME2, E.SIF, P.CODIGO_PRODUTO PRODUTO, S.NOTA_SAIDA
          FROM NORVA_MAT.NOTA_SAIDA S, NORVA_FIN.CLIENTE C, NORVA_FIS.EMPRESA E,
               NORVA_MAT.ITEM_NOTA_SERVICO I, NORVA_VEN.PRODUTO P
         WHERE S.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA
           AND S.SITUACAO = 'I'
           AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE
           AND E.CODIGO_EMPRESA = S.CODIGO_EMPRESA
           AND I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
           AND P.SEQUENCIAL_PRODUTO (+) = I.SEQUENCIAL_PRODUTO
         GROUP BY )SQL" +
         (alfa ? codigoSif + ", " : "") +
         R"SQL(I.DESCRICAO, P.DESCRICAO_CERTIFICADO, I.UNIDADE, E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL,
                  E.ESTABELECIMENTO_ORIGEM, P.EMBALAGEM, P.CODIGO_PRODUTO, S.NOTA_SAIDA, E.SIF)SQL" +
         (alfa ? "" : ", S.DATA_EMISSAO") + R"SQL() X
 ORDER BY X.DESCRICAO)SQL";
}

TLabel* Rotulo(TF_Rel_Nota_Avulsa_Certificado_Inspecao* f, const std::string& nome, const std::string& texto,
               int x, int y) {
  auto* l = Cria<TLabel>(f, nome, f);
  l->SetCaption(texto);
  l->SetBounds(x, y, 150, 13);
  return l;
}

TEdit* Edita(TF_Rel_Nota_Avulsa_Certificado_Inspecao* f, const std::string& nome, int x, int y, int largura,
             bool maiusculas = false) {
  auto* e = Cria<TEdit>(f, nome, f);
  e->SetBounds(x, y, largura, 21);
  if (maiusculas) e->SetCharCase(ecUpperCase);
  return e;
}

// A null or blank setting comes out as an empty string, which callers treat as not configured.
std::string Configuracao(const std::string& coluna) { return Trim(VarToStr(RetornaConfiguracao(coluna))); }

// A zero in the page means "leave the printer's value": with 0 lines and 80 columns, only the
// columns change. Base values must therefore be set before the call.
void Aplica(TRDprint& rd, const certificado::Pagina& p) {
  if (p.linhas) rd.TamanhoQteLinhas = p.linhas;
  if (p.colunas) rd.TamanhoQteColunas = p.colunas;
  if (p.lpp) rd.TamanhoQteLPP = p.lpp;
  if (p.passo) rd.FonteTamanhoPadrao = p.passo;
}

// Runs the configured variant of the document; ErroCarregandoDll when the module has none of
// that name.
void ExecutaVariante(TF_Rel_Nota_Avulsa_Certificado_Inspecao& f, certificado::Documento documento,
                     const std::string& coluna) {
  // An empty name is not searched for; it counts as having no variant, just like a name the search
  // does not find.
  const std::string nome = Configuracao(coluna);
  const certificado::Variante* v = nome.empty() ? nullptr : certificado::Procura(documento, nome);
  if (!v) throw ErroCarregandoDll("erro tratado");
  v->imprime(f);
}

}  // namespace

// Places the controls at fixed coordinates and prepares the queries and the printer. The texts
// given to the series and degrees fields are first values only, replaced in FormShow by the
// company's parameters, while "GRAUS" stays unless the user edits it.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(TComponent* AOwner)
    : TF_Print_Form(AOwner) {
  SetName("F_Rel_Nota_Avulsa_Certificado_Inspecao");
  SetCaption("Parâmetros de Impressão do Certificado / Guia");
  SetBounds(0, 0, 538, 391);

  Label1 = Rotulo(this, "Label1", "Tipo Documento", 12, 48);
  rgTipoDocumento = Cria<TRadioGroup>(this, "rgTipoDocumento", this);
  rgTipoDocumento->SetColumns(2);
  rgTipoDocumento->Items()->Add("Guia Trânsito");
  rgTipoDocumento->Items()->Add("Certificado Sanitário");
  rgTipoDocumento->SetBounds(12, 62, 514, 40);
  Label2 = Rotulo(this, "Label2", "Série", 12, 108);
  edSerie = Edita(this, "edSerie", 12, 122, 60);
  edSerie->SetText("1");
  Label3 = Rotulo(this, "Label3", "Graus", 84, 108);
  edGrau1 = Edita(this, "edGrau1", 84, 122, 50);
  edGrau1->SetText("0");
  edGrau2 = Edita(this, "edGrau2", 138, 122, 80);
  edGrau2->SetText("GRAUS");
  Label4 = Rotulo(this, "Label4", "Vias", 230, 108);
  edVias = Cria<TNumEdit>(this, "edVias", this);
  edVias->SetDecimals(0);
  edVias->SetAlignment(taRightJustify);
  edVias->SetBounds(230, 122, 60, 21);
  Label5 = Rotulo(this, "Label5", "Hora Lacre", 302, 108);
  AdrockDateTimeEdit3 = Cria<TDateTimePicker>(this, "AdrockDateTimeEdit3", this);
  AdrockDateTimeEdit3->SetKind(dtkTime);
  AdrockDateTimeEdit3->SetBounds(302, 122, 80, 21);
  Label6 = Rotulo(this, "Label6", "Número Lacre", 394, 108);
  edNumeroLacre = Edita(this, "edNumeroLacre", 394, 122, 132);
  Label7 = Rotulo(this, "Label7", "Estabelecimento de Origem", 12, 150);
  edtEstabelecimentoOrigem = Edita(this, "edtEstabelecimentoOrigem", 12, 164, 514, true);
  Label8 = Rotulo(this, "Label8", "Meio Transporte", 12, 192);
  edMeioTransporte = Edita(this, "edMeioTransporte", 12, 206, 300, true);
  Label9 = Rotulo(this, "Label9", "Placa", 324, 192);
  edPlaca = Edita(this, "edPlaca", 324, 206, 100, true);
  LblSIF = Rotulo(this, "LblSIF", "SIF", 436, 192);
  EdtSif = Edita(this, "EdtSif", 436, 206, 90);
  Label10 = Rotulo(this, "Label10", "Observações", 12, 234);
  Memo1 = Cria<TMemo>(this, "Memo1", this);
  Memo1->SetBounds(12, 248, 514, 130);

  // Two forms of one statement. Printing opens Q_Relatorio; the second serves as the source of the
  // text that B_VisualizaClick may copy into it.
  Q_Relatorio = framework::CriaConsulta(this, "Q_Relatorio", SqlRelatorio(false));
  Q_RelatorioAlfa = framework::CriaConsulta(this, "Q_RelatorioAlfa", SqlRelatorio(true));
  Q_Verifica_Imprime_Dados = framework::CriaConsulta(this, "Q_Verifica_Imprime_Dados",
                                      "SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA FROM NORVA_VEN.PARAMETROS\n"
                                      " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  // The NVL defaults (series 1, degrees 0, 3 copies) cover null columns of an existing row.
  // INFORMAR_NUMERO_SIF has no default, so a null reads as 0 and hides the SIF field.
  Q_Parametro_Impressao = framework::CriaConsulta(this, "Q_Parametro_Impressao",
                                   "SELECT /*PRG 6005*/ NVL(SERIE_CERTIFICADO, 1) SERIE, NVL(GRAUS_CERTIFICADO, 0) GRAUS,\n"
                                   "       NVL(VIAS_CERTIFICADO, 3) VIAS, INFORMAR_NUMERO_SIF\n"
                                   "  FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");

  RDprint1 = Cria<TRDprint>(this, "RDprint1");
  RDprint1->TamanhoQteLinhas = 44;
  RDprint1->TamanhoQteColunas = 142;
  RDprint1->TamanhoQteLPP = 6;
  RDprint1->FonteTamanhoPadrao = 17;
  RDprint1->Margens = 10;
  RDprint1->RemoveAcentos = true;
  RDprint1->TitulodoRelatorio = "Certificado";
  // Receives the finished pages as a report and shows them modally. The preview form is released
  // on both paths, and an exception goes on to the caller after the release.
  RDprint1->OnPreview = [](TppReport* paginas) {
    F_Preview = TCustomForm::Create<TF_Preview>(Application);
    try {
      F_Preview->Execute(paginas);
    } catch (...) {
      F_Preview->Release();
      throw;
    }
    F_Preview->Release();
  };

  // Printing and previewing share one handler, which tells them apart by the sender.
  B_Imprime->OnClick = [this](TObject* s) { B_VisualizaClick(s); };
}

// Finds the outgoing invoice behind an electronic one. When several share the ID, the lowest
// SEQUENCIAL_NOTA_SAIDA is taken; when none exists it returns false and leaves the three keys as
// they were.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::DefineNotaDaNFe(double IdNotaFiscal) {
  auto q = framework::ConsultaAvulsa(
      "SELECT SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA FROM NORVA_MAT.NOTA_SAIDA\n"
      " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY SEQUENCIAL_NOTA_SAIDA");
  q->ParamByName("ID_NOTA_FISCAL")->SetValue(Variant(IdNotaFiscal));
  q->Open();
  if (q->IsEmpty()) return false;
  SequencialNotaSaida = q->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat();
  NotaSaida = q->FieldByName("NOTA_SAIDA")->AsFloat();
  CodigoEmpresa = q->FieldByName("CODIGO_EMPRESA")->AsFloat();
  return true;
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(TObject* Sender) {
  TF_Print_Form::FormShow(Sender);
  // Both queries depend on the company of the invoice, so they are closed and reopened with its
  // code. Q_Verifica_Imprime_Dados stays open afterwards because ImprimeDados reads it while
  // printing.
  for (TQuery* q : {Q_Verifica_Imprime_Dados, Q_Parametro_Impressao}) {
    q->Close();
    q->ParamByName("CODIGO_EMPRESA")->SetValue(Variant(CodigoEmpresa));
    q->Open();
  }
  edSerie->SetText(Q_Parametro_Impressao->FieldByName("SERIE")->AsString());
  edGrau1->SetText(Q_Parametro_Impressao->FieldByName("GRAUS")->AsString());
  edVias->SetValue(Q_Parametro_Impressao->FieldByName("VIAS")->AsFloat());
  // Unless the parameter is exactly 1, the field is emptied as well as hidden, since OrigemSif
  // prints its text whether it is visible or not.
  if (Q_Parametro_Impressao->FieldByName("INFORMAR_NUMERO_SIF")->AsInteger() != 1) {
    EdtSif->Clear();
    EdtSif->SetVisible(false);
    LblSIF->SetVisible(false);
  } else {
    EdtSif->SetVisible(true);
    LblSIF->SetVisible(true);
    const Variant sif = BuscaCampo("NORVA_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", "", RetornaEmpresa());
    EdtSif->SetText(VarToStr(sif));
  }
  Q_Parametro_Impressao->Close();
}

// Handles both buttons. The order matters: statement chosen, query opened and found to have rows,
// page size set, and only then the print job opened.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(TObject* Sender) {
  if (rgTipoDocumento->ItemIndex() < 0) {
    MessageDlg("Informe o tipo de Documento para imprimir!", mtInformation, {mbOK});
    return;
  }
  const std::string guia = Configuracao("IMPRIME_GUIA_TRANSITO");
  // This variant needs the product code joined with the SIF number. The swap comes before the
  // parameter is bound, so the value goes to the statement that will run, and it lasts as long as
  // the form.
  if (guia == "ex_impressao_guia_transito_zeta") Q_Relatorio->SQL().SetText(Q_RelatorioAlfa->SQL().Text());
  Q_Relatorio->Close();
  Q_Relatorio->ParamByName("NOTA_SAIDA")->SetValue(Variant(SequencialNotaSaida));
  Q_Relatorio->Open();
  if (Q_Relatorio->IsEmpty()) {
    MessageDlg("Não há produtos para imprimir!", mtError, {mbOK});
    // Abort raises a silent exception, so the handler ends here and no print job is opened for an
    // empty invoice.
    Abort();
  }
  // True only when the click came from the preview button; with any other sender the job is not
  // previewed.
  RDprint1->OpcoesPreview.Preview = Sender == B_Visualiza;
  // The index follows the order in which the constructor added the items: 0 is the guide, 1 the
  // certificate.
  if (rgTipoDocumento->ItemIndex() == 0) {
    // Base size of the guide, needed because Aplica skips zero fields and the printer may still
    // hold the values of an earlier job.
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteColunas = 136;
    const certificado::Variante* v = certificado::Procura(certificado::Documento::GuiaTransito, guia);
    // Some variants have two page sizes. For those, the product check runs first: a nonzero result
    // takes `comestivel`, zero takes `pagina`. The result also stays in layout_comestivel.
    if (v && v->verificaComestivel) {
      layout_comestivel = VerificaProdutoComestivelNaoComestivel();
      Aplica(*RDprint1, layout_comestivel != 0 ? v->comestivel : v->pagina);
    } else {
      // Without a configured variant the default page of the document type is used, and the
      // message about it comes from imprimirGuiaTransito.
      Aplica(*RDprint1, v ? v->pagina : certificado::PaginaPadrao(certificado::Documento::GuiaTransito));
    }
    RDprint1->Abrir();
    imprimirGuiaTransito();
    RDprint1->Fechar();
  } else {
    const certificado::Variante* v =
        certificado::Procura(certificado::Documento::CertificadoSanitario, Configuracao("IMPRIME_CERTIFICADO_INSPECAO"));
    Aplica(*RDprint1, v ? v->pagina : certificado::PaginaPadrao(certificado::Documento::CertificadoSanitario));
    RDprint1->Abrir();
    imprimirCertificadoSanitario();
    RDprint1->Fechar();
  }
}

// Runs the variant and turns a missing one into a message, so the caller still reaches Fechar.
// Other exceptions pass through.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimirGuiaTransito() {
  try {
    ExecutaVariante(*this, certificado::Documento::GuiaTransito, "IMPRIME_GUIA_TRANSITO");
  } catch (const ErroCarregandoDll&) {
    MessageDlg("Não foi possível executar a impressão da(s) guia(s) de transito!", mtError, {mbOK});
  }
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimirCertificadoSanitario() {
  try {
    ExecutaVariante(*this, certificado::Documento::CertificadoSanitario, "IMPRIME_CERTIFICADO_INSPECAO");
  } catch (const ErroCarregandoDll&) {
    MessageDlg("Não foi possível executar a impressão do(s) certificado(s) sanitário!", mtError, {mbOK});
  }
}

// Updates the end values on every call but decides only on the first, which ChecouDiversos
// records. Both consignee and destination must differ from the initial ones: A to B with the same
// destination leaves ImprimeDiversos false. The initial values must be set before that first call.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos() {
  Consignatario_Fim = Q_Relatorio->FieldByName("CONSIGNATARIO")->AsString();
  Destino_Fim = Q_Relatorio->FieldByName("DESTINO")->AsString();
  if (!ChecouDiversos) {
    ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
    ChecouDiversos = true;
  }
}

// Replaces line breaks with blanks one for one, so the length stays the same. The loop covers only
// the trimmed length: "AB\r\nCD\r\n" has 8 characters, 6 when trimmed, and becomes "AB  CD" with
// its final break kept.
std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const std::string& Line) {
  std::string r = Line;
  const size_t n = Trim(Line).size();
  for (size_t i = 0; i < n && i < r.size(); ++i)
    if (r[i] == '\r' || r[i] == '\n') r[i] = ' ';
  return r;
}

// Returns the COMESTIVEL value of the invoice's products, null counting as 0. It reads the first
// distinct row, so it expects the products to share one value. The inner join leaves out items
// without a product; an invoice made up of those alone stops here with a message, although the
// report query would list them.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel() {
  auto q = framework::ConsultaAvulsa("");
  // By the invoice's key: its number repeats across companies and series.
  q->SQL().SetText(
      "SELECT /*PRG#8939*/ DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL\n"
      "  FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_MAT.ITEM_NOTA_SERVICO INS, NORVA_VEN.PRODUTO PROD\n"
      " WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
      "   AND INS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
      "   AND PROD.SEQUENCIAL_PRODUTO = INS.SEQUENCIAL_PRODUTO");
  q->ParamByName("SEQUENCIAL_NOTA_SAIDA")->SetValue(Variant(SequencialNotaSaida));
  q->Open();
  if (q->IsEmpty()) {
    MessageDlg("Não há produtos para imprimir!", mtError, {mbOK});
    Abort();
  }
  return q->FieldByName("COMESTIVEL")->AsInteger();
}

// ---- the closing blocks ------------------------------------------------------------------------

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Campo(const std::string& nome) const {
  // Reads whichever row the report query stands on, so the query must be open and the caller's
  // position in it decides what is printed.
  return Q_Relatorio->FieldByName(nome)->AsString();
}

// Formats with thousands separators and three decimals, 1234.5 giving 1,234.500 in the separators
// of the locale, and passes width 15 on for alignment. Total_Peso must be complete before a
// closing block asks for it.
std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Peso() const {
  return CompletaEsquerda(FormatFloat(",0.000", Total_Peso), 15);
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Quantidade() const {
  return CompletaEsquerda(FormatFloat(",0.00", Total_Quantidade), 10);
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Graus() const { return edGrau1->Text() + " " + edGrau2->Text(); }

// At least two digits: 3 copies print as "03".
std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Vias() const {
  return FormatFloat("00", static_cast<double>(edVias->Value()));
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::HoraLacre() const {
  return TimeToStr(AdrockDateTimeEdit3->Time());
}

// The first two tests make the answer false, with no field read, when the query is closed or the
// company has no parameter row.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeDados() const {
  return Q_Verifica_Imprime_Dados->Active() && !Q_Verifica_Imprime_Dados->IsEmpty() &&
         Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO")->AsInteger() == 1;
}

// Selects between the two column sets of the closing blocks. Each call reads the setting again, so
// the blocks keep the answer in a local variable.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::MetodoC() const {
  return Configuracao("CALCULO_FATURAMENTO") == "METODO_C";
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Transporte() const {
  return ImprimeDados() ? "Rodoviário - " + edMeioTransporte->Text() : edMeioTransporte->Text();
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::OrigemSif() const {
  return Campo("ESTABELECIMENTO_ORIGEM") + "- S.I.F " + EdtSif->Text();
}

// Reads the current row of the manager's selection. No selection, a closed one or an unknown field
// gives an empty string, so the form also works without a selection.
std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::Selecao(const std::string& nome) const {
  if (!Q_NFeSelecionada || !Q_NFeSelecionada->Active()) return {};
  TField* f = Q_NFeSelecionada->FindField(nome);
  return f ? f->AsString() : std::string();
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::CidadeVirgula() const {
  return CompletaEsquerda(Campo("CIDADE"), 24) + ",";
}

// Prints day, month name and year at three separate columns, each shifted by Col. For 5 March 2024
// that is "05", the name of month 3, and "2024", or "24" with `anoCurto`.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeData(int linha, int dia, int mes, int ano, TDateTime data,
                                                         bool anoCurto) {
  RDprint1->ImpF(linha, dia + Col, FormatDateTime("DD", data), normal);
  // "m" gives the month without a leading zero, and its number is what the name lookup needs.
  RDprint1->ImpF(linha, mes + Col, RetornaNomeMes(static_cast<Byte>(StrToInt(FormatDateTime("m", data)))), normal);
  RDprint1->ImpF(linha, ano + Col, FormatDateTime(anoCurto ? "YY" : "YYYY", data), normal);
}

namespace {
// The layouts' fixed firm name and plant inspection text, from the installation's settings.
std::string NomeFirma() { return Configuracao("NOME_FIRMA_CERTIFICADO"); }
std::string TextoInspecao() { return Configuracao("TEXTO_INSPECAO_CERTIFICADO"); }
}  // namespace

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario() {
  TRDprint& rd = *RDprint1;
  const bool c = MetodoC();
  const int k = Col;
  rd.ImpF(23, (c ? 24 : 32) + k, Campo("NOTAS"), comp17);
  rd.ImpF(23, (c ? 44 : 60) + k, edSerie->Text(), comp17);
  rd.ImpF(23, (c ? 66 : 76) + k, Peso(), comp17);
  rd.ImpF(23, (c ? 87 : 97) + k, Quantidade(), comp17);
  rd.ImpF(23, (c ? 103 : 113) + k, Graus(), comp17);
  if (c) {
    rd.ImpF(26, 31 + k, Campo("PONTO_EMBARQUE"), comp17);
    rd.ImpF(26, 95 + k, Campo("REMETENTE"), comp17);
    rd.ImpF(28, 97 + k, Campo("EMBARCADOR"), comp17);
  }
  if (ImprimeDados()) {
    rd.ImpF(26, 37 + k, Selecao("CIDADE"), comp17);
    rd.ImpF(26, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  rd.ImpF(27, (c ? 25 : 33) + k, NomeFirma(), comp17);
  if (ImprimeDiversos)
    rd.ImpF(27, (c ? 89 : 103) + k, "DIVERSOS", comp17);
  else if (c)
    rd.ImpF(27, 99 + k, Consignatario_Ini, comp17);
  else
    rd.ImpF(26, 95 + k, Consignatario_Ini, comp17);
  if (ImprimeDados()) {
    rd.ImpF(28, 47 + k, TextoInspecao(), comp17);
    rd.ImpF(28, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  // ImprimeDados is tested first, so its column 39 applies in both column sets; only without it
  // does METODO_C decide between 28 and 35.
  rd.ImpF(29, (ImprimeDados() ? 39 : c ? 28 : 35) + k, Transporte(), comp17);
  if (ImprimeDiversos)
    rd.ImpF(29, 96 + k, "DIVERSOS", comp17);
  else
    rd.ImpF(29, (c ? 92 : 96) + k, Campo("DESTINO"), comp17);
  rd.ImpF(30, (c ? 38 : 47) + k, HoraLacre(), comp17);
  rd.ImpF(30, (c ? 89 : 100) + k, edNumeroLacre->Text(), comp17);
  rd.ImpF(31, (c ? 79 : 87) + k, Vias(), comp17);
  // The date is that of printing, not the invoice's.
  if (c)
    ImprimeData(34, 87, 97, 122, Now());
  else
    ImprimeData(34, 94, 106, 135, Now());
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioBeta() {
  TRDprint& rd = *RDprint1;
  const int k = Col;
  rd.ImpF(38, 25 + k, Campo("NOTAS"), comp17);
  rd.ImpF(38, 83 + k, edSerie->Text(), comp17);
  rd.ImpF(38, 135 + k, Graus(), comp17);
  rd.ImpF(41, 34 + k, Campo("PONTO_EMBARQUE"), comp17);
  rd.ImpF(41, 101 + k, Campo("REMETENTE"), comp17);
  rd.ImpF(42, 103 + k, ImprimeDiversos ? std::string("DIVERSOS") : Consignatario_Ini, comp17);
  // One position serves two contents: the inspection text with the selected company's name, or the
  // origin with its SIF number.
  rd.ImpF(43, 41 + k, ImprimeDados() ? TextoInspecao() + Selecao("NOME_EMPRESA") : OrigemSif(), comp17);
  rd.ImpF(43, 100 + k, Campo("EMBARCADOR"), comp17);
  rd.ImpF(44, 33 + k, Transporte(), comp17);
  rd.ImpF(44, 98 + k, ImprimeDiversos ? std::string("DIVERSOS") : Campo("DESTINO"), comp17);
  rd.ImpF(45, 48 + k, HoraLacre(), comp17);
  rd.ImpF(46, 30 + k, edNumeroLacre->Text(), comp17);
  rd.ImpF(47, 99 + k, Vias(), comp17);
  rd.ImpF(51, 68 + k, CidadeVirgula(), normal);
  ImprimeData(51, 114, 125, 151, Now());
}

// The guide shares the certificate's block, so moving a field there moves it in both documents.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoBeta() { ImprimeTotaisCertificadoSanitarioBeta(); }

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoAlfa() {
  TRDprint& rd = *RDprint1;
  const bool c = MetodoC();
  const int k = Col;
  rd.ImpF(23, (c ? 25 : 32) + k, Campo("NOTAS"), comp17);
  rd.ImpF(23, (c ? 55 : 60) + k, edSerie->Text(), comp17);
  rd.ImpF(23, (c ? 71 : 76) + k, Peso(), comp17);
  rd.ImpF(23, (c ? 92 : 97) + k, Quantidade(), comp17);
  rd.ImpF(23, (c ? 107 : 113) + k, Graus(), comp17);
  if (c) {
    rd.ImpF(24, 31 + k, Campo("PONTO_EMBARQUE"), comp17);
    rd.ImpF(24, 95 + k, Campo("REMETENTE"), comp17);
    rd.ImpF(26, 97 + k, Campo("EMBARCADOR"), comp17);
    rd.ImpF(26, 41 + k, OrigemSif(), comp17);
  }
  if (ImprimeDados()) {
    rd.ImpF(26, 37 + k, Selecao("CIDADE"), comp17);
    rd.ImpF(26, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  rd.ImpF(c ? 25 : 27, (c ? 28 : 33) + k, NomeFirma(), comp17);
  if (ImprimeDiversos)
    rd.ImpF(c ? 25 : 27, (c ? 98 : 103) + k, "DIVERSOS", comp17);
  else
    rd.ImpF(c ? 25 : 27, (c ? 98 : 103) + k, Consignatario_Ini, comp17);
  if (ImprimeDados()) {
    rd.ImpF(28, 47 + k, TextoInspecao(), comp17);
    rd.ImpF(28, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  rd.ImpF(c ? 27 : 28, (c ? 30 : 35) + k, Transporte(), comp17);
  if (ImprimeDiversos)
    rd.ImpF(27, 92 + k, "DIVERSOS", comp17);
  else
    rd.ImpF(c ? 27 : 29, (c ? 92 : 96) + k, Campo("DESTINO"), comp17);
  rd.ImpF(c ? 28 : 30, (c ? 40 : 47) + k, HoraLacre(), comp17);
  rd.ImpF(c ? 28 : 30, (c ? 96 : 100) + k, edNumeroLacre->Text(), comp17);
  rd.ImpF(c ? 29 : 31, (c ? 80 : 87) + k, Vias(), comp17);
  // The city in front of the date is printed only under METODO_C.
  if (c) {
    rd.ImpF(32, 25 + k, CidadeVirgula(), normal);
    ImprimeData(32, 77, 95, 126, Now());
  } else {
    ImprimeData(34, 94, 106, 135, Now());
  }
}

// Here METODO_C mainly decides what is printed: shipping point, sender, shipper and origin appear
// only with it. Most shared fields keep one position in both cases; the seal time, the copies and
// the date move.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoAlfaOmega() {
  TRDprint& rd = *RDprint1;
  const bool c = MetodoC();
  const int k = Col;
  // Both column sets put the invoice line where the billing-method set has it.
  rd.ImpF(24, 25 + k, Campo("NOTAS"), comp17);
  rd.ImpF(24, 55 + k, edSerie->Text(), comp17);
  rd.ImpF(24, 71 + k, Peso(), comp17);
  rd.ImpF(24, 92 + k, Quantidade(), comp17);
  rd.ImpF(24, 107 + k, Graus(), comp17);
  if (c) {
    rd.ImpF(26, 26 + k, Campo("PONTO_EMBARQUE"), comp17);
    rd.ImpF(26, 87 + k, Campo("REMETENTE"), comp17);
    rd.ImpF(28, 87 + k, Campo("EMBARCADOR"), comp17);
    rd.ImpF(28, 27 + k, OrigemSif(), comp17);
  }
  if (ImprimeDados()) {
    rd.ImpF(28, 37 + k, Selecao("CIDADE"), comp17);
    rd.ImpF(28, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  rd.ImpF(27, 26 + k, NomeFirma(), comp17);
  if (ImprimeDiversos)
    rd.ImpF(27, 90 + k, "DIVERSOS", comp17);
  else
    rd.ImpF(27, 87 + k, Consignatario_Ini, comp17);
  rd.ImpF(29, 26 + k, Transporte(), comp17);
  rd.ImpF(29, 87 + k, ImprimeDiversos ? std::string("DIVERSOS") : Campo("DESTINO"), comp17);
  rd.ImpF(30, (c ? 30 : 50) + k, HoraLacre(), comp17);
  rd.ImpF(30, 87 + k, edNumeroLacre->Text(), comp17);
  rd.ImpF(31, (c ? 56 : 60) + k, Vias(), comp17);
  // Under METODO_C the city comes first and the year has two digits; otherwise there is no city
  // and the year has four.
  if (c) {
    rd.ImpF(34, 23 + k, CidadeVirgula(), normal);
    ImprimeData(34, 70, 93, 117, Now(), true);
  } else {
    ImprimeData(34, 75, 95, 120, Now());
  }
}

// Has a single column set, and is the block that uses the origin typed in the form.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoGama() {
  TRDprint& rd = *RDprint1;
  const int k = Col;
  rd.ImpF(24, 25 + k, Campo("NOTAS"), comp17);
  rd.ImpF(24, 55 + k, edSerie->Text(), comp17);
  rd.ImpF(24, 71 + k, Peso(), comp17);
  rd.ImpF(24, 89 + k, Quantidade(), comp17);
  rd.ImpF(24, 107 + k, Graus(), comp17);
  rd.ImpF(27, 28 + k, Campo("PONTO_EMBARQUE"), comp17);
  rd.ImpF(27, 88 + k, Campo("REMETENTE"), comp17);
  rd.ImpF(29, 90 + k, Campo("EMBARCADOR"), comp17);
  // A typed origin replaces the one built from the query and the SIF number; a field holding only
  // blanks counts as empty.
  rd.ImpF(29, 36 + k, Trim(edtEstabelecimentoOrigem->Text()).empty() ? OrigemSif() : edtEstabelecimentoOrigem->Text(),
          comp17);
  if (ImprimeDados()) {
    rd.ImpF(29, 37 + k, Selecao("CIDADE"), comp17);
    rd.ImpF(29, 103 + k, Selecao("NOME_EMPRESA"), comp17);
    rd.ImpF(29, 47 + k, TextoInspecao(), comp17);
    rd.ImpF(29, 103 + k, Selecao("NOME_EMPRESA"), comp17);
  }
  // Trim removes the joining blank when one of the two settings is empty.
  rd.ImpF(28, 26 + k, Trim(NomeFirma() + " " + TextoInspecao()), comp17);
  rd.ImpF(28, 90 + k, ImprimeDiversos ? std::string("DIVERSOS") : Consignatario_Ini, comp17);
  rd.ImpF(30, (ImprimeDados() ? 39 : 27) + k, Transporte(), comp17);
  rd.ImpF(30, 87 + k, ImprimeDiversos ? std::string("DIVERSOS") : Campo("DESTINO"), comp17);
  rd.ImpF(31, 38 + k, HoraLacre(), comp17);
  rd.ImpF(31, 89 + k, edNumeroLacre->Text(), comp17);
  rd.ImpF(32, 78 + k, Vias(), comp17);
  rd.ImpF(35, 28 + k, CidadeVirgula(), normal);
  // Prints the invoice's issue date rather than today's. The field comes only from the statement
  // without the product and SIF code, so this block cannot run over the other one.
  ImprimeData(35, 73, 96, 121, Q_Relatorio->FieldByName("DATA_EMISSAO")->AsDateTime());
}

// ---- opened from the manager ---------------------------------------------------------------------

void ImprimeCertificadosDaSelecao(TDataSet* Q_NFeSelecionada) {
  // Each invoice gets a new form, so running totals and the "DIVERSOS" decision start afresh. The
  // form is modal, and the next row waits until it closes.
  for (Q_NFeSelecionada->First(); !Q_NFeSelecionada->Eof(); Q_NFeSelecionada->Next()) {
    F_Rel_Nota_Avulsa_Certificado_Inspecao =
        TCustomForm::Create<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(Application);
    TF_Rel_Nota_Avulsa_Certificado_Inspecao* f = F_Rel_Nota_Avulsa_Certificado_Inspecao;
    try {
      // The selection and the invoice keys are set before showing, because FormShow and the
      // closing blocks depend on them. The form reads the selection's current row, so the cursor
      // must stay put while it is open.
      f->Q_NFeSelecionada = Q_NFeSelecionada;
      f->DefineNotaDaNFe(Q_NFeSelecionada->FieldByName("ID_NOTA_FISCAL")->AsFloat());
      f->ShowModal();
    } catch (...) {
      // Releases the form before passing the exception on, which also ends the loop and leaves the
      // remaining invoices unopened.
      f->Release();
      throw;
    }
    f->Release();
  }
}
