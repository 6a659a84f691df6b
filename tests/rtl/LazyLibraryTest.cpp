// Libraries opened at their first use: where an own one is looked for, and what a missing one says.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "rtl/Exception.h"
#include "rtl/LazyLibrary.h"

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string Failure(rtl::LazyLibrary& library, const char* symbol) {
  try {
    library.Symbol(symbol);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(LazyLibrary, OwnLibrariesAreLookedForBesideThisProgramThenInTheBuildTree) {
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  EXPECT_THAT(rtl::LazyLibrary::OwnFolders(), ElementsAre(self.string(), NORVA_LAZY_LIBRARY_DIR));
}

TEST(LazyLibrary, MissingLibrariesAndSymbolsAreReportedAtUseWithWhatNeedsThem) {
  rtl::LazyLibrary own(rtl::LazyLibrary::Kind::Own, "libnorva_nowhere.so", "the test's report");
  const std::string text = Failure(own, "entry");
  EXPECT_THAT(text, AllOf(HasSubstr("libnorva_nowhere.so"), HasSubstr("the test's report"),
                          HasSubstr(NORVA_LAZY_LIBRARY_DIR)));
  EXPECT_EQ(Failure(own, "entry"), text) << "a second use reports the same";

  rtl::LazyLibrary system(rtl::LazyLibrary::Kind::System, "libnorva-not-installed.so.9", "the test's chart");
  EXPECT_THAT(Failure(system, "f"), AllOf(HasSubstr("libnorva-not-installed.so.9"), HasSubstr("the test's chart")));

  rtl::LazyLibrary libc(rtl::LazyLibrary::Kind::System, "libc.so.6", "the test");
  EXPECT_NE(libc.Symbol("strlen"), nullptr);
  EXPECT_THAT(Failure(libc, "no_such_function_here"), HasSubstr("no_such_function_here"));
}

// A library holding the loader, copied into a folder of its own (as the module is when installed
// away from the build tree), finds an own library beside itself, not in the current folder.
TEST(LazyLibrary, ALibraryFindsOwnLibrariesBesideItself) {
  std::string pattern = (fs::temp_directory_path() / "norva-lazy-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = fs::canonical(pattern);
  fs::copy_file(NORVA_LAZY_PROBE, dir / "libprobe.so");
  fs::copy_file(NORVA_LAZY_PROBE, dir / "libnorva_beside.so");
  void* probe = dlopen((dir / "libprobe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  auto folders = reinterpret_cast<std::vector<std::string> (*)()>(dlsym(probe, "ProbeOwnFolders"));
  auto call = reinterpret_cast<int (*)(const char*, std::string*)>(dlsym(probe, "ProbeCallEntry"));
  ASSERT_TRUE(folders && call);

  EXPECT_THAT(folders(), ElementsAre(dir.string(), NORVA_LAZY_LIBRARY_DIR));
  std::string failure;
  EXPECT_EQ(call("libnorva_beside.so", &failure), 42) << failure;

  // The current folder is not looked in.
  const fs::path before = fs::current_path();
  fs::create_directories(dir / "cwd");
  fs::copy_file(NORVA_LAZY_PROBE, dir / "cwd" / "libnorva_in_cwd.so");
  fs::current_path(dir / "cwd");
  EXPECT_EQ(call("libnorva_in_cwd.so", &failure), -1);
  fs::current_path(before);
  EXPECT_THAT(failure, AllOf(HasSubstr("libnorva_in_cwd.so"), HasSubstr("the probe"), HasSubstr(dir.string())));

  dlclose(probe);
  fs::remove_all(dir);
}

}  // namespace
