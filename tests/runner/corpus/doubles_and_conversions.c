/* The compiler's differential corpus: Doubles and conversions */
#define out printf
double area(double r) { return 3.25 * r * r; }
void program(void) {
    double sum = 0; int i; int k;
    for (i = 1; i <= 10; i++) sum += 1.0 / i;
    out("%.4f %.4f\n", sum, area(2.5));
    k = (int)(sum * 1000);
    /* Conversion truncates toward zero: (int)-2.75 gives -2, while 7 / 2.0 * 4 stays double until
       the cast, giving 14. */
    out("%d %d %d\n", k, (int)-2.75, (int)(7 / 2.0 * 4));
    out("%.2f %.4f\n", 1e10 / 3, (double)(1 << 20) / 3);
    /* In binary doubles, 0.1 + 0.2 == 0.3 prints 0. */
    out("%d %d\n", 2.5 > 2, 0.1 + 0.2 == 0.3);
}
int main(void) { program(); return 0; }
