// Shared by the envelope, path and sequence tests: paths read from records
// written by the fixture writer, and streams over written bytes.
#ifndef TVK_TESTS_ACTORS_MOTIONTESTSUPPORT_H
#define TVK_TESTS_ACTORS_MOTIONTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "actors/Path.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/fixture/PathRecordWriter.h"

namespace motiontest {

// A parameterised case's description as a test name.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* c = what; *c; ++c) name += std::isalnum((unsigned char)*c) ? *c : '_';
  return name;
}

// Game-stream strings in the stored (length-prefixed, scrambled) form of a
// current game file while it lives; zero-terminated strings afterwards.
class StoredStringNames {
 public:
  StoredStringNames() {
    SetGameFileVersion(40);
    SetStringsScrambled(true);
    SetStreamStringPrefixed(true);
  }
  ~StoredStringNames() {
    SetStreamStringPrefixed(false);
    SetStringsScrambled(false);
    SetGameFileVersion(0);
  }
};

// A key at a frame; spline unless linear is set.
inline fixture::PathKeySpec Key(double x, double y, int frame, bool linear = false) {
  fixture::PathKeySpec key;
  key.x = x;
  key.y = y;
  key.frame = uint16_t(frame);
  key.linear = linear ? 1 : 0;
  return key;
}

inline fixture::PathSpec PathOf(std::vector<fixture::PathKeySpec> keys) {
  fixture::PathSpec spec;
  spec.name = "test path";
  spec.keys = std::move(keys);
  return spec;
}

// Reads the record into a new path; *complete tells whether Load succeeded.
inline std::unique_ptr<Path> LoadPath(const fixture::PathSpec& spec, bool* complete = nullptr,
                                      size_t cut = 0) {
  SetStreamStringPrefixed(false);
  fixture::ByteWriter out;
  fixture::WritePathRecord(out, spec, false);
  fixture::Bytes bytes = out.Data();
  bytes.resize(bytes.size() - cut);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  auto path = std::make_unique<Path>();
  bool ok = path->Load(stream);
  if (complete) *complete = ok;
  tvkRWclose(stream);
  return path;
}

}  // namespace motiontest

#endif
