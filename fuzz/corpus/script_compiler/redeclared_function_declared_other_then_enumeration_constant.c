/* Points r at the double function n, then makes n an enumeration constant; main writes n x. */
double n(double);
double (*r)(double) = &n;
enum E { n };
int main(void) {
    n x; x;
    return 0;
}
