/* Points r at the int pointer n, then declares int n; main reads r.m. */
int *n;
int **r = &n;
int n;
int main(void) {
    r.m;
    return 0;
}
