/* Points r at the static function n, then defines the struct tag n; main names n alone. */
static int n(int a) { return a; }
int (*r)(int) = n;
struct n { int m; };
int main(void) {
    n;
    return 0;
}
