// The library the host program loads: its main block and its three exports.
#include <cstdint>

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "rtl/Classes.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "modulo/LibraryLoad.h"
#include "oracle/Session.h"
#include "host/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "mdfe/U_MDFe.h"
#include "host/U_RelogioServidor.h"
#include "host/U_RotinasGlobais.h"

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <class T>
void CriaFormulario(T*& referencia) {
  referencia = TCustomForm::Create<T>(Application);
}

// Sets the reference to none before freeing the object, as the rest of the module expects.
template <class T>
void Libera(T*& referencia) {
  T* objeto = referencia;
  referencia = nullptr;
  if (objeto) objeto->Free();
}

// The main block. The grid suite's units loader of the original has nothing to load here.
void BlocoPrincipal() {
  CriaFormulario(F_PesquisaGlobal5);
  CriaFormulario(F_PesquisaGlobal2);
  CriaFormulario(F_PesquisaGlobal);
  CriaFormulario(F_Erro);
  DataModule_Library = TDataModule::Create<TDataModule_Library>(Application);
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
}

}  // namespace

// The host's connection hand-over: its open session, its parameters, the exception handler and
// the interface language.
NORVA_EXPORT void DORude(std::int32_t, oracle::ISession* Handle, std::int32_t) {
  modulo::CarregaBiblioteca(&BlocoPrincipal);
  TF_Erro* erro = F_Erro;
  Application->OnException = [erro](TObject* Sender, Exception& E) { erro->Translate(Sender, E); };

  TDatabase* banco = DataModule_Library->Database1;
  banco->CloseDataSets();
  banco->Close();
  banco->SetHandle(Handle);
  const std::string parametros = DataModule_Library->LeParametrosSessao();
  // The parameters can be replaced only while no handle is attached; the host's session stays open.
  banco->SetHandle(nullptr);
  TStringList linhas;
  linhas.SetText(parametros);
  banco->SetParams(linhas);
  banco->SetHandle(Handle);

  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(
      StrToIntDef(banco->Params().Values("LANGUAGE"), 1));
}

// Opens the MDF-e list; a modal one only when the server's clock is within 3 hours of ours.
NORVA_EXPORT void Ex_F_MDFe(std::int32_t, bool Modal) {
  modulo::CarregaBiblioteca(&BlocoPrincipal);
  CriaFormulario(F_MDFe);
  if (!Modal) {
    F_MDFe->Show();
    return;
  }
  try {
    const TDateTime servidor = RetornaDataServidor();
    const TDateTime local = Now();
    if (RelogioServidorMuitoDiferente(servidor, local))
      MessageDlg("Data/hora do servidor é muito diferente do computador local.", mtWarning, {mbOK}, 0);
    else
      F_MDFe->ShowModal();
  } catch (...) {
    Libera(F_MDFe);
    throw;
  }
  Libera(F_MDFe);
}

// Frees the module-wide objects before the host unloads the library; screens still open stay
// with the application object until then.
NORVA_EXPORT void LibExit() {
  if (!modulo::BibliotecaCarregada()) return;
  modulo::ExecutaPassosPendentes();
  Application->OnException = nullptr;
  Libera(F_PesquisaGlobal5);
  Libera(F_PesquisaGlobal2);
  Libera(F_PesquisaGlobal);
  Libera(F_Erro);
  Libera(DataModule_Library);
}
