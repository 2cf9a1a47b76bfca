/* Typedefs n as struct S and declares r with it, then defines a double function n; main applies
   *r. */
typedef struct S { int m; } n;
n r;
double n(double a) { return a; }
int main(void) {
    *r;
    return 0;
}
