/* Points r at int n(), then typedefs n as int[4]; main declares struct n y. */
int n();
int (*r)() = n;
typedef int n[4];
int main(void) {
    struct n y; y.m;
    return 0;
}
