/* Points r at the double function n, then declares char n[8]; main reads n.m. */
double n(double);
double (*r)(double) = &n;
char n[8];
int main(void) {
    n.m;
    return 0;
}
