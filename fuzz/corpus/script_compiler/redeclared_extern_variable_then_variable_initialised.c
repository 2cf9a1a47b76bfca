/* Points r at extern int n, then defines int n = 3; main reads r.m. */
extern int n;
int *r = &n;
int n = 3;
int main(void) {
    r.m;
    return 0;
}
