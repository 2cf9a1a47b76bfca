/* Typedefs n as struct S and declares r with it, then declares a double function n; main takes &r. */
typedef struct S { int m; } n;
n r;
double n(double);
int main(void) {
    &r;
    return 0;
}
