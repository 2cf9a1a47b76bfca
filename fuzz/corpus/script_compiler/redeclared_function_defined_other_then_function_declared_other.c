/* Points r at the defined double function n, then gives its prototype; main reads r->m. */
double n(double a) { return a; }
double (*r)(double) = n;
double n(double);
int main(void) {
    r->m;
    return 0;
}
