// The coupon's TX2 text: header and totals, items, payments with the intermediary, printer and
// e-mail lines; its storage in the coupon; the technical notes' validity and the order-category
// lookups it reads.
#include <memory>

#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "U_eDoc_NFCe.h"
#include "U_eDocCaminhos.h"
#include "U_eDoc_NFCeTX2SQL.h"

namespace {

// The payment statement with the card brand's CASE in place.
std::string ParteNFCe() {
  // Builds one WHEN for each entry of the brand table. A brand X with code 01 gives LIKE '% X %'
  // THEN '01', so the name must stand between blanks and is not found inside a longer word. SQL
  // takes the first WHEN that matches, so the order of the table counts; a name that matches none
  // gets '99'.
  std::string caso = "CASE";
  for (const auto& b : edoc::tx2nfce::kBandeiraCartao)
    caso += std::string(" WHEN ") + edoc::tx2nfce::kNomeBandeira + " LIKE '% " + b.nome + " %' THEN '" + b.codigo + "'";
  caso += " ELSE '99' END";
  return StringReplace(edoc::tx2nfce::kParteNFCe, "%BANDEIRA%", caso, rfReplaceAll);
}

}  // namespace

// Creates the queries once, with `this` as owner, so they live as long as this object. Most
// receive just their SQL here, and the methods that use them pass them through naConexaoPDV before
// opening.
void TeDoc_NFCe::CriaConsultasTX2() {
  auto fd = [this](const char* nome, const std::string& sql) {
    auto* q = new TFDQuery(this);
    q->SetName(nome);
    q->SQL().SetText(sql);
    return q;
  };
  Q_existeCST900_NFCe = fd("Q_existeCST900_NFCe", edoc::tx2nfce::kExisteCST900);
  Q_TagsNFCe = fd("Q_TagsNFCe", edoc::tx2nfce::kTagsNFCe);
  Q_TagsNFCe_Soma_Totais = fd("Q_TagsNFCe_Soma_Totais", edoc::tx2nfce::kTagsNFCeSomaTotais);
  Q_TagsNFCeExtra = fd("Q_TagsNFCeExtra", edoc::tx2nfce::kTagsNFCeExtra);
  Q_TagsNFCeItem = fd("Q_TagsNFCeItem", edoc::tx2nfce::kTagsNFCeItem);
  Q_ParteNFCe = fd("Q_ParteNFCe", ParteNFCe());
  Q_Parte_YB = framework::CriaConsulta(this, "Q_Parte_YB", edoc::tx2nfce::kParteYB);
}

// Tries three sources in order: the label on the view, the value kept while a text is being built,
// and last a status request to the Manager. Outside GerarTX2NFCe nothing is kept, so without a
// label each call costs a request.
std::string TeDoc_NFCe::ambienteNFCe() {
  const std::string rotulo = Vista->ambiente();
  if (!rotulo.empty()) return rotulo;
  // one text is built for one environment: the Manager is asked once for it
  if (!ambienteDoTexto_.empty()) return ambienteDoTexto_;
  return ValidarStatusNFCe(get(edoc::caminhos::kNFCeStatus)).Ambiente;
}

void TeDoc_NFCe::incluirCamposTX2NFCe(TStringList* lista, TDataSet* query) { Nucleo->incluirCamposTX2(lista, query); }

// Returns 0 when the database function gives no date. The payments code relies on that: 0 fails
// its "after 1 January 2021" test, so a note without a date counts as not in force.
double TeDoc_NFCe::consultarVigenciaNotaTecnicaPDV(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                                   const std::string& Ambiente, double Versao, double Empresa) {
  auto q = consultaPDV(
      "SELECT NORVA_PDV.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) AS "
      "DATA_VIGENCIA FROM DUAL");
  q->ParamByName("CODTECNICO")->SetAsString(CodigoNota);
  q->ParamByName("EMPRESA")->SetAsFloat(Empresa);
  q->ParamByName("MODELO_DOCUMENTO")->SetAsString(ModeloDocumento);
  q->ParamByName("VERSAO")->SetAsFloat(Versao);
  q->ParamByName("AMBIENTE")->SetAsString(Ambiente);
  q->Open();
  return q->Fields(0)->IsNull() ? 0.0 : q->Fields(0)->AsDateTime();
}

// 0 stands both for a coupon that is not found and for one without a category.
double TeDoc_NFCe::retornaCategoriaCupom(double idCupom) {
  auto q = framework::ConsultaAvulsa("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :CUPOM");
  q->ParamByName("CUPOM")->SetAsFloat(idCupom);
  q->Open();
  return q->IsEmpty() || q->Fields(0)->IsNull() ? 0.0 : q->Fields(0)->AsFloat();
}

namespace {

// The column name is joined into the SQL because a name cannot be a bound parameter. It must stay
// a fixed literal chosen by the callers, as in the two methods below; the category itself is
// bound.
std::string ColunaCategoria(const char* coluna, double categoria) {
  auto q = framework::ConsultaAvulsa(std::string("SELECT ") + coluna +
                                     " FROM NORVA_PDV.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA");
  q->ParamByName("CATEGORIA")->SetAsFloat(categoria);
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}

}  // namespace

std::string TeDoc_NFCe::retornaCNPJIntermediadorCupom(double categoria) {
  return ColunaCategoria("CNPJ_INTERMEDIADOR", categoria);
}

std::string TeDoc_NFCe::retornaPerfilCupom(double categoria) { return ColunaCategoria("IDENTIFICACAO_PERFIL", categoria); }

// Builds the text in a strict order: INCLUIR, header, totals, items, payments, printer, e-mail,
// SALVAR. The payments step reads and may remove a header line, so the header has to be in the
// list before it runs. The lines reach `nfce` only at the end, so an exception midway leaves it
// untouched.
void TeDoc_NFCe::GerarTX2NFCe(TNFCe& nfce, TRichEdit* mmFita) {
  const std::string ambiente = ambienteNFCe();
  // The environment's first letter is a parameter of the statements below, so nothing is built
  // without it.
  if (ambiente.empty()) throw Exception("Atenção! Não foi possível identificar o ambiente do Manager eDoc!");
  // The initialiser stores the environment in the member and binds `guardado` to that same member.
  // The destructor then empties it on each way out, exceptions included, so the next coupon does
  // not inherit this one's environment.
  struct Ambiente {
    std::string& guardado;
    ~Ambiente() { guardado.clear(); }
  } doTexto{ambienteDoTexto_ = ambiente};
  // Only the initial is passed to the database: "Homologação" goes as "H".
  const std::string letra = ambiente.substr(0, 1);
  const std::string tipo = nfce.TipoEnvio == teNFCE ? "NFCE" : "NFE";
  const double id = nfce.id_NFCe;

  TStringList lista;
  lista.Add("INCLUIR");
  auto cupom = consultaPDV(
      "SELECT C.CODIGO_EMPRESA, M.CODIGO FROM NORVA_PDV.CUPOM C\n"
      "  LEFT JOIN NORVA_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD\n"
      " WHERE C.ID_CUPOM = :P_ID_CUPOM");
  cupom->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  cupom->Open();
  // A missing coupon or model goes to the statement as a null, whereas the payments step puts 0
  // and "65" in its place.
  const Variant empresa = cupom->IsEmpty() ? Null() : cupom->Fields(0)->Value();
  const Variant modelo = cupom->IsEmpty() ? Null() : cupom->Fields(1)->Value();
  const std::string versaoNFCe = Q_Parametros_NFCe_DBE->Active() ? Q_Parametros_NFCe_DBE->FieldByName("VERSAO_XML_NFCE")->AsString() : "";
  const std::string versaoNFe = Q_Parametros_NFCe_DBE->Active() ? Q_Parametros_NFCe_DBE->FieldByName("VERSAO_XML")->AsString() : "";

  naConexaoPDV(Q_existeCST900_NFCe)->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  Q_existeCST900_NFCe->Open();
  // Reduced to 0 or 1, and needed before the totals query opens, because it is one of that query's
  // parameters.
  const int existe900 = Q_existeCST900_NFCe->Fields(0)->IsNull() ? 0 : 1;
  Q_existeCST900_NFCe->Close();

  naConexaoPDV(Q_TagsNFCe);
  Q_TagsNFCe->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  Q_TagsNFCe->ParamByName("PTIPO_ENVIO")->SetAsString(tipo);
  Q_TagsNFCe->ParamByName("PVERSAO_XML")->SetAsString(versaoNFCe);
  Q_TagsNFCe->ParamByName("PVERSAO_XML_NFE")->SetAsString(versaoNFe);
  Q_TagsNFCe->ParamByName("EMPRESA")->SetValue(empresa);
  Q_TagsNFCe->ParamByName("MODELO_DOC")->SetValue(modelo);
  Q_TagsNFCe->ParamByName("AMBIENTE")->SetAsString(letra);
  Q_TagsNFCe->Open();
  naConexaoPDV(Q_TagsNFCe_Soma_Totais);
  Q_TagsNFCe_Soma_Totais->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  Q_TagsNFCe_Soma_Totais->ParamByName("PVERSAO_XML_NFE")->SetAsString(versaoNFe);
  Q_TagsNFCe_Soma_Totais->ParamByName("PEXISTECST900")->SetAsInteger(existe900);
  Q_TagsNFCe_Soma_Totais->Open();
  if (!Q_TagsNFCe->IsEmpty()) incluirCamposTX2NFCe(&lista, Q_TagsNFCe);
  if (!Q_TagsNFCe_Soma_Totais->IsEmpty()) incluirCamposTX2NFCe(&lista, Q_TagsNFCe_Soma_Totais);
  Q_TagsNFCe->Close();
  Q_TagsNFCe_Soma_Totais->Close();

  IncluirItensTX2NFCe(&lista, id);
  // An NFC-e carries its payments in any layout, the NF-e only in 4.00. The call has to follow the
  // header, where it looks for the intermediary indicator.
  if (nfce.TipoEnvio == teNFCE || (nfce.TipoEnvio == TeNFE && versaoNFe == "4.00")) IncluirPagamentosTX2NFCe(&lista, id);
  // The printer is named only under form E and only when one is configured, the same setting the
  // reprint uses.
  if (nfce.TipoEnvio == teNFCE && Q_Parametros_NFCe_DBE->Active() &&
      Q_Parametros_NFCe_DBE->FieldByName("FORMA_IMPRESSAO")->AsString() == "E" &&
      !Q_Parametros_NFCe_DBE->FieldByName("NFCE_IMPRESSORA")->AsString().empty())
    lista.Add("Impressora=" + Q_Parametros_NFCe_DBE->FieldByName("NFCE_IMPRESSORA")->AsString());
  IncluirEmailTX2NFCe(&lista, id, nfce.TipoEnvio);
  lista.Add("SALVAR");
  // The change is added after SALVAR, and only while VERSAO_XML is 3.10.
  if (versaoNFe == "3.10") {
    naConexaoPDV(Q_TagsNFCeExtra)->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
    Q_TagsNFCeExtra->Open();
    if (!Q_TagsNFCeExtra->IsEmpty()) lista.Add("ValorTroco=" + Q_TagsNFCeExtra->Fields(0)->AsString());
    Q_TagsNFCeExtra->Close();
  }
  // Lines are appended to whatever `nfce` already holds; nothing is cleared first.
  nfce.NFCe.reserve(nfce.NFCe.size() + static_cast<size_t>(lista.Count()));
  for (int i = 0; i < lista.Count(); ++i) nfce.NFCe.push_back(lista[i]);
}

void TeDoc_NFCe::IncluirItensTX2NFCe(TStringList* lista, double id) {
  naConexaoPDV(Q_TagsNFCeItem);
  Q_TagsNFCeItem->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  Q_TagsNFCeItem->Open();
  // Each item is enclosed by its own INCLUIRITEM and SALVARITEM pair, so a coupon with two items
  // yields two complete blocks.
  for (Q_TagsNFCeItem->First(); !Q_TagsNFCeItem->Eof(); Q_TagsNFCeItem->Next()) {
    lista->Add("INCLUIRITEM");
    incluirCamposTX2NFCe(lista, Q_TagsNFCeItem);
    lista->Add("SALVARITEM");
  }
  Q_TagsNFCeItem->Close();
}

// Adds one YA block for each payment and at most one YB block for the intermediary. It first
// settles whether the technical note is in force, because that decides the indicator given to both
// queries and may change the header already in the list.
void TeDoc_NFCe::IncluirPagamentosTX2NFCe(TStringList* lista, double id) {
  std::string indicador = "0";
  // -1 means the header has no indicator line, in which case the indicator stays "0" and there is
  // nothing to delete.
  int linhaIndicador = -1;
  for (int i = 0; i < lista->Count(); ++i)
    if (AnsiSameText(lista->Names(i), "indIntermed_B25c")) {
      linhaIndicador = i;
      // Any value other than "1", a blank included, counts as "0".
      indicador = Trim(lista->ValueFromIndex(i)) == "1" ? "1" : "0";
      break;
    }
  const double categoria = retornaCategoriaCupom(id);
  // When called from GerarTX2NFCe this returns the kept environment, so no second status request
  // is made.
  const std::string ambiente = ambienteNFCe();
  const std::string letra = ambiente.empty() ? "P" : ambiente.substr(0, 1);

  auto cupom = consultaPDV(
      "SELECT C.CODIGO_EMPRESA, NVL(M.CODIGO, '65') FROM NORVA_PDV.CUPOM C\n"
      "  LEFT JOIN NORVA_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD\n"
      " WHERE C.ID_CUPOM = :P_ID_CUPOM");
  cupom->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  cupom->Open();
  const double empresa = cupom->IsEmpty() ? 0 : cupom->Fields(0)->AsFloat();
  // A coupon with no model is treated as "65", whether the row is missing or the code is null (the
  // NVL above).
  const std::string modelo = cupom->IsEmpty() ? "65" : cupom->Fields(1)->AsString();
  const double inicio = consultarVigenciaNotaTecnicaPDV("2020.006", modelo, letra, 1, empresa);
  // The start must lie after 1 January 2021 and must have been reached. With a start of 1
  // September 2021, 31 August gives false and 1 September true; a start of 0 gives false on any
  // day.
  const bool vigente = inicio > EncodeDate(2021, 1, 1) && RetornaDataServidor() >= inicio;
  if (!vigente && linhaIndicador >= 0) {
    // The index is still right because nothing was added or removed since the search. Resetting
    // the indicator as well keeps header, payments and the YB block in agreement.
    lista->Delete(linhaIndicador);
    indicador = "0";
  }
  const std::string cnpjIntermediador = retornaCNPJIntermediadorCupom(categoria);
  const std::string versaoNFCe =
      Q_Parametros_NFCe_DBE->Active() ? Q_Parametros_NFCe_DBE->FieldByName("VERSAO_XML_NFCE")->AsString() : "";
  naConexaoPDV(Q_ParteNFCe);
  Q_ParteNFCe->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  Q_ParteNFCe->ParamByName("PVERSAO_XML")->SetAsString(versaoNFCe);
  Q_ParteNFCe->ParamByName("ENVIOU_B25C")->SetAsString(indicador);
  Q_ParteNFCe->ParamByName("CNPJ_INTERMED")->SetAsString(cnpjIntermediador);
  Q_ParteNFCe->ParamByName("EMPRESA")->SetAsFloat(empresa);
  Q_ParteNFCe->ParamByName("MODELO_DOC")->SetAsString(modelo);
  Q_ParteNFCe->ParamByName("AMBIENTE")->SetAsString(letra);
  Q_ParteNFCe->Open();
  // Closes the payments query on each way out, including the Abort below and any exception raised
  // while the lines are added.
  struct Fecha {
    TDataSet* q;
    ~Fecha() { q->Close(); }
  } fecha{Q_ParteNFCe};
  if (!Q_ParteNFCe->IsEmpty()) {
    const std::string meio = Q_ParteNFCe->FieldByName("TPAG_YA02")->AsString();
    // These four codes stop the send until the note's start date. When no date is registered
    // `inicio` is 0, the comparison is false and the send goes on.
    if ((meio == "16" || meio == "17" || meio == "18" || meio == "19") && Date() < inicio) {
      Nucleo->exibirLog("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
                            FormatDateTime("dd/mm/yyyy hh:nn:ss", inicio) + " para o ambiente de " + ambiente + ".",
                        clRed);
      Abort();
    }
  }
  // Closed before the parameters are set, so that Open runs the statement again for this coupon
  // instead of keeping earlier rows.
  Q_Parte_YB->Close();
  Q_Parte_YB->ParamByName("ENVIOU_B25C")->SetAsString(indicador);
  Q_Parte_YB->ParamByName("CNPJ_INTERMED")->SetAsString(cnpjIntermediador);
  Q_Parte_YB->ParamByName("ID_PERFIL")->SetAsString(retornaPerfilCupom(categoria));
  Q_Parte_YB->Open();
  for (Q_ParteNFCe->First(); !Q_ParteNFCe->Eof(); Q_ParteNFCe->Next()) {
    lista->Add("INCLUIRPARTE=YA");
    incluirCamposTX2NFCe(lista, Q_ParteNFCe);
    lista->Add("SALVARPARTE=YA");
  }
  // Needs both an indicator that survived the date check and a row for the intermediary; it comes
  // once, after all the payments.
  if (indicador == "1" && !Q_Parte_YB->IsEmpty()) {
    lista->Add("INCLUIRPARTE=YB");
    Nucleo->incluirCamposTX2(lista, Q_Parte_YB);
    lista->Add("SALVARPARTE=YB");
  }
  Q_Parte_YB->Close();
}

// A coupon without an address adds no line at all, so subject, text and AnexaPDF appear only along
// with a recipient.
void TeDoc_NFCe::IncluirEmailTX2NFCe(TStringList* lista, double id, TTipoEnvioNFCe TipoEnvio) {
  auto q = consultaPDV("SELECT EMAIL FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
  q->ParamByName("P_ID_CUPOM")->SetAsFloat(id);
  q->Open();
  if (q->IsEmpty()) return;
  // An address is one value of one TX2 line: line breaks typed into it become blanks.
  const std::string email = Trim(JuntaLinhas(q->Fields(0)->AsString()));
  if (email.empty()) return;
  lista->Add("EmailDestinatario=" + email);
  if (TipoEnvio == teNFCE) {
    lista->Add("Assunto= Você recebeu uma NFC-e!");
    lista->Add("Texto=Segue em anexo o XML e o PDF da NFC-e");
  } else {
    lista->Add("Assunto= Você recebeu uma NF-e!");
    lista->Add("Texto=Segue em anexo o XML e o PDF da NF-e");
  }
  lista->Add("AnexaPDF=1");
}

void TeDoc_NFCe::GravarTX2NFCe(const TNFCe& nfce) {
  try {
    std::string texto;
    // Each line ends with CR LF, the last one included.
    for (const std::string& l : nfce.NFCe) texto.append(l).append("\r\n");
    auto q = consultaPDV("UPDATE NORVA_PDV.CUPOM SET NORVA_PDV.CUPOM.TXT2 = :PTXT2 WHERE NORVA_PDV.CUPOM.ID_CUPOM = :PID_CUPOM");
    // Bound as a memo because the text of a coupon with many items can outgrow an ordinary string
    // parameter.
    q->ParamByName("PTXT2")->SetAsMemo(texto);
    q->ParamByName("PID_CUPOM")->SetAsFloat(nfce.id_NFCe);
    q->ExecSQL();
  } catch (const std::exception&) {
    // the text is kept for reference only: the send goes on without it
  }
}
