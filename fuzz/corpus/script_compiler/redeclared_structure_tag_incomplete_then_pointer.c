/* Declares r as a pointer to the incomplete struct n, then declares int *n; main calls (*r)(1). */
struct n;
struct n *r;
int *n;
int main(void) {
    (*r)(1);
    return 0;
}
