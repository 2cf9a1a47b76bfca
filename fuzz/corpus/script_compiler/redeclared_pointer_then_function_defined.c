/* Points r at the int pointer n, then defines a function n; main calls (*r)(1). */
int *n;
int **r = &n;
int n(int a) { return a + 1; }
int main(void) {
    (*r)(1);
    return 0;
}
