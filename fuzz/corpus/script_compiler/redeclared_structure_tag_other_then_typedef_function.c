/* Declares r as a pointer to struct n, then typedefs n as int(int); main applies *r. */
struct n { double m; };
struct n *r;
typedef int n(int);
int main(void) {
    *r;
    return 0;
}
