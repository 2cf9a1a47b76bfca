/* Points r at int n = 3, then defines the struct tag n; main reads r[0]. */
int n = 3;
int *r = &n;
struct n { double m; };
int main(void) {
    r[0];
    return 0;
}
