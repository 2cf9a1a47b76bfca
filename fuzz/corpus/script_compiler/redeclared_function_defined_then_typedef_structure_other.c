/* Points r at the defined int function n, then typedefs n as struct T; main writes n x. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
typedef struct T { double m; char c; } n;
int main(void) {
    n x; x;
    return 0;
}
