/* Declares r of type enum n, then typedefs n as int; main takes &n. */
enum n { A };
enum n r;
typedef int n;
int main(void) {
    &n;
    return 0;
}
