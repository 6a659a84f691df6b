#pragma once
// The layouts ("variants") of the sanitary certificate and the transit guide that this module
// prints, found by their exact configured names: the page each one sets and its print procedure.
#include <string>

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

namespace certificado {

enum class Documento { GuiaTransito, CertificadoSanitario };

// Page settings of a layout; 0 keeps the value the component has.
struct Pagina {
  int linhas = 0, colunas = 0, lpp = 0, passo = 0;
};

// Prints the body and the closing block of the document, between the job's opening and closing.
using Procedimento = void (*)(TF_Rel_Nota_Avulsa_Certificado_Inspecao& Form);

struct Variante {
  const char* nome;
  Documento documento;
  Pagina pagina;
  Procedimento imprime;
  // The page depends on the invoice's products: `pagina` when none is edible, else `comestivel`.
  bool verificaComestivel = false;
  Pagina comestivel = {};
};

// The variant of that exact name for the document; null when the module has none of that name.
const Variante* Procura(Documento documento, const std::string& nome);
// The page of a name the module does not know.
Pagina PaginaPadrao(Documento documento);

}  // namespace certificado
