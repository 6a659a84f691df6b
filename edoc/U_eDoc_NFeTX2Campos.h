#pragma once
// The sections of an invoice's TX2 text as data: for each section the Manager's field names
// (aliases, quoted so that their letter case reaches the text) with the expression each is read
// from, over the invoice views NORVA_NFE.V_NOTA_FISCAL_TX2 and V_ITEM_NOTA_TX2. The last column of
// every statement is the row's key and writes no line.
#include <string>
#include <vector>

namespace edoc::tx2nfe {

struct Campo {
  std::string alias;
  std::string expressao;
};

struct Secao {
  std::string nome;  // the dataset's name on the screen
  std::vector<Campo> campos;
  std::string chave;   // expression of the key column
  std::string origem;  // FROM ... WHERE ... ORDER BY ...
};

// A field line of a section and the statement column its value is read from.
struct Linha {
  std::string alias;
  int coluna;
};

// The statement of a section: every expression once as `expressao "alias"` (but those that are
// always null), named after its first field, then the key.
std::string Sql(const Secao& secao);
// The section's field lines in the order of its table, each with its column in Sql(secao).
std::vector<Linha> Linhas(const Secao& secao);
// The field lines of the section whose dataset is named `nome` (none for another name).
const std::vector<Linha>& LinhasDaSecao(const std::string& nome);

const Secao& Cabecalho();          // Q_TagsNFe
const std::vector<Secao>& Referencias();  // the nine Nref queries, in their order
const Secao& Fatura();             // Q_TagsNFeFatura
const Secao& Duplicatas();         // Q_TagsNFeDuplicatas
const Secao& Exportacao();         // Q_TagsNFeExportacao
const Secao& ObsCont();            // Q_ObsCont
const Secao& AutorizaXML();        // Q_TagsNFeAutorizaXML
const Secao& Item();               // Q_TagsNFeItem
const Secao& ItemDI();             // Q_TagsNFeItemDI
const Secao& ItemDIAdicoes();      // Q_TagsNFeItemDIAdicoes
const Secao& ItemExportacao();     // Q_TagsNFeItemExportacao
const Secao& DetExportIndireta();  // Q_DetExportIndireta
const Secao& PagamentoCartao();    // Q_TagsNFePagamentoCartao
const Secao& ParteNFe();           // Q_ParteNFe
const Secao& ParteYB();            // Q_Parte_YB
const std::vector<const Secao*>& Secoes();  // all of them, the header first

// The card brands of TBAND_YA06 (upper-case name -> code); any other name is "99".
struct Bandeira {
  const char* nome;
  const char* codigo;
};
const std::vector<Bandeira>& Bandeiras();
std::string CodigoBandeira(const std::string& nome);

}  // namespace edoc::tx2nfe
