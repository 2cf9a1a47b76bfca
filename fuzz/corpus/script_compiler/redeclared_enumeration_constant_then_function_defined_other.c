/* Sets r from the enumeration constant n, then defines a double function n; main applies *n. */
enum E { n };
enum E r = n;
double n(double a) { return a; }
int main(void) {
    *n;
    return 0;
}
