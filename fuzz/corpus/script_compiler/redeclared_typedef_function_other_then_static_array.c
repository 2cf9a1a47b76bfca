/* Typedefs n as a double function type and r as a pointer to it, then declares static int n[2];
   main reads r->m. */
typedef double n(double, int);
n *r;
static int n[2];
int main(void) {
    r->m;
    return 0;
}
