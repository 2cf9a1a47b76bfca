/* Declares r of type enum n, then declares an incomplete struct n; main names r alone. */
enum n { A };
enum n r;
struct n;
int main(void) {
    r;
    return 0;
}
