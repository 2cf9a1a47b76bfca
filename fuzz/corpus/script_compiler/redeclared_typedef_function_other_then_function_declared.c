/* Typedefs n as a double function type and r as a pointer to it, then declares int n(int); main
   reads r[0]. */
typedef double n(double, int);
n *r;
int n(int);
int main(void) {
    r[0];
    return 0;
}
