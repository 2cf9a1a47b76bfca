/* Declares r as a pointer to struct n, then declares char n[8]; main reads r[0]. */
struct n { double m; };
struct n *r;
char n[8];
int main(void) {
    r[0];
    return 0;
}
