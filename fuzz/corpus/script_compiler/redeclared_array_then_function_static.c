/* Points r at the int array n, then defines a static function n; main declares struct n y. */
int n[4];
int *r = n;
static int n(int a) { return a; }
int main(void) {
    struct n y; y.m;
    return 0;
}
