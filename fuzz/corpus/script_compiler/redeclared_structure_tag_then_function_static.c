/* Declares r of type struct n, then defines a static function n; main takes sizeof(n). */
struct n { int m; };
struct n r;
static int n(int a) { return a; }
int main(void) {
    sizeof(n);
    return 0;
}
