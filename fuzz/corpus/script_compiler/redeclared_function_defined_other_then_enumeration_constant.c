/* Points r at the defined double function n, then makes n an enumeration constant; main calls
   r(1). */
double n(double a) { return a; }
double (*r)(double) = n;
enum E { n };
int main(void) {
    r(1);
    return 0;
}
