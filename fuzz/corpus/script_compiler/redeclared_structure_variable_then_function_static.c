/* Points r at the struct S variable n, then defines a static function n; main calls n(1). */
struct S { int m; } n;
struct S *r = &n;
static int n(int a) { return a; }
int main(void) {
    n(1);
    return 0;
}
