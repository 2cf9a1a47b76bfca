/* Points r at the int pointer n, then typedefs n as int; main takes sizeof n. */
int *n;
int **r = &n;
typedef int n;
int main(void) {
    sizeof n;
    return 0;
}
