/* Points r at the defined int function n, then declares int *n; main calls n(1). */
int n(int a) { return a + 1; }
int (*r)(int) = n;
int *n;
int main(void) {
    n(1);
    return 0;
}
