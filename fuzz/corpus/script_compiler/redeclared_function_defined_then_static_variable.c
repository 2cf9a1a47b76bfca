/* Points r at the defined int function n, then declares static int n; main calls r(1). */
int n(int a) { return a + 1; }
int (*r)(int) = n;
static int n;
int main(void) {
    r(1);
    return 0;
}
