/* Points r at the defined double function n, then declares extern int n; main applies *r. */
double n(double a) { return a; }
double (*r)(double) = n;
extern int n;
int main(void) {
    *r;
    return 0;
}
