/* Declares r as a pointer to struct n, then typedefs n as double; main names n alone. */
struct n { double m; };
struct n *r;
typedef double n;
int main(void) {
    n;
    return 0;
}
