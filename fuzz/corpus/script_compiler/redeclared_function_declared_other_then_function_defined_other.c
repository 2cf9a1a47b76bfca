/* Points r at the double function n, then defines it; main declares struct n y. */
double n(double);
double (*r)(double) = &n;
double n(double a) { return a; }
int main(void) {
    struct n y; y.m;
    return 0;
}
