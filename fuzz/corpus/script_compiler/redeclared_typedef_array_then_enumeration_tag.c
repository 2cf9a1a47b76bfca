/* Typedefs n as int[4] and declares r with it, then defines the enum tag n; main names n alone. */
typedef int n[4];
n r;
enum n { A };
int main(void) {
    n;
    return 0;
}
