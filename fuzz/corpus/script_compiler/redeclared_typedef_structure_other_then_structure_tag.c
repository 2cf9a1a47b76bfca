/* Typedefs n as struct T and declares r[2] with it, then defines the struct tag n; main reads
   r[0]. */
typedef struct T { double m; char c; } n;
n r[2];
struct n { int m; };
int main(void) {
    r[0];
    return 0;
}
