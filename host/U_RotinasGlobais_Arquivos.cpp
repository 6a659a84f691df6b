// Files, PDF and the shell: merging PDFs, opening and printing a file with its program, the
// temporary and special folders, libraries, and the grid export to a spreadsheet file.
#include <dlfcn.h>

#include <memory>

#include "rtl/Classes.h"
#include "db/DBTables.h"
#include "ui/Dialogs.h"
#include "shell/PdfMerge.h"
#include "shell/Shell.h"
#include "shell/SpreadsheetExport.h"
#include "ui/cxGrid.h"
#include "U_RotinasGlobais.h"

std::string RetornaPastaTemporaria() { return shell::PrivateFolder(); }

// The paths go to MergePdfs as one string in list order, separated by '|': a.pdf and b.pdf give
// "a.pdf|b.pdf". NomeArquivo is appended straight to the temporary folder, whose path already ends
// in '/'.
std::string MesclaPDFs(const TStringList& Arquivos, const std::string& NomeArquivo) {
  const std::string destino = RetornaPastaTemporaria() + NomeArquivo;
  std::string entrada;
  for (int i = 0; i < Arquivos.Count(); ++i) {
    if (i > 0) entrada += '|';
    entrada += Arquivos[i];
  }
  shell::MergePdfs(entrada, destino);
  return destino;
}

// False has two meanings: a missing file returns without any message, while a refused open has
// already warned the user. A caller that must report a missing file does so itself.
bool AbreArquivo(const std::string& Arquivo) {
  if (!FileExists(Arquivo)) return false;
  if (shell::Execute({"open", Arquivo, false})) return true;
  MessageDlg("Atenção! Não há programa neste computador para abrir o arquivo " + Arquivo + ".", mtWarning, {mbOK}, 0);
  return false;
}

bool ImprimeArquivo(const std::string& Arquivo) {
  if (!FileExists(Arquivo)) return false;
  const shell::Result impressao = shell::Submit({"print", Arquivo, true});
  if (impressao.accepted) return true;
  // what lp answered, when it answered, says why
  MessageDlg("Atenção! Não há impressora disponível neste computador para imprimir o arquivo " + Arquivo + "." +
                 (impressao.answer.empty() ? "" : "\r" + impressao.answer),
             mtWarning, {mbOK}, 0);
  return false;
}

// There is no return statement because NotAvailable raises; the same holds for the other functions
// below that consist of this one call.
bool ExecutaComoAdministrador(const std::string& Programa, const std::string& Parametros) {
  shell::NotAvailable("ExecutaComoAdministrador (running a program elevated)");
}

std::string RetornaPastaSistema() { shell::NotAvailable("RetornaPastaSistema (the Windows system folder)"); }

std::string RetornaPastaEspecial(int Pasta) {
  shell::NotAvailable("RetornaPastaEspecial (the Windows shell folders)");
}

std::string RetornaPastaDadosComuns() {
  shell::NotAvailable("RetornaPastaDadosComuns (the Windows common application data folder)");
}

std::string RetornaCaminhoRegsvr32() { shell::NotAvailable("RetornaCaminhoRegsvr32 (regsvr32)"); }

void InstalaDllsPDF(bool MostrarMensagem) {
  shell::NotAvailable("InstalaDllsPDF (registering the PDF COM component)");
}

bool VerificaDll(const std::string& Arquivo) {
  // Loading is the test: dlopen fails when the file or a library it depends on cannot be loaded. A
  // name without a slash is looked up on the loader's search path, not in the current folder.
  void* biblioteca = dlopen(Arquivo.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!biblioteca) return false;
  dlclose(biblioteca);
  return true;
}

void RegistraDll(const std::string& CaminhoRegsvr32, const std::string& Arquivo, bool Registrar,
                 bool MostrarMensagem) {
  try {
    void* biblioteca = dlopen(Arquivo.c_str(), RTLD_LAZY | RTLD_LOCAL);
    // A library that cannot be loaded ends the routine without a message, even with
    // MostrarMensagem set.
    if (!biblioteca) return;
    // The guard closes the library also when ExecutaComoAdministrador raises.
    std::unique_ptr<void, int (*)(void*)> descarrega(biblioteca, &dlclose);
    if (dlsym(biblioteca, "DllRegisterServer"))
      ExecutaComoAdministrador("regsvr32", (Registrar ? "/s " : "/u ") + Arquivo);
    // Closed here so that the library is not held while the message box waits for the user.
    descarrega.reset();
    if (MostrarMensagem)
      MessageDlg(Format("DLL %s registrada com sucesso!", {Arquivo}), mtInformation, {mbOK}, 0);
  } catch (const std::exception& erro) {
    // Shown whatever MostrarMensagem says; the exception stops here and does not reach the caller.
    MessageDlg(Format("Atenção não foi possível registrar a DLL %s", {Arquivo}) + "\r" + erro.what(),
               mtError, {mbOK}, 0);
  }
}

std::string PerguntaArquivoExportacao() {
  TSaveDialog dialogo(nullptr);
  dialogo.SetTitle("Exportar dados do grid");
  dialogo.SetFilter("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
  if (!dialogo.Execute()) return {};
  std::string arquivo = dialogo.FileName();
  // Declining gives the same empty name as cancelling, so callers need one test only; the dialog
  // is not opened again.
  if (FileExists(arquivo) &&
      MessageDlg("Arquivo já existe. Deseja substituí-lo?", mtConfirmation, mbYesNo, 0) != mrYes)
    return {};
  return arquivo;
}

namespace {

// The spreadsheet number format of a field's display format: ",0.00" gives "#,##0.00".
std::string FormatoPlanilha(TField* campo) {
  // Date and time fields get a fixed format; their own display format is not consulted.
  switch (campo->DataType()) {
    case ftDate:
      return "dd/mm/yyyy";
    case ftTime:
      return "hh:mm:ss";
    case ftDateTime:
      return "dd/mm/yyyy hh:mm:ss";
    default:
      break;
  }
  const std::string& formato = campo->DisplayFormat();
  if (formato.empty()) return {};
  size_t casas = 0;
  if (const size_t ponto = formato.find('.'); ponto != std::string::npos) {
    // Counts the run of '0' and '#' after the first point, so a suffix or second section is left
    // out: in "0.00;-0.00" the point is at 1 and the run ends at 4, giving 4 - 1 - 1 = 2 places.
    const size_t fim = formato.find_first_not_of("0#", ponto + 1);
    casas = (fim == std::string::npos ? formato.size() : fim) - ponto - 1;
  }
  // A comma anywhere asks for thousands grouping. Optional places become fixed ones: "0.##" gives
  // "0.00".
  std::string saida = formato.find(',') != std::string::npos ? "#,##0" : "0";
  if (casas > 0) saida += "." + std::string(casas, '0');
  return saida;
}

shell::SpreadsheetCell Celula(TField* campo, int registro) {
  if (!campo) return {};
  const Variant valor = campo->ValueAt(registro);
  // Null stays an empty cell instead of becoming 0 or an empty text.
  if (VarIsNull(valor) || VarIsEmpty(valor)) return {};
  switch (campo->DataType()) {
    // Numbers and dates are written as numeric cells with a format, so the spreadsheet can still
    // sort and calculate with them; types not listed fall to their display text.
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat:
    case ftCurrency: case ftBCD: case ftFMTBcd: case ftDate: case ftTime: case ftDateTime:
      return shell::SpreadsheetCell::Number(valor.AsDouble(), FormatoPlanilha(campo));
    case ftBoolean:
      return shell::SpreadsheetCell::Number(valor.AsBoolean() ? 1 : 0);
    default:
      return shell::SpreadsheetCell::Text(campo->DisplayTextAt(registro));
  }
}

// Every row of the grid's view in display order, its visible columns with their captions.
shell::SpreadsheetTable TabelaDoGrid(TcxGrid* grid) {
  shell::SpreadsheetTable tabela;
  TcxCustomGridTableView* visao = grid ? grid->ActiveView() : nullptr;
  // No grid or no active view gives a table without captions or rows.
  if (!visao) return tabela;
  // The columns are collected once, so captions and the cells of each row share the same order.
  std::vector<TcxGridDBColumn*> colunas;
  for (int i = 0; i < visao->VisibleColumnCount(); ++i) {
    colunas.push_back(visao->VisibleColumns(i));
    tabela.captions.push_back(colunas.back()->Caption());
  }
  for (int linha = 0; linha < visao->RowCount(); ++linha) {
    std::vector<shell::SpreadsheetCell> celulas;
    // linha is a display position; RowRecNo turns it into the record number that Celula reads from
    // the field. A column without a field still adds an empty cell, which keeps the row aligned
    // with the captions.
    for (TcxGridDBColumn* coluna : colunas) celulas.push_back(Celula(coluna->Field(), visao->RowRecNo(linha)));
    tabela.rows.push_back(std::move(celulas));
  }
  return tabela;
}

}  // namespace

void ExportaGridExcel(TcxGrid* Grid) {
  const std::string arquivo = PerguntaArquivoExportacao();
  if (arquivo.empty()) return;
  // The last point decides: "vendas.01.xlsx" gives ".XLSX". The extension of the returned name,
  // not the filter picked in the dialog, chooses the writer, and a name without one raises before
  // anything is written.
  const size_t ponto = arquivo.rfind('.');
  const std::string extensao = ponto == std::string::npos ? std::string() : UpperCase(arquivo.substr(ponto));
  if (extensao == ".XLS")
    shell::WriteXls(TabelaDoGrid(Grid), arquivo);
  else if (extensao == ".XLSX")
    shell::WriteXlsx(TabelaDoGrid(Grid), arquivo);
  else
    throw Exception("Extensão de arquivo não suportada!");
  MessageDlg("Exportação do grid concluída.", mtInformation, {mbOK}, 0);
}
