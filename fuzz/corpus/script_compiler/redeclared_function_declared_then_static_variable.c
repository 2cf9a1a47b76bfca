/* Points r at int n(int), then declares static int n; main writes n x. */
int n(int);
int (*r)(int) = n;
static int n;
int main(void) {
    n x; x;
    return 0;
}
