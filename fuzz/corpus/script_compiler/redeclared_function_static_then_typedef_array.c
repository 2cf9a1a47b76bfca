/* Points r at the static function n, then typedefs n as int[4]; main calls n(1). */
static int n(int a) { return a; }
int (*r)(int) = n;
typedef int n[4];
int main(void) {
    n(1);
    return 0;
}
