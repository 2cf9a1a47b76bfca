/* Declares r as a pointer to struct n, then defines int n = 3; main takes sizeof r. */
struct n { double m; };
struct n *r;
int n = 3;
int main(void) {
    sizeof r;
    return 0;
}
