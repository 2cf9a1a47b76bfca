/* Typedefs n as int and sets r to 1, then defines the union tag n; main calls n(1). */
typedef int n;
n r = 1;
union n { int m; char c; };
int main(void) {
    n(1);
    return 0;
}
