// The TX2 text of one invoice: header, referenced documents, billing, export, taxpayer
// observation, authorised parties, items with their export detail, payment groups and e-mail
// lines, written from the sections of the alias tables; the entry-category and issuer-series
// checks before the header.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/DBDatabase.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"
#include "U_eDoc_NFeTX2Campos.h"
#include "U_eDocCaminhos.h"

namespace {

// Closes a section's dataset however its writing ends.
struct Fecha {
  TQuery* q;
  // Runs on a normal end, an early return and an exception alike. The query itself is not owned
  // and stays for the next invoice.
  ~Fecha() { q->Close(); }
};

// A parameter that the statement does not have is skipped without an error, so a misspelt name
// here goes unnoticed.
void Define(TQuery* q, const char* nome, const Variant& valor) {
  if (TParam* p = q->Params().FindParam(nome)) p->SetValue(valor);
}

// The statement `nome` of the family's NF-e statements, made at its first use.
TQuery* ConsultaNFe(TeDoc_NFe& familia, const char* nome, const char* sql) {
  // The name alone decides: once a statement is kept under `nome`, a later call with another `sql`
  // still gets the first one.
  for (TQuery* q : familia.Q_TagsNFeSecoes)
    if (q->Name() == nome) return q;
  familia.Q_TagsNFeSecoes.push_back(framework::CriaConsulta(&familia, nome, sql));
  return familia.Q_TagsNFeSecoes.back();
}

// The field lines of a section's dataset.
const std::vector<edoc::tx2nfe::Linha>& Linhas(const TDataSet* q) { return edoc::tx2nfe::LinhasDaSecao(q->Name()); }

}  // namespace

// Both limits are allowed: for a natural person 919 and 970 throw, 920 and 969 pass. Other
// emitters pass with any series.
void TeDoc_NFe::validarSeriePessoaFisica(int Serie, bool EmitentePessoaFisica) {
  if (EmitentePessoaFisica && (Serie < 920 || Serie > 969))
    throw Exception("Atenção! Série " + IntToStr(Serie) +
                    " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre 920 "
                    "e 969");
}

// The query looks for the offence, not for the category: it returns a row when an invoice of
// origin 'ES' has a category that does not update stock on entry and has no movement type for
// cancellation. No row therefore means the invoice passes, also when it has no entry note at all.
void TeDoc_NFe::validarCategoriaNotaEntrada(double id_nota_fiscal) {
  Nucleo->exibirLog("Validando Categoria da Nota de Entrada", clBlack);
  auto q = framework::ConsultaAvulsa(
      "SELECT C.ID_CATEGORIA_NOTA_ENTRADA, C.DESCRICAO\n"
      "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_MAT.NOTA_ENTRADA E, NORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
      " WHERE E.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND C.ID_CATEGORIA_NOTA_ENTRADA = E.ID_CATEGORIA_NOTA_ENTRADA\n"
      "   AND N.ORIGEM = 'ES' AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N' AND C.TIPO_MOVIMENTACAO_CANCELAMENTO IS NULL\n"
      "   AND N.ID_NOTA_FISCAL = :ID");
  q->ParamByName("ID")->SetAsFloat(id_nota_fiscal);
  q->Open();
  if (!q->IsEmpty())
    throw Exception(
        "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
        "Categoria da Nota!\rCategoria de Entrada: " +
        q->Fields(0)->AsString() + "-" + q->Fields(1)->AsString());
  Nucleo->exibirLog("Categoria da Nota de Entrada Validada!!", clBlack);
}

// While one invoice's text is built: its reads share one snapshot of the data, and what its
// groups look up about the invoice is read once.
struct TeDoc_NFe::LeituraNFeTX2 {
  TeDoc_NFe& familia;
  // Built before the constructor's body runs, so the first query below already reads inside the
  // snapshot. Keep it ahead of any read.
  oracle::ReadSnapshot leitura;
  NotaTX2 nota;
  // The reading that was active before this one. The destructor puts it back, so readings may nest
  // as long as they end in reverse order.
  LeituraNFeTX2* anterior;
  LeituraNFeTX2(TeDoc_NFe& dona, int id)
      : familia(dona), leitura(dona.SecaoNFe("Q_DadosNotaTX2")->Database()->Session()), anterior(dona.leituraTX2_) {
    TQuery* q = familia.SecaoNFe("Q_DadosNotaTX2");
    q->Close();
    q->ParamByName("id_nota")->SetAsInteger(id);
    q->Open();
    Fecha f{q};
    // Set even when the query finds no row, so notaTX2 still recognises the invoice.
    nota.id = id;
    if (!q->IsEmpty()) {
      static edoc::CampoGuardado modelo("MODELO"), tipo("TIPO_DOCUMENTO"), empresa("CODIGO_EMPRESA"),
          cnpj("CNPJ_INTERMEDIADOR"), perfil("IDENTIFICACAO_PERFIL"), numero("NUMERO_DOCUMENTO"), referencias("REFERENCIAS"),
          exportacaoItens("EXPORTACAO_ITENS"), importacaoItens("IMPORTACAO_ITENS"), duplicatas("DUPLICATAS"),
          autorizados("AUTORIZADOS"), exportacao("EXPORTACAO"), observacao("OBSERVACAO"), cartao("CARTAO");
      // A null column becomes an empty string.
      auto texto = [q](edoc::CampoGuardado& c) {
        const TField* f = c.De(q);
        return f->IsNull() ? std::string() : f->AsString();
      };
      // These columns are counts or flags; anything above zero means that the invoice has rows for
      // that group.
      auto tem = [q](edoc::CampoGuardado& c) { return c.De(q)->AsInteger() > 0; };
      nota.modelo = texto(modelo);
      // An invoice without a model is treated as model 55.
      if (nota.modelo.empty()) nota.modelo = "55";
      nota.tipo = tipo.De(q)->AsFloat();
      nota.empresa = empresa.De(q)->AsFloat();
      nota.cnpjIntermediador = texto(cnpj);
      nota.perfil = texto(perfil);
      nota.numero = texto(numero);
      nota.referencias = tem(referencias);
      nota.exportacaoItens = tem(exportacaoItens);
      nota.importacaoItens = tem(importacaoItens);
      nota.duplicatas = tem(duplicatas);
      nota.autorizados = tem(autorizados);
      nota.exportacao = tem(exportacao);
      nota.observacao = tem(observacao);
      nota.cartao = tem(cartao);
    }
    // Done last: if a read above throws, the destructor does not run, and the family must not be
    // left pointing at a half-built reading.
    familia.leituraTX2_ = this;
  }
  ~LeituraNFeTX2() { familia.leituraTX2_ = anterior; }
};

// Returns null when no text is being built or when another invoice is asked for, and callers then
// query for themselves. The pointer is good only while the LeituraNFeTX2 it comes from exists.
const TeDoc_NFe::NotaTX2* TeDoc_NFe::notaTX2(double id_nota_fiscal) const {
  return leituraTX2_ && leituraTX2_->nota.id == id_nota_fiscal ? &leituraTX2_->nota : nullptr;
}

// Builds the whole text in a local buffer and hands it to NFe at the end. The order matters: the
// header comes first because the access key, both checks and the intermediary's line come from it;
// the payment follows the items and may still remove that header line; the e-mail lines and SALVAR
// close the text.
void TeDoc_NFe::gerarTX2NFe(TNFe& NFe, bool gravar) {
  const int id = NFe.id_nota;
  // Must live until the method ends: the groups, the payment and the e-mail lines all look the
  // invoice up through notaTX2.
  LeituraNFeTX2 leitura(*this, id);
  const NotaTX2& nota = leitura.nota;
  if (!Q_ParametrosVendas->Active()) abrirParametrosVendas();
  const bool temVendas = !Q_ParametrosVendas->IsEmpty();
  // Without a screen there is no printer preference and no environment label.
  std::string impressora;
  TQuery* preferencias = Vista->preferenciasUsuario();
  if (preferencias && preferencias->Active() && !preferencias->IsEmpty() &&
      preferencias->FieldByName("UTILIZA_IMPRESSAO_EDOC")->AsInteger() == 1 &&
      Vista->impressoraEscolhida() > 0)
    impressora = preferencias->FieldByName("IMPRESSORA")->AsString();
  // The first letter of the screen's label, in upper case, is the environment: a label such as "1
  // - homologação" gives "H". Without any letter it stays "P".
  std::string ambiente = "P";
  for (char c : Vista->ambiente())
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ambiente = UpperCase(std::string(1, c));
      break;
    }
  const std::string modelo = modeloDocumentoNota(id);

  // the lines go straight into the text kept, which is the invoice's once it is whole
  TTextoTX2 texto;
  // The previous text serves as the estimate, with floors of 256 lines and 8192 bytes. A small or
  // missing previous text thus reserves 256 + 8 = 264 lines and 8192 + 512 = 8704 bytes. It is
  // only a reservation, so a wrong guess does not change the text.
  texto.reserve(static_cast<size_t>(std::max(linhasUltimoTexto_, 256)) + 8,  // with the e-mail lines and the end
                std::max<size_t>(bytesUltimoTexto_, 8192) + 512);
  edoc::LinhasTX2 lista(texto);
  TQuery* cab = SecaoNFe("Q_TagsNFe");
  static edoc::CampoGuardado naoEnvia("NAO_ENVIAR_TRANSP_OP_INTERMUN"), tipoPessoa("TIPO_PESSOA"), idA03("ID_A03"),
      tpNF("tpNF_B11"), serie("serie_B07");
  // Opened once or twice: the hash is made from the access key, and the key is read from this same
  // header. The first opening passes an empty hash; the second follows only when there is a hash
  // to write.
  auto abreCabecalho = [&](const std::string& hash) {
    cab->Close();
    cab->ParamByName("id_nota")->SetAsInteger(id);
    cab->ParamByName("AMBIENTE")->SetAsString(ambiente);
    cab->ParamByName("NAO_ENVIA_TRANSP")
        ->SetAsInteger(temVendas ? naoEnvia.De(Q_ParametrosVendas)->AsInteger() : 0);
    cab->ParamByName("impressora_edoc")->SetAsString(impressora);
    cab->ParamByName("hashCSRT")->SetAsString(hash);
    cab->Open();
  };
  // The billing section below takes its environment from this query, so it has to be open by then.
  if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
  abreCabecalho("");
  // One closer is enough for both openings, as they use the same query.
  Fecha fechaCab{cab};
  if (cab->IsEmpty()) throw Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
  // The header writes 'NFe' in front of the key, and that prefix is taken off here.
  NFe.chave_acesso = Nucleo->extrairChaveAcesso(idA03.De(cab)->AsString(), "NFe");
  const std::string hash = Nucleo->hashCSRT(NFe.chave_acesso);
  if (!hash.empty()) abreCabecalho(hash);

  // Type 0 is an entry. Both checks throw before the first line is written. Without sales
  // parameters the emitter's kind is unknown and the series check passes.
  if (tpNF.De(cab)->AsInteger() == 0) validarCategoriaNotaEntrada(id);
  validarSeriePessoaFisica(serie.De(cab)->AsInteger(), temVendas && tipoPessoa.De(Q_ParametrosVendas)->AsString() == "F");
  lista.Add("INCLUIR");
  Nucleo->incluirCamposTX2(lista, cab, Linhas(cab));
  // Marks where the header ends, so that incluirPagamentoTX2 searches these lines and not the
  // items. It has to be set before the payment is written.
  leitura.nota.linhasCabecalho = lista.Count();

  // Closes first, so the new values take effect, and leaves the query open: the caller must hold a
  // Fecha on it.
  auto secao = [&](const std::string& nome, std::initializer_list<std::pair<const char*, Variant>> p) {
    TQuery* q = SecaoNFe(nome);
    q->Close();
    for (const auto& [n, v] : p) Define(q, n, v);
    q->Open();
    return q;
  };
  // A group the invoice has no row for is not asked for.
  const bool exportacao = nota.exportacaoItens;
  // Every kind of reference has its own section, and each row becomes an Nref part of its own.
  for (const edoc::tx2nfe::Secao& r : edoc::tx2nfe::Referencias()) {
    if (!nota.referencias) break;
    TQuery* q = secao(r.nome, {{"id_nota", Variant(id)}});
    Fecha f{q};
    for (; !q->Eof(); q->Next()) {
      lista.Add("INCLUIRPARTE=Nref");
      Nucleo->incluirCamposTX2(lista, q, Linhas(q));
      lista.Add("SALVARPARTE=Nref");
    }
  }
  if (nota.duplicatas) {
    TQuery* fatura = secao("Q_TagsNFeFatura", {{"id_nota", Variant(id)},
                                               {"ambiente", Nucleo->Q_Parametros->FieldByName("IDENTIFICACAO_AMBIENTE_NFE")->Value()}});
    Fecha f{fatura};
    // The billing row is a sum over the instalments above zero. With none of those there is no
    // row, and no instalment lines are asked for either.
    if (!fatura->IsEmpty()) {
      lista.Add("INCLUIRCOBRANCA");
      Nucleo->incluirCamposTX2(lista, fatura, Linhas(fatura));
      lista.Add("SALVARCOBRANCA");
      TQuery* dup = secao("Q_TagsNFeDuplicatas", {{"id_nota", Variant(id)}});
      Fecha fd{dup};
      for (; !dup->Eof(); dup->Next()) {
        lista.Add("INCLUIRCOBRANCA");
        Nucleo->incluirCamposTX2(lista, dup, Linhas(dup));
        lista.Add("SALVARCOBRANCA");
      }
    }
  }
  // These two write their fields straight into the invoice, without part markers, and just the
  // first row is used.
  for (const auto& [nome, tem] : {std::pair<const char*, bool>{"Q_TagsNFeExportacao", nota.exportacao},
                                  {"Q_ObsCont", nota.observacao}}) {
    if (!tem) continue;
    TQuery* q = secao(nome, {{"id_nota", Variant(id)}});
    Fecha f{q};
    if (!q->IsEmpty()) Nucleo->incluirCamposTX2(lista, q, Linhas(q));
  }
  if (nota.autorizados) incluirAutorizadosXML(lista, id);

  TQuery* itens = secao("Q_TagsNFeItem", {{"id_nota_fiscal", Variant(id)},
                                          {"MODELO_DOC", Variant(modelo)},
                                          {"AMBIENTE", Variant(std::string("P"))}});
  {
    // The block closes the items before the payment group starts.
    Fecha f{itens};
    // Looked up once, as the lookup searches by name and the answer is the same for all items.
    const auto& linhas = Linhas(itens);
    for (; !itens->Eof(); itens->Next()) {
      lista.Add("INCLUIRITEM");
      Nucleo->incluirCamposTX2(lista, itens, linhas);
      // A section's statement puts its key after all the fields, so the last column is the item's
      // id, whatever the number of fields.
      const int item = itens->Fields(itens->FieldCount() - 1)->AsInteger();
      // The import and export groups belong inside the item, so they have to come before
      // SALVARITEM.
      if (nota.importacaoItens) incluirDeclaracaoImportacaoTX2(lista, item);
      if (exportacao) {
        incluirTagsExportacaoItem(lista, item);
        incluirGrupoExportacaoTX2(lista, item);
      }
      lista.Add("SALVARITEM");
    }
  }
  incluirPagamentoTX2(lista, id);
  // Taken before the move below empties `texto`; they size the next invoice's buffer.
  linhasUltimoTexto_ = lista.Count();
  bytesUltimoTexto_ = texto.Texto().size();
  // Until here NFe.NFe is untouched, so an exception in any group leaves the former text in place.
  // `lista` writes into the moved text and must not be used after this.
  NFe.NFe = std::move(texto);
  incluirEmailNFe(NFe);
  // Closes the INCLUIR from the start and so has to be the last line.
  NFe.NFe.push_back("SALVAR");
  if (gravar) gravarTX2NFe(NFe);
}

// A list of one, so no transaction is begun for it.
void TeDoc_NFe::gravarTX2NFe(const TNFe& NFe) { gravarTX2NFe(std::vector<TNFe>{NFe}); }

void TeDoc_NFe::gravarTX2NFe(const std::vector<TNFe>& notas) {
  if (notas.empty()) return;
  // Declared outside the try so that the handler can reach them. If making the query fails,
  // `propria` is still false and the null `db` is not touched.
  std::unique_ptr<TQuery> q;
  TDatabase* db = nullptr;
  bool propria = false;
  try {
    q = framework::ConsultaAvulsa("UPDATE NORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :tx2 WHERE ID_NOTA_FISCAL = :id");
    db = q->Database();
    // A transaction is begun for two or more invoices, and only when the caller has none open. It
    // makes the batch all or nothing: a failure at the third of five also drops the first two.
    // Inside the caller's transaction nothing is committed or rolled back here.
    propria = notas.size() > 1 && !db->InTransaction();
    if (propria) db->StartTransaction();
    for (const TNFe& NFe : notas) {
      q->ParamByName("tx2")->SetAsMemo(std::string(NFe.NFe.Texto()));
      q->ParamByName("id")->SetAsInteger(NFe.id_nota);
      q->ExecSQL();
    }
    if (propria) db->Commit();
  } catch (const std::exception&) {
    // the stored texts are copies for the user; the batch goes on without them
    try {
      // Has its own try because a failing rollback must not stop the batch either.
      if (propria && db->InTransaction()) db->Rollback();
    } catch (const std::exception&) {
    }
  }
}

void TeDoc_NFe::incluirAutorizadosXML(edoc::LinhasTX2 lista, int id_nota) {
  TQuery* q = SecaoNFe("Q_TagsNFeAutorizaXML");
  q->Close();
  q->ParamByName("id_nota")->SetAsInteger(id_nota);
  q->Open();
  Fecha f{q};
  for (; !q->Eof(); q->Next()) {
    lista.Add("INCLUIRPARTE=AUTXML");
    Nucleo->incluirCamposTX2(lista, q, Linhas(q));
    lista.Add("SALVARPARTE=AUTXML");
  }
}

// Writes one declaration, the first by id, even when the item has more. The ADI parts are nested
// in the DI part, so SALVARPARTE=DI has to come after the loop.
void TeDoc_NFe::incluirDeclaracaoImportacaoTX2(edoc::LinhasTX2 lista, int id_item_nota) {
  TQuery* di = SecaoNFe("Q_TagsNFeItemDI");
  di->Close();
  di->ParamByName("id_item_nota")->SetAsInteger(id_item_nota);
  di->Open();
  Fecha f{di};
  if (di->IsEmpty()) return;
  lista.Add("INCLUIRPARTE=DI");
  Nucleo->incluirCamposTX2(lista, di, Linhas(di));
  TQuery* adicoes = SecaoNFe("Q_TagsNFeItemDIAdicoes");
  adicoes->Close();
  // The last column is the declaration's own id, which links the additions to it; `di` must still
  // be open here.
  adicoes->ParamByName("id_item_nota_di")->SetValue(di->Fields(di->FieldCount() - 1)->Value());
  adicoes->Open();
  Fecha fa{adicoes};
  for (; !adicoes->Eof(); adicoes->Next()) {
    lista.Add("INCLUIRPARTE=ADI");
    Nucleo->incluirCamposTX2(lista, adicoes, Linhas(adicoes));
    lista.Add("SALVARPARTE=ADI");
  }
  lista.Add("SALVARPARTE=DI");
}

// Reads the export row that has no entry invoice key. Its fields go straight into the item, while
// rows with such a key are left to incluirGrupoExportacaoTX2.
void TeDoc_NFe::incluirTagsExportacaoItem(edoc::LinhasTX2 lista, int id_item_nota) {
  TQuery* q = SecaoNFe("Q_TagsNFeItemExportacao");
  q->Close();
  q->ParamByName("id_item_nota")->SetAsInteger(id_item_nota);
  q->Open();
  Fecha f{q};
  if (!q->IsEmpty()) Nucleo->incluirCamposTX2(lista, q, Linhas(q));
}

// Takes one of two forms. With no indirect export rows it writes a single detExport holding the
// drawback number, or nothing if there is none. With rows, each gets its own detExport with an
// ExportInd inside: two rows and drawback 123 give two parts, both with nDraw_I51=123.
void TeDoc_NFe::incluirGrupoExportacaoTX2(edoc::LinhasTX2 lista, int IdItemNota) {
  TQuery* Q_buscaDrawBack = ConsultaNFe(
      *this, "Q_buscaDrawBack", "SELECT NUMERO_DRAWBACK FROM NORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = :id_item_nota");
  // Empty stands for a missing item, a null and an empty number alike, and the callers write no
  // nDraw line for it.
  auto drawback = [Q_buscaDrawBack, IdItemNota]() {
    Q_buscaDrawBack->Close();
    Q_buscaDrawBack->ParamByName("id_item_nota")->SetAsInteger(IdItemNota);
    Q_buscaDrawBack->Open();
    Fecha f{Q_buscaDrawBack};
    return Q_buscaDrawBack->IsEmpty() || Q_buscaDrawBack->Fields(0)->IsNull() ? std::string()
                                                                             : Q_buscaDrawBack->Fields(0)->AsString();
  };
  TQuery* q = SecaoNFe("Q_DetExportIndireta");
  q->Close();
  q->ParamByName("id_item_nota")->SetAsInteger(IdItemNota);
  q->Open();
  Fecha f{q};
  if (q->IsEmpty()) {
    const std::string numero = drawback();
    if (numero.empty()) return;
    lista.Add("INCLUIRPARTE=detExport");
    lista.Add("nDraw_I51=" + numero);
    lista.Add("SALVARPARTE=detExport");
    return;
  }
  for (; !q->Eof(); q->Next()) {
    lista.Add("INCLUIRPARTE=detExport");
    const std::string numero = drawback();
    if (!numero.empty()) lista.Add("nDraw_I51=" + numero);
    lista.Add("INCLUIRPARTE=ExportInd");
    Nucleo->incluirCamposTX2(lista, q, Linhas(q));
    lista.Add("SALVARPARTE=ExportInd");
    lista.Add("SALVARPARTE=detExport");
  }
}

namespace {

bool CodigoPosterior(const std::string& tpag) { return tpag == "16" || tpag == "17" || tpag == "18" || tpag == "19"; }

}  // namespace

// Card payments come first and end the method; only without them is the general payment section
// used. `enviou` says whether the header names an intermediary. It feeds the queries and the YB
// group, so any change to it has to come before they are opened.
void TeDoc_NFe::incluirPagamentoTX2(edoc::LinhasTX2 Lista, int IdNotaFiscal) {
  std::string enviou = "0";
  // the intermediary's field is the header's: while an invoice's text is built, only its lines are read
  const NotaTX2* lida = notaTX2(IdNotaFiscal);
  // Inside a build the search stops at the header's last line; outside one, -1 sets no such limit.
  // A negative result means the field is absent.
  const int indice = Lista.IndiceDoCampo("INDINTERMED_B25C", lida ? lida->linhasCabecalho : -1);
  if (indice >= 0) {
    const std::string valor = Trim(Lista.ValueFromIndex(indice));
    // Anything but "1" counts as "0", and an empty value keeps the default "0".
    if (!valor.empty()) enviou = valor == "1" ? "1" : "0";
  }
  // The screen is asked first, then the server's status page, and "P" is the last resort. The
  // request to the server is made only when the screen gives nothing.
  std::string ambiente = Trim(Vista->ambiente());
  if (ambiente.empty()) {
    TStringList status;
    status.SetText(Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFCeStatus));
    ambiente = Trim(status.Values("AMBIENTE"));
  }
  if (ambiente.empty()) ambiente = "P";
  ambiente = ambiente.substr(0, 1);
  double empresa = 0;
  if (lida) {
    empresa = lida->empresa;
  } else {
    auto empresaNota = framework::ConsultaAvulsa("SELECT CODIGO_EMPRESA FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID");
    empresaNota->ParamByName("ID")->SetAsInteger(IdNotaFiscal);
    empresaNota->Open();
    empresa = empresaNota->IsEmpty() ? 0 : empresaNota->Fields(0)->AsFloat();
  }
  const std::string modelo = modeloDocumentoNota(IdNotaFiscal);
  const Variant vigencia = vigenciaPagamentoNFe("2020.006", modelo, ambiente, empresa);
  const double hoje = static_cast<double>(Now());
  // Without a date the rule counts as not in force.
  const bool vigente = !VarIsNull(vigencia) && hoje >= vigencia.AsDouble();
  const bool saida = tipoDocumentoNota(IdNotaFiscal) == 1;
  const std::string cnpjIntermediador = retornaCNPJIntermediadorNFe(IdNotaFiscal);
  const std::string perfil = retornaPerfilNFe(IdNotaFiscal);

  // Sets just the parameters that the statement has, so one list serves the card, general and YB
  // sections. `parametroId` is null for YB, which does not depend on an invoice. The caller closes
  // the query.
  auto abre = [&](const char* nome, const char* parametroId) {
    TQuery* q = SecaoNFe(nome);
    q->Close();
    if (parametroId) q->ParamByName(parametroId)->SetAsInteger(IdNotaFiscal);
    for (const auto& [n, v] : {std::pair<const char*, Variant>{"ENVIOU_B25C", Variant(enviou)},
                               {"CNPJ_INTERMED", Variant(cnpjIntermediador)},
                               {"ID_PERFIL", Variant(perfil)},
                               {"EMPRESA", Variant(empresa)},
                               {"MODELO_DOC", Variant(modelo)},
                               {"AMBIENTE", Variant(ambiente)}})
      if (TParam* p = q->Params().FindParam(n)) p->SetValue(v);
    q->Open();
    return q;
  };
  static edoc::CampoGuardado tpag("TPAG_YA02");
  // Judges the current row, so the query must be open and not empty. Codes 16 to 19 before the
  // rule's date send the invoice back to typing; that status is set before Abort, which ends the
  // build.
  auto recusaCodigo = [&](TQuery* q) {
    if (!CodigoPosterior(tpag.De(q)->AsString()) || vigente) return;
    Nucleo->exibirLog("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
                  (VarIsNull(vigencia) ? std::string() : DateTimeToStr(TDateTime(vigencia.AsDouble()))) +
                  " para o ambiente de " + ambiente + ".",
              clRed);
    setarSituacaoNFeDigitacao(IdNotaFiscal);
    Abort();
  };
  // Captures `enviou` by reference and so sees the value at the time of the call: once it is reset
  // to "0" further down, no YB group is written.
  auto grupos = [&](TQuery* pagamentos) {
    for (pagamentos->First(); !pagamentos->Eof(); pagamentos->Next()) {
      Lista.Add("INCLUIRPARTE=YA");
      Nucleo->incluirCamposTX2(Lista, pagamentos, Linhas(pagamentos));
      Lista.Add("SALVARPARTE=YA");
    }
    if (enviou != "1" || !saida || !vigente) return;  // only then the YB group is written
    TQuery* yb = abre("Q_Parte_YB", nullptr);
    Fecha f{yb};
    if (!yb->IsEmpty()) {
      Lista.Add("INCLUIRPARTE=YB");
      Nucleo->incluirCamposTX2(Lista, yb, Linhas(yb));
      Lista.Add("SALVARPARTE=YB");
    }
  };

  // only an invoice collected by card can have a card payment
  if (!lida || lida->cartao) {
    // The early return also means that the intermediary's header line stays as it is for card
    // payments.
    TQuery* cartao = abre("Q_TagsNFePagamentoCartao", "id_nota_fiscal");
    Fecha fc{cartao};
    if (!cartao->IsEmpty()) {
      recusaCodigo(cartao);
      grupos(cartao);
      return;
    }
  }
  const bool depoisDe2021 = !VarIsNull(vigencia) && vigencia.AsDouble() > static_cast<double>(EncodeDate(2021, 1, 1));
  const bool servidorAntes = VarIsNull(vigencia) || dataServidorLoteNFe() < vigencia.AsDouble();
  // Drops the intermediary's line when the rule has no date, when the date is 1 January 2021 or
  // earlier, or when the server's clock has not reached it. With a rule date of 5 April 2021 the
  // line goes on 4 April and stays from 5 April on.
  if ((!depoisDe2021 || servidorAntes) && indice >= 0) {
    // The index is still right because no line has been added or removed since it was found.
    Lista.Delete(indice);
    // Has to precede the opening below, which binds `enviou`, so that payment and header agree.
    enviou = "0";
  }
  TQuery* parte = abre("Q_ParteNFe", "ID_NOTA_FISCAL");
  Fecha fp{parte};
  // An empty section has no current row to judge; `grupos` then writes no YA part.
  if (!parte->IsEmpty()) recusaCodigo(parte);
  grupos(parte);
}

Variant TeDoc_NFe::vigenciaPagamentoNFe(const std::string& codigo, const std::string& modelo, const std::string& ambiente,
                                      double empresa) {
  return Nucleo->vigenciaNotaTecnicaLote(codigo, modelo, ambiente, 1, empresa);
}

double TeDoc_NFe::dataServidorLoteNFe() { return Nucleo->dataServidorLote(); }

// One query brings both kinds of address, marked 'D' for the recipient and 'T' for the carrier, in
// order of registration id. Two recipient addresses come out as "a,b" in Destinatarios.
void TeDoc_NFe::buscarEmailsNota(int IdNota, std::string& Destinatarios, std::string& Numero,
                               std::string& Transportadoras) {
  // The lists are appended to below, so whatever the caller left in them has to go first.
  Destinatarios.clear();
  Transportadoras.clear();
  Numero.clear();
  TQuery* q = ConsultaNFe(
      *this, "Q_EmailsNotaTX2",
      "SELECT 'D' TIPO, M.EMAIL, N.NUMERO_DOCUMENTO, M.ID_ENTIDADE_EMAIL\n"
      "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_VEN.ENTIDADE_EMAIL M\n"
      " WHERE M.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND M.TIPO_MAIL = 'FA' AND N.ID_NOTA_FISCAL = :ID\n"
      "UNION ALL\n"
      "SELECT 'T', M.EMAIL, N.NUMERO_DOCUMENTO, M.ID_ENTIDADE_EMAIL\n"
      "  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_VEN.TRANSPORTADORA T, NORVA_VEN.ENTIDADE_EMAIL M\n"
      " WHERE T.ID_ENTIDADE = N.SEQUENCIAL_TRANSPORTADORA AND M.ID_ENTIDADE = T.ID_ENTIDADE\n"
      "   AND M.TIPO_MAIL = 'FA' AND N.ID_NOTA_FISCAL = :ID\n"
      " ORDER BY 1, 4");
  q->Close();
  q->ParamByName("ID")->SetAsInteger(IdNota);
  q->Open();
  Fecha f{q};
  static edoc::CampoGuardado colunaEmail("EMAIL"), colunaTipo("TIPO");
  for (; !q->Eof(); q->Next()) {
    // An address is one value of one TX2 line: line breaks typed into it become blanks.
    const std::string email = Trim(JuntaLinhas(colunaEmail.De(q)->AsString()));
    if (email.empty()) continue;
    std::string& lista = colunaTipo.De(q)->AsString() == "D" ? Destinatarios : Transportadoras;
    lista += (lista.empty() ? "" : ",") + email;
  }
  if (const NotaTX2* n = notaTX2(IdNota)) {
    Numero = n->numero;
    return;
  }
  // Asked separately, because the address query returns no row, and so no number, for an invoice
  // without addresses.
  auto numero = framework::ConsultaAvulsa("SELECT NUMERO_DOCUMENTO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID");
  numero->ParamByName("ID")->SetAsInteger(IdNota);
  numero->Open();
  if (!numero->IsEmpty()) Numero = numero->Fields(0)->AsString();
}

void TeDoc_NFe::incluirEmailNFe(TNFe& NFe) {
  std::string destinatarios, numero, transportadoras;
  buscarEmailsNota(NFe.id_nota, destinatarios, numero, transportadoras);
  // When no address lines were added, the subject, text and PDF lines are left out too.
  if (!edoc::IncluiEnderecosEmail(NFe.NFe, destinatarios, transportadoras)) return;
  NFe.NFe.push_back("Assunto=NOTA FISCAL ELETRÔNICA : " + numero);
  NFe.NFe.push_back("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ");
  NFe.NFe.push_back("AnexaPDF=1");
}
