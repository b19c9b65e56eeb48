// A small driver of the member library for the interoperability test:
//
//   keyedtool create NAME FILE   a new pair NAME.DBF/NAME.NDX with one record
//                                per line of FILE (cut or padded to 96)
//   keyedtool get NAME KEY...    each key's record, or "NOT FOUND"
//   keyedtool move NAME KEY NEW  rewrites the record found by KEY with NEW
//                                as its key
//   keyedtool keys NAME          the index in key order: key and record number
//   keyedtool check NAME         "SOUND" or what is wrong with the index
//
// Exit code 0, or 1 with the failure number on standard error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "recfile/keyedfile.h"

namespace {

int failed(int status) {
  std::fprintf(stderr, "keyedtool: failure %04d\n", status);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using krv::recfile::KeyedFile;
  if (argc < 3) {
    std::fprintf(stderr, "usage: keyedtool create|get|move|keys|check NAME ...\n");
    return 2;
  }
  std::string cmd = argv[1];
  KeyedFile file;
  int st = cmd == "create" ? file.create(argv[2]) : file.open(argv[2]);
  if (st != 0) return failed(st);
  krv::recfile::KeyedLayout layout;
  if (cmd == "create" && argc > 3) {
    std::ifstream in(argv[3], std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      line.resize(static_cast<std::size_t>(layout.recordLength), ' ');
      if ((st = file.add(line)) != 0) return failed(st);
    }
  } else if (cmd == "get") {
    for (int i = 3; i < argc; ++i) {
      std::string rec;
      st = file.readByKey(argv[i], rec);
      if (st == KeyedFile::kNotFound)
        std::cout << "NOT FOUND\n";
      else if (st == KeyedFile::kFound)
        std::cout << rec << "\n";
      else
        return failed(st);
    }
  } else if (cmd == "move" && argc == 5) {
    std::string rec;
    st = file.readByKey(argv[3], rec);
    if (st != KeyedFile::kFound) return failed(st == KeyedFile::kNotFound ? 0 : st);
    std::string key = argv[4];
    key.resize(static_cast<std::size_t>(layout.keyLength), ' ');
    rec.replace(static_cast<std::size_t>(layout.keyPos - 1), key.size(), key);
    if ((st = file.rewrite(rec)) != 0) return failed(st);
  } else if (cmd == "keys") {
    st = file.walkIndex([](std::string_view key, std::uint32_t recno) {
      std::cout << key << " " << recno << "\n";
      return true;
    });
    if (st != 0) return failed(st);
  } else if (cmd == "check") {
    std::string what = file.checkIndex();
    std::cout << (what.empty() ? "SOUND" : what) << "\n";
  } else if (cmd != "create") {
    std::fprintf(stderr, "keyedtool: unknown command %s\n", cmd.c_str());
    return 2;
  }
  if ((st = file.close()) != 0) return failed(st);
  return 0;
}
