/* Points r at the double function n, then typedefs n as double; main names r alone. */
double n(double);
double (*r)(double) = &n;
typedef double n;
int main(void) {
    r;
    return 0;
}
