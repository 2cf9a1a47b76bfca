/* Typedefs n as double and declares r with it, then defines the struct tag n; main applies *n. */
typedef double n;
n r;
struct n { double m; };
int main(void) {
    *n;
    return 0;
}
