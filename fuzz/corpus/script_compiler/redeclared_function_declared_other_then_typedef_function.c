/* Points r at the double function n, then typedefs n as int(int); main reads n[1]. */
double n(double);
double (*r)(double) = &n;
typedef int n(int);
int main(void) {
    n[1];
    return 0;
}
