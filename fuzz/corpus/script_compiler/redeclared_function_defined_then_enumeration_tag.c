/* Points r at the defined int function n, then defines the enum tag n; main takes &n. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
enum n { A };
int main(void) {
    &n;
    return 0;
}
