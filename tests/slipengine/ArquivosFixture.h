#pragma once
// Titles, files and expected lines of the collection-file tests.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SlipFixture.h"

class ArquivosTest : public SlipTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Caminho(const std::string& nome) const { return (pasta_ / nome).string(); }
  // Writes lines as the bank does: Windows-1252, CR LF after every line.
  std::string GravaLinhas(const std::string& nome, const std::vector<std::string>& linhas) const;
  std::vector<std::string> LeLinhas(const std::string& arquivo) const;  // as written, CR LF checked

 private:
  std::filesystem::path pasta_;
};

// A line of the given width in characters with texts placed at 1-based positions, blanks elsewhere.
std::string Linha(int tamanho, const std::vector<std::pair<int, std::string>>& partes);

// A title of bank 341 (or the given bank) with every field a remittance writes.
std::unique_ptr<TbolTitulo> TituloRemessa(const std::string& banco = "341");
