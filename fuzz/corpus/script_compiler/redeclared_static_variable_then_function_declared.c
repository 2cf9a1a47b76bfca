/* Points r at static int n, then declares int n(int); main reads r.m. */
static int n;
int *r = &n;
int n(int);
int main(void) {
    r.m;
    return 0;
}
