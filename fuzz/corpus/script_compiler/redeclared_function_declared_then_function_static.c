/* Points r at int n(int), then defines a static n; main takes sizeof r. */
int n(int);
int (*r)(int) = n;
static int n(int a) { return a; }
int main(void) {
    sizeof r;
    return 0;
}
