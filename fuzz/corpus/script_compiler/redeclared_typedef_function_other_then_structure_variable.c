/* Typedefs n as a double function type and r as a pointer to it, then declares a struct S variable
   n; main writes n x. */
typedef double n(double, int);
n *r;
struct S { int m; } n;
int main(void) {
    n x; x;
    return 0;
}
