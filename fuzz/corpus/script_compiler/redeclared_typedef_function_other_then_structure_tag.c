/* Typedefs n as a double function type and r as a pointer to it, then defines the struct tag n;
   main calls (*r)(1). */
typedef double n(double, int);
n *r;
struct n { int m; };
int main(void) {
    (*r)(1);
    return 0;
}
