/* Declares r of type enum n, then defines the struct tag n; main reads n[1]. */
enum n { A };
enum n r;
struct n { int m; };
int main(void) {
    n[1];
    return 0;
}
