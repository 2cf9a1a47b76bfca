/* Points r at the double function n, then repeats its prototype; main reads r[0]. */
double n(double);
double (*r)(double) = &n;
double n(double);
int main(void) {
    r[0];
    return 0;
}
