/* Typedefs n as struct S and declares r with it, then typedefs n as double; main applies *n. */
typedef struct S { int m; } n;
n r;
typedef double n;
int main(void) {
    *n;
    return 0;
}
