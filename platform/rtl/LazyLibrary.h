#pragma once
// A shared library opened when one of its functions is first wanted, not with the program: the
// libraries behind drawing, printing, PDF merging, spreadsheets, HTTP and hashing cost the module's
// load more than they are used. A library that cannot be opened raises Exception at that use.
#include <mutex>
#include <string>
#include <vector>

namespace rtl {

class LazyLibrary {
 public:
  enum class Kind {
    Own,     // one of this program's libnorva_*.so: looked for in OwnFolders()
    System,  // a library of the machine, by its soname, where the dynamic loader looks
  };

  // `purpose` names what needs the library, for the error text ("the PDF merge").
  LazyLibrary(Kind kind, std::string fileName, std::string purpose);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;
  ~LazyLibrary() = default;  // the library stays loaded: what it made may outlive this object

  // The address of `name`, opening the library at the first call; raises Exception when the library
  // cannot be opened or lacks the symbol.
  void* Symbol(const char* name);
  template <class F>
  F Function(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }

  // Where an own library is looked for, in order: the folder of the library or program that holds
  // this code (the module's folder, when this is the module), then the build tree's folder of them.
  static std::vector<std::string> OwnFolders();

 private:
  void Open();

  Kind kind_;
  std::string fileName_, purpose_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace rtl
