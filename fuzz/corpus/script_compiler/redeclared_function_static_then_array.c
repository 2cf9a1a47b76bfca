/* Points r at the static function n, then declares int n[4]; main takes &r. */
static int n(int a) { return a; }
int (*r)(int) = n;
int n[4];
int main(void) {
    &r;
    return 0;
}
