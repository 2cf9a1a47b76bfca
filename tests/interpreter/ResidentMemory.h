// What the test process holds of the machine's memory now (resident pages),
// for tests that bound what an operation touches.
#ifndef TVK_TESTS_INTERPRETER_RESIDENTMEMORY_H
#define TVK_TESTS_INTERPRETER_RESIDENTMEMORY_H

#include <cstdint>
#include <cstdio>

#include <unistd.h>

inline uint64_t resident_bytes() {
    FILE* file = fopen("/proc/self/statm", "r");
    unsigned long long size = 0, resident = 0;
    if (file) {
        if (fscanf(file, "%llu %llu", &size, &resident) != 2)
            resident = 0;
        fclose(file);
    }
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

#endif
