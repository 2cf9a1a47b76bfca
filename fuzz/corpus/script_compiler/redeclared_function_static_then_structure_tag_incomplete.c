/* Points r at the static function n, then declares an incomplete struct n; main takes sizeof(n). */
static int n(int a) { return a; }
int (*r)(int) = n;
struct n;
int main(void) {
    sizeof(n);
    return 0;
}
