/* Points r at static int n[2], then defines a static function n; main applies *n. */
static int n[2];
int *r = n;
static int n(int a) { return a; }
int main(void) {
    *n;
    return 0;
}
