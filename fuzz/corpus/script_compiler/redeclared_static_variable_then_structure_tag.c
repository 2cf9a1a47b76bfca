/* Points r at static int n, then defines the struct tag n; main calls r(1). */
static int n;
int *r = &n;
struct n { int m; };
int main(void) {
    r(1);
    return 0;
}
