// A shared library that holds rtl::LazyLibrary, as the module does: the test copies it into a
// folder of its own and asks it what it finds there.
#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/LazyLibrary.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT std::vector<std::string> ProbeOwnFolders() { return rtl::LazyLibrary::OwnFolders(); }

// Calls `int entry()` of the own library `fileName`; the text of the Exception raised otherwise.
PROBE_EXPORT int ProbeCallEntry(const char* fileName, std::string* failure) {
  rtl::LazyLibrary library(rtl::LazyLibrary::Kind::Own, fileName, "the probe");
  try {
    return library.Function<int (*)()>("entry")();
  } catch (const Exception& e) {
    *failure = e.Message();
  }
  return -1;
}

// The library it opens: `entry` is the only thing it has.
PROBE_EXPORT int entry() { return 42; }
