/* Declares r of type enum n, then typedefs n as int[4]; main applies *n. */
enum n { A };
enum n r;
typedef int n[4];
int main(void) {
    *n;
    return 0;
}
