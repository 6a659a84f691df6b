/*
 * Opens a shared library when one of its symbols is first asked for, and hands out addresses from
 * it. Symbol runs Open under opened_, and Open leaves behind either handle_ or the failure_ text
 * that Symbol then throws. The program's own libraries are searched for in the folders OwnFolders
 * lists, while system ones are left to the dynamic loader.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include "Exception.h"

namespace rtl {

namespace {

namespace fs = std::filesystem;

// The folder of the object file (program or shared library) this function was linked into.
std::string FolderOfThisCode() {
  Dl_info info{};
  link_map* object = nullptr;
  if (!dladdr1(reinterpret_cast<const void*>(&FolderOfThisCode), &info, reinterpret_cast<void**>(&object),
               RTLD_DL_LINKMAP) ||
      !object)
    return {};
  // The program itself has no name in the loader's list.
  const fs::path file = *object->l_name ? fs::path(object->l_name) : fs::path("/proc/self/exe");
  std::error_code ec;
  fs::path self = fs::canonical(file, ec);
  if (ec) return {};
  return self.parent_path().string();
}

}  // namespace

LazyLibrary::LazyLibrary(Kind kind, std::string fileName, std::string purpose)
    : kind_(kind), fileName_(std::move(fileName)), purpose_(std::move(purpose)) {}

std::vector<std::string> LazyLibrary::OwnFolders() {
  std::vector<std::string> folders;
  if (std::string self = FolderOfThisCode(); !self.empty()) folders.push_back(self);
#ifdef NORVA_LAZY_LIBRARY_DIR
  // The build folder is added only when it differs from the first, so that a failed search does
  // not name one folder twice.
  if (folders.empty() || fs::path(folders.front()) != fs::path(NORVA_LAZY_LIBRARY_DIR))
    folders.push_back(NORVA_LAZY_LIBRARY_DIR);
#endif
  return folders;
}

void LazyLibrary::Open() {
  if (kind_ == Kind::System) {
    handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      failure_ = "cannot load " + fileName_ + ", which " + purpose_ + " needs: " + (why ? why : "not found");
    }
    return;
  }
  std::string looked;
  for (const std::string& folder : OwnFolders()) {
    const fs::path path = fs::path(folder) / fileName_;
    if (!fs::exists(path)) {
      looked += (looked.empty() ? "" : ", ") + folder;
      continue;
    }
    // The first folder that holds the file decides: if loading fails there, later folders are not
    // tried and the loader's reason is kept.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    const char* why = dlerror();
    failure_ = "cannot load " + path.string() + ", which " + purpose_ + " needs: " + (why ? why : "unknown error");
    return;
  }
  failure_ = "cannot load " + fileName_ + ", which " + purpose_ + " needs: it is not in " +
             (looked.empty() ? std::string("any known folder") : looked);
}

void* LazyLibrary::Symbol(const char* name) {
  // Open records a failed load and returns normally, so call_once counts it as done and later
  // calls throw the same text without another attempt.
  std::call_once(opened_, [this] { Open(); });
  if (!handle_) throw Exception(failure_);
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) throw Exception(fileName_ + " has no " + name + " (" + purpose_ + ")");
  return address;
}

}  // namespace rtl
