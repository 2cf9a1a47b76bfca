/* Points r at the int pointer n, then declares an incomplete struct n; main applies *n. */
int *n;
int **r = &n;
struct n;
int main(void) {
    *n;
    return 0;
}
