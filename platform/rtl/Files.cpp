// File-name and file-system routines. Names may come with '/' or, from
// data written on Windows, with '\'; both separate folders here.
#include <filesystem>
#include <system_error>

#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Gives npos when the name has neither delimiter; the callers test for that.
std::size_t LastDelimiter(const std::string& name) { return name.find_last_of("/\\"); }

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Keeps the delimiter, so path plus ExtractFileName gives the whole name back: "a/b.txt" splits
// into "a/" and "b.txt".
std::string ExtractFilePath(const std::string& fileName) {
    std::size_t p = LastDelimiter(fileName);
    return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
    std::size_t p = LastDelimiter(fileName);
    if (p == std::string::npos) return std::string();
    // For a file in the root, "/x", the delimiter is itself the folder; cutting it off would leave
    // an empty string, which means no folder.
    return p == 0 ? fileName.substr(0, 1) : fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
    std::size_t p = LastDelimiter(fileName);
    return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    std::size_t dot = fileName.find_last_of('.');
    std::size_t p = LastDelimiter(fileName);
    // A dot before the last delimiter belongs to a folder: "a.b/c" has no extension, while
    // "a.tar.gz" has ".gz".
    if (dot == std::string::npos || (p != std::string::npos && dot < p)) return std::string();
    return fileName.substr(dot);
}

// ext has to bring its own dot; an empty ext just removes the current one.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    std::string current = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - current.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    return !path.empty() && IsDelimiter(path.back()) ? path : path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    return !path.empty() && IsDelimiter(path.back()) ? path.substr(0, path.size() - 1) : path;
}

bool FileExists(const std::string& fileName) {
    std::error_code ec;
    // With the error_code overload a missing or unreachable path gives false instead of an
    // exception.
    return fs::is_regular_file(fileName, ec);
}

bool DirectoryExists(const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    fs::create_directories(ExcludeTrailingPathDelimiter(dir), ec);
    // The answer comes from the folder itself, because create_directories also returns false when
    // the folder was already there.
    return DirectoryExists(dir);
}

bool DeleteFile(const std::string& fileName) {
    std::error_code ec;
    // fs::remove would delete an empty folder too, so only a regular file gets that far.
    return fs::is_regular_file(fileName, ec) && fs::remove(fileName, ec);
}
