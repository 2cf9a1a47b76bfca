/* Declares r of type struct n, then typedefs n as struct T; main applies *r. */
struct n { int m; };
struct n r;
typedef struct T { double m; char c; } n;
int main(void) {
    *r;
    return 0;
}
