/* Points r at static int n, then declares a struct S variable n; main applies *n. */
static int n;
int *r = &n;
struct S { int m; } n;
int main(void) {
    *n;
    return 0;
}
