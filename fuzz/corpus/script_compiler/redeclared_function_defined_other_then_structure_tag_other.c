/* Points r at the defined double function n, then defines the struct tag n; main takes &r. */
double n(double a) { return a; }
double (*r)(double) = n;
struct n { double m; };
int main(void) {
    &r;
    return 0;
}
