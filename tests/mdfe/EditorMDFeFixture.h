#pragma once
// The manifest record editor driven by the scripted user over the list screen on the demo
// database: each test queues what the person does while the modal editor shows, then presses
// "Novo" or "Altera" on the list.
#include <functional>
#include <string>

#include "MDFeFixture.h"
#include "mdfe/U_MDFeDetalhe.h"

class EditorTest : public MDFeTest {
 protected:
  void SetUp() override;

  // Opens the editor on a new manifest (id 0) or on the listed manifest `id`, plays `script`
  // (lines of the scripted user, or checks queued with Check) and closes the editor without
  // saving when the script leaves it open.
  void Edita(int id, const std::function<void()>& script);
  // Queues lines of the scripted user, or an action, to run inside the editor's modal loop.
  void Passos(const std::string& lines) { user->QueueScript(lines); }
  void Check(const std::function<void()>& action) { user->QueueAction(action, "check"); }
  // Cancels the editor's record and closes it (no question).
  void Descarta();
  // The editor's record, field by field.
  std::string Campo(const std::string& nome) const;
  int Contagem(const std::string& texto) const;
  // The first column of every row, joined by ";".
  std::string Linhas(const std::string& sql);
  TF_MDFeDetalhe* ed() const { return F_MDFeDetalhe; }
};
