/* Points r at static int n[2], then defines the union tag n; main names n alone. */
static int n[2];
int *r = n;
union n { int m; char c; };
int main(void) {
    n;
    return 0;
}
