#pragma once
// The user's rights on the current screen, as the server package reports them for the session.

namespace framework {

struct Direitos {
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;  // true: denied
};

// "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, ... from DUAL": a flag is denied
// exactly when its value is 1.
Direitos LeDireitos();

}  // namespace framework
