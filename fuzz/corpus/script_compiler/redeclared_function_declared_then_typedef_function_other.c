/* Points r at int n(int), then typedefs n as a double function type; main names n alone. */
int n(int);
int (*r)(int) = n;
typedef double n(double, int);
int main(void) {
    n;
    return 0;
}
