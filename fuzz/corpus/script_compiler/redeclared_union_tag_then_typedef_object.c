/* Declares r of type union n, then typedefs n as int; main reads n[1]. */
union n { int m; char c; };
union n r;
typedef int n;
int main(void) {
    n[1];
    return 0;
}
