/* Declares r of type union n, then declares static int n[2]; main reads r.m. */
union n { int m; char c; };
union n r;
static int n[2];
int main(void) {
    r.m;
    return 0;
}
