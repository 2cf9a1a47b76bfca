/* Points r at the struct S variable n, then typedefs n as struct T; main reads r.m. */
struct S { int m; } n;
struct S *r = &n;
typedef struct T { double m; char c; } n;
int main(void) {
    r.m;
    return 0;
}
