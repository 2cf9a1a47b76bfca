/* Typedefs n as a double function type and r as a pointer to it, then declares int n; main takes
   sizeof n. */
typedef double n(double, int);
n *r;
int n;
int main(void) {
    sizeof n;
    return 0;
}
