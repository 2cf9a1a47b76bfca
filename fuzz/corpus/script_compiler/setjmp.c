/* run records a jump point in buffer, and deep recurses from 5 down to 0 before jumping back with
   42; run returns that value instead of -1. */
int buffer[7];
int deep(int n) { if (n == 0) __longjmp(buffer, 42); return deep(n - 1); }
int run() { int r; r = __setjmp(buffer); if (r == 0) { deep(5); return -1; } return r; }
out("%d", run());
