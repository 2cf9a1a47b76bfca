/* Points r at the defined int function n, then defines a static n; main reads r.m. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
static int n(int a) { return a; }
int main(void) {
    r.m;
    return 0;
}
