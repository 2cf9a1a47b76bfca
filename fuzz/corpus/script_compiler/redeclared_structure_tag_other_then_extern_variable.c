/* Declares r as a pointer to struct n, then declares extern int n; main reads n.m. */
struct n { double m; };
struct n *r;
extern int n;
int main(void) {
    n.m;
    return 0;
}
