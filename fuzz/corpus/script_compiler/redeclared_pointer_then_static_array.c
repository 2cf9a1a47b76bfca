/* Points r at the int pointer n, then declares static int n[2]; main calls r(1). */
int *n;
int **r = &n;
static int n[2];
int main(void) {
    r(1);
    return 0;
}
