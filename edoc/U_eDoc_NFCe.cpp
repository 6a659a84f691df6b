// The point-of-sale family: the Manager eDoc set-up of a company and terminal, the coupon's log,
// the service status and its parsers, the batch number, the situation setters, the consultation
// and the reading and applying of its answers.
#include "U_eDoc_NFCe.h"

#include <memory>

#include "db/PDVConexao.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "net/FormEncoding.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "U_eDoc_NFCeApoio.h"
#include "U_eDoc_NFCeLog.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::caminhos::kNFCeStatus;
using edoc::caminhos::kNFeStatus;
using edoc::nfce::kCamposConsulta;

// Delphi's Pos: 1-based, 0 when absent.
size_t Pos(const std::string& marca, const std::string& s) {
  const size_t p = s.find(marca);
  return p == std::string::npos ? 0 : p + 1;
}

// Delete(s, 1, Pos(marca, s) + Length(marca) - 1 + extra), counted in characters: a missing
// marker still removes its fixed count.
void ApagaAte(std::string& s, const std::string& marca, size_t extra) {
  const size_t p = s.find(marca);
  // When the marker is missing the cut starts at position 0, and its length is that of the marker
  // less one, plus `extra`: for "SCAN=" and 13 that is 5 - 1 + 13 = 17 characters. The markers are
  // plain ASCII, so their byte size is also their character count.
  size_t i = 0, caracteres = marca.size() - 1 + extra;
  if (p != std::string::npos) {
    i = p + marca.size();
    caracteres = extra;
  }
  // The walk stops at the end of the text, so a count larger than what is left simply empties the
  // string. Stepping over continuation bytes keeps an accented letter counting as one and avoids
  // cutting it in half.
  for (; caracteres > 0 && i < s.size(); --caracteres) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;  // the rest of a UTF-8 character
  }
  s.erase(0, std::min(i, s.size()));
}

// Copy(s, 1, Pos(marca, s) - 1): empty when the marker is missing.
std::string Antes(const std::string& s, const std::string& marca) {
  const size_t p = Pos(marca, s);
  return p == 0 ? std::string() : s.substr(0, p - 1);
}

// The two helpers differ only in what replaces a bar or semicolon: "A|B" gives "AB" here and "A B"
// with BarrasEmBranco. The outer Trim takes off the blanks that a delimiter at either end leaves
// behind.
std::string SemBarras(const std::string& s) { return Trim(StringReplace(StringReplace(s, "|", "", rfReplaceAll), ";", "", rfReplaceAll)); }
std::string BarrasEmBranco(const std::string& s) {
  return Trim(StringReplace(StringReplace(s, "|", " ", rfReplaceAll), ";", " ", rfReplaceAll));
}

// Only CR LF pairs become a blank; a lone CR or LF inside the text stays.
std::string LinhaUnica(const std::string& retorno) { return Trim(StringReplace(retorno, "\r\n", " ", rfReplaceAll)); }

// A terminal number in its shortest decimal form (no thousands separator, no trailing zeros).
std::string NumeroCurto(double v) {
  // FormatFloat writes the decimal separator of the locale, so a comma is turned into a point to
  // give the same text on every machine: 12 gives "12" and 1.5 gives "1.5".
  std::string s = FormatFloat("0.##########", v);
  return StringReplace(s, ",", ".", rfReplaceAll);
}

}  // namespace

TeDoc_NFCe::TeDoc_NFCe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista)
    : TComponent(AOwner), Nucleo(nucleo), Vista(TVistaEDoc::DaFamilia(vista)) {
  auto fd = [this](const char* nome, const std::string& sql) {
    // The component owns these queries, so nothing deletes them by hand. They get only a name and
    // their SQL here; the connection is bound at use, by naConexaoPDV.
    auto* q = new TFDQuery(this);
    q->SetName(nome);
    q->SQL().SetText(sql);
    return q;
  };
  Q_NFCe = fd("Q_NFCe",
              "SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE, SITUACAO_CUPOM_IGNORADO "
              "FROM NORVA_PDV.CUPOM "
              "WHERE ID_CUPOM = :P_ID_CUPOM");
  // A terminal number of 0 matches all terminals of the company, and the ordering then puts the
  // lowest number first, which is the row a reader of the first record gets. A contingency type
  // that is null or 0 comes out as 9, and a company without a PARAMETROS_VENDA row still returns,
  // with SERIE_NFE null.
  Q_Parametros_NFCe_DBE = fd(
      "Q_Parametros_NFCe_DBE",
      "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,\n"
      "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,\n"
      "       NORVA_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO,\n"
      "       PDV.SERIE_NOTA, VE.SERIE SERIE_NFE, PDV.CONTINGENCIA_FORMA,\n"
      "       DECODE(NVL(PDV.TIPO_EMISSAO_CONTINGENCIA, 0), 0, 9, PDV.TIPO_EMISSAO_CONTINGENCIA) TIPO_EMISSAO_CONTINGENCIA,\n"
      "       NVL(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema') CONTINGENCIA_MOTIVO\n"
      "  FROM NORVA_PDV.PARAMETROS P\n"
      "  JOIN NORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "  JOIN NORVA_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "  LEFT JOIN NORVA_PDV.PARAMETROS_VENDA VE ON VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND (PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)\n"
      " ORDER BY PDV.SEQUENCIAL_PDV");
  CriaConsultasTX2();
}

// Closing first drops the rows of the previous use, so the caller has to set the parameters and
// open the query again before reading from it.
TFDQuery* TeDoc_NFCe::naConexaoPDV(TFDQuery* q) {
  q->Close();
  q->SetConnection(&ConexaoPDV());
  return q;
}

// The query has no owner component, so the returned pointer alone frees it; handing it an owner as
// well would give it two.
std::unique_ptr<TFDQuery> TeDoc_NFCe::consultaPDV(const std::string& sql) {
  auto q = std::make_unique<TFDQuery>(nullptr);
  q->SetConnection(&ConexaoPDV());
  q->SQL().SetText(sql);
  return q;
}

// Binding and execution both sit inside the try, so a misnamed parameter is reported with the same
// prefix as a database error. The original exception type is lost and only its text goes on. The
// blocks passed here carry their own COMMIT, so each call is final once it returns.
void TeDoc_NFCe::executarBlocoPDV(const std::string& sql, const std::string& prefixo,
                                  const std::vector<std::pair<std::string, Variant>>& valores) {
  try {
    auto q = consultaPDV(sql);
    for (const auto& [nome, valor] : valores) q->ParamByName(nome)->SetValue(valor);
    q->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception(prefixo + e.what());
  }
}

// Both branches end in the same base pointer, which lets one loop bind the values for either
// database. There is no catch, so callers see the database error as it was raised.
void TeDoc_NFCe::executarNoCaminho(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& valores,
                                   TTipoConexao caminho) {
  std::unique_ptr<TQuery> q;
  if (caminho == tcBDE) q = framework::ConsultaAvulsa(sql);
  else q = consultaPDV(sql);
  for (const auto& [nome, valor] : valores) q->ParamByName(nome)->SetValue(valor);
  q->ExecSQL();
}

std::string TeDoc_NFCe::get(const std::string& caminho) {
  // A log held back during a send is stored before the request goes out, so a request that hangs
  // or fails still leaves the steps up to it in the database. If storing fails, the exception
  // leaves here and the request is not made.
  gravarLogPendente();
  return Nucleo->IdHTTP1->Get(Nucleo->ServerURL + caminho);
}

// ---- emission modes ----------------------------------------------------------------------------

bool TeDoc_NFCe::verificarManagerAtivoNFCe() {
  // The test is on the text of the answer, in any letter case. An exception raised by the request
  // itself is not turned into false; it reaches the caller.
  return Pos("EXCEPTION", AnsiUpperCase(get(edoc::caminhos::kNFCeModo))) == 0;
}

std::string TeDoc_NFCe::ConsultaFormaEmissaoNFCE() { return get(edoc::caminhos::kNFCeModoConfig); }

std::string TeDoc_NFCe::ConsultaFormaEmissaoNFE() { return get(edoc::caminhos::kNFeModoConfig); }

void TeDoc_NFCe::SetarModoManagerNFCe(const std::string& modo) {
  // The emission-type codes differ from the words the request takes: "5" goes out as "FSDA" and
  // "9" as "10".
  const std::string valor = modo == "1" ? "1" : modo == "5" ? "FSDA" : modo == "9" ? "10" : "";
  try {
    get(edoc::caminhos::kNFCeModoTroca + net::FormEncode(valor));
  } catch (const std::exception& e) {
    // The failure ends in this box and is not raised again, so a caller cannot learn from this
    // method whether the mode changed.
    Application->MessageBox("Problemas ao alterar Modo!\r" + std::string(e.what()), Vista->titulo(),
                            MB_OK | MB_ICONERROR);
  }
}

void TeDoc_NFCe::AlterarModoNFeParametros(const std::string& modo) {
  if (modo.empty()) return;
  // "FS-DA" is the one name spelled differently in the request; the other names go out unchanged.
  // The message boxes keep the caller's spelling, since they use `modo` and not `valor`.
  const std::string valor = modo == "FS-DA" ? "FSDA" : modo;
  try {
    get(edoc::caminhos::kNFeModoTroca + net::FormEncode(valor));
    if (AnsiUpperCase(modo) == "NORMAL")
      Application->MessageBox("Modo de Emissão alterado com sucesso para " + modo, Vista->titulo(),
                              MB_OK | MB_ICONINFORMATION);
    else
      Application->MessageBox("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r",
                              Vista->titulo(), MB_OK | MB_ICONINFORMATION);
  } catch (const std::exception& e) {
    Application->MessageBox("Problemas ao alterar Modo!\r" + std::string(e.what()), Vista->titulo(),
                            MB_OK | MB_ICONERROR);
  }
}

std::string TeDoc_NFCe::ConsultarStatusNFeParametros() {
  std::string retorno;
  try {
    retorno = get(kNFeStatus);
    // This check comes before validaException, so an answer it flags ends in an empty string and
    // not in an exception. Parsed by ValidarStatusNFeParametros, that empty string gives empty
    // texts and Modo 0.
    if (Vista->verificarCertificadoVencido(retorno))
      return {};
    Nucleo->validaException(retorno);
    return retorno;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

TStatusNFCe TeDoc_NFCe::ValidarStatusNFeParametros(const std::string& retorno) {
  TStatusNFCe r;
  // The parser eats the text from the left: each ApagaAte removes everything through a marker and
  // each Antes reads up to the next one. The steps therefore have to follow the order in the
  // answer: AMBIENTE=, MODOATUAL=, SCAN=, NORMAL=, [Estatística]. With
  // "AMBIENTE=X|MODOATUAL=Normal|SCAN=", the environment is "X" and the mode is "Normal".
  std::string s = LinhaUnica(retorno);
  ApagaAte(s, "AMBIENTE=", 0);
  r.Ambiente = BarrasEmBranco(Antes(s, "MODOATUAL"));
  ApagaAte(s, "MODOATUAL=", 0);
  // The equals sign in the marker keeps a mode named SCAN apart from the field of that name: from
  // "SCAN|SCAN=" the text before the marker is "SCAN|", which gives "SCAN" and so mode 3.
  const std::string modo = BarrasEmBranco(Antes(s, "SCAN="));
  // The comparison is case-sensitive, and a word not listed keeps the default 0, the same value as
  // Normal.
  if (modo == "Normal") r.Modo = 0;
  else if (modo == "FSDA" || modo == "FS") r.Modo = 1;
  else if (modo == "DPEC") r.Modo = 2;
  else if (modo == "SCAN") r.Modo = 3;
  else if (modo == "SVCAN" || modo == "EPEC") r.Modo = 4;
  else if (modo == "SVCRS") r.Modo = 5;
  // Thirteen more characters are dropped after the marker here and after NORMAL=, where
  // ValidarStatusNFCe drops four. The counts belong to each parser's own answer, so they should
  // not be merged without checking both texts.
  ApagaAte(s, "SCAN=", 13);
  r.SitScan = BarrasEmBranco(Antes(s, "NORMAL="));
  ApagaAte(s, "NORMAL=", 13);
  r.SitSefaz = BarrasEmBranco(Antes(s, "[Estatística]"));
  return r;
}

void TeDoc_NFCe::AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao,
                                          double Codigo_Empresa, const std::string& Motivo_Contingencia,
                                          double Data_Contingencia) {
  // The whole part of a TDateTime is the day, so comparing with it tells whether a time was given:
  // 45000.0 is sent as a date alone, while 45000.5 gets " 12:00:00" added. A value of 0 or less is
  // sent as null.
  const double meiaNoite = static_cast<double>(static_cast<long long>(Data_Contingencia));
  const std::string data = Data_Contingencia <= 0 ? std::string()
                           : FormatDateTime("dd/mm/yyyy", Data_Contingencia) +
                                 (Data_Contingencia == meiaNoite ? "" : FormatDateTime(" hh:nn:ss", Data_Contingencia));
  // The update covers all active terminals of the company, not just the one at work, and commits
  // in the same block, so it cannot be rolled back by the caller.
  const std::string sql =
      "BEGIN\n"
      "  UPDATE NORVA_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO, CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO,\n"
      "         CONTINGENCIA_DATA = NORVA_PDV.FORMAT_DATE_PDV(:CONTINGENCIA_DATA)\n"
      "   WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1;\n"
      "  COMMIT;\n"
      "END;";
  const std::vector<std::pair<std::string, Variant>> valores = {
      {"TIPO_EMISSAO", Variant(TipoEmissao)},
      {"CONTINGENCIA_MOTIVO", Variant(Motivo_Contingencia)},
      {"CONTINGENCIA_DATA", data.empty() ? Null() : Variant(data)},
      {"CODIGO_EMPRESA", Variant(Codigo_Empresa)}};
  executarNoCaminho(sql, valores, TipoConexao);
}

void TeDoc_NFCe::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario,
                                       double CodigoEmpresa, const std::string& Motivo, const std::string& Usuario,
                                       const std::string& ContingenciaForma, TTipoConexao TipoConexao) {
  // every row's reason is cut to the column's 256 characters, the own terminal's too
  const std::string sql =
      "BEGIN\n"
      "  INSERT INTO NORVA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO,\n"
      "         TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)\n"
      "  SELECT NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO, P.SEQUENCIAL_PDV, NVL(P.CONTINGENCIA_DATA, SYSDATE),\n"
      "         SUBSTR(DECODE(P.SEQUENCIAL_PDV, :SEQUENCIAL_PDV, :MOTIVO,\n"
      "                       'Tipo Emissão Alterado pelo PDV:  ' || :PDV_TEXTO || ' Motivo: ' || :MOTIVO), 1, 256),\n"
      "         :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA\n"
      "    FROM NORVA_PDV.PDV P\n"
      "   WHERE P.ATIVO = 1 AND P.MODO_INTEGRACAO = 'ONLINE' AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA;\n"
      "  COMMIT;\n"
      "END;";
  // One row is written for each active ONLINE terminal of the company. The terminal that made the
  // change keeps the plain reason; the others get it with that terminal's number in front, for
  // which PDV_TEXTO holds the number as text, so 12 reads "12". The row's date comes from
  // PDV.CONTINGENCIA_DATA, so AtualizarTipoEmissaoPDVs must run first if the log is to carry the
  // new date.
  const std::vector<std::pair<std::string, Variant>> valores = {
      {"SEQUENCIAL_PDV", Variant(SequencialPDV)}, {"MOTIVO", Variant(Motivo)},
      {"PDV_TEXTO", Variant(NumeroCurto(SequencialPDV))}, {"TIPO_EMISSAO", Variant(TipoEmissao)},
      {"USUARIO", Variant(Usuario)}, {"ID_USUARIO", Variant(IdUsuario)},
      {"CONTINGENCIA_FORMA", Variant(ContingenciaForma)}, {"CODIGO_EMPRESA", Variant(CodigoEmpresa)}};
  executarNoCaminho(sql, valores, TipoConexao);
}

// ---- parameters, log, status --------------------------------------------------------------------

void TeDoc_NFCe::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                         TOrigemEnvio_Log Origem_Envio_log) {
  // Stored before anything is read, so it changes even when the company has no parameters and the
  // method returns early.
  FtipoConexao = tipoConexao;
  TDataSet* parametros = nullptr;
  if (tipoConexao == tcBDE) {
    Nucleo->Q_Parametros->Close();
    Nucleo->Q_Parametros->ParamByName("codigo_empresa")->SetAsInteger(empresa);
    Nucleo->Q_Parametros->Open();
    parametros = Nucleo->Q_Parametros;
  } else {
    naConexaoPDV(Q_Parametros_NFCe_DBE);
    Q_Parametros_NFCe_DBE->ParamByName("CODIGO_EMPRESA")->SetAsInteger(empresa);
    Q_Parametros_NFCe_DBE->ParamByName("SEQUENCIAL_PDV")->SetAsFloat(Sequencial_PDV);
    Q_Parametros_NFCe_DBE->Open();
    parametros = Q_Parametros_NFCe_DBE;
  }
  // Without a row the core keeps the connection it had, and fOrigemEnvioNota keeps its earlier
  // value.
  if (parametros->IsEmpty()) return;
  // The check receives a test for "blank after trimming" and not the dataset, so it works the same
  // on either query. It has to come before apontarConexao, which would otherwise be given
  // incomplete settings.
  TNucleoEDoc::exigirParametrosEDoc(
      [parametros](const char* c) { return Trim(parametros->FieldByName(c)->AsString()).empty(); });
  Nucleo->apontarConexao(parametros, parametros->FieldByName("CNPJ")->AsString());
  // The origin is set last, once the parameters were accepted. RegistrarLogNFCe decides by it
  // whether ordinary lines reach the database.
  fOrigemEnvioNota = Origem_Envio_log;
}

void TeDoc_NFCe::RegistrarLogNFCe(const std::string& Ocorrencia, TRichEdit* mmFita, double idCupom) {
  // Ordinary lines are stored only when the origin is the point of sale or the sending thread; the
  // word "Gravar" is a command that forces storing from any origin. An `idCupom` of 0 keeps the
  // line in the box alone.
  const bool grava = fOrigemEnvioNota == oePDV || fOrigemEnvioNota == oeThreadEnvio || Ocorrencia == "Gravar";
  if (grava && idCupom > 0) {
    try {
      // The box is read before the new line is added at the end of this method, so what is stored
      // lags one line behind. A closing call with "Gravar", which adds no line, is what brings the
      // last one into the database.
      std::string texto = mmFita ? mmFita->RtfText() : std::string();
      // From the manager's screen the box holds only the lines of this session. They are appended
      // to the log already stored, through a hidden rich edit, because writing the box alone would
      // wipe out the coupon's earlier history.
      if (fOrigemEnvioNota == oeGerenciadoreDOC && Ocorrencia == "Gravar") {
        auto q = consultaPDV("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
        q->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
        q->Open();
        TRichEdit oculto(nullptr);
        oculto.SetVisible(false);
        if (!q->IsEmpty()) edoc::CarregarLogRtf(&oculto, q->Fields(0)->AsString());
        if (mmFita) edoc::AcrescentarLinhas(&oculto, mmFita);
        texto = oculto.RtfText();
      }
      // Each text is the whole log so far, so only the newest needs keeping while a send runs. If
      // the coupon changes, the text of the previous one is written first, since there is room for
      // a single pending log.
      if (adiaLog_ && mmFita && Ocorrencia != "Gravar") {
        if (idLogPendente_ != idCupom) descarregarLogPendente();
        idLogPendente_ = idCupom;
        logPendente_ = std::move(texto);
      } else {
        // An older pending text has to go out before this write; flushed later, it would overwrite
        // the newer log.
        descarregarLogPendente();
        // With a box the full RTF goes to LOG_OPERACAO_VENDA; without one the occurrence itself
        // goes to LOG_OPERACAO_ENVIO.
        gravarLog(idCupom, mmFita ? texto : Ocorrencia, mmFita != nullptr);
      }
    } catch (const std::exception& e) {
      throw Exception("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: " + std::string(e.what()));
    }
  }
  if (mmFita && Ocorrencia != "Gravar") mmFita->Lines()->Add("   " + Ocorrencia);
}

void TeDoc_NFCe::gravarLog(double idCupom, const std::string& texto, bool comCaixa) {
  auto u = consultaPDV(comCaixa ? "UPDATE NORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :P_DESCRICAO_LOG "
                                  "WHERE NORVA_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM"
                                : "UPDATE NORVA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :P_DESCRICAO_LOG "
                                  "WHERE NORVA_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM");
  u->ParamByName("P_DESCRICAO_LOG")->SetAsMemo(texto);
  u->ParamByName("P_ID_CUPOM")->SetAsFloat(idCupom);
  u->ExecSQL();
}

void TeDoc_NFCe::descarregarLogPendente() {
  if (idLogPendente_ <= 0) return;
  const double id = idLogPendente_;
  // An id of 0 means nothing is pending. It is cleared before the write, so a failing write raises
  // once and is not tried again at the next exchange.
  idLogPendente_ = 0;
  gravarLog(id, logPendente_, true);
}

// The flush with the error prefix, for callers outside RegistrarLogNFCe. That method calls
// descarregarLogPendente directly because its own catch adds the same prefix, which would
// otherwise appear twice.
void TeDoc_NFCe::gravarLogPendente() {
  try {
    descarregarLogPendente();
  } catch (const std::exception& e) {
    throw Exception("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: " + std::string(e.what()));
  }
}

TStatusNFCe TeDoc_NFCe::ConsultarStatusNFCe(TRichEdit* mmFita) {
  try {
    RegistrarLogNFCe("Consultando Status do Serviço...", mmFita, 0);
    const std::string retorno = get(kNFCeStatus);
    TStatusNFCe r = ValidarStatusNFCe(retorno);
    RegistrarLogNFCe(retorno, mmFita, 0);
    return r;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

TStatusNFCe TeDoc_NFCe::ConsultarStatusNFe(TRichEdit* mmFita) {
  try {
    const std::string retorno = get(kNFeStatus);
    TStatusNFCe r;
    const bool vencido = Vista->verificarCertificadoVencido(retorno);
    // When the certificate check flags the answer, the status keeps its defaults, empty texts and
    // Modo 0, and the raw answer is still added to the box.
    if (!vencido) {
      Nucleo->validaException(retorno);
      r = ValidarStatusNFeParametros(retorno);
    }
    RegistrarLogNFCe(retorno, mmFita, 0);
    return r;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

TStatusNFCe TeDoc_NFCe::ValidarStatusNFCe(const std::string& retorno) {
  TStatusNFCe r;
  std::string s = LinhaUnica(retorno);
  ApagaAte(s, "AMBIENTE=", 0);
  r.Ambiente = SemBarras(Antes(s, "MODOATUAL"));
  ApagaAte(s, "MODOATUAL=", 0);
  // the mode word ends at the first of "SCAN=", "NORMAL=" and the delimiter, whichever the
  // Manager lists first
  size_t fim = s.size();
  // An empty delimiter has to be left out: searching for an empty string succeeds at position 0
  // and would cut the mode word down to nothing. With "|" as delimiter, "Normal|NORMAL=" ends at
  // position 6 and gives "Normal".
  for (const std::string& marca : {std::string("SCAN="), std::string("NORMAL="), Nucleo->delimitador})
    if (!marca.empty()) fim = std::min(fim, s.find(marca) == std::string::npos ? s.size() : s.find(marca));
  const std::string modo = SemBarras(s.substr(0, fim));
  if (modo == "Normal") r.Modo = 0;
  else if (modo == "FSDA" || modo == "FS") r.Modo = 1;
  else if (modo == "DPEC") r.Modo = 2;
  else if (modo == "SCAN") r.Modo = 3;
  ApagaAte(s, "SCAN=", 4);
  r.SitScan = SemBarras(Antes(s, "NORMAL="));
  ApagaAte(s, "NORMAL=", 4);
  r.SitSefaz = SemBarras(Antes(s, "[Estatística]"));
  return r;
}

double TeDoc_NFCe::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio) {
  // Each call uses up a number of the Oracle sequence, even if the batch is never sent, so gaps
  // are normal. Any type other than teNFCE draws from the NF-e sequence.
  auto q = consultaPDV(TipoEnvio == teNFCE ? "SELECT NORVA_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL FROM DUAL"
                                           : "SELECT NORVA_PDV.SQ_NUMERO_LOTE_NFE.NEXTVAL FROM DUAL");
  q->Open();
  return q->Fields(0)->AsFloat();
}

// ---- consulting and answers ---------------------------------------------------------------------

TRetornoManager TeDoc_NFCe::ConsultarSituacaoNFCe(const std::string& chave, TTipoEnvioNFCe TipoEnvio, double id) {
  // The answer is read by position in interpretarRetornoNFCe, so a change to the field list in
  // kCamposConsulta needs the same change in the reading order there.
  const std::string caminho =
      TipoEnvio == teNFCE
          ? std::string(edoc::caminhos::kNFCeConsulta) + "limite=1&" + kCamposConsulta + "&Visao=TspdNFCe&Filtro=chave="
          : std::string(edoc::caminhos::kNFeConsulta) + "limite=1&" + kCamposConsulta + "&Visao=TspdNFe&Filtro=chave=";
  TRetornoManager r = interpretarRetornoNFCe(get(caminho + net::FormEncode(chave)), id);
  // The fixed texts are put in after the interpretation, so the keyword search there still saw the
  // Manager's own words. Code 150 gets its own wording for NFC-e only; the situation letter is not
  // touched.
  if (r.descricaoRetorno == "100" || r.codigoRetorno == "100" || r.codigoRetorno == "150") {
    if (TipoEnvio != teNFCE) r.descricaoRetorno = "Autorizado o uso da NFe";
    else if (r.codigoRetorno == "150") r.descricaoRetorno = "Autorizado o uso da NFCe, Autorização Fora Do Prazo";
    else r.descricaoRetorno = "Autorizado o uso da NFCe";
  }
  return r;
}

TRetornoManager TeDoc_NFCe::ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, TRichEdit* mmFita,
                                          TTipoEnvioNFCe TipoEnvio) {
  const std::string separador(40, '-');
  // The id 0 passed with each line keeps the consultation out of the coupon's stored log. The
  // answer is only returned; changing the coupon's situation is left to AplicarRetornoNFCe.
  RegistrarLogNFCe(separador, mmFita, 0);
  RegistrarLogNFCe("Consultando NFCe...", mmFita, 0);
  RegistrarLogNFCe("   Aguardando retorno da SEFAZ...", mmFita, 0);
  TRetornoManager r = ConsultarSituacaoNFCe(chave_Acesso, TipoEnvio, id_Cupom);
  RegistrarLogNFCe("   " + r.descricaoRetorno, mmFita, 0);
  RegistrarLogNFCe("Término da Consulta.", mmFita, 0);
  RegistrarLogNFCe(separador, mmFita, 0);
  return r;
}

TRetornoManager TeDoc_NFCe::interpretarRetornoNFCe(const std::string& retorno, double id) {
  TRetornoManager r;
  r.id_documento = id;
  const std::string& d = Nucleo->delimitador;
  std::string resto = retorno;
  // the field before the next delimiter; the rest of the text when none follows
  auto campo = [&](bool ateOFim = false) {
    // Without a delimiter, or after the last one, the whole rest becomes the field and later calls
    // give empty strings. A short answer therefore fills the first fields and leaves the others
    // empty instead of failing.
    const size_t p = d.empty() ? std::string::npos : resto.find(d);
    std::string v;
    if (p == std::string::npos || ateOFim) {
      v = p == std::string::npos ? resto : resto.substr(0, p);
      resto = p == std::string::npos ? std::string() : resto.substr(p + d.size());
    } else {
      v = resto.substr(0, p);
      resto = resto.substr(p + d.size());
    }
    return v;
  };
  r.protocolo = campo();
  r.chaveAcesso = campo();
  r.digitoChaveAcesso = r.chaveAcesso.empty() ? std::string() : r.chaveAcesso.substr(r.chaveAcesso.size() - 1);
  r.codigoRetorno = campo();
  r.descricaoRetorno = campo();
  r.situacao = campo();
  r.eMailEnviado = campo();
  r.destinatariosEmail = campo();
  r.dataCancelamento = campo();
  r.dataAutorizacao = campo();
  r.numero_documento = campo();
  r.serie_documento = campo(true);
  r.protocoloCancelamento = campo();
  // Whatever remains after the twelfth field is taken whole, so delimiters inside the XML do not
  // split it.
  if (!Trim(resto).empty()) r.xmlDestinatario = resto;

  // Known words become the one-letter situations of the coupon. Any other word stays as it came,
  // which is why AplicarRetornoNFCe also compares with words such as "RECEBIDA".
  const std::string palavra = AnsiUpperCase(r.situacao);
  if (palavra == "AUTORIZADA") r.situacao = "A";
  else if (palavra == "CANCELADA") r.situacao = "C";
  else if (palavra == "DENEGADA") r.situacao = "G";
  else if (palavra == "REJEITADA" || palavra == "INUTILIZADA") r.situacao = "D";

  const std::string motivo = AnsiUpperCase(r.descricaoRetorno);
  // The search is exact on upper-cased text, so new entries must be in capitals, and a phrase that
  // may come with or without its accent needs both spellings.
  static const char* const kProcessando[] = {
      "INDEVIDO", "EXISTE NFE JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE", "INVALIDCONTENTTYPE",
      "OPERATION TIMED OUT", "NAO CONSTA NA BASE DE DADOS DA SEFAZ", "NÃO CONSTA NA BASE DE DADOS DA SEFAZ",
      "ENVIADA", "ENVIADO"};
  bool processando = false;
  for (const char* m : kProcessando) processando = processando || motivo.find(m) != std::string::npos;
  // The reason outranks the situation word. A "REJEITADA" whose reason mentions "DUPLICIDADE" was
  // "D" a moment ago and becomes "P" here; left at "D", AplicarRetornoNFCe would discard the
  // document. A reason containing "NULL" is weaker: it gives "P" only when the situation does not
  // begin with A, C or G.
  if (processando) r.situacao = "P";
  else if (motivo.find("NULL") != std::string::npos &&
           !(r.situacao.size() && (r.situacao[0] == 'A' || r.situacao[0] == 'C' || r.situacao[0] == 'G')))
    r.situacao = "P";
  // This costs one database query per answer that has a situation.
  if (!r.situacao.empty()) r.descricaoSituacao = descricaoSituacaoNFCe(r.situacao);
  return r;
}

std::string TeDoc_NFCe::descricaoSituacaoNFCe(const std::string& situacao) {
  try {
    auto q = consultaPDV("SELECT SUBSTR(NORVA_PDV.DESCRICAO_SITUACAO(:SITUACAO),1,100) DESCRICAO_SITUACAO FROM DUAL");
    q->ParamByName("SITUACAO")->SetAsString(situacao);
    q->Open();
    return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
  } catch (const std::exception& e) {
    MessageDlg("Ocorreu o seguinte erro ao buscar a situação da NFCe:" + std::string(e.what()), mtWarning,
               TMsgDlgButtons{mbOK});
    return {};
  }
}

void TeDoc_NFCe::AplicarRetornoNFCe(const TRetornoManager& retorno, TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio) {
  const std::string& s = retorno.situacao;
  const double id = retorno.id_documento;
  if (s == "A") {
    SetarNFCeAutorizada(retorno);
  } else if (s == "G") {
    // The order matters: the first call stores protocol, date and key but also writes 'A', and the
    // second replaces that letter with 'G'. Swapped, a denied coupon would end as authorised.
    SetarNFCeAutorizada(retorno);
    SetarNFCeDenegada(id);
  } else if (s == "P") {
    SetarNFCeProcessamento(id);
  } else if (s == "D") {
    // The discard comes first, so if it raises, the coupon keeps its present situation and is not
    // offered for sending again.
    DescartarNFCe(id, retorno.chaveAcesso, mmFita, TipoEnvio);
    SetarNFCeDigitacao(id);
  } else if (s == "R" || s == "ENVIADA" || s == "RECEBIDA" || s == "REGISTRADA" || s.empty()) {
    // Back in 'D' the coupon passes the send check of ValidarSituacaoNFCe; an empty situation is
    // treated the same way. A situation matched by no branch, such as "C", changes nothing.
    SetarNFCeDigitacao(id);
  }
}

void TeDoc_NFCe::SetarNFCeAutorizada(const TRetornoManager& retorno) {
  try {
    // The clock of this machine serves only when the answer has no authorisation date. A date that
    // StrToDateTime cannot read raises before the update, so nothing is written.
    TDateTime data = Now();
    if (!Trim(retorno.dataAutorizacao).empty()) data = StrToDateTime(Trim(retorno.dataAutorizacao));
    // The prefix is empty because the catch below adds the message for this method.
    executarBlocoPDV(
        "BEGIN\n"
        "  UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,\n"
        "         DATA_AUTORIZACAO = :DATA_AUTORIZACAO, CHAVE_ACESSO = :CHAVE_ACESSO\n"
        "   WHERE ID_CUPOM = :ID_CUPOM;\n"
        "  COMMIT;\n"
        "END;",
        "", {{"NUMERO_PROTOCOLO", Variant(retorno.protocolo)}, {"DATA_AUTORIZACAO", VarFromDateTime(data)},
             {"CHAVE_ACESSO", Variant(retorno.chaveAcesso)}, {"ID_CUPOM", Variant(retorno.id_documento)}});
  } catch (const std::exception& e) {
    throw Exception("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: " + std::string(e.what()));
  }
}

namespace {

// The letter is joined into the SQL as a literal, so callers must pass a fixed one-letter
// constant; only the id is bound as a parameter.
std::string BlocoSituacao(const char* situacao) {
  return std::string("BEGIN\n  UPDATE NORVA_PDV.CUPOM SET SITUACAO = '") + situacao +
         "' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;";
}

}  // namespace

void TeDoc_NFCe::SetarNFCeDenegada(double id) {
  executarBlocoPDV(BlocoSituacao("G"), "Problemas ao setar a situação da NFCe para Denegada!\r", {{"ID_CUPOM", Variant(id)}});
}

void TeDoc_NFCe::SetarNFCeDigitacao(double id) {
  executarBlocoPDV(BlocoSituacao("D"), "Problemas ao setar a situação da NFCe para Digitação\r", {{"ID_CUPOM", Variant(id)}});
}

void TeDoc_NFCe::SetarNFCeProcessamento(double id) {
  executarBlocoPDV(BlocoSituacao("P"), "Problemas ao setar a situação da NFCe para Em Processamento!\r",
                   {{"ID_CUPOM", Variant(id)}});
}

// A coupon in 'B' passes neither the send nor the resolve check of ValidarSituacaoNFCe, which ask
// for 'D' and 'P'.
void TeDoc_NFCe::setarNFCeNaoTransmitida(double IdCupom) {
  executarBlocoPDV(BlocoSituacao("B"), "Problemas ao setar a situação da NFCe para Não Transmitido\r\n",
                   {{"ID_CUPOM", Variant(IdCupom)}});
}

bool TeDoc_NFCe::ValidarSituacaoNFCe(TDataSet* dataset, const std::string& acao, const TFormaEmissao& forma) {
  const std::string situacao = dataset->FieldByName("SITUACAO")->AsString();
  // Shows the warning and returns false, so each check can end the method with a single return.
  // The first failing check is the only one reported.
  auto aviso = [](const std::string& texto) {
    MessageDlg(texto, mtWarning, TMsgDlgButtons{mbOK});
    return false;
  };
  if (acao == "E" && situacao != "D")
    return aviso("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em "
                 "Processamento.");
  if (acao == "R" && situacao != "P")
    return aviso("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso tenha NFCe "
                 "em Digitação.");
  // Code 1 is normal emission, so just the other forms need a reason. Resolving is not held back
  // by a missing one.
  if (acao == "E" && forma.codigo != 1 && Trim(forma.MotivoContingencia).empty())
    return aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
  return true;
}

std::string TeDoc_NFCe::RemoverCDATA(const std::string& texto) {
  std::string s = texto;
  // The marker searched for has ten characters but nine are cut, because the final "<" already
  // belongs to the XML: "<![CDATA[<nfe>" leaves "<nfe>". The cut is made at the start of the text,
  // which is where the marker is expected.
  if (AnsiUpperCase(s).find("<![CDATA[<") != std::string::npos) s.erase(0, std::min<size_t>(9, s.size()));
  // The longer ending is tried first because it contains the shorter one; the other way round,
  // "]]>" would go and the linedelimiter word would stay in the XML. One occurrence of each is
  // removed.
  for (const std::string marca : {std::string("\\\\linedelimiter]]>"), std::string("]]>")}) {
    const size_t p = s.find(marca);
    if (p != std::string::npos) s.erase(p, marca.size());
  }
  return s;
}
