/* Declares r of type union n, then declares int n(int); main takes sizeof r. */
union n { int m; char c; };
union n r;
int n(int);
int main(void) {
    sizeof r;
    return 0;
}
