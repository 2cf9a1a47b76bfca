/* Frees and reallocates the local array a, then reads both local arrays back. */
int f(void) { int a[4]; int b[4]; int *p; a[3] = 3; b[3] = 13; free(a); p = realloc(a, 64); free(b); return a[3] + b[3] + (p == 0); }
out("%d", f());
