/* Declares r as a pointer to the incomplete struct n, then typedefs n as an int pointer; main
   reads r[0]. */
struct n;
struct n *r;
typedef int *n;
int main(void) {
    r[0];
    return 0;
}
