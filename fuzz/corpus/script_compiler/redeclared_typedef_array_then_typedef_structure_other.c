/* Typedefs n as int[4] and declares r with it, then typedefs n as struct T; main takes &n. */
typedef int n[4];
n r;
typedef struct T { double m; char c; } n;
int main(void) {
    &n;
    return 0;
}
