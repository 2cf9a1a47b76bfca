/* Typedefs n as int[4] and declares r with it, then defines a static function n; main calls r(1). */
typedef int n[4];
n r;
static int n(int a) { return a; }
int main(void) {
    r(1);
    return 0;
}
