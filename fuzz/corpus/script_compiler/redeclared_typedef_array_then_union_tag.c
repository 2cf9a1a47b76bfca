/* Typedefs n as int[4] and declares r with it, then defines the union tag n; main takes sizeof(n). */
typedef int n[4];
n r;
union n { int m; char c; };
int main(void) {
    sizeof(n);
    return 0;
}
