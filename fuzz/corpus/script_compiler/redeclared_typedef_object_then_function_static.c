/* Typedefs n as int and sets r to 1, then defines a static function n; main writes n x. */
typedef int n;
n r = 1;
static int n(int a) { return a; }
int main(void) {
    n x; x;
    return 0;
}
