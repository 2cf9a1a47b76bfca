/* Writes p[1] after the block is freed, then reads a returned local array. */
void *malloc(unsigned n); void free(void *p);
int *p = malloc(8); p[1] = 5; free(p); p[1] = 2;
int *f(void) { int a[4]; a[0] = 5; return a; } int *q; q = f(); out("%d", q[0]);
