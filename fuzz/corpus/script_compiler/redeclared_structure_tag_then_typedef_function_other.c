/* Declares r of type struct n, then typedefs n as a double function type; main calls r(1). */
struct n { int m; };
struct n r;
typedef double n(double, int);
int main(void) {
    r(1);
    return 0;
}
