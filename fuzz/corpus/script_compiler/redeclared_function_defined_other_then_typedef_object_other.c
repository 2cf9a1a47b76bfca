/* Points r at the defined double function n, then typedefs n as double; main calls (*r)(1). */
double n(double a) { return a; }
double (*r)(double) = n;
typedef double n;
int main(void) {
    (*r)(1);
    return 0;
}
