/* Points r at the struct S variable n, then declares static int n; main applies *r. */
struct S { int m; } n;
struct S *r = &n;
static int n;
int main(void) {
    *r;
    return 0;
}
