/* Points r at static int n[2], then typedefs n as a double function type; main reads r.m. */
static int n[2];
int *r = n;
typedef double n(double, int);
int main(void) {
    r.m;
    return 0;
}
