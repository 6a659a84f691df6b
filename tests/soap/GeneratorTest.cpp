// The binding generator refuses tables that do not hold together, naming the file and the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// status is what pclose answers, zero for a clean exit. output is the generated Probe.h after a
// successful run that wrote it, otherwise whatever the generator printed.
struct TGeneratorRun {
  int status;
  std::string output;
};

// Writes the tables to a scratch directory, runs the generator on them as a child process and
// gathers its result, removing the directory before and after. The map's keys are the table file
// names.
TGeneratorRun Generate(const std::map<std::string, std::string>& files) {
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("soapgen-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "tables");
  // The temporary stream closes at the end of each statement, so every table is complete on disk
  // before the generator starts.
  for (const auto& [name, text] : files) std::ofstream(dir / "tables" / name) << text;
  // Standard error is joined to standard output because popen's pipe carries only the latter, and
  // refusals must be caught wherever they are printed.
  std::string command = std::string(SOAP_PYTHON) + " " + SOAPGEN + " " + (dir / "tables").string() +
                        " " + (dir / "out").string() + " 2>&1";
  TGeneratorRun run{0, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
  // pclose waits for the generator to end, so its output files can be looked at only after this.
  run.status = ::pclose(pipe);
  if (run.status == 0 && fs::exists(dir / "out" / "Probe.h")) {
    std::ifstream h(dir / "out" / "Probe.h");
    run.output.assign(std::istreambuf_iterator<char>(h), {});
  }
  fs::remove_all(dir);
  return run;
}

// A small set of tab-separated tables that hold together. The refusal cases replace the types or
// the registrations, so the error under test comes from the replaced table.
const char* const Unit = "unit\tProbe\nnamespace\tns\turn:probe\n";
const char* const Types = "class\tA\nprop\tA\tNome\tstring\topt\nenum\tE\nvalue\tE\tUm\n";
const char* const Regs = "function\tInitialization\nRegisterXSClass\tA\t${ns}\tA\n";

TEST(Generator, WritesAUnitFromGoodTables) {
  TGeneratorRun run = Generate({{"unit.tsv", Unit}, {"types.tsv", Types}, {"registrations.tsv", Regs}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("namespace Probe {"), std::string::npos);
  // Nome carries the opt flag in the types table, and that gives the class its _Specified query.
  EXPECT_NE(run.output.find("bool Nome_Specified() const"), std::string::npos);
  EXPECT_NE(run.output.find("enum class E : std::int32_t { Um };"), std::string::npos);
}

TEST(Generator, RefusesTablesThatDoNotHoldTogether) {
  struct Case {
    std::string types, regs, message;
  };
  // Where a message starts with a file and number, the number counts rows of that table from 1:
  // the flag "optional" stands in the second row, hence types.tsv:2.
  const Case cases[] = {
      {"prop\tB\tNome\tstring\topt\n", Regs, "types.tsv:1: property of an undeclared class B"},
      {"class\tA\nprop\tA\tNome\tstrng\topt\n", Regs, "unknown type strng"},
      {"class\tA\nprop\tA\tNome\tstring\toptional\n", Regs, "types.tsv:2: unknown flag optional"},
      {"class\tA\nclass\tA\n", Regs, "types.tsv:2: A declared twice"},
      {Types, "RegisterXSClass\tA\t${ns}\tA\n", "a registration before the first function row"},
      {Types, "function\tInitialization\nRegisterExternalPropName\tE\tNome\t[ArrayItemName=\"x\"]\n",
       "registrations.tsv:2: E is not a type class"},
      {Types, "function\tInitialization\nRegisterXSInfo\tA\t${ns}\tA\n",
       "A is no enumeration, array or text type"},
      {Types, "function\tInitialization\nRegisterXSClass\tA\t${other}\tA\n",
       "unknown namespace other"},
      {Types, "function\tInitialization\ncall\tNowhere\n", "no function Nowhere"},
      // Item names are checked when the tables are made, as the registry would refuse them.
      {Types, "function\tInitialization\nRegisterXSClass\tA\t${ns}\tA\nRegisterExternalPropName\tA\tNome\t[ArrayItemName=\"x\"]\n",
       "registrations.tsv:3: A.Nome is no array"},
      {"class\tA\nprop\tA\tItens\tL\nenum\tE\nvalue\tE\tUm\narray\tL\tstring\n",
       "function\tInitialization\nRegisterXSClass\tA\t${ns}\tA\nRegisterExternalPropName\tA\tItens\t[Namespace=\"x\"]\n",
       "registrations.tsv:3: '[Namespace=\"x\"]' names no item"},
  };
  for (const Case& c : cases) {
    TGeneratorRun run = Generate({{"unit.tsv", Unit}, {"types.tsv", c.types}, {"registrations.tsv", c.regs}});
    EXPECT_NE(run.status, 0) << c.message;
    // The message is searched for as a part of the output, so the generator may print more around
    // it.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
