/*
 * Turns rows of a dataset into the JSON texts for registering slips and for asking for their
 * printing. Two constant tables say which column feeds which key and as what type;
 * InicializaMapeamentos makes the global lists from them, and this has to happen before a caller
 * passes those lists on. For a registration every title becomes one object of an array, completed
 * with messages cut from its observation text after the tags in it are replaced. For printing, one
 * object is made from the current row and the list of ids. Both go through PoeCampos, with Corpo
 * choosing between their formats.
 */
#include "U_DeDadosParaJSON.h"

#include <exception>

#include "db/DataSet.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "report/RDprint.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

// Both lists are null until InicializaMapeamentos runs and again after FinalizaMapeamentos.
TStringList* MapeamentoTitulo = nullptr;
TStringList* MapeamentoImpressao = nullptr;

namespace plugboleto {

namespace {

// An empty `coluna` means that no column feeds the key, which is then still written with the
// default of its type. A column that the dataset lacks is treated the same way.
struct Entrada {
  const char* coluna;
  const char* chave;
  TJSONTipoCampo tipo;
};

// The registration of a title, in the order its keys are put.
const Entrada kTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
};

const Entrada kImpressao[] = {{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}};

// Taking the array by reference lets N follow the table, so a new line in a table needs no count
// changed elsewhere.
template <size_t N>
TStringList* Lista(const Entrada (&entradas)[N]) {
  auto* lista = new TStringList(true);
  for (const Entrada& e : entradas) lista->AddObject(e.coluna, new TDeDadosParaJSON(e.coluna, e.chave, e.tipo));
  return lista;
}

// Frees each entry apart, so that one that fails leaves the others to be freed.
void Libera(TStringList*& lista) {
  // Makes a second call, or one without a list, harmless.
  if (!lista) return;
  for (int i = 0; i < lista->Count(); ++i) {
    try {
      TObject* entrada = lista->Objects(i);
      // The slot is emptied before the delete, so the list does not hold a freed pointer and has
      // nothing of this entry left to free when it is deleted itself.
      lista->SetObjects(i, nullptr);
      delete entrada;
    } catch (...) {
    }
  }
  delete lista;
  // The parameter is a reference to the global, so this lets InicializaMapeamentos build the list
  // again.
  lista = nullptr;
}

// Together with CampoInteiro it sorts the fields for tpNumeric; a text or date field is in neither
// group.
bool CampoFlutuante(const TField* f) {
  switch (f->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return false;
  }
}

bool CampoInteiro(const TField* f) {
  switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: return true;
    default: return false;
  }
}

// The two bodies differ in how they write text, floating numbers, times and money, so PoeCampo
// asks for the body as well as the type.
enum class Corpo { Titulo, Impressao };

// One entry put into `objeto` from the current row of `dados`.
void PoeCampo(TJSONPlugBoleto& objeto, const TDeDadosParaJSON& e, TDataSet* dados, Corpo corpo) {
  const std::string& chave = e.NomeColunaAPI();
  TField* f = e.NomeColunaDataSet().empty() ? nullptr : dados->FindField(e.NomeColunaDataSet());
  if (!f) {
    // A missing column still gives its key a value: "", 0, false or null by type. Money is the
    // exception, as it gets 0 in a registration and no key at all in a print request.
    switch (e.TipoDoCampoJSON()) {
      case tpString: objeto[chave] = ""; break;
      case tpNumeric: case tpInteger: objeto[chave] = 0; break;
      case tpBoolean: objeto[chave] = false; break;
      case tpDate: case tpDateTime: objeto[chave] = nullptr; break;
      case tpMoney:
        if (corpo == Corpo::Titulo) objeto[chave] = 0;
        break;
    }
    return;
  }
  switch (e.TipoDoCampoJSON()) {
    case tpString:
      // Only a registration has "Á" replaced, so "ÁGUA" goes out as "AGUA" there and unchanged in
      // a print request.
      objeto[chave] = corpo == Corpo::Titulo ? SubstituiTexto(f->AsString(), "Á", "A") : f->AsString();
      break;
    case tpNumeric:
      // The same floating column is a JSON string in a registration and a JSON number in a print
      // request. An integer column is a number in both, and a field of neither kind adds no key.
      if (CampoFlutuante(f)) {
        if (corpo == Corpo::Titulo)
          objeto[chave] = f->AsString();
        else
          objeto[chave] = f->AsFloat();
      } else if (CampoInteiro(f)) {
        objeto[chave] = f->AsLargeInt();
      }
      break;
    case tpInteger: objeto[chave] = f->AsLargeInt(); break;
    case tpBoolean: objeto[chave] = f->AsBoolean(); break;
    case tpDate:
      // The text is tested first, so that a blank field becomes JSON null and is not formatted as
      // a date.
      if (Trim(f->AsString()).empty())
        objeto[chave] = nullptr;
      else
        objeto[chave] = FormatDateTime("dd-mm-yyyy", f->AsDateTime());
      break;
    // Works as for tpDate, but the mark before the milliseconds depends on the body: 14:07:09 and
    // 250 ms end in "14:07:09.250" in a registration and in "14:07:09:250" in a print request.
    case tpDateTime:
      if (Trim(f->AsString()).empty())
        objeto[chave] = nullptr;
      else
        objeto[chave] = FormatDateTime(corpo == Corpo::Titulo ? "dd-mm-yyyy\"T\"hh:nn:ss.zzz" : "dd-mm-yyyy\"T\"hh:nn:ss:zzz",
                                       f->AsDateTime());
      break;
    case tpMoney:
      // The amount goes out as text with two decimals and grouped thousands, not as a number. A
      // field that is not floating, or a print request, adds no key.
      if (corpo == Corpo::Titulo && CampoFlutuante(f)) objeto[chave] = FormatFloat("#,##0.00", f->AsFloat());
      break;
  }
}

void PoeCampos(TJSONPlugBoleto& objeto, TStringList* mapeamento, TDataSet* dados, Corpo corpo) {
  // The cast passes over list entries that carry no mapping object.
  for (int i = 0; i < mapeamento->Count(); ++i)
    if (auto* e = dynamic_cast<TDeDadosParaJSON*>(mapeamento->Objects(i))) PoeCampo(objeto, *e, dados, corpo);
}

// The first value of a look-up by the title, empty when there is none.
std::string Consulta(const std::string& sql, const Variant& titulo) {
  // Only the first column of the first row counts, so where several rows can match, the ORDER BY
  // of the query decides which value is used.
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetValue(titulo);
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}

// The characters of a text, each kept whole.
std::vector<std::string> Caracteres(const std::string& texto) {
  std::vector<std::string> lista;
  for (size_t i = 0; i < texto.size();) {
    const size_t inicio = i;
    // Decode moves `i` past one character, which may take several bytes: "Só" gives "S" and "ó",
    // the latter two bytes long.
    rtl::detail::Decode(texto, i);
    lista.push_back(texto.substr(inicio, i - inicio));
  }
  return lista;
}

// 7-bit text: accents dropped, any other character outside ASCII as "?".
std::string Ascii(const std::string& texto) {
  std::string saida;
  // In UTF-8 a character outside ASCII has its first byte at 0x80 or above, so that byte is enough
  // to test, and the whole character becomes a single "?". The cast is needed because a plain char
  // may be negative.
  for (const std::string& c : Caracteres(TRDprint::SemAcentos(texto)))
    saida += static_cast<unsigned char>(c[0]) < 0x80 ? c : std::string("?");
  return saida;
}

}  // namespace

// A list that already exists is kept, so calling this again changes nothing and leaks nothing.
void InicializaMapeamentos() {
  if (!MapeamentoTitulo) MapeamentoTitulo = Lista(kTitulo);
  if (!MapeamentoImpressao) MapeamentoImpressao = Lista(kImpressao);
}

void FinalizaMapeamentos() {
  Libera(MapeamentoTitulo);
  Libera(MapeamentoImpressao);
}

std::string SubstituiTagsObservacao(std::string Texto, TDataSet* Titulos) {
  TField* campo = Titulos->FindField("SEQUENCIAL_TITULO_RECEBER");
  // When the dataset has no such column the look-ups are bound to null, which equals nothing in
  // SQL, so their tags are replaced by empty text.
  const Variant titulo = campo ? campo->Value() : Null();
  // A missing or null column reads as 0. That removes the rebate and protest sentences below,
  // while the fine still shows as zero with two decimals.
  auto numero = [&](const char* nome) {
    TField* f = Titulos->FindField(nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
  };
  try {
    // Each look-up is an argument and so runs whether or not its tag is in the text: every title
    // costs four queries, even with an empty observation. The order matters as well, because a
    // failure here leaves this tag and the later ones standing in the text. A title tied to
    // several invoices gets the one with the lowest SEQUENCIAL_NOTA_SAIDA.
    Texto = SubstituiTexto(Texto, "<numero nota>",
        Consulta("SELECT NS.NOTA_SAIDA FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_MAT.NOTA_SAIDA NS\n"
                 " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
                 "   AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA ORDER BY NS.SEQUENCIAL_NOTA_SAIDA",
                 titulo));
    Texto = SubstituiTexto(Texto, "<numero pedido>",
        Consulta("SELECT P.NUMERO_PEDIDO FROM NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_VEN.PEDIDO P\n"
                 " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
                 "   AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO ORDER BY P.SEQUENCIAL_PEDIDO",
                 titulo));
    Texto = SubstituiTexto(Texto, "<codigo cliente>",
        Consulta("SELECT CODIGO_CLIENTE FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
                 titulo));
    Texto = SubstituiTexto(Texto, "<codigo agente>",
        Consulta("SELECT CODIGO_REPRESENTANTE FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
                 titulo));
    const double abatimento = numero("DESCONTO_ABATIMENTO");
    Texto = SubstituiTexto(Texto, "<valor abatimento>",
        abatimento > 0 ? " Conceder Abatimento de R$" + FormatFloat(",0.00", abatimento) + " sobre o Valor do Título" : "");
    Texto = SubstituiTexto(Texto, "<valor_multa>", FormatFloat("####0.00", numero("VALOR_MULTA")));
    // With 5 the tag becomes "Sujeito a Protesto após 5 dias do Vencimento"; with 0 it disappears.
    const double protesto = numero("DIAS_PROTESTO");
    Texto = SubstituiTexto(Texto, "<dias protesto>",
        protesto > 0 ? "Sujeito a Protesto após " + FloatToStr(protesto) + " dias do Vencimento" : "");
  } catch (const std::exception&) {
    // a look-up that fails leaves the text as far as it got
  }
  return Texto;
}

std::vector<std::string> MensagensInstrucao(const std::string& Observacao) {
  std::vector<std::string> mensagens;
  if (Trim(Observacao).empty()) return mensagens;
  std::string texto;
  // Line breaks are dropped without a space in their place, so a sentence spread over lines
  // becomes one message.
  for (char c : Observacao)
    if (c != '\r' && c != '\n') texto += c;
  // Each message runs up to and including a full stop, and there are eight at most. Text after the
  // last stop is left out: "Pagar no banco. Sem desconto" gives only "Pagar no banco."
  while (mensagens.size() < 8) {
    const size_t ponto = texto.find('.');
    if (ponto == std::string::npos) break;
    std::string mensagem = Trim(texto.substr(0, ponto + 1));
    // The limit is 70 characters, not bytes, and ByteOffset finds where they end. Cutting before
    // Ascii runs keeps an accented letter from being split in the middle.
    mensagem = mensagem.substr(0, rtl::detail::ByteOffset(mensagem, 70));
    mensagens.push_back(Ascii(mensagem));
    texto.erase(0, ponto + 1);
  }
  return mensagens;
}

TJSONPlugBoleto ArrayBoletos(TDataSet* Titulos, TStringList* Mapeamento, TDataSet* Observacoes) {
  // Started as an array, so that a dataset without rows gives "[]" and not "null".
  TJSONPlugBoleto lista = TJSONPlugBoleto::array();
  // The walk starts at the first row whatever the current one was, and leaves the dataset at its
  // end.
  for (Titulos->First(); !Titulos->Eof(); Titulos->Next()) {
    TJSONPlugBoleto objeto = TJSONPlugBoleto::object();
    PoeCampos(objeto, Mapeamento, Titulos, Corpo::Titulo);
    std::string observacao;
    if (Observacoes) {
      // Closed and opened again for each title, so that the result is read anew while Titulos
      // stands on that title. Only the first row is used; without a dataset or a row the text
      // stays empty.
      Observacoes->Close();
      Observacoes->Open();
      if (!Observacoes->IsEmpty()) observacao = Observacoes->FieldByName("OBSERVACAO_BOLETO")->AsString();
    }
    const std::vector<std::string> mensagens = MensagensInstrucao(SubstituiTagsObservacao(observacao, Titulos));
    for (size_t n = 0; n < mensagens.size(); ++n) {
      if (mensagens[n].empty()) continue;
      // Messages count from 0 and keys from 1, with two digits: the first goes under
      // "TituloMensagem01" and the eighth under "TituloMensagem08".
      objeto[std::string(n < 9 ? "TituloMensagem0" : "TituloMensagem") + std::to_string(n + 1)] = mensagens[n];
    }
    lista.push_back(std::move(objeto));
  }
  return lista;
}

}  // namespace plugboleto

void montarJSONBoletos(TDataSet* Titulos, TStringList* Mapeamento, std::string& Json, TDataSet* Observacoes) {
  // Without a dataset Json keeps what it held, so a caller cannot take a filled Json as proof that
  // something was built.
  if (!Titulos) return;
  Json = plugboleto::ArrayBoletos(Titulos, Mapeamento, Observacoes).dump();
}

void montarJSONImpressao(TDataSet* Titulos, TStringList* Mapeamento, std::string& Json, const TStringList& IdsIntegracao) {
  if (!Titulos) return;
  TJSONPlugBoleto objeto = TJSONPlugBoleto::object();
  // Reads the row the dataset stands on and does not move it, unlike ArrayBoletos, so the caller
  // has to place it first.
  plugboleto::PoeCampos(objeto, Mapeamento, Titulos, plugboleto::Corpo::Impressao);
  // An empty id list still gives "Boletos" as an empty array.
  TJSONPlugBoleto boletos = TJSONPlugBoleto::array();
  for (int i = 0; i < IdsIntegracao.Count(); ++i) boletos.push_back(IdsIntegracao[i]);
  objeto["Boletos"] = std::move(boletos);
  Json = objeto.dump();
}
