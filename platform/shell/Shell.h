#pragma once
// The desktop shell as the module sees it: the temporary folder, "open" and "print" of a file with
// its associated program, and the one error raised by routines that only Windows can carry out.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The first executable named `program` along PATH; empty when there is none.
std::string FindOnPath(const std::string& program);

// The user's temporary folder, always ending in '/': $TMPDIR when set and a folder, else /tmp/.
std::string TemporaryFolder();

// A folder of this user's own in the temporary folder ("<prefix>-<uid>/", ending in '/') for the
// documents written for the user: made readable by this user only (0700); one that another user
// owns, or a link in its place, is refused with EInOutError.
std::string PrivateFolder(const std::string& prefix = "norva");

// One request handed to the shell.
struct Request {
  std::string verb;  // "open" or "print"
  std::string file;
  bool hidden = false;  // the window the program should get
  std::string printer = {};  // "print": the printer, empty for the default one
  int copies = 1;       // "print": how many copies
  std::string media = {};  // "print": the paper, as the print system names it ("Custom.180x180mm")
};

// What the desktop made of a request.
struct Result {
  bool accepted = false;  // the file was opened, or the print system took the job
  std::string answer;     // "print": what lp said (its job id, or why it took no job)
};

// Hands the request to the desktop, each program found on PATH and run without a shell in
// between. "open" runs xdg-open and waits up to kOpenWaitMilliseconds for its status: a status
// other than 0 is a file not opened; an opener still running then has the viewer up (without a
// desktop session xdg-open runs the viewer itself until it is closed) and is left to run. "print"
// runs lp and waits for it to take the job. Not accepted when the machine has no such program, the
// opener fails, or lp takes no job (no printer): the caller tells the user. With recording on, the
// request is only recorded (see below) and accepted.
Result Submit(const Request& request);
bool Execute(const Request& request);  // Submit(request).accepted

// How long an "open" waits for its opener's status before it takes the viewer as up.
constexpr int kOpenWaitMilliseconds = 3000;

// Opens a spreadsheet file: in a spreadsheet program found on PATH (LibreOffice Calc, Gnumeric),
// else through the desktop's opener, each waited for as an "open" is. False when none of them
// opens it. With recording on, the request is recorded as an "open" and true is returned.
bool OpenSpreadsheet(const std::string& file);

// Recording, for tests: when the environment variable NORVA_SHELL_RECORD names a file, every
// request is appended to it as one line "verb<TAB>hidden(0/1)<TAB>file" and nothing is run; a print
// request on a named printer or of more than one copy adds "<TAB>printer<TAB>copies", and one on a
// given paper "<TAB>printer<TAB>copies<TAB>media".
// SetRecordFile does the same for the calling process ("" turns recording off again).
void SetRecordFile(std::string path);
std::vector<Request> ReadRecordFile(const std::string& path);

// Makes `media` the default paper of `printer` for this user (`lpoptions -p printer -o media=...`),
// waiting for it; false when lpoptions is missing or fails. With recording on, it is recorded as
// "lpoptions<TAB>0<TAB>media<TAB>printer<TAB>1" and true is returned.
bool SetPrinterDefaultMedia(const std::string& printer, const std::string& media);

// Raised by the routines that need Windows itself (elevation, regsvr32, COM registration, the
// system and special folders): "<what> is not available on this platform".
[[noreturn]] void NotAvailable(std::string_view what);

}  // namespace shell
