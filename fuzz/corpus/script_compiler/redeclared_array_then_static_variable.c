/* Points r at the int array n, then declares static int n; main reads r.m. */
int n[4];
int *r = n;
static int n;
int main(void) {
    r.m;
    return 0;
}
