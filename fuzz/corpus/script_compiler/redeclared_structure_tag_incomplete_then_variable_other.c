/* Declares r as a pointer to the incomplete struct n, then declares double n; main writes n x. */
struct n;
struct n *r;
double n;
int main(void) {
    n x; x;
    return 0;
}
