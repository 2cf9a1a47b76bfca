/* Declares r as a pointer to the incomplete struct n, then defines the union tag n; main reads
   r->m. */
struct n;
struct n *r;
union n { int m; char c; };
int main(void) {
    r->m;
    return 0;
}
