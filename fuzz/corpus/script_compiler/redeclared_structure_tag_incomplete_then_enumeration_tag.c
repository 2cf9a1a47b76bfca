/* Declares r as a pointer to the incomplete struct n, then defines the enum tag n; main reads r.m. */
struct n;
struct n *r;
enum n { A };
int main(void) {
    r.m;
    return 0;
}
