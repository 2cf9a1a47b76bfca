/* Points r at extern int n, then declares a double function n; main writes n x. */
extern int n;
int *r = &n;
double n(double);
int main(void) {
    n x; x;
    return 0;
}
