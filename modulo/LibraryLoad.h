#pragma once
// Loading and unloading the library, in one explicit order: the platform's start-up, the
// registered units' initializations in unit order, then the library's main block. Unloading runs
// the units' finalizations in reverse order and frees what the application object still owns.
namespace modulo {

// Runs once, before the first export does anything; later calls return at once. By then every
// static object of the library is constructed, so no step depends on their order.
void CarregaBiblioteca(void (*BlocoPrincipal)());
bool BibliotecaCarregada();
// Steps of the scripted user still waiting (headless runs): the host's message loop runs them.
void ExecutaPassosPendentes();

}  // namespace modulo
