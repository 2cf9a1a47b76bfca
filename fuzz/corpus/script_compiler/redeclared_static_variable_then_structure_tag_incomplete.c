/* Points r at static int n, then declares an incomplete struct n; main takes &r. */
static int n;
int *r = &n;
struct n;
int main(void) {
    &r;
    return 0;
}
