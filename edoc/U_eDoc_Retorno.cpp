// The Manager eDoc's answer lines: parsing into TRetornoManager with the situation code, the
// contingency adjustment, and the keys a send answer carries.
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

namespace {

using edoc::Contem;

// Takes the next field of `linha`. Without a delimiter left the field is empty, except for the
// last fields of the list (from the 11th on), which take the rest of the line.
std::string Campo(std::string& linha, const std::string& d, int numero) {
  // With "|" as delimiter, "a|b" gives "a" for the first field and leaves "b" in the line. The
  // delimiter must be set before: an empty one is found at position 0 and would cut nothing.
  const size_t p = linha.find(d);
  if (p == std::string::npos) {
    if (numero < 11) return "";
    std::string resto = linha;
    linha.clear();
    return resto;
  }
  std::string campo = linha.substr(0, p);
  linha.erase(0, p + d.size());
  return campo;
}

}  // namespace

// Each Campo call cuts its field off the front of `resto`, so the calls must stay in the order of
// the Manager's fields. Any failure, the database lookup included, is raised again under one
// message.
TRetornoManager TNucleoEDoc::interpretarRetornoManager(const std::string& linha, double id) {
  TRetornoManager r;
  try {
    // Looked for in the whole line, before the fields are cut off.
    const bool textoEPEC = Contem(linha, " EPEC ");
    std::string resto = linha;
    const std::string& d = delimitador;
    r.protocolo = Campo(resto, d, 1);
    r.chaveAcesso = Campo(resto, d, 2);
    // The emptiness test matters: size() - 1 on an empty key would wrap round and make substr
    // throw.
    if (!r.chaveAcesso.empty()) r.digitoChaveAcesso = r.chaveAcesso.substr(r.chaveAcesso.size() - 1);
    // The key's 35th digit is the emission form and digits 21 and 22 the model. The length tests
    // keep substr from throwing on a short key, which leaves these fields empty.
    if (r.chaveAcesso.size() >= 35) r.formaEmissao = r.chaveAcesso.substr(34, 1);
    if (r.chaveAcesso.size() >= 22) r.modeloDocumento = r.chaveAcesso.substr(20, 2);
    r.EPEC = r.modeloDocumento == "55" && (textoEPEC || r.formaEmissao == "4");
    r.codigoRetorno = Campo(resto, d, 3);
    r.descricaoRetorno = Campo(resto, d, 4);
    r.situacao = Campo(resto, d, 5);
    r.eMailEnviado = Campo(resto, d, 6);
    r.destinatariosEmail = Campo(resto, d, 7);
    r.dataCancelamento = Campo(resto, d, 8);
    r.dataAutorizacao = Campo(resto, d, 9);
    r.numero_documento = Campo(resto, d, 10);
    r.serie_documento = Campo(resto, d, 11);
    // The view decides how the rest of the line is read: three more fields for an MDF-e, otherwise
    // the cancellation protocol followed by the XML.
    const bool mdfe = Vista->abaMDFeVisivel();
    if (mdfe) {
      r.protocoloCancelamento = Campo(resto, d, 12);
      r.dataEncerramento = Campo(resto, d, 13);
      r.protocoloEncerramento = Campo(resto, d, 14);
    } else {
      // Cut by hand because what follows the delimiter is kept whole for the XML. Without a
      // delimiter the whole rest is the protocol and there is no XML.
      const size_t p = resto.find(d);
      r.protocoloCancelamento = p == std::string::npos ? resto : resto.substr(0, p);
      const std::string xml = p == std::string::npos ? std::string() : resto.substr(p + d.size());
      if (!Trim(xml).empty()) {
        const std::string fim = Vista->ladoCTeAtivo() ? "</cteProc>" : "</nfeProc>";
        // The first nine characters are dropped, and so is whatever follows the closing tag. If
        // the tag is not found, the text is kept to its end.
        std::string doc = xml.size() > 9 ? xml.substr(9) : std::string();
        const size_t f = doc.find(fim);
        r.xmlDestinatario = f == std::string::npos ? doc : doc.substr(0, f + fim.size());
      }
    }

    const std::string palavra = AnsiUpperCase(r.situacao);
    const std::string motivo = AnsiUpperCase(r.descricaoRetorno);
    const bool autorizado = Contem(motivo, "AUTORIZADO") || r.EPEC;
    // The Manager's word becomes a one-letter code. "REJEITADA" gives D, but P when the reason
    // contains "AUTORIZADO" or the document is an EPEC. A word that fits no branch stays as
    // received, for example "RECEBIDA" without an authorisation.
    if (palavra == "ENCERRADA")
      r.situacao = "E";
    else if (palavra == "AUTORIZADA")
      r.situacao = "A";
    else if (palavra == "CANCELADA")
      r.situacao = "C";
    else if (palavra == "DENEGADA")
      r.situacao = "G";
    else if ((palavra == "REJEITADA" || palavra == "INUTILIZADA") && !autorizado)
      r.situacao = "D";
    else if ((palavra == "REJEITADA" || palavra == "RECEBIDA") && autorizado)
      r.situacao = "P";
    // Runs after the chain and overrides it: "REJEITADA" with "DUPLICIDADE" in the reason is first
    // D and ends as P.
    if (Contem(motivo, "INDEVIDO") || Contem(motivo, "EXISTE CT-E JA AUTORIZADO") ||
        Contem(motivo, "LOTE EM PROCESSAMENTO") || Contem(motivo, "DUPLICIDADE") ||
        (mdfe && Contem(motivo, "POSTERIOR A DATA/HORA")))
      r.situacao = "P";

    if (!r.situacao.empty()) {
      // For an NFS-e the code itself serves as description and the database is not asked.
      if (Vista->abaNFSeAtiva()) {
        r.descricaoSituacao = r.situacao;
      } else {
        auto q = framework::ConsultaAvulsa("SELECT SUBSTR(NORVA_NFE.DESCRICAO_SITUACAO(:SITUACAO), 1, 100) DESCRICAO_SITUACAO FROM DUAL");
        q->ParamByName("SITUACAO")->SetAsString(r.situacao);
        q->Open();
        r.descricaoSituacao = q->Fields(0)->AsString();
      }
    }
    r.id_documento = id;
  } catch (const std::exception& e) {
    throw Exception("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r" +
                    std::string(e.what()));
  }
  return r;
}

TRetornoManager TNucleoEDoc::tratarRetornoContingencia(int id, const std::string& chave, bool consultarNovamente,
                                                       const std::string& modo, const std::string& linha) {
  try {
    // Acceptance is judged on the line passed in, not on the answer fetched below, so a new
    // consultation cannot change it. An unknown `modo` is not accepted.
    const std::string m = AnsiUpperCase(linha);
    bool aceita = false;
    if (modo == "FS-DA")
      aceita = Contem(m, "REGISTRADA") && Contem(m, "999");
    else if (modo == "CONTINGENCIA")
      aceita = Contem(m, "REGISTRADA");
    else if (modo == "DPEC")
      aceita = Contem(m, "DPEC") && Contem(m, "124") && Contem(m, "RECEBIDO");
    else if (modo == "EPEC")
      aceita = Contem(m, "EPEC") && Contem(m, "124") && (Contem(m, "RECEBIDO") || Contem(m, "ENVIAD"));

    std::string resposta = linha;
    if (consultarNovamente) {
      std::string caminho;
      // Asks the view the same questions as interpretarRetornoManager, so the path consulted and
      // the layout used to parse its answer belong to the same family.
      if (Vista->abaMDFeVisivel())
        caminho = edoc::caminhos::kMDFeConsultaChave;
      else if (Vista->ladoCTeAtivo())
        caminho = edoc::caminhos::kCTeConsultaChave;
      else
        caminho = edoc::caminhos::kNFeConsultaChave;
      resposta = IdHTTP1->Get(ServerURL + caminho + chave);
      validaException(resposta);
    }
    TRetornoManager r = interpretarRetornoManager(resposta, id);
    // The hint is added before the acceptance block, which replaces the whole description when the
    // contingency was accepted.
    if (r.EPEC && r.codigoRetorno == "468")
      r.descricaoRetorno += "\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
                            "Trasmissão da NFe Novamente.";
    // An accepted contingency overrides code, situation and descriptions, while protocol, key and
    // the other fields stay as parsed. "EPEC" gives code 124 and "FS-DA" gives 999, both with
    // situation P.
    if (aceita) {
      r.codigoRetorno = modo == "FS-DA" || modo == "CONTINGENCIA" ? "999" : "124";
      r.situacao = "P";
      r.descricaoSituacao = "Processamento";
      r.descricaoRetorno =
          modo == "CONTINGENCIA" ? std::string("MDFe emitido em Contingência") : "NFe emitida em Contingência " + modo;
      r.descricaoFormaEmissao = modo;
    }
    return r;
  } catch (const std::exception& e) {
    throw Exception("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r" + std::string(e.what()));
  }
}

std::vector<std::string> TNucleoEDoc::chavesRetornoEnvio(const std::string& retorno) {
  std::vector<std::string> chaves;
  TStringList linhas;
  linhas.SetText(retorno);
  for (int i = 0; i < linhas.Count(); ++i) {
    std::string linha = linhas[i];
    // A contingency receipt starts with the key itself ("chave|999|motivo"); every other line with
    // the Manager's handle. Only the code field or the reason tell them apart: a 999 elsewhere
    // (inside a key or a handle) does not.
    std::string resto = linha;
    // The fields are cut from a copy, because `linha` is still needed whole to take the key from
    // it.
    const std::string primeiro = Campo(resto, delimitador, 1);
    const std::string codigo = Campo(resto, delimitador, 2);
    const bool chaveNaFrente = primeiro.size() == 44 && edoc::SoDigitos(primeiro);
    // The reason counts only when the line starts with a key of 44 digits, so a handle line that
    // merely mentions contingency is still read as an ordinary one.
    const bool contingencia = codigo == "999" || (chaveNaFrente && Contem(AnsiUpperCase(resto), "CONTINGÊNCIA"));
    // In "handle|key|100" the handle is removed and the key comes first; "key|999|motivo" is left
    // as it is. An ordinary line without a delimiter becomes empty and is skipped below.
    if (!contingencia) {
      const size_t p = linha.find(delimitador);
      linha = p == std::string::npos ? std::string() : linha.substr(p + delimitador.size());
    }
    const size_t p = linha.find(delimitador);
    // The key may be the last field, with no delimiter after it; then the whole rest is taken.
    const std::string chave = Trim(p == std::string::npos ? linha : linha.substr(0, p));
    if (!chave.empty()) chaves.push_back(chave);
  }
  return chaves;
}
