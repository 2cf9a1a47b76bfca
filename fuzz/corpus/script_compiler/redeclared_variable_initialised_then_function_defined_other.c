/* Points r at int n = 3, then defines a double function n; main takes sizeof(n). */
int n = 3;
int *r = &n;
double n(double a) { return a; }
int main(void) {
    sizeof(n);
    return 0;
}
