/*
 * Helpers for writing a stored document model to disk and sending the filled result to a printer.
 * A caller gets a new folder from PastaDaSaida, appends the result of NomeBase and hands the path
 * to GravaExclusivo. Bad input and failed writes raise, while a refused print is told to the user
 * and returned as false.
 */
#include "C_SaidaModelo.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "rtl/Exception.h"
#include "rtl/SysUtils.h"
#include "shell/Shell.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace printing {

namespace fs = std::filesystem;

// Returns the reference it was given, so the caller's string must outlive the result.
const std::string& SoConsulta(const std::string& sql, const std::string& nome) {
  size_t i = 0;
  for (;;) {
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    // At the end of the text compare sees an empty remainder, matches neither comment mark and the
    // loop ends.
    if (sql.compare(i, 2, "/*") == 0) {
      const size_t fim = sql.find("*/", i + 2);
      // An unclosed comment takes the rest of the text; no word is left and the check below
      // raises.
      i = fim == std::string::npos ? sql.size() : fim + 2;
    } else if (sql.compare(i, 2, "--") == 0) {
      const size_t fim = sql.find('\n', i);
      i = fim == std::string::npos ? sql.size() : fim + 1;
    } else {
      break;
    }
  }
  size_t fim = i;
  while (fim < sql.size() && std::isalpha(static_cast<unsigned char>(sql[fim]))) ++fim;
  const std::string palavra = UpperCase(sql.substr(i, fim - i));
  if (palavra != "SELECT" && palavra != "WITH")
    throw Exception("O comando da consulta \"" + nome + "\" do modelo não é uma consulta (SELECT ou WITH).");
  return sql;
}

std::string NomeBase(const std::string& nome) {
  std::string base = nome;
  const size_t barra = base.find_last_of("/\\");
  if (barra != std::string::npos) base.erase(0, barra + 1);
  if (base.empty() || base == "." || base == "..")
    throw EInOutError("O nome de arquivo \"" + nome + "\" do modelo não é válido.");
  return base;
}

void GravaExclusivo(const std::string& arquivo, const std::string& bytes) {
  // O_EXCL makes the call fail when the name is already taken, and 0600 limits the file to its
  // owner.
  const int fd = open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw EInOutError("Não foi possível criar o arquivo " + arquivo);
  size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n <= 0) {
      close(fd);
      throw EInOutError("Não foi possível gravar o arquivo " + arquivo);
    }
    // write may take fewer bytes than asked, so the next turn goes on from here.
    feito += static_cast<size_t>(n);
  }
  close(fd);
}

std::string Extensao(const std::string& arquivo) { return LowerCase(fs::path(arquivo).extension().string()); }

std::string NomeNumerado(const std::string& arquivo, const std::string& indice) {
  const fs::path p(arquivo);
  return (p.parent_path() / (p.stem().string() + "-" + indice + p.extension().string())).string();
}

std::string ArquivoDoCTe(const std::string& nome) {
  // The last hyphen counts: "nota-a.doc-17" becomes "nota-a-17.doc".
  const size_t traco = nome.rfind('-');
  if (traco == std::string::npos) return nome;
  return NomeNumerado(nome.substr(0, traco), nome.substr(traco + 1));
}

std::string PastaDaSaida(const std::string& pasta) {
  // mkdtemp replaces the six X in place, so `modelo` then holds the real folder name.
  std::string modelo = pasta + "modelo-XXXXXX";
  if (!mkdtemp(modelo.data())) throw EInOutError("Não foi possível criar a pasta temporária do documento");
  return modelo + "/";
}

bool ImprimeDocumento(const std::string& pdf, const std::string& impressora, int copias) {
  const shell::Result impressao = shell::Submit({"print", pdf, true, impressora, copias});
  if (impressao.accepted) return true;
  Application->MessageBox("Nenhuma impressora aceitou o documento " + pdf +
                              (impressao.answer.empty() ? "" : "\r" + impressao.answer),
                          mensagens::kAdvertencia, MB_ICONERROR | MB_OK);
  return false;
}

}  // namespace printing
