// The prime table behind every hash map's bucket count.
#ifndef TVK_FOUNDATION_PRIMETABLE_H
#define TVK_FOUNDATION_PRIMETABLE_H

#include <cstdint>

// direction > 0: the smallest table value >= n, or 0 when n is beyond the
// table's last value. direction < 0: the largest table value <= n, or 0 when
// n is below the first. direction 0: n itself when it is a table value, else 0.
uint32_t LookupPrime(uint32_t n, int direction);

// The table itself (terminated by 0) and its length without the terminator.
const uint32_t* PrimeTableValues();
int PrimeTableLength();
// The table's last (largest) value: the biggest bucket count a map can have.
uint32_t LargestTablePrime();

#endif
