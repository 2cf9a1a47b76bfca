/* Points r at the defined int function n, then defines the union tag n; main applies *n. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
union n { int m; char c; };
int main(void) {
    *n;
    return 0;
}
