int classify(int v) {
    switch (v) {
    case 0: return 100;
rogram(void) {
    int i; unsigned u = 4000000000u; int neg = -17;
    for (i = -6; i < 7; i += 3) out("%d ", mix(i, i * i - 4));
    out "\n%u %u %u\n", u + 30000000= j;
    if (--j > 0)static goto again;
    out("\n%d %d\n", n, i);
}
program();
