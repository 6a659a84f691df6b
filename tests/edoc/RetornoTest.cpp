// Answer lines of the Manager eDoc: fields in order, situation words to codes, reason overrides,
// the EPEC mark, the XML of the 13th field, contingency adjustment and the keys of a send answer.
#include "EdocFixture.h"

namespace {

// 44-digit keys: model at 21-22, emission type at 35.
const std::string kNFe = "41201244555666000181550010000005011000005017";
// Differs from kNFe only at position 35, where 4 replaces 1. The last digit stays 7 in both, so
// these tests do not rest on a correct check digit.
const std::string kNFeEPEC = "41201244555666000181550010000005014000005017";
const std::string kCTeEPEC = "41201244555666000181570010000005014000005017";
const std::string kMDFe = "41201244555666000181580010000000121000000127";

// Fills fields 1 to 11, with both dates empty, number 12 and series 1; resto starts at field 12. A
// resto that begins with "|" therefore leaves field 12 empty and puts its text in field 13.
std::string Linha(const std::string& chave, const std::string& cstat, const std::string& motivo,
                  const std::string& situacao, const std::string& resto = "") {
  return "141200000000001|" + chave + "|" + cstat + "|" + motivo + "|" + situacao + "|S|a@b.c|||12|1|" + resto;
}

TEST_F(EdocTest, AnswerLineFieldsInOrder) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  TRetornoManager r = tela->Nucleo->interpretarRetornoManager(
      "141|" + kNFe + "|100|Autorizado o uso|AUTORIZADA|S|a@b.c|01/02/2021 10:00:00|31/01/2021 09:00:00|501|1|PC9", 77);
  // The id comes from the second argument, not from the line.
  EXPECT_EQ(r.id_documento, 77);
  EXPECT_EQ(r.protocolo, "141");
  EXPECT_EQ(r.chaveAcesso, kNFe);
  // The check digit, emission type and model have no field of their own; they are cut from the
  // key, at positions 44, 35 and 21-22.
  EXPECT_EQ(r.digitoChaveAcesso, "7");
  EXPECT_EQ(r.formaEmissao, "1");
  EXPECT_EQ(r.modeloDocumento, "55");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso");
  EXPECT_EQ(r.situacao, "A");
  EXPECT_EQ(r.descricaoSituacao, "Autorizada");
  EXPECT_EQ(r.eMailEnviado, "S");
  EXPECT_EQ(r.destinatariosEmail, "a@b.c");
  EXPECT_EQ(r.dataCancelamento, "01/02/2021 10:00:00");
  EXPECT_EQ(r.dataAutorizacao, "31/01/2021 09:00:00");
  EXPECT_EQ(r.numero_documento, "501");
  EXPECT_EQ(r.serie_documento, "1");
  EXPECT_EQ(r.protocoloCancelamento, "PC9");
  EXPECT_EQ(r.xmlDestinatario, "");
  EXPECT_FALSE(r.EPEC);

  TRetornoManager x = tela->Nucleo->interpretarRetornoManager(
      Linha(kNFe, "100", "ok", "AUTORIZADA", "|<![CDATA[<nfeProc versao=\"4.00\"><NFe/></nfeProc>]]>"), 1);
  EXPECT_EQ(x.protocoloCancelamento, "");
  // The CDATA wrapper is taken off and the XML inside is kept as it came.
  EXPECT_EQ(x.xmlDestinatario, "<nfeProc versao=\"4.00\"><NFe/></nfeProc>");

  TRetornoManager curta = tela->Nucleo->interpretarRetornoManager("141|" + kNFe + "|100", 1);
  EXPECT_EQ(curta.codigoRetorno, "") << "no delimiter left: an empty field";
  EXPECT_EQ(curta.situacao, "");
  EXPECT_EQ(curta.descricaoSituacao, "");
  // The series, field 11, takes what is left even without a closing delimiter, unlike the return
  // code in the short line above.
  TRetornoManager resto = tela->Nucleo->interpretarRetornoManager("1|2|3|4|5|6|7|8|9|10|serie e resto", 1);
  EXPECT_EQ(resto.serie_documento, "serie e resto");
}

TEST_F(EdocTest, SituationWordsReasonOverridesAndEpec) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  struct Caso {
    std::string chave, motivo, palavra, codigo;
  };
  // The reason can override the word: "Uso indevido" turns AUTORIZADA into P, and "Ja autorizado"
  // turns REJEITADA into P. Words match in any case, and one without a code passes through
  // unchanged unless the reason decides, as INUTILIZADA does with "Autorizado" but not with
  // "Rejeicao". An EPEC key softens a rejection to P for model 55, not for 57.
  const Caso casos[] = {
      {kNFe, "ok", "ENCERRADA", "E"},
      {kNFe, "ok", "autorizada", "A"},
      {kNFe, "ok", "CANCELADA", "C"},
      {kNFe, "ok", "DENEGADA", "G"},
      {kNFe, "Rejeicao: IE", "REJEITADA", "D"},
      {kNFe, "Rejeicao", "INUTILIZADA", "D"},
      {kNFe, "Ja autorizado", "REJEITADA", "P"},
      {kNFe, "Rejeicao: Duplicidade de NF-e", "REJEITADA", "P"},
      {kNFeEPEC, "Rejeicao: sem texto", "REJEITADA", "P"},
      {kCTeEPEC, "Rejeicao: sem texto", "REJEITADA", "D"},
      {kNFe, "Evento autorizado", "RECEBIDA", "P"},
      {kNFe, "Recebido", "RECEBIDA", "RECEBIDA"},
      {kNFe, "Autorizado", "INUTILIZADA", "INUTILIZADA"},
      {kNFe, "ok", "ENVIADA", "ENVIADA"},
      {kNFe, "Uso indevido", "AUTORIZADA", "P"},
      {kNFe, "Lote em processamento", "ENVIADA", "P"},
      {kNFe, "Existe CT-e ja autorizado", "REJEITADA", "P"},
      {kNFe, "Data de emissao posterior a data/hora de recebimento", "REJEITADA", "D"},
  };
  // The return code is 999 throughout, so only key, reason and word can make the difference.
  for (const Caso& c : casos)
    EXPECT_EQ(tela->Nucleo->interpretarRetornoManager(Linha(c.chave, "999", c.motivo, c.palavra), 1).situacao, c.codigo)
        << c.palavra << " / " << c.motivo << " / " << c.chave.substr(20, 2);
  // Either the key's emission type or the reason is enough to set the mark on an NF-e; the CT-e
  // has both and stays unmarked.
  EXPECT_TRUE(tela->Nucleo->interpretarRetornoManager(Linha(kNFeEPEC, "1", "x", "ENVIADA"), 1).EPEC);
  EXPECT_TRUE(tela->Nucleo->interpretarRetornoManager(Linha(kNFe, "1", "Registrado EPEC ok", "ENVIADA"), 1).EPEC);
  EXPECT_FALSE(tela->Nucleo->interpretarRetornoManager(Linha(kCTeEPEC, "1", "Registrado EPEC ok", "ENVIADA"), 1).EPEC);
}

TEST_F(EdocTest, MDFeTabReadsClosingFieldsAndDateOverride) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  Mostra();
  // Under this tab field 13 is the closing date, where the NF-e tab reads the XML, and field 14 is
  // the closing protocol.
  TRetornoManager r = tela->Nucleo->interpretarRetornoManager(
      Linha(kMDFe, "100", "ok", "ENCERRADA", "PC|05/03/2021 08:00:00|941210000000001"), 9001);
  EXPECT_EQ(r.situacao, "E");
  EXPECT_EQ(r.protocoloCancelamento, "PC");
  EXPECT_EQ(r.dataEncerramento, "05/03/2021 08:00:00");
  EXPECT_EQ(r.protocoloEncerramento, "941210000000001") << "the last field of the line takes the rest";
  EXPECT_EQ(r.descricaoSituacao, "Encerrada");
  // The same reason and word give D for the NF-e in the table above.
  EXPECT_EQ(tela->Nucleo->interpretarRetornoManager(
                    Linha(kMDFe, "999", "Data de emissao posterior a data/hora de recebimento", "REJEITADA"), 1)
                .situacao,
            "P");
}

TEST_F(EdocTest, ContingencyAdjustmentByMode) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  const std::string registrada = Linha(kNFe, "999", "Registrada em contingencia", "REGISTRADA");
  // With false the answer passed in is used as it is; the last call of this test passes true and
  // an empty answer, which makes a request.
  TRetornoManager fsda = tela->Nucleo->tratarRetornoContingencia(5, kNFe, false, "FS-DA", registrada);
  EXPECT_EQ(fsda.situacao, "P");
  EXPECT_EQ(fsda.codigoRetorno, "999");
  EXPECT_EQ(fsda.descricaoSituacao, "Processamento");
  EXPECT_EQ(fsda.descricaoRetorno, "NFe emitida em Contingência FS-DA");
  EXPECT_EQ(fsda.descricaoFormaEmissao, "FS-DA");
  EXPECT_EQ(fsda.id_documento, 5);
  // With code 100 and a reason that does not mention contingency, the situation and code stay as
  // received.
  TRetornoManager sem999 =
      tela->Nucleo->tratarRetornoContingencia(5, kNFe, false, "FS-DA", Linha(kNFe, "100", "Registrada", "REGISTRADA"));
  EXPECT_EQ(sem999.situacao, "REGISTRADA");
  EXPECT_EQ(sem999.codigoRetorno, "100");
  // The mode picks the wording, not the key: this key is an NF-e's and the text still says MDFe.
  TRetornoManager mdfe = tela->Nucleo->tratarRetornoContingencia(5, kNFe, false, "CONTINGENCIA", registrada);
  EXPECT_EQ(mdfe.descricaoRetorno, "MDFe emitido em Contingência");
  EXPECT_EQ(mdfe.codigoRetorno, "999");
  TRetornoManager epec =
      tela->Nucleo->tratarRetornoContingencia(5, kNFe, false, "EPEC", Linha(kNFe, "124", "EPEC Enviado", "ENVIADA"));
  EXPECT_EQ(epec.codigoRetorno, "124");
  EXPECT_EQ(epec.descricaoRetorno, "NFe emitida em Contingência EPEC");
  TRetornoManager dpec =
      tela->Nucleo->tratarRetornoContingencia(5, kNFe, false, "DPEC", Linha(kNFe, "124", "DPEC Enviado", "ENVIADA"));
  EXPECT_EQ(dpec.codigoRetorno, "124") << "DPEC needs RECEBIDO";
  EXPECT_EQ(dpec.situacao, "ENVIADA");
  // The original reason is kept, and the advice to wait is added after a carriage return.
  TRetornoManager aguarde =
      tela->Nucleo->tratarRetornoContingencia(5, kNFeEPEC, false, "Normal", Linha(kNFeEPEC, "468", "Rejeicao", "REJEITADA"));
  EXPECT_EQ(aguarde.descricaoRetorno,
            "Rejeicao\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
            "Trasmissão da NFe Novamente.");
  // Consulted again: a failure of the request carries the adjustment's text.
  server->stop();
  try {
    tela->Nucleo->tratarRetornoContingencia(5, kNFe, true, "Normal", "");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // Only the start of the message is compared, since what follows depends on how the request
    // failed.
    EXPECT_EQ(e.Message().rfind("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r", 0), 0u)
        << e.Message();
  }
}

TEST_F(EdocTest, SendAnswerKeys) {
  CriaTela();
  Configura(tela->TabSheetMDFe);
  const std::string registrada = "41201244555666000181580010000009991000009996";
  // Seven lines give five keys. The key is the second field after a handle and the first field
  // without one; the lines "|" and "x|" give nothing. Order is kept, and so is a repeated key, as
  // the last two lines show.
  const std::string resposta = "5|" + kMDFe + "|100|Autorizado\r\n" + kNFe + "|999|Registrada\r\n|\r\nx|\r\n9|" +
                               kNFeEPEC + "|124|Em Contingência\r\n" + "9990|" + registrada + "|100|ok\r\n" +
                               registrada + "|135|MDF-e registrado em contingência\r\n";
  // A 999 inside a handle or a key, or a reason that speaks of contingency after a handle, does
  // not keep the handle as the key.
  EXPECT_EQ(tela->Nucleo->chavesRetornoEnvio(resposta),
            (std::vector<std::string>{kMDFe, kNFe, kNFeEPEC, registrada, registrada}));
}

}  // namespace
