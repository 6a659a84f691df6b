#pragma once
// What the printing tests stand on: the framework's environment (database, application, scripted
// user), a folder of their own, shell requests recorded, and a three-page report over table T.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/framework/Ambiente.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report/ppReport.h"

class Impressao : public Ambiente {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Table T (CODIGO, NOME) with `linhas` rows, and an open query over it.
  TQuery* TabelaT(int linhas);
  // A report over the query: one page per CODIGO (a group that breaks to a new page).
  std::unique_ptr<TppReport> RelatorioPorCodigo(TQuery* q);
  // The shell's print and open requests: verb, file name (a spooled job without its number),
  // printer and copies when set.
  std::vector<std::string> Impressoes() const;
  // What a command prints (standard output and error).
  static std::string Saida(const std::string& comando);
  static std::string PdfTexto(const std::string& arquivo) { return Saida("pdftotext -layout '" + arquivo + "' -"); }
  void Executa(const std::string& sql, std::vector<oracle::Bind> binds) { sessao->Execute(sql, binds); }
  using Ambiente::Executa;

  std::filesystem::path pasta;
  std::string registro;  // the shell's record file
  std::unique_ptr<TDataSource> ds;
  std::unique_ptr<TppDBPipeline> pipeline;
  std::vector<std::unique_ptr<TQuery>> consultas;
};
