/* Points r at extern int n, then repeats that declaration; main applies *n. */
extern int n;
int *r = &n;
extern int n;
int main(void) {
    *n;
    return 0;
}
