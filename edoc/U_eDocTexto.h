#pragma once
// Small text pieces the manager's operations share when they read the Manager eDoc's answers and
// build their statements.
#include <string>

#include "rtl/SysUtils.h"

namespace edoc {

inline bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// "|" and ";" as blanks, trimmed: a status answer's piece as a label shows it.
inline std::string Limpo(std::string t) {
  for (char& c : t)
    if (c == '|' || c == ';') c = ' ';
  return Trim(t);
}

// The text up to its first line break.
inline std::string PrimeiraLinha(const std::string& texto) {
  const size_t fim = texto.find_first_of("\r\n");
  return fim == std::string::npos ? texto : texto.substr(0, fim);
}

// Digits only, and at least one.
inline bool SoDigitos(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// An access key as the authority writes it: 44 digits, or upper-case letters where an
// alphanumeric CNPJ has them.
inline bool ChaveAcessoValida(const std::string& chave) {
  return chave.size() == 44 && chave.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

// The file `nome` + `extensao` in the folder `pasta` for a document's key (`chave` true) or its
// number: a name that is no key (no number) is refused, so the file stays in its folder.
inline std::string ArquivoDoDocumento(const std::string& pasta, const std::string& nome, const std::string& extensao,
                                      bool chave = true) {
  if (chave ? !ChaveAcessoValida(nome) : !SoDigitos(nome))
    throw Exception(std::string(chave ? "Chave de acesso inválida" : "Número de documento inválido") +
                    " para nome de arquivo: " + nome);
  return pasta + (pasta.empty() || pasta.back() == '/' ? "" : "/") + nome + extensao;
}

// A whole number (a batch, an id) as its digits.
inline std::string TextoInteiro(double numero) { return std::to_string(static_cast<long long>(numero)); }

// The SQL of the digits alone of the expression `expressao`.
inline std::string SoNumeroSql(const std::string& expressao) { return "NORVA.SO_NUMERO(" + expressao + ")"; }
// The SQL of a CNPJ or CPF without its mask: its digits and the letters of an alphanumeric CNPJ.
inline std::string SemMascaraCnpjSql(const std::string& expressao) {
  return "TRANSLATE(" + expressao + ", '#./- ', '#')";
}

}  // namespace edoc
