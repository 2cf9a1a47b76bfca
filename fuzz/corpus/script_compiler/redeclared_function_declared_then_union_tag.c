/* Points r at int n(int), then defines the union tag n; main reads n.m. */
int n(int);
int (*r)(int) = n;
union n { int m; char c; };
int main(void) {
    n.m;
    return 0;
}
