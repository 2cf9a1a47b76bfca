/* Typedefs n as struct T and declares r[2] with it, then typedefs n as int[4]; main applies *r. */
typedef struct T { double m; char c; } n;
n r[2];
typedef int n[4];
int main(void) {
    *r;
    return 0;
}
