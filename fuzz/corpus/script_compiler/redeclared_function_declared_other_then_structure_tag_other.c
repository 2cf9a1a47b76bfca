/* Points r at the double function n, then defines the struct tag n; main calls (*r)(1). */
double n(double);
double (*r)(double) = &n;
struct n { double m; };
int main(void) {
    (*r)(1);
    return 0;
}
