/* Declares r of type enum n, then defines a function n; main takes &r. */
enum n { A };
enum n r;
int n(int a) { return a + 1; }
int main(void) {
    &r;
    return 0;
}
