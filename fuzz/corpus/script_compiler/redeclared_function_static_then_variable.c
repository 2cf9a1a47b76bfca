/* Points r at the static function n, then declares int n; main calls r(1). */
static int n(int a) { return a; }
int (*r)(int) = n;
int n;
int main(void) {
    r(1);
    return 0;
}
