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

// The folder's SQL files, in file-name order.
inline std::vector<std::filesystem::path> DemoFilePaths(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string DemoFileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void LoadDemoFiles(oracle::Session& s, const std::filesystem::path& folder) {
  s.StartTransaction();
  for (const auto& f : DemoFilePaths(folder))
    for (const std::string& statement : oracle::SplitScript(DemoFileText(f))) s.Execute(statement);
  s.Commit();
}
