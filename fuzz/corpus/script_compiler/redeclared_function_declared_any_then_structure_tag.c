/* Points r at int n(), then defines the struct tag n; main reads r->m. */
int n();
int (*r)() = n;
struct n { int m; };
int main(void) {
    r->m;
    return 0;
}
