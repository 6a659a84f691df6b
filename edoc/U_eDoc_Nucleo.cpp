// The core every document family shares: its parameters, its log box, the database blocks of the
// situation setters.
#include <cstdlib>

#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDocCaminhos.h"

namespace {

// A setting that is Null counts as another country, and is tested first so that it is not
// converted to a number.
bool PaisEmpresa5860() {
  Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  return !VarIsNull(pais) && pais.AsDouble() == 5860;
}

}  // namespace

// The queries are only prepared here, with this core as their owner. Each is opened by the method
// or caller that first sets its parameters.
TNucleoEDoc::TNucleoEDoc(TComponent* AOwner, TVistaEDoc* vista)
    : TComponent(AOwner), IdHTTP1(std::make_unique<net::HttpClient>()), Vista(TVistaEDoc::DaFamilia(vista)) {
  SetName("NucleoEDoc");
  // The GROUP BY folds repeated addresses, so an entity that has the same address registered twice
  // gets one request for it.
  Q_email = framework::CriaConsulta(this, "Q_email",
                                    "SELECT EM.EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL EM\n"
                                    " WHERE EM.ID_ENTIDADE = :ID_ENTIDADE AND EM.TIPO_MAIL = 'FA'\n"
                                    " GROUP BY EM.EMAIL ORDER BY EM.EMAIL");
  Q_MDFeDocumentos = framework::CriaConsulta(
      this, "Q_MDFeDocumentos",
      "SELECT M.ID_MDFE, M.SITUACAO_MDFE, NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO\n"
      "  FROM NORVA_FIS.MDFE M\n"
      " WHERE M.ID_MDFE IN (SELECT D.ID_MDFE FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
      "                      WHERE D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL OR D.ID_CTE = :ID_CTE)\n"
      " ORDER BY M.ID_MDFE");
  // TRANSLATE strips dots, slashes, hyphens and spaces from the tax number, so "12.345/6-7"
  // becomes "1234567". The '#' is there because Oracle treats an empty replacement list as Null.
  // The outer join on PF keeps the company's row when it has no finance parameters, and NVL then
  // gives 0. A state absent from the DECODE list falls to SVC-RS.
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

// Creates the box on first use and keeps it, so exibirLog works before SetRichProgresso has been
// called.
TRichEdit* TNucleoEDoc::RichProgresso() {
  if (!richProgresso_) richProgresso_ = framework::Cria<TRichEdit>(this, "RichProgresso");
  return richProgresso_;
}

void TNucleoEDoc::exibirLog(const std::string& texto, TColor cor) {
  // Colour and style apply to text inserted afterwards, so they are set before the line is added,
  // and anew for each line.
  RichProgresso()->SelAttributes()->SetColor(cor);
  RichProgresso()->SelAttributes()->SetStyle(cor != clBlack ? fsBold : 0);
  RichProgresso()->Lines()->Add(texto);
  // A control that cannot take the focus raises an error on SetFocus, which would break the work
  // being logged.
  if (RichProgresso()->CanFocus()) RichProgresso()->SetFocus();
  if (!texto.empty() && PaisEmpresa5860())
    MessageDlg("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r" + texto,
               mtWarning, {mbOK});
  // Lets the box repaint during long loops. It also runs other pending events, so a handler may
  // execute before this call returns.
  Application->ProcessMessages();
}

// Whatever the database raised leaves here as Exception with the prefix before its text, so
// callers cannot tell errors apart by type. Each name in `valores` must exist as a bind in `sql`.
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

// Both arguments are pasted in as complete PL/SQL statements, so they must bring their own
// semicolons. The handler turns replication off before RAISE, and the error still reaches
// executarBloco. `depois` runs after the change has been committed: if it fails, the change stays.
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

// The caller sets the parameters beforehand, since the query is opened here. The guard closes it
// also when a field raises an error, and a query without rows adds nothing, not even the frame.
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
  // A SELECT of a function from DUAL yields one row, so there is no test for an empty result; an
  // unknown note shows as a Null value.
  return q->FieldByName("DATA_VIGENCIA")->Value();
}

// Batches may nest: the new one starts with empty memory and hides the outer one until it ends.
TNucleoEDoc::LoteTX2::LoteTX2(TNucleoEDoc& nucleo) : nucleo_(nucleo), anterior_(nucleo.loteTX2_) {
  nucleo_.loteTX2_ = this;
}

// Puts the outer batch back, or none. Batches must therefore end in the reverse order of their
// creation, and before the core does.
TNucleoEDoc::LoteTX2::~LoteTX2() { nucleo_.loteTX2_ = anterior_; }

// All five arguments form the key, so a change of environment or version alone causes a new query.
// A Null answer is remembered too and is not asked again within the batch. If the query raises an
// error, nothing is stored and the next call tries again.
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
  // A negative hoje_ means not yet read. A batch that runs past midnight keeps the date it read
  // first, so its documents agree.
  if (loteTX2_ && loteTX2_->hoje_ >= 0) return loteTX2_->hoje_;
  const double hoje = static_cast<double>(RetornaDataServidor());
  if (loteTX2_) loteTX2_->hoje_ = hoje;
  return hoje;
}

std::string TNucleoEDoc::verificarNumeracaoAutomatica(const std::string& tipo) {
  std::string caminho;
  // For "MDFE" the path is built with "mdfe". Another kind leaves it empty and returns without any
  // request.
  if (tipo == "NFCE" || tipo == "NFE" || tipo == "MDFE" || tipo == "CTE")
    caminho = std::string(edoc::caminhos::kRaiz) + LowerCase(tipo) + edoc::caminhos::kModoConfiguracao;
  if (caminho.empty()) return "";
  TStringList linhas;
  // The answer is read as name=value lines. An absent "NumeroAutomatico" gives an empty text, just
  // like an unknown kind.
  linhas.SetText(IdHTTP1->Get(caminho));
  return Trim(linhas.Values("NumeroAutomatico"));
}

namespace {

// Whether an address lies on the server of `servidor` ("http://host:port"): same scheme, host
// and port, followed by a path.
bool MesmoServidor(const std::string& endereco, const std::string& servidor) {
  const std::string prefixo = servidor + "/";
  return endereco.size() > prefixo.size() && endereco.compare(0, prefixo.size(), prefixo) == 0;
}

}  // namespace

void TNucleoEDoc::baixarDocumentoManager(const std::string& endereco, const std::string& arquivo,
                                         const std::string& documento) {
  // Checked before the download, so a refused address causes no request and no file.
  if (!MesmoServidor(endereco, ServerURL))
    throw Exception("Atenção! O Manager eDoc indicou o documento " + documento + " fora do seu endereço: " + endereco);
  IdHTTP1->Download(endereco, arquivo);
}

std::string TNucleoEDoc::baixarPDFManager(const std::string& pedido, const std::string& arquivo,
                                          const std::string& documento, TStringList& arquivos) {
  try {
    const std::string endereco = Trim(IdHTTP1->Get(pedido));
    validaException(endereco);
    baixarDocumentoManager(endereco, arquivo, documento);
    // Added only after the download has succeeded, so the list names no file that failed. An error
    // of a type other than Exception is not turned into text and reaches the caller.
    arquivos.Add(arquivo);
    return {};
  } catch (const Exception& e) {
    return e.what();
  }
}

void TNucleoEDoc::enviarParaEmailsEntidade(double id_entidade, const std::string& semEmail,
                                          const std::function<std::string(const std::string&)>& envia,
                                          const std::function<std::string(const std::string&)>& confirmacao) {
  exibirLog("Configurando envio de email...", clBlack);
  exibirLog("Carregando parâmetros...", clBlack);
  Q_email->Close();
  Q_email->ParamByName("ID_ENTIDADE")->SetAsFloat(id_entidade);
  Q_email->Open();
  // An entity without addresses gets just this red line; the loop below then has no rows.
  if (Q_email->IsEmpty()) exibirLog(semEmail, clRed);
  for (Q_email->First(); !Q_email->Eof(); Q_email->Next()) {
    exibirLog("Enviando email...", clBlack);
    const std::string retorno = envia(Q_email->FieldByName("EMAIL")->AsString());
    exibirLog("Recuperando retorno...", clBlack);
    // An error raised here or by `envia` leaves the loop, so the addresses after it get no
    // request.
    validaException(retorno);
    exibirLog(confirmacao(retorno), clGreen);
  }
}

bool TNucleoEDoc::documentoEmMDFeAtivo(double id_cte, double id_nota_fiscal) {
  Q_MDFeDocumentos->Close();
  Q_MDFeDocumentos->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(id_nota_fiscal);
  Q_MDFeDocumentos->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  Q_MDFeDocumentos->Open();
  if (Q_MDFeDocumentos->IsEmpty()) return false;
  Q_MDFeDocumentos->First();
  const std::string s = Q_MDFeDocumentos->FieldByName("SITUACAO_MDFE")->AsString();
  return s != "D" && s != "C";
}

// Key 1 must be filled with the invoices beforehand. A single item whose unit differs from its
// taxable unit switches the option on for the whole list.
void TNucleoEDoc::configurarImpressaoUnidadeTributada() {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*) QTD FROM NORVA_NFE.NOTA_FISCAL N, NORVA_NFE.ITEM_NOTA I\n"
      " WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.UNIDADE_MEDIDA <> I.UNIDADE_TRIBUTAVEL\n"
      "   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)");
  q->Open();
  std::string valor = q->FieldByName("QTD")->AsInteger() > 0 ? "1" : "0";
  // The variable can only force the option on, and only for the installation it names. Unset or
  // empty, it leaves the counted value.
  if (const char* forcada = std::getenv("NORVA_INSTALACAO_UNIDADE_TRIBUTADA");
      forcada && *forcada && RetornaNomeInstalacao() == forcada)
    valor = "1";
  validaException(IdHTTP1->Get(edoc::caminhos::kNFeModoUnidadeTributada + valor));
}
