// How many files the test process holds open, for tests that check that a
// refused or failed load leaves none behind.
#ifndef TVK_TESTS_SUPPORT_OPENDESCRIPTORS_H
#define TVK_TESTS_SUPPORT_OPENDESCRIPTORS_H

#include <dirent.h>

// The entries of /proc/self/fd (the directory's own descriptor included, so
// only differences mean anything); -1 when it cannot be read.
inline int OpenDescriptorCount() {
  DIR* directory = opendir("/proc/self/fd");
  if (!directory) return -1;
  int count = 0;
  while (readdir(directory)) ++count;
  closedir(directory);
  return count;
}

#endif
