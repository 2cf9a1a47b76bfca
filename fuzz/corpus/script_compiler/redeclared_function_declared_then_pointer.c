/* Points r at int n(int), then declares int *n; main declares struct n y. */
int n(int);
int (*r)(int) = n;
int *n;
int main(void) {
    struct n y; y.m;
    return 0;
}
