/* Typedefs n as int(int), so r is a function, then typedefs n as a structure; main reads n[1]. */
typedef int n(int);
n r;
typedef struct S { int m; } n;
int main(void) {
    n[1];
    return 0;
}
