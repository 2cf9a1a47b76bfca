/* Points r at the double function n, then declares extern int n; main reads r.m. */
double n(double);
double (*r)(double) = &n;
extern int n;
int main(void) {
    r.m;
    return 0;
}
