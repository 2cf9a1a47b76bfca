/* Points r at the static function n, then typedefs n as int; main reads r->m. */
static int n(int a) { return a; }
int (*r)(int) = n;
typedef int n;
int main(void) {
    r->m;
    return 0;
}
