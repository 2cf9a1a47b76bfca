/* Points r at the defined double function n, then defines int n = 3; main takes &n. */
double n(double a) { return a; }
double (*r)(double) = n;
int n = 3;
int main(void) {
    &n;
    return 0;
}
