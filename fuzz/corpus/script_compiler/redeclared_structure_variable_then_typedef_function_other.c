/* Points r at the struct S variable n, then typedefs n as a double function type; main writes n x. */
struct S { int m; } n;
struct S *r = &n;
typedef double n(double, int);
int main(void) {
    n x; x;
    return 0;
}
