/* Sets r from the enumeration constant n, then declares a double function n; main takes &n. */
enum E { n };
enum E r = n;
double n(double);
int main(void) {
    &n;
    return 0;
}
