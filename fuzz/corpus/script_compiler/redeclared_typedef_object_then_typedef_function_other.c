/* Typedefs n as int and sets r to 1, then typedefs n as a double function type; main reads r[0]. */
typedef int n;
n r = 1;
typedef double n(double, int);
int main(void) {
    r[0];
    return 0;
}
