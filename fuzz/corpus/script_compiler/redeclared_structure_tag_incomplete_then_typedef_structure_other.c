/* Declares r as a pointer to the incomplete struct n, then typedefs n as struct T; main declares
   struct n y. */
struct n;
struct n *r;
typedef struct T { double m; char c; } n;
int main(void) {
    struct n y; y.m;
    return 0;
}
