/* Declares r of type union n, then declares int n[4]; main takes sizeof n. */
union n { int m; char c; };
union n r;
int n[4];
int main(void) {
    sizeof n;
    return 0;
}
