/* Points r at the int array n, then typedefs n as a double function type; main reads n[1]. */
int n[4];
int *r = n;
typedef double n(double, int);
int main(void) {
    n[1];
    return 0;
}
