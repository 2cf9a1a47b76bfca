/* Points r at the int pointer n, then declares a struct S variable n; main calls n(1). */
int *n;
int **r = &n;
struct S { int m; } n;
int main(void) {
    n(1);
    return 0;
}
