/* Points r at the struct S variable n, then declares double n; main takes &n. */
struct S { int m; } n;
struct S *r = &n;
double n;
int main(void) {
    &n;
    return 0;
}
