/* Declares r of type struct n, then defines the union tag n; main reads r[0]. */
struct n { int m; };
struct n r;
union n { int m; char c; };
int main(void) {
    r[0];
    return 0;
}
