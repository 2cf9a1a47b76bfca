/* Typedefs n as struct T and declares r[2] with it, then defines int n; main takes sizeof(n). */
typedef struct T { double m; char c; } n;
n r[2];
int n(int a) { return a + 1; }
int main(void) {
    sizeof(n);
    return 0;
}
