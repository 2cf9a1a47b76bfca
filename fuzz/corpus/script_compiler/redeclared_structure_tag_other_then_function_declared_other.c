/* Declares r as a pointer to struct n, then declares a double function n; main reads n[1]. */
struct n { double m; };
struct n *r;
double n(double);
int main(void) {
    n[1];
    return 0;
}
