// The TX2 text of one manifest: the header, the loading and unloading municipalities with their
// documents, the route, seals, the road modal with CIOT, drivers, trailers and toll vouchers, the
// contracting parties, insurance and freight payment, each section framed by its markers.
#include <algorithm>
#include <optional>

#include "framework/C_Componentes.h"
#include "db/DBDatabase.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_MDFeTX2SQL.h"
#include "U_eDocTexto.h"

namespace {

// The shared text ends where the document type's number completes it, so modelo goes directly
// after it. The numbers passed here have to agree with the tipo values in gerarTX2MDFe, which
// decide whether the resulting query is run.
std::string DocumentosDescarga(const char* colunas, int modelo) {
  return std::string(colunas) + edoc::tx2mdfe::kDocumentosDescarga + std::to_string(modelo) +
         "\n ORDER BY D.ID_MDFE_DOCUMENTO";
}

// The columns of Q_SecoesMDFe, in order.
enum class Secoes { carregamento, percurso, lacre, ciot, condutor, valePedagio, contratante, seguro, pagamento };

// Closes a section's dataset however its writing ends.
struct Fecha {
  TQuery* q;
  ~Fecha() { q->Close(); }
};

}  // namespace

void TeDoc_MDFe::CriaConsultasTX2MDFe() {
  using namespace edoc::tx2mdfe;
  Q_TagsMDFe = framework::CriaConsulta(this, "Q_TagsMDFe", kTagsMDFe);
  Q_TagsMDFeMunicipioCarregamento = framework::CriaConsulta(this, "Q_TagsMDFeMunicipioCarregamento", kMunicipioCarregamento);
  Q_TagsMDFePercurso = framework::CriaConsulta(this, "Q_TagsMDFePercurso", kPercurso);
  Q_TagsMunicipioDescarga = framework::CriaConsulta(this, "Q_TagsMunicipioDescarga", kMunicipioDescarga);
  Q_TiposDocumentoDescarga = framework::CriaConsulta(this, "Q_TiposDocumentoDescarga", kTiposDocumentoDescarga);
  // The columns are read by position in gerarTX2MDFe, so a change to their order in kSecoesMDFe
  // has to be matched in Secoes.
  Q_SecoesMDFe = framework::CriaConsulta(this, "Q_SecoesMDFe", kSecoesMDFe);
  Q_TagsMDFeCTe = framework::CriaConsulta(this, "Q_TagsMDFeCTe", DocumentosDescarga(kCTe, 1));
  Q_TagsMDFeCT = framework::CriaConsulta(this, "Q_TagsMDFeCT", DocumentosDescarga(kCT, 2));
  Q_TagsMDFeNFe = framework::CriaConsulta(this, "Q_TagsMDFeNFe", kNFe);
  Q_TagsMDFeNF = framework::CriaConsulta(this, "Q_TagsMDFeNF", DocumentosDescarga(kNF, 4));
  Q_TagsMDFeLacre = framework::CriaConsulta(this, "Q_TagsMDFeLacre", kLacre);
  Q_TagsMDFeModalRodoviario = framework::CriaConsulta(this, "Q_TagsMDFeModalRodoviario", kModalRodoviario);
  Q_TagsMDFeCiotRodoviario = framework::CriaConsulta(this, "Q_TagsMDFeCiotRodoviario", kCiotRodoviario);
  Q_TagsMDFeCondutor = framework::CriaConsulta(this, "Q_TagsMDFeCondutor", kCondutor);
  Q_TagsMDFeReboque = framework::CriaConsulta(this, "Q_TagsMDFeReboque", SqlReboques());
  Q_TagsMDFeValePedagio = framework::CriaConsulta(this, "Q_TagsMDFeValePedagio", kValePedagio);
  Q_TagsMDFeContratante = framework::CriaConsulta(this, "Q_TagsMDFeContratante", kContratante);
  Q_TagsMDFeSeguro = framework::CriaConsulta(this, "Q_TagsMDFeSeguro", kSeguro);
  Q_TagsMDFeAverbacao = framework::CriaConsulta(this, "Q_TagsMDFeAverbacao", kAverbacao);
  Q_TagsMDFeInfPag = framework::CriaConsulta(this, "Q_TagsMDFeInfPag", kInfPag);
  Q_TagsMDFeComp = framework::CriaConsulta(this, "Q_TagsMDFeComp", kComp);
  Q_TagsMDFeInfPrazo = framework::CriaConsulta(this, "Q_TagsMDFeInfPrazo", kInfPrazo);
}

// Vehicles 2, 3 and 4 of the manifest that are present, in that order.
std::string TeDoc_MDFe::SqlReboques() {
  // Builds one SELECT per vehicle position, with the same fifteen columns in the same order, as
  // UNION ALL needs. A position whose CODIGO is null gives no row.
  std::string sql;
  for (int v = 2; v <= 4; ++v) {
    const std::string p = "M.VEICULO" + std::to_string(v) + "_";
    // Opens a DECODE that lets a value through when OUTRO_PROPRIETARIO is 1 and gives NULL
    // otherwise; each use below has to close it with ", NULL)".
    const std::string outro = "DECODE(" + p + "OUTRO_PROPRIETARIO, 1, ";
    const std::string doc = edoc::SemMascaraCnpjSql(p + "PROPRIETARIO_CPF_CNPJ");
    if (!sql.empty()) sql += "\nUNION ALL\n";
    // The length of the unmasked document picks its column: 11 digits fill CPF_rodo_37, 14 fill
    // CNPJ_rodo_38, another length leaves both null. The RNTRC is padded on the left to eight
    // digits, so 1234567 becomes 01234567.
    sql += "SELECT " + p + "CODIGO cInt_rodo_16, " + p + "PLACA placa_rodo_17, " + p + "TARA tara_rodo_18, " + p +
           "CAPACIDADEKG capKG_rodo_19, " + p + "CAPACIDADEM3 capM3_rodo_20,\n       " + outro + "DECODE(LENGTH(" +
           doc + "), 11, " + doc + ", NULL), NULL) CPF_rodo_37,\n       " + outro + "DECODE(LENGTH(" + doc +
           "), 14, " + doc + ", NULL), NULL) CNPJ_rodo_38,\n       " + outro + "LPAD(NORVA.SO_NUMERO(" + p +
           "PROPRIETARIO_RNTC), 8, '0'), NULL) RNTRC_rodo_22,\n       " + outro + p +
           "PROPRIETARIO_NOME, NULL) xNome_rodo_39, " + outro + p + "PROPRIETARIO_IE, NULL) IE_rodo_40,\n       " +
           outro + p + "PROPRIETARIO_UF, NULL) UF_rodo_41, " + outro + "'2', NULL) tpProp_42,\n       " + p +
           "TIPO_CARROCERIA tpCar_rodo_43, " + p + "UF UF_rodo_44, " + std::to_string(v) +
           " VEICULO\n  FROM NORVA_FIS.V_MDFE M\n WHERE M.ID_MDFE = :ID_MDFE AND " + p + "CODIGO IS NOT NULL";
  }
  // The union is ordered by column position: VEICULO is the fifteenth column, so adding or
  // removing a column before it means changing this number.
  return sql + "\n ORDER BY 15";
}

namespace {

// Leaves the query closed with its parameters bound; callers then open it or hand it to
// incluirSecaoTX2. Closing comes first because the same query objects serve successive manifests
// and municipalities, and old rows must not outlive the new values.
void Parametros(TQuery* q, int id, std::initializer_list<std::pair<const char*, int>> outros = {}) {
  q->Close();
  q->ParamByName("ID_MDFE")->SetAsInteger(id);
  for (const auto& [nome, valor] : outros) q->ParamByName(nome)->SetAsInteger(valor);
}

}  // namespace

void TeDoc_MDFe::incluirCIOTTX2(TMDFe& rec, TStringList* lista) {
  Parametros(Q_TagsMDFeCiotRodoviario, rec.id_mdfe);
  Nucleo->incluirSecaoTX2(lista, Q_TagsMDFeCiotRodoviario, "INCLUIRINFCIOT", "SALVARINFCIOT");
}

void TeDoc_MDFe::incluirContratanteTX2(TMDFe& rec, TStringList* lista) {
  const int nt = notaTecnicaVigente("2022.001", 1, rec.id_mdfe) ? 1 : 0;
  Parametros(Q_TagsMDFeContratante, rec.id_mdfe, {{"NT_2022_001", nt}});
  Nucleo->incluirSecaoTX2(lista, Q_TagsMDFeContratante, "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE");
}

// Nests the Q_TagsMDFeAverbacao rows of each insurance row between incluirseg and salvarseg: two
// insurance rows give two blocks, each with the row's own fields first and its NAVER entries after
// them.
void TeDoc_MDFe::incluirSeguroTX2(TMDFe& rec, TStringList* lista) {
  Parametros(Q_TagsMDFeSeguro, rec.id_mdfe);
  Q_TagsMDFeSeguro->Open();
  Fecha f{Q_TagsMDFeSeguro};
  for (; !Q_TagsMDFeSeguro->Eof(); Q_TagsMDFeSeguro->Next()) {
    lista->Add("incluirseg");
    Nucleo->incluirCamposTX2(lista, Q_TagsMDFeSeguro);
    // Bound by hand because this statement is keyed by the insurance row, not by the ID_MDFE that
    // Parametros sets. Closing it first keeps one row's entries from being read for the next.
    Q_TagsMDFeAverbacao->Close();
    Q_TagsMDFeAverbacao->ParamByName("ID_MDFE_SEGURO")->SetValue(Q_TagsMDFeSeguro->FieldByName("ID_MDFE_SEGURO")->Value());
    Nucleo->incluirSecaoTX2(lista, Q_TagsMDFeAverbacao, "INCLUIRNAVER", "SALVARNAVER");
    lista->Add("salvarseg");
  }
}

bool TeDoc_MDFe::notaTecnica2021001Vigente(double IdMDFe) { return notaTecnicaVigente("2021.001", 1.01, IdMDFe); }

// While one manifest's text is built: its reads share one snapshot of the data, and the notes'
// validity it asks for is read once.
struct TeDoc_MDFe::LeituraTX2 {
  TeDoc_MDFe& tela;
  oracle::ReadSnapshot leitura;
  VigenciasTX2 vigencias;
  LeituraTX2(TeDoc_MDFe& t, int id) : tela(t), leitura(t.Q_TagsMDFe->Database()->Session()) {
    vigencias.idMDFe = id;
    // The form points into this object until the destructor clears the pointer, so a LeituraTX2
    // must stay where it was built; gerarTX2MDFe constructs it in place inside its optional.
    tela.vigenciasTX2_ = &vigencias;
  }
  // The body runs before the members are destroyed, so the form has let go of vigencias by the
  // time it and the snapshot end.
  ~LeituraTX2() { tela.vigenciasTX2_ = nullptr; }
};

// Collects the lines in a local list and moves them to rec.MDFe near the end, so an exception on
// the way leaves the previous text there. The access key in rec, by contrast, is replaced as soon
// as the header is read.
void TeDoc_MDFe::gerarTX2MDFe(TMDFe& rec, double idLote, bool gravar) {
  TStringList lista;
  const int id = rec.id_mdfe;
  std::optional<LeituraTX2> leitura(std::in_place, *this, id);
  if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
  const int nt2021001 = notaTecnica2021001Vigente(id) ? 1 : 0;
  const int nt2021002 = notaTecnicaVigente("2021.002", 1.02, id) ? 1 : 0;
  const int nt2022001 = notaTecnicaVigente("2022.001", 1.00, id) ? 1 : 0;

  Parametros(Q_TagsMDFe, id);
  // The header is read twice when there is a hash: the hash is computed from the access key, and
  // the key comes from this very query, so the first run has to go without it.
  Q_TagsMDFe->ParamByName("hashCSRT")->SetAsString("");
  Q_TagsMDFe->Open();
  {
    Fecha f{Q_TagsMDFe};
    if (Q_TagsMDFe->IsEmpty()) throw Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
    rec.chave_acesso = Nucleo->extrairChaveAcesso(Q_TagsMDFe->FieldByName("id_3")->AsString(), "MDFe");
    const std::string hash = Nucleo->hashCSRT(rec.chave_acesso);
    if (!hash.empty()) {
      Q_TagsMDFe->Close();
      Q_TagsMDFe->ParamByName("hashCSRT")->SetAsString(hash);
      Q_TagsMDFe->Open();
    }
    lista.Add("incluirenviMDFe");
    lista.Add("idLote=" + edoc::TextoInteiro(idLote));
    lista.Add("versao=3.00");
    Nucleo->incluirCamposTX2(&lista, Q_TagsMDFe);
    lista.Add("salvarenviMDFe");
  }

  // The sections whose tables hold no row of this manifest write nothing: their statements are
  // not run.
  Parametros(Q_SecoesMDFe, id);
  Q_SecoesMDFe->Open();
  std::vector<bool> secoes;
  {
    Fecha f{Q_SecoesMDFe};
    // The last column is left out, so ten columns would give nine flags, one per entry of Secoes.
    // If the query returns no row the flags are true, and the sections are tried rather than
    // dropped.
    for (int i = 0; i + 1 < Q_SecoesMDFe->FieldCount(); ++i)
      secoes.push_back(Q_SecoesMDFe->IsEmpty() || Q_SecoesMDFe->Fields(i)->AsInteger() != 0);
  }
  auto tem = [&secoes](Secoes s) { return secoes.empty() || secoes[static_cast<size_t>(s)]; };

  if (tem(Secoes::carregamento)) {
    Parametros(Q_TagsMDFeMunicipioCarregamento, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeMunicipioCarregamento, "incluirinfMunCarrega", "salvarinfMunCarrega");
  }
  if (tem(Secoes::percurso)) {
    Parametros(Q_TagsMDFePercurso, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFePercurso, "incluirinfPercurso", "salvarinfPercurso");
  }

  // Most manifests carry one or two kinds of document: only the statements of the kinds a
  // municipality has are run.
  std::vector<std::pair<std::string, int>> tipos;
  Parametros(Q_TiposDocumentoDescarga, id);
  Q_TiposDocumentoDescarga->Open();
  {
    Fecha f{Q_TiposDocumentoDescarga};
    for (; !Q_TiposDocumentoDescarga->Eof(); Q_TiposDocumentoDescarga->Next())
      tipos.emplace_back(Q_TiposDocumentoDescarga->Fields(0)->AsString(), Q_TiposDocumentoDescarga->Fields(1)->AsInteger());
  }
  Parametros(Q_TagsMunicipioDescarga, id);
  Q_TagsMunicipioDescarga->Open();
  {
    Fecha f{Q_TagsMunicipioDescarga};
    for (; !Q_TagsMunicipioDescarga->Eof(); Q_TagsMunicipioDescarga->Next()) {
      lista.Add("incluirinfMunDescarga");
      Nucleo->incluirCamposTX2(&lista, Q_TagsMunicipioDescarga);
      const Variant municipio = Q_TagsMunicipioDescarga->FieldByName("cMunDescarga_46")->Value();
      const std::string codigo = VarToStr(municipio);
      const struct {
        TQuery* q;
        int tipo;
        const char* abre;
        const char* fecha;
      } documentos[] = {{Q_TagsMDFeCTe, 1, "incluirinfCTe", "salvarinfCTe"},
                        {Q_TagsMDFeCT, 2, "incluirinfCT", "salvarinfCT"},
                        {Q_TagsMDFeNFe, 3, "incluirinfNFe", "salvarinfNFe"},
                        {Q_TagsMDFeNF, 4, "incluirinfNF", "salvarinfNF"}};
      // Goes through the types in the order 1 to 4. A municipality whose only pair has type 3 runs
      // Q_TagsMDFeNFe and skips the other three queries.
      for (const auto& d : documentos) {
        if (std::find(tipos.begin(), tipos.end(), std::make_pair(codigo, d.tipo)) == tipos.end()) continue;
        Parametros(d.q, id);
        d.q->ParamByName("CODIGO_MUNICIPIO_IBGE")->SetValue(municipio);
        Nucleo->incluirSecaoTX2(&lista, d.q, d.abre, d.fecha);
      }
      lista.Add("salvarinfMunDescarga");
    }
  }

  if (tem(Secoes::lacre)) {
    Parametros(Q_TagsMDFeLacre, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeLacre, "incluirlacres", "salvarlacres");
  }
  // Not guarded by tem, because Secoes has no entry for the road modal; the trailers below are
  // likewise queried for each manifest.
  Parametros(Q_TagsMDFeModalRodoviario, id, {{"NT_2021_001", nt2021001}});
  Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeModalRodoviario, "incluirRodo", "salvarRodo");
  if (tem(Secoes::ciot)) incluirCIOTTX2(rec, &lista);
  if (tem(Secoes::condutor)) {
    Parametros(Q_TagsMDFeCondutor, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeCondutor, "incluircondutor", "salvarcondutor");
  }
  Parametros(Q_TagsMDFeReboque, id);
  Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeReboque, "incluirveicReboque", "salvarveicReboque");
  if (tem(Secoes::valePedagio)) {
    Parametros(Q_TagsMDFeValePedagio, id, {{"NT_2021_001", nt2021001}});
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeValePedagio, "incluirdisp", "salvardisp");
  }
  if (tem(Secoes::contratante)) incluirContratanteTX2(rec, &lista);
  if (tem(Secoes::seguro)) incluirSeguroTX2(rec, &lista);
  // One flag covers three sections, so Q_TagsMDFeComp and Q_TagsMDFeInfPrazo also depend on what
  // tem answers for the payment.
  if (tem(Secoes::pagamento)) {
    Parametros(Q_TagsMDFeInfPag, id,
               {{"NT_2021_001", nt2021001}, {"NT_2021_002", nt2021002}, {"NT_2022_001", nt2022001}});
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeInfPag, "incluirinfPag", "salvarinfPag");
    Parametros(Q_TagsMDFeComp, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeComp, "incluirComp", "salvarComp");
    Parametros(Q_TagsMDFeInfPrazo, id);
    Nucleo->incluirSecaoTX2(&lista, Q_TagsMDFeInfPrazo, "incluirinfPrazo", "salvarinfPrazo");
  }

  // Ends the shared snapshot and detaches vigenciasTX2_ here, so that the update below is not made
  // inside the read. After an exception the optional's own destruction does the same.
  leitura.reset();
  rec.MDFe.clear();
  for (int i = 0; i < lista.Count(); ++i) rec.MDFe.push_back(lista.Strings(i));
  if (gravar) gravarTX2MDFe(rec);
}

namespace {

std::string TextoTX2(const TMDFe& rec) {
  // Adds up the exact length first, with two characters per line for the line break: lines of 3
  // and 5 characters need 5 + 7 = 12. One reservation then holds the whole text.
  size_t tamanho = 0;
  for (const std::string& l : rec.MDFe) tamanho += l.size() + 2;
  std::string texto;
  texto.reserve(tamanho);
  for (const std::string& l : rec.MDFe) texto.append(l).append("\r\n");
  return texto;
}

}  // namespace

// Stores one text and commits inside the PL/SQL block itself, so the commit also covers other work
// pending in the same session. A failure here is not reported to the caller.
void TeDoc_MDFe::gravarTX2MDFe(const TMDFe& rec) {
  try {
    auto q = framework::ConsultaAvulsa("BEGIN\n  UPDATE NORVA_FIS.MDFE SET ARQUIVO_TX2 = :TX2 WHERE ID_MDFE = :ID_MDFE;\n  COMMIT;\nEND;");
    q->ParamByName("TX2")->SetAsString(TextoTX2(rec));
    q->ParamByName("ID_MDFE")->SetAsInteger(rec.id_mdfe);
    q->ExecSQL();
  } catch (const std::exception&) {
    // the stored text is a copy for the user; the batch goes on without it
  }
}

// Stores the texts of a batch. Unlike the single version, the statement carries no COMMIT, because
// it may run inside a transaction that belongs to the caller.
void TeDoc_MDFe::gravarTX2MDFe(const std::vector<TMDFe>& registros) {
  if (registros.empty()) return;
  auto q = framework::ConsultaAvulsa("UPDATE NORVA_FIS.MDFE SET ARQUIVO_TX2 = :TX2 WHERE ID_MDFE = :ID_MDFE");
  TDatabase* db = q->Database();
  // Only a transaction started here is committed or rolled back here; inside a caller's
  // transaction the updates wait for the caller's own commit.
  const bool proprio = !db->InTransaction();
  try {
    if (proprio) db->StartTransaction();
    for (const TMDFe& rec : registros) {
      q->ParamByName("TX2")->SetAsString(TextoTX2(rec));
      q->ParamByName("ID_MDFE")->SetAsInteger(rec.id_mdfe);
      q->ExecSQL();
    }
    if (proprio) db->Commit();
  } catch (const std::exception&) {
    // as for one text: the copies are for the user, the batch goes on without them
    try {
      if (proprio && db->InTransaction()) db->Rollback();
    } catch (const std::exception&) {
    }
  }
}
