// norva-host, headless, on a fresh demo database: a person creates a manifest, imports a load
// with its driver and truck, adds its seal and a CT-e typed by its key (which brings its
// insurance with two endorsements), a term freight payment with a component and two
// instalments, saves and releases it; norva-sql shows every child row.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"

#ifdef NORVA_HOST_PROGRAM

TEST(MDFeHostDocumentos, ALoadACTeByKeyInsuranceAndAPaymentAreSavedAndReleased) {
  const auto dir = PastaTemporaria("norva-mdfe-documentos");
  const std::string out = RodaHost(
      dir,
      "type F_MDFe.edtEmitente 1003\n"
      "click F_MDFe.B_Novo\n"
      "choose F_MDFeDetalhe.lcbUFInicial PR\n"
      "type F_MDFeDetalhe.edtCEPInicial 80010-000\n"
      "choose F_MDFeDetalhe.lcbUFFinal SC\n"
      "type F_MDFeDetalhe.edtCEPFinal 88301-000\n"
      "choose F_MDFeDetalhe.lcbTipoCarga Granel sólido\n"
      "type F_MDFeDetalhe.edtProdutoPredominante 100\n"
      "choose F_MDFeDetalhe.pgcPrincipal Documentos\n"
      "choose F_MDFeDetalhe.tbcDocumentos NFe\n"
      "click F_MDFeDetalhe.btnIncluirRomaneioViagem\n"
      "type F_PesquisaGlobal5.Word_Search BAZ1A23\n"
      "click F_PesquisaGlobal5.B_Localiza\n"
      "grid F_MDFeDetalhe.grdDocumentos\n"
      "choose F_MDFeDetalhe.tbcDocumentos CTe\n"
      "click F_MDFeDetalhe.btnInserirDoc\n"
      "type F_MDFeDetalheDocCte.edtChaveAcesso 41260312345678000190570010000001011000001011\n"
      "click F_MDFeDetalheDocCte.B_Grava\n"
      "grid F_MDFeDetalhe.grdDocumentos\n"
      "choose F_MDFeDetalhe.pgcPrincipal Totais\n"
      "click F_MDFeDetalhe.btnNovoLacre\n"
      "type F_MDFeDetalheLacre.DBEdit1 LAC-601\n"
      "click F_MDFeDetalheLacre.B_Grava\n"
      "choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
      "choose F_MDFeDetalhe.pgcTransporte Pagamento de Frete\n"
      "click F_MDFeDetalhe.B_AddPagFrete\n"
      "choose F_PagamentoFreteMDFe_Detalhe.DBLK_TipoPagamento 1 - Pagamento a Prazo\n"
      "type F_PagamentoFreteMDFe_Detalhe.DBEValorFrete 5000\n"
      "type F_PagamentoFreteMDFe_Detalhe.DBEBanco 001\n"
      "type F_PagamentoFreteMDFe_Detalhe.DBEAgencia 3041\n"
      "type F_PagamentoFreteMDFe_Detalhe.DBEValorContrato 5000\n"
      "type F_PagamentoFreteMDFe_Detalhe.DBEVALORADIANTAMENTO 1000\n"
      "click F_PagamentoFreteMDFe_Detalhe.B_AddCompPag\n"
      "choose F_DetalhesComponentePagFrete.DBLK_Tipo 4 - Frete\n"
      "type F_DetalhesComponentePagFrete.DBEValorComponente 5000\n"
      "click F_DetalhesComponentePagFrete.B_Grava\n"
      "choose F_PagamentoFreteMDFe_Detalhe.PGC_Informacoes Informações do Pagamento a Prazo\n"
      "click F_PagamentoFreteMDFe_Detalhe.B_AddInfoPrazo\n"
      "type F_DetalhesInfoPagPrazo.DBDE_Vencimento 10/04/2026\n"
      "type F_DetalhesInfoPagPrazo.DBEValorContrato 2000\n"
      "click F_DetalhesInfoPagPrazo.B_Grava\n"
      "click F_PagamentoFreteMDFe_Detalhe.B_AddInfoPrazo\n"
      "type F_DetalhesInfoPagPrazo.DBDE_Vencimento 10/05/2026\n"
      "type F_DetalhesInfoPagPrazo.DBEValorContrato 2000\n"
      "click F_DetalhesInfoPagPrazo.B_Grava\n"
      "click F_PagamentoFreteMDFe_Detalhe.B_Grava\n"
      "click F_MDFeDetalhe.B_Grava\n"
      "click F_MDFe.B_Altera\n"
      "click F_MDFeDetalhe.b_Fechar\n"
      "click F_MDFeDetalhe.B_Sair\n"
      "close F_MDFe\n");
  const std::string sql = RodaSql(
      dir,
      "SELECT SITUACAO_FECHAMENTO || '/' || VEICULO1_CODIGO || '/' || TOTAL_QUANTIDADE_CTE || '/' || "
      "TOTAL_QUANTIDADE_NFE || '/' || INFORMACAO_COMPLEMENTAR RESUMO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11;\n"
      "SELECT MODELO_TIPO || '=' || NVL(ID_CTE, ID_NOTA_FISCAL) || '=' || SEQUENCIAL_ROMANEIO || '=' || PESO_TOTAL_CARGA "
      "DOCUMENTO FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = 11 ORDER BY ID_MDFE_DOCUMENTO;\n"
      "SELECT 'MOT=' || ID_ENTIDADE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 11;\n"
      "SELECT 'LACRE=' || LACRE FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = 11;\n"
      "SELECT 'SEG=' || S.NUMERO_APOLICE || '=' || A.NUMERO_AVERBACAO FROM NORVA_FIS.MDFE_SEGURO S, "
      "NORVA_FIS.MDFE_SEGURO_AVERBACAO A WHERE A.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO AND S.ID_MDFE = 11 "
      "ORDER BY A.ID_MDFE_SEGURO_AVERBACAO;\n"
      "SELECT 'PAG=' || TIPO_PAGAMENTO || '=' || VALOR_CONTRATO || '=' || VALOR_ADIANTAMENTO FROM "
      "NORVA_FIS.MDFE_PAGAMENTO_FRETE WHERE ID_MDFE = 11;\n"
      "SELECT 'COMP=' || C.TIPO_COMPONENTE || '=' || C.VALOR_COMPONENTE FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE C, "
      "NORVA_FIS.MDFE_PAGAMENTO_FRETE P WHERE P.ID_MDFE_PAGAMENTO_FRETE = C.ID_MDFE_PAGAMENTO_FRETE AND P.ID_MDFE = 11;\n"
      "SELECT 'PARC=' || TO_CHAR(Z.DATA_VENCIMENTO, 'DD/MM/YYYY') || '=' || Z.VALOR_CONTRATO FROM "
      "NORVA_FIS.MDFE_PAGAMENTO_PRAZO Z, NORVA_FIS.MDFE_PAGAMENTO_FRETE P WHERE P.ID_MDFE_PAGAMENTO_FRETE = "
      "Z.ID_MDFE_PAGAMENTO_FRETE AND P.ID_MDFE = 11 ORDER BY Z.DATA_VENCIMENTO;\n");
  std::filesystem::remove_all(dir);
  EXPECT_NE(out.find("Romaneio Incluído com Sucesso."), std::string::npos) << out;
  EXPECT_EQ(out.find("MESSAGE error"), std::string::npos) << out;
  EXPECT_EQ(out.find("MESSAGE warning"), std::string::npos) << out;
  for (const char* esperado :
       {"F/11/1/2/ NUMERO DE AVERBACAO: 0001234567 NUMERO DE AVERBACAO: 0001234568", "3=5001=601=12000",
        "3=5002=601=6500,5", "1=1001==509", "MOT=201", "LACRE=LAC-601", "SEG=7700123=0001234567",
        "SEG=7700123=0001234568", "PAG=1=5000=1000", "COMP=4=5000", "PARC=10/04/2026=2000", "PARC=10/05/2026=2000"})
    EXPECT_NE(sql.find(esperado), std::string::npos) << esperado << "\n" << sql << "\n" << out;
}

#endif
