/* Points r at static int n, then declares static int n[2]; main applies *r. */
static int n;
int *r = &n;
static int n[2];
int main(void) {
    *r;
    return 0;
}
