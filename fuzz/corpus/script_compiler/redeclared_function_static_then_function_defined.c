/* Points r at the static function n, then defines a non-static n; main applies *n. */
static int n(int a) { return a; }
int (*r)(int) = n;
int n(int a) { return a + 1; }
int main(void) {
    *n;
    return 0;
}
