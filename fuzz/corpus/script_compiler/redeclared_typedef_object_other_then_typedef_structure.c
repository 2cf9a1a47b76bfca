/* Typedefs n as double and declares r with it, then typedefs n as a structure; main writes n x. */
typedef double n;
n r;
typedef struct S { int m; } n;
int main(void) {
    n x; x;
    return 0;
}
