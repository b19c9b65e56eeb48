// File mode: each FILE named on the command line translated to its own
// output, up to -j of them side by side. Every check that concerns the
// command line as a whole (output names, the library) is made before any
// translation starts; the reports are shown in the order of the FILEs, each
// as soon as the ones before it are.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "driver/library.h"
#include "driver/outputfile.h"
#include "driver/run.h"
#include "driver/translation.h"
#include "platform/stopsignal.h"

namespace krv::driver {

namespace {

// The path as the system would resolve it, for comparing names: the
// directory resolved, the last part as given.
std::string resolved(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  char buf[PATH_MAX];
  if (::realpath(dir.c_str(), buf)) return std::string(buf) + "/" + base;
  return path;
}

// The file a path names (through links), to tell one file by two names.
struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};
bool idOf(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// Two FILEs whose outputs would fall on one name, or an output that would
// overwrite a FILE or a file of the member library, by its name or through
// a link: said before anything is translated.
std::string checkNames(const std::vector<FileJob>& jobs, const std::vector<std::string>& inputs) {
  std::map<std::string, const FileJob*> outputs;
  std::set<std::string> sources;
  std::map<FileId, std::string> read;  // every file read, by identity
  FileId id{};
  for (const FileJob& j : jobs) {
    sources.insert(resolved(j.source));
    if (idOf(j.source, id)) read.emplace(id, j.source);
  }
  for (const std::string& f : inputs)
    if (idOf(f, id)) read.emplace(id, f);
  for (const FileJob& j : jobs) {
    std::string out = resolved(j.output);
    if (sources.count(out))
      return j.source + ": its output " + j.output + " would overwrite a FILE";
    for (const std::string* written : {&j.output, &j.intermediate}) {
      auto hit = idOf(*written, id) ? read.find(id) : read.end();
      if (hit != read.end())
        return j.source + ": its output " + *written + " would overwrite " + hit->second;
    }
    auto [it, fresh] = outputs.emplace(out, &j);
    if (!fresh)
      return it->second->source + " and " + j.source + " would both be translated to " + j.output;
  }
  return {};
}

// Whether an earlier file of that name is kept by a failed translation (a
// device or pipe written through is not).
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A translation that fails in a way no check foresees (memory or threads
// run out, a temporary file cannot be read back) fails its FILE alone, as
// a file failure: nothing of it is written, the other FILEs go on.
FileResult translateGuarded(const FileJob& job) {
  const char* reason = nullptr;
  std::string what;
  try {
    return translateFile(job);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  } catch (const std::exception& e) {
    what = e.what();
    reason = what.c_str();
  }
  FileResult failed;
  failed.failed = true;
  failed.diags.failure(job.source, reason);
  return failed;
}

// An output that is there and is no plain file: written through as named.
bool writtenThrough(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

int runFiles(const Options& o) {
  auto started = std::chrono::steady_clock::now();
  rememberCreationMask();
  // Ctrl-C and the like end the translations under way between two records,
  // and their new files are removed, instead of being left half written.
  platform::catchStopSignals();

  LibrarySetup library;
  if (std::string failure = library.prepare(o.library ? &*o.library : nullptr); !failure.empty()) {
    std::fprintf(stderr, "krv: %s\n", failure.c_str());
    return 2;
  }

  std::vector<FileJob> jobs;
  for (const std::string& f : o.files) {
    FileJob j;
    j.source = f;
    j.output = o.output ? *o.output : outputNameFor(f);
    // The kept intermediate goes beside the output, named after it; an
    // output that is a device or a pipe (`-o /dev/null`) has no directory of
    // its own to hold it, so then it goes beside the FILE.
    if (o.keepIntermediate)
      j.intermediate = intermediateNameFor(writtenThrough(j.output) ? f : j.output);
    j.library = library.base();
    j.libraryName = library.name();
    jobs.push_back(j);
  }
  std::vector<std::string> inputs;  // the library's files, and a member text named by -L
  if (!library.base().empty())
    for (const char* ext : {".DBF", ".NDX"}) inputs.push_back(library.base() + ext);
  if (o.library) inputs.push_back(*o.library);
  if (std::string clash = checkNames(jobs, inputs); !clash.empty()) {
    std::fprintf(stderr, "krv: %s; nothing translated\n", clash.c_str());
    return 2;
  }

  // The workers take the FILEs in order; this thread shows each report as
  // soon as it and every report before it are done.
  std::vector<FileResult> results(jobs.size());
  std::vector<bool> done(jobs.size());
  std::mutex m;
  std::condition_variable finished;
  std::size_t workers = o.jobs > 0 ? static_cast<std::size_t>(o.jobs)
                                   : std::max(1u, std::thread::hardware_concurrency());
  workers = std::min(workers, jobs.size());
  std::atomic<std::size_t> nextJob{0};
  auto work = [&] {
    for (std::size_t i; (i = nextJob++) < jobs.size();) {
      FileResult r = translateGuarded(jobs[i]);
      {
        std::lock_guard<std::mutex> hold(m);
        results[i] = std::move(r);
        done[i] = true;
      }
      finished.notify_all();
    }
  };
  // As many workers as can be started; with none, this thread does the
  // work itself before it reports.
  std::vector<std::thread> pool;
  for (std::size_t w = 0; w < workers; ++w) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) work();

  int failed = 0, withErrors = 0, errors = 0, stopped = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    {
      std::unique_lock<std::mutex> hold(m);
      finished.wait(hold, [&] { return done[i]; });
    }
    FileResult r = std::move(results[i]);
    if (r.stopped) {
      ++stopped;
      continue;
    }
    try {
      writeAll(stderr, jobs[i].source, r.diags);
    } catch (const std::exception& e) {
      // The report's temporary file could not be read back.
      std::fprintf(stderr, "krv: %s: %s\n", jobs[i].source.c_str(), e.what());
      r.failed = true;
    }
    if (r.failed && exists(jobs[i].output))
      std::fprintf(stderr, "krv: %s: not written; the earlier file is left as it was\n",
                   jobs[i].output.c_str());
    failed += r.failed;
    withErrors += r.diags.errors > 0;
    errors += r.diags.errors;
  }
  for (std::thread& t : pool) t.join();
  if (jobs.size() > 1) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "krv: %zu programs, %d with errors, %d %s, %d failed, %.2f seconds\n",
                 jobs.size(), withErrors, errors, errors == 1 ? "error" : "errors", failed,
                 seconds);
  }
  if (platform::stopSignal()) {
    std::fprintf(
        stderr,
        "krv: stopped by a signal; %d programs not translated, their files left as they were\n",
        stopped);
    return platform::runExitStatus();
  }
  if (failed) return 2;
  return withErrors ? 1 : 0;
}

}  // namespace krv::driver
