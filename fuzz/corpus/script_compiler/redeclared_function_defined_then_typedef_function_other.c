/* Points r at the defined int function n, then typedefs n as a double function type; main takes
   sizeof n. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
typedef double n(double, int);
int main(void) {
    sizeof n;
    return 0;
}
