/* Points r at the static function n, then declares a struct S variable n; main applies *r. */
static int n(int a) { return a; }
int (*r)(int) = n;
struct S { int m; } n;
int main(void) {
    *r;
    return 0;
}
