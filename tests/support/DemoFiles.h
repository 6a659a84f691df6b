#pragma once
// The demo database's SQL files (peers/host/demo), run in file-name order in one transaction, for
// the tests and benchmarks that start from the demo rows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle/Database.h"

inline void LoadDemoFiles(oracle::Session& s, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  s.StartTransaction();
  for (const auto& f : files) {
    std::ifstream in(f);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& statement : oracle::SplitScript(text)) s.Execute(statement);
  }
  s.Commit();
}
