/* Points r at int n = 3, then declares a double function n; main names n alone. */
int n = 3;
int *r = &n;
double n(double);
int main(void) {
    n;
    return 0;
}
