/*
 * Settles which pair of files holds the members and gives a translation its view of them.
 * prepare() sets base_ and name_, first loading a text file into a temporary pair where one is
 * given, and checks an existing pair before it is used. MemberView::open() takes that base; read()
 * then looks among the program's own records before it turns to the file. A temporary pair lasts
 * only as long as its LibrarySetup, so views must be opened while that object lives.
 */
#include "driver/library.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "copyex/loader.h"
#include "driver/diagnostics.h"
#include "driver/errortext.h"
#include "driver/sourcefile.h"
#include "recfile/haltprompt.h"
#include "recfile/screenfile.h"
#include "scan/members.h"

namespace krv::driver {

namespace {

// Counted from zero: the key is bytes 80 to 91 of a record, so a record needs at least 92 bytes to
// have one.
constexpr int kKeyStart = 80, kKeyLength = 12;

// The size must be greater, not equal: a path of just ".DBF" would leave an empty base name, which
// stands for no library.
bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool endsWithAnyCase(const std::string& s, std::string_view tail) {
  if (s.size() <= tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
      return false;
  return true;
}

// Brings a key to the width write() cuts from a record, or the two would never match: "ABC" gets
// nine blanks, a longer key loses what follows its twelfth character.
std::string paddedKey(std::string_view key) {
  std::string k(key.substr(0, kKeyLength));
  k.resize(kKeyLength, ' ');
  return k;
}

}  // namespace

LibrarySetup::~LibrarySetup() {
  // Empty unless mkdtemp succeeded. The files go before the directory, since rmdir removes only an
  // empty one.
  if (tempDir_.empty()) return;
  ::unlink((tempDir_ + "/LIB.DBF").c_str());
  ::unlink((tempDir_ + "/LIB.NDX").c_str());
  ::rmdir(tempDir_.c_str());
}

std::string LibrarySetup::prepare(const std::string* path) {
  if (!path) {
    // MACROS when the current directory has one; else no members at all.
    if (::access("MACROS.DBF", F_OK) != 0) return {};
    base_ = name_ = "MACROS";
  } else if (endsWith(*path, ".DBF") || endsWith(*path, ".NDX")) {
    base_ = path->substr(0, path->size() - 4);
    name_ = base_;
  } else if (::access((*path + ".DBF").c_str(), F_OK) == 0) {
    // Tried before the text file: with both LIB and LIB.DBF on disk, LIB means the pair.
    base_ = name_ = *path;
  } else if (endsWithAnyCase(*path, ".dbf") || endsWithAnyCase(*path, ".ndx")) {
    // A pair is found by the names its files have on disk, in capitals.
    return *path + ": a member library's files are named NAME.DBF and NAME.NDX";
  } else {
    // Returns at once, so a pair just loaded does not go through the checks below.
    return loadText(*path);
  }
  for (const char* ext : {".DBF", ".NDX"})
    if (std::string reason = checkReadable(base_ + ext); !reason.empty())
      return base_ + ext + ": " + reason;
  recfile::KeyedFile trial;
  // The pair is checked once, here, as an update would check it: an index
  // out of step with its data (records added by a tool that left the index
  // alone) would otherwise make members look missing in every program.
  int status = trial.openForReading(base_);
  if (status == 0) status = trial.verify();
  if (status != 0) return name_ + ": " + haltReason(status, errno);
  trial.close();
  return {};
}

std::string LibrarySetup::loadText(const std::string& path) {
  SourceFile text;
  SourceProblem problem = text.load(path);
  if (!problem.reason.empty()) return path + lineSuffix(problem.line) + ": " + problem.reason;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/krv-library-XXXXXX";
  if (!::mkdtemp(dir.data())) return dir + ": " + std::strerror(errno);
  // Set only now that the directory exists, with the name mkdtemp wrote over the X's, so the
  // destructor never removes anything else.
  tempDir_ = dir;
  base_ = dir + "/LIB";
  // Messages name the user's text file, not the temporary pair.
  name_ = path;

  recfile::ScreenFile quiet(-1);
  std::string failure;
  recfile::HaltPrompt halt =
      recfile::HaltPrompt::failing(quiet, [&](int number, std::string_view, int err) {
        // Kept as text here because the catch blocks below add no reason of their own; the last
        // return hands it to the caller.
        failure = path + ": " + haltReason(number, err);
      });
  recfile::KeyedFile library;
  if (int status = library.create(base_)) return name_ + ": " + haltReason(status, errno);
  copyex::Loader loader{copyex::LoadMode::kCreate, library, halt, nullptr, {}, 0, false, false};
  try {
    recfile::Record record;
    while (text.next(record)) loader.takeLine(copyex::InputLine(record.get(1, 80)));
    loader.finish();
  } catch (const recfile::EndRun&) {
  } catch (const recfile::SkipRecord&) {
  }
  // The library is closed after a failed load too, but an earlier failure is the one reported.
  if (int status = library.close(); status != 0 && failure.empty())
    failure = path + ": " + haltReason(status, errno);
  return failure;
}

int MemberView::open(const std::string& base) {
  // With no file_, read() finds only the program's own records.
  if (base.empty()) return 0;
  file_ = std::make_unique<recfile::KeyedFile>();
  int status = file_->openForReading(base);
  if (status != 0) file_.reset();
  return status;
}

int MemberView::read(std::string_view key, std::string& record) {
  // A program's own record hides the library's record with the same key.
  if (auto it = own_.find(paddedKey(key)); it != own_.end()) {
    record = it->second;
    return recfile::KeyedFile::kFound;
  }
  if (!file_) return recfile::KeyedFile::kNotFound;
  return file_->readByKey(key, record);
}

void MemberView::write(std::string_view record) {
  if (record.size() < kKeyStart + kKeyLength) return;
  // A second record with the same key replaces the first.
  own_[std::string(record.substr(kKeyStart, kKeyLength))] = std::string(record);
}

void MemberView::close() {
  if (file_) file_->close();
  file_.reset();
  own_.clear();
}

}  // namespace krv::driver
