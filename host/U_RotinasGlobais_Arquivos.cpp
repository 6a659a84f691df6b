// Files, PDF and the shell: merging PDFs, opening and printing a file with its program, the
// temporary and special folders, libraries, and the grid export to a spreadsheet file.
#include <dlfcn.h>

#include <memory>

#include "Classes.h"
#include "Dialogs.h"
#include "PdfMerge.h"
#include "Shell.h"
#include "U_RotinasGlobais.h"

std::string RetornaPastaTemporaria() { return shell::TemporaryFolder(); }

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

bool AbreArquivo(const std::string& Arquivo) {
  if (!FileExists(Arquivo)) return false;
  shell::Execute({"open", Arquivo, false});
  return true;
}

bool ImprimeArquivo(const std::string& Arquivo) {
  if (!FileExists(Arquivo)) return false;
  shell::Execute({"print", Arquivo, true});
  return true;
}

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
  void* biblioteca = dlopen(Arquivo.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!biblioteca) return false;
  dlclose(biblioteca);
  return true;
}

void RegistraDll(const std::string& CaminhoRegsvr32, const std::string& Arquivo, bool Registrar,
                 bool MostrarMensagem) {
  try {
    void* biblioteca = dlopen(Arquivo.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!biblioteca) return;
    std::unique_ptr<void, int (*)(void*)> descarrega(biblioteca, &dlclose);
    if (dlsym(biblioteca, "DllRegisterServer"))
      ExecutaComoAdministrador("regsvr32", (Registrar ? "/s " : "/u ") + Arquivo);
    descarrega.reset();
    if (MostrarMensagem)
      MessageDlg(Format("DLL %s registrada com sucesso!", {Arquivo}), mtInformation, {mbOK}, 0);
  } catch (const std::exception& erro) {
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
  if (FileExists(arquivo) &&
      MessageDlg("Arquivo já existe. Deseja substituí-lo?", mtConfirmation, mbYesNo, 0) != mrYes)
    return {};
  return arquivo;
}
