/* Declares r as a pointer to the incomplete struct n, then defines a static function n; main reads
   n.m. */
struct n;
struct n *r;
static int n(int a) { return a; }
int main(void) {
    n.m;
    return 0;
}
