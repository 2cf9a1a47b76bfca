/* down(n) recurses n levels, each with a local four-int array, and returns n, so it prints 3000;
   main then calls __longjmp on a local array. */
int down(int n) { int a[4]; a[0] = n; if (n == 0) return 0; return 1 + down(a[0] - 1); }
int main(void) { int buf[16]; buf[0] = 99; printf("%d\n", down(3000)); __longjmp(buf, 1); return 0; }
