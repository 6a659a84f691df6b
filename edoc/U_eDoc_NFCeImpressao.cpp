// The point of sale's prints of a coupon (first print, reprint, preview), its e-mail and the
// recovery of its authorised XML. Documents the Manager hands out by address are fetched only
// from the Manager's own scheme, host and port.
#include <fstream>

#include "db/PDVConexao.h"
#include "host/U_RotinasGlobais.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "shell/Shell.h"
#include "ui/Dialogs.h"
#include "U_eDoc_NFCe.h"
#include "U_eDoc_NFCeApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

using edoc::nfce::kSeparador;
using edoc::nfce::Raiz;

std::string TeDoc_NFCe::pastaTemporaria() { return Vista->GetNomeDiretorioTemp(); }

// Works in two requests: `pedido` is sent first and its answer is taken as the address of the PDF,
// then that address is downloaded into the temporary folder under a name built from the key.
// Returns the path of the saved file, which the callers print or open.
std::string TeDoc_NFCe::baixarPDFNFCe(const std::string& pedido, const std::string& chave) {
  const std::string endereco = Trim(get(pedido));
  // Checked before the address test, so that an error answered in place of an address is reported
  // as the Manager's own error and not as a document out of place.
  Nucleo->validaException(endereco);
  // The closing slash is part of the comparison: without it, a server address ending in port 80
  // would also match one on port 8080.
  const std::string prefixo = Nucleo->ServerURL + "/";
  // The first size test also turns down an address with nothing after the slash. The comparison is
  // exact, letter case included.
  if (endereco.size() <= prefixo.size() || endereco.compare(0, prefixo.size(), prefixo) != 0)
    throw Exception("Atenção! O Manager eDoc indicou o documento " + chave + " fora do seu endereço: " + endereco);
  const std::string arquivo = edoc::ArquivoDoDocumento(pastaTemporaria(), chave, ".pdf");
  Nucleo->IdHTTP1->Download(endereco, arquivo);
  return arquivo;
}

// Chooses the way to print from the kind of document and FORMA_IMPRESSAO. Forms E and P hand back
// the Manager's answer; the other paths return an empty text. A call that is not a reprint ("R")
// does something for an NFC-e only under form L.
std::string TeDoc_NFCe::ImprimirNFe_NFCeManagerEdoc(const std::string& /*ID_CUPOM*/, const std::string& chave_acesso,
                                                    TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao) {
  if (Trim(chave_acesso).empty()) return {};
  try {
    const std::string chave = edoc::nfce::Chave(chave_acesso);
    if (TipoEnvio != teNFCE) {
      // opened in a hidden window; a failed open goes unreported
      shell::Execute({"open", baixarPDFNFCe(edoc::caminhos::kNFeImprimeCupom + std::string("chavenota=") + chave + "&url=1&ModoImpressao=PDF", chave),
                      true});
      return {};
    }
    TDataSet* p = Q_Parametros_NFCe_DBE;
    // With the parameters closed each column reads as blank, so no print form matches and the
    // method ends with an empty answer.
    auto coluna = [p](const char* c) { return p->Active() ? p->FieldByName(c)->AsString() : std::string(); };
    const std::string forma = coluna("FORMA_IMPRESSAO");
    const bool reimpressao = TipoImpressao == "R";
    // The Manager prints by itself here (Url=0), so no file comes back. The printer parameter is
    // left out when none is configured. For this same form GerarTX2NFCe writes the printer's name
    // into the coupon's text.
    if (forma == "E" && reimpressao) {
      const std::string impressora = coluna("NFCE_IMPRESSORA");
      return get(edoc::caminhos::kNFCeImprime + std::string("ChaveNota=") + chave + "&Url=0&ModoImpressao=impressora" +
                 (impressora.empty() ? std::string() : "&Impressora=" + net::FormEncode(impressora)) +
                 "&quantidade=1&TextoLivre=SEGUNDA%20VIA");
    }
    // Form L prints from this machine: the PDF is fetched and sent to ImprimeArquivo, on a first
    // print as well as on a reprint, and only the reprint carries the "SEGUNDA VIA" text.
    if (forma == "L") {
      ImprimeArquivo(baixarPDFNFCe(edoc::caminhos::kNFCeImprime + std::string("chavenota=") + chave + "&url=1" +
                                       (reimpressao ? "&TextoLivre=SEGUNDA%20VIA" : ""),
                                   chave));
      return {};
    }
    if (forma == "P" && reimpressao) {
      // Runs ahead of the post, so it has been done even when the request throws.
      gravarLogPendente();
      return Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kPrintManager,
                                   {"chave=" + chave, "Visao=TspdNFCe", "sincronizadopm=0",
                                    "cnpj=" + net::FormEncode(coluna("CNPJ")),
                                    "grupo=" + net::FormEncode(coluna("EDOC_GRUPO"))});
    }
    return {};
  } catch (const std::exception& e) {
    // Callers get a plain Exception holding just the message, so they cannot tell a transport
    // failure from a refusal by its type.
    throw Exception(e.what());
  }
}

void TeDoc_NFCe::ImprimirNFCe(const std::string& chave_acesso, TRichEdit* mmFita) {
  RegistrarLogNFCe(kSeparador, mmFita, 0);
  RegistrarLogNFCe("  Imprimindo...", mmFita, 0);
  // Goes as a reprint in every case, which is what lets forms E and P act and marks the copies of
  // forms E and L as a second one.
  ImprimirNFe_NFCeManagerEdoc("", chave_acesso, teNFCE, "R");
}

void TeDoc_NFCe::PreviewNFCe(const std::string& chave_acesso, TRichEdit* mmFita) {
  RegistrarLogNFCe(kSeparador, mmFita, 0);
  RegistrarLogNFCe("  Gerando PDF...", mmFita, 0);
  // an NFC-e's PDF comes from the NFC-e print path
  const std::string chave = edoc::nfce::Chave(chave_acesso);
  try {
    // The same request as a first print under form L, but the file is opened for viewing instead
    // of being sent to the printer.
    AbreArquivo(baixarPDFNFCe(edoc::caminhos::kNFCeImprime + std::string("chavenota=") + chave + "&url=1", chave));
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
  RegistrarLogNFCe(kSeparador, mmFita, 0);
}

void TeDoc_NFCe::EnviarEmailNFCe(double /*idCupom*/, const std::string& Emails, const std::string& Chave_Acesso,
                                 TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio) {
  if (Emails.empty()) return;
  RegistrarLogNFCe(kSeparador, mmFita, 0);
  RegistrarLogNFCe("Enviando e-mail...", mmFita, 0);
  // Both name=value lines are encoded as one piece and posted as a raw body, unlike the field
  // lists given to Post elsewhere.
  const std::string texto = "EmailDestinatario=" + Emails + "\r\nChaveNota=" + edoc::nfce::Chave(Chave_Acesso);
  const std::string resposta = Nucleo->IdHTTP1->PostRaw(Nucleo->ServerURL + Raiz(TipoEnvio) + "email", net::FormEncode(texto));
  // Logged before it is checked, so a refusal also leaves the Manager's text in the log.
  RegistrarLogNFCe("   " + resposta, mmFita, 0);
  try {
    Nucleo->validaException(resposta);
  } catch (...) {
    // Closes the log block on the failing path too, then lets the same exception go on to the
    // caller.
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    throw;
  }
  // only once the Manager took the e-mail
  RegistrarLogNFCe("   E-mail enviado para: " + Emails, mmFita, 0);
  RegistrarLogNFCe(kSeparador, mmFita, 0);
}

void TeDoc_NFCe::RecuperarXMLNFCe(const std::string& chave_acesso, TRichEdit* mmFita, double id_Cupom,
                                  TTipoEnvioNFCe TipoEnvio) {
  if (Trim(chave_acesso).empty()) {
    RegistrarLogNFCe("Não existe chave gerada para recuperar o xml.", mmFita, 0);
    return;
  }
  RegistrarLogNFCe(kSeparador, mmFita, 0);
  RegistrarLogNFCe("Recuperando o xml...", mmFita, 0);
  const std::string chave = edoc::nfce::Chave(chave_acesso);
  // Asks for the recipient's XML of this key only in the AUTORIZADA situation, highest handle
  // first. The Visao must agree with the route chosen by Raiz, since both depend on the kind of
  // document.
  const std::string resposta =
      get(Raiz(TipoEnvio) + "consulta?&Campos=xmldestinatario&Visao=" + (TipoEnvio == teNFCE ? "TspdNFCe" : "TspdNFe") +
          "&Filtro=chave=" + chave + "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  Nucleo->validaException(resposta);
  const std::string xml = RemoverCDATA(resposta);
  // An empty answer and the Manager's "no record" sentence both mean there is nothing to save; the
  // sentence has to match in full.
  if (!Trim(xml).empty() && xml != "Nenhum registro foi encontrado") {
    const std::string arquivo = edoc::ArquivoDoDocumento(pastaTemporaria(), chave, ".xml");
    // Binary mode keeps the line endings as received. The stream is a temporary that closes at the
    // end of this statement, so the file is complete before it may be opened below.
    std::ofstream(arquivo, std::ios::binary) << xml;
    RegistrarLogNFCe("   Arquivo xml gerado em: " + arquivo, mmFita, 0);
    if (MessageDlg("Deseja visualizar o arquivo XML referente ao cupom nº " + FormatFloat("0", id_Cupom) + "?",
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes)
      AbreArquivo(arquivo);
  } else {
    RegistrarLogNFCe("  Não foi possível recuperar o xml.", mmFita, 0);
  }
  RegistrarLogNFCe(kSeparador, mmFita, 0);
}

void TeDoc_NFCe::CarregarMotivosContingenciaNFCe(TComboBox* Combo) {
  // Opened only when closed, and left open afterwards; other methods treat a closed parameters
  // dataset as blank settings.
  if (!Q_Parametros_NFCe_DBE->Active()) naConexaoPDV(Q_Parametros_NFCe_DBE)->Open();
  TStringList motivos;
  motivos.SetDelimiter(';');
  // Without strict mode blanks would split as well: "Sem internet;Queda de energia" must give two
  // reasons, not five words.
  motivos.SetStrictDelimiter(true);
  motivos.SetDelimitedText(Q_Parametros_NFCe_DBE->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  for (int i = 0; i < motivos.Count(); ++i)
    if (!Trim(motivos[i]).empty()) Combo->Items()->Add(Trim(motivos[i]));
  // Leaves no reason chosen, so the first one is not taken by default.
  Combo->SetItemIndex(-1);
}
