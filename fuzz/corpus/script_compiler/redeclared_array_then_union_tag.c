/* Points r at the int array n, then defines the union tag n; main calls (*r)(1). */
int n[4];
int *r = n;
union n { int m; char c; };
int main(void) {
    (*r)(1);
    return 0;
}
