/* Declares r of type union n, then declares int n; main declares struct n y. */
union n { int m; char c; };
union n r;
int n;
int main(void) {
    struct n y; y.m;
    return 0;
}
