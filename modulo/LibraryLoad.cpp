#include "modulo/LibraryLoad.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "ui/Forms.h"
#include "modulo/LibraryUnits.h"
#include "ui/ScriptedUser.h"

namespace modulo {

namespace {

bool carregada = false;
std::unique_ptr<std::ofstream> saidaRoteiro;
std::unique_ptr<ui::ScriptedUser> usuarioRoteiro;

// Headless runs: NORVA_UI_SCRIPT names the script of the scripted user; its transcript goes to
// NORVA_UI_OUTPUT when set, else to standard output.
void InstalaUsuarioRoteiro() {
  const char* roteiro = std::getenv("NORVA_UI_SCRIPT");
  if (!roteiro || !*roteiro) return;
  std::ostream* saida = &std::cout;
  if (const char* arquivo = std::getenv("NORVA_UI_OUTPUT"); arquivo && *arquivo) {
    saidaRoteiro = std::make_unique<std::ofstream>(arquivo, std::ios::app);
    saida = saidaRoteiro.get();
  }
  usuarioRoteiro = std::make_unique<ui::ScriptedUser>(*saida);
  usuarioRoteiro->QueueFile(roteiro);
}

// What the application object still owns (a modeless screen) goes with it, last created first;
// forms made without an owner are their openers' to free, and only what is left after that is
// freed by the platform.
void LiberaDaAplicacao() {
  while (Application && Application->ComponentCount() > 0) {
    TComponent* c = Application->Components(Application->ComponentCount() - 1);
    if (auto* form = dynamic_cast<TCustomForm*>(c))
      form->Free();
    else if (auto* dm = dynamic_cast<TDataModule*>(c))
      dm->Free();
    else
      delete c;
  }
}

void Descarrega() {
  LiberaDaAplicacao();
  const auto& unidades = UnidadesModulo();
  for (auto it = unidades.rbegin(); it != unidades.rend(); ++it)
    if (it->Finalizacao) it->Finalizacao();
  ui::Finalize();
  usuarioRoteiro.reset();
  saidaRoteiro.reset();
  carregada = false;
}

}  // namespace

void CarregaBiblioteca(void (*BlocoPrincipal)()) {
  if (carregada) return;
  carregada = true;
  ui::Initialize();
  InstalaUsuarioRoteiro();
  for (const TUnidadeModulo& unidade : UnidadesModulo())
    if (unidade.Inicializacao) unidade.Inicializacao();
  BlocoPrincipal();
  // Registered inside the library, this runs when the host unloads it (dlclose), while the host's
  // windows are still there. A thread_local with a destructor in the library's code would keep it
  // mapped until the process exits, and this would run only then.
  std::atexit(&Descarrega);
}

bool BibliotecaCarregada() { return carregada; }

void ExecutaPassosPendentes() {
  if (usuarioRoteiro && usuarioRoteiro->Pending()) usuarioRoteiro->Run();
}

}  // namespace modulo
