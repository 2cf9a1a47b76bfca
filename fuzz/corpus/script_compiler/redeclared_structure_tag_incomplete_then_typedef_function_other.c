/* Declares r as a pointer to the incomplete struct n, then typedefs n as a double function type;
   main takes sizeof r. */
struct n;
struct n *r;
typedef double n(double, int);
int main(void) {
    sizeof r;
    return 0;
}
