/* Points r at extern int n, then defines the struct tag n; main takes &n. */
extern int n;
int *r = &n;
struct n { double m; };
int main(void) {
    &n;
    return 0;
}
