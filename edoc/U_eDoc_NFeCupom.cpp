// The NF-e (model 55) of a point-of-sale sale: the coupon's text sent to the Manager eDoc's NF-e
// service, its outcome read back by the coupon's key and applied to the coupon, the document
// printed when it is authorised or registered in contingency.
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "U_eDocApoio.h"
#include "U_eDoc_NFCe.h"
#include "U_eDoc_NFCeApoio.h"
#include "U_eDocCaminhos.h"

using edoc::nfce::kCamposConsulta;
using edoc::nfce::kSeparador;

void TeDoc_NFCe::enviarNFeCupom(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                TRetornoManager& result, TTipoEnvioNFCe TipoEnvio) {
  retornoNFeCupom_ = TRetornoManager();
  envioComExcecao_ = false;
  AdiamentoLog adiamento(*this);
  try {
    Vista->limparProgresso();
    // the Manager's NF-e setting asked at its own address: a terminal's first request has no
    // previous server to resolve a path against
    TStringList config;
    config.SetText(ConsultaFormaEmissaoNFE());
    edoc::RecusaNumeracaoAutomatica(Trim(config.Values("NumeroAutomatico")), "NF-e");
    std::vector<std::string> pedido = {"Formato=tx2", "NumLote=" + FloatToStr(GerarNFCeNumeroLote(TeNFE))};
    RegistrarLogNFCe(kSeparador, mmFita, idCupom);
    RegistrarLogNFCe("Início do Envio da NFe a SEFAZ", mmFita, idCupom);
    RegistrarLogNFCe(" ", mmFita, idCupom);
    SetarNFCeProcessamento(idCupom);
    TNFCe nfce;
    nfce.id_NFCe = idCupom;
    nfce.TipoEnvio = TeNFE;
    GerarTX2NFCe(nfce, mmFita);
    pedido.insert(pedido.end(), nfce.NFCe.begin(), nfce.NFCe.end());
    nfce.NFCe = pedido;
    GravarTX2NFCe(nfce);
    // the key goes into the consult's address only as an access key
    const std::string chave = chaveDoCupom(idCupom);
    const std::string envio = enviarTextoCupom(edoc::caminhos::kNFeEnvia, pedido, mmFita, idCupom);
    // the answer is read field by field in the parser's order, the return code third
    const std::string consulta = get(std::string(edoc::caminhos::kNFeConsulta) + "&" + kCamposConsulta +
                                     "&Visao=TspdNFe&Filtro=chave=" + chave + "&Ordem=handle%20desc");
    {
      const std::string& d = Nucleo->delimitador;
      const size_t a = d.empty() ? std::string::npos : consulta.find(d);
      const size_t b = a == std::string::npos ? std::string::npos : consulta.find(d, a + d.size());
      nfce.chave_acesso = a == std::string::npos ? std::string()
                          : consulta.substr(a + d.size(), (b == std::string::npos ? consulta.size() : b) - a - d.size());
    }
    RegistrarLogNFCe("   Processando retorno da SEFAZ...", mmFita, idCupom);
    TRetornoManager r;
    tratarRetornoContingenciaNFCe(chave, consulta, r, FormaEmissaoSelecionada.descricao, TipoEnvio, idCupom);
    retornoNFeCupom_ = r;
    GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
    AplicarRetornoNFCe(r, mmFita, TipoEnvio);
    if (r.situacao != "A") Nucleo->validaException(r.descricaoRetorno + envio);
    // the recipients go into the box as the NFC-e send shows them: a line without box and coupon
    // would be written nowhere
    desfechoEnvioCupom(r, FormaEmissaoSelecionada, nfce.chave_acesso, TipoEnvio, mmFita, idCupom);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    const std::string mensagem = e.what();
    logCor("   " + mensagem, mmFita, idCupom, clRed);
    result.descricaoRetorno = mensagem;
    envioComExcecao_ = true;
  }
  RegistrarLogNFCe(" ", mmFita, idCupom);
  RegistrarLogNFCe("Término do Envio da NFe a SEFAZ", mmFita, idCupom);
  RegistrarLogNFCe(kSeparador, mmFita, idCupom);
  adiamento.Fim();
}
