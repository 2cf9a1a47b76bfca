/* Typedefs n as a double function type and r as a pointer to it, then defines int n; main declares
   struct n y. */
typedef double n(double, int);
n *r;
int n(int a) { return a + 1; }
int main(void) {
    struct n y; y.m;
    return 0;
}
