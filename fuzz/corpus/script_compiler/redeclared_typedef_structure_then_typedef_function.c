/* Typedefs n as struct S and declares r with it, then typedefs n as int(int); main takes &n. */
typedef struct S { int m; } n;
n r;
typedef int n(int);
int main(void) {
    &n;
    return 0;
}
