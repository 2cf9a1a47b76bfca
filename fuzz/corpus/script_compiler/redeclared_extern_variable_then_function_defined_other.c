/* Points r at extern int n, then defines a double function n; main calls (*r)(1). */
extern int n;
int *r = &n;
double n(double a) { return a; }
int main(void) {
    (*r)(1);
    return 0;
}
