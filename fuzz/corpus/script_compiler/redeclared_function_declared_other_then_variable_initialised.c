/* Points r at the double function n, then defines int n = 3; main takes sizeof n. */
double n(double);
double (*r)(double) = &n;
int n = 3;
int main(void) {
    sizeof n;
    return 0;
}
