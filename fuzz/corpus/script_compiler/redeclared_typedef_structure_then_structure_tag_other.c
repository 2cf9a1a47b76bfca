/* Typedefs n as struct S and declares r with it, then defines the struct tag n; main names r
   alone. */
typedef struct S { int m; } n;
n r;
struct n { double m; };
int main(void) {
    r;
    return 0;
}
