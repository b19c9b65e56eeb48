// Member library benchmark: loads members of 10 lines through add(), as
// copyexs does, then reads random keys back, as krvscan does.
//
//   keyed_bench [members] [lookups] [order]
//     members  members of 10 lines to load (100000: 1,000,000 records)
//     lookups  random reads by key afterwards (100000)
//     order    "mostly" (members in name order, one in 20 out of place),
//              "sorted" or "random"
//
// Then reads and rewrites every record in load order, as copyex does.
// Prints the time of the load, the lookups and the update pass, the index pages looked at
// and read from the disk per lookup, the file sizes and the peak resident
// memory. Run in a scratch directory: it writes BENCH.DBF and BENCH.NDX.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "recfile/columns.h"
#include "recfile/keyedfile.h"

namespace {

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

long long fileSize(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string memberName(unsigned n) {
  return "M" + krv::digitField(n, 7);
}

int check(int status, const char* what) {
  if (status != 0 && status != krv::recfile::KeyedFile::kNotFound) {
    std::fprintf(stderr, "keyed_bench: %s failed with %04d\n", what, status);
    std::exit(1);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned members = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 100000;
  unsigned lookups = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 100000;
  std::string order = argc > 3 ? argv[3] : "mostly";
  const unsigned linesPerMember = 10;

  std::vector<unsigned> names(members);
  for (unsigned i = 0; i < members; ++i) names[i] = i;
  std::mt19937 rng(20240601);
  if (order == "random") {
    std::shuffle(names.begin(), names.end(), rng);
  } else if (order == "mostly") {
    // One member in twenty moved to a random place.
    for (unsigned i = 0; i < members; i += 20) std::swap(names[i], names[rng() % members]);
  }

  krv::recfile::KeyedFile lib;
  auto t0 = std::chrono::steady_clock::now();
  check(lib.create("BENCH"), "create");
  krv::Columns<96> rec;
  for (unsigned m : names) {
    std::string name = memberName(m);
    for (unsigned line = 1; line <= linesPerMember; ++line) {
      rec.clear();
      rec.set(1, 80, "     C                     MOVE 'ABC'     FIELD   line of member " + name);
      rec.set(81, 88, name);
      rec.set(89, 92, krv::digitField(line, 4));
      check(lib.add(rec.text()), "add");
    }
  }
  check(lib.close(), "close");
  double load = seconds(t0);

  check(lib.open("BENCH"), "open");
  krv::recfile::KeyedStats before = lib.stats();
  std::string out;
  unsigned found = 0;
  auto t1 = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < lookups; ++i) {
    std::string key = memberName(static_cast<unsigned>(rng() % members)) +
                      krv::digitField(rng() % (linesPerMember + 1) + 1, 4);
    if (check(lib.readByKey(key, out), "readByKey") == krv::recfile::KeyedFile::kFound) ++found;
  }
  double look = seconds(t1);
  krv::recfile::KeyedStats after = lib.stats();
  check(lib.close(), "close");

  // An update pass as copyex makes it: every line read by key and rewritten.
  auto t2 = std::chrono::steady_clock::now();
  check(lib.open("BENCH"), "open");
  for (unsigned m : names) {
    std::string name = memberName(m);
    for (unsigned line = 1; line <= linesPerMember; ++line) {
      if (check(lib.readByKey(name + krv::digitField(line, 4), out), "readByKey") != 0) continue;
      out.replace(0, 5, "UPD  ");
      check(lib.rewrite(out), "rewrite");
    }
  }
  check(lib.close(), "close");
  double update = seconds(t2);

  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  double n = lookups ? lookups : 1;
  std::printf("records added       %u (%u members of %u lines, order %s)\n",
              members * linesPerMember, members, linesPerMember, order.c_str());
  std::printf("load time           %.3f s (create, add, close)\n", load);
  std::printf("lookups             %u (%u found)\n", lookups, found);
  std::printf("lookup time         %.3f s\n", look);
  std::printf("update pass         %.3f s (every record read by key and rewritten)\n", update);
  std::printf("index depth         %d levels\n", after.depth);
  std::printf("pages per lookup    %.2f looked at, %.2f read from disk\n",
              double(after.lookupPages - before.lookupPages) / n,
              double(after.pageReads - before.pageReads) / n);
  std::printf("BENCH.DBF           %lld bytes\n", fileSize("BENCH.DBF"));
  std::printf("BENCH.NDX           %lld bytes\n", fileSize("BENCH.NDX"));
  std::printf("peak RSS            %ld KiB\n", ru.ru_maxrss);
  return 0;
}
