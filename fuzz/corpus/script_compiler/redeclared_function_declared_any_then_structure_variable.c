/* Points r at int n(), then declares a struct S variable n; main reads r.m. */
int n();
int (*r)() = n;
struct S { int m; } n;
int main(void) {
    r.m;
    return 0;
}
