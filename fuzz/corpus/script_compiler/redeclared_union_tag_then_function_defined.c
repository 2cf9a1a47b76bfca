/* Declares r of type union n, then defines int n; main reads r[0]. */
union n { int m; char c; };
union n r;
int n(int a) { return a + 1; }
int main(void) {
    r[0];
    return 0;
}
