/* Points r at the struct S variable n, then defines the enum tag n; main calls r(1). */
struct S { int m; } n;
struct S *r = &n;
enum n { A };
int main(void) {
    r(1);
    return 0;
}
