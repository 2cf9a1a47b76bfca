/* Points r at the defined double function n, then typedefs n as a structure; main reads r.m. */
double n(double a) { return a; }
double (*r)(double) = n;
typedef struct S { int m; } n;
int main(void) {
    r.m;
    return 0;
}
