/* Points r at the int pointer n, then typedefs n as int[4]; main reads n.m. */
int *n;
int **r = &n;
typedef int n[4];
int main(void) {
    n.m;
    return 0;
}
