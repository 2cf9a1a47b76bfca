/* Points r at the struct S variable n, then declares int n(); main reads r->m. */
struct S { int m; } n;
struct S *r = &n;
int n();
int main(void) {
    r->m;
    return 0;
}
