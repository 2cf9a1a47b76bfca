/* Declares r of type enum n, then a struct S variable n; main takes sizeof(n). */
enum n { A };
enum n r;
struct S { int m; } n;
int main(void) {
    sizeof(n);
    return 0;
}
