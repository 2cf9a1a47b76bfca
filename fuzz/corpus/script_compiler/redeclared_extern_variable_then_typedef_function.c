/* Points r at extern int n, then typedefs n as a function type; main declares struct n y. */
extern int n;
int *r = &n;
typedef int n(int);
int main(void) {
    struct n y; y.m;
    return 0;
}
