/* Typedefs n as a double function type and r as a pointer to it, then typedefs n as int; main
   names r alone. */
typedef double n(double, int);
n *r;
typedef int n;
int main(void) {
    r;
    return 0;
}
