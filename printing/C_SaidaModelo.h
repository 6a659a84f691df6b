#pragma once
// What the two document-model windows share when they write a model out: the model's stored
// statements run only as queries, its file written under its base name alone into a file of its
// own, the numbered copies named with their extension last, and the print of a filled document.
#include <string>

namespace printing {

// The boxes both windows show.
namespace mensagens {
inline const char* const kAdvertencia = ".:: Advertência ::.";
inline const char* const kAviso = ".:: Aviso ::.";
inline const char* const kSemSoftware =
    "Não existe nenhum Software necessário para visualizar o documento!\rVerifique a instalação do Microsoft Office ou "
    "OpenOffice";
inline const char* const kSemOpenOffice =
    "Não foi possível iniciar o OpenOffice.\r\nVerifique se este software está instalado!";
inline const char* const kModeloOpenOffice =
    "Não foi possível acessar o modelo do OpenOffice.\r\nVerifique se existe layout do modelo cadastrado ou se o mesmo "
    "não está sendo visualizado!";
}  // namespace mensagens

// The statement `sql` of the model's data set `nome`; raises when it is not a query.
const std::string& SoConsulta(const std::string& sql, const std::string& nome);
// Only the base name of a stored file name; none that leaves the folder.
std::string NomeBase(const std::string& nome);
// Writes the bytes into a file that must not exist yet.
void GravaExclusivo(const std::string& arquivo, const std::string& bytes);
// The extension of `arquivo` in lower case (".docx").
std::string Extensao(const std::string& arquivo);
// The copy `indice` of `arquivo`: "contrato.docx" and 0 give "contrato-0.docx".
std::string NomeNumerado(const std::string& arquivo, const std::string& indice);
// A trip document's file name, the model's name followed by "-" and the CT-e ("contrato.doc-17"),
// with the CT-e before the extension ("contrato-17.doc").
std::string ArquivoDoCTe(const std::string& nome);
// A fresh folder of this user's own inside `pasta` (ending in a separator) for one output.
std::string PastaDaSaida(const std::string& pasta);
// Prints the PDF of a filled document through lp; when no printer takes it, a box names the file
// by its whole path with what lp answered, and false.
bool ImprimeDocumento(const std::string& pdf, const std::string& impressora, int copias);

}  // namespace printing
