/* Declares r of type struct n, then declares static int n; main declares struct n y. */
struct n { int m; };
struct n r;
static int n;
int main(void) {
    struct n y; y.m;
    return 0;
}
