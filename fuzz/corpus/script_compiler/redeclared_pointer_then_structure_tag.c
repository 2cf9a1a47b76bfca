/* Points r at the int pointer n, then defines the struct tag n; main takes &n. */
int *n;
int **r = &n;
struct n { int m; };
int main(void) {
    &n;
    return 0;
}
