// The point of sale's send road: the cashier's send of a coupon as NFC-e, the resolve of a coupon
// left in processing, the resend that brings a coupon and the Manager eDoc back into agreement,
// the discard, the contingency adjustment of an answer, and the coupon's cancellation, emission
// date and returned XML.
#include <chrono>
#include <memory>

#include "db/PDVConexao.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "ui/Forms.h"
#include "U_eDocApoio.h"
#include "U_eDoc_NFCe.h"
#include "U_eDoc_NFCeApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::nfce::kCamposConsulta;
using edoc::nfce::kSeparador;

// The match is case-sensitive, so callers that must ignore case pass text already put through
// AnsiUpperCase, with the mark in capitals.
bool Contem(const std::string& texto, const std::string& marca) { return texto.find(marca) != std::string::npos; }

std::string Caminho(TTipoEnvioNFCe tipo, const std::string& operacao) { return edoc::nfce::Raiz(tipo) + operacao; }

// Accented letters without their accent; º and ª become ".".
std::string ReplaceCaracteres(const std::string& valor) {
  // This list and kPara run in parallel: entry k here is replaced by character k there, so an
  // addition to one needs its partner at the same position in the other.
  static const char* const kDe[] = {"á", "ç", "é", "í", "ó", "ú", "à", "è", "ì", "ò", "ù", "â", "ê", "î", "ô", "û",
                                    "ã", "õ", "ë", "ü", "Á", "Ç", "É", "Í", "Ó", "Ú", "À", "È", "Ì", "Ò", "Ù", "Â",
                                    "Ê", "Î", "Ô", "Û", "Ã", "Õ", "Ë", "Ü", "º", "ª"};
  static const char kPara[] = "aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..";
  std::string s;
  for (size_t i = 0; i < valor.size();) {
    bool trocou = false;
    for (size_t k = 0; k < sizeof kDe / sizeof *kDe && !trocou; ++k)
      if (valor.compare(i, 2, kDe[k]) == 0) {
        s += kPara[k];
        // An accented letter takes two bytes in UTF-8, hence the two-byte compare and the step of
        // two. "não" is read as n, a two-byte match giving a, then o, and comes out as "nao".
        i += 2;
        trocou = true;
      }
    // A byte that starts no pair of the table is copied alone, so other multi-byte characters pass
    // through unchanged, one byte at a time.
    if (!trocou) s += valor[i++];
  }
  return s;
}

std::string Palavra(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? "NFCe" : "NFe"; }

// A situation that a contingency form registers instead of transmitting.
bool Registrada(const TRetornoManager& r) {
  return r.situacao == "R" || r.situacao == "REGISTRADA" || !r.descricaoFormaEmissao.empty();
}

}  // namespace

namespace edoc::nfce {

// An access key goes into addresses and file names only as an access key.
std::string Chave(const std::string& chave) {
  const std::string c = Trim(chave);
  // The check runs on the trimmed key and the same trimmed text is returned, so callers should use
  // the result and not their own argument.
  if (!ChaveAcessoValida(c)) throw Exception("Atenção! Chave de acesso inválida: \"" + c + "\"");
  return c;
}

// Only a blank key is excused. Anything else goes through Chave and throws when it is malformed.
std::string ChaveOuVazia(const std::string& chave) { return Trim(chave).empty() ? std::string() : Chave(chave); }

}  // namespace edoc::nfce

void TeDoc_NFCe::logCor(const std::string& texto, TRichEdit* mmFita, double id, TColor cor) {
  // The attributes are set before the line is added because they apply to text inserted
  // afterwards. Any colour but black also makes the line bold.
  if (mmFita) {
    mmFita->SelAttributes()->SetColor(cor);
    mmFita->SelAttributes()->SetStyle(cor == clBlack ? 0 : fsBold);
  }
  RegistrarLogNFCe(texto, mmFita, id);
  // Put back to plain black, otherwise the next ordinary log line would inherit this one's colour
  // and weight.
  if (mmFita) {
    mmFita->SelAttributes()->SetColor(clBlack);
    mmFita->SelAttributes()->SetStyle(0);
  }
}

// ---- sending ------------------------------------------------------------------------------------

bool TeDoc_NFCe::EnviarNFCe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                            TTipoEnvioNFCe TipoEnvio) {
  naConexaoPDV(Q_NFCe);
  Q_NFCe->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  Q_NFCe->Open();
  // The chosen form is written only when it differs from the coupon's, and the WHERE leaves alone
  // a coupon whose ID_TRANSMITIDO is set to anything but 0.
  if (Q_NFCe->FieldByName("TIPO_EMISSAO_NFCE")->AsInteger() != FormaEmissaoSelecionada.codigo) {
    auto u = consultaPDV(
        "UPDATE NORVA_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :P_ID_EMISSAO_CUPOM WHERE ID_CUPOM = :P_ID_CUPOM AND "
        "NVL(ID_TRANSMITIDO,0) = 0");
    u->ParamByName("P_ID_EMISSAO_CUPOM")->SetAsInteger(FormaEmissaoSelecionada.codigo);
    u->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
    u->ExecSQL();
  }
  atualizarDataEmissaoCupom(idCupom);
  if (!ValidarSituacaoNFCe(Q_NFCe, "E", FormaEmissaoSelecionada)) return false;
  // EnviarNFCeManager leaves this flag raised after a failure. Without the reset, an earlier
  // coupon's failure could make this send return false.
  envioComExcecao_ = false;
  TRetornoManager r;
  // The NF-e road reports in two places: the text in envio is checked for an exception first, and
  // only then is retornoNFeCupom_ taken as the answer.
  if (TipoEnvio == TeNFE) {
    TRetornoManager envio;
    enviarNFeCupom(idCupom, mmFita, FormaEmissaoSelecionada, envio, TeNFE);
    if (Contem(envio.descricaoRetorno, "Exception")) return false;
    r = retornoNFeCupom_;
  } else if (TipoEnvio == teNFCE) {
    r = EnviarNFCeManager(mmFita, FormaEmissaoSelecionada, idCupom);
  }
  // a send cut short by an exception issued nothing the terminal can count on, in any form
  if (envioComExcecao_ || Contem(r.descricaoRetorno, "Exception")) return false;
  // The result is judged by the coupon's row as it stands after the send, not by the situation in
  // r.
  auto q = consultaPDV("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
  q->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  q->Open();
  const std::string situacao = q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
  if (situacao == "A" || situacao == "G") return true;
  // Form 1 succeeds only with A or G in the row. With any other form a send that raised nothing
  // counts as done: a row still at P gives true for form 9 and false for form 1.
  return FormaEmissaoSelecionada.codigo != 1;
}

// Failures other than an abort do not leave this method: they are logged, envioComExcecao_ is
// raised and r comes back with whatever was filled in so far. A caller must look at the flag
// before relying on r.
TRetornoManager TeDoc_NFCe::EnviarNFCeManager(TRichEdit* mmFita, const TFormaEmissao& forma, double idCupom) {
  TRetornoManager r;
  r.id_documento = idCupom;
  envioComExcecao_ = false;
  // Declared outside the try so that the log is still held back while the catch blocks and the
  // closing lines add to it.
  AdiamentoLog adiamento(*this);
  try {
    TStringList config;
    config.SetText(ConsultaFormaEmissaoNFCE());
    // Placed ahead of the lot number and of SetarNFCeProcessamento, so if this check throws, the
    // coupon has not yet been put in processing.
    edoc::RecusaNumeracaoAutomatica(Trim(config.Values("NumeroAutomatico")), "NFC-e");
    TNFCe nfce;
    nfce.id_NFCe = idCupom;
    nfce.TipoEnvio = teNFCE;
    // These two lines must lead the request. The coupon's own lines from GerarTX2NFCe are appended
    // after them.
    std::vector<std::string> pedido = {"Formato=tx2", "NumLote=" + FloatToStr(GerarNFCeNumeroLote(teNFCE))};
    RegistrarLogNFCe("", mmFita, idCupom);
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
    RegistrarLogNFCe("Início do Envio da NFCe a SEFAZ", mmFita, idCupom);
    RegistrarLogNFCe(" ", mmFita, idCupom);
    // Marked before anything is posted, so a send interrupted halfway leaves the coupon in
    // processing, a state ReenviarNFCe knows how to pick up.
    SetarNFCeProcessamento(idCupom);
    GerarTX2NFCe(nfce, mmFita);
    pedido.insert(pedido.end(), nfce.NFCe.begin(), nfce.NFCe.end());
    const std::string chave = chaveDoCupom(idCupom);
    // Index 34 is the 35th digit of the access key, which holds the emission form. A key made
    // under form 9 but sent under another would disagree with the request, so the Manager is told
    // to ignore the mode.
    if (!chave.empty() && chave[34] == '9' && forma.codigo != 9) pedido.push_back("ignorarmodo=true");
    // The full request, header lines included, replaces the coupon's lines before GravarTX2NFCe,
    // so what is recorded is what is posted.
    nfce.NFCe = pedido;
    GravarTX2NFCe(nfce);
    const std::string envio = enviarTextoCupom(edoc::caminhos::kNFCeEnvia, pedido, mmFita, idCupom);
    // The outcome is read from a separate consult by key, not from the answer to the post, which
    // is kept only for the exception check below. The order by descending handle puts the latest
    // record first.
    const std::string consulta = get(std::string(edoc::caminhos::kNFCeConsulta) + "&" + kCamposConsulta +
                                     "&Visao=TspdNFCe&Filtro=chave=" + chave + "&Ordem=handle%20desc");
    RegistrarLogNFCe("   Processando retorno da SEFAZ...", mmFita, idCupom);
    tratarRetornoContingenciaNFCe(chave, consulta, r, forma.descricao, teNFCE, idCupom);
    // The XML and the raw answer are stored before validaException gets a chance to throw, so a
    // rejected coupon keeps its answer too.
    GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
    AplicarRetornoNFCe(r, mmFita, teNFCE);
    // For a document not in situation A, a throw here skips desfechoEnvioCupom and ends in the
    // catch that raises envioComExcecao_. An authorised one takes the other call, so that an error
    // text in the post's answer does not undo an authorisation the consult has confirmed.
    if (r.situacao != "A") Nucleo->validaException(envio);
    else Nucleo->validaExceptionSemRetornarExcecao(envio);
    desfechoEnvioCupom(r, forma, chave, teNFCE, mmFita, idCupom);
  } catch (const EAbort&) {
    // An abort has to pass through, as the general catch would turn it into a logged failure. The
    // unwinding runs the destructor of adiamento, which stores the pending log.
    throw;
  } catch (const std::exception& e) {
    logFalhaEnvio(e.what(), mmFita, idCupom);
    envioComExcecao_ = true;
  }
  RegistrarLogNFCe(" ", mmFita, idCupom);
  RegistrarLogNFCe("Término do Envio da NFCe a SEFAZ", mmFita, idCupom);
  RegistrarLogNFCe(kSeparador, mmFita, idCupom);
  // Called explicitly so that a failure to store the log reaches the caller. Left to the
  // destructor, that error would be swallowed.
  adiamento.Fim();
  return r;
}

std::string TeDoc_NFCe::chaveDoCupom(double idCupom) {
  // An open query is used as it stands, without looking at idCupom, so the caller must have opened
  // it for this same coupon. Only a closed one is opened here.
  if (!Q_NFCe->Active()) {
    naConexaoPDV(Q_NFCe);
    Q_NFCe->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
    Q_NFCe->Open();
  }
  return edoc::nfce::ChaveOuVazia(Q_NFCe->FieldByName("CHAVE_ACESSO")->AsString());
}

std::string TeDoc_NFCe::enviarTextoCupom(const std::string& caminho, const std::vector<std::string>& pedido,
                                         TRichEdit* mmFita, double idCupom) {
  std::string texto;
  // Every line, the last included, ends in CRLF. The whole text then travels as the single form
  // field arquivo, encoded so that its own "=" signs and line breaks are not read as form syntax.
  for (const std::string& l : pedido) texto.append(l).append("\r\n");
  RegistrarLogNFCe("   Enviando arquivo...", mmFita, idCupom);
  RegistrarLogNFCe("   Aguardando retorno da SEFAZ...", mmFita, idCupom);
  // What the log holds so far is stored before the blocking post, even though AdiamentoLog is in
  // force, so the start of the send is on record during the wait.
  gravarLogPendente();
  return Nucleo->IdHTTP1->Post(Nucleo->ServerURL + caminho, {"arquivo=" + net::FormEncode(texto)});
}

void TeDoc_NFCe::desfechoEnvioCupom(const TRetornoManager& r, const TFormaEmissao& forma, const std::string& chave,
                                    TTipoEnvioNFCe tipo, TRichEdit* mmFita, double idCupom) {
  if (Trim(r.eMailEnviado) == "Sim") RegistrarLogNFCe("   E-mail enviado para: " + r.destinatariosEmail, mmFita, 0);
  bool imprime = false;
  if (r.situacao == "A") {
    logCor(tipo == teNFCE ? "   Autorizado o uso da NFCe" : "   Autorizado o uso da NFe", mmFita, idCupom, clGreen);
    // Printing follows the document's standing under its form. REGISTRADA under form 9 is logged
    // in green and printed, while the same situation under form 1 falls to the red branch and
    // prints nothing.
    imprime = true;
  } else if ((r.situacao == "R" || r.situacao == "ENVIADA" || r.situacao == "REGISTRADA") && forma.codigo != 1) {
    logCor("   " + r.descricaoRetorno, mmFita, idCupom, clGreen);
    imprime = true;
  } else {
    logCor("   " + r.descricaoRetorno, mmFita, idCupom, clRed);
  }
  if (!imprime) return;
  // the document is issued whatever its print does: a failed print is a line of its own
  try {
    ImprimirNFe_NFCeManagerEdoc("", chave, tipo, "I");
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    logFalhaEnvio(e.what(), mmFita, idCupom);
  }
}

void TeDoc_NFCe::logFalhaEnvio(const std::string& mensagem, TRichEdit* mmFita, double idCupom) {
  logCor("   " + mensagem, mmFita, idCupom, clRed);
  // Assigned on each failure, not just raised: a later error without the mark clears it, and a
  // failed print goes through here as well.
  exceptionStandBy = Contem(AnsiUpperCase(mensagem), "ESPDMANNFCESTANDBYEXCEPTION");
}

void TeDoc_NFCe::tratarRetornoContingenciaNFCe(const std::string& /*chave*/, const std::string& retorno,
                                               TRetornoManager& result, const std::string& forma,
                                               TTipoEnvioNFCe TipoEnvio, double idCupom) {
  // Cleared first so that nothing the caller had in the record mixes with this answer. The
  // coupon's id is then put back.
  result = TRetornoManager();
  result.id_documento = idCupom;
  try {
    const std::string up = AnsiUpperCase(retorno);
    bool ajusta = false;
    // The names are compared exactly, and "FS-DA" and "FSDA" are different cases: the first needs
    // its marks in the answer, the second is adjusted whatever the answer says. A form not named
    // here leaves the parsed answer as it is.
    if (forma == "FS-DA") ajusta = Contem(up, "REGISTRADA") && Contem(up, "999");
    if (forma == "DPEC") ajusta = Contem(up, "DPEC") && Contem(up, "124") && Contem(up, "RECEBIDO");
    if (forma == "OFFLINE") ajusta = Contem(up, "REGISTRADA");
    if (forma == "FSDA") ajusta = true;
    if (forma == "Contingencia Offline") ajusta = true;
    const TRetornoManager w = interpretarRetornoNFCe(retorno, idCupom);
    // Fields are copied one by one, so a field added to TRetornoManager stays empty here until it
    // is added to this list.
    result.protocolo = w.protocolo;
    result.chaveAcesso = w.chaveAcesso;
    result.digitoChaveAcesso = w.digitoChaveAcesso;
    result.codigoRetorno = w.codigoRetorno;
    result.descricaoRetorno = w.descricaoRetorno;
    result.situacao = w.situacao;
    result.descricaoSituacao = w.descricaoSituacao;
    result.eMailEnviado = w.eMailEnviado;
    result.destinatariosEmail = w.destinatariosEmail;
    result.descricaoFormaEmissao = w.descricaoFormaEmissao;
    result.dataCancelamento = w.dataCancelamento;
    result.dataAutorizacao = w.dataAutorizacao;
    result.serie_documento = w.serie_documento;
    result.numero_documento = w.numero_documento;
    result.xmlDestinatario = w.xmlDestinatario;
    if (ajusta) {
      // FS-DA and DPEC replace the code and keep the parsed situation, while OFFLINE forces R. The
      // remaining two forms turn every situation but REGISTRADA into P: ENVIADA under
      // "Contingencia Offline" becomes P, "Processamento".
      if (forma == "FS-DA") {
        result.codigoRetorno = "999";
      } else if (forma == "DPEC") {
        result.codigoRetorno = "124";
      } else if (forma == "OFFLINE") {
        result.situacao = "R";
        result.descricaoSituacao = "Em Digitação";
      } else if (result.situacao != "REGISTRADA") {
        result.situacao = "P";
        result.descricaoSituacao = "Processamento";
      }
      result.descricaoRetorno = (TipoEnvio == TeNFE ? "NFe emitida em Contingência " : "NFCe emitida em Contingência ") + forma;
      result.descricaoFormaEmissao = forma;
    }
  } catch (const std::exception& e) {
    throw Exception("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r" + std::string(e.what()));
  }
}

// ---- resolving and discarding -------------------------------------------------------------------

std::string TeDoc_NFCe::ResolverNFCe(double id_cupom, const std::string& chave_Acesso, TRichEdit* mmFita,
                                     TTipoEnvioNFCe TipoEnvio) {
  std::string resultado;
  const std::string palavra = Palavra(TipoEnvio);
  try {
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    RegistrarLogNFCe("Consultando a " + palavra + "...", mmFita, 0);
    const std::string chave = edoc::nfce::ChaveOuVazia(chave_Acesso);
    TRetornoManager r = ConsultarSituacaoNFCe(chave, TipoEnvio, id_cupom);
    // A reference into r, not a copy: it changes when r is assigned again after the resolve.
    const std::string& s = r.situacao;
    if (s != "P" && s != "REGISTRADA" && s != "ENVIADA" && s != "RECEBIDA" && s != "REJEITADA") {
      RegistrarLogNFCe(
          "Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser resolvidos!",
          mmFita, 0);
    } else {
      RegistrarLogNFCe("Resolvendo...", mmFita, 0);
      // Lets the window repaint the last log line before the post blocks it.
      Application->ProcessMessages();
      const auto inicio = std::chrono::steady_clock::now();
      const std::string resposta =
          Nucleo->IdHTTP1->Post(Nucleo->ServerURL + Caminho(TipoEnvio, "resolve"), {"chaveNota=" + net::FormEncode(chave)});
      // Elapsed seconds become a fraction of a day, the unit FormatDateTime expects: 90 seconds
      // give about 0.00104, shown as 00:01:30.
      const double dias =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() / 86400.0;
      RegistrarLogNFCe("Tempo de processamento Sefaz..: " + FormatDateTime("hh:nn:ss", dias), mmFita, 0);
      Application->ProcessMessages();
      // Set before the check below, so the text is returned even when validaException throws.
      // ReenviarNFCe hands it to TratarRejeicaoManagerNFCe, which looks for "EMISSAO" without its
      // accent.
      resultado = ReplaceCaracteres(resposta);
      Nucleo->validaException(resposta);
      // The resolve's answer does not carry the new situation in the form needed here, so the
      // Manager is consulted again and that result is applied to the coupon.
      r = ConsultarSituacaoNFCe(chave, TipoEnvio, id_cupom);
      AplicarRetornoNFCe(r, mmFita, TipoEnvio);
      RegistrarLogNFCe(r.descricaoRetorno, mmFita, 0);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const net::EHttpTransportError& e) {
    // no answer: the authority may have authorised the coupon, which stays in processing
    RegistrarLogNFCe("   " + std::string(e.what()), mmFita, 0);
    // This catch must stay ahead of the general one, whose discard would be wrong while the
    // document's fate is unknown.
    exceptionStandBy = false;
  } catch (const std::exception& e) {
    const std::string mensagem = e.what();
    RegistrarLogNFCe("   " + mensagem, mmFita, 0);
    exceptionStandBy = Contem(AnsiUpperCase(mensagem), "ESPDMANNFCESTANDBYEXCEPTION");
    try {
      // Three errors spare the document from the discard: no such handle, the Manager in
      // contingency, and stand-by. For any other the Manager is asked to drop it.
      if (!Contem(mensagem, "EspdManNFCeHandleNotFoundException") &&
          !Contem(mensagem, "O ManagerEdoc está em modo de contingência") &&
          !Contem(mensagem, "EspdManNFCeStandByException"))
        DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
      // Reached when the discard went through or was not called for. A throw from DescartarNFCe
      // skips it.
      SetarNFCeDigitacao(id_cupom);
    } catch (const std::exception& d) {
      // a discard the Manager refused leaves the coupon as it was
      RegistrarLogNFCe("   " + std::string(d.what()), mmFita, 0);
    }
  }
  RegistrarLogNFCe(kSeparador, mmFita, 0);
  return resultado;
}

std::string TeDoc_NFCe::DescartarNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio) {
  gravarLogPendente();
  // The key check happens inside the try, so a malformed key is reported with the same prefix as a
  // refusal by the Manager.
  try {
    const std::string resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + Caminho(TipoEnvio, "descarta"),
                                                       {"chaveNota=" + net::FormEncode(edoc::nfce::ChaveOuVazia(chave))});
    Nucleo->validaException(resposta);
    return resposta;
  } catch (const std::exception& e) {
    throw Exception("Problemas ao descartar no Manager e-Doc! " + std::string(e.what()));
  }
}

void TeDoc_NFCe::DescartarNFCe(double id_cupom, const std::string& chave_Acesso, TRichEdit* mmFita,
                               TTipoEnvioNFCe TipoEnvio) {
  RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
  RegistrarLogNFCe("   Descartando " + Palavra(TipoEnvio) + "...", mmFita, id_cupom);
  // A refusal arrives as an exception from this call and is let through. ResolverNFCe depends on
  // that to leave the coupon's situation alone.
  const std::string resposta = DescartarNFCeManager(chave_Acesso, TipoEnvio);
  RegistrarLogNFCe("   " + resposta, mmFita, id_cupom);
  Nucleo->validaException(resposta);
  RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
}

// ---- resending ----------------------------------------------------------------------------------

bool TeDoc_NFCe::ReenviarNFCe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                              const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente) {
  naConexaoPDV(Q_NFCe);
  Q_NFCe->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  Q_NFCe->Open();
  const std::string chave = Q_NFCe->FieldByName("CHAVE_ACESSO")->AsString();
  // Without a key there is nothing to ask the Manager about, so the coupon is neither consulted
  // nor sent.
  if (Trim(chave).empty()) return false;
  const std::string situacao = Q_NFCe->FieldByName("SITUACAO")->AsString();
  const std::string ignorado = Q_NFCe->FieldByName("SITUACAO_CUPOM_IGNORADO")->AsString();
  const TTipoEnvioNFCe consulta = TipoEnvio == TeNFE ? TeNFE : teNFCE;
  // The Manager's situation picks the branch, and the coupon's own situation only decides what has
  // to be corrected locally. A new send happens only at the very end, when the Manager returns no
  // situation at all.
  TRetornoManager r = ConsultarSituacaoNFCe(edoc::nfce::Chave(chave), consulta, idCupom);
  const std::string& s = r.situacao;
  auto log = [&](const std::string& texto) { RegistrarLogNFCe(texto, mmFita, idCupom); };
  if (s == "A") {
    if (situacao != "A") {
      log("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.");
      SetarNFCeAutorizada(r);
      log("Atualização realizada!");
      log(r.descricaoRetorno);
    }
    return true;
  }
  if (s == "C") {
    log("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.");
    if (situacao != "C") {
      // The cancellation takes the date the Manager reports, while the user recorded is the one
      // who asked for the resend.
      setarSituacaoCupomCancelado(r.dataCancelamento, "Cancelamento da NFCe", UserName, idCupom);
      log("Atualização realizada!");
      log(r.descricaoRetorno);
    }
    return false;
  }
  if (s == "RECEBIDA" || s == "ENVIADA" || s == "REGISTRADA" || s == "P") {
    // ResolverNFCe logs its errors instead of raising them, aborts excepted, so its return says
    // nothing certain about success. The consult that follows supplies the situation.
    const std::string resolve = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
    if (docPendente == 1) TratarRejeicaoManagerNFCe(resolve, idCupom);
    r = ConsultarSituacaoNFCe(chave, consulta, idCupom);
    AplicarRetornoNFCe(r, mmFita, TipoEnvio);
    return r.situacao == "A";
  }
  // Any other known situation, such as REJEITADA, is consulted again and logged but not sent anew.
  if (!s.empty()) {
    r = ConsultarSituacaoNFCe(chave, consulta, idCupom);
    log(r.descricaoRetorno);
    // a rejected or denied document is no success, whatever the answer's wording
    return r.situacao == "A" && !Contem(AnsiUpperCase(r.descricaoRetorno), "EXCEPTION");
  }
  // From here on the Manager has no situation for the key. A coupon still in processing goes back
  // to typing before it is sent again.
  if (situacao == "P") SetarNFCeDigitacao(idCupom);
  if (ignorado == "N" && situacao == "I") {
    setarNFCeNaoTransmitida(idCupom);
    log("Documento Não encontrado. Cupom foi ANULADA");
    return false;
  }
  return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

void TeDoc_NFCe::TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom) {
  const std::string up = AnsiUpperCase(retorno);
  // Other answers change nothing, including the empty text ResolverNFCe returns when the post got
  // no reply.
  if (!Contem(up, "DATA-HORA DE EMISSAO ATRASADA") && !Contem(up, "ESPDMANNFCESTANDBYEXCEPTION")) return;
  // The flag is only taken from 1 to 0, so repeating the call has no further effect.
  auto u = consultaPDV(
      "UPDATE NORVA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0 WHERE ID_CUPOM = :P_ID_CUPOM AND "
      "RESOLVER_CONTINGENCIA_OFFLINE = 1");
  u->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  u->ExecSQL();
}

// ---- the coupon's cancellation, emission date and XML ----------------------------------------------

void TeDoc_NFCe::setarSituacaoCupomCancelado(const std::string& dataCancelamento, const std::string& motivo,
                                             const std::string& usuario, double idCupom) {
  // the coupon's receipts go out again when the store has an active store-credit form (code 05)
  executarBlocoPDV(
      "BEGIN\n"
      "  UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'C',\n"
      "         CANCELAMENTO_DATA = TO_DATE(:CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:ss'),\n"
      "         CANCELAMENTO_MOTIVO = :MOTIVO, CANCELAMENTO_USER = :USERNAME, SITUACAO_WS_OFFLINE = 'P'\n"
      "   WHERE ID_CUPOM = :P_ID_CUPOM;\n"
      "  UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0\n"
      "   WHERE ID_CUPOM = :P_ID_CUPOM\n"
      "     AND EXISTS (SELECT 1 FROM NORVA_PDV.FORMA_PAGAMENTO\n"
      "                  WHERE CODIGO_FORMA_PGTO_SEFAZ = '05' AND ATIVO = 1);\n"
      "END;",
      "",
      {{"CANCELAMENTO_DATA", Variant(dataCancelamento)}, {"MOTIVO", Variant(motivo)}, {"USERNAME", Variant(usuario)},
       {"P_ID_CUPOM", Variant(idCupom)}});
}

// Only an unauthorised coupon within its own month is moved. The access key contains the year and
// month of emission, so a coupon of 31 January resent on 1 February keeps its date and still
// matches its key.
void TeDoc_NFCe::atualizarDataEmissaoCupom(double idCupom) {
  // the date and time of the server: a later resend is then not taken for a late emission
  executarBlocoPDV(
      "BEGIN\n"
      "  UPDATE NORVA_PDV.CUPOM SET DATA_EMISSAO = SYSDATE\n"
      "   WHERE ID_CUPOM = :PID_CUPOM AND DATA_AUTORIZACAO IS NULL\n"
      "     AND TO_CHAR(DATA_EMISSAO, 'MMYYYY') = TO_CHAR(SYSDATE, 'MMYYYY');\n"
      "  COMMIT;\n"
      "END;",
      "", {{"PID_CUPOM", Variant(idCupom)}});
}

void TeDoc_NFCe::GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                                       double id_cupom) {
  try {
    auto u = consultaPDV(
        "UPDATE NORVA_PDV.CUPOM SET XML_SEFAZ = :XML_SEFAZ, RETORNO_SEFAZ = :RETORNO_SEFAZ WHERE ID_CUPOM = :ID_CUPOM");
    // The XML is stored without its CDATA wrapping, the answer exactly as received. Each call
    // overwrites what an earlier send left in both columns.
    u->ParamByName("XML_SEFAZ")->SetAsMemo(RemoverCDATA(XMLEnvio_RetornadoSEFAZ));
    u->ParamByName("RETORNO_SEFAZ")->SetAsMemo(RetornoSEFAZ);
    u->ParamByName("ID_CUPOM")->SetAsFloat(id_cupom);
    u->ExecSQL();
  } catch (const std::exception& e) {
    // Within EnviarNFCeManager this lands in the general catch, so a failed write counts as a
    // failed send and AplicarRetornoNFCe is not reached.
    throw Exception("Ocorreu o seguinte erro ao gravar o XML de retorno: " + std::string(e.what()));
  }
}

TDateTime TeDoc_NFCe::ServerDate() {
  // The time comes from the database, so terminals with differing clocks agree. The quotes keep
  // the alias in mixed case.
  auto q = consultaPDV("SELECT SYSDATE \"Data\" FROM DUAL");
  q->Open();
  return q->FieldByName("Data")->AsDateTime();
}

TDateTime TeDoc_NFCe::fDataServidor() {
  try {
    return ServerDate();
  } catch (const std::exception&) {
    // The original error is replaced by this fixed text, so a caller that needs the cause should
    // use ServerDate.
    throw Exception("Erro ao buscar a Data Servidor");
  }
}

// ---- answers of cancellation and voiding ------------------------------------------------------------

namespace {

// The text before the next delimiter, taken off `resto`; all of it when none follows.
std::string Campo(std::string& resto, const std::string& d) {
  // An empty delimiter would match at position 0 and never advance, so it is treated as not found
  // and the whole text is taken.
  const size_t p = d.empty() ? std::string::npos : resto.find(d);
  std::string v = p == std::string::npos ? resto : resto.substr(0, p);
  resto = p == std::string::npos ? std::string() : resto.substr(p + d.size());
  return v;
}

}  // namespace

TRetornoManager TeDoc_NFCe::interpretarRetornoCancelamentoNFCe(const std::string& retorno) {
  TRetornoManager r;
  std::string resto = retorno;
  // The calls must follow the answer's order, as each takes its field off the front. With "|" as
  // delimiter, "135|101|Evento|ok" gives protocol 135, code 101 and description "Evento|ok", later
  // delimiters included.
  r.protocoloCancelamento = Campo(resto, Nucleo->delimitador);
  r.codigoRetorno = Campo(resto, Nucleo->delimitador);
  r.descricaoRetorno = resto;
  return r;
}

void TeDoc_NFCe::interpretarRetornoInutilizacaoNFCe(const std::string& retorno, TRetornoManager& result) {
  std::string resto = retorno;
  // Same split as for a cancellation, but into the caller's record and its protocolo field. Fields
  // not assigned here keep their values.
  result.protocolo = Campo(resto, Nucleo->delimitador);
  result.codigoRetorno = Campo(resto, Nucleo->delimitador);
  result.descricaoRetorno = resto;
}

void TeDoc_NFCe::validarRejeicaoInutilizacaoNFCe(const std::string& retorno) {
  // the acceptance "|102|" is told as a rejection is; a rejection spelt with its accents too
  const std::string up = AnsiUpperCase(retorno);
  if (!Contem(retorno, "EXCEPTION") && !Contem(up, "REJEICAO") && !Contem(up, "REJEIÇÃO") && !Contem(up, "|102|"))
    return;
  std::string resto = retorno;
  // Protocol and code are dropped so that the exception carries only the description. With "|" as
  // delimiter, "123|102|Numero inutilizado" raises "Numero inutilizado", so a caller must expect
  // an exception on acceptance as well.
  Campo(resto, Nucleo->delimitador);
  Campo(resto, Nucleo->delimitador);
  throw Exception(resto);
}
