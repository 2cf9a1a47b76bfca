/* Typedefs n as int[4] and declares r with it, then typedefs n as a double function type; main
   reads r->m. */
typedef int n[4];
n r;
typedef double n(double, int);
int main(void) {
    r->m;
    return 0;
}
