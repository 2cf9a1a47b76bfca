/* Points r at int n(), then declares static int n[2]; main takes &n. */
int n();
int (*r)() = n;
static int n[2];
int main(void) {
    &n;
    return 0;
}
