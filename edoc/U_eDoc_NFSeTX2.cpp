// The RPS text of one NFS-e: the print-data block, the standard layout, and the municipal layout
// of Birigui with its invoice and service groups; the text is stored in the invoice.
#include "framework/C_Componentes.h"
#include "host/U_FuncoesTexto.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"

namespace {

// A decimal amount as the RPS writes it: point as separator, `casas` decimals.
std::string Decimal(const std::string& expressao, int casas = 2) {
  // With two decimals the mask is 'fm999999990.00': 1234.5 gives "1234.50" and 0.5 gives "0.50",
  // the "fm" removing the padding. The mask has nine integer digits, and Oracle returns "#" signs
  // for a larger amount.
  return "REPLACE(TO_CHAR(" + expressao + ", 'fm999999990." + std::string(static_cast<size_t>(casas), '0') +
         "'), ',', '.')";
}

// The sum over the invoice's service items of `expressao` (rounded to cents per item).
std::string SomaItens(const std::string& expressao) {
  // Rounding comes before the sum: two items of 1.004 give 1.00 + 1.00 = "2.00", while rounding
  // the total 2.008 would give 2.01. NVL makes an invoice without items yield "0.00". The
  // expression must use the alias S, and the surrounding query must name the invoice view V.
  return Decimal("(SELECT NVL(SUM(ROUND(" + expressao +
                 ", 2)), 0) FROM NORVA_NFE.ITEM_NOTA_SERVICO S WHERE S.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL)");
}

// Reduces the items to one value, since the query that uses it returns one row per invoice.
// Without items the result is null, unlike SomaItens, which gives zero. It needs the outer alias V
// as well.
std::string MaiorItem(const std::string& coluna) {
  return "(SELECT MAX(" + coluna + ") FROM NORVA_NFE.ITEM_NOTA_SERVICO S WHERE S.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL)";
}

// The company's municipal registration, 555555 in homologation.
const char* const kInscricaoMunicipal =
    "DECODE(NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2), 2, '555555', V.EMPRESA_INSCRICAO_MUNICIPAL)";

// The outer join keeps an invoice whose company has no parameter row. The environment is then
// null, which kInscricaoMunicipal reads as 2, so '555555' is written. Both RPS queries append
// their city condition to this text, so it must end inside the WHERE clause.
const char* const kOrigem =
    "\n  FROM NORVA_NFE.V_NFSE V, NORVA_NFE.PARAMETROS P\n"
    " WHERE V.ID_NOTA_FISCAL = :id_nota\n"
    "   AND P.CODIGO_EMPRESA(+) = V.CODIGO_EMPRESA\n";

// The invoice's receivable titles as one text, null when it has none.
const char* const kSqlDadosImpressao = R"SQL(SELECT CASE WHEN COUNT(1) = 0 THEN NULL ELSE
         'NumeroFatura=' || MAX(T.NUMERO_TITULO) ||
         '|ValorTotalLiquido=' || TO_CHAR(SUM(T.VALOR), 'fm999G999G990D00') ||
         '|DataVencimentoFatura=' || DECODE(COUNT(1), 1, TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY'), 'Parcelado') ||
         '|PrestacaoServ=xxxxx' ||
         '|ValorExtenso=' || TRIM(NORVA.EXTENSO(SUM(T.VALOR))) ||
         '|EndCobranca=' || NVL(MAX(V.ENDERECO_COBRANCA_DEST), MAX(V.ENDERECO_DEST)) END DADOS_IMPRESSAO
  FROM NORVA_NFE.V_NFSE V, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_FIN.TITULO_RECEBER T
 WHERE V.ID_NOTA_FISCAL = :id_nota
   AND R.SEQUENCIAL_NOTA_SAIDA = V.SEQUENCIAL_NOTA_SAIDA
   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)SQL";

// Query of the standard layout. The aliases are quoted because Oracle would otherwise upper-case
// them, and gerarNFSe hands the row to incluirCamposTX2 to become fields. Tax values are computed
// per item: a PIS base of 1000.00 at 1.65 gives "16.50". The city condition uses NVL because a
// null city compared with <> would drop the row, so a company without a city gets this layout.
std::string SqlRPS() {
  return std::string("SELECT /*PRG# 9211*/ V.NUMERO_DOCUMENTO \"NumeroRps\", V.SERIE \"SerieRps\",\n") +
         "       TO_CHAR(V.DATA_EMISSAO, 'DD/MM/YYYY') \"DataEmissao\", 6 \"TipoTributacao\",\n"
         "       V.EMPRESA_CODIGO_IBGE \"CodigoCidadePrestacao\", V.NOME_DEST \"RazaoSocialTomador\",\n"
         "       V.ENDERECO_DEST \"EnderecoTomador\", V.NUMERO_DEST \"NumeroTomador\",\n"
         "       V.MUNICIPIO_DEST \"DescricaoCidadeTomador\", V.CODIGO_MUNICIPIO_DEST \"CodigoCidadeTomador\",\n"
         "       V.UF_DEST \"UfTomador\", V.PAIS_DEST \"PaisTomador\", V.FONE_DEST \"TelefoneTomador\",\n"
         "       V.CEP_DEST \"CepTomador\", V.BAIRRO_DEST \"BairroTomador\", V.CPF_CNPJ_DEST \"CpfCnpjTomador\",\n"
         "       V.IE_DEST \"InscricaoEstadualTomador\", " + kInscricaoMunicipal + " \"InscricaoMunicipalPrestador\",\n"
         "       V.EMPRESA_RAZAO_SOCIAL \"razaoSocialPrestador\", V.CODIGO_ATIVIDADE_SERVICO \"CodigoTributacaoMunicipio\",\n"
         "       V.IM_DEST \"InscricaoMunicipalTomador\",\n"
         "       " + SomaItens("S.BASE_PIS * S.ALIQUOTA_PIS / 100") + " \"ValorPis\",\n"
         "       " + SomaItens("S.BASE_COFINS * S.ALIQUOTA_COFINS / 100") + " \"ValorCofins\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_CSLL / 100") + " \"ValorCsll\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_IR / 100") + " \"ValorIr\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_INSS / 100") + " \"ValorInss\",\n"
         "       " + Decimal("(SELECT SUM(S.QUANTIDADE) FROM NORVA_NFE.ITEM_NOTA_SERVICO S "
                             "WHERE S.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL)", 4) + " \"QuantidadeServicos\",\n"
         "       " + MaiorItem("S.DESCRICAO") + " \"DiscriminacaoServico\",\n"
         "       " + Decimal(MaiorItem("S.VALOR_UNITARIO"), 4) + " \"ValorUnitarioServico\",\n"
         "       " + Decimal(MaiorItem("S.ALIQUOTA_ISS"), 4) + " \"AliquotaISS\", 2 \"IssRetido\",\n"
         "       V.ID_NOTA_FISCAL \"idIntegracao\",\n"
         "       :dados_impressao || '|Observacao=' || V.OBSERVACOES_CORPO \"dadosimpressao\",\n"
         "       V.ID_NOTA_FISCAL" + kOrigem + "   AND NVL(UPPER(V.EMPRESA_CIDADE), ' ') <> 'BIRIGUI'";
}

// Query of the Birigui layout, the counterpart of SqlRPS: its city condition accepts what the
// other rejects, so an invoice gets a row from one of the two. Quantity, unit price and ISS rate
// are absent here because gerarNFSe writes them per item from SqlServicos. The print data goes in
// alone, as the observations have their own field.
std::string SqlRPSBirigui() {
  return std::string("SELECT /*PRG# 9212*/ V.NUMERO_DOCUMENTO \"Numerort\", V.SERIE \"codigoseriert\",\n") +
         "       TO_CHAR(V.DATA_EMISSAO, 'DD/MM/YYYY') \"DataEmissaoRT\", 0 \"NumeroNfd\",\n"
         "       V.SERIE \"CodSerieDocumento\", " + MaiorItem("S.CFOP") + " \"CodNaturezaOperacao\",\n"
         "       V.EMPRESA_CODIGO_IBGE \"CodigoCidade\", " + kInscricaoMunicipal + " \"InscricaoMunicipalEmissor\",\n"
         "       TO_CHAR(V.DATA_EMISSAO, 'DD/MM/YYYY') \"DataEmissao\", V.NOME_DEST \"RazaoTomador\",\n"
         "       V.NOME_DEST \"NomeFantasiaTomador\", V.ENDERECO_DEST \"EnderecoTomador\",\n"
         "       V.NUMERO_DEST \"NumeroEnderecoTomador\", V.MUNICIPIO_DEST \"CidadeTomador\", V.UF_DEST \"EstadoTomador\",\n"
         "       V.PAIS_DEST \"PaisTomador\", V.FONE_DEST \"FoneTomador\", V.FONE_DEST \"FaxTomador\",\n"
         "       V.CEP_DEST \"CepTomador\", V.BAIRRO_DEST \"BairroTomador\", V.EMPRESA_EMAIL_FINANCEIRO \"EmailTomador\",\n"
         "       V.TIPO_PESSOA_DEST \"tppessoa\", V.CPF_CNPJ_DEST \"CpfCnpjTomador\", V.IE_DEST \"InscricaoEstadualTomador\",\n"
         "       V.IM_DEST \"InscricaoMunicipalTomador\", V.OBSERVACOES_CORPO \"Observacao\",\n"
         "       V.NOME_TRANSPORTADORA \"RazaoTransportadora\", V.CPF_CNPJ_TRANSPORTADORA \"CpfCnpjTransportadora\",\n"
         "       '' \"EnderecoTransportadora\",\n"
         "       " + SomaItens("S.BASE_PIS * S.ALIQUOTA_PIS / 100") + " \"Pis\",\n"
         "       " + SomaItens("S.BASE_COFINS * S.ALIQUOTA_COFINS / 100") + " \"Cofins\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_CSLL / 100") + " \"Csll\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_IR / 100") + " \"Irrf\",\n"
         "       " + SomaItens("S.VALOR_TOTAL * S.ALIQUOTA_INSS / 100") + " \"Inss\",\n"
         "       '' \"DescDeducoesConstrucao\", 0 \"TotalDeducoesConstrucao\", 'True' \"TributadoNoMunicipio\",\n"
         "       :dados_impressao \"DADOSIMPRESSAO\", V.ID_NOTA_FISCAL \"idIntegracao\",\n"
         "       V.ID_NOTA_FISCAL" + kOrigem + "   AND UPPER(V.EMPRESA_CIDADE) = 'BIRIGUI'";
}

// One row per receivable title, reached through the same joins as the print data, so both describe
// the same titles. The order by due date, then number, fixes the sequence of the invoice groups in
// the text.
const char* const kSqlFaturas = R"SQL(SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR
  FROM NORVA_NFE.V_NFSE V, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_FIN.TITULO_RECEBER T
 WHERE V.ID_NOTA_FISCAL = :id_nota
   AND R.SEQUENCIAL_NOTA_SAIDA = V.SEQUENCIAL_NOTA_SAIDA
   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO)SQL";

// One row per service item, in item order. Quantity, unit price and rate carry four decimals, so a
// quantity of 2 is written "2.0000".
std::string SqlServicos() {
  return std::string("SELECT ") + Decimal("S.QUANTIDADE", 4) + " \"Quantidade\", S.DESCRICAO \"Descricao\",\n" +
         "       S.CODIGO_ATIVIDADE \"Codatividade\", " + Decimal("S.VALOR_UNITARIO", 4) + " \"ValorUnitario\",\n" +
         "       " + Decimal("S.ALIQUOTA_ISS", 4) + " \"Aliquota\", S.IMPOSTO_RETIDO \"ImpostoRetido\"\n" +
         "  FROM NORVA_NFE.ITEM_NOTA_SERVICO S\n"
         " WHERE S.ID_NOTA_FISCAL = :id_nota\n"
         " ORDER BY S.SEQUENCIA";
}

}  // namespace

// Must run before gerarNFSe, which uses these datasets without testing them; the pointers are null
// until then.
void TeDoc_NFSe::CriaConsultasTX2NFSe() {
  Q_NFSeDadosImpressao = framework::CriaConsulta(this, "Q_NFSeDadosImpressao", kSqlDadosImpressao);
  Q_TagsNFSe = framework::CriaConsulta(this, "Q_TagsNFSe", SqlRPS());
  Q_TagsNFSeBirigui = framework::CriaConsulta(this, "Q_TagsNFSeBirigui", SqlRPSBirigui());
  Q_TagsNFSeFaturas = framework::CriaConsulta(this, "Q_TagsNFSeFaturas", kSqlFaturas);
  Q_TagsNFSeServicos = framework::CriaConsulta(this, "Q_TagsNFSeServicos", SqlServicos());
}

void TeDoc_NFSe::incluirEmailNFSe(TNFe& NFe) {
  std::string destinatarios, numero, transportadoras;
  FamiliaNFe->buscarEmailsNota(NFe.id_nota, destinatarios, numero, transportadoras);
  // the Manager separates the NFS-e's addresses by ";"
  destinatarios = StringReplace(destinatarios, ",", ";", rfReplaceAll);
  // The carrier's list gets the same separator change, since both lists go into the same RPS.
  transportadoras = StringReplace(transportadoras, ",", ";", rfReplaceAll);
  // When no address lines were included, the subject and body lines are left out too.
  if (!edoc::IncluiEnderecosEmail(NFe.NFe, destinatarios, transportadoras)) return;
  NFe.NFe.push_back("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : " + numero);
  NFe.NFe.push_back("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
}

void TeDoc_NFSe::incluirImpressoraNFSe(TStringList* lista) {
  TQuery* p = Vista->preferenciasUsuario();
  // Without a saved preference row no printer line is written. A row still being inserted counts
  // as not saved.
  if (!p || !p->Active() || p->IsEmpty() || p->State() == dsInsert) return;
  const int utiliza = p->FieldByName("UTILIZA_IMPRESSAO_EDOC")->AsInteger();
  // The preference 0 means no printer line, 1 means a line only when the screen's choice is not 0,
  // and other values add the line without asking the screen.
  if (utiliza == 0 || (utiliza == 1 && Vista->impressoraEscolhida() == 0)) return;
  lista->Add("IMPRESSORA=" + p->FieldByName("IMPRESSORA")->AsString());
}

// Builds the text of one RPS into `NFe.NFe` from `NFe.id_nota`, which the caller must have set.
// The print data is read first because it is a parameter of the main query; then come the main
// fields, the printer, the groups of the layout and the e-mail lines.
void TeDoc_NFSe::gerarNFSe(TNFe& NFe) {
  const bool birigui = municipioVarianteNFSe();
  Q_NFSeDadosImpressao->Close();
  Q_NFSeDadosImpressao->ParamByName("id_nota")->SetAsInteger(NFe.id_nota);
  Q_NFSeDadosImpressao->Open();
  // The value is copied before the dataset is closed, as the field cannot be read afterwards.
  const Variant dados = Q_NFSeDadosImpressao->FieldByName("DADOS_IMPRESSAO")->Value();
  Q_NFSeDadosImpressao->Close();

  TStringList lista;
  lista.Add("INCLUIRRPS");
  // The choice has to agree with the city condition inside the two queries; the wrong one would
  // return no row and leave the RPS without its fields.
  TQuery* rps = birigui ? Q_TagsNFSeBirigui : Q_TagsNFSe;
  rps->Close();
  rps->ParamByName("id_nota")->SetAsInteger(NFe.id_nota);
  // The print data is null when the invoice has no receivable titles. The standard layout then
  // gets a space, so its field starts " |Observacao=", while Birigui receives null.
  if (VarIsNull(dados))
    rps->ParamByName("dados_impressao")->SetValue(birigui ? Null() : Variant(std::string(" ")));
  else
    rps->ParamByName("dados_impressao")->SetAsString(VarToStr(dados));
  rps->Open();
  // With no row the block is still opened and closed, but carries no invoice fields.
  if (!rps->IsEmpty()) Nucleo->incluirCamposTX2(&lista, rps);
  rps->Close();
  // Added before the list is copied, so the printer line falls inside the RPS block, ahead of
  // SALVARRPS.
  incluirImpressoraNFSe(&lista);

  // Cleared first so that building the same note again replaces the text instead of extending it.
  NFe.NFe.clear();
  for (int i = 0; i < lista.Count(); ++i) NFe.NFe.push_back(lista[i]);
  if (!birigui) {
    // The standard layout takes the e-mail lines inside the RPS block, before SALVARRPS closes it.
    incluirEmailNFSe(NFe);
    NFe.NFe.push_back("SALVARRPS");
  } else {
    // Here the block is closed first, and the invoice groups, service groups and e-mail lines
    // follow it in that order.
    NFe.NFe.push_back("SALVARRPS");
    Q_TagsNFSeFaturas->Close();
    Q_TagsNFSeFaturas->ParamByName("id_nota")->SetAsInteger(NFe.id_nota);
    Q_TagsNFSeFaturas->Open();
    // A single title is already described in the print data with its number and due date. With two
    // titles that text says "Parcelado", and the two due dates are given by two INCLUIRFATURA
    // groups.
    if (Q_TagsNFSeFaturas->RecordCount() > 1)
      for (; !Q_TagsNFSeFaturas->Eof(); Q_TagsNFSeFaturas->Next()) {
        NFe.NFe.push_back("INCLUIRFATURA");
        NFe.NFe.push_back("NumFatura=" + Q_TagsNFSeFaturas->FieldByName("NUMERO_TITULO")->AsString());
        NFe.NFe.push_back("VencimentoFatura=" + Q_TagsNFSeFaturas->FieldByName("DATA_VENCIMENTO")->AsString());
        NFe.NFe.push_back("ValorFatura=" + Q_TagsNFSeFaturas->FieldByName("VALOR")->AsString());
        NFe.NFe.push_back("SALVARFATURA");
      }
    Q_TagsNFSeFaturas->Close();
    Q_TagsNFSeServicos->Close();
    Q_TagsNFSeServicos->ParamByName("id_nota")->SetAsInteger(NFe.id_nota);
    Q_TagsNFSeServicos->Open();
    for (; !Q_TagsNFSeServicos->Eof(); Q_TagsNFSeServicos->Next()) {
      // A new list for each item, so the fields of one service do not carry over into the next
      // group.
      TStringList servico;
      Nucleo->incluirCamposTX2(&servico, Q_TagsNFSeServicos);
      NFe.NFe.push_back("INCLUIRSERVICO");
      for (int i = 0; i < servico.Count(); ++i) NFe.NFe.push_back(servico[i]);
      NFe.NFe.push_back("SALVARSERVICO");
    }
    Q_TagsNFSeServicos->Close();
    // Placed after the last service group, unlike the standard layout.
    incluirEmailNFSe(NFe);
  }

  // The text is kept with the invoice; a failure to store it stops nothing.
  try {
    const std::string texto(NFe.NFe.Texto());
    // The COMMIT inside the block makes the stored text permanent at once, so it stays with the
    // invoice even when a later RPS of the batch fails to build.
    auto q = framework::ConsultaAvulsa(
        "BEGIN UPDATE NORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :ARQUIVO_TX2 WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL; "
        "COMMIT; END;");
    q->ParamByName("ARQUIVO_TX2")->SetAsString(texto);
    q->ParamByName("ID_NOTA_FISCAL")->SetAsInteger(NFe.id_nota);
    q->ExecSQL();
  } catch (const std::exception&) {
  }
}
