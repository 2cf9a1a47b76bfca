/* Declares r of type union n, then defines the struct tag n; main writes n x. */
union n { int m; char c; };
union n r;
struct n { int m; };
int main(void) {
    n x; x;
    return 0;
}
