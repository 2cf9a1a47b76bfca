/* Declares r of type union n, then typedefs n as int[4]; main names r alone. */
union n { int m; char c; };
union n r;
typedef int n[4];
int main(void) {
    r;
    return 0;
}
