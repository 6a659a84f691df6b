// The core every document family shares: its parameters, its log box, the database blocks of the
// situation setters.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDocCaminhos.h"

namespace {

bool PaisEmpresa5860() {
  Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  return !VarIsNull(pais) && pais.AsDouble() == 5860;
}

}  // namespace

TNucleoEDoc::TNucleoEDoc(TComponent* AOwner) : TComponent(AOwner), IdHTTP1(std::make_unique<net::HttpClient>()) {
  SetName("NucleoEDoc");
  Q_Parametros = framework::CriaConsulta(this, "Q_Parametros", R"SQL(SELECT /*PRG# 9200*/ P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,
       P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR,
       TRANSLATE(E.CGC, '#./- ', '#') CNPJ, P.IMPRESSORAS_EDOC, P.VERSAO_CTE_MODAL,
       DECODE(E.UF, 'AC', 'SVC-AN', 'AL', 'SVC-AN', 'AP', 'SVC-AN', 'DF', 'SVC-AN', 'ES', 'SVC-AN',
              'MG', 'SVC-AN', 'PB', 'SVC-AN', 'RJ', 'SVC-AN', 'RN', 'SVC-AN', 'RO', 'SVC-AN',
              'RR', 'SVC-AN', 'RS', 'SVC-AN', 'SC', 'SVC-AN', 'SE', 'SVC-AN', 'SP', 'SVC-AN',
              'TO', 'SVC-AN', 'SVC-RS') SVC,
       NVL(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO, E.CIDADE,
       NVL(PF.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO, P.CODIGO_EMPRESA,
       NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE, P.ID_CSRT_RESP_TECNICO,
       NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH_RESP_TECNICO,
       NVL(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC, NVL(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO
  FROM NORVA_NFE.PARAMETROS P, NORVA_FIS.EMPRESA E, NORVA_FIN.PARAMETROS PF
 WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
   AND PF.CODIGO_EMPRESA(+) = P.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA = :codigo_empresa)SQL");
}

TNucleoEDoc::~TNucleoEDoc() = default;

TRichEdit* TNucleoEDoc::RichProgresso() {
  if (!richProgresso_) richProgresso_ = framework::Cria<TRichEdit>(this, "RichProgresso");
  return richProgresso_;
}

void TNucleoEDoc::exibirLog(const std::string& texto, TColor cor) {
  RichProgresso()->SelAttributes()->SetColor(cor);
  RichProgresso()->SelAttributes()->SetStyle(cor != clBlack ? fsBold : 0);
  RichProgresso()->Lines()->Add(texto);
  if (RichProgresso()->CanFocus()) RichProgresso()->SetFocus();
  if (!texto.empty() && PaisEmpresa5860())
    MessageDlg("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r" + texto,
               mtWarning, {mbOK});
  Application->ProcessMessages();
}

void TNucleoEDoc::executarBloco(const std::string& sql, const std::string& prefixo,
                                const std::vector<std::pair<std::string, Variant>>& valores) {
  try {
    auto q = framework::ConsultaAvulsa(sql);
    for (const auto& [nome, valor] : valores) q->ParamByName(nome)->SetValue(valor);
    q->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception(prefixo + e.what());
  }
}

std::string TNucleoEDoc::blocoComReplicacao(const std::string& alteracao, const std::string& depois) {
  return "BEGIN\n"
         "  BEGIN\n"
         "    NORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
         "    " + alteracao + "\n"
         "    COMMIT;\n"
         "    NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "  EXCEPTION\n"
         "    WHEN OTHERS THEN\n"
         "      NORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
         "      RAISE;\n"
         "  END;\n" +
         depois +
         "  COMMIT;\n"
         "END;";
}

void TNucleoEDoc::incluirSecaoTX2(TStringList* lista, TQuery* q, const std::string& abre, const std::string& fecha) {
  q->Open();
  framework::FechaAoSair<TQuery> f(q);
  for (q->First(); !q->Eof(); q->Next()) {
    lista->Add(abre);
    incluirCamposTX2(lista, q);
    lista->Add(fecha);
  }
}

Variant TNucleoEDoc::consultarVigenciaNotaTecnica(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                                  const std::string& Ambiente, double Versao, double Empresa) {
  auto q = framework::ConsultaAvulsa(
      "SELECT NORVA_PDV.DATAVIGENCIANOTATECNICA(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) "
      "AS DATA_VIGENCIA FROM DUAL");
  q->ParamByName("CODTECNICO")->SetAsString(CodigoNota);
  q->ParamByName("EMPRESA")->SetAsFloat(Empresa);
  q->ParamByName("MODELO_DOCUMENTO")->SetAsString(ModeloDocumento);
  q->ParamByName("VERSAO")->SetAsFloat(Versao);
  q->ParamByName("AMBIENTE")->SetAsString(Ambiente);
  q->Open();
  return q->FieldByName("DATA_VIGENCIA")->Value();
}

TNucleoEDoc::LoteTX2::LoteTX2(TNucleoEDoc& nucleo) : nucleo_(nucleo), anterior_(nucleo.loteTX2_) {
  nucleo_.loteTX2_ = this;
}

TNucleoEDoc::LoteTX2::~LoteTX2() { nucleo_.loteTX2_ = anterior_; }

Variant TNucleoEDoc::vigenciaNotaTecnicaLote(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                             const std::string& Ambiente, double Versao, double Empresa) {
  if (loteTX2_)
    for (const auto& n : loteTX2_->notas_)
      if (n.empresa == Empresa && n.versao == Versao && n.modelo == ModeloDocumento && n.ambiente == Ambiente &&
          n.codigo == CodigoNota)
        return n.data;
  const Variant data = consultarVigenciaNotaTecnica(CodigoNota, ModeloDocumento, Ambiente, Versao, Empresa);
  if (loteTX2_) loteTX2_->notas_.push_back({Empresa, Versao, ModeloDocumento, Ambiente, CodigoNota, data});
  return data;
}

double TNucleoEDoc::dataServidorLote() {
  if (loteTX2_ && loteTX2_->hoje_ >= 0) return loteTX2_->hoje_;
  const double hoje = static_cast<double>(RetornaDataServidor());
  if (loteTX2_) loteTX2_->hoje_ = hoje;
  return hoje;
}

std::string TNucleoEDoc::verificarNumeracaoAutomatica(const std::string& tipo) {
  std::string caminho;
  if (tipo == "NFCE" || tipo == "NFE" || tipo == "MDFE" || tipo == "CTE")
    caminho = std::string(edoc::caminhos::kRaiz) + LowerCase(tipo) + edoc::caminhos::kModoConfiguracao;
  if (caminho.empty()) return "";
  TStringList linhas;
  linhas.SetText(IdHTTP1->Get(caminho));
  return Trim(linhas.Values("NumeroAutomatico"));
}
