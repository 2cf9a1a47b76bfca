/* Declares r as a pointer to struct n, then typedefs n as a structure; main takes sizeof(n). */
struct n { double m; };
struct n *r;
typedef struct S { int m; } n;
int main(void) {
    sizeof(n);
    return 0;
}
