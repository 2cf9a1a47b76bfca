/* Declares r as a pointer to struct n, then defines a double function n; main names r alone. */
struct n { double m; };
struct n *r;
double n(double a) { return a; }
int main(void) {
    r;
    return 0;
}
