/* Declares r as a pointer to struct n, then defines struct n again; main takes sizeof n. */
struct n { double m; };
struct n *r;
struct n { double m; };
int main(void) {
    sizeof n;
    return 0;
}
