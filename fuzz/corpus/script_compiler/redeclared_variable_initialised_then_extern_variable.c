/* Points r at int n = 3, then declares extern int n; main declares struct n y. */
int n = 3;
int *r = &n;
extern int n;
int main(void) {
    struct n y; y.m;
    return 0;
}
