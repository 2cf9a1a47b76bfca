/* Points r at the defined double function n, then typedefs n as int(int); main writes n x. */
double n(double a) { return a; }
double (*r)(double) = n;
typedef int n(int);
int main(void) {
    n x; x;
    return 0;
}
