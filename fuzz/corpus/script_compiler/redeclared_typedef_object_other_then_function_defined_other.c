/* Typedefs n as double and declares r with it, then defines a double function n; main reads r.m. */
typedef double n;
n r;
double n(double a) { return a; }
int main(void) {
    r.m;
    return 0;
}
