// What loading the module library brings into the process: the libraries behind drawing pages,
// printing, PDF merging, spreadsheets, HTTP and hashing are opened at their first use, not with it.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

#ifdef NORVA_MODULE_LIBRARY
// The file names of the objects loaded in a fresh process once the module library is opened as the
// host opens it.
std::vector<std::string> LoadedWithModule() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (!dlopen(NORVA_MODULE_LIBRARY, RTLD_LAZY | RTLD_LOCAL)) _exit(2);
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* fd) {
          const std::string line = std::string(info->dlpi_name) + "\n";
          return write(*static_cast<int*>(fd), line.data(), line.size()) < 0 ? 1 : 0;
        },
        &fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> names;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    names.push_back(text.substr(at, end - at));
  return names;
}

TEST(ModuleLoad, LeavesTheLibrariesOfRarelyUsedFeaturesUnopened) {
  const std::vector<std::string> loaded = LoadedWithModule();
  ASSERT_THAT(loaded, ::testing::Contains(::testing::HasSubstr("libnorva_mdfe.so")));
  for (const char* lazy : {"libqpdf.", "libgnutls.", "libxlsxwriter.", "libQt6PrintSupport.", "libcrypto.",
                           "libcurl.", "libcairo.", "libpixman-1.", "libnorva_qpdf.", "libnorva_xlsx.", "libnorva_qtprint."})
    EXPECT_THAT(loaded, ::testing::Not(::testing::Contains(::testing::HasSubstr(lazy)))) << lazy;
}
#endif

}  // namespace
