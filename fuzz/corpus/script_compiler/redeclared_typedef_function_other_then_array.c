/* Typedefs n as a double function type and r as a pointer to it, then declares int n[4]; main
   reads n.m. */
typedef double n(double, int);
n *r;
int n[4];
int main(void) {
    n.m;
    return 0;
}
