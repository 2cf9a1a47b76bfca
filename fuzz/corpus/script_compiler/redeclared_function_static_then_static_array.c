/* Points r at the static function n, then declares static int n[2]; main reads n[1]. */
static int n(int a) { return a; }
int (*r)(int) = n;
static int n[2];
int main(void) {
    n[1];
    return 0;
}
