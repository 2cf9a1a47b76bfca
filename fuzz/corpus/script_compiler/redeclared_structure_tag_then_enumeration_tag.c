/* Declares r of type struct n, then defines the enum tag n; main takes sizeof r. */
struct n { int m; };
struct n r;
enum n { A };
int main(void) {
    sizeof r;
    return 0;
}
