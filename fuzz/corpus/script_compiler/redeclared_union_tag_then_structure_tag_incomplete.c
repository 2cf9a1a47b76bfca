/* Declares r of type union n, then declares an incomplete struct n; main calls (*r)(1). */
union n { int m; char c; };
union n r;
struct n;
int main(void) {
    (*r)(1);
    return 0;
}
