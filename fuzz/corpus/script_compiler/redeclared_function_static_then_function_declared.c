/* Points r at the static function n, then declares int n(int); main takes &n. */
static int n(int a) { return a; }
int (*r)(int) = n;
int n(int);
int main(void) {
    &n;
    return 0;
}
