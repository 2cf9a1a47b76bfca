/* Points r at static int n, then declares int n; main calls n(1). */
static int n;
int *r = &n;
int n;
int main(void) {
    n(1);
    return 0;
}
