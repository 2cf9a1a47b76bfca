/* Declares r as a pointer to the incomplete struct n, then declares int n(); main takes sizeof n. */
struct n;
struct n *r;
int n();
int main(void) {
    sizeof n;
    return 0;
}
