/* Declares r of type union n, then declares a struct S variable n; main reads n.m. */
union n { int m; char c; };
union n r;
struct S { int m; } n;
int main(void) {
    n.m;
    return 0;
}
