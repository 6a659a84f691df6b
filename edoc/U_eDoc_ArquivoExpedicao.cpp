// The expedition files. The formats are read once per file (one per column position) and the
// values formatted in process with the database's own routines for TO_CHAR, TO_DATE, LPAD, RPAD and
// TRIM, so that a file of thousands of cells costs no statement per cell and reads as the
// statements would write it.
#include "U_eDoc_ArquivoExpedicao.h"

#include <fstream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/EditMask.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "oracle/Nls.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

namespace {

const oracle::Nls& Sessao() {
  static const oracle::Nls nls;
  return nls;
}

bool Comeca(const std::string& s, const char* prefixo) { return s.rfind(prefixo, 0) == 0; }

// Characters of a UTF-8 text, as LENGTH, LPAD and RPAD count them.
size_t Caracteres(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `n` characters of `s`.
std::string Primeiros(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t vistos = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && vistos++ == n) break;
  return s.substr(0, i);
}

// Oracle's TRIM: blanks only, at both ends.
std::string TiraBrancos(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void Troca(std::string& s, char de, char para) {
  for (char& c : s)
    if (c == de) c = para;
}

// A number mask prepared once: formatarNumeroMascara of any value.
class MascaraNumero {
 public:
  explicit MascaraNumero(const std::string& mascara) : virgula_(mascara.find(',') != std::string::npos) {
    std::string m = StringReplace(mascara, ",", ".", rfReplaceAll);
    m = StringReplace(m, "FM", "", rfReplaceAll);
    largura_ = Caracteres(m);
    if (largura_ == 0) return;  // LENGTH of an empty mask is null: so is the whole result
    try {
      modelo_.emplace("FM" + m);
    } catch (const std::exception& e) {
      erro_ = e.what();
    }
  }
  std::string Formata(double valor) const {
    if (largura_ == 0) return "";
    if (!modelo_) throw Exception(erro_);
    std::string texto;
    modelo_->Format(oracle::Decimal::FromDouble(valor), Sessao(), texto);
    // LPAD to the mask's length cuts a longer text and pads a shorter one, which TRIM takes away
    std::string r = TiraBrancos(Caracteres(texto) > largura_ ? Primeiros(texto, largura_) : texto);
    if (virgula_) Troca(r, '.', ',');
    return r;
  }

 private:
  bool virgula_;
  size_t largura_ = 0;
  std::optional<oracle::NumberModel> modelo_;
  std::string erro_;
};

std::string FormataDataHora(const std::string& valor, const std::string& mascara) {
  if (valor.empty() || mascara.empty()) return "";
  const double data = oracle::ParseDate(valor, "DD/MM/YYYY HH24:MI:SS", Sessao(), Now());
  return oracle::FormatDate(data, StringReplace(mascara, ",", ".", rfReplaceAll), Sessao());
}

std::string Espacos(const std::string& formato, std::string valor) {
  const size_t largura = Caracteres(formato);
  if (largura == 0) return "";  // RPAD to 0 is null
  if (valor.empty()) valor = " ";
  const size_t n = Caracteres(valor);
  return n >= largura ? Primeiros(valor, largura) : valor + std::string(largura - n, ' ');
}

bool Numerico(TFieldType t) {
  // every NUMBER column reads as a float on the original's connection, whatever its scale
  switch (t) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftInteger: case ftSmallint: case ftWord:
    case ftLargeint: case ftAutoInc:
      return true;
    default:
      return false;
  }
}

}  // namespace

// One column of the file: its field, caption, format and kind.
struct TeDoc_ArquivoExpedicao::Escrita {
  struct Coluna {
    TField* campo;
    std::string nome, formato;
    bool numerica, fixo, data, hora, zeros, numeroNoFormato, mascara;
    MascaraNumero numero;
  };
  std::vector<Coluna> colunas;
  size_t atual = 0;  // the column being written

  Escrita(TeDoc_ArquivoExpedicao& dono, TDataSet* Dados, double IdLayout) {
    colunas.reserve(Dados->FieldCount());
    for (int i = 0; i < Dados->FieldCount(); ++i) {
      TField* f = Dados->Fields(i);
      const std::string nome = f->DisplayLabel();
      dono.campoAtualLayout = std::to_string(i + 1) + " - " + nome;
      TQuery* q = dono.Q_LocalizaFormatoCampo;
      q->Close();
      q->ParamByName("ID_LAYOUT")->SetAsFloat(IdLayout);
      q->ParamByName("VALOR")->SetAsInteger(i + 1);
      q->Open();
      const std::string formato = q->IsEmpty() ? std::string() : q->FieldByName("FORMATO")->AsString();
      q->Close();
      colunas.push_back({f, nome, formato, Numerico(f->DataType()), Comeca(nome, "Texto Fixo"), Comeca(nome, "Data"),
                         AnsiUpperCase(nome).find("HORA") != std::string::npos, Comeca(nome, "Zeros"),
                         Comeca(formato, "0") || Comeca(formato, "9"), formato.find('9') != std::string::npos,
                         MascaraNumero(formato)});
    }
  }

  // The number rule: the formatted value, one blank for a null one whose mask begins with "9".
  static std::string Numero(const Coluna& c) {
    const bool nulo = c.campo->IsNull();
    std::string t = c.numero.Formata(nulo ? 0 : c.campo->AsFloat());
    return nulo && Comeca(c.formato, "9") ? " " : t;
  }

  // The date reformatting and the edit mask of a column's text.
  static std::string Final(const Coluna& c, const std::string& b, bool comMascara) {
    TDateTime d;
    if (TryStrToDate(b, d)) return FormatDateTime(c.formato, d);
    if (comMascara && c.mascara && !c.fixo) return db::detail::FormatMaskText(c.formato + ";1; ", b);
    return b;
  }

  // The whole rule of a text column (fixed width, the first column of the separated types, CSV).
  static std::string Completa(const Coluna& c) {
    std::string b;
    if (c.fixo)
      b = c.formato;
    else if (c.data)
      b = c.campo->AsString();
    else if (c.hora)
      b = FormataDataHora(c.campo->AsString(), c.formato);
    else if (c.numeroNoFormato)
      b = c.numero.Formata(c.campo->IsNull() ? 0 : c.campo->AsFloat());
    else
      b = Espacos(c.formato, c.campo->AsString());
    return Final(c, b, true);
  }

  // The base text of a text column of the separated types.
  static std::string BaseSeparada(const Coluna& c, char separador, bool tipoT) {
    std::string b;
    if (c.fixo) {
      b = c.formato;
      if (!tipoT) Troca(b, separador, ' ');
    } else if (tipoT && c.zeros) {
      b = c.formato;
    } else if (c.hora) {
      b = FormataDataHora(c.campo->AsString(), c.formato);
    } else if (c.zeros) {
      b = c.formato;
    } else {
      b = c.campo->AsString();
      Troca(b, ',', '.');
    }
    return b;
  }
};

TeDoc_ArquivoExpedicao::TeDoc_ArquivoExpedicao(TComponent* AOwner) : TComponent(AOwner) {
  SetName("eDoc_ArquivoExpedicao");
  Q_LocalizaFormatoCampo = framework::CriaConsulta(
      this, "Q_LocalizaFormatoCampo",
      "SELECT FORMATO FROM (\n"
      "  SELECT ROWNUM NUMERO, X.* FROM (\n"
      "    SELECT C.CAMPO, C.FORMATO, C.ORDEM, V.DESCRICAO, V.PERMITE_EDICAO\n"
      "      FROM NORVA_VEN.LAYOUT_EXP_REC_CAMPOS C, NORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP V\n"
      "     WHERE V.CAMPO = C.CAMPO AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT\n"
      "     ORDER BY C.ORDEM) X)\n"
      " WHERE NUMERO = :VALOR");
}

void TeDoc_ArquivoExpedicao::completarComEspacos(const std::string& Formato, const Variant& Valor,
                                                 std::string& Resultado) {
  Resultado = Espacos(Formato, Valor.IsNull() ? std::string() : VarToStr(Valor));
}

std::string TeDoc_ArquivoExpedicao::formatarNumeroMascara(const std::string& Mascara, double Valor) {
  return MascaraNumero(Mascara).Formata(Valor);
}

std::string TeDoc_ArquivoExpedicao::formatarDataMascara(const std::string& Valor, const std::string& Mascara) {
  return FormataDataHora(Valor, Mascara);
}

namespace {

void Grava(const std::string& arquivo, const std::string& bytes) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"" + arquivo + "\"");
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw EInOutError("Erro ao gravar o arquivo \"" + arquivo + "\"");
}

// A value of a separated file keeps to its column: line breaks become blanks, and so does the
// file's own separator (the comma of type "T" becomes a point, as its values' commas do).
void SoNaColuna(std::string& v, char separador) {
  for (char& c : v)
    if (c == '\r' || c == '\n' || (separador != 0 && separador != ',' && c == separador))
      c = ' ';
    else if (separador == ',' && c == ',')
      c = '.';
}

// A CSV field as RFC 4180 writes one that holds the separator, a quote or a line break.
std::string CampoCSV(const std::string& v) {
  if (v.find_first_of(";\"\r\n") == std::string::npos) return v;
  std::string r = "\"";
  for (char c : v) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

}  // namespace

void TeDoc_ArquivoExpedicao::gravarArquivoLayout(TDataSet* Dados, const std::string& Tipo, double IdLayout,
                                                 const std::string& Arquivo) {
  Escrita e(*this, Dados, IdLayout);
  std::string texto;
  const char t = Tipo.size() == 1 ? Tipo[0] : 0;
  const char separador = t == 'P' ? ';' : t == 'I' ? '|' : t == 'T' ? ',' : 0;
  if (t == 'F' || separador) {
    try {
      for (; !Dados->Eof(); Dados->Next()) {
        for (e.atual = 0; e.atual < e.colunas.size(); ++e.atual) {
          const auto& c = e.colunas[e.atual];
          const bool primeira = e.atual == 0;
          std::string v;
          if (t == 'F') {
            v = c.numerica ? Escrita::Numero(c) : Escrita::Completa(c);
          } else if (t == 'T') {
            if (c.numerica)
              v = primeira ? Escrita::Numero(c) : c.numero.Formata(c.campo->IsNull() ? 0 : c.campo->AsFloat());
            else
              v = primeira ? Escrita::BaseSeparada(c, separador, true)
                           : Escrita::Final(c, Escrita::BaseSeparada(c, separador, true), false);
          } else if (c.numerica) {
            v = Escrita::Numero(c);
          } else {
            v = Trim(primeira ? Escrita::Completa(c) : Escrita::Final(c, Escrita::BaseSeparada(c, separador, false), true));
          }
          SoNaColuna(v, separador);
          if (t == 'F') {
            texto += v;
          } else {
            texto += Trim(primeira ? v : std::string(1, separador) + v);
          }
        }
        texto += "\r\n";
      }
    } catch (const std::exception&) {
      const auto& c = e.colunas[e.atual];
      campoAtualLayout = std::to_string(e.atual + 1) + " - " + c.nome;
      throw;
    }
  }
  Grava(Arquivo, TEncoding::ANSI().GetBytes(texto));
}

void TeDoc_ArquivoExpedicao::gravarArquivoCSV(TDataSet* Dados, double IdLayout, const std::string& Arquivo) {
  Escrita e(*this, Dados, IdLayout);
  std::string texto;
  for (size_t i = 0; i < e.colunas.size(); ++i) texto += (i ? ";" : "") + CampoCSV(e.colunas[i].nome);
  texto += "\r\n";
  try {
    for (; !Dados->Eof(); Dados->Next()) {
      for (e.atual = 0; e.atual < e.colunas.size(); ++e.atual) {
        const auto& c = e.colunas[e.atual];
        const std::string v = c.numerica ? Escrita::Numero(c) : Trim(Escrita::Completa(c));
        texto += (e.atual ? ";" : "") + CampoCSV(v);
      }
      texto += "\r\n";
    }
  } catch (const std::exception&) {
    campoAtualLayout = std::to_string(e.atual + 1) + " - " + e.colunas[e.atual].nome;
    throw;
  }
  Grava(Arquivo, TEncoding::ANSI().GetBytes(texto));
}

void TeDoc_ArquivoExpedicao::gravarArquivoJSON(TDataSet* Dados, double IdLayout, const std::string& Arquivo) {
  Escrita e(*this, Dados, IdLayout);
  nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
  try {
    for (; !Dados->Eof(); Dados->Next()) {
      nlohmann::ordered_json objeto = nlohmann::ordered_json::object();
      for (e.atual = 0; e.atual < e.colunas.size(); ++e.atual) {
        const auto& c = e.colunas[e.atual];
        if (c.numerica) {
          const double v = c.campo->AsFloat();
          if (v > -9e15 && v < 9e15 && v == static_cast<double>(static_cast<int64_t>(v)))
            objeto[c.nome] = static_cast<int64_t>(v);
          else
            objeto[c.nome] = v;
          continue;
        }
        std::string v = c.fixo ? c.formato : c.campo->AsString();
        TDateTime d;
        if (TryStrToDate(v, d)) v = FormatDateTime(c.formato, d);
        objeto[c.nome] = v;
      }
      linhas.push_back(std::move(objeto));
    }
  } catch (const std::exception&) {
    campoAtualLayout = std::to_string(e.atual + 1) + " - " + e.colunas[e.atual].nome;
    throw;
  }
  Grava(Arquivo, linhas.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
