/* Points r at the defined double function n, then defines it again; main calls n(1). */
double n(double a) { return a; }
double (*r)(double) = n;
double n(double a) { return a; }
int main(void) {
    n(1);
    return 0;
}
