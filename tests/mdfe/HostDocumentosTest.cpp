// norva-host, headless, on a fresh demo database: a person creates a manifest, imports a load
// with its driver and truck, adds its seal and a CT-e typed by its key (which brings its
// insurance with two endorsements), types a second insurance with two endorsements into the
// insurance editor's grid, a term freight payment with a component and two instalments, saves
// and releases it, then ticks it in the list and sends it through the manager (the Manager eDoc
// stand-in on loopback); norva-sql shows every child row and the authorised manifest. What the
// README's tour has the newcomer type comes from README.md itself: this is the tour's road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peers/manager_edoc/FormFields.h"
#include "HostRun.h"
#include "PasseioReadme.h"
#include "peers/manager_edoc/ManagerServer.h"

#ifdef NORVA_HOST_PROGRAM

TEST(MDFeHostDocumentos, ALoadACTeByKeyATypedInsuranceAndAPaymentAreSavedReleasedAndSent) {
  // The same values feed the script and most of the expected texts, so an edit of the README moves
  // both together. Driver 201, vehicle 11, the two invoices and some CNPJs are written out below,
  // so choosing another load there means changing them by hand.
  const PasseioReadme p = LePasseioReadme();
  const auto dir = PastaTemporaria("norva-mdfe-documentos");
  // The account of the manifest's emitter, the branch TRANSLITORAL.
  manager_edoc::Options opcoes;
  opcoes.accounts.push_back({"33221100000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
  manager_edoc::ManagerServer manager(opcoes);
  // start gives back the port the server listens on, which is known only now and therefore has to
  // be written into the database on every run.
  const int porta = manager.start();
  RodaHost(dir, "close F_MDFe\n");  // creates the demo database
  RodaSql(dir, "UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(porta) + ";\n");
  // The order of the steps matters. The emitter is typed before B_Novo, which refuses to start
  // without one, and each child window is saved before its parent. The payment adds up: an advance
  // of 1000 and two instalments of 2000 make the contract's 5000, which its single component also
  // equals. B_Altera then opens the saved manifest again for the release, and ticking row 0 relies
  // on the new manifest standing first in the list.
  const std::string out = RodaHost(
      dir,
      "type F_MDFe.edtEmitente " + p.emitente + "\n"
      "click F_MDFe.B_Novo\n"
      "choose F_MDFeDetalhe.lcbUFInicial " + p.ufInicial + "\n"
      "type F_MDFeDetalhe.edtCEPInicial " + p.cepInicial + "\n"
      "choose F_MDFeDetalhe.lcbUFFinal " + p.ufFinal + "\n"
      "type F_MDFeDetalhe.edtCEPFinal " + p.cepFinal + "\n"
      "choose F_MDFeDetalhe.lcbTipoCarga " + p.tipoCarga + "\n"
      "type F_MDFeDetalhe.edtProdutoPredominante " + p.produto + "\n"
      "choose F_MDFeDetalhe.pgcPrincipal Documentos\n"
      "choose F_MDFeDetalhe.tbcDocumentos NFe\n"
      "click F_MDFeDetalhe.btnIncluirRomaneioViagem\n"
      "type F_PesquisaGlobal5.Word_Search " + p.placa + "\n"
      "click F_PesquisaGlobal5.B_Localiza\n"
      "grid F_MDFeDetalhe.grdDocumentos\n"
      "choose F_MDFeDetalhe.tbcDocumentos CTe\n"
      "click F_MDFeDetalhe.btnInserirDoc\n"
      "type F_MDFeDetalheDocCte.edtChaveAcesso " + p.chaveCte + "\n"
      "click F_MDFeDetalheDocCte.B_Grava\n"
      "grid F_MDFeDetalhe.grdDocumentos\n"
      "choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
      "choose F_MDFeDetalhe.pgcTransporte Seguro\n"
      "click F_MDFeDetalhe.btnNovoSeguro\n"
      "choose F_MDFeDetalheSeguro.lcbResponsavelSeguro " + p.responsavelSeguro + "\n"
      "type F_MDFeDetalheSeguro.edtSeguradora " + p.seguradora + "\n"
      "type F_MDFeDetalheSeguro.edtNumeroApolice " + p.apolice + "\n"
      "type F_MDFeDetalheSeguro.DBEditcnpjresp " + p.cnpjResponsavel + "\n"
      "type F_MDFeDetalheSeguro.DBEdit1 " + p.cnpjSeguradora + "\n"
      // each endorsement typed into the new row of the grid: Enter posts the first, Down the second
      "click F_MDFeDetalheSeguro.SpeedButton4\n"
      "grid F_MDFeDetalheSeguro.cxGridAverbacao\n"
      "cell F_MDFeDetalheSeguro.cxGridAverbacao 0 \"Número Averbação\" " + p.averbacao + "\n"
      "key F_MDFeDetalheSeguro.cxGridAverbacao Enter\n"
      "click F_MDFeDetalheSeguro.SpeedButton4\n"
      "cell F_MDFeDetalheSeguro.cxGridAverbacao 1 \"Número Averbação\" 0009990002\n"
      "key F_MDFeDetalheSeguro.cxGridAverbacao Down\n"
      "grid F_MDFeDetalheSeguro.cxGridAverbacao\n"
      "click F_MDFeDetalheSeguro.B_Grava\n"
      "choose F_MDFeDetalhe.pgcPrincipal Totais\n"
      "click F_MDFeDetalhe.btnNovoLacre\n"
      "type F_MDFeDetalheLacre.DBEdit1 " + p.lacre + "\n"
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
      "tick F_MDFe.grdMDFe 0\n"
      "click F_MDFe.B_eDoc\n"
      "click F_eDoc.btnEnvia\n"
      "dump F_eDoc\n"
      "close F_eDoc\n"
      "grid F_MDFe.grdMDFe\n"
      "close F_MDFe\n");
  // The statements run as one batch, so most rows carry a label such as MOT= or PARC= to be told
  // apart in the joined output. NVL puts the number of the CT-e or of the invoice in one place.
  // SIGN(INSTR(...)) turns a position into 1 when the text is found and 0 when it is not, which
  // keeps the expected line free of offsets.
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
      "Z.ID_MDFE_PAGAMENTO_FRETE AND P.ID_MDFE = 11 ORDER BY Z.DATA_VENCIMENTO;\n"
      "SELECT 'ENVIO=' || SITUACAO_MDFE || '=' || LENGTH(NUMERO_PROTOCOLO) || '=' || SUBSTR(ARQUIVO_TX2, 1, 15) || "
      "'=' || SIGN(INSTR(ARQUIVO_MDFE, '<mdfeProc')) || '=' || SIGN(INSTR(ARQUIVO_TX2, 'NAVER_159=0009990002')) "
      "ENVIO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11;\n");
  // Stays empty if the manager received no send request, and then each group looked for at the end
  // is reported as not found. Those groups begin and end with line breaks, so that they match
  // whole lines and not the tail of a longer value.
  std::string tx2;
  // The body is a form field: what follows the first equals sign is the percent-encoded text,
  // decoded here. If there were several such requests, the last would count.
  for (const auto& r : manager.requests())
    if (r.target == "/ManagerAPIWeb/mdfe/envia") tx2 = manager_edoc::percent_decode(r.body.substr(r.body.find('=') + 1));
  std::filesystem::remove_all(dir);
  // Printed right after the button was clicked: the grid already has its new row, still blank,
  // before anything is typed into it.
  EXPECT_NE(out.find("GRID F_MDFeDetalheSeguro.cxGridAverbacao 1 row\nNúmero Averbação\n\n"), std::string::npos) << out;
  // Both numbers in sequence show that Enter and Down each posted their row, and that the second
  // did not overwrite the first.
  EXPECT_NE(out.find("Número Averbação\n" + p.averbacao + "\n0009990002\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Romaneio Incluído com Sucesso."), std::string::npos) << out;
  EXPECT_NE(out.find("MDFe: 1 : Resultado: 100  Autorizado o uso do MDF-e"), std::string::npos) << out;
  // Series 7, document 1, now Emitido: the list shows the outcome of the sending once F_eDoc is
  // closed.
  EXPECT_NE(out.find("MDF\t7\t1\tEmitido"), std::string::npos) << out;
  // The script goes on after a message, so the absence of errors and warnings over the whole
  // output is what proves that no step was refused on the way.
  EXPECT_EQ(out.find("MESSAGE error"), std::string::npos) << out;
  EXPECT_EQ(out.find("MESSAGE warning"), std::string::npos) << out;
  // The first text reads as closed, vehicle 11, one CT-e and two invoices, followed by all four
  // endorsements: two that came with the CT-e and two typed. In the document rows 1=1001==509 has
  // a gap because the CT-e belongs to no load, while both invoices name theirs. The last one,
  // ENVIO=A=15=incluirenviMDFe=1=1, means authorised, a protocol of 15 characters, the first 15
  // characters of the text sent, and both searched texts found.
  for (const std::string& esperado :
       std::vector<std::string>{"F/11/1/2/ NUMERO DE AVERBACAO: 0001234567 NUMERO DE AVERBACAO: 0001234568 NUMERO DE AVERBACAO: " + p.averbacao +
            " NUMERO DE AVERBACAO: 0009990002",
        "3=5001=" + p.romaneio + "=12000",
        "3=5002=" + p.romaneio + "=6500,5", "1=1001==509", "MOT=201", "LACRE=" + p.lacre, "SEG=7700123=0001234567",
        "SEG=7700123=0001234568", "SEG=" + p.apolice + "=" + p.averbacao, "SEG=" + p.apolice + "=0009990002",
        "PAG=1=5000=1000",
        "COMP=4=5000", "PARC=10/04/2026=2000", "PARC=10/05/2026=2000", "ENVIO=A=15=incluirenviMDFe=1=1"})
    EXPECT_NE(sql.find(esperado), std::string::npos) << esperado << "\n" << sql << "\n" << out;
  // The stand-in received the documents, the seal, the driver, both insurances and the payment.
  for (const std::string& grupo :
       std::vector<std::string>{"\r\nCHNFE_58=41260322334455000186550010000030011000030010\r\n",
        "\r\nCHNFE_58=41260322334455000186550010000030021000030025\r\n",
        "\r\nCHCTE_49=" + p.chaveCte + "\r\n", "\r\nNLACRE_77=" + p.lacre + "\r\n",
        "\r\nincluircondutor\r\nXNOME_RODO_13=" + p.motorista + "\r\nCPF_RODO_14=12345678909\r\nsalvarcondutor\r\n",
        "\r\nNAPOL_158=7700123\r\nINCLUIRNAVER\r\nNAVER_159=0001234567\r\nSALVARNAVER\r\nINCLUIRNAVER\r\n"
        "NAVER_159=0001234568\r\n",
        "\r\nRESPSEG_153=2\r\nCNPJ_154=22334455000186\r\nXSEG_156=" + p.seguradora + "\r\nCNPJ_157=61198164000160\r\n"
        "NAPOL_158=" + p.apolice + "\r\nINCLUIRNAVER\r\nNAVER_159=" + p.averbacao + "\r\nSALVARNAVER\r\nINCLUIRNAVER\r\n"
        "NAVER_159=0009990002\r\nSALVARNAVER\r\nsalvarseg\r\n",
        "\r\nVCONTRATO_189=5000.00\r\nINDPAG_190=1\r\n", "\r\nTPCOMP_194=04\r\nVCOMP_195=5000.00\r\n",
        "\r\nNPARCELA_197=001\r\nDVENC_198=2026-04-10\r\nVPARCELA_199=2000.00\r\n",
        "\r\nNPARCELA_197=002\r\nDVENC_198=2026-05-10\r\nVPARCELA_199=2000.00\r\n"})
    EXPECT_NE(tx2.find(grupo), std::string::npos) << grupo << "\n" << tx2;
}

#endif
