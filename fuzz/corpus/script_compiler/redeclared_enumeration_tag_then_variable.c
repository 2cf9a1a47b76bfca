/* Declares r of type enum n, then declares int n; main applies *r. */
enum n { A };
enum n r;
int n;
int main(void) {
    *r;
    return 0;
}
