/* Declares r of type enum n, then declares a function n; main calls r(1). */
enum n { A };
enum n r;
int n(int);
int main(void) {
    r(1);
    return 0;
}
