/* Typedefs n as a double function type and r as a pointer to it, then declares an incomplete
   struct n; main reads r.m. */
typedef double n(double, int);
n *r;
struct n;
int main(void) {
    r.m;
    return 0;
}
