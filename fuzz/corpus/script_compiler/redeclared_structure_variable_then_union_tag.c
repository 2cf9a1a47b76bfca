/* Points r at the struct S variable n, then defines the union tag n; main takes &r. */
struct S { int m; } n;
struct S *r = &n;
union n { int m; char c; };
int main(void) {
    &r;
    return 0;
}
