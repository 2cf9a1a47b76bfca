/* Typedefs n as a double function type and r as a pointer to it, then typedefs n as int[4]; main
   takes sizeof r. */
typedef double n(double, int);
n *r;
typedef int n[4];
int main(void) {
    sizeof r;
    return 0;
}
