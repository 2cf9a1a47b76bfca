/* Declares r of type struct n, then declares int *n; main names r alone. */
struct n { int m; };
struct n r;
int *n;
int main(void) {
    r;
    return 0;
}
