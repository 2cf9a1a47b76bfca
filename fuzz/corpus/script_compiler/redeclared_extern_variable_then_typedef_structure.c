/* Points r at extern int n, then typedefs n as a structure; main reads n.m. */
extern int n;
int *r = &n;
typedef struct S { int m; } n;
int main(void) {
    n.m;
    return 0;
}
