/* Points r at static int n, then declares int n[4]; main takes &n. */
static int n;
int *r = &n;
int n[4];
int main(void) {
    &n;
    return 0;
}
