/* Points r at the defined double function n, then declares char n[8]; main applies *n. */
double n(double a) { return a; }
double (*r)(double) = n;
char n[8];
int main(void) {
    *n;
    return 0;
}
