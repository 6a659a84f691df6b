/*
 * Turns the saved text of a log box back into coloured lines, and copies lines from one box to
 * another. Text that does not start as RTF is added line by line in black; RTF is scanned once,
 * character by character, gathering a colour table and a current line that is written out at each
 * paragraph mark. Both routes end in the same helper, which sets the colour and style before
 * adding the line. Only the few control words needed for text, colour and bold are understood, and
 * the others are skipped.
 */
#include "U_eDoc_NFCeLog.h"

#include <cctype>
#include <vector>

#include "rtl/Classes.h"

namespace edoc {

namespace {

// One line of the log box being read back.
struct Linha {
  std::string texto;
  TColor cor = clBlack;
  TFontStyles estilo = 0;
};

void Adiciona(TRichEdit* caixa, const Linha& l) {
  caixa->SelAttributes()->SetColor(l.cor);
  caixa->SelAttributes()->SetStyle(l.estilo);
  caixa->Lines()->Add(l.texto);
}

}  // namespace

void CarregarLogRtf(TRichEdit* caixa, const std::string& texto) {
  if (texto.rfind("{\\rtf", 0) != 0) {
    TStringList linhas;
    linhas.SetText(texto);
    for (int i = 0; i < linhas.Count(); ++i) Adiciona(caixa, {linhas[i], clBlack, 0});
    return;
  }
  std::vector<TColor> cores{clBlack};  // \cf0 is the default colour
  Linha atual;
  // Depth 1 is the body of the document. Text in deeper groups, such as the colour table, never
  // reaches a line.
  int profundidade = 0;
  bool naTabelaCores = false;
  int r = 0, g = 0, b = 0;
  size_t i = 0;
  const size_t n = texto.size();
  while (i < n) {
    const char c = texto[i];
    if (c == '{') {
      ++profundidade;
      ++i;
      continue;
    }
    if (c == '}') {
      if (naTabelaCores) naTabelaCores = false;
      --profundidade;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < n && (texto[i + 1] == '\\' || texto[i + 1] == '{' || texto[i + 1] == '}')) {
        if (profundidade == 1) atual.texto += texto[i + 1];
        i += 2;
        continue;
      }
      size_t j = i + 1;
      while (j < n && std::isalpha(static_cast<unsigned char>(texto[j]))) ++j;
      const std::string palavra = texto.substr(i + 1, j - i - 1);
      size_t k = j;
      if (k < n && (texto[k] == '-' || std::isdigit(static_cast<unsigned char>(texto[k])))) ++k;
      while (k < n && std::isdigit(static_cast<unsigned char>(texto[k]))) ++k;
      const bool temNumero = k > j;
      const long numero = temNumero ? std::stol(texto.substr(j, k - j)) : 0;
      // A single blank after a control word ends it and is not text; a second blank would be.
      if (k < n && texto[k] == ' ') ++k;
      i = k;
      if (palavra == "colortbl") naTabelaCores = true;
      else if (naTabelaCores && palavra == "red") r = static_cast<int>(numero);
      else if (naTabelaCores && palavra == "green") g = static_cast<int>(numero);
      else if (naTabelaCores && palavra == "blue") b = static_cast<int>(numero);
      else if (profundidade != 1) continue;
      else if (palavra == "cf") atual.cor = numero >= 0 && static_cast<size_t>(numero) < cores.size() ? cores[numero] : clBlack;
      else if (palavra == "b") atual.estilo = temNumero && numero == 0 ? 0 : fsBold;
      else if (palavra == "par") {
        Adiciona(caixa, atual);
        // Only the text is cleared: colour and weight last until another control word changes
        // them.
        atual.texto.clear();
      } else if (palavra == "u") {
        // RTF writes the code as a signed 16-bit number, so values above 32767 arrive negative: -3
        // becomes 65533.
        atual.texto += ui::ToUtf8(static_cast<char32_t>(numero < 0 ? numero + 0x10000 : numero));
        if (i < n && texto[i] == '?') ++i;  // the character shown by readers without Unicode
      }
      continue;
    }
    if (naTabelaCores && c == ';') {
      // The empty first entry, in "\colortbl ;", follows a blank and is not stored, because
      // `cores` already starts with the default. An explicit black entry ends in a digit and is
      // stored, which keeps the \cf numbers in step. Red sits in the low byte: 255,0,0 gives
      // 0x0000FF.
      if (r || g || b || texto.compare(i - 1, 1, " ") != 0) cores.push_back(static_cast<TColor>(r | (g << 8) | (b << 16)));
      r = g = b = 0;
    } else if (profundidade == 1 && c != '\n' && c != '\r') {
      atual.texto += c;
    }
    ++i;
  }
  // A last line with no paragraph mark after it is still added.
  if (!atual.texto.empty()) Adiciona(caixa, atual);
}

void AcrescentarLinhas(TRichEdit* caixa, TRichEdit* origem) {
  TStrings* linhas = origem->Lines();
  for (int i = 0; i < linhas->Count(); ++i) {
    const ui::LineAttributes a = origem->LineAttributes(i);
    Adiciona(caixa, {(*linhas)[i], a.color, a.style});
  }
}

}  // namespace edoc
