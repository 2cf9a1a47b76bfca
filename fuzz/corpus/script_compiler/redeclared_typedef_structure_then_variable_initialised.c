/* Typedefs n as struct S and declares r with it, then defines int n = 3; main names n alone. */
typedef struct S { int m; } n;
n r;
int n = 3;
int main(void) {
    n;
    return 0;
}
