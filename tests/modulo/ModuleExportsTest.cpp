// The module as the host loads it: dlopen of the built library, the three exports by name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "oracle/Database.h"
#include "tests/support/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

using DORudeProc = void (*)(std::int32_t, oracle::ISession*, std::int32_t);
using ExFMDFeProc = void (*)(std::int32_t, bool);
using LibExitProc = void (*)();

const char* const kPortugues = "Manifesto Eletrônico de Documentos Fiscais - MDFe";
const char* const kAviso =
    "MESSAGE warning Aviso: Data/hora do servidor é muito diferente do computador local.";

class ModuleExports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("norva-module-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // a folder left by an earlier process of the same number would hold its files
    fs::remove_all(dir);
    fs::create_directories(dir);
    oracle::OpenOptions options;
    options.clock = std::make_shared<oracle::ServerClock>();  // shifting it touches no other test
    session = oracle::OpenSession(oracle::test::TestDatabase((dir / "norva.db").string()), options);
  }
  void TearDown() override {
    if (handle) dlclose(handle);
    unsetenv("NORVA_UI_SCRIPT");
    unsetenv("NORVA_UI_OUTPUT");
    session.reset();
    fs::remove_all(dir);
  }
  // Loads the library with the scripted user playing `script`.
  void Load(const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    setenv("NORVA_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("NORVA_UI_OUTPUT", (dir / "transcript.txt").c_str(), 1);
    handle = dlopen(NORVA_MDFE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    DORude = reinterpret_cast<DORudeProc>(dlsym(handle, "DORude"));
    Ex_F_MDFe = reinterpret_cast<ExFMDFeProc>(dlsym(handle, "Ex_F_MDFe"));
    LibExit = reinterpret_cast<LibExitProc>(dlsym(handle, "LibExit"));
    ASSERT_TRUE(DORude && Ex_F_MDFe && LibExit);
  }
  void HandOverRow(const std::string& name, const std::string& value, int order) {
    std::vector<oracle::Bind> binds{{"NAME", oracle::Value::FromText(name)},
                                    {"C_VALUE", oracle::Value::FromText(value)},
                                    {"N_VALUE", oracle::Value::FromInteger(order)}};
    session->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)",
                     binds);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    auto c = session->Execute("SELECT NAME, C_VALUE FROM NORVA.NORVA_SESSION ORDER BY N_VALUE");
    while (c->Next()) rows.push_back(c->Get(0).text + "=" + c->Get(1).text);
    return rows;
  }
  std::vector<std::string> Transcript() {
    std::vector<std::string> lines;
    std::ifstream in(dir / "transcript.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The captions the dumps of F_MDFe showed, in order.
  std::vector<std::string> DumpedCaptions() {
    std::vector<std::string> captions;
    for (const std::string& line : Transcript())
      if (line.rfind("TF_MDFe F_MDFe \"", 0) == 0) captions.push_back(line.substr(16, line.find('"', 16) - 16));
    return captions;
  }
  int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : Transcript()) n += line.find(text) != std::string::npos;
    return n;
  }
  void ServerAhead(double minutes) { session->Clock().SetOffset(minutes / (24 * 60)); }

  fs::path dir;
  std::unique_ptr<oracle::Session> session;
  void* handle = nullptr;
  DORudeProc DORude = nullptr;
  ExFMDFeProc Ex_F_MDFe = nullptr;
  LibExitProc LibExit = nullptr;
};

}  // namespace

TEST_F(ModuleExports, OnlyTheThreeEntryPointsAreExported) {
  std::string command = std::string("nm -D --defined-only ") + NORVA_MDFE_LIBRARY;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    if (!name.empty()) names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(names, (std::set<std::string>{"DORude", "Ex_F_MDFe", "LibExit"}));
}

TEST_F(ModuleExports, HandOverRowsAreReadAndDeletedAndOtherRowsKept) {
  Load("dump F_MDFe\nclose F_MDFe\n");
  HandOverRow("*BDE*USER NAME", "NORVA", 4);
  HandOverRow("*BDE*LANGUAGE", "2", 3);
  HandOverRow("*BDE*LANGUAGE", "3", 1);
  HandOverRow("LANGUAGE", "1", 2);
  HandOverRow("HOST*BDE*", "fica", 5);
  DORude(0, session.get(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"LANGUAGE=1", "HOST*BDE*=fica"}));
  Ex_F_MDFe(0, true);
  LibExit();
  const auto captions = DumpedCaptions();
  ASSERT_EQ(captions.size(), 1u);
}

TEST_F(ModuleExports, SecondDORudeWithoutRowsKeepsTheConnectionWorking) {
  Load("dump F_MDFe\nclose F_MDFe\ndump F_MDFe\nclose F_MDFe\n");
  HandOverRow("*BDE*DEFAULT COMPANY", "2", 2);
  DORude(0, session.get(), 0);
  Ex_F_MDFe(0, true);
  DORude(0, session.get(), 0);
  Ex_F_MDFe(0, true);  // the clock check's query runs on the adopted session
  LibExit();
  EXPECT_EQ(DumpedCaptions(), (std::vector<std::string>{kPortugues, kPortugues}));
  EXPECT_EQ(Count("MESSAGE"), 0);
  // The host's session is still open and usable.
  EXPECT_TRUE(session->Connected());
  EXPECT_TRUE(Rows().empty());
}

TEST_F(ModuleExports, ClockCheckOfTheModalScreen) {
  struct Case {
    double minutesAhead;
    bool opens;
  } cases[] = {{179, true}, {-179, true}, {180, true}, {181, false}, {-181, false}, {0, true}};
  std::string script;
  for (const auto& c : cases)
    if (c.opens) script += "dump F_MDFe\nclose F_MDFe\n";
  Load(script);
  DORude(0, session.get(), 0);
  int opened = 0, warned = 0;
  for (const auto& c : cases) {
    ServerAhead(c.minutesAhead);
    Ex_F_MDFe(0, true);
    opened += c.opens;
    warned += !c.opens;
    EXPECT_EQ(static_cast<int>(DumpedCaptions().size()), opened) << c.minutesAhead;
    EXPECT_EQ(Count(kAviso), warned) << c.minutesAhead;
  }
  LibExit();
}

TEST_F(ModuleExports, RefusedScreenIsNeverShownAndIsFreed) {
  // The only step looks for the screen after the refusal: it is gone.
  Load("dump F_MDFe\n");
  DORude(0, session.get(), 0);
  ServerAhead(-181);
  Ex_F_MDFe(0, true);
  EXPECT_EQ(Count(kAviso), 1);
  EXPECT_TRUE(DumpedCaptions().empty());
  try {
    LibExit();
    ADD_FAILURE() << "the screen is still there";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("F_MDFe"), std::string::npos) << e.what();
  }
}

TEST_F(ModuleExports, ModelessScreensStayUntilTheLibraryIsUnloaded) {
  // The host's message loop runs the steps after Ex_F_MDFe returns: both screens are alive, the
  // newest is the one found; LibExit frees the module-wide objects only, and unloading the rest.
  Load("dump F_MDFe\n");
  DORude(0, session.get(), 0);
  ServerAhead(24 * 60);  // no clock check without Modal
  Ex_F_MDFe(0, false);
  Ex_F_MDFe(0, false);
  EXPECT_EQ(Count("MESSAGE"), 0);
  LibExit();
  EXPECT_EQ(DumpedCaptions().size(), 1u);
  EXPECT_EQ(dlclose(handle), 0);
  handle = nullptr;
}
